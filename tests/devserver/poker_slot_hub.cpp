/*
 * Plays the mini poker slot over its hub and checks answers, pushed hands, pools, wallets and
 * lists against each other. A typical test forces the next hand through a development route, sends
 * the spin, then reads the two messages that follow it: the hand and the room's pool. The hub's
 * own answer carries just the spin's id or a negative code, so money and cards are checked on the
 * pushes and on the HTTP account page. Pushes wait on the client until read, so each spin's pair
 * should be consumed before the next one is judged.
 */
#include <rapidjson/document.h>

#include <regex>
#include <string>
#include <vector>

#include "MiniGameFixture.h"
#include "PokerCards.h"
#include "support/NodePeer.h"

namespace {

constexpr const char* kHub = "miniPokerHub";
// Used with regex_match, so the whole text must fit: a fraction of a second or a zone suffix
// fails.
const std::regex kIsoTime(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)");

// Adds the poker calls to the shared mini game fixture. The helpers use EXPECT rather than ASSERT
// because they return values; on a missing push they record a failure and hand back a fallback.
class PokerSlotHubTest : public MiniGameFixture {
protected:
    // The connection carries the player's cookie, so one test can keep several players connected
    // at once.
    std::unique_ptr<HubWireClient> poker(const Player& player) { return miniGames(player.cookie, kHub); }

    // Returns the answer as text: the spin's id when it was played, otherwise a code such as -102.
    // The hand is not in it; call spun() next to read that.
    std::string spin(HubWireClient& client, const std::string& arguments) {
        return hubOutcome(client.callOn(kHub, "SpinPokerSlot", arguments));
    }

    // The hand of the last spin, and the room's pool pushed with it.
    struct Spun {
        // Owns its memory through its own allocator, so it stays valid after the parsed message is
        // gone.
        rapidjson::Document result;  // the object of "A"
        int64_t pool = -1;
    };
    // Reads the hand first and the pool second. Call it once for each accepted spin; a pair left
    // unread would be taken for the result of a later spin.
    Spun spun(HubWireClient& client) {
        Spun spun;
        const auto result = client.clientCall("resultSpinPokerSlot");
        EXPECT_TRUE(result);
        auto arguments = parseJsonText(result.value_or("[]"));
        // Copies deeply, because the parsed arguments die with this function. Without exactly one
        // argument the result stays a JSON null.
        if (arguments.IsArray() && arguments.Size() == 1)
            spun.result.CopyFrom(arguments[0], spun.result.GetAllocator());
        spun.pool = pushedPool(client);
        return spun;
    }

    // Takes the next pool push off the client, whether a spin, another player's spin or jackpot()
    // caused it. Gives -1 when there is not exactly one argument, a value no pool has.
    int64_t pushedPool(HubWireClient& client) {
        const auto pushed = client.clientCall("jackpotPokerSlot");
        EXPECT_TRUE(pushed);
        const auto arguments = parseJsonText(pushed.value_or("[]"));
        return arguments.IsArray() && arguments.Size() == 1 ? arguments[0]["Jackpot"].GetInt64() : -1;
    }

    // The hub answers the call itself with null and sends the pool as a separate push. Asking also
    // makes the client a watcher of that room, which the jackpot test relies on to hear other
    // players' spins.
    int64_t jackpot(HubWireClient& client, int currency, int room) {
        EXPECT_EQ(hubOutcome(client.callOn(kHub, "GetJackpotPokerSlot",
                                           std::to_string(currency) + "," + std::to_string(room))),
                  "null");
        return pushedPool(client);
    }

    // Without an account the hand goes to whoever plays the next spin; with one it waits for that
    // account. The status check stops a mistyped hand from silently turning into a random deal.
    void force(const std::string& hand, const std::string& account = "") {
        const auto reply = get(base() + "/dev/pokerslot/hand?cards=" + pokerCardList(hand) +
                               (account.empty() ? "" : "&account=" + account));
        EXPECT_EQ(reply.status, 200) << hand << ": " << reply.body;
    }

    // Switches the fixture's HTTP session to this cookie and leaves it there, so later requests
    // with a session run as this player. Currency 1 reads Bit, any other number Bac.
    int64_t wallet(const std::string& cookie, int currency) {
        useCookie(cookie);
        const auto info = parseJsonText(get(base() + "/api/Account/GetAccountInfo", true).body);
        return info[currency == 1 ? "TotalBit" : "TotalBac"].GetInt64();
    }

    // Fetches a list: the call is answered with null, then the rows arrive as the first argument
    // of the push named by method.
    rapidjson::Document rows(HubWireClient& client, const char* call, const char* method,
                             const std::string& arguments) {
        EXPECT_EQ(hubOutcome(client.callOn(kHub, call, arguments)), "null");
        const auto pushed = client.clientCall(method);
        EXPECT_TRUE(pushed) << method;
        // The fallback is a list holding an empty list, so list[0] exists even when no push came
        // and the caller sees zero rows.
        auto list = parseJsonText(pushed.value_or("[[]]"));
        rapidjson::Document rows;
        rows.CopyFrom(list[0], rows.GetAllocator());
        return rows;
    }
};

// The cards are separate fields numbered from 1, so place 0 is read from CardID1 and place 4 from
// CardID5.
int64_t cardOf(const rapidjson::Value& result, int i) {
    return result["Cards"][0][("CardID" + std::to_string(i + 1)).c_str()].GetInt();
}

// Works on raw frames instead of spin() and spun(), since those look for messages by name and
// could not show the order in which they arrived.
TEST_F(PokerSlotHubTest, TheAnswerComesFirstThenTheHandWithEveryFieldThenThePool) {
    const Player demo = player("demo1", "demo123");
    auto client = poker(demo);
    const int64_t before = wallet(demo.cookie, 1);
    EXPECT_EQ(jackpot(*client, 1, 1), 500'000) << "seeded with 5.000 stakes";
    force("Jh Jd 5c 8s 2h");

    // Sends the call without waiting and keeps its id, by which the answer is recognised among the
    // frames.
    const std::string id = client->invokeOn(kHub, "SpinPokerSlot", "1,1");
    std::string answer;
    // Other frames may come before the answer and are passed over, but none of them may hold the
    // hand.
    while (answer.empty()) {
        const auto frame = client->nextFrame();
        ASSERT_TRUE(frame) << "no answer";
        ASSERT_EQ(frame->find("resultSpinPokerSlot"), std::string::npos) << "the hand came before the answer";
        if (frame->find("\"I\":\"" + id + "\"") != std::string::npos) answer = *frame;
    }
    const auto frame = client->nextFrame();
    ASSERT_TRUE(frame);
    const auto pushed = parseJsonText(*frame);
    // Hand and pool must share a single frame, in this order.
    ASSERT_EQ(pushed["M"].Size(), 2u) << *frame;
    EXPECT_STREQ(pushed["M"][0]["M"].GetString(), "resultSpinPokerSlot");
    EXPECT_STREQ(pushed["M"][1]["M"].GetString(), "jackpotPokerSlot");
    // The stake of 100 adds 1 to the seed of 500'000.
    EXPECT_EQ(pushed["M"][1]["A"][0]["Jackpot"].GetInt64(), 500'001) << "1 % of the stake";

    const auto& result = pushed["M"][0]["A"][0];
    // The answer's number is the spin's id, and the pushed hand must repeat it as SpinID.
    const int64_t spinId = std::stoll(hubOutcome(answer));
    EXPECT_GT(spinId, 0);
    EXPECT_EQ(result["ResponseStatus"].GetInt(), 0);
    EXPECT_EQ(result["AccountID"].GetInt64(), demo.id);
    EXPECT_EQ(result["BetType"].GetInt(), 1);
    // A pair of jacks pays 2.5 stakes, so 250 for 100. The balance therefore ends 150 above where
    // it started.
    EXPECT_EQ(result["PrizeValue"].GetInt(), 250);
    EXPECT_EQ(result["Balance"].GetInt64(), before - 100 + 250);
    EXPECT_EQ(result["SpinID"].GetInt(), spinId);
    EXPECT_EQ(result["Jackpot"].GetInt64(), 500'001);
    ASSERT_TRUE(result["Cards"].IsArray() && result["Cards"].Size() == 1);
    // Compared place by place: the hand must be shown in the order it was forced, not sorted.
    const devserver::Hand dealt = pokerHand("Jh Jd 5c 8s 2h");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(cardOf(result, i), dealt[static_cast<size_t>(i)]) << "card " << i + 1;
    EXPECT_EQ(result["Cards"][0]["CardTypeID"].GetInt(), 9);
    EXPECT_EQ(wallet(demo.cookie, 1), before - 100 + 250);
    expectConserved("after a spin");
}

// Plays 15 hands in each of six rooms. The royal flush is left out because it pays the pool
// instead of a fixed multiple; the next test covers it.
TEST_F(PokerSlotHubTest, EveryHandPaysItsPrizeInEveryRoomOfBothCurrencies) {
    const Player rich = player("richie", "richie99");
    auto client = poker(rich);
    struct Hand {
        const char* cards;
        int type;
        // Tenths keep the 2.5 stakes for a high pair a whole number, 25.
        int tenths;  // of the stake
    };
    // Includes the borders between types: the ace counts low in 5-4-3-2-A and high in A-K-Q-J-T,
    // jacks are the lowest pair that pays while tens get nothing, and As Ks Qs Js 9s is just a
    // flush because the ten is missing.
    const Hand hands[] = {
        {"Kh Qh Jh Th 9h", 2, 10'000}, {"5s 4s 3s 2s As", 2, 10'000}, {"9h 9d 9c 9s 2h", 3, 1'500},
        {"3h 3d 3c 2s 2h", 4, 500},    {"Ac Tc 7c 4c 2c", 5, 200},    {"Ah 2d 3c 4s 5h", 6, 130},
        {"Th Jd Qc Ks Ah", 6, 130},    {"7h 7d 7c Ks 2h", 7, 80},     {"Kh Kd 2c 2s 9h", 8, 50},
        {"Ah Ad 9c 5s 2h", 9, 25},     {"Jc 2d 3c Js 9h", 9, 25},     {"Th Td 9c 5s 2h", 10, 0},
        {"2h 2d 9c 5s Kh", 10, 0},     {"Ah Kd Qc Js 9h", 11, 0},     {"As Ks Qs Js 9s", 5, 200},
    };
    struct Room {
        int currency, room;
        int64_t stake;
    };
    const Room rooms[] = {{1, 1, 100},   {1, 2, 1'000},  {1, 3, 10'000},
                          {2, 1, 1'000}, {2, 2, 10'000}, {2, 3, 100'000}};
    for (const Room& room : rooms) {
        // Read once per room and then carried forward by calculation, so an error in one spin also
        // shows in the balances after it.
        int64_t balance = wallet(rich.cookie, room.currency);
        const std::string arguments = std::to_string(room.currency) + "," + std::to_string(room.room);
        for (const Hand& hand : hands) {
            force(hand.cards);
            EXPECT_GT(std::stoll(spin(*client, arguments)), 0);
            const Spun s = spun(*client);
            // Multiplies before dividing so nothing is rounded away: 100 * 25 / 10 is 250, while
            // 25 / 10 first would give 2.
            const int64_t prize = room.stake * hand.tenths / 10;
            balance += prize - room.stake;
            EXPECT_EQ(s.result["Cards"][0]["CardTypeID"].GetInt(), hand.type) << hand.cards;
            EXPECT_EQ(s.result["PrizeValue"].GetInt64(), prize) << hand.cards << " in " << arguments;
            EXPECT_EQ(s.result["Balance"].GetInt64(), balance) << hand.cards << " in " << arguments;
        }
        EXPECT_EQ(wallet(rich.cookie, room.currency), balance) << arguments;
    }
    expectConserved("after every hand in every room");
}

// Three connections show who hears about a pool: the winner and the watcher ask for room 2 in Bit,
// the third client for room 3. Each pool starts at 5.000 stakes, so 5'000'000 and 50'000'000.
TEST_F(PokerSlotHubTest, TheRoyalFlushWinsTheRoomsPoolWhichIsReseededAndHeadsTheTopWinners) {
    const Player demo = player("demo1", "demo123");
    const Player other = player("demo2", "demo123");
    const Player rich = player("richie", "richie99");
    auto winner = poker(demo);
    auto watcher = poker(other);
    auto elsewhere = poker(rich);
    EXPECT_EQ(jackpot(*winner, 1, 2), 5'000'000);
    EXPECT_EQ(jackpot(*watcher, 1, 2), 5'000'000);
    EXPECT_EQ(jackpot(*elsewhere, 1, 3), 50'000'000);

    force("2c 3d 7h 9s Jc");
    EXPECT_GT(std::stoll(spin(*winner, "1,2")), 0);
    EXPECT_EQ(spun(*winner).pool, 5'000'010);
    // Reading this push also clears it, so that the watcher's next one is the reseeded pool.
    EXPECT_EQ(pushedPool(*watcher), 5'000'010) << "who watches the room sees its pool grow";

    const int64_t before = wallet(demo.cookie, 1);
    force("As Ks Qs Js Ts");
    EXPECT_GT(std::stoll(spin(*winner, "1,2")), 0);
    const Spun won = spun(*winner);
    EXPECT_EQ(won.result["Cards"][0]["CardTypeID"].GetInt(), 1);
    // The winning stake adds its 10 before the pool is paid: 5'000'000 + 10 from the losing spin +
    // 10 from this one. The pool then restarts at the seed without a share.
    EXPECT_EQ(won.result["PrizeValue"].GetInt64(), 5'000'020) << "the pool with this stake's share";
    EXPECT_EQ(won.result["Jackpot"].GetInt64(), 5'000'000) << "reseeded";
    EXPECT_EQ(won.pool, 5'000'000);
    EXPECT_EQ(won.result["Balance"].GetInt64(), before - 1'000 + 5'000'020);
    EXPECT_EQ(pushedPool(*watcher), 5'000'000);
    EXPECT_EQ(jackpot(*winner, 2, 2), 50'000'000) << "each currency has its own pool";

    // The first argument is the currency and the last the greatest number of rows.
    const auto top = rows(*elsewhere, "GetTopAccounts", "pokerSlotTopWinner", "1,16,10");
    ASSERT_EQ(top.Size(), 1u) << "a spin that won nothing is no top win";
    EXPECT_STREQ(top[0]["UserFullName"].GetString(), "Người Chơi Một");
    EXPECT_EQ(top[0]["PrizeValue"].GetInt(), 5'000'020);
    EXPECT_EQ(top[0]["BetValue"].GetInt(), 1'000);
    EXPECT_EQ(top[0]["CardTypeID"].GetInt(), 1);
    // A timeout of zero looks just at what has already arrived. The list fetched above was a round
    // trip on the same connection, made after the spins, so a stray push would be here by now.
    EXPECT_FALSE(elsewhere->clientCall("jackpotPokerSlot", std::chrono::milliseconds(0)))
        << "another room's pool is not pushed";

    // A player who closed the game hears no more of its pool.
    EXPECT_EQ(hubOutcome(watcher->callOn(kHub, "HidePokerSlot", "")), "null");
    EXPECT_GT(std::stoll(spin(*winner, "1,2")), 0);
    spun(*winner);
    // Fetched for the round trip alone: once it is back, a pool push from the spin before it would
    // have reached the watcher.
    rows(*watcher, "GetTopAccounts", "pokerSlotTopWinner", "1,16,1");
    EXPECT_FALSE(watcher->clientCall("jackpotPokerSlot", std::chrono::milliseconds(0)));
    expectConserved("after the jackpot");
}

// Refusals must cost nothing, leave no history and not use up the forced hand. The second half
// then spends the balance down to prove that a stake the wallet cannot cover is refused too.
TEST_F(PokerSlotHubTest, BadCallsGetTheirReplyCodeAndMoveNoMoney) {
    const Player fresh = registered("ngheo01");  // the welcome gift in Bit, no Bac
    auto client = poker(fresh);
    const int64_t bit = wallet(fresh.cookie, 1);
    ASSERT_EQ(bit, 50'000);
    // Set before the refused calls, so that finding four aces in the first accepted spin proves
    // none of them consumed it.
    force("Ah Ad Ac As Kh");
    struct Case {
        const char* arguments;
        const char* outcome;
    };
    // Covers wrong counts, wrong JSON types and numbers outside the rooms. Even 1.0 is refused,
    // being no integer in JSON parsing. 4294967297 is 2^32 + 1 and would pass as room 1 if it were
    // cut to 32 bits.
    const Case cases[] = {
        {"", "-102"},
        {"1", "-102"},
        {"1,1,1", "-102"},
        {"\"1\",1", "-102"},
        {"1,\"1\"", "-102"},
        {"1.5,1", "-102"},
        {"1,1.0", "-102"},
        {"null,1", "-102"},
        {"[1],1", "-102"},
        {"1,{}", "-102"},
        {"0,1", "-102"},
        {"3,1", "-102"},
        {"-1,1", "-102"},
        {"1,0", "-102"},
        {"1,4", "-102"},
        {"1,-1", "-102"},
        {"1,4294967297", "-102"},
        {"1,9223372036854775807", "-102"},
        {"1,1e30", "-102"},
        {"2,1", "-51"},  // no Bac at all
    };
    for (const Case& c : cases)
        EXPECT_EQ(spin(*client, c.arguments), c.outcome) << "[" << c.arguments << "]";
    EXPECT_FALSE(client->clientCall("resultSpinPokerSlot", std::chrono::milliseconds(0)))
        << "a refused spin deals no hand";
    // The last case succeeds although the player owns no Bac: looking at a pool needs no balance.
    const Case jackpotCases[] = {
        {"", "-102"},    {"1", "-102"},   {"1,1,1", "-102"}, {"\"1\",1", "-102"}, {"1,1.5", "-102"},
        {"3,1", "-102"}, {"1,0", "-102"}, {"2,4", "-102"},   {"1,-3", "-102"},    {"2,3", "null"},
    };
    for (const Case& c : jackpotCases)
        EXPECT_EQ(hubOutcome(client->callOn(kHub, "GetJackpotPokerSlot", c.arguments)), c.outcome)
            << "[" << c.arguments << "]";
    // Room 3 in Bac stakes 100'000, so its seed of 5.000 stakes is 500'000'000.
    EXPECT_EQ(pushedPool(*client), 500'000'000) << "only the good call is answered with a pool";
    EXPECT_FALSE(client->clientCall("jackpotPokerSlot", std::chrono::milliseconds(0)));
    EXPECT_EQ(wallet(fresh.cookie, 1), bit);
    EXPECT_EQ(wallet(fresh.cookie, 2), 0);
    EXPECT_EQ(rows(*client, "GetAccountHistory", "pokerSlotAccountHistory", "1,16,15").Size(), 0u);
    expectConserved("after the refusals");

    // The forced hand waited for the first spin that was played.
    EXPECT_GT(std::stoll(spin(*client, "1,1")), 0);
    EXPECT_EQ(spun(*client).result["Cards"][0]["CardTypeID"].GetInt(), 3);
    // Four of a kind pays 150 stakes: 50'000 - 100 + 15'000 = 64'900.
    const int64_t won = bit - 100 + 15'000;
    // Six losing spins of room 3 leave 4.900, short of a seventh.
    for (int i = 0; i < 6; ++i) {
        // Forces a hand without a pair before every spin, since a random deal could win and upset
        // the count.
        force("2c 3d 7h 9s Jc");
        EXPECT_GT(std::stoll(spin(*client, "1,3")), 0);
        EXPECT_EQ(spun(*client).result["Balance"].GetInt64(), won - (i + 1) * 10'000);
    }
    EXPECT_EQ(spin(*client, "1,3"), "-51");
    EXPECT_EQ(wallet(fresh.cookie, 1), 4'900);
    // One winning and six losing spins; the refused seventh spin of room 3 adds no row.
    EXPECT_EQ(rows(*client, "GetAccountHistory", "pokerSlotAccountHistory", "1,16,15").Size(), 7u);
    expectConserved("after the short spin");
}

}  // namespace

namespace {

// Plays five known spins for three players, then compares both lists row by row, including their
// order, their limit and the split by currency.
TEST_F(PokerSlotHubTest, HistoryAndTopWinnersCarryTheFieldsTheListsShow) {
    const Player demo = player("demo1", "demo123");
    const Player other = player("demo2", "demo123");
    const Player tester = player("Tester", "matkhau1");  // no display name: the user name shows
    auto mine = poker(demo);
    auto theirs = poker(other);
    auto testers = poker(tester);
    struct Play {
        HubWireClient* client;
        const char* arguments;
        const char* cards;
    };
    const Play plays[] = {
        {mine.get(), "1,1", "Qh Qd 4c 8s 2h"},     // 250
        {mine.get(), "1,3", "Th Td 4c 8s 2h"},     // nothing
        {mine.get(), "2,1", "7h 7d 7c 8s 2h"},     // 8.000 Bac
        {theirs.get(), "1,1", "Kh Kd Kc Ks 2h"},   // 15.000
        {testers.get(), "1,1", "Kh Kd 2c 2s 9h"},  // 500
    };
    // Ids are known only after playing, so the expected history rows refer to them by the position
    // in plays.
    std::vector<int64_t> ids;
    for (const Play& play : plays) {
        force(play.cards);
        ids.push_back(std::stoll(spin(*play.client, play.arguments)));
        spun(*play.client);
    }

    struct Row {
        int64_t spinId, bet, type, prize;
    };
    // A failed ASSERT leaves just this lambda, so the remaining lists are still checked.
    auto expectHistory = [&](const char* arguments, const std::vector<Row>& expected) {
        const auto history = rows(*mine, "GetAccountHistory", "pokerSlotAccountHistory", arguments);
        ASSERT_EQ(history.Size(), expected.size()) << arguments;
        for (rapidjson::SizeType i = 0; i < history.Size(); ++i) {
            const auto& row = history[i];
            // Pins the exact set of fields: one added to or dropped from the row fails here.
            EXPECT_EQ(row.MemberCount(), 5u);
            EXPECT_EQ(row["SpinID"].GetInt(), expected[i].spinId) << arguments << " row " << i;
            EXPECT_TRUE(std::regex_match(row["CreatedTime"].GetString(), kIsoTime))
                << row["CreatedTime"].GetString();
            EXPECT_EQ(row["BetValue"].GetInt(), expected[i].bet) << arguments << " row " << i;
            EXPECT_EQ(row["CardTypeID"].GetInt(), expected[i].type) << arguments << " row " << i;
            EXPECT_EQ(row["PrizeValue"].GetInt(), expected[i].prize) << arguments << " row " << i;
        }
    };
    // Newest first, and losing spins are included. The Bac spin belongs to the other currency's
    // list, and other players' spins do not appear.
    expectHistory("1,16,15", {{ids[1], 10'000, 10, 0}, {ids[0], 100, 9, 250}});
    expectHistory("1,16,1", {{ids[1], 10'000, 10, 0}});
    expectHistory("2,16,15", {{ids[2], 1'000, 7, 8'000}});

    struct Top {
        const char* name;
        int64_t bet, prize, type;
    };
    // Asked through demo1's connection, yet the rows come from all three players.
    auto expectTop = [&](const char* arguments, const std::vector<Top>& expected) {
        const auto top = rows(*mine, "GetTopAccounts", "pokerSlotTopWinner", arguments);
        ASSERT_EQ(top.Size(), expected.size()) << arguments;
        for (rapidjson::SizeType i = 0; i < top.Size(); ++i) {
            const auto& row = top[i];
            EXPECT_EQ(row.MemberCount(), 5u);
            EXPECT_TRUE(std::regex_match(row["CreatedTime"].GetString(), kIsoTime));
            EXPECT_STREQ(row["UserFullName"].GetString(), expected[i].name) << arguments << " row " << i;
            EXPECT_EQ(row["BetValue"].GetInt(), expected[i].bet) << arguments << " row " << i;
            EXPECT_EQ(row["PrizeValue"].GetInt(), expected[i].prize) << arguments << " row " << i;
            EXPECT_EQ(row["CardTypeID"].GetInt(), expected[i].type) << arguments << " row " << i;
        }
    };
    // Ordered by prize, not by time: the 250 was won first but stands last. The pair of tens won
    // nothing and is left out.
    expectTop("1,16,10",
              {{"Người Chơi Hai", 100, 15'000, 3}, {"Tester", 100, 500, 8}, {"Người Chơi Một", 100, 250, 9}});
    expectTop("1,16,2", {{"Người Chơi Hai", 100, 15'000, 3}, {"Tester", 100, 500, 8}});
    expectTop("2,16,10", {{"Người Chơi Một", 1'000, 8'000, 7}});
}

// First checks what the route accepts, then who receives a forced hand.
TEST_F(PokerSlotHubTest, TheDevelopmentHandIsFiveDifferentCardsForWhoeverSpinsOrForOneAccount) {
    const std::string hand = base() + "/dev/pokerslot/hand?cards=";
    struct Case {
        const char* query;
        long status;
    };
    // Cards are numbers from 0 to 51, exactly five and all different; signs, empty items and a
    // trailing comma are refused. An unknown account gives 404 even with good cards. The last case
    // is a royal flush and stays waiting for the spins below.
    const Case cases[] = {
        {"0,1,2,3", 400},
        {"0,1,2,3,4,5", 400},
        {"0,1,2,3,3", 400},
        {"0,1,2,3,52", 400},
        {"-1,1,2,3,4", 400},
        {"a,1,2,3,4", 400},
        {"", 400},
        {"0,,1,2,3", 400},
        {"0,1,2,3,4,", 400},
        {"+1,2,3,4,5", 400},
        {"0,1,2,3,4&account=nobody", 404},
        {"12,11,10,9,8", 200},
    };
    for (const Case& c : cases)
        EXPECT_EQ(get(hand + c.query).status, c.status) << c.query;
    EXPECT_EQ(parseJsonText(get(hand + "12,11,10,9,8").body)["CardTypeID"].GetInt(), 1);
    EXPECT_EQ(get(base() + "/dev/pokerslot/nothing").status, 404);

    const Player demo = player("demo1", "demo123");
    const Player other = player("demo2", "demo123");
    auto mine = poker(demo);
    auto theirs = poker(other);
    // Waits for demo2 while demo1 spins twice in between.
    force("Ah Ad Ac As Kh", "demo2");
    EXPECT_GT(std::stoll(spin(*mine, "1,1")), 0);
    EXPECT_EQ(cardOf(spun(*mine).result, 0), 12) << "the hand forced for anyone goes to the first spin";
    EXPECT_GT(std::stoll(spin(*mine, "1,1")), 0);
    const Spun random = spun(*mine);
    // Compares all five places in order, so a random deal would match by chance once in 52 * 51 *
    // 50 * 49 * 48 = 311'875'200 hands.
    bool same = true;
    for (int i = 0; i < 5; ++i)
        same = same && cardOf(random.result, i) == pokerHand("Ah Ad Ac As Kh")[static_cast<size_t>(i)];
    EXPECT_FALSE(same) << "demo2's hand is not dealt to demo1";
    EXPECT_GT(std::stoll(spin(*theirs, "1,1")), 0);
    const Spun forced = spun(*theirs);
    const devserver::Hand expected = pokerHand("Ah Ad Ac As Kh");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(cardOf(forced.result, i), expected[static_cast<size_t>(i)]);
}

// Runs a Node script as a separate process against the server and judges it by the lines it
// prints.
TEST_F(PokerSlotHubTest, ThePublishedNodeClientSpinsOnceAndHearsTheAnswerBeforeTheHand) {
    const Player demo = player("demo1", "demo123");
    const int64_t before = wallet(demo.cookie, 1);
    force("Ah Ad 9c 5s 2h");
    testsupport::NodePeer peer;
    ASSERT_TRUE(
        peer.start(testsupport::peerScript(VANTOR_SOURCE_DIR, "poker_peer.js"), {base(), demo.cookie}))
        << peer.error();
    const auto end = peer.waitForLine("done", std::chrono::seconds(15));
    // Collected before the first check, so that every failure message shows the script's whole
    // output.
    std::string lines;
    for (const auto& line : peer.lines())
        lines += line + "\n";
    ASSERT_TRUE(end) << lines;
    EXPECT_NE(lines.find("jackpot {\"Jackpot\":500000,"), std::string::npos) << lines;
    EXPECT_NE(lines.find("order reply,result"), std::string::npos) << lines;
    // The pair of aces pays 250 for a stake of 100, hence 150 more than before.
    EXPECT_NE(lines.find("\"PrizeValue\":250,\"Balance\":" + std::to_string(before + 150)), std::string::npos)
        << lines;
    EXPECT_NE(lines.find("\"CardTypeID\":9}"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("fail"), std::string::npos) << lines;
    EXPECT_EQ(wallet(demo.cookie, 1), before + 150);
    expectConserved("after the node client's spin");
}

}  // namespace
