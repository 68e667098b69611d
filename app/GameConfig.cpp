/*
 * Each read walks g_rpDocumentInfo afresh from its root through find, and the typed readers turn
 * whatever it returns, null included, into a plain value.
 */
#include "app/GameConfig.h"

#include "app/Session.h"
#include "net/JsonReader.h"

namespace config {

namespace {

// g_cpID is read at each call, so the same key can give another value once that global changes.
JsonReader channelEntry(const char* key) {
    return JsonReader(find({"verInfo", "android"})).member(g_cpID).member(key);
}

}  // namespace

bool load(std::string_view text) {
    // A fresh document, so that the one replaced takes its memory with it.
    rapidjson::Document document = JsonReader::parse(text);
    if (document.HasParseError()) return false;
    g_rpDocumentInfo.Swap(document);
    return true;
}

// The pointer leads into g_rpDocumentInfo, so it must not be kept across a load that succeeds,
// which frees the old tree.
const rapidjson::Value* find(std::initializer_list<const char*> path) {
    JsonReader value(g_rpDocumentInfo);
    for (const char* key : path)
        value = value.member(key);
    return value.value();
}

std::string text(std::initializer_list<const char*> path) {
    return JsonReader(find(path)).text();
}

bool flag(std::initializer_list<const char*> path) {
    return JsonReader(find(path)).flag();
}

int64_t number(std::initializer_list<const char*> path) {
    return JsonReader(find(path)).int64();
}

std::string channelText(const char* key) {
    return channelEntry(key).text();
}

int64_t channelNumber(const char* key) {
    return channelEntry(key).int64();
}

}  // namespace config
