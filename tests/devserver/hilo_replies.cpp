// Hi-Lo's refusals: every bad bet gets its reply code, moves no money and leaves the turn as it was
// (the turn is said again after the refusal, so that a client that reset goes back to it); the
// jackpot call's bad arguments; the development endpoints' answers.
#include <string>

#include "hilo_fixture.h"

namespace {

using HiLoReplies = HiLoFixture;

// Sends bad calls and compares the reply code, the pushed object and the wallet with what a
// refusal may change. A table of Case rows goes through the fixture's call(), which gathers the
// answer and the pushes of the same frame. Which code is right can depend on the state, so one
// table runs before a turn is opened and another during it. The remaining tests cover the jackpot
// call, the status codes of the development endpoints and who gets a forced deck.
struct Case {
    const char* what;
    const char* arguments;  // of "SetBetCardSlot"
    // Kept as text, because the hub's outcome is text; the number in the pushed object is
    // converted to compare with it.
    const char* code;
};

// The order matters: the idle cases need an account without a turn, and the second table needs the
// turn that the Play opens after them.
TEST_F(HiLoReplies, EveryBadBetGetsItsCodeAndMovesNothing) {
    // A new player: the welcome gift of 50 000 Bit, no Bac.
    const Player newcomer = registered("hilo_codes");
    auto client = miniGames(newcomer.cookie);
    const int64_t bit = walletOf(newcomer.cookie, 1);
    ASSERT_EQ(bit, 50'000);
    // A wrong type or count gives -216, while a whole number that names no room gives -214. That
    // is why the largest 64-bit integer is -214 but the next power of two, which no longer fits,
    // is -216. Room 5 costs 500 000 against a wallet of 50 000, hence -51.
    const Case idle[] = {
        {"a guess without a turn", "1,1,1,1", "-216"},
        {"a prize without a turn", "1,2,1,1", "-216"},
        {"no arguments", "", "-216"},
        {"three arguments", "1,0,1", "-216"},
        {"five arguments", "1,0,1,1,1", "-216"},
        {"a text for the currency", "\"1\",0,1,1", "-216"},
        {"a fraction for the room", "1,0,1,1.5", "-216"},
        {"null for the kind", "1,null,1,1", "-216"},
        {"an array for the currency", "[1],0,1,1", "-216"},
        {"an object for the direction", "1,0,{},1", "-216"},
        {"no such currency", "3,0,1,1", "-216"},
        {"currency 0", "0,0,1,1", "-216"},
        {"no such step kind", "1,3,1,1", "-216"},
        {"a negative step kind", "1,-1,1,1", "-216"},
        {"room 0", "1,0,1,0", "-214"},
        {"room 6", "1,0,1,6", "-214"},
        {"a negative room", "1,0,1,-5", "-214"},
        {"the largest room number", "1,0,1,9223372036854775807", "-214"},
        {"a room past 64 bits", "1,0,1,18446744073709551616", "-216"},
        {"a room of 1e30", "1,0,1,1e30", "-216"},
        {"no Bac at all", "2,0,1,1", "-51"},
        {"a room above the wallet", "1,0,1,5", "-51"},
    };
    for (const Case& c : idle) {
        const Said said = call(*client, "SetBetCardSlot", c.arguments);
        EXPECT_EQ(said.outcome, c.code) << c.what;
        ASSERT_TRUE(said.result.IsObject()) << c.what;
        EXPECT_EQ(std::to_string(said.result["responseStatus"].GetInt()), c.code) << c.what;
        // One member means the refusal carries responseStatus and nothing else, no rates or
        // balance that a client could take for a move.
        EXPECT_EQ(said.result.MemberCount(), 1u) << c.what;
        EXPECT_TRUE(said.restored.IsNull()) << c.what << ": no turn to go back to";
    }
    EXPECT_EQ(walletOf(newcomer.cookie, 1), bit);
    EXPECT_EQ(walletOf(newcomer.cookie, 2), 0);

    forceCards("12,0");  // an ace shown: higher is not offered
    const Said opened = play(*client, 1, 1);
    ASSERT_EQ(opened.outcome, "1");
    const int64_t turnId = opened.result["turnId"].GetInt64();
    // Each row breaks one thing while the turn stands at step 1 on an ace. A prize can't be taken
    // before a guess is won, and a guess must name the turn's own room and currency.
    const Case open[] = {
        {"a Play during the turn", "1,0,1,1", "-215"},
        {"the prize at step 1", "1,2,1,1", "-216"},
        {"higher on an ace", "1,1,1,1", "-212"},
        {"direction 2", "1,1,2,1", "-212"},
        {"direction -1", "1,1,-1,1", "-212"},
        {"another room", "1,1,0,2", "-214"},
        {"another currency", "2,1,0,1", "-216"},
        {"a wrong type during the turn", "1,1,\"0\",1", "-216"},
    };
    for (const Case& c : open) {
        const Said said = call(*client, "SetBetCardSlot", c.arguments);
        EXPECT_EQ(said.outcome, c.code) << c.what;
        ASSERT_TRUE(said.result.IsObject()) << c.what;
        EXPECT_EQ(said.result.MemberCount(), 1u) << c.what;
        // Unlike in the idle cases, the turn is pushed along with the refusal, and its step, id
        // and cards must be those of the opening Play.
        ASSERT_TRUE(said.restored.IsObject()) << c.what;
        EXPECT_EQ(said.restored["currentStep"].GetInt(), 1) << c.what;
        EXPECT_EQ(said.restored["currentTurnId"].GetInt64(), turnId) << c.what;
        EXPECT_STREQ(said.restored["currentCardData"].GetString(), "12") << c.what;
    }
    // One stake is gone, for the Play that opened the turn; the refused second Play took nothing.
    EXPECT_EQ(walletOf(newcomer.cookie, 1), bit - 1000);
    // The turn goes on as if nothing had been tried.
    expectResult(guess(*client, 1, 0, 1).result, {0, 2, 1030, 1030, "1.0319", "0.0", 0, bit - 1000}, "lower");
    expectConserved("after the refusals");
}

// The codes differ from those of a bet: a wrong room is -102 like a wrong type. "1.0" is refused
// although its value is whole.
TEST_F(HiLoReplies, TheJackpotIsAskedForByCurrencyAndRoomOnly) {
    const Player demo = player("demo1", "demo123");
    auto client = miniGames(demo.cookie);
    const Case cases[] = {
        {"no arguments", "", "-102"},        {"one argument", "1", "-102"},   {"three", "1,1,1", "-102"},
        {"no such currency", "3,1", "-102"}, {"room 0", "1,0", "-102"},       {"room 6", "2,6", "-102"},
        {"a text", "1,\"1\"", "-102"},       {"a fraction", "1,1.0", "-102"},
    };
    for (const Case& c : cases) {
        const Said said = call(*client, "GetJackpotCardSlot", c.arguments);
        EXPECT_EQ(said.outcome, c.code) << c.what;
        // A refused call must not push a pool either, which would leave a value in the optional.
        EXPECT_FALSE(said.jackpot) << c.what;
    }
    // The untouched pools hold fifty stakes: 50 x 5 000 000 and 50 x 50 000. The second call also
    // makes room 3 the one shown to this client, which the Play in room 1 below depends on.
    EXPECT_EQ(jackpotOf(*client, 2, 5), 250'000'000);
    EXPECT_EQ(jackpotOf(*client, 1, 3), 2'500'000);
    // Only the room shown is pushed: a Play in another room says nothing.
    forceCards("11,10");
    EXPECT_FALSE(play(*client, 1, 1).jackpot);
}

TEST_F(HiLoReplies, TheDevelopmentEndpointsRefuseWhatTheyCannotDo) {
    player("demo1", "demo123");
    struct Endpoint {
        const char* target;
        int status;
    };
    // Ids run from 0 to 51 without repeats, so "52" and "1,1" are bad requests, as is a missing
    // parameter. An unknown account or path is 404.
    const Endpoint endpoints[] = {
        {"/dev/cardslot/cards?cards=12,25,38", 200},
        {"/dev/cardslot/cards?cards=12,25,38&account=demo1", 200},
        {"/dev/cardslot/cards?cards=52", 400},
        {"/dev/cardslot/cards?cards=1,1", 400},
        {"/dev/cardslot/cards", 400},
        {"/dev/cardslot/cards?cards=1&account=nobody", 404},
        {"/dev/cardslot/expire", 400},
        {"/dev/cardslot/expire?account=nobody", 404},
        {"/dev/cardslot/shuffle", 404},
    };
    for (const Endpoint& e : endpoints)
        EXPECT_EQ(get(base() + e.target).status, e.status) << e.target;
    // An account without a turn is no error: the answer is still JSON, with "expired" false.
    const auto none = parseJsonText(get(base() + "/dev/cardslot/expire?account=demo1").body);
    EXPECT_FALSE(none["expired"].GetBool()) << "no turn to expire";
}

// The list for demo2 is set first and must outlive both the later list for anyone and demo1's
// Play, which takes the 7. These are card ids, not faces: id 7 is a nine.
TEST_F(HiLoReplies, ForcedCardsGoToTheAccountNamedBeforeAnyone) {
    const Player demo = player("demo1", "demo123");
    const Player other = player("demo2", "demo123");
    auto first = miniGames(demo.cookie);
    auto second = miniGames(other.cookie);
    forceCards("3", "demo2");
    forceCards("7");
    EXPECT_EQ(play(*first, 1, 1).result["cardId"].GetInt(), 7);
    EXPECT_EQ(play(*second, 1, 1).result["cardId"].GetInt(), 3);
}

}  // namespace
