#include <cstdint>
#include <string>

#include "DevServerFixture.h"

namespace {

using Gifts = DevServerFixture;

constexpr int64_t kWelcomeGift = 50000;  // devserver/seed.json
constexpr int64_t kDailyGift = 10000;
constexpr int64_t kHour = 3600;

// A new account starts with the welcome gift; each later day of it (24 h from its creation) its
// first login brings the daily gift, once, however many days were skipped. Every gift comes in
// through the ledger.
TEST_F(Gifts, ANewAccountGetsTheWelcomeGiftAndEachLaterDayItsFirstLoginTheDailyGift) {
    const Player fresh = registered("quamoi");
    ASSERT_GT(fresh.id, 0);
    EXPECT_EQ(balanceOf(fresh.cookie), kWelcomeGift);
    expectConserved("after the registration");
    struct Step {
        const char* what;
        int64_t advance;  // seconds the clock moves on before the login
        int64_t gift;
    };
    const Step steps[] = {
        {"a login on the day of the registration", 0, 0},
        {"a login 23 h after it", 23 * kHour, 0},
        {"the first login of the next day", kHour, kDailyGift},
        {"a second login that day", 2 * kHour, 0},
        {"the first login three days later", 3 * 24 * kHour, kDailyGift},
    };
    int64_t expected = kWelcomeGift;
    for (const auto& step : steps) {
        ASSERT_EQ(get(base() + "/dev/clock?advance=" + std::to_string(step.advance)).status, 200)
            << step.what;
        const Reply reply = login("quamoi", "matkhau9");
        ASSERT_TRUE(reply.ok) << step.what << ": " << reply.body;
        expected += step.gift;
        EXPECT_EQ(parseJsonText(reply.body)["TotalBit"].GetInt64(), expected)
            << step.what << ": the reply shows it";
        expectConserved(step.what);
    }
    // The first login with Facebook opens an account with the welcome gift too.
    const std::string facebook =
        base() + "/api/Account/LoginFacebook?_accesstoken=desktop-test-token&_fbId=100000000000001";
    for (const char* when : {"the first Facebook login", "the second"}) {
        const Reply reply = get(facebook);
        ASSERT_TRUE(reply.ok) << when << ": " << reply.body;
        EXPECT_EQ(parseJsonText(reply.body)["TotalBit"].GetInt64(), kWelcomeGift) << when;
    }
    expectConserved("after the Facebook logins");
    // A seeded account's first day is the seed's; its next day brings the gift too.
    EXPECT_EQ(parseJsonText(login("demo1", "demo123").body)["TotalBit"].GetInt64(), 5000000 + kDailyGift);
}

TEST_F(Gifts, TheClockMovesOnlyForwardAndWithinTenYears) {
    const struct {
        const char* advance;
        long status;
    } cases[] = {{"-1", 400}, {"", 400}, {"1.5", 400}, {"315360001", 400}, {"315360000", 200}, {"0", 200}};
    for (const auto& c : cases)
        EXPECT_EQ(get(base() + "/dev/clock?advance=" + c.advance).status, c.status) << c.advance;
}

}  // namespace
