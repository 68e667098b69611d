// Reading the configuration document (g_rpDocumentInfo) the way every screen reads it: a value at a
// key path, where a missing key, or one of another JSON type, reads as the empty text, false or 0.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include <rapidjson/document.h>

namespace config {

// Takes the text of a configuration document as g_rpDocumentInfo. False when the text is not JSON;
// the document then keeps what it held.
bool load(std::string_view text);

// The value at the key path, or null when a key is missing or a step is not an object.
const rapidjson::Value* find(std::initializer_list<const char*> path);

std::string text(std::initializer_list<const char*> path);
bool flag(std::initializer_list<const char*> path);
int64_t number(std::initializer_list<const char*> path);

// This build's entry "verInfo" / "android" / g_cpID / key.
std::string channelText(const char* key);
int64_t channelNumber(const char* key);

}  // namespace config
