/*
 * Drives a development server over HTTP to check that scratch cards, SMS messages and gift codes
 * credit an account by the right amount, and that free try-play spins accept only the state the
 * server last issued. The paid tests log in through `player()`, send requests under that player's
 * cookie and compare the balance afterwards. Most checks are rows of a table run in order against
 * one server, so a row may depend on what earlier rows left behind. The try-play tests instead
 * feed each reply back as the next request body.
 */
#include <string>

#include "DevServerFixture.h"

namespace {

using TopUpAndTryPlay = DevServerFixture;

TEST_F(TopUpAndTryPlay, ScratchCardsCreditTheirAmountOnce) {
    const Player demo = player("demo1", "demo123");
    const std::string id = std::to_string(demo.id);
    auto topUp = [&](const std::string& type, const std::string& serial, const std::string& pin,
                     const std::string& account) {
        useCookie(demo.cookie);
        return parseJsonText(get(base() + "/api/Payment/TopupCard?_card_type=" + type +
                                     "&_card_seri=" + serial + "&_card_pin=" + pin + "&_accountid=" + account,
                                 true)
                                 .body);
    };
    // `amount` serves twice: it is the figure expected in the reply and the step expected in the
    // balance, so refused rows carry 0. A null `description` means the text of the reply is not
    // checked.
    struct Case {
        const char* what;
        std::string type, serial, pin, account;
        int amount;
        const char* description;
    };
    // Order matters. The first rows try serial 10000000002 and are refused, then "right" still
    // gets 50000, which shows that a failed attempt does not use up the card. "used again" only
    // makes sense after "right" has succeeded.
    const Case cases[] = {
        {"wrong PIN", "VIETTEL", "10000000002", "222222222223", id, 0,
         "Thẻ không hợp lệ. Vui lòng kiểm tra lại serial và mã thẻ."},
        {"another network's card", "VMS", "10000000002", "222222222222", id, 0,
         "Thẻ không hợp lệ. Vui lòng kiểm tra lại serial và mã thẻ."},
        {"unknown network", "SFONE", "10000000002", "222222222222", id, 0, "Dữ liệu không hợp lệ."},
        {"someone else's account", "VIETTEL", "10000000002", "222222222222", std::to_string(demo.id + 1), 0,
         "Dữ liệu không hợp lệ."},
        {"right", "VIETTEL", "10000000002", "222222222222", id, 50000, nullptr},
        {"used again", "VIETTEL", "10000000002", "222222222222", id, 0, "Thẻ đã được sử dụng."},
        {"another card", "VNP", "20000000001", "333333333333", id, 20000, nullptr},
    };
    // Reading the starting balance keeps the test independent of its value; the rows then add
    // 50000 and 20000, so the final balance must be 70000 higher.
    int64_t expected = balanceOf(demo.cookie);
    for (const auto& c : cases) {
        const auto reply = topUp(c.type, c.serial, c.pin, c.account);
        ASSERT_TRUE(reply.IsObject()) << c.what;
        EXPECT_EQ(reply["amount"].GetInt(), c.amount) << c.what;
        if (c.description) {
            EXPECT_STREQ(reply["description"].GetString(), c.description) << c.what;
        }
        expected += c.amount;
        EXPECT_EQ(balanceOf(demo.cookie), expected) << c.what;
    }
    // With the cookie cleared, the account id in the query is all that names the player, and that
    // must not be enough. The card is one no row has tried, so the refusal cannot come from an
    // earlier use.
    g_strCookie.clear();
    EXPECT_EQ(get(base() +
                      "/api/Payment/TopupCard?_card_type=VMS&_card_seri=30000000001&_card_pin=444444444444"
                      "&_accountid=" +
                      id,
                  true)
                  .status,
              401)
        << "no session, no top-up";
    expectConserved("after the cards");
}

TEST_F(TopUpAndTryPlay, SmsTopUpsCreditFortyPercentOfTheirFaceValue) {
    const Player demo = player("demo2", "demo123");
    const std::string id = std::to_string(demo.id);
    struct Case {
        std::string text;
        long status;
        int64_t credited;
    };
    // The credit is 40% of the face value: 10000 gives 4000, and the short form NAP20 stands for
    // 20000 and gives 8000. Amounts of 15000 and 100 thousand are refused, as is any text after
    // the account id. A well-formed message for an unknown account gets 404 rather than 400.
    const Case cases[] = {
        {"MW 10000 TAVO NAP " + id, 200, 4000},
        {"MW TAVO NAP20 " + id, 200, 8000},
        {"MW 50000 TAVO NAP " + id, 200, 20000},
        {"MW 15000 TAVO NAP " + id, 400, 0},
        {"MW TAVO NAP100 " + id, 400, 0},
        {"MW 10000 TAVO NAP " + id + " thêm", 400, 0},
        {"MW 10000 TAVO NAP 999999", 404, 0},
        {"NAP 10000 " + id, 400, 0},
        {"MW 10000 TAVO NAP " + id + "'; DROP TABLE wallets; --", 400, 0},
    };
    int64_t expected = balanceOf(demo.cookie);
    for (const auto& c : cases) {
        // The texts hold spaces, quotes, semicolons and accented letters, so they must be encoded
        // to arrive as one query value.
        EXPECT_EQ(get(base() + "/dev/sms?text=" + percentEncode(c.text)).status, c.status) << c.text;
        expected += c.credited;
        EXPECT_EQ(balanceOf(demo.cookie), expected) << c.text;
    }
    expectConserved("after the messages");
}

TEST_F(TopUpAndTryPlay, GiftCodesNeedTheCaptchaAndCreditEachAccountOnce) {
    // Each call asks for a new captcha, so no attempt leans on an earlier one. The result is the
    // credited amount on success and -1 on refusal.
    auto redeem = [&](const Player& who, const std::string& code, bool rightCaptcha) {
        const std::string verify = newCaptcha();
        const std::string captcha = rightCaptcha ? captchaCode(verify) : "x";
        useCookie(who.cookie);
        return parseJsonText(get(base() + "/api/Account/GiftCode?giftcode=" + code + "&captcha=" + captcha +
                                     "&verifycaptcha=" + verify,
                                 true)
                                 .body)["ResponseStatus"]
            .GetInt();
    };
    const Player one = player("demo1", "demo123");
    const Player two = player("demo2", "demo123");
    // The code used here is redeemed successfully two calls later, so a wrong captcha must not
    // count as this account's one use.
    EXPECT_EQ(redeem(one, "VANTOR2024", false), -1) << "wrong captcha";
    EXPECT_EQ(redeem(one, "KHONGCO", true), -1) << "unknown code";
    EXPECT_EQ(redeem(one, "VANTOR2024", true), 50000);
    EXPECT_EQ(redeem(one, "VANTOR2024", true), -1) << "used by this account";
    EXPECT_EQ(redeem(two, "VANTOR2024", true), 50000) << "another account";
    // These are absolute figures: they hold only if both accounts start at 5000000 and receive the
    // 50000 once.
    EXPECT_EQ(balanceOf(one.cookie), 5050000);
    EXPECT_EQ(balanceOf(two.cookie), 5050000);
    expectConserved("after the gift codes");
}

TEST_F(TopUpAndTryPlay, TryPlayAcceptsOnlyItsOwnLatestStateVerbatim) {
    const std::string tryPlay = base() + "/api/Statistic/TryPlaySpin";
    const Reply joined = get(base() + "/api/Statistic/JoinTryPlay");
    ASSERT_TRUE(joined.ok);
    const auto join = parseJsonText(joined.body);
    EXPECT_EQ(join["SpinData"]["Balance"].GetInt64(), 10000000);
    EXPECT_TRUE(join["TryState"].IsString());

    // The client posts the whole last reply back as it came.
    const Reply first = post(tryPlay, joined.body);
    ASSERT_TRUE(first.ok) << first.status << " " << first.body;
    const auto spun = parseJsonText(first.body);
    EXPECT_EQ(spun["TotalLine"].GetInt(), 20);
    // The stake of 200000 is taken and the prize added, so a spin without a prize leaves 9800000.
    EXPECT_EQ(spun["SpinData"]["Balance"].GetInt64(),
              10000000 - 200000 + spun["SpinData"]["TotalPrizeValue"].GetInt64());
    EXPECT_EQ(spun["SpinData"]["SlotsData"].Size(), 15u);

    std::string richer = first.body;
    const std::string balance = "\"Balance\":" + std::to_string(spun["SpinData"]["Balance"].GetInt64());
    // Only the displayed balance changes here; the `TryState` string stays as issued.
    richer.replace(richer.find(balance), balance.size(), "\"Balance\":999999999");
    std::string forgedState = first.body;
    // The 12 is the length of the searched text, so `fields` is the index of the state's first
    // character. The two nested searches then find the second dot after it, and the character
    // behind that dot is the one changed.
    const size_t fields = forgedState.find("\"TryState\":\"") + 12;
    char& digit = forgedState[forgedState.find('.', forgedState.find('.', fields) + 1) + 1];
    // Swapping in 8 when the digit is already 9 guarantees a real change while keeping the length.
    digit = digit == '9' ? '8' : '9';  // the first digit of the signed balance
    struct Case {
        const char* what;
        std::string body;
        long status;
    };
    // The refused rows come before "the latest, verbatim" to show that they do not spend the
    // state. Once that row succeeds, the same body is out of date and gets 409. Malformed or
    // altered input gets 400 instead.
    const Case cases[] = {
        {"the shown balance edited", richer, 400},
        {"the signed balance edited", forgedState, 400},
        {"the join replayed", joined.body, 409},
        {"no state", "{\"SpinData\":{\"Balance\":10000000,\"TotalFreeSpin\":0}}", 400},
        {"state of the wrong type", "{\"TryState\":5,\"SpinData\":{}}", 400},
        {"not JSON", "TryState=abc", 400},
        {"the latest, verbatim", first.body, 200},
        {"the latest again", first.body, 409},
    };
    for (const auto& c : cases)
        EXPECT_EQ(post(tryPlay, c.body).status, c.status) << c.what;
}

// A try session lives while it is played: spun every 20 minutes it goes on for hours; left for
// half an hour it is forgotten, and its state is refused like any unknown one.
TEST_F(TopUpAndTryPlay, TrySessionsLastWhilePlayedAndEndWhenLeftIdle) {
    const std::string tryPlay = base() + "/api/Statistic/TryPlaySpin";
    auto advance = [&](int64_t seconds) {
        ASSERT_EQ(get(base() + "/dev/clock?advance=" + std::to_string(seconds)).status, 200);
    };
    // Both sessions start at the same clock time, so the only difference between them is that one
    // is played.
    Reply played = get(base() + "/api/Statistic/JoinTryPlay");
    const Reply left = get(base() + "/api/Statistic/JoinTryPlay");
    ASSERT_TRUE(played.ok && left.ok);
    // Six steps of 20 minutes make two hours, well past the half-hour limit, so the session
    // survives only if each spin renews it. Each reply replaces `played`, because the next spin
    // must post the newest state.
    for (int spin = 1; spin <= 6; ++spin) {
        advance(20 * 60);
        played = post(tryPlay, played.body);
        ASSERT_EQ(played.status, 200) << "spin " << spin << ": " << played.body;
    }
    EXPECT_EQ(post(tryPlay, left.body).status, 409) << "left idle for two hours";
    // `played` holds the latest state, so its 409 comes from the idle time and not from a replay.
    advance(30 * 60);
    EXPECT_EQ(post(tryPlay, played.body).status, 409) << "idle for half an hour";
    EXPECT_EQ(get(base() + "/api/Statistic/JoinTryPlay").status, 200) << "a new session starts afresh";
}

}  // namespace
