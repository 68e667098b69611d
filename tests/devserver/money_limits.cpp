/*
 * Pushes a wallet to its upper bound through credits, purchases, top-ups, a login, a winning spin
 * and a card, and checks what is refused. The tests keep their own running balance, compare it
 * with the server's after a step and then check that the money totals still add up. Steps build on
 * one another: the wallet must be full before the later refusals mean anything.
 */
#include <cstdint>
#include <string>

#include "DevServerFixture.h"
#include "HubWireClient.h"

namespace {

using MoneyLimits = DevServerFixture;

// The two bounds are written out here instead of being taken from the server, so changing them
// there makes these tests fail. An empty wallet would take exactly 100 of the largest credits.
constexpr int64_t kMaxAmount = 10'000'000'000'000;
constexpr int64_t kMaxBalance = 1'000'000'000'000'000;
constexpr const char* kWalletFull = "Số dư đã đạt mức tối đa, không thể cộng thêm.";

// Every amount a credit names is bounded; a refused one changes nothing and leaves the totals
// readable and conserved.
TEST_F(MoneyLimits, CreditsOutsideTheirBoundsAreRefusedAndChangeNothing) {
    const Player demo = player("demo1", "demo123");
    constexpr const char* kOutOfBounds = "Số tiền phải từ 1 đến 10.000.000.000.000.";
    struct Case {
        const char* what;
        std::string query;
        long status;
        const char* body;  // nullptr: not checked
        int64_t credited;
    };
    const Case cases[] = {
        {"the largest 64-bit amount", "amount=9223372036854775807", 400, kOutOfBounds, 0},
        {"the largest 64-bit amount in Bac", "amount=9223372036854775807&currency=2", 400, kOutOfBounds, 0},
        {"one past the bound", "amount=10000000000001", 400, kOutOfBounds, 0},
        {"more than 64 bits", "amount=99999999999999999999", 400, nullptr, 0},
        {"nothing", "amount=0", 400, nullptr, 0},
        {"negative", "amount=-1", 400, nullptr, 0},
        {"not a number", "amount=12abc", 400, nullptr, 0},
        {"the bound itself", "amount=10000000000000", 200, nullptr, kMaxAmount},
    };
    // The running balance grows only by a row's credited amount, so a refused row that still moved
    // money fails at that row.
    int64_t expected = balanceOf(demo.cookie);
    for (const auto& c : cases) {
        const Reply reply = get(base() + "/dev/credit?account=demo1&" + c.query);
        EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.body;
        if (c.body) {
            EXPECT_EQ(reply.body, c.body) << c.what;
        }
        expected += c.credited;
        EXPECT_EQ(balanceOf(demo.cookie), expected) << c.what;
        expectConserved(c.what);
    }
}

// A wallet fills up to its bound and no further, whichever way money would come in; what was
// refused is not lost (the card stays unused for someone else).
TEST_F(MoneyLimits, AFullWalletRefusesMoreWithAClearErrorAndTheTotalsStayReadable) {
    const Player demo = player("demo1", "demo123");
    int64_t balance = balanceOf(demo.cookie);
    int credited = 0;
    // The loop stops when another full credit would pass the bound. A count of 99 means the
    // starting balance was above zero and at most one full credit; from zero it would be 100.
    while (balance + kMaxAmount <= kMaxBalance) {
        ASSERT_EQ(get(base() + "/dev/credit?account=demo1&amount=" + std::to_string(kMaxAmount)).status, 200);
        balance += kMaxAmount;
        ++credited;
    }
    EXPECT_EQ(credited, 99);
    struct Case {
        const char* what;
        std::string path;
        long status;
        int64_t credited;
    };
    // The table is built after the loop because it uses the balance reached there. Row order
    // matters: the first credit is too large for the room left, the second fills that room
    // exactly, and the rest meet a full wallet.
    const Case cases[] = {
        {"a credit past the bound", "/dev/credit?account=demo1&amount=" + std::to_string(kMaxAmount), 409, 0},
        {"a credit up to the bound",
         "/dev/credit?account=demo1&amount=" + std::to_string(kMaxBalance - balance), 200,
         kMaxBalance - balance},
        {"one more", "/dev/credit?account=demo1&amount=1", 409, 0},
        {"a store purchase", "/dev/store/purchase?account=demo1&amount=1", 409, 0},
        {"a text-message top-up",
         "/dev/sms?text=" + percentEncode("MW 10000 TAVO NAP " + std::to_string(demo.id)), 409, 0},
    };
    for (const auto& c : cases) {
        const Reply reply = get(base() + c.path);
        EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.body;
        if (c.status == 409) {
            EXPECT_EQ(reply.body, kWalletFull) << c.what;
        }
        balance += c.credited;
        EXPECT_EQ(balanceOf(demo.cookie), balance) << c.what;
        expectConserved(c.what);
    }
    EXPECT_EQ(balance, kMaxBalance);

    // The next day's login still logs in; the daily gift does not fit.
    ASSERT_EQ(get(base() + "/dev/clock?advance=" + std::to_string(24 * 3600)).status, 200);
    const Reply nextDay = login("demo1", "demo123");
    ASSERT_TRUE(nextDay.ok) << nextDay.status << " " << nextDay.body;
    EXPECT_EQ(parseJsonText(nextDay.body)["TotalBit"].GetInt64(), kMaxBalance);

    // A prize that would carry the wallet past its bound refuses the spin, stake and all.
    ASSERT_EQ(get(base() + "/dev/slot/force?outcome=lines&account=demo1").status, 200);
    HubWireClient hub;
    ASSERT_TRUE(hub.connect(mainPort(), "/signalr", "gameHub", demo.cookie)) << hub.error();
    ASSERT_TRUE(hub.call("PlayGame", "0,1"));
    ASSERT_TRUE(hub.clientCall("joinGame"));
    const auto spun = hub.call("Spin", "\"1\"");
    ASSERT_TRUE(spun);
    // The refusal comes as a code inside the call's result, not as a failed call. The unchanged
    // balance then shows that the stake was not kept.
    EXPECT_EQ(parseJsonText(*spun)["R"].GetInt(), -10003);
    EXPECT_EQ(balanceOf(demo.cookie), kMaxBalance);
    expectConserved("after the refused spin");

    // Both accounts use the same serial and pin. The full wallet has to try first: if its refusal
    // had used the card up, the second account could not be credited with the 10000.
    const std::string card =
        "/api/Payment/TopupCard?_card_type=VIETTEL&_card_seri=10000000001&_card_pin=111111111111";
    useCookie(demo.cookie);
    const Reply refused = get(base() + card + "&_accountid=" + std::to_string(demo.id), true);
    EXPECT_EQ(refused.status, 409) << refused.body;
    EXPECT_EQ(balanceOf(demo.cookie), kMaxBalance);
    const Player other = player("demo2", "demo123");
    useCookie(other.cookie);
    const auto used =
        parseJsonText(get(base() + card + "&_accountid=" + std::to_string(other.id), true).body);
    ASSERT_TRUE(used.IsObject());
    EXPECT_EQ(used["amount"].GetInt64(), 10000) << "the refused card was not spent";
    expectConserved("after the cards");
}

}  // namespace
