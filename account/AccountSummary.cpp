#include "account/AccountSummary.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cstdint>

#include "app/Session.h"

namespace {

int intMember(const rapidjson::Value& object, const char* name) {
    const auto found = object.FindMember(name);
    return found != object.MemberEnd() && found->value.IsInt() ? found->value.GetInt() : 0;
}

int64_t int64Member(const rapidjson::Value& object, const char* name) {
    const auto found = object.FindMember(name);
    return found != object.MemberEnd() && found->value.IsInt64() ? found->value.GetInt64() : 0;
}

std::string textMember(const rapidjson::Value& object, const char* name) {
    const auto found = object.FindMember(name);
    if (found == object.MemberEnd() || !found->value.IsString()) return "";
    return std::string(found->value.GetString(), found->value.GetStringLength());
}

}  // namespace

void readAccountSummary(const std::string& body) {
    rapidjson::Document document;
    document.Parse(body.c_str(), body.size());
    // A reply that is JSON but not an object has no summary to give: nothing is replaced.
    if (document.HasParseError() || !document.IsObject()) return;
    if (const int accountId = intMember(document, "AccountID"); accountId != 0) g_nMyAccountId = accountId;
    g_szUserName = textMember(document, "UserName");
    g_szUSerFullName = textMember(document, "UserFullname");
    g_lTotalBit = int64Member(document, "TotalBit");
    g_lTotalBac = int64Member(document, "TotalBac");
}

int summaryAccountId(const std::string& body) {
    rapidjson::Document document;
    document.Parse(body.c_str(), body.size());
    if (document.HasParseError() || !document.IsObject()) return 0;
    return std::max(intMember(document, "AccountID"), 0);
}
