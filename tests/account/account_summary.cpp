// The account summary read out of a portal reply, and the account a reply logs in.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "account/AccountSummary.h"
#include "app/Session.h"

namespace {

class AccountSummaryTest : public testing::Test {
protected:
    void SetUp() override { resetSessionState(); }
    void TearDown() override { resetSessionState(); }
};

TEST_F(AccountSummaryTest, BalancesReadAs64BitIntegers) {
    struct Case {
        const char* value;  // the JSON text of both "TotalBit" and "TotalBac"; nullptr: both missing
        int64_t read;
    };
    const std::vector<Case> cases = {
        {"2147483647", INT64_C(2147483647)},
        {"2147483648", INT64_C(2147483648)},        // 2^31
        {"1099511627776", INT64_C(1099511627776)},  // 2^40
        {"9223372036854775807", INT64_MAX},
        {"-5", -5},
        {"-2147483649", INT64_C(-2147483649)},
        {"9223372036854775808", 0},  // past the widest balance
        {"1500.0", 0},               // a number with a fraction is not a balance
        {"2e3", 0},
        {"\"1500\"", 0},
        {"null", 0},
        {nullptr, 0},
    };
    for (const auto& c : cases) {
        g_lTotalBit = 77;
        g_lTotalBac = 77;
        const std::string body = c.value ? std::string(R"({"AccountID":5,"TotalBit":)") + c.value +
                                               R"(,"TotalBac":)" + c.value + "}"
                                         : std::string(R"({"AccountID":5})");
        readAccountSummary(body);
        EXPECT_EQ(g_lTotalBit, c.read) << body;
        EXPECT_EQ(g_lTotalBac, c.read) << body;
    }
}

TEST_F(AccountSummaryTest, AnIdOfZeroKeepsTheOneBeforeWhileTheRestIsReplaced) {
    g_nMyAccountId = 9;
    g_szUserName = "truoc";
    readAccountSummary(R"({"AccountID":0,"UserName":"b","UserFullname":"Bê","TotalBit":5,"TotalBac":6})");
    EXPECT_EQ(g_nMyAccountId, 9);
    EXPECT_EQ(g_szUserName, "b");
    EXPECT_EQ(g_szUSerFullName, "Bê");
    EXPECT_EQ(g_lTotalBit, 5);
    EXPECT_EQ(g_lTotalBac, 6);
}

TEST_F(AccountSummaryTest, OnlyAnIntegerIdAboveZeroLogsSomeoneIn) {
    struct Case {
        std::string body;
        int id;
    };
    const std::vector<Case> cases = {
        {R"({"AccountID":42})", 42},
        {R"({"AccountID":2147483647})", 2147483647},
        {R"({"AccountID":0})", 0},
        {R"({"AccountID":-3})", 0},
        {R"({"AccountID":2147483648})", 0},
        {R"({"AccountID":42.0})", 0},
        {R"({"AccountID":"42"})", 0},
        {R"({"AccountID":true})", 0},
        {R"({"UserName":"an","TotalBit":5})", 0},
        {"{}", 0},
        {"[42]", 0},
        {"42", 0},
        {"Hệ thống bảo trì", 0},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(summaryAccountId(c.body), c.id) << c.body;
}

}  // namespace
