#include "app/GameConfig.h"

#include "app/Session.h"

namespace config {

namespace {

const rapidjson::Value* findFrom(const rapidjson::Value* value, std::initializer_list<const char*> path) {
    for (const char* key : path) {
        if (!value->IsObject()) return nullptr;
        const auto found = value->FindMember(key);
        if (found == value->MemberEnd()) return nullptr;
        value = &found->value;
    }
    return value;
}

const rapidjson::Value* channelEntry(const char* key) {
    const rapidjson::Value* channel = find({"verInfo", "android"});
    if (!channel || !channel->IsObject()) return nullptr;
    const auto entry = channel->FindMember(rapidjson::StringRef(g_cpID.data(), g_cpID.size()));
    if (entry == channel->MemberEnd()) return nullptr;
    return findFrom(&entry->value, {key});
}

std::string asText(const rapidjson::Value* value) {
    return value && value->IsString() ? std::string(value->GetString(), value->GetStringLength()) : "";
}

int64_t asNumber(const rapidjson::Value* value) {
    return value && value->IsInt64() ? value->GetInt64() : 0;
}

}  // namespace

bool load(std::string_view text) {
    // Iterative: the document comes over plain HTTP, and no nesting of it may exhaust the stack. A
    // fresh document, so that the one replaced takes its memory with it.
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (document.HasParseError()) return false;
    g_rpDocumentInfo.Swap(document);
    return true;
}

const rapidjson::Value* find(std::initializer_list<const char*> path) {
    return findFrom(&g_rpDocumentInfo, path);
}

std::string text(std::initializer_list<const char*> path) {
    return asText(find(path));
}

bool flag(std::initializer_list<const char*> path) {
    const rapidjson::Value* value = find(path);
    return value && value->IsBool() && value->GetBool();
}

int64_t number(std::initializer_list<const char*> path) {
    return asNumber(find(path));
}

std::string channelText(const char* key) {
    return asText(channelEntry(key));
}

int64_t channelNumber(const char* key) {
    return asNumber(channelEntry(key));
}

}  // namespace config
