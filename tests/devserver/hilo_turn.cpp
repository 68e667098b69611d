// Hi-Lo turns on the dev server, with forced cards: every step's result as the client reads it, the
// turn in progress, the pools, the rooms' stakes, a turn taken up again on a new connection, and
// the step limit the server keeps.
#include <chrono>
#include <string>

#include "hilo_fixture.h"

namespace {

using HiLoTurn = HiLoFixture;
using std::chrono::seconds;

// Plays turns move by move with known decks and checks the result, the turn in progress, the pools
// and the wallet after the moves. The fixture's bet() and its short forms send the moves, and
// accountInfo() reads back what the server has kept. A deck is forced before its Play and serves
// the whole turn, so later guesses just deal its next cards. The last two tests let the server
// move in the player's place, by advancing its clock or by expiring the step. These values are the
// ones sent on the wire as step kind and direction.
enum { kPlay = 0, kGuess = 1, kTake = 2, kLower = 0, kHigher = 1 };

// Four turns' worth of table rows run on one account, so each balance builds on the row before.
// The watcher makes no move and serves to see the pool pushes.
TEST_F(HiLoTurn, EachStepOfATurnIsDealtPaidAndKeptAsTheTableSays) {
    const Player demo = player("demo1", "demo123");
    const Player other = player("demo2", "demo123");
    auto client = miniGames(demo.cookie);
    auto watcher = miniGames(other.cookie);
    ASSERT_EQ(walletOf(demo.cookie, 1), 5'000'000);
    // Asking for a jackpot also makes that room the one shown to the connection; without these two
    // calls the Plays would push no pool to either client.
    EXPECT_EQ(jackpotOf(*client, 1, 1), 50'000);
    EXPECT_EQ(jackpotOf(*watcher, 1, 1), 50'000);

    struct Step {
        const char* what;
        const char* forced;  // the deck's first cards, for a Play
        int kind;
        int direction;
        // After a won guess the bet equals the new prize, which is at risk next. When a move ends
        // the turn by a loss or a jackpot, the bet is still the amount that was risked, such as
        // 1073 beside a prize of 51 219.
        Result result;
        const char* cards;  // the turn in progress afterwards: its cards, its aces ("": none)
        const char* aces;
        int64_t pool;  // the room's pool pushed with the move; -1: none
    };
    // Prizes are rounded down at each step, and the next step starts from the rounded one: 1030 x
    // 1.0319 = 1062.86 gives 1062, then x 1.0112 gives 1073. A Play adds 1 % of 1000 to the pool,
    // 10 at a time. The jackpot pays 1189 + 50 030 = 51 219, so the balance goes from 4 998 822 to
    // 5 050 041, with no take needed.
    const Step steps[] = {
        {"play a 7",
         "5,12,0",
         kPlay,
         kHigher,
         {5, 1, 1000, 1000, "1.7667", "2.4735", 0, 4'999'000},
         "5",
         "",
         50'010},
        {"higher: an ace",
         nullptr,
         kGuess,
         kHigher,
         {12, 2, 1766, 1766, "0.0", "1.0319", 0, 4'999'000},
         "5,12",
         "12",
         -1},
        {"lower: a 2",
         nullptr,
         kGuess,
         kLower,
         {0, 3, 1822, 1822, "1.0332", "0.0", 0, 4'999'000},
         "5,12,0",
         "12",
         -1},
        {"take the prize",
         nullptr,
         kTake,
         kHigher,
         {-1, 0, 1822, 1822, "0.0", "0.0", 0, 5'000'822},
         "",
         "",
         -1},
        {"play a king",
         "11,10",
         kPlay,
         kHigher,
         {11, 1, 1000, 1000, "12.3675", "1.1243", 0, 4'999'822},
         "11",
         "",
         50'020},
        {"higher: a queen loses",
         nullptr,
         kGuess,
         kHigher,
         {10, 2, 0, 1000, "0.0", "0.0", 0, 4'999'822},
         "",
         "",
         -1},
        {"play an ace",
         "12,0,25,1,38",
         kPlay,
         kHigher,
         {12, 1, 1000, 1000, "0.0", "1.0306", 0, 4'998'822},
         "12",
         "12",
         50'030},
        {"lower: a 2",
         nullptr,
         kGuess,
         kLower,
         {0, 2, 1030, 1030, "1.0319", "0.0", 0, 4'998'822},
         "12,0",
         "12",
         -1},
        {"higher: the second ace",
         nullptr,
         kGuess,
         kHigher,
         {25, 3, 1062, 1062, "0.0", "1.0112", 0, 4'998'822},
         "12,0,25",
         "12,25",
         -1},
        {"lower: a 3",
         nullptr,
         kGuess,
         kLower,
         {1, 4, 1073, 1073, "1.1085", "15.52", 0, 4'998'822},
         "12,0,25,1",
         "12,25",
         -1},
        // The prize won (1 189) and the pool (50 030); the pool seeded again.
        {"higher: the third ace wins the pool",
         nullptr,
         kGuess,
         kHigher,
         {38, 5, 51'219, 1073, "0.0", "0.0", 1, 5'050'041},
         "",
         "",
         50'000},
        {"taking the prize after the jackpot pays nothing more",
         nullptr,
         kTake,
         kHigher,
         {-1, 0, 51'219, 51'219, "0.0", "0.0", 0, 5'050'041},
         "",
         "",
         -1},
    };
    // The id of the turn being played, kept across rows; 0 lets the first Play pass the "greater
    // than" check.
    int64_t turnId = 0;
    std::vector<int64_t> pools;
    for (const Step& step : steps) {
        // Forcing cards on a guess would not change the deck already dealt from, but would wait
        // for a later Play.
        if (step.forced) forceCards(step.forced);
        const Said said = bet(*client, 1, step.kind, step.direction, 1);
        EXPECT_EQ(said.outcome, "1") << step.what;
        expectResult(said.result, step.result, step.what);
        // An ASSERT inside expectResult leaves that function alone, so the test must stop itself
        // before it reads members that may be missing.
        if (HasFatalFailure()) return;
        // A Play opens a turn with a higher id than the last; guesses and takes must answer with
        // that same id, even the take after the jackpot.
        if (step.kind == kPlay) {
            EXPECT_GT(said.result["turnId"].GetInt64(), turnId) << step.what;
            turnId = said.result["turnId"].GetInt64();
        }
        EXPECT_EQ(said.result["turnId"].GetInt64(), turnId) << step.what;
        EXPECT_EQ(said.jackpot.value_or(-1), step.pool) << step.what;
        // Kept in the order of the moves, for comparison with what the watcher was sent.
        if (step.pool >= 0) pools.push_back(step.pool);

        const auto info = accountInfo(*client);
        ASSERT_TRUE(info.IsObject()) << step.what;
        EXPECT_EQ(info["responseStatus"].GetInt(), 1) << step.what;
        // An empty string stands for no turn in progress. Then the step is 0 and the other members
        // are not looked at.
        if (*step.cards == '\0') {
            EXPECT_EQ(info["currentStep"].GetInt(), 0) << step.what;
            continue;
        }
        EXPECT_EQ(info["currentStep"].GetInt(), step.result.step) << step.what;
        EXPECT_EQ(info["currentTurnId"].GetInt64(), turnId) << step.what;
        EXPECT_EQ(info["currentBetValue"].GetInt64(), step.result.betValue) << step.what;
        EXPECT_STREQ(info["currentCardData"].GetString(), step.cards) << step.what;
        EXPECT_STREQ(info["currentAces"].GetString(), step.aces) << step.what;
    }
    // Another player looking at the same room sees its pool move.
    for (int64_t pool : pools) {
        // The watcher's pushes have queued up since its own jackpotOf call, which emptied the
        // queue. They are read in order: 50 010, 50 020, 50 030, then the fresh 50 000.
        const auto pushed = firstArgument(watcher->clientCall("jackpotCardSlot"));
        ASSERT_TRUE(pushed.IsObject());
        EXPECT_EQ(pushed["Jackpot"].GetInt64(), pool);
    }
    EXPECT_EQ(walletOf(demo.cookie, 1), 5'050'041);
    expectConserved("after the turns");
}

// The credit is needed because one Play in each Bac room costs 6 610 000 in sum.
TEST_F(HiLoTurn, EachRoomOfEachCurrencyTakesItsStakeAndFeedsItsOwnPool) {
    const Player richie = player("richie", "richie99");
    ASSERT_EQ(get(base() + "/dev/credit?account=richie&amount=10000000&currency=2").status, 200);
    auto client = miniGames(richie.cookie);
    // Indexed by the currency number, 1 or 2, so slot 0 is unused.
    int64_t wallet[3] = {0, walletOf(richie.cookie, 1), walletOf(richie.cookie, 2)};
    struct Room {
        int currency;
        int room;
        int64_t stake;
    };
    const Room rooms[] = {
        {1, 1, 1'000},  {1, 2, 10'000},  {1, 3, 50'000},  {1, 4, 100'000},   {1, 5, 500'000},
        {2, 1, 10'000}, {2, 2, 100'000}, {2, 3, 500'000}, {2, 4, 1'000'000}, {2, 5, 5'000'000},
    };
    for (const Room& r : rooms) {
        const std::string what = std::to_string(r.currency) + "/" + std::to_string(r.room);
        // A pool still at its seed shows that the Plays in the rooms before did not feed it. The
        // call also selects the room, without which the Play would bring no pool to check below.
        EXPECT_EQ(jackpotOf(*client, r.currency, r.room), 50 * r.stake) << what;
        // King, then queen: the guess of higher loses, which closes the turn. An open one would
        // make the next room's Play fail with -215.
        forceCards("11,10");
        const Said played = play(*client, r.currency, r.room);
        wallet[r.currency] -= r.stake;
        expectResult(played.result, {11, 1, r.stake, r.stake, "12.3675", "1.1243", 0, wallet[r.currency]},
                     what);
        // In Bit room 1 that is 50 000 + 10, in Bac room 5 it is 250 000 000 + 50 000.
        EXPECT_EQ(played.jackpot, 50 * r.stake + r.stake / 100) << what << ": 1 % of the stake";
        const Said lost = guess(*client, r.currency, kHigher, r.room);
        expectResult(lost.result, {10, 2, 0, r.stake, "0.0", "0.0", 0, wallet[r.currency]}, what);
    }
    EXPECT_EQ(walletOf(richie.cookie, 1), wallet[1]);
    EXPECT_EQ(walletOf(richie.cookie, 2), wallet[2]);
    expectConserved("after a turn in every room");
}

// The stake of 100 000 leaves 900 000 Bac, and the prize is 100 000 x 1.7667 = 176 670. It is
// credited by the take on the second connection, not by the won guess.
TEST_F(HiLoTurn, ATurnInProgressIsTakenUpAgainOnANewConnection) {
    const Player demo = player("demo1", "demo123");
    auto first = miniGames(demo.cookie);
    forceCards("5,12");
    expectResult(play(*first, 2, 2).result, {5, 1, 100'000, 100'000, "1.7667", "2.4735", 0, 900'000}, "play");
    // Read before the guess is sent, so the time measured from it can't be shorter than the time
    // the server has counted.
    const auto guessed = std::chrono::steady_clock::now();
    const Said won = guess(*first, 2, kHigher, 2);
    expectResult(won.result, {12, 2, 176'670, 176'670, "0.0", "1.0319", 0, 900'000}, "higher");
    const int64_t turnId = won.result["turnId"].GetInt64();
    first->drop();

    auto second = miniGames(demo.cookie);
    const auto info = accountInfo(*second);
    ASSERT_TRUE(info.IsObject());
    // The types are checked before any value is read, since RapidJSON's getters assert on a wrong
    // type. A rate of zero must still be written as a double.
    for (const char* member : {"responseStatus", "currentStep", "currentBetValue", "currentRoomId",
                               "currentBetType", "remainTime"})
        ASSERT_TRUE(info.HasMember(member) && info[member].IsInt()) << member;
    for (const char* member : {"betRateUp", "betRateDown"})
        ASSERT_TRUE(info.HasMember(member) && info[member].IsDouble()) << member;
    for (const char* member : {"currentCardData", "currentAces"})
        ASSERT_TRUE(info.HasMember(member) && info[member].IsString()) << member;
    ASSERT_TRUE(info.HasMember("currentTurnId") && info["currentTurnId"].IsInt64());
    EXPECT_EQ(info["responseStatus"].GetInt(), 1);
    EXPECT_EQ(info["currentStep"].GetInt(), 2);
    EXPECT_EQ(info["currentTurnId"].GetInt64(), turnId);
    EXPECT_EQ(info["currentBetValue"].GetInt(), 176'670);
    EXPECT_EQ(info["currentRoomId"].GetInt(), 2);
    EXPECT_EQ(info["currentBetType"].GetInt(), 2);
    EXPECT_DOUBLE_EQ(info["betRateUp"].GetDouble(), 0.0);
    EXPECT_DOUBLE_EQ(info["betRateDown"].GetDouble(), 1.0319);
    EXPECT_STREQ(info["currentCardData"].GetString(), "5,12");
    EXPECT_STREQ(info["currentAces"].GetString(), "12");
    // The step's two minutes started with the guess, a moment ago (whole seconds of the store's clock).
    const auto since =
        std::chrono::duration_cast<seconds>(std::chrono::steady_clock::now() - guessed).count();
    // If less than a second has passed, 119 or 120 is accepted; the extra 1 allows for the clock's
    // whole seconds cutting across a boundary.
    EXPECT_GE(info["remainTime"].GetInt(), 120 - since - 1);
    EXPECT_LE(info["remainTime"].GetInt(), 120);

    const Said taken = take(*second, 2, 2);
    expectResult(taken.result, {-1, 0, 176'670, 176'670, "0.0", "0.0", 0, 1'076'670}, "take");
    EXPECT_EQ(walletOf(demo.cookie, 2), 1'076'670);
    expectConserved("after the turn");
}

// The server's moves arrive as pushes that answer no call, so they are awaited with clientCall and
// a real limit of five seconds, while the game's time is moved by the clock endpoint.
TEST_F(HiLoTurn, WhenTheStepRunsOutTheServerGuessesAndThenTakesThePrize) {
    const Player demo = player("demo1", "demo123");
    auto client = miniGames(demo.cookie);
    // An ace shown: only lower is offered, so the server guesses lower.
    forceCards("12,1");
    expectResult(play(*client, 1, 1).result, {12, 1, 1000, 1000, "0.0", "1.0306", 0, 4'999'000}, "play");
    // The client's limit is 120 s, the server's 5 s later: at the client's, nothing has happened yet.
    ASSERT_EQ(get(base() + "/dev/clock?advance=120").status, 200);
    // accountInfo() also takes its own push off the queue, so the one awaited further down can
    // only be the server's.
    const auto waiting = accountInfo(*client);
    EXPECT_EQ(waiting["currentStep"].GetInt(), 1);
    EXPECT_EQ(waiting["remainTime"].GetInt(), 0);
    ASSERT_EQ(get(base() + "/dev/clock?advance=5").status, 200);
    // The 3 wins at 1.0306, so 1000 becomes 1030. Of the 50 cards left 43 are higher and 4 lower,
    // which gives the rates 1.1279 and 12.125.
    const auto guessed = firstArgument(client->clientCall("resultCardSlotSetBet", seconds(5)));
    expectResult(guessed, {1, 2, 1030, 1030, "1.1279", "12.125", 0, 4'999'000}, "the server's guess");

    // A won step runs out: the prize is paid and the turn is over.
    ASSERT_EQ(get(base() + "/dev/clock?advance=125").status, 200);
    const auto over = firstArgument(client->clientCall("resultCardSlotAccountInfo", seconds(5)));
    ASSERT_TRUE(over.IsObject());
    EXPECT_EQ(over["currentStep"].GetInt(), 0);
    // 4 999 000 + 1030: the prize was paid without a take from the client.
    EXPECT_EQ(walletOf(demo.cookie, 1), 5'000'030);
    // The client's own move, too late.
    const Said late = take(*client, 1, 1);
    // A turn that the server has just closed gives -207, not the -216 of a player who had no turn;
    // the wallet must not be paid twice.
    EXPECT_EQ(late.outcome, "-207");
    EXPECT_EQ(walletOf(demo.cookie, 1), 5'000'030);
    expectConserved("after the expired turn");
}

// The step is expired through the development endpoint while the player has no connection, so the
// outcome is read afterwards from the history and the account info.
TEST_F(HiLoTurn, AnAbsentPlayersStepIsPlayedByTheRule) {
    const Player demo = player("demo1", "demo123");
    struct Case {
        const char* cards;
        int direction;      // -1: either (both offered)
        const char* after;  // the turn's cards afterwards, "" when the guess lost
    };
    // The second card decides whether the forced guess wins. The null in the last row means that
    // the result depends on the side picked, and is worked out in the loop.
    const Case cases[] = {
        {"0,5", kHigher, "0,5"},     // a 2: only higher
        {"12,11", kLower, "12,11"},  // an ace: only lower
        {"12,25", kLower, ""},       // an ace on an ace loses
        {"6,0", -1, nullptr},        // an 8: either side; the 2 wins only lower
    };
    for (const Case& c : cases) {
        forceCards(c.cards);
        auto client = miniGames(demo.cookie);
        ASSERT_EQ(play(*client, 1, 1).outcome, "1") << c.cards;
        // Dropped before the expiry, so that the server has to move for a player who is away.
        client->drop();
        const auto expired = parseJsonText(get(base() + "/dev/cardslot/expire?account=demo1").body);
        EXPECT_TRUE(expired["expired"].GetBool()) << c.cards;

        auto back = miniGames(demo.cookie);
        // call() collects just the result, account and jackpot pushes, so the history stays queued
        // for the clientCall that follows. A limit of one row leaves the newest move, the server's
        // guess.
        const auto history = call(*back, "GetAccountHistory", "1,25,1");
        ASSERT_EQ(history.outcome, "null");
        const auto pushed = back->clientCall("cardSlotAccountHistory");
        ASSERT_TRUE(pushed) << c.cards;
        const auto rows = parseJsonText(*pushed);
        ASSERT_TRUE(rows.IsArray() && rows[0].IsArray() && rows[0].Size() == 1) << c.cards;
        // The outer array is the push's argument list and the inner one the rows, hence the two
        // indexes.
        const int direction = rows[0][0]["LocationID"].GetInt();
        if (c.direction >= 0) {
            EXPECT_EQ(direction, c.direction) << c.cards;
        }
        // For the 8 both sides pay 2.0612. If the server picked lower, the 2 wins and the turn
        // stands at "6,0"; if it picked higher, the turn is lost and nothing is left.
        const std::string after = c.after ? c.after : direction == kLower ? "6,0" : "";
        const auto info = accountInfo(*back);
        if (after.empty()) {
            EXPECT_EQ(info["currentStep"].GetInt(), 0) << c.cards;
            EXPECT_EQ(guess(*back, 1, kLower, 1).outcome, "-207") << c.cards << ": the server moved already";
            continue;
        }
        EXPECT_EQ(info["currentStep"].GetInt(), 2) << c.cards;
        EXPECT_STREQ(info["currentCardData"].GetString(), after.c_str()) << c.cards;
        // Closes the won turn, as the next case's Play would otherwise be refused for a turn in
        // progress.
        EXPECT_EQ(take(*back, 1, 1).outcome, "1") << c.cards;
    }
    expectConserved("after the absent turns");
}

}  // namespace
