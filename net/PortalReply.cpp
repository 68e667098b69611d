#include "net/PortalReply.h"

#include <rapidjson/document.h>

PortalReply PortalReply::read(const std::string& body) {
    PortalReply reply;
    rapidjson::Document document;
    document.Parse(body.c_str(), body.size());
    if (document.HasParseError()) return reply;
    reply.kind = Kind::NoStatus;
    if (!document.IsObject()) return reply;
    if (auto found = document.FindMember("Message"); found != document.MemberEnd() && found->value.IsString())
        reply.message.assign(found->value.GetString(), found->value.GetStringLength());
    if (auto found = document.FindMember("responseStatus");
        found != document.MemberEnd() && found->value.IsInt()) {
        reply.kind = Kind::Answer;
        reply.status = found->value.GetInt();
    }
    return reply;
}
