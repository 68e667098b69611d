/*
 * Parses the body and raises the reply's kind step by step as each check passes.
 */
#include "net/PortalReply.h"

#include "net/JsonReader.h"

PortalReply PortalReply::read(const std::string& body) {
    PortalReply reply;
    const rapidjson::Document document = JsonReader::parse(body);
    if (document.HasParseError()) return reply;
    reply.kind = Kind::NoStatus;
    const JsonReader answer(document);
    reply.message = answer.member("Message").text();
    // The message is already stored, so a reply whose status is missing or the text "5" stays
    // NoStatus but keeps it.
    if (const rapidjson::Value* status = answer.member("responseStatus").value(); status && status->IsInt()) {
        reply.kind = Kind::Answer;
        reply.status = status->GetInt();
    }
    return reply;
}
