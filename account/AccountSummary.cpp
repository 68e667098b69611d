#include "account/AccountSummary.h"

#include <algorithm>
#include <cstdint>

#include "app/Session.h"
#include "net/JsonReader.h"

bool readAccountSummary(const std::string& body) {
    const rapidjson::Document document = JsonReader::parse(body);
    // A reply that is JSON but not an object has no summary to give: nothing is replaced.
    if (document.HasParseError() || !document.IsObject()) return false;
    const JsonReader summary(document);
    if (const int accountId = summary.member("AccountID").int32(); accountId != 0) g_nMyAccountId = accountId;
    g_szUserName = summary.member("UserName").text();
    g_szUSerFullName = summary.member("UserFullname").text();
    g_lTotalBit = summary.member("TotalBit").int64();
    g_lTotalBac = summary.member("TotalBac").int64();
    return true;
}

int summaryAccountId(const std::string& body) {
    const rapidjson::Document document = JsonReader::parse(body);
    if (document.HasParseError() || !document.IsObject()) return 0;
    return std::max(JsonReader(document).member("AccountID").int32(), 0);
}
