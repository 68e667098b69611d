// The play history, the jackpot history and the hall of fame against the loopback portal: the
// requests they send, the rows and lines they make of each reply, their failures and their close.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "app/ScreenHelpers.h"
#include "engine/network/HttpClient.h"
#include "tests/lobby/ListsTest.h"
#include "ui/DialogLayer.h"

namespace {

using liststest::kBlanks;
using liststest::rowsOf;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testsupport::CannedResponse;
using Row = std::vector<std::string>;

// The smallest play history reply that still makes a row. Prize, refund and description are left
// out, so a test using it can count rows but has no complete texts to compare.
constexpr const char* kOneSpin =
    R"({"Total":1,"Results":[{"CreatedDate":"2026-12-25T10:00:00","BetType":1,"TotalBetValue":2000}]})";
// The jackpot counterpart, again one row. The odd spellings "ToTal" and "ListJackPort" are the
// keys the panel reads; with "Total" or "ListJackpot" the list stays empty.
constexpr const char* kOneJackpot = R"({"ToTal":1,"ListJackPort":[{"RoomID":1,"Username":"demo1"}]})";

// Fixture for the screen tests: the three list addresses in the config lead to the loopback
// server. A test sets the reply with answer(), opens a panel, lets the replies in and then looks
// at the panel. Routes have to be set before the panel opens, since opening it is what sends the
// request.
class ListsTest : public testsupport::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The addresses come from the server object, so the config text is put together here for
        // each test. It has to be loaded before a panel is created. A failed load is fatal in
        // SetUp, and GoogleTest then skips the test body.
        ASSERT_TRUE(config::load(R"({"history":")" + server.url(liststest::kHistoryPath) +
                                 R"(","jackpotHis":")" + server.url(liststest::kJackpotPath) +
                                 R"(","top":")" + server.url(liststest::kTopPath) + R"("})"));
        // The leading blank is deliberate: with the one the header line puts after its colon it
        // makes the two blanks in "Cookie:  SID=abc", which expectRequest() compares exactly.
        g_strCookie = " SID=abc";
    }

    // Sets the reply for one path. The table tests call it again for the same path and count on
    // the newest reply taking over. Status and body are captured by copy because the handler runs
    // later, when the request arrives, and the caller's string may be gone by then.
    void answer(const char* path, int status, const std::string& body) {
        server.route(path, [status, body](const testsupport::RecordedRequest&) {
            return CannedResponse::text(status, body);
        });
    }

    // The panel of `mode` over the scene at the lists' z-order, once its reply came.
    std::shared_ptr<LichSuLayer> openHistory(int mode) {
        auto layer = LichSuLayer::create(mode);
        scene->addChild(layer, 100);
        EXPECT_TRUE(isLoading(*layer)) << "the waiting dialog covers the panel until the reply";
        // The loading check has to stand between adding the layer and this wait, as the dialog
        // goes once the reply is handled. Callers therefore get a panel that is already filled, or
        // already failed.
        waitForReplies();
        return layer;
    }

    // Unlike openHistory() this returns without waiting, so a test can look at the panel's dialog,
    // or remove the panel, while the request is still open. Tests that need the lines call
    // waitForReplies() themselves.
    std::shared_ptr<VinhDanhLayer> openTop() {
        auto layer = VinhDanhLayer::create();
        scene->addChild(layer, 100);
        return layer;
    }

    // The hall of fame hangs its dialog on the inner panel, so isLoading() on the layer does not
    // find it. The z-order is part of the check: a dialog at another order counts as none.
    static bool panelLoading(const VinhDanhLayer& top) {
        auto dialog = top.getPanel()->getChildByTag(kTagLoading);
        return dialog && dialog->getLocalZOrder() == VinhDanhLayer::kZOrderLoading;
    }

    // The one request the portal had for the path: GET, API key, and the cookie line when `cookie`.
    void expectRequest(const char* path, bool cookie) {
        const auto requests = requestsTo(path);
        // Guards the requests[0] below. ASSERT leaves only this helper, so the calling test goes
        // on after a failure here. Exactly one request is demanded, which also catches a panel
        // that asks twice.
        ASSERT_EQ(requests.size(), 1u) << path;
        EXPECT_EQ(requests[0].method, "GET");
        EXPECT_THAT(requests[0].headerLines, Contains(HasSubstr("X-Qorv-API-Key:")));
        // With a cookie the whole line must match; without one, no header line may contain the
        // word at all, so an empty cookie header would fail too.
        if (cookie)
            EXPECT_THAT(requests[0].headerLines, Contains("Cookie:  SID=abc"));
        else
            EXPECT_THAT(requests[0].headerLines, testing::Not(Contains(HasSubstr("Cookie"))));
    }

    // Looks for a log line that begins with the tag's prefix; rfind with position 0 is a
    // starts-with test. The colon keeps one tag from matching a longer tag that begins the same
    // way. "HttpRespone" is the spelling in the log and has to stay like that here.
    bool loggedReplyOf(const std::string& tag) const {
        for (const auto& line : logLines())
            if (line.rfind("HttpRespone " + tag + ":", 0) == 0) return true;
        return false;
    }
};

// ---- the texts of a row -------------------------------------------------------------------------

TEST(ShortDateTime, DayMonthYearAndHourMinuteOfTheTextAroundItsFirstT) {
    // Seconds and fractions are cut, not rounded: 18:05:33 gives 18:05. They may also be absent.
    // Text without a capital "T" gives an empty string, even where it already looks like a date.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"2016-07-21T18:05:33", "21/07/2016 18:05"},
        {"2026-12-25T09:41:07.123", "25/12/2026 09:41"},
        {"2026-01-02T23:59", "02/01/2026 23:59"},
        {"2016-07-21 18:05:33", ""},  // no "T"
        {"", ""},
        {"21/07/2016", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shortDateTime(c.in), c.out) << c.in;
}

TEST(RowTexts, ResultByDescriptionRoomByNumberAndBetPerLineByRoom) {
    // Only the exact "Payline" and the empty description are translated. Anything else passes
    // through unchanged, and the lower-case "payline" shows that the comparison minds the case.
    const struct {
        const char* description;
        const char* shown;
    } results[] = {{"Payline", "thắng"},
                   {"", "thua"},
                   {"Jackpot", "Jackpot"},
                   {"FreeSpin", "FreeSpin"},
                   {"payline", "payline"}};
    for (const auto& r : results)
        EXPECT_EQ(spinResultText(r.description), r.shown) << r.description;

    // Rooms 1 to 3 have names. The numbers next to that range, 0 and 4, and a negative one give an
    // empty name, so a row with an unknown room still gets a text.
    const struct {
        int room;
        const char* name;
    } rooms[] = {{1, "Hũ KNB"}, {2, "Hũ Đại"}, {3, "Hũ Vip"}, {0, ""}, {4, ""}, {-1, ""}};
    for (const auto& r : rooms)
        EXPECT_EQ(jackpotRoomName(r.room), r.name) << r.room;

    // Each room up multiplies the bet per line by ten, from 100 to 10000. A type outside 1 to 3
    // gives 0, which a play history row then shows as "0".
    const struct {
        int betType;
        int64_t perLine;
    } bets[] = {{1, 100}, {2, 1000}, {3, 10000}, {0, 0}, {4, 0}};
    for (const auto& b : bets)
        EXPECT_EQ(roomBetPerLine(b.betType), b.perLine) << b.betType;
}

// ---- play history -------------------------------------------------------------------------------

TEST_F(ListsTest, PlayHistoryShowsOneRowPerSpinInTheOrderSent) {
    // The third spin shows that the prize column adds the refund: 1500000 + 500000 reads
    // "2.000.000". Its session id is a string where the others are numbers, and the row is made
    // all the same. The last record has an unreadable date, an unknown bet type and no prize or
    // description, yet it keeps its row.
    answer(liststest::kHistoryPath, 200,
           R"({"Total":4,"Results":[)"
           R"({"SessionID":9,"CreatedDate":"2016-07-21T18:05:33","BetType":2,"TotalBetValue":20000,)"
           R"("TotalPrizeValue":15000,"RefundValue":0,"Description":"Payline"},)"
           R"({"SessionID":8,"CreatedDate":"2016-07-21T18:04:10","BetType":1,"TotalBetValue":2000,)"
           R"("TotalPrizeValue":0,"RefundValue":0,"Description":""},)"
           R"({"SessionID":"7","CreatedDate":"2016-07-20T07:00:00","BetType":3,"TotalBetValue":200000,)"
           R"("TotalPrizeValue":1500000,"RefundValue":500000,"Description":"Jackpot"},)"
           R"({"CreatedDate":"bad date","BetType":9,"TotalBetValue":0}]})");
    auto layer = openHistory(LichSuLayer::kModeHistory);
    EXPECT_FALSE(isLoading(*layer));
    EXPECT_EQ(messageCount(*layer), 0);
    expectRequest(liststest::kHistoryPath, true);
    EXPECT_TRUE(loggedReplyOf(LichSuLayer::kRequestHistory));
    ASSERT_NE(layer->getListView(), nullptr);
    EXPECT_EQ(layer->getListView()->getName(), "lvHistory");
    // The minus sign is put before the stake whatever its value, hence "-0" for the last record.
    // Its missing description reads as empty and so as "thua", and its date cell stays blank.
    EXPECT_THAT(rowsOf(*layer->getListView(), 5),
                ElementsAre(Row{"21/07/2016 18:05", "1.000", "-20.000", "15.000", "thắng"},
                            Row{"21/07/2016 18:04", "100", "-2.000", "0", "thua"},
                            Row{"20/07/2016 07:00", "10.000", "-200.000", "2.000.000", "Jackpot"},
                            Row{"", "0", "-0", "0", "thua"}));
    liststest::expectRowsReadable(*layer->getListView(), 5);
}

TEST_F(ListsTest, NoPlayHistoryShowsItsMessageAndAFailedReplyShowsNothing) {
    // The message depends on the total alone: when it reads 0 the message shows, even if "Results"
    // holds a spin. A reply that is not 200, is empty or does not parse shows nothing. Neither
    // does a total of 3 whose "Results" is missing or no array: the list is simply empty.
    const struct {
        int status;
        const char* body;
        bool message;
    } cases[] = {
        {200, R"({"Total":0,"Results":[]})", true},
        {200, R"({"Results":[{"BetType":1}]})", true},  // a missing total reads 0
        {200, R"({"Total":0})", true},
        {200, "", false},
        {200, "not json", false},
        {500, R"({"Total":0,"Results":[]})", false},
        {200, R"({"Total":3,"Results":{}})", false},
        {200, R"({"Total":3})", false},
        {200, "[]", true},  // no object: the total reads 0 as well
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        answer(liststest::kHistoryPath, c.status, c.body);
        auto layer = openHistory(LichSuLayer::kModeHistory);
        EXPECT_FALSE(isLoading(*layer)) << "the waiting dialog goes whatever came";
        EXPECT_TRUE(layer->getListView()->getItems().empty());
        if (c.message)
            EXPECT_THAT(messageTexts(*layer), Contains(LichSuLayer::kNoHistory));
        else
            EXPECT_EQ(messageCount(*layer), 0);
        // The cases share one scene, so each panel has to leave before the next one is opened over
        // it.
        layer->removeFromParent();
    }
}

// ---- jackpot history ----------------------------------------------------------------------------

TEST_F(ListsTest, JackpotHistoryShowsOneRowPerWinEachTheSizeOfItsPanel) {
    // The rows keep the order of the reply. The last win has no time, a room outside 1 to 3 and a
    // prize of 0, and must still give a row, with blank date and room and "0" as its prize.
    answer(liststest::kJackpotPath, 200,
           R"({"ToTal":4,"ListJackPort":[)"
           R"({"CreatedTime":"2026-12-25T09:41:07","RoomID":3,"Username":"richie","PrizeValue":52000000},)"
           R"({"CreatedTime":"2026-12-24T21:00:00","RoomID":1,"Username":"demo1","PrizeValue":500000},)"
           R"({"CreatedTime":"2026-12-24T20:59:59","RoomID":2,"Username":"Đại Gia","PrizeValue":5000000},)"
           R"({"CreatedTime":"","RoomID":7,"Username":"x","PrizeValue":0}]})");
    auto layer = openHistory(LichSuLayer::kModeJackpot);
    EXPECT_FALSE(isLoading(*layer));
    expectRequest(liststest::kJackpotPath, true);
    EXPECT_TRUE(loggedReplyOf(LichSuLayer::kRequestJackpot));
    auto& list = *layer->getListView();
    EXPECT_EQ(list.getName(), "lvHisHu");
    EXPECT_THAT(rowsOf(list, 4), ElementsAre(Row{"25/12/2026 09:41", "Hũ Vip", "richie", "52.000.000"},
                                             Row{"24/12/2026 21:00", "Hũ KNB", "demo1", "500.000"},
                                             Row{"24/12/2026 20:59", "Hũ Đại", "Đại Gia", "5.000.000"},
                                             Row{"", "", "x", "0"}));
    // Each list item is a row wrapped around a copy of "pnlItemHisHu". The row must have the size
    // of that copy, as the list lays out the rows and not the panels inside them.
    for (const auto& row : list.getItems()) {
        auto panel = row->getChildByNameRecursive("pnlItemHisHu");
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(row->getContentSize(), panel->getContentSize());
        EXPECT_FALSE(std::dynamic_pointer_cast<engine::ui::Panel>(row)->getBackgroundColor())
            << "the row around the copy is see-through";
    }
    liststest::expectRowsReadable(list, 4);
}

TEST_F(ListsTest, NoJackpotWinsOrAFailedReplyShowEmptyListWithoutMessage) {
    // The keys are matched exactly: "Total" for "ToTal" or "ListJackpot" for "ListJackPort" leaves
    // the list empty even though a win was sent. The 404 case carries a well-formed win to show
    // that the status alone is enough to drop it.
    const struct {
        int status;
        const char* body;
    } cases[] = {
        {200, R"({"ToTal":0,"ListJackPort":[]})"},
        {200, R"({"Total":1,"ListJackPort":[{"RoomID":1}]})"},  // the total is spelled "ToTal"
        {200, R"({"ToTal":1,"ListJackpot":[{"RoomID":1}]})"},
        {200, R"({"ToTal":1,"ListJackPort":{}})"},
        {200, ""},
        {200, "{"},
        {404, R"({"ToTal":1,"ListJackPort":[{"RoomID":1}]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        answer(liststest::kJackpotPath, c.status, c.body);
        auto layer = openHistory(LichSuLayer::kModeJackpot);
        EXPECT_FALSE(isLoading(*layer));
        EXPECT_TRUE(layer->getListView()->getItems().empty());
        // Here the two histories differ: an empty play history shows a message, an empty jackpot
        // history does not.
        EXPECT_EQ(messageCount(*layer), 0);
        layer->removeFromParent();
    }
}

// ---- both histories -----------------------------------------------------------------------------

TEST_F(ListsTest, CloseRemovesThePanelWithTheClickSound) {
    for (const int mode : {LichSuLayer::kModeHistory, LichSuLayer::kModeJackpot}) {
        SCOPED_TRACE(mode);
        answer(mode == LichSuLayer::kModeHistory ? liststest::kHistoryPath : liststest::kJackpotPath, 200,
               mode == LichSuLayer::kModeHistory ? kOneSpin : kOneJackpot);
        auto layer = openHistory(mode);
        // Makes sure the reply filled the panel first, so the close is tried on a list with a row
        // in it.
        ASSERT_EQ(layer->getListView()->getItems().size(), 1u);
        // The recorded sounds add up over both rounds of the loop, so the tap is judged by the
        // difference and not by a fixed count.
        const size_t effects = sounds->effects().size();
        tap(widget(*layer, "btnClose"));
        EXPECT_EQ(layer->getParent(), nullptr);
        EXPECT_EQ(sounds->effects().size(), effects + 1);
        EXPECT_EQ(sounds->effects().back(), "sound/button_click.mp3");
    }
}

// The portal answers only once the panel is gone: its waiting dialog ran out (40 s) and the player
// closed it.
TEST_F(ListsTest, AReplyAfterThePanelWasClosedIsDropped) {
    for (const int mode : {LichSuLayer::kModeHistory, LichSuLayer::kModeJackpot}) {
        SCOPED_TRACE(mode);
        const char* path =
            mode == LichSuLayer::kModeHistory ? liststest::kHistoryPath : liststest::kJackpotPath;
        // Holds the reply back: the handler waits on the gate, so the portal stays silent until
        // the test opens it. That fixes the order of close and reply without relying on timing.
        std::promise<void> gate;
        // A shared future can be copied into the handler along with the lambda, which a plain
        // std::future cannot, and it can be waited on more than once.
        std::shared_future<void> opened = gate.get_future().share();
        server.route(path, [opened, mode](const testsupport::RecordedRequest&) {
            opened.wait();
            return CannedResponse::text(200, mode == LichSuLayer::kModeHistory ? kOneSpin : kOneJackpot);
        });
        // Opens the gate when the inner scope ends, also when an ASSERT leaves the test early. On
        // the normal path this is the moment the portal may answer, after all checks on the closed
        // panel are done.
        struct Release {
            std::promise<void>& gate;
            ~Release() { gate.set_value(); }
        };
        // The server keeps the requests of the earlier round, so the wait below asks for one more
        // than there were before.
        const size_t before = server.requests().size();
        auto layer = LichSuLayer::create(mode);
        scene->addChild(layer, 100);
        {
            const Release release{gate};
            // The request must have reached the portal before the panel closes; otherwise the test
            // would not show a reply arriving late.
            ASSERT_TRUE(server.waitForRequests(before + 1, std::chrono::seconds(10)));
            // One frame more than the dialog's limit, so that it has surely run out. The dialog
            // covers the panel, so the close button can be tapped only after it is gone.
            testsupport::advance(DialogLayer::kWaitingSeconds + 1.0 / 60.0);
            ASSERT_FALSE(isLoading(*layer));
            tap(widget(*layer, "btnClose"));
            ASSERT_EQ(layer->getParent(), nullptr);
            const std::weak_ptr<LichSuLayer> gone = layer;
            // Gives up the test's own reference. From here the weak pointer expires only if
            // neither the scene nor the pending request holds the panel.
            layer.reset();
            testsupport::advance(1.0 / 60.0);  // the scene lets go of what left it at the end of the frame
            EXPECT_TRUE(gone.expired()) << "the request in flight does not keep the panel";
        }
        // The gate is open by now, since the inner scope has ended. The reply is taken in with no
        // panel left to receive it, and it must neither stay in flight nor put a message on the
        // scene.
        waitForReplies();
        EXPECT_EQ(engine::HttpClient::instance().inFlightCount(), 0u) << "the reply came, to nobody";
        EXPECT_EQ(messageCount(*scene), 0);
    }
}

// A mode that is neither history nor jackpot still gives a layer, but one without children or
// list. Code that gets a layer for an unchecked mode has to expect a null getListView().
TEST_F(ListsTest, AnUnknownModeBuildsNothingAndAsksNothing) {
    auto layer = LichSuLayer::create(302);
    scene->addChild(layer, 100);
    waitForReplies();
    EXPECT_TRUE(layer->getChildren().empty());
    EXPECT_EQ(layer->getListView(), nullptr);
    EXPECT_TRUE(server.requests().empty());
}

// ---- hall of fame -------------------------------------------------------------------------------

TEST(TopLine, BothMarkedUpFormsGiveNameAmountAndTheWordsAfter) {
    // The 23 characters cut from the front are counted in bytes. In "Tin mới: <span
    // class='username'>x" the words before the tag take 11 bytes, as "ớ" alone takes 3, and "<span
    // class=" takes 12. That makes 23, so the name begins at the quote and reads "'username'>x".
    const struct {
        std::string message;
        // The two blanks after "Bit" have two sources: one belongs to the fixed " Bit ", the other
        // begins the rest of the message. Where no closer follows the amount there is no rest, and
        // the line ends in the single blank.
        std::string line;  // after the 17 blanks
    } cases[] = {
        // The first form, the money followed by its closer and the words at a table.
        {"<span class='username'>Hùng</span> vừa thắng <span class='money'>1.250.000</span>Sao</span> tại "
         "bàn Vip",
         "Hùng thắng 1.250.000 Bit  tại bàn Vip"},
        // The second form.
        {R"(<span class="account">lan99</span> nổ hũ <span class="money">50.000</span><i class="sao"></i> phòng 100)",
         "lan99 thắng 50.000 Bit  phòng 100"},
        // The first form with the amount closed by "Bit</span>".
        {"<span class='username'>an</span> được <span class='money'>700</span>Bit</span> hôm nay",
         "an thắng 700 Bit  hôm nay"},
        // No closer after the amount: no rest.
        {"<span class='username'>an</span> được <span class='money'>700</span>", "an thắng 700 Bit "},
        // No money opener: the amount is read from the text as it is, up to its first "</span>".
        {"<span class='username'>minh</span> đã vào", "minh thắng minh Bit "},
        // Too short after the opener for a name.
        {"<span class='username'>abc", " thắng  Bit "},
        // The opener anywhere: the first 23 characters go all the same.
        {"Tin mới: <span class='username'>x</span>y", "'username'>x thắng 'username'>x Bit "},
        // Any other markup inside is kept.
        {"<span class='username'><b>Bo</b></span> <span class='money'>9</span>Sao</span> <i>!</i>",
         "<b>Bo</b> thắng 9 Bit  <i>!</i>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const auto line = VinhDanhLayer::topLine(c.message);
        // Has to be fatal, because the next check dereferences the optional.
        ASSERT_TRUE(line.has_value());
        EXPECT_EQ(*line, kBlanks + c.line);
    }
    // The quotes are part of each form: username takes single ones, account double ones, and
    // swapping them matches neither. The opener must also be complete; without its ">" the message
    // is not recognised.
    for (const std::string neither :
         {"", "Chúc mừng!", "<span class='account'>x</span>", R"(<span class="username">x</span>)",
          "<span class='username'", R"(<span class="account")"}) {
        EXPECT_FALSE(VinhDanhLayer::topLine(neither).has_value()) << neither;
    }
}

TEST_F(ListsTest, HallOfFameAsksWithoutCookieBehindItsDialogAndShowsTheLinesRedThenBlack) {
    // The two forms alternate so that colour and form cannot be confused: A and B differ in form
    // and are both red, C and D repeat the forms and are both black. Only the position in the list
    // decides.
    answer(
        liststest::kTopPath, 200,
        R"([{"Message":"<span class='username'>A</span> <span class='money'>1.000</span>Sao</span> x"},)"
        R"({"Message":"<span class=\"account\">B</span> <span class=\"money\">2.000</span><i class=\"sao\"></i> y"},)"
        R"({"Message":"<span class='username'>C</span> <span class='money'>3.000</span>Sao</span> z"},)"
        R"({"Message":"<span class=\"account\">D</span> <span class=\"money\">4.000</span><i class=\"sao\"></i> w"}])");
    auto top = openTop();
    ASSERT_NE(top->getPanel(), nullptr);
    EXPECT_EQ(top->getPanel()->getName(), "Panel_94");
    // Checked before any reply is waited for, as the dialog goes with the reply.
    EXPECT_TRUE(panelLoading(*top));
    EXPECT_FALSE(isLoading(*top)) << "the dialog is the panel's, not the node's";
    waitForReplies();
    EXPECT_FALSE(panelLoading(*top));
    // The fixture has set a cookie, so this shows that the hall of fame leaves it out on purpose
    // and not for want of one.
    expectRequest(liststest::kTopPath, false);
    EXPECT_TRUE(loggedReplyOf(VinhDanhLayer::kRequestTag));
    const auto lines = liststest::linesOf(*top);
    ASSERT_EQ(lines.size(), 4u);
    const char* texts[] = {"A thắng 1.000 Bit  x", "B thắng 2.000 Bit  y", "C thắng 3.000 Bit  z",
                           "D thắng 4.000 Bit  w"};
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(lines[i], nullptr);
        EXPECT_EQ(lines[i]->getString(), kBlanks + std::string(texts[i]));
        EXPECT_EQ(lines[i]->getFontName(), "fonts/UTM Bebas.ttf");
        EXPECT_EQ(lines[i]->getFontSize(), 34);
        const engine::Color3B expected = i < 2 ? engine::Color3B{255, 0, 0} : engine::Color3B::black();
        EXPECT_EQ(lines[i]->getTextColor(), expected);
    }
}

TEST_F(ListsTest, AHallOfFameMessageOfNeitherFormIsShownAsItIsAndEndsTheList) {
    // The third message has neither form, and the fourth is well formed again. Four messages
    // therefore give three lines: the plain one is shown and what follows it is dropped.
    answer(
        liststest::kTopPath, 200,
        R"([{"Message":"<span class='username'>A</span> <span class='money'>1.000</span>Sao</span> x"},)"
        R"({"Message":"<span class=\"account\">B</span> <span class=\"money\">2.000</span><i class=\"sao\"></i> y"},)"
        R"({"Message":"Hệ thống bảo trì lúc 23:00"},)"
        R"({"Message":"<span class='username'>C</span> <span class='money'>3.000</span>Sao</span> z"}])");
    auto top = openTop();
    waitForReplies();
    const auto lines = liststest::linesOf(*top);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]->getString(), kBlanks + std::string("A thắng 1.000 Bit  x"));
    EXPECT_EQ(lines[1]->getString(), kBlanks + std::string("B thắng 2.000 Bit  y"));
    // The plain message gets no leading blanks, and its font and size differ from those of the
    // formatted lines.
    EXPECT_EQ(lines[2]->getString(), "Hệ thống bảo trì lúc 23:00");
    EXPECT_EQ(lines[2]->getFontName(), "fonts/UTM AvoBold.ttf");
    EXPECT_EQ(lines[2]->getFontSize(), 24);
    EXPECT_EQ(lines[2]->getTextColor(), engine::Color3B::black());
}

TEST_F(ListsTest, AFailedHallOfFameReplyLeavesTheWaitingDialogAndAnUnparsableOneNoLines) {
    // What counts is whether a usable body came. A status of 500 or an empty body leaves the
    // dialog up; any other body takes it down, even one that does not parse or is no array. The
    // histories differ here: their dialog goes whatever came.
    const struct {
        int status;
        const char* body;
        bool waiting;
    } cases[] = {
        {500, R"([{"Message":"x"}])", true},
        {200, "", true},
        {200, "not json", false},
        {200, R"({"Message":"x"})", false},  // no array: no lines
        {200, "[]", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        answer(liststest::kTopPath, c.status, c.body);
        auto top = openTop();
        waitForReplies();
        EXPECT_EQ(panelLoading(*top), c.waiting);
        EXPECT_TRUE(top->getListView()->getItems().empty());
        // Takes a dialog that is still waiting away with the panel, so the next case starts
        // without it.
        top->removeFromParent();
    }
}

TEST_F(ListsTest, HallOfFameCloseEmptiesAndHidesThePanelWhichStays) {
    answer(liststest::kTopPath, 200,
           R"([{"Message":"<span class='username'>A</span> <span class='money'>1.000</span>Sao</span> x"}])");
    auto top = openTop();
    waitForReplies();
    ASSERT_EQ(top->getListView()->getItems().size(), 1u);
    tap(widget(*top, "btnClose"));
    EXPECT_EQ(sounds->effects(), std::vector<std::string>{"sound/button_click.mp3"});
    EXPECT_TRUE(top->getListView()->getItems().empty());
    EXPECT_FALSE(top->isVisible());
    // Closing hides this layer but leaves it in the scene, whereas the history panels remove
    // themselves. The list is emptied because the layer lives on.
    EXPECT_EQ(top->getParent(), scene.get());
    // Hidden, it takes no touch: a second tap where the button was plays nothing.
    tap(widget(*top, "btnClose"));
    EXPECT_EQ(sounds->effects().size(), 1u);
}

TEST_F(ListsTest, AHallOfFameReplyAfterThePanelWentIsDropped) {
    answer(liststest::kTopPath, 200,
           R"([{"Message":"<span class='username'>A</span> <span class='money'>1.000</span>Sao</span> x"}])");
    auto top = openTop();
    // The panel leaves before a frame is run or the reply is waited for, so no gate is needed here
    // as in the histories' test.
    top->removeFromParent();
    std::weak_ptr<VinhDanhLayer> gone = top;
    top.reset();
    testsupport::advance(1.0 / 60.0);  // the scene lets go of what left it at the end of the frame
    EXPECT_TRUE(gone.expired()) << "the request in flight does not keep the panel";
    waitForReplies();
    // Removing the panel neither takes back the request nor sends another: the portal has seen
    // exactly one.
    EXPECT_EQ(requestsTo(liststest::kTopPath).size(), 1u);
}

}  // namespace
