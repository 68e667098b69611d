#include "devserver/Json.h"

#include <rapidjson/error/en.h>

#include <cstdio>

namespace devserver {

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (byte < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

std::optional<rapidjson::Document> parseJson(std::string_view text) {
    rapidjson::Document document;
    document.Parse<rapidjson::kParseValidateEncodingFlag>(text.data(), text.size());
    if (document.HasParseError()) return std::nullopt;
    return document;
}

std::optional<int64_t> intMember(const rapidjson::Value& value, const char* name) {
    if (!value.IsObject()) return std::nullopt;
    const auto found = value.FindMember(name);
    if (found == value.MemberEnd() || !found->value.IsInt64()) return std::nullopt;
    return found->value.GetInt64();
}

std::optional<std::string> textMember(const rapidjson::Value& value, const char* name) {
    if (!value.IsObject()) return std::nullopt;
    const auto found = value.FindMember(name);
    if (found == value.MemberEnd() || !found->value.IsString()) return std::nullopt;
    return std::string(found->value.GetString(), found->value.GetStringLength());
}

}  // namespace devserver
