// Hi-Lo's lists: the player's moves ("cardSlotAccountHistory", one row a move, newest first) and the
// biggest prizes of each currency ("cardSlotTopWinner"), field by field.
#include <regex>
#include <string>

#include "hilo_fixture.h"

namespace {

using HiLoLists = HiLoFixture;

// Plays turns with forced cards over the hub, then asks the server for its two lists and compares
// them with fixed tables. The turn ids are read from the answers to the Plays, so the tables can
// name turns whose numbers the server picks. rowsOf sends a request and unwraps the pushed list,
// and isTime checks the time stamps by their form, as their values change from run to run. Cards
// must be forced before the Play they are meant for, and the moves must be over before a list is
// read.
enum { kLower = 0, kHigher = 1 };

// The call itself answers "null" and the list comes as a separate push. Without a push, or with
// one that does not hold exactly one argument, the document stays null, which the callers catch
// with their ASSERT on IsArray.
rapidjson::Document rowsOf(HubWireClient& client, const char* request, const char* list,
                           const std::string& arguments) {
    EXPECT_EQ(hubOutcome(client.callOn("hiLoHub", request, arguments)), "null");
    const auto pushed = client.clientCall(list);
    rapidjson::Document rows;
    if (!pushed) return rows;
    rapidjson::Document all = parseJsonText(*pushed);
    // Copied with the allocator of rows, because the values parsed into `all` are freed with it on
    // return.
    if (all.IsArray() && all.Size() == 1) rows.CopyFrom(all[0], rows.GetAllocator());
    return rows;
}

// regex_match needs the whole string to fit, so a fraction of a second or a zone suffix fails the
// check.
bool isTime(const rapidjson::Value& row) {
    static const std::regex kTime(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)");
    return row.HasMember("CreatedTime") && row["CreatedTime"].IsString() &&
           std::regex_match(row["CreatedTime"].GetString(), kTime);
}

// Three turns are played: one won and taken, one lost, one in Bac. The Bac moves come last, yet
// must not show in the Bit list.
TEST_F(HiLoLists, TheHistoryHasOneRowForEachMoveNewestFirst) {
    const Player demo = player("demo1", "demo123");
    auto client = miniGames(demo.cookie);
    forceCards("5,12,0");
    const int64_t won = play(*client, 1, 1).result["turnId"].GetInt64();
    guess(*client, 1, kHigher, 1);
    guess(*client, 1, kLower, 1);
    take(*client, 1, 1);
    forceCards("11,10");
    const int64_t lost = play(*client, 1, 1).result["turnId"].GetInt64();
    guess(*client, 1, kHigher, 1);
    forceCards("5,12");
    const int64_t bac = play(*client, 2, 1).result["turnId"].GetInt64();
    guess(*client, 2, kHigher, 1);
    take(*client, 2, 1);

    // A guess has its direction as location (0 or 1), while a Play and a take have 2, although
    // play() and take() send direction 1. The bet is what was at risk in that move, so it grows
    // with the prize.
    struct Row {
        int64_t turn;
        int64_t bet;
        int card;
        int64_t prize;
        int step;
        int location;
    };
    // The won turn reads upwards from its last row: 1 000 x 1.7667 gives 1766, then 1766 x 1.0319
    // gives 1822, both rounded down. The take repeats step 3 of the last guess.
    const Row bit[] = {
        {lost, 1000, 10, 0, 2, kHigher},  // the queen on a king: lost
        {lost, 1000, 11, 1000, 1, 2},     // Play: no direction
        {won, 1822, -1, 1822, 3, 2},      // the prize taken: no card
        {won, 1766, 0, 1822, 3, kLower}, {won, 1000, 12, 1766, 2, kHigher}, {won, 1000, 5, 1000, 1, 2},
    };
    const Row bacRows[] = {
        {bac, 17'667, -1, 17'667, 2, 2},
        {bac, 10'000, 12, 17'667, 2, kHigher},
        {bac, 10'000, 5, 10'000, 1, 2},
    };
    struct List {
        const char* arguments;
        const Row* rows;
        size_t count;
    };
    // The first argument is the currency and the last one limits the rows: "1,25,3" must give the
    // first three of the six Bit rows.
    for (const List& list : {List{"1,25,15", bit, std::size(bit)}, List{"1,25,3", bit, 3},
                             List{"2,25,15", bacRows, std::size(bacRows)}}) {
        const auto rows = rowsOf(*client, "GetAccountHistory", "cardSlotAccountHistory", list.arguments);
        ASSERT_TRUE(rows.IsArray()) << list.arguments;
        ASSERT_EQ(rows.Size(), list.count) << list.arguments;
        for (size_t i = 0; i < list.count; ++i) {
            const auto& row = rows[static_cast<rapidjson::SizeType>(i)];
            const Row& expected = list.rows[i];
            const std::string what = std::string(list.arguments) + " row " + std::to_string(i);
            for (const char* member : {"BetValue", "CardID", "PrizeValue", "Step", "LocationID"})
                ASSERT_TRUE(row.HasMember(member) && row[member].IsInt()) << what << ": " << member;
            ASSERT_TRUE(row.HasMember("TurnID") && row["TurnID"].IsInt64()) << what;
            EXPECT_TRUE(isTime(row)) << what;
            EXPECT_EQ(row["TurnID"].GetInt64(), expected.turn) << what;
            EXPECT_EQ(row["BetValue"].GetInt64(), expected.bet) << what;
            EXPECT_EQ(row["CardID"].GetInt(), expected.card) << what;
            EXPECT_EQ(row["PrizeValue"].GetInt64(), expected.prize) << what;
            EXPECT_EQ(row["Step"].GetInt(), expected.step) << what;
            EXPECT_EQ(row["LocationID"].GetInt(), expected.location) << what;
        }
    }
}

// Three Bit turns end in two rows, since a turn is listed once, with the prize taken and not its
// winning steps.
TEST_F(HiLoLists, TheTopListsTheBiggestPrizesOfTheCurrencyWithTheWinnersNames) {
    const Player demo = player("demo1", "demo123");
    const Player tester = player("Tester", "matkhau1");  // no display name: the user name is shown
    auto client = miniGames(demo.cookie);
    auto other = miniGames(tester.cookie);
    forceCards("5,12");
    const int64_t small = play(*other, 1, 1).result["turnId"].GetInt64();
    guess(*other, 1, kHigher, 1);
    take(*other, 1, 1);
    forceCards("5,12,0");
    const int64_t big = play(*client, 1, 1).result["turnId"].GetInt64();
    guess(*client, 1, kHigher, 1);
    guess(*client, 1, kLower, 1);
    take(*client, 1, 1);
    forceCards("11,10");  // a loss is no winner
    play(*client, 1, 1);
    guess(*client, 1, kHigher, 1);
    forceCards("5,12");
    const int64_t bac = play(*client, 2, 2).result["turnId"].GetInt64();
    guess(*client, 2, kHigher, 2);
    take(*client, 2, 2);

    struct Row {
        int64_t turn;
        const char* name;
        int64_t prize;
    };
    // The Bac turn is played in room 2, so its prize is 100 000 x 1.7667 = 176 670.
    const Row bit[] = {{big, "Người Chơi Một", 1822}, {small, "Tester", 1766}};
    const Row bacRows[] = {{bac, "Người Chơi Một", 176'670}};
    struct List {
        const char* arguments;
        const Row* rows;
        size_t count;
    };
    for (const List& list : {List{"1,25,10", bit, std::size(bit)}, List{"1,25,1", bit, 1},
                             List{"2,25,10", bacRows, std::size(bacRows)}}) {
        // Asked for by the tester, yet demo1's turns are expected too: the list is not limited to
        // the caller's own.
        const auto rows = rowsOf(*other, "GetTopAccounts", "cardSlotTopWinner", list.arguments);
        ASSERT_TRUE(rows.IsArray()) << list.arguments;
        ASSERT_EQ(rows.Size(), list.count) << list.arguments;
        for (size_t i = 0; i < list.count; ++i) {
            const auto& row = rows[static_cast<rapidjson::SizeType>(i)];
            const std::string what = std::string(list.arguments) + " row " + std::to_string(i);
            ASSERT_TRUE(row.HasMember("TurnID") && row["TurnID"].IsInt64()) << what;
            ASSERT_TRUE(row.HasMember("PrizeValue") && row["PrizeValue"].IsInt()) << what;
            ASSERT_TRUE(row.HasMember("UserFullName") && row["UserFullName"].IsString()) << what;
            EXPECT_TRUE(isTime(row)) << what;
            EXPECT_EQ(row["TurnID"].GetInt64(), list.rows[i].turn) << what;
            EXPECT_STREQ(row["UserFullName"].GetString(), list.rows[i].name) << what;
            EXPECT_EQ(row["PrizeValue"].GetInt64(), list.rows[i].prize) << what;
        }
    }
}

}  // namespace
