// The list popup, headless: replies shaped as the mini-game hub sends them, the built tree read back.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Text.h"
#include "minigames/Popup.h"
#include "support/ScreenTest.h"

namespace {

using engine::ui::Text;

// What a list type is expected to look like, with the hub and method that its message carries.
struct ListKind {
    const char* hub;
    const char* method;
    const char* panel;  // the row layout's panel
    const char* header;
    const char* title;
};
// Indexed by the list type, so the order must follow the constants from TOP_TAI_XIU to
// HISTORY_CARD_SLOT. In the fifth entry the row's panel and the header share one name, which is
// why rows are searched for inside their list item and not in the whole popup.
const ListKind kKinds[] = {
    {"taiXiuHub", "taiXiuTopWinner", "panelRank", "panelRankTaiXiu", "TOP THẮNG LỚN"},
    {"taiXiuHub", "taiXiuAccountHistory", "panelItem", "panelHistoryTaiXiu", "LỊCH SỬ CHƠI"},
    {"miniPokerHub", "pokerSlotTopWinner", "panelRankVideoPokerMini", "panelRankPokerSlot", "TOP THẮNG LỚN"},
    {"miniPokerHub", "pokerSlotAccountHistory", "panelItemHistoryPokerSlot", "panelHistoryPokerSlot",
     "LỊCH SỬ CHƠI"},
    {"hiLoHub", "cardSlotTopWinner", "panelRankCardSlot", "panelRankCardSlot", "TOP THẮNG LỚN"},
    {"hiLoHub", "cardSlotAccountHistory", "panelHistoryHiLo", "panelHistoryCardSlot", "LỊCH SỬ CHƠI"},
};
// Every header the popup's layout holds, so that a test can check the others are hidden and not
// just that the right one is shown.
constexpr const char* kHeaders[] = {"panelRankTaiXiu",       "panelHistoryTaiXiu", "panelRankPokerSlot",
                                    "panelHistoryPokerSlot", "panelRankCardSlot",  "panelHistoryCardSlot"};

// One list message of the mini-game connection, as the dev server frames it.
std::string reply(int type, const std::string& rows) {
    // The rows go in as a JSON array that becomes the first argument: "[]" gives "A":[[]], a list
    // without rows, which differs from "A":[], a message without a list.
    return std::string("{\"C\":\"d-1\",\"M\":[{\"H\":\"") + kKinds[type].hub + "\",\"M\":\"" +
           kKinds[type].method + "\",\"A\":[" + rows + "]}]}";
}

class PopupTest : public testsupport::ScreenTest {
protected:
    // The second reply belongs to the Bac list and is empty unless a test is about it.
    std::shared_ptr<Popup> open(int type, const std::string& rows, const std::string& second = "") {
        auto popup = Popup::create(type, reply(type, rows), second);
        scene->addChild(popup, 100);
        return popup;
    }

    static engine::ui::ListView& list(const Popup& popup, const char* name) {
        // Casting to a reference throws when the widget is of another type, so a changed layout
        // fails the test here.
        return dynamic_cast<engine::ui::ListView&>(widget(popup, name));
    }

    // The row panels of the Bit list, top to bottom.
    static std::vector<engine::ui::Panel*> rows(const Popup& popup, int type) {
        std::vector<engine::ui::Panel*> panels;
        for (const auto& item : list(popup, "listViewBit").getItems()) {
            // Each list item is a bare wrapper: one row panel and nothing else, of exactly its
            // size, so that rows neither overlap nor leave gaps.
            EXPECT_EQ(item->getChildren().size(), 1u);
            auto* panel = item->getChildByNameRecursive<engine::ui::Panel>(kKinds[type].panel).get();
            EXPECT_NE(panel, nullptr);
            EXPECT_EQ(item->getContentSize(), panel->getContentSize());
            panels.push_back(panel);
        }
        return panels;
    }

    static std::string text(engine::ui::Panel& row, const char* name) {
        auto label = std::dynamic_pointer_cast<Text>(row.getChildByName(name));
        // A missing label comes back as a readable text, so the comparison fails with the label's
        // name in the message instead of dereferencing null.
        return label ? label->getString() : "<no label " + std::string(name) + ">";
    }

    // The labels of one row, by name.
    static std::map<std::string, std::string> texts(engine::ui::Panel& row) {
        // Collects every direct text child rather than the expected names, so comparing the whole
        // map also catches a label too many.
        std::map<std::string, std::string> found;
        for (const auto& child : row.getChildren()) {
            if (auto label = std::dynamic_pointer_cast<Text>(child))
                found[label->getName()] = label->getString();
        }
        return found;
    }

    // The pointers are borrowed from the row and last only as long as it does.
    static std::vector<engine::Sprite*> icons(engine::ui::Panel& row) {
        std::vector<engine::Sprite*> found;
        for (const auto& child : row.getChildren()) {
            if (auto* sprite = dynamic_cast<engine::Sprite*>(child.get())) found.push_back(sprite);
        }
        return found;
    }

    static bool isDark(engine::ui::Panel& row) {
        // A panel without a background colour counts as not dark.
        const auto colour = row.getBackgroundColor();
        return colour && colour->r == 25 && colour->g == 21 && colour->b == 19;
    }
};

TEST_F(PopupTest, EachListFillsItsLabelsFromTheRows) {
    struct Case {
        int type;
        std::string row;
        std::map<std::string, std::string> labels;
    };
    // Amounts are grouped with dots while session, spin and turn numbers are left plain. Several
    // values, such as 12345678901 and 5000000000, do not fit in 32 bits, so a narrower integer
    // anywhere on the way would show. Card 25 reads "A" because 25 % 13 = 12, the last rank.
    const Case cases[] = {
        {TOP_TAI_XIU,
         R"({"UserFullName":"Nguyễn Văn A","PrizeValue":12345678901})",
         {{"lbl_order", "1"}, {"lbl_account", "Nguyễn Văn A"}, {"lbl_money_win", "12.345.678.901"}}},
        {HISTORY_TAI_XIU,
         R"({"GameSessionID":9876543210,"StartTime":"2017-05-20T13:45:10.123","LocationName":"Tài","Result":"14",)"
         R"("TotalBetValue":150000,"RefundValue":20000,"PrizeValue":260000})",
         {{"lbl_phien_title", "9876543210"},
          {"lbl_thoi_gian_title", "20/05/2017\r\n13:45:10"},
          {"lbl_cua_dat_title", "Tài"},
          {"lbl_ket_qua_title", "Tài"},
          {"lbl_dat_title", "150.000"},
          {"lbl_tra_lai_title", "20.000"},
          {"lbl_nhan_title", "260.000"}}},
        {TOP_POKER_SLOT,
         R"({"CreatedTime":"2018-01-02T03:04:05","UserFullName":"tran_b","BetValue":1000,"PrizeValue":2500000,)"
         R"("CardTypeID":2})",
         {{"lblTime", "02/01/2018\r\n03:04:05"},
          {"lblAccount", "tran_b"},
          {"lblBetValue", "1.000"},
          {"lblWinValue", "2.500.000"},
          {"lblCardGroup", "THÙNG PHÁ SẢNH"}}},
        {HISTORY_POKER_SLOT,
         R"({"SpinID":4321,"CreatedTime":"2018-12-31T23:59:59.9","BetValue":10000,"CardTypeID":9,"PrizeValue":0})",
         {{"lblPhienVideoPokerMini", "4321"},
          {"lblTimeVideoPokerMini", "31/12/2018\r\n23:59:59"},
          {"lblBetVideoPokerMini", "10.000"},
          {"lblResultVideoPokerMini", "ĐÔI CAO"},
          {"lblWinVideoPokerMini", "0"}}},
        {TOP_CARD_SLOT,
         R"({"CreatedTime":"2019-07-08T09:10:11.000","UserFullName":"le c","TurnID":5000000000,"PrizeValue":77000})",
         {{"lblTime", "08/07/2019\r\n09:10:11"},
          {"lblAccount", "le c"},
          {"lblTurnID", "5000000000"},
          {"lblWinValue", "77.000"}}},
        {HISTORY_CARD_SLOT,
         R"({"TurnID":6000000001,"CreatedTime":"2020-02-29T00:00:01","BetValue":5000,"CardID":25,)"
         R"("PrizeValue":12500,"Step":1234,"LocationID":1})",
         {{"lblPhien", "6000000001"},
          {"lblTime", "29/02/2020\r\n00:00:01"},
          {"lblBetValue", "5.000"},
          {"lblCardId", "A"},
          {"lblPrizeValue", "12.500"},
          {"lblStep", "1.234"},
          {"lblLocation", "Trên"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kKinds[c.type].method);
        auto popup = open(c.type, "[" + c.row + "]");
        auto shown = rows(*popup, c.type);
        // An assertion, since the row is indexed on the next line.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(texts(*shown[0]), c.labels);
        popup->removeFromParent();
    }
}

TEST_F(PopupTest, AnEmptyListHasTheTitleAndHeaderOfItsTypeAndTheBitListShown) {
    for (int type = TOP_TAI_XIU; type <= HISTORY_CARD_SLOT; ++type) {
        SCOPED_TRACE(kKinds[type].method);
        // The second reply does carry a row, so an empty Bac list below means it was not used, not
        // that there was nothing to show.
        auto popup = open(type, "[]", reply(type, R"([{"UserFullName":"bac","PrizeValue":1}])"));
        EXPECT_EQ(dynamic_cast<Text&>(widget(*popup, "lblTitle")).getString(), kKinds[type].title);
        // With no rows in the list, a name shared by a header and a row panel can only find the
        // header.
        for (const char* header : kHeaders)
            EXPECT_EQ(widget(*popup, header).isVisible(), header == std::string(kKinds[type].header))
                << header;
        EXPECT_TRUE(list(*popup, "listViewBit").isVisible());
        EXPECT_TRUE(list(*popup, "listViewBit").getItems().empty());
        // The second reply is kept, never shown.
        EXPECT_FALSE(list(*popup, "listViewBac").isVisible());
        EXPECT_TRUE(list(*popup, "listViewBac").getItems().empty());
        EXPECT_EQ(popup->getSecondListReply(), reply(type, R"([{"UserFullName":"bac","PrizeValue":1}])"));
        // Both currency buttons are hidden, yet their opacity is still set as for a choice: Bit at
        // full strength, Bac dimmed to 160.
        EXPECT_FALSE(widget(*popup, "btnBit").isVisible());
        EXPECT_FALSE(widget(*popup, "btnBac").isVisible());
        EXPECT_EQ(widget(*popup, "btnBit").getOpacity(), 255);
        EXPECT_EQ(widget(*popup, "btnBac").getOpacity(), 160);
        popup->removeFromParent();
    }
    // Building all six types must log nothing; each line found is reported as its own failure.
    for (const auto& line : logLines())
        ADD_FAILURE() << "logged: " << line;
}

TEST_F(PopupTest, TaiXiuTopShowsNamedRowsWithTheirOwnPositionsAndColours) {
    // Four of the six entries are dropped: one without a name, one that is a bare string, one
    // whose prize is text and one whose name is a number. A top row needs a text name and a
    // numeric prize.
    auto popup = open(TOP_TAI_XIU, R"([{"UserFullName":"an","PrizeValue":3000000},)"
                                   R"({"PrizeValue":2000000},)"
                                   R"("binh",)"
                                   R"({"UserFullName":"chi","PrizeValue":"900"},)"
                                   R"({"UserFullName":7,"PrizeValue":800},)"
                                   R"({"UserFullName":"dung","PrizeValue":700}])");
    auto shown = rows(*popup, TOP_TAI_XIU);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(text(*shown[0], "lbl_order"), "1");
    EXPECT_EQ(text(*shown[0], "lbl_account"), "an");
    // The place shown is the position in the array plus one, not a count of the rows shown: "dung"
    // stands at index 5 and is the second row, but reads 6.
    EXPECT_EQ(text(*shown[1], "lbl_order"), "6");
    EXPECT_EQ(text(*shown[1], "lbl_account"), "dung");
    EXPECT_EQ(text(*shown[1], "lbl_money_win"), "700");
    // Positions 0 and 5 in the array: even, then odd.
    EXPECT_TRUE(isDark(*shown[0]));
    EXPECT_FALSE(isDark(*shown[1]));
}

// The shade follows the position in the array. The null at index 5 is dropped but still takes up
// its position, so the entry after it has index 6, which is even.
TEST_F(PopupTest, EvenRowsGetTheDarkBackgroundOddRowsKeepTheLayouts) {
    auto popup =
        open(HISTORY_CARD_SLOT, R"([{"TurnID":1},{"TurnID":2},{"TurnID":3},{"TurnID":4},{"TurnID":5},)"
                                R"(null,{"TurnID":7}])");
    auto shown = rows(*popup, HISTORY_CARD_SLOT);
    ASSERT_EQ(shown.size(), 6u);
    // By row shown, not by array position: the last two are indexes 4 and 6, hence two dark rows
    // in a row.
    const bool dark[] = {true, false, true, false, true, true};
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(isDark(*shown[i]), dark[i]) << i;
        if (!dark[i]) {
            // The red part of the layout's own colour, which shows that an odd row is left alone
            // and not painted in a second shade.
            EXPECT_EQ(shown[i]->getBackgroundColor()->r, 0x3b) << i;
        }
    }
    EXPECT_EQ(text(*shown[5], "lblPhien"), "7");
}

TEST_F(PopupTest, TaiXiuResultIsXiuBelowElevenAndTaiFromIt) {
    // The result arrives as a JSON string, so the inner quotes belong to the value. 10 and 11 sit
    // on either side of the limit.
    const std::pair<const char*, const char*> cases[] = {
        {"\"3\"", "Xỉu"}, {"\"10\"", "Xỉu"}, {"\"11\"", "Tài"}, {"\"18\"", "Tài"}};
    std::string rowsText = "[";
    // A comma goes before every entry but the first: the text is longer than its opening bracket
    // once something has been added.
    for (const auto& [result, shown] : cases)
        rowsText += std::string(rowsText.size() > 1 ? "," : "") + "{\"Result\":" + result + "}";
    auto popup = open(HISTORY_TAI_XIU, rowsText + "]");
    auto shown = rows(*popup, HISTORY_TAI_XIU);
    // The loop indexes the rows and the cases together, so the counts must agree before it starts.
    ASSERT_EQ(shown.size(), std::size(cases));
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(text(*shown[i], "lbl_ket_qua_title"), cases[i].second) << cases[i].first;
}

// A card's rank is its id modulo 13, from 0 for "2" to 12 for "A". Its icon is (id / 13 + 1) % 4:
// card 24 gives rank 11, "K", and icon 2, while card 39 gives rank 0, "2", and wraps round to icon
// 0. Only location 1 is "Trên"; 0 and 2 both read "Dưới".
TEST_F(PopupTest, HiLoCardsShowTheirRankAndSuitIconLocationsTheirSide) {
    struct Case {
        int cardId;
        const char* rank;  // "-": the layout's text, and no icon
        int suit;
        int location;
        const char* side;
    };
    // The first and last cards of the four suits are here, as an error of one in the division
    // would show there. -1 and 52 lie just outside the valid ids 0 to 51: such a row is kept, but
    // its rank is not filled in.
    const Case cases[] = {
        {0, "2", 1, 1, "Trên"},   {8, "10", 1, 0, "Dưới"}, {9, "J", 1, 2, "Dưới"},  {12, "A", 1, 1, "Trên"},
        {13, "2", 2, 1, "Trên"},  {24, "K", 2, 1, "Trên"}, {26, "2", 3, 1, "Trên"}, {38, "A", 3, 1, "Trên"},
        {39, "2", 0, 1, "Trên"},  {50, "K", 0, 1, "Trên"}, {51, "A", 0, 1, "Trên"}, {-1, "-", -1, 1, "Trên"},
        {52, "-", -1, 1, "Trên"},
    };
    std::string rowsText = "[";
    for (const Case& c : cases)
        rowsText += std::string(rowsText.size() > 1 ? "," : "") + "{\"CardID\":" + std::to_string(c.cardId) +
                    ",\"LocationID\":" + std::to_string(c.location) + "}";
    auto popup = open(HISTORY_CARD_SLOT, rowsText + "]");
    auto shown = rows(*popup, HISTORY_CARD_SLOT);
    ASSERT_EQ(shown.size(), std::size(cases));
    for (size_t i = 0; i < shown.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.cardId);
        EXPECT_EQ(text(*shown[i], "lblCardId"), c.rank);
        EXPECT_EQ(text(*shown[i], "lblLocation"), c.side);
        const auto found = icons(*shown[i]);
        // A negative suit marks the ids that are no card; the checks of the icon below would have
        // nothing to look at.
        if (c.suit < 0) {
            EXPECT_TRUE(found.empty());
            continue;
        }
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0]->getDisplayFrameName(), "MiniGames/card-2.png");
        // One picture holds the four icons in a column, 15 apart and 14 high, so suit 2 starts at
        // y = 30.
        EXPECT_EQ(found[0]->getTextureRect(), engine::Rect(0, 15.f * c.suit, 17, 14));
        const auto label = shown[i]->getChildByName("lblCardId")->getPosition();
        // The icon is placed relative to the rank's label, so it follows when the layout moves the
        // label.
        EXPECT_EQ(found[0]->getPosition(), label + engine::Vec2(20, 0));
    }
}

// Both poker lists must name a hand alike, so each type goes through the two of them. 12 and 13
// share one name, and numbers without a name, here 0, 10, 11 and 14, leave "-" in a row that is
// still shown.
TEST_F(PopupTest, HandNamesByCardType) {
    const std::pair<int, const char*> cases[] = {
        {0, "-"},
        {1, "NỔ GIẢI THƯỞNG"},
        {2, "THÙNG PHÁ SẢNH"},
        {3, "TỨ QUÝ"},
        {4, "CÙ LŨ"},
        {5, "THÙNG"},
        {6, "SẢNH"},
        {7, "XÁM CHI"},
        {8, "THÚ"},
        {9, "ĐÔI CAO"},
        {10, "-"},
        {11, "-"},
        {12, "TRÚNG LỚN"},
        {13, "TRÚNG LỚN"},
        {14, "-"},
    };
    std::string rowsText = "[";
    for (const auto& [type, name] : cases)
        rowsText +=
            std::string(rowsText.size() > 1 ? "," : "") + "{\"CardTypeID\":" + std::to_string(type) + "}";
    // The same rows feed both popups, which stand in the scene together.
    auto top = open(TOP_POKER_SLOT, rowsText + "]");
    auto history = open(HISTORY_POKER_SLOT, rowsText + "]");
    auto topRows = rows(*top, TOP_POKER_SLOT);
    auto historyRows = rows(*history, HISTORY_POKER_SLOT);
    // Every type must give a row in both lists; otherwise the index below would pair a name with
    // the wrong type.
    ASSERT_EQ(topRows.size(), std::size(cases));
    ASSERT_EQ(historyRows.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(text(*topRows[i], "lblCardGroup"), cases[i].second) << cases[i].first;
        EXPECT_EQ(text(*historyRows[i], "lblResultVideoPokerMini"), cases[i].second) << cases[i].first;
    }
}

TEST_F(PopupTest, DatesAreDayMonthYearOverTheTimeOrTheTextAsItStands) {
    // The text is split at the "T", the date part is turned round and the seconds lose everything
    // from the dot on. Digits are copied as they come, so "2017-5-2" gives "2/5/2017" without
    // padding. Without a "T", or with fewer than three date parts, the text comes back unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"2017-05-20T13:45:10.123", "20/05/2017\r\n13:45:10"},
        {"2017-05-20T13:45:10", "20/05/2017\r\n13:45:10"},
        {"2017-5-2T1:2:3.", "2/5/2017\r\n1:2:3"},
        {"", ""},
        {"2017-05-20", "2017-05-20"},
        {"20/05/2017 13:45", "20/05/2017 13:45"},
        {"2017T13:45:10", "2017T13:45:10"},
        {"2017-05T13:45:10", "2017-05T13:45:10"},
    };
    // The formatting needs no popup, so it is checked directly before the labels that use it.
    for (const auto& [input, shown] : cases)
        EXPECT_EQ(Popup::formatDate(input), shown) << input;
    // The date labels: set only from a non-empty text, at size 16 in the Tai Xiu and poker lists.
    auto popup = open(HISTORY_TAI_XIU,
                      R"([{"StartTime":"2017-05-20T13:45:10.123"},{"StartTime":""},{"StartTime":5}])");
    auto shown = rows(*popup, HISTORY_TAI_XIU);
    // An empty or non-text date costs only the label, not the row: all three rows are there.
    ASSERT_EQ(shown.size(), 3u);
    auto& date = dynamic_cast<Text&>(*shown[0]->getChildByName("lbl_thoi_gian_title"));
    EXPECT_EQ(date.getString(), "20/05/2017\r\n13:45:10");
    EXPECT_EQ(date.getFontSize(), 16);
    EXPECT_EQ(text(*shown[1], "lbl_thoi_gian_title"), "");
    EXPECT_EQ(text(*shown[2], "lbl_thoi_gian_title"), "");
}

TEST_F(PopupTest, AReplyWithoutRowsGivesAnEmptyPopupThatStillCloses) {
    // In turn: no text, no JSON, an "M" that is an object, no "M" at all, and an array at the top
    // level. None holds an "M" array, and without one even the title and the header stay unset,
    // though the type is known.
    for (const std::string bad : {"", "not json", "{\"M\":{}}", "{\"C\":\"d-1\"}", "[1,2]"}) {
        SCOPED_TRACE(bad);
        // Created directly, because open() would wrap the text in a well-formed message.
        auto popup = Popup::create(TOP_TAI_XIU, bad, "");
        scene->addChild(popup, 100);
        EXPECT_EQ(dynamic_cast<Text&>(widget(*popup, "lblTitle")).getString(), "");
        EXPECT_TRUE(list(*popup, "listViewBit").getItems().empty());
        for (const char* header : kHeaders)
            EXPECT_FALSE(widget(*popup, header).isVisible()) << header;
        tap(widget(*popup, "btnClosePopup"));
        // The local pointer keeps the popup alive after it has closed, so it can still be asked.
        // Closing both takes it off the scene and empties it of its children.
        EXPECT_EQ(popup->getParent(), nullptr);
        EXPECT_TRUE(popup->getChildren().empty());
    }
    // An "M" array whose first entry has no rows: the title and header of the type, no rows.
    auto popup = Popup::create(HISTORY_CARD_SLOT, R"({"C":"d-1","M":[{"H":"hiLoHub","M":"x","A":[]}]})", "");
    scene->addChild(popup, 100);
    EXPECT_EQ(dynamic_cast<Text&>(widget(*popup, "lblTitle")).getString(), "LỊCH SỬ CHƠI");
    EXPECT_TRUE(list(*popup, "listViewBit").getItems().empty());
}

TEST_F(PopupTest, DrawsItsRowsInTheFrameWithTheArtInPlace) {
    // The three rows cover an ace, a card of another suit and id -1, which has no icon.
    auto popup =
        open(HISTORY_CARD_SLOT,
             R"([{"TurnID":812345,"CreatedTime":"2026-12-25T09:41:07.5","BetValue":10000,"CardID":51,)"
             R"("PrizeValue":19000,"Step":1,"LocationID":1},)"
             R"({"TurnID":812344,"CreatedTime":"2026-12-25T09:40:51","BetValue":5000,"CardID":22,)"
             R"("PrizeValue":0,"Step":3,"LocationID":2},)"
             R"({"TurnID":812343,"CreatedTime":"2026-12-24T22:03:12","BetValue":2000,"CardID":-1,)"
             R"("PrizeValue":0,"Step":0,"LocationID":0}])");
    // One frame passes before drawing, so the popup is drawn as a running scene would show it.
    testsupport::advance(1.0 / 60.0);
    auto renderer = engine::Renderer::createHeadless();
    ASSERT_NE(renderer, nullptr);
    renderer->drawFrame();
    EXPECT_TRUE(renderer->saveScreenshot(std::string(VANTOR_BUILD_DIR) + "/minigame_popup.png"));
    // World coordinates count upwards from the bottom, while pixels are read in rows from the top,
    // so y is turned over: in a frame 720 high, y = 22 is read from row 697.
    auto pixelAt = [&](engine::Vec2 at) {
        return renderer->readPixel(static_cast<int>(at.x),
                                   renderer->getFrameHeight() - 1 - static_cast<int>(at.y));
    };
    auto shown = rows(*popup, HISTORY_CARD_SLOT);
    ASSERT_EQ(shown.size(), 3u);
    // A plain spot of each row, between its columns' texts.
    for (size_t i = 0; i < shown.size(); ++i) {
        // Four units in from the row's lower left corner, converted to the world because the row
        // sits inside the scrolling list.
        const auto pixel = pixelAt(shown[i]->convertToWorldSpace(engine::Vec2(4, 4)));
        // Even rows have the dark 25, 21, 19; odd ones the layout's 0x3b, 0x30, 0x29. This checks
        // on the drawn picture what the colour tests read from the tree.
        const int expected[3] = {i % 2 ? 0x3b : 25, i % 2 ? 0x30 : 21, i % 2 ? 0x29 : 19};
        EXPECT_EQ(pixel.r, expected[0]) << i;
        EXPECT_EQ(pixel.g, expected[1]) << i;
        EXPECT_EQ(pixel.b, expected[2]) << i;
    }
    // The ace of hearts' icon is red, drawn right of its rank.
    const auto iconAt = icons(*shown[0]).at(0)->convertToWorldSpace(engine::Vec2(8.5f, 7));
    const auto icon = pixelAt(iconAt);
    // Bounds instead of exact values: the point is that red clearly prevails, not which red the
    // art uses.
    EXPECT_GT(icon.r, 150);
    EXPECT_LT(icon.g, 100);
    // The frame and the header strip are drawn, not gaps.
    const auto header =
        pixelAt(widget(*popup, "panelHistoryCardSlot").convertToWorldSpace(engine::Vec2(4, 22)));
    // Tests for a warm tone, red more than 40 above blue, which a black or grey gap in place of
    // the strip could not give.
    EXPECT_GT(header.r, header.b + 40);
    // Read after the drawing, so whatever building or rendering the popup logged counts as a
    // failure.
    for (const auto& line : logLines())
        ADD_FAILURE() << "logged: " << line;
}

}  // namespace
