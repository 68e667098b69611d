/*
 * Writes and reads the JSON that the hubs exchange with clients. jsonString builds escaped output,
 * while parseJson turns incoming text into a document and the member readers pull typed values
 * from it. Text passes two checks in parseJson: the parser's own UTF-8 validation, then a walk
 * over the finished document for surrogates that came in as escapes.
 */
#include "devserver/Json.h"

#include <rapidjson/error/en.h>

#include <cstdio>
#include <vector>

namespace devserver {

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        // Compared unsigned because UTF-8 bytes from 0x80 up may be negative as char and would
        // pass the test for control characters.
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

namespace {

// A UTF-16 surrogate written as UTF-8 (0xED 0xA0..0xBF): no valid UTF-8 text holds one.
bool holdsSurrogate(const rapidjson::Value& text) {
    const std::string_view bytes(text.GetString(), text.GetStringLength());
    for (size_t at = bytes.find('\xED'); at != std::string_view::npos; at = bytes.find('\xED', at + 1))
        if (at + 1 < bytes.size() && (static_cast<unsigned char>(bytes[at + 1]) & 0xE0) == 0xA0) return true;
    return false;
}

// The parser validates the bytes of the text but lets an escaped low surrogate without its high
// half ("\uDC00") through, writing it out as invalid UTF-8 that would be stored and echoed.
bool holdsInvalidText(const rapidjson::Value& root) {
    // An explicit stack, so this walk adds no recursion for deeply nested input. The pointers stay
    // good because the document is not changed meanwhile.
    std::vector<const rapidjson::Value*> pending{&root};
    while (!pending.empty()) {
        const rapidjson::Value& value = *pending.back();
        pending.pop_back();
        if (value.IsString() && holdsSurrogate(value)) return true;
        if (value.IsArray())
            for (const auto& element : value.GetArray())
                pending.push_back(&element);
        if (value.IsObject())
            for (const auto& member : value.GetObject()) {
                // Keys are text from the client too, so they get the same check as values.
                if (holdsSurrogate(member.name)) return true;
                pending.push_back(&member.value);
            }
    }
    return false;
}

}  // namespace

std::optional<rapidjson::Document> parseJson(std::string_view text) {
    rapidjson::Document document;
    document.Parse<rapidjson::kParseValidateEncodingFlag>(text.data(), text.size());
    if (document.HasParseError() || holdsInvalidText(document)) return std::nullopt;
    return document;
}

std::optional<int64_t> intMember(const rapidjson::Value& value, const char* name) {
    if (!value.IsObject()) return std::nullopt;
    const auto found = value.FindMember(name);
    // IsInt64 refuses 5.0 and numbers beyond 64 bits, so nothing is rounded or cut.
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
