/*
 * Plays rounds of the dice game on a live dev server through hub connections and checks the
 * answers, pushes, payouts, history and restart behaviour; two plain tests cover the phase option
 * and the dice source. A round goes from betting (status 1) to closed (0) to result (2), and the
 * next betting phase takes the next session number. Most tests freeze the clock with long phases
 * and move it with nextPhase, having set the roll with forceDice. Pushes wait in the client by
 * method, so tests drain old ones before they read the one a call causes.
 */
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "MiniGameFixture.h"
#include "devserver/DevOptions.h"
#include "devserver/TaiXiuRules.h"
#include "support/NodePeer.h"

namespace {

using namespace std::chrono_literals;
using devserver::kBac;
using devserver::kBit;
using devserver::taixiu::kTai;
using devserver::taixiu::kXiu;
namespace names = minigame;

// The hub that call() addresses; calls to it can also go through callOn with the name spelled out.
const char* kHub = minigame::kTaiXiu.hub;

// A dice game whose clock moves only when a test jumps it (its phases last ten minutes).
class TaiXiuTest : public MiniGameFixture {
protected:
    void adjustOptions(devserver::DevOptions& options) override {
        options.taiXiuPhases = {10min, 10min, 10min};
    }

    // The defaults are what nextPhase returns when the reply cannot be read: -1 is none of the
    // three statuses, so a comparison with a real one fails.
    struct Phase {
        int64_t session = 0;
        int status = -1;
    };
    // Returns the phase just entered, not the one left. From betting, three calls give 0, 2 and 1:
    // the first two carry the same session number and the third the next one.
    Phase nextPhase() {
        const auto reply = parseJsonText(get(base() + "/dev/taixiu/next-phase").body);
        EXPECT_TRUE(reply.IsObject());
        if (!reply.IsObject()) return {};
        return {reply["GameSessionID"].GetInt64(), reply["GameStatus"].GetInt()};
    }
    void forceDice(const std::string& values) {
        // An ASSERT in a helper ends only the helper, so the test goes on after a failure here.
        // The values are held until the next roll, which comes on entering the result phase; they
        // can therefore be set while bets are open.
        ASSERT_EQ(get(base() + "/dev/taixiu/dice?values=" + values).status, 200) << values;
    }

    // Gives the reply as short text: "null" for a call without a value, "0" for an accepted bet, a
    // negative number for a refusal.
    static std::string call(HubWireClient& client, const char* method, const std::string& arguments) {
        return hubOutcome(client.callOn(kHub, method, arguments));
    }
    // The "A" of the next push of `method`, parsed (null when none comes).
    static rapidjson::Document pushed(HubWireClient& client, const char* method,
                                      std::chrono::milliseconds timeout = 5s) {
        // Takes the oldest waiting push of that method, or waits for one up to the timeout. With
        // 0ms it accepts only what has already arrived, which is how tests show that a push came
        // before an answer.
        const auto arguments = client.clientCall(method, timeout);
        EXPECT_TRUE(arguments) << method;
        return parseJsonText(arguments.value_or("null"));
    }
    // The last push of `method` received so far, the earlier ones dropped (null when none).
    static rapidjson::Document latest(HubWireClient& client, const char* method) {
        std::optional<std::string> last;
        // A zero timeout empties the queue without waiting, so the value left is the newest one
        // received.
        while (auto arguments = client.clientCall(method, 0ms))
            last = std::move(arguments);
        return parseJsonText(last.value_or("null"));
    }
    // Drops every push of `method` received so far.
    static void drain(HubWireClient& client, const char* method) {
        while (client.clientCall(method, 0ms)) {
        }
    }
    // The first "currentSession" of that status; earlier ones are dropped.
    static rapidjson::Document session(HubWireClient& client, int status,
                                       std::chrono::milliseconds timeout = 5s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            // The time left is worked out again for each push, so a run of sessions with other
            // statuses cannot stretch the wait beyond the one timeout.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            const auto arguments = client.clientCall(names::kCurrentSession, left);
            if (!arguments) break;
            auto document = parseJsonText(*arguments);
            if (document[0]["GameStatus"].GetInt() == status) return document;
        }
        ADD_FAILURE() << "no currentSession with status " << status;
        // Has the shape of a real session, so callers that index into it after the failure still
        // find their members. Status -1 and session 0 make their comparisons fail too.
        return parseJsonText(
            "[{\"GameSessionID\":0,\"GameStatus\":-1,\"RemainBetting\":0,\"RemainWaiting\":0}]");
    }
    // The balance the game reports with the player's bets in that currency.
    static int64_t balanceIn(HubWireClient& client, int currency) {
        // The order matters: stale bets are dropped first so that the push read below belongs to
        // this call. The call also opens the game in that currency and pushes the session, which
        // is dropped, so a caller that needs currentSession must ask again. Gives -1 when no bets
        // come.
        drain(client, names::kBetOfAccount);
        EXPECT_EQ(call(client, minigame::kGetCurrentRoomsTaiXiu, std::to_string(currency)), "null");
        drain(client, names::kCurrentSession);
        const auto bets = pushed(client, names::kBetOfAccount);
        return bets.IsArray() ? bets[1].GetInt64() : -1;
    }
};

// Rounds that pass by themselves, shortened.
class TaiXiuClockTest : public TaiXiuTest {
protected:
    void adjustOptions(devserver::DevOptions& options) override {
        // Short enough to watch a full round, and two of the lengths are not whole seconds, which
        // shows how the remaining seconds are rounded.
        options.taiXiuPhases = {1500ms, 500ms, 1000ms};
    }
};

// Both ends of the range are tried: 1 and 3600 pass, 0 and 3601 do not. One bad length refuses the
// whole option, as do a missing, an empty or a fourth part.
TEST(TaiXiuOptions, PhaseLengthsAreWholeSecondsFromOneToAnHour) {
    struct Case {
        const char* text;
        bool ok;
        int betting, closed, result;
    };
    const Case cases[] = {
        {"50,5,15", true, 50, 5, 15}, {"1,1,1", true, 1, 1, 1},     {"3600,1,20", true, 3600, 1, 20},
        {"0,5,15", false, 0, 0, 0},   {"50,5", false, 0, 0, 0},     {"50,5,15,1", false, 0, 0, 0},
        {"50,,15", false, 0, 0, 0},   {"5,5,3601", false, 0, 0, 0}, {"a,b,c", false, 0, 0, 0},
        {"-1,5,15", false, 0, 0, 0},  {"", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The parser takes writable char pointers, so each argument is a string of its own that
        // lives until the end of the iteration.
        std::string program = "vantor-devserver", data = "--data", folder = "/tmp/x",
                    option = "--taixiu-phases", value = c.text;
        char* argv[] = {program.data(), data.data(), folder.data(), option.data(), value.data()};
        devserver::DevOptions options;
        std::string error;
        ASSERT_EQ(devserver::parseDevOptions(5, argv, options, error), c.ok) << c.text << ": " << error;
        if (!c.ok) {
            // The error must name the option, so that whoever starts the server knows which
            // argument to mend.
            EXPECT_NE(error.find("--taixiu-phases"), std::string::npos) << c.text;
            continue;
        }
        EXPECT_EQ(options.taiXiuPhases.betting, std::chrono::seconds(c.betting)) << c.text;
        EXPECT_EQ(options.taiXiuPhases.closed, std::chrono::seconds(c.closed)) << c.text;
        EXPECT_EQ(options.taiXiuPhases.result, std::chrono::seconds(c.result)) << c.text;
    }
    devserver::DevOptions defaults;
    EXPECT_EQ(defaults.taiXiuPhases.betting, 50s);
    EXPECT_EQ(defaults.taiXiuPhases.closed, 5s);
    EXPECT_EQ(defaults.taiXiuPhases.result, 15s);
}

TEST(TaiXiuDice, TheSeedRepeatsTheRollsAndEveryFaceComesAsOften) {
    // Two sources share a seed and must agree on each roll, while the third needs to differ only
    // once.
    devserver::taixiu::DiceSource first(7), again(7), other(8);
    int counts[7] = {};
    bool differs = false;
    constexpr int kRolls = 20'000;
    for (int i = 0; i < kRolls; ++i) {
        const auto dice = first.roll();
        EXPECT_EQ(dice.faces, again.roll().faces);
        // The third source rolls only until the first difference, since || then skips it. Up to
        // that point it has rolled as often as the first, so equal positions are compared.
        differs = differs || dice.faces != other.roll().faces;
        for (const int face : dice.faces) {
            // Ends the test on a face out of range before it is used as an index into the counts.
            ASSERT_TRUE(face >= 1 && face <= 6) << face;
            ++counts[face];
        }
    }
    EXPECT_TRUE(differs);
    // 60 000 faces: 10 000 each, one standard deviation about 91.
    for (int face = 1; face <= 6; ++face)
        EXPECT_NEAR(counts[face], kRolls * 3 / 6, 450) << "face " << face;
}

// Timing starts at a closing, not at the connection, because the client may join in the middle of
// a betting phase. From there one full round is followed to the next closing, which gives one
// measured length for each phase.
TEST_F(TaiXiuClockTest, PhasesFollowOneAnotherOnTheClockAndEachChangeIsPushed) {
    const Player demo = player("demo1", "demo123");
    auto client = miniGames(demo.cookie);
    using Clock = std::chrono::steady_clock;
    // The first closing seen starts the measure; each phase then lasts its length.
    const auto closed = session(*client, 0, 5s);
    const auto closedAt = Clock::now();
    const int64_t round = closed[0]["GameSessionID"].GetInt64();
    // Remaining time is told in whole seconds rounded up: 500 ms of closing reads 1, and the 1500
    // ms of betting further down read 2. The count for the other kind of phase is 0.
    EXPECT_EQ(closed[0]["RemainWaiting"].GetInt(), 1);
    EXPECT_EQ(closed[0]["RemainBetting"].GetInt(), 0);

    const auto result = session(*client, 2, 3s);
    const auto resultAt = Clock::now();
    EXPECT_EQ(result[0]["GameSessionID"].GetInt64(), round);
    EXPECT_EQ(result[0]["RemainWaiting"].GetInt(), 1);
    const auto dice = pushed(*client, names::kCurrentResult);
    EXPECT_EQ(dice[0]["GameSessionID"].GetInt64(), round);

    const auto betting = session(*client, 1, 3s);
    const auto bettingAt = Clock::now();
    // The number rises when betting opens, so closed and result belong to the round that was bet
    // on. That round is then first in the history.
    EXPECT_EQ(betting[0]["GameSessionID"].GetInt64(), round + 1);
    EXPECT_EQ(betting[0]["RemainBetting"].GetInt(), 2);
    EXPECT_EQ(betting[0]["RemainWaiting"].GetInt(), 0);
    const auto history = pushed(*client, names::kGameHistory);
    EXPECT_EQ(history[0][0]["GameSessionID"].GetInt64(), round);

    session(*client, 0, 4s);
    const auto closedAgainAt = Clock::now();
    // Times are taken when pushes are read, not when they are sent. A late reading of the first
    // push shortens the measure, hence 100 ms of slack below; a busy machine lengthens it, hence
    // 500 ms above.
    auto expectLasted = [](Clock::duration lasted, std::chrono::milliseconds length, const char* phase) {
        EXPECT_GE(lasted, length - 100ms) << phase;
        EXPECT_LE(lasted, length + 500ms) << phase;
    };
    expectLasted(resultAt - closedAt, 500ms, "closed");
    expectLasted(bettingAt - resultAt, 1000ms, "result");
    expectLasted(closedAgainAt - bettingAt, 1500ms, "betting");
}

TEST_F(TaiXiuTest, RoomTotalsOfBothCurrenciesComeEverySecondWhileBetting) {
    const Player one = player("demo1", "demo123");
    const Player two = player("demo2", "demo123");
    auto first = miniGames(one.cookie);
    auto second = miniGames(two.cookie);
    // Two bets by one player on one side add up to 1500 but count as one account, while the 700 of
    // the second player stands on the other side. The 5000 in the other currency must appear only
    // in the second room.
    ASSERT_EQ(call(*first, names::kSetBetTaiXiu, "1,2,1000"), "0");
    ASSERT_EQ(call(*first, names::kSetBetTaiXiu, "1,2,500"), "0");
    ASSERT_EQ(call(*second, names::kSetBetTaiXiu, "1,1,700"), "0");
    ASSERT_EQ(call(*second, names::kSetBetTaiXiu, "2,1,5000"), "0");
    // Drops the totals sent while the bets were being placed, so the ones read below come from
    // later ticks. The 1500 ms wait leaves half a second over the one-second beat.
    drain(*first, names::kCurrentRoomsInfo);
    rapidjson::Document rooms;
    for (int tick = 0; tick < 3; ++tick) {
        rooms = pushed(*first, names::kCurrentRoomsInfo, 1500ms);
        ASSERT_TRUE(rooms.IsArray()) << "tick " << tick;
    }
    ASSERT_EQ(rooms.Size(), 2u);
    struct Room {
        int betType;
        int64_t xiu, tai, xiuPlayers, taiPlayers;
    };
    const Room expected[] = {{kBit, 700, 1500, 1, 1}, {kBac, 5000, 0, 1, 0}};
    for (rapidjson::SizeType i = 0; i < 2; ++i) {
        const auto& room = rooms[i][0];
        EXPECT_EQ(room["BetType"].GetInt(), expected[i].betType);
        EXPECT_EQ(room["TotalBetValue1"].GetInt64(), expected[i].xiu) << i;
        EXPECT_EQ(room["TotalBetValue2"].GetInt64(), expected[i].tai) << i;
        EXPECT_EQ(room["TotalAccount1"].GetInt(), expected[i].xiuPlayers) << i;
        EXPECT_EQ(room["TotalAccount2"].GetInt(), expected[i].taiPlayers) << i;
    }
    // Closed: the change says the totals once (in the frame of its session), then the ticks stop.
    EXPECT_EQ(nextPhase().status, 0);
    // Waiting for the closed session first makes sure that the totals sent along with it have
    // arrived and can be drained. The silence after that lasts longer than one tick.
    session(*second, 0);
    drain(*second, names::kCurrentRoomsInfo);
    EXPECT_FALSE(second->clientCall(names::kCurrentRoomsInfo, 1500ms));
}

TEST_F(TaiXiuTest, EachBetGetsItsAnswerAndOnlyAcceptedOnesMoveMoney) {
    const Player demo = player("demo1", "demo123");
    auto client = miniGames(demo.cookie);
    // Taken before the credit, so the sums further down add the 95000000 themselves. The credit
    // lets the stakes reach the round's limit before the balance runs out.
    const int64_t bit = balanceIn(*client, kBit), bac = balanceIn(*client, kBac);
    ASSERT_EQ(get(base() + "/dev/credit?account=demo1&amount=95000000").status, 200);
    struct Case {
        const char* what;
        const char* arguments;
        const char* answer;
    };
    // The rows build on one another, so their order counts. After 1000 and 40000000 the side holds
    // 40001000: 9999001 more would make 50000001 and is refused, 9999000 makes exactly 50000000
    // and is taken. Likewise the 1000 staked in Bac leaves 999000 of 1000000, so a bet of 1000000
    // gets -51.
    const Case open[] = {
        {"Tai in Bit", "1,2,1000", "0"},
        {"the same side again", "1,2,40000000", "0"},
        {"the other side in the same currency", "1,1,1000", "-208"},
        {"past the round's limit with what is staked", "1,2,9999001", "-102"},
        {"up to the round's limit", "1,2,9999000", "0"},
        {"Xiu in Bac: the currencies are rooms of their own", "2,1,1000", "0"},
        {"more Bac than held", "2,1,1000000", "-51"},
        {"no side", "1,0,1000", "-212"},
        {"a third side", "1,3,1000", "-212"},
        {"a currency that is none", "3,2,1000", "-102"},
        {"a negative stake", "1,2,-1000", "-102"},
        {"no stake", "1,2,0", "-102"},
        {"less than the smallest chip", "1,2,9", "-102"},
        {"more than a round allows", "1,2,50000001", "-102"},
        {"the largest integer", "1,2,9223372036854775807", "-102"},
        {"beyond any integer", "1,2,1e30", "-102"},
        {"a fraction", "2,1,1000.5", "-102"},
        {"a text for the side", "1,\"2\",1000", "-102"},
        {"a null currency", "null,2,1000", "-102"},
        {"an argument short", "1,2", "-102"},
        {"an argument more", "1,2,1000,1", "-102"},
        {"none", "", "-102"},
    };
    for (const Case& c : open)
        EXPECT_EQ(call(*client, names::kSetBetTaiXiu, c.arguments), c.answer) << c.what;
    // The accepted bets' last word: the player's whole side and what is left.
    drain(*client, names::kBetOfAccount);
    // The smallest stake is still too much, because the side already stands at 50000000.
    ASSERT_EQ(call(*client, names::kSetBetTaiXiu, "1,2,10"), "-102") << "the round's limit is reached";
    EXPECT_FALSE(client->clientCall(names::kBetOfAccount, 0ms)) << "a refused bet says nothing";
    // Only the three accepted bets in Bit count. None of the refused rows may have touched the
    // balance, which the next check shows.
    const int64_t staked = 1000 + 40000000 + 9999000;
    EXPECT_EQ(balanceIn(*client, kBit), bit + 95000000 - staked);
    ASSERT_EQ(call(*client, names::kGetCurrentRoomsTaiXiu, "1"), "null");
    const auto own = pushed(*client, names::kBetOfAccount);
    ASSERT_TRUE(own.IsArray() && own.Size() == 2 && own[0].Size() == 1) << "one row a side";
    EXPECT_EQ(own[0][0]["AccountID"].GetInt64(), demo.id);
    EXPECT_EQ(own[0][0]["LocationID"].GetInt(), kTai);
    EXPECT_EQ(own[0][0]["BetValue"].GetInt(), staked);
    EXPECT_EQ(own[0][0]["BetType"].GetInt(), kBit);
    // An accepted bet's own word: the side's whole stake and the balance left, in its currency.
    drain(*client, names::kBetOfAccount);
    ASSERT_EQ(call(*client, names::kSetBetTaiXiu, "2,1,2000"), "0");
    // Zero wait, because an accepted bet pushes its word before its answer. The value is the
    // side's whole stake, 1000 from the table and 2000 now.
    const auto bacBets = pushed(*client, names::kBetOfAccount, 0ms);
    EXPECT_EQ(bacBets[0][0]["LocationID"].GetInt(), kXiu);
    EXPECT_EQ(bacBets[0][0]["BetValue"].GetInt(), 3000);
    EXPECT_EQ(bacBets[0][0]["BetType"].GetInt(), kBac);
    EXPECT_EQ(bacBets[1].GetInt64(), bac - 3000);

    struct Other {
        const char* method;
        const char* arguments;
    };
    // A wrong currency, a wrong number of arguments, a text where a number belongs and an unknown
    // round all get the same refusal.
    const Other others[] = {
        {names::kGetCurrentRoomsTaiXiu, "3"},   {names::kGetCurrentRoomsTaiXiu, ""},
        {names::kGetCurrentRoomsTaiXiu, "1,2"}, {names::kGetAccountResultTaiXiu, "\"1\""},
        {names::kGetAccountResultTaiXiu, ""},   {names::kGetAccountResultTaiXiu, "999999"},
    };
    for (const Other& o : others)
        EXPECT_EQ(call(*client, o.method, o.arguments), "-102") << o.method << " " << o.arguments;
    const Phase betting = nextPhase();
    EXPECT_EQ(call(*client, names::kGetAccountResultTaiXiu, std::to_string(betting.session)), "-102")
        << "a round not yet rolled has no result";

    // The value is the status the step at the end of the body reaches, not the one the bets meet:
    // the first pass bets while closed and moves to 2, the second bets during the result and moves
    // to 1.
    for (const int status : {2, 1}) {
        // Closed, then showing results: every bet is too late, a bad one still bad.
        EXPECT_EQ(call(*client, names::kSetBetTaiXiu, "1,2,1000"), "-207") << status;
        EXPECT_EQ(call(*client, names::kSetBetTaiXiu, "2,1,1000"), "-207") << status;
        // Arguments are judged before the phase, so a bad stake gets -102 even when it is also too
        // late.
        EXPECT_EQ(call(*client, names::kSetBetTaiXiu, "1,2,-5"), "-102") << status;
        EXPECT_EQ(nextPhase().status, status);
    }
    expectConserved("after the bets");
}

// One bet to place: the player is an index into the test's list of players, and the order of the
// stakes is the order of betting, which decides who is refunded first.
struct Stake {
    int player;
    int currency;
    int side;
    int64_t amount;
};
// One row of a player's result in one currency: bet is the sum of that player's stakes, refund the
// part handed back unplayed, and prize the whole amount paid, stake included.
struct Outcome {
    int player;
    int currency;
    int64_t bet, refund, prize;
};

// A winner gets the played stake back plus 98 percent of it, rounded down: 1000 gives 1980, and 10
// gives 19 because 9.8 becomes 9. The heavier side is played only up to the other side's total
// plus 10000000; the rest is refunded whatever the dice show. The expected balances are carried
// from case to case, so an error in one shows in those after it.
TEST_F(TaiXiuTest, RoundsPayByTheDiceLessTheEdgeAndHandBackWhatTheHouseDoesNotCover) {
    const Player players[] = {player("demo1", "demo123"), player("demo2", "demo123"),
                              player("richie", "richie99")};
    std::vector<std::unique_ptr<HubWireClient>> clients;
    // The balance each player should hold, kept by the test and never overwritten from the server
    // after this first reading.
    std::map<std::pair<int, int>, int64_t> balance;  // (player, currency)
    for (int p = 0; p < 3; ++p) {
        clients.push_back(miniGames(players[p].cookie));
        for (const int currency : {kBit, kBac})
            balance[{p, currency}] = balanceIn(*clients[p], currency);
    }
    struct Case {
        const char* what;
        std::vector<Stake> stakes;
        const char* dice;
        std::vector<Outcome> outcomes;  // players without a row played nothing
    };
    // For the late-refund row, 12000000 on Tai meets 1000000 on Xiu, so 11000000 is played. The
    // missing 1000000 comes off the later bet, which plays 2000000 and wins 3960000. In the last
    // row 30000000 meets 8000000: 18000000 is played, 12000000 goes back and the prize is
    // 35640000. A player's rows must list Bit before Bac, as they are matched by position.
    const Case cases[] = {
        {"Tai wins from 11",
         {{0, kBit, kTai, 1000}, {1, kBit, kXiu, 1000}},
         "4,4,3",
         {{0, kBit, 1000, 0, 1980}, {1, kBit, 1000, 0, 0}}},
        {"Xiu wins up to 10",
         {{0, kBit, kTai, 1000}, {1, kBit, kXiu, 500}},
         "3,4,3",
         {{0, kBit, 1000, 0, 0}, {1, kBit, 500, 0, 990}}},
        {"a triple is no exception",
         {{0, kBac, kXiu, 5000}, {1, kBac, kTai, 5000}},
         "1,1,1",
         {{0, kBac, 5000, 0, 9900}, {1, kBac, 5000, 0, 0}}},
        {"the highest roll",
         {{0, kBac, kTai, 100000}, {1, kBac, kXiu, 100000}},
         "6,6,6",
         {{0, kBac, 100000, 0, 198000}, {1, kBac, 100000, 0, 0}}},
        {"the edge rounds the winnings down",
         {{0, kBit, kXiu, 10}, {1, kBit, kXiu, 150}},
         "1,2,3",
         {{0, kBit, 10, 0, 19}, {1, kBit, 150, 0, 297}}},
        {"taps add up and both currencies play",
         {{0, kBit, kTai, 1000}, {0, kBit, kTai, 100}, {0, kBac, kXiu, 1000}},
         "6,6,1",
         {{0, kBit, 1100, 0, 2178}, {0, kBac, 1000, 0, 0}}},
        {"beyond the house's cover the excess goes back",
         {{2, kBit, kTai, 15000000}},
         "6,5,4",
         {{2, kBit, 15000000, 5000000, 19800000}}},
        {"the excess goes back on a loss too",
         {{2, kBit, kTai, 15000000}},
         "1,2,3",
         {{2, kBit, 15000000, 5000000, 0}}},
        {"the latest bets go back first, the other side counts",
         {{2, kBit, kTai, 9000000}, {1, kBit, kTai, 3000000}, {0, kBit, kXiu, 1000000}},
         "5,5,5",
         {{2, kBit, 9000000, 0, 17820000}, {1, kBit, 3000000, 1000000, 3960000}, {0, kBit, 1000000, 0, 0}}},
        {"the heavier side may be Xiu",
         {{2, kBit, kXiu, 30000000}, {1, kBit, kTai, 4000000}, {0, kBit, kTai, 4000000}},
         "2,2,2",
         {{2, kBit, 30000000, 12000000, 35640000}, {1, kBit, 4000000, 0, 0}, {0, kBit, 4000000, 0, 0}}},
    };
    for (const Case& c : cases) {
        for (const Stake& s : c.stakes) {
            const std::string arguments =
                std::to_string(s.currency) + "," + std::to_string(s.side) + "," + std::to_string(s.amount);
            ASSERT_EQ(call(*clients[s.player], names::kSetBetTaiXiu, arguments), "0")
                << c.what << ": " << arguments;
            // Taken off only after the bet was accepted, as the server does.
            balance[{s.player, s.currency}] -= s.amount;
        }
        forceDice(c.dice);
        EXPECT_EQ(nextPhase().status, 0);
        const Phase result = nextPhase();
        ASSERT_EQ(result.status, 2);
        // Read once a round, so the first client's queue of results stays in step with the cases.
        const auto dice = pushed(*clients[0], names::kCurrentResult);
        int sum = 0;
        for (int i = 0; i < 3; ++i) {
            // The text is three single digits with commas between them, so the faces stand at
            // offsets 0, 2 and 4.
            const int face = c.dice[2 * i] - '0';
            EXPECT_EQ(dice[0][("Dice" + std::to_string(i + 1)).c_str()].GetInt(), face) << c.what;
            sum += face;
        }
        EXPECT_EQ(dice[0]["GameSessionID"].GetInt64(), result.session);
        EXPECT_EQ(dice[0]["DiceSum"].GetInt(), sum);
        EXPECT_EQ(dice[0]["LocationIDWin"].GetInt(), sum >= 11 ? kTai : kXiu) << c.what;
        // All three players ask, including those who placed no bet: they must get an empty list,
        // not a refusal.
        for (int p = 0; p < 3; ++p) {
            ASSERT_EQ(call(*clients[p], names::kGetAccountResultTaiXiu, std::to_string(result.session)),
                      "null");
            const auto results = pushed(*clients[p], names::kResultOfAccount);
            ASSERT_TRUE(results.IsArray());
            std::vector<Outcome> expected;
            for (const Outcome& o : c.outcomes)
                if (o.player == p) expected.push_back(o);
            ASSERT_EQ(results.Size(), expected.size()) << c.what << ", player " << p;
            for (rapidjson::SizeType i = 0; i < results.Size(); ++i) {
                const Outcome& o = expected[i];
                const auto& row = results[i][0];
                // A reference into the map, so the addition below updates the running balance
                // itself. The reported balance must include refund and prize, and for a lost bet
                // without refund it stays as it was after the stake.
                int64_t& held = balance[{p, o.currency}];
                held += o.refund + o.prize;
                EXPECT_EQ(row["AccountID"].GetInt64(), players[p].id);
                EXPECT_EQ(row["GameSessionID"].GetInt64(), result.session);
                EXPECT_EQ(row["BetType"].GetInt(), o.currency) << c.what;
                EXPECT_EQ(row["BetValue"].GetInt(), o.bet) << c.what;
                EXPECT_EQ(row["RefundValue"].GetInt(), o.refund) << c.what;
                EXPECT_EQ(row["PrizeValue"].GetInt(), o.prize) << c.what;
                EXPECT_EQ(row["Balance"].GetInt64(), held) << c.what << ", player " << p;
            }
        }
        EXPECT_EQ(nextPhase().status, 1);
    }
    // Asks the server afresh, so the balances of players and currencies that got no result row in
    // the last round are checked as well. The extra parentheses around the map access keep the
    // macro from splitting it at the comma.
    for (int p = 0; p < 3; ++p)
        for (const int currency : {kBit, kBac})
            EXPECT_EQ(balanceIn(*clients[p], currency), (balance[{p, currency}])) << p << " " << currency;
    expectConserved("after the rounds");
}

TEST_F(TaiXiuTest, HistoryTopWinnersAndTheStripOfPastRoundsReadAsTheGameShowsThem) {
    const Player one = player("demo1", "demo123");
    const Player two = player("Tester", "matkhau1");  // no display name: the user name is shown
    auto first = miniGames(one.cookie);
    auto second = miniGames(two.cookie);
    struct Round {
        const char* dice;
        int64_t firstTai, secondXiu;
    };
    // The sums are 15, 4 and 11, so the first player, who always takes Tai, wins the outer two
    // rounds and the second player wins the middle one.
    const Round rounds[] = {{"6,5,4", 3000, 1000}, {"1,1,2", 2000, 500}, {"3,4,4", 100, 100}};
    std::vector<int64_t> sessions;
    for (const Round& r : rounds) {
        ASSERT_EQ(call(*first, names::kSetBetTaiXiu, "1,2," + std::to_string(r.firstTai)), "0");
        ASSERT_EQ(call(*second, names::kSetBetTaiXiu, "1,1," + std::to_string(r.secondXiu)), "0");
        forceDice(r.dice);
        // This step only closes the betting; the next one rolls, and its reply gives the session
        // number that is kept.
        nextPhase();
        sessions.push_back(nextPhase().session);
        EXPECT_EQ(nextPhase().status, 1);
    }
    // The strip: newest first, at most twenty.
    ASSERT_EQ(call(*first, names::kGetCurrentRoomsTaiXiu, "1"), "null");
    // Each round has already pushed a strip, so the newest one is wanted; pushed() would return
    // the oldest still waiting.
    const auto strip = latest(*first, names::kGameHistory);
    ASSERT_TRUE(strip.IsArray() && strip[0].IsArray());
    ASSERT_EQ(strip[0].Size(), 3u);
    // Listed from the oldest round, while the strip starts with the newest, hence the index 2 - i
    // for sums and sessions alike.
    const int sums[] = {15, 4, 11};
    for (rapidjson::SizeType i = 0; i < 3; ++i) {
        EXPECT_EQ(strip[0][i]["GameSessionID"].GetInt64(), sessions[2 - i]);
        EXPECT_EQ(strip[0][i]["DiceSum"].GetInt(), sums[2 - i]);
        EXPECT_EQ(strip[0][i]["LocationIDWin"].GetInt(), sums[2 - i] >= 11 ? kTai : kXiu);
    }

    // Twenty rounds more: the strip keeps the last twenty.
    for (int round = 0; round < 20; ++round)
        for (int phase = 0; phase < 3; ++phase)
            nextPhase();
    ASSERT_EQ(call(*first, names::kGetCurrentRoomsTaiXiu, "1"), "null");
    const auto longStrip = latest(*first, names::kGameHistory);
    ASSERT_EQ(longStrip[0].Size(), 20u);
    // Twenty more rounds were finished after the last stored session, so the strip runs from +20
    // down to +1 and the three rounds with bets have dropped out of it.
    EXPECT_EQ(longStrip[0][0]["GameSessionID"].GetInt64(), sessions.back() + 20);
    EXPECT_EQ(longStrip[0][19]["GameSessionID"].GetInt64(), sessions.back() + 1);

    // The first argument is the currency and the last the number of rows wanted. Twenty rounds
    // without a bet have passed, yet the three played ones must still be listed: this history
    // holds the player's own rounds and not the latest ones of the table.
    ASSERT_EQ(hubOutcome(first->callOn(kHub, minigame::kGetAccountHistory, "1,15,15")), "null");
    const auto history = pushed(*first, names::kTaiXiuAccountHistory);
    ASSERT_TRUE(history.IsArray() && history[0].IsArray());
    ASSERT_EQ(history[0].Size(), 3u);
    struct Row {
        const char* result;
        int64_t bet, prize;
    };
    // Newest first: 100 on Tai won 198 at sum 11, 2000 was lost at sum 4, and 3000 won 5940 at sum
    // 15.
    const Row rows[] = {{"11", 100, 198}, {"4", 2000, 0}, {"15", 3000, 5940}};
    // regex_match must cover the whole text, so a zone or fractions of a second after the time
    // would fail.
    const std::regex isoTime(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)");
    for (rapidjson::SizeType i = 0; i < 3; ++i) {
        const auto& row = history[0][i];
        EXPECT_EQ(row["GameSessionID"].GetInt64(), sessions[2 - i]);
        EXPECT_TRUE(std::regex_match(row["StartTime"].GetString(), isoTime)) << row["StartTime"].GetString();
        EXPECT_STREQ(row["LocationName"].GetString(), "Tài");
        EXPECT_STREQ(row["Result"].GetString(), rows[i].result);
        EXPECT_TRUE(row["TotalBetValue"].IsInt());
        EXPECT_EQ(row["TotalBetValue"].GetInt(), rows[i].bet);
        EXPECT_EQ(row["RefundValue"].GetInt(), 0);
        EXPECT_EQ(row["PrizeValue"].GetInt(), rows[i].prize);
    }
    ASSERT_EQ(hubOutcome(second->callOn(kHub, minigame::kGetAccountHistory, "1,15,1")), "null");
    // From here the variable hides the helper of the same name, so the later reads in this test
    // use pushed().
    const auto latest = pushed(*second, names::kTaiXiuAccountHistory);
    ASSERT_EQ(latest[0].Size(), 1u) << "the count asked for";
    EXPECT_STREQ(latest[0][0]["LocationName"].GetString(), "Xỉu");
    ASSERT_EQ(hubOutcome(second->callOn(kHub, minigame::kGetAccountHistory, "2,15,15")), "null");
    EXPECT_EQ(pushed(*second, names::kTaiXiuAccountHistory)[0].Size(), 0u) << "nothing played in Bac";

    // Each player's best prize, biggest first.
    ASSERT_EQ(hubOutcome(second->callOn(kHub, minigame::kGetTopAccounts, "1,15,10")), "null");
    const auto top = pushed(*second, names::kTaiXiuTopWinner);
    ASSERT_TRUE(top.IsArray() && top[0].IsArray());
    // One row for each player, not for each win: the first player also won 198, which must not
    // appear. The second player's only win is 500 on Xiu, which paid 990.
    ASSERT_EQ(top[0].Size(), 2u);
    EXPECT_STREQ(top[0][0]["UserFullName"].GetString(), "Người Chơi Một");
    EXPECT_EQ(top[0][0]["PrizeValue"].GetInt64(), 5940);
    EXPECT_STREQ(top[0][1]["UserFullName"].GetString(), "Tester");
    EXPECT_EQ(top[0][1]["PrizeValue"].GetInt64(), 990);
    ASSERT_EQ(hubOutcome(second->callOn(kHub, minigame::kGetTopAccounts, "2,15,10")), "null");
    // No bets were made in the other currency, so the answer is an empty list and not the Bit
    // winners.
    EXPECT_EQ(pushed(*second, names::kTaiXiuTopWinner)[0].Size(), 0u);
}

TEST_F(TaiXiuTest, TheDevelopmentEndpointsTakeThreeFacesAndJumpOnePhase) {
    // Encoding the values carries spaces, commas and semicolons to the endpoint as part of the
    // value. Exactly three single faces from 1 to 6 are accepted, with no blank around them.
    for (const char* bad : {"", "1,2", "1,2,3,4", "0,1,2", "1,2,7", "a,b,c", "1;2;3", "11,2,3", " 1,2,3"})
        EXPECT_EQ(get(base() + "/dev/taixiu/dice?values=" + percentEncode(bad)).status, 400) << bad;
    // A missing parameter is a bad request, whereas an unknown name under the same path is not
    // found.
    EXPECT_EQ(get(base() + "/dev/taixiu/dice").status, 400);
    EXPECT_EQ(get(base() + "/dev/taixiu/roll").status, 404);
    forceDice("6,6,6");
    forceDice("1,2,4");  // the later one counts
    const Phase closed = nextPhase();
    EXPECT_EQ(closed.status, 0);
    const Phase result = nextPhase();
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.session, closed.session);
    const Phase next = nextPhase();
    EXPECT_EQ(next.status, 1);
    EXPECT_EQ(next.session, closed.session + 1);
    const Player demo = player("demo1", "demo123");
    auto client = miniGames(demo.cookie);
    ASSERT_EQ(call(*client, names::kGetCurrentRoomsTaiXiu, "1"), "null");
    // 1 + 2 + 4 makes 7; had the first forced roll been kept, the sum would be 18. The player logs
    // in only after the round, so the strip also shows that past rounds are given to newcomers.
    EXPECT_EQ(pushed(*client, names::kGameHistory)[0][0]["DiceSum"].GetInt(), 7);
}

// Armed, the bet that brings a side's total to the mark ends the round before it is answered: the
// phase changes and the result are on the wire when the answer comes. Other sides, currencies and
// smaller totals leave the round as it is; bad marks are refused.
TEST_F(TaiXiuTest, ABetThatReachesTheArmedTotalEndsTheRoundBeforeItsAnswer) {
    // In turn: an unknown currency, no valid side, a total of zero, a missing total, a currency
    // that is no number, and nothing at all.
    for (const char* bad :
         {"currency=3&side=2&total=10", "currency=1&side=0&total=10", "currency=1&side=2&total=0",
          "currency=1&side=2", "currency=x&side=2&total=10", ""})
        EXPECT_EQ(get(base() + "/dev/taixiu/end-round-at?" + bad).status, 400) << bad;
    // Must be set before the bets, because the roll happens inside the call that reaches the mark
    // and leaves no moment to force it afterwards.
    forceDice("6,5,4");
    ASSERT_EQ(get(base() + "/dev/taixiu/end-round-at?currency=1&side=2&total=2000").status, 200);
    const Player demo = player("demo1", "demo123");
    auto client = miniGames(demo.cookie);
    ASSERT_EQ(call(*client, names::kGetCurrentRoomsTaiXiu, "1"), "null");
    ASSERT_EQ(call(*client, names::kSetBetTaiXiu, "1,2,1000"), "0");
    ASSERT_EQ(call(*client, names::kSetBetTaiXiu, "2,2,5000"), "0") << "Bac: another currency";
    ASSERT_EQ(call(*client, names::kSetBetTaiXiu, "1,2,990"), "0") << "1 990: short of the mark";
    // Zero wait is enough, since a result would have been written before the answer to the last
    // bet. The side stands at 1000 + 990 = 1990 and the 5000 in the other currency does not count.
    EXPECT_FALSE(client->clientCall(names::kCurrentResult, 0ms)) << "the round goes on";
    drain(*client, names::kCurrentSession);
    // Ten more make exactly 2000: reaching the mark is enough, it need not be passed.
    ASSERT_EQ(call(*client, names::kSetBetTaiXiu, "1,2,10"), "0");
    // Already here when the answer came: no waiting.
    const auto result = pushed(*client, names::kCurrentResult, 0ms);
    ASSERT_TRUE(result.IsArray() && result.Size() == 1) << "the round's result before the answer";
    EXPECT_EQ(result[0]["Dice1"].GetInt() + result[0]["Dice2"].GetInt() + result[0]["Dice3"].GetInt(), 15);
    EXPECT_EQ(result[0]["LocationIDWin"].GetInt(), kTai);
    // The bet carried the round through closed to result in one go, so a single step opens the
    // next betting.
    EXPECT_EQ(nextPhase().status, 1) << "from the result phase the next round opens";
    // Once: the next round's bets go on.
    ASSERT_EQ(call(*client, names::kSetBetTaiXiu, "1,2,5000"), "0");
    // 5000 is well above the old mark, so a mark still armed would have ended this round as well.
    EXPECT_FALSE(client->clientCall(names::kCurrentResult, 0ms));
}

TEST_F(TaiXiuTest, AClosedGameHearsNothingUntilItOpensAgain) {
    const Player demo = player("demo1", "demo123");
    auto client = miniGames(demo.cookie);
    // Hiding the game stops its pushes on this connection, but calls on it are still answered.
    ASSERT_EQ(call(*client, minigame::kTaiXiu.hideMethod, ""), "null");
    drain(*client, names::kCurrentRoomsInfo);  // the ticks said before the game was closed
    // This change of phase would reach an open game as a session push together with room totals,
    // the two methods checked below.
    nextPhase();
    // The server wrote any push before this answer.
    ASSERT_EQ(hubOutcome(client->callOn(kHub, minigame::kGetTopAccounts, "1,15,10")), "null");
    EXPECT_FALSE(client->clientCall(names::kCurrentSession, 0ms));
    EXPECT_FALSE(client->clientCall(names::kCurrentRoomsInfo, 0ms));

    // Opening: the round as it stands, in one frame with the answer's pushes.
    forceDice("2,3,4");
    // The second step since hiding, so the client has missed both the closing and the roll.
    const Phase result = nextPhase();
    ASSERT_EQ(result.status, 2);
    ASSERT_EQ(call(*client, names::kGetCurrentRoomsTaiXiu, "2"), "null");
    // Zero wait here and below: all the pushes that describe the round must have come with the
    // answer.
    const auto now = pushed(*client, names::kCurrentSession, 0ms);
    EXPECT_EQ(now[0]["GameSessionID"].GetInt64(), result.session);
    EXPECT_EQ(now[0]["GameStatus"].GetInt(), 2);
    // The phase lasts 600 seconds, so this leaves about ten seconds for the test to get here.
    EXPECT_GT(now[0]["RemainWaiting"].GetInt(), 590);
    EXPECT_EQ(pushed(*client, names::kCurrentResult, 0ms)[0]["DiceSum"].GetInt(), 9);
    EXPECT_TRUE(pushed(*client, names::kCurrentRoomsInfo, 0ms).IsArray());
    EXPECT_TRUE(pushed(*client, names::kGameHistory, 0ms).IsArray());
    const auto bets = pushed(*client, names::kBetOfAccount, 0ms);
    // No bets gives an empty list, but the balance still comes in the second place.
    EXPECT_EQ(bets[0].Size(), 0u);
    EXPECT_EQ(bets[1].GetInt64(), 1000000) << "the balance of the currency asked for";
    // Leaves the result phase, and the push that follows shows that the opened game hears changes
    // again.
    nextPhase();
    EXPECT_EQ(session(*client, 1)[0]["GameSessionID"].GetInt64(), result.session + 1);
}

TEST_F(TaiXiuTest, ARoundCutOffByAStopIsRolledAndPaidWhenTheServerStartsAgain) {
    const Player demo = player("demo1", "demo123");
    auto client = miniGames(demo.cookie);
    const int64_t held = balanceIn(*client, kBit);
    ASSERT_EQ(call(*client, names::kGetCurrentRoomsTaiXiu, "1"), "null");
    // The round's number must be noted before the stop, as the new server starts a round of its
    // own.
    const int64_t cutOff = pushed(*client, names::kCurrentSession)[0]["GameSessionID"].GetInt64();
    ASSERT_EQ(call(*client, names::kSetBetTaiXiu, "1,2,2000"), "0");
    // The connection is dropped before its server stops. A new one is made afterwards with the
    // same cookie, so the login must outlast the restart.
    client.reset();
    restartServer();

    // The new server's first roll, from the same seed, is the cut-off round's.
    const auto dice = devserver::taixiu::DiceSource(7).roll();
    // The test works with whatever the seed rolls: 2000 on Tai pays 3960 if that side wins and
    // nothing otherwise.
    const int64_t prize = dice.winner() == kTai ? 3960 : 0;
    client = miniGames(demo.cookie);
    ASSERT_EQ(call(*client, names::kGetAccountResultTaiXiu, std::to_string(cutOff)), "null");
    const auto results = pushed(*client, names::kResultOfAccount);
    ASSERT_EQ(results.Size(), 1u);
    EXPECT_EQ(results[0][0]["BetValue"].GetInt(), 2000);
    EXPECT_EQ(results[0][0]["PrizeValue"].GetInt(), prize) << "sum " << dice.sum();
    // Built on the balance from before the bet, so it shows that the stake survived the restart
    // and was neither lost nor taken twice.
    EXPECT_EQ(results[0][0]["Balance"].GetInt64(), held - 2000 + prize);
    ASSERT_EQ(call(*client, names::kGetCurrentRoomsTaiXiu, "1"), "null");
    const auto strip = latest(*client, names::kGameHistory);
    // Exactly one past round: the interrupted one is settled once, and the restart adds no empty
    // round to the strip.
    ASSERT_TRUE(strip.IsArray() && strip[0].Size() == 1);
    EXPECT_EQ(strip[0][0]["GameSessionID"].GetInt64(), cutOff);
    EXPECT_EQ(strip[0][0]["DiceSum"].GetInt(), dice.sum());
    const auto now = latest(*client, names::kCurrentSession);
    // The new server goes on counting from the interrupted round and opens the next one for bets.
    EXPECT_EQ(now[0]["GameSessionID"].GetInt64(), cutOff + 1);
    EXPECT_EQ(now[0]["GameStatus"].GetInt(), 1);
    expectConserved("after the restart");
}

TEST_F(TaiXiuTest, ThePublishedClientBetsAndSeesItsResult) {
    const Player demo = player("demo1", "demo123");
    testsupport::NodePeer peer;
    // The script runs as a separate Node process and gets the service's address and the player's
    // cookie; it reports by printing lines, which the test waits for and searches.
    ASSERT_TRUE(peer.start(testsupport::peerScript(VANTOR_SOURCE_DIR, "taixiu_peer.js"),
                           {base() + "/minigame", demo.cookie}))
        << peer.error();
    // Joins what the peer has printed so far, so a failed wait shows how far it got.
    auto lines = [&] {
        std::string text;
        for (const auto& line : peer.lines())
            text += line + "\n";
        return text;
    };
    // The bet must be accepted before the phase moves, or the round would close without it.
    ASSERT_TRUE(peer.waitForLine("bet 0", 15s)) << lines();
    forceDice("6,6,5");
    nextPhase();
    const Phase result = nextPhase();
    ASSERT_TRUE(peer.waitForLine("done", 15s)) << lines();
    const std::string text = lines();
    // The session, the three faces, their sum 6 + 6 + 5 = 17, and side 2, which wins from 11 up.
    EXPECT_NE(text.find("result " + std::to_string(result.session) + " 6,6,5 17 2"), std::string::npos)
        << text;
    // Stake, refund, prize and balance: 5000000 - 1000 + 1980 = 5000980.
    EXPECT_NE(text.find("account " + std::to_string(result.session) + " 1000 0 1980 5000980"),
              std::string::npos)
        << text;
    // Searches all the output, because the peer may print a failure and still reach its last line.
    EXPECT_EQ(text.find("fail"), std::string::npos) << text;
    expectConserved("after the published client's round");
}

}  // namespace
