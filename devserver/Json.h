// Small JSON helpers of the dev server: texts written as escaped JSON strings, and typed reads that
// tell a value of the wrong type from a right one (the server refuses what the client reads as 0).
#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace devserver {

// The text as a JSON string, quotes included; control characters escaped.
std::string jsonString(std::string_view text);

// Parses with UTF-8 validation; none when the text is not one JSON document.
std::optional<rapidjson::Document> parseJson(std::string_view text);

// The member when the object has it with that type; none otherwise (also when `value` is no object).
std::optional<int64_t> intMember(const rapidjson::Value& value, const char* name);
std::optional<std::string> textMember(const rapidjson::Value& value, const char* name);

}  // namespace devserver
