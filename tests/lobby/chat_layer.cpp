// The chat panel headless: its layout and message box, the icon codes, the rows it makes from the
// hub's messages (colours, stickers, sizes, order), what ends the handling of a message, the text
// escaping, and which touches close it. The configuration points the chat at the loopback portal,
// which refuses the negotiation, so the hub messages are handed in as the client delivers them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/Events.h"
#include "app/GameConfig.h"
#include "app/ScreenHelpers.h"
#include "app/Session.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/TouchDispatcher.h"
#include "engine/network/WebSocket.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Image.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "lobby/ChatLayer.h"
#include "net/JsonReader.h"
#include "net/SignalRClient.h"
#include "support/ScreenTest.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// The account id SetUp gives the player. Messages carrying 12 as their account must show the
// sender in cyan; the other ids used here (1, 2, 3, 40, 41) stand for other players.
constexpr int64_t kMe = 12;
constexpr engine::Color3B kYellow{255, 255, 0};
constexpr engine::Color3B kCyan{0, 255, 255};
constexpr engine::Color3B kWhite{255, 255, 255};

// Wraps ready-made JSON elements, joined by commas, in the hub's envelope. The text is pasted as
// it stands, so an empty string gives an empty M array, and a case may slip in an element that is
// no call at all, such as 7.
std::string hubText(const std::string& invocations) {
    return R"({"C":"d-1","M":[)" + invocations + "]}";
}

// The arguments are raw JSON elements without the outer brackets, which are added here. A method
// whose single argument is a list therefore needs brackets of its own: passing "[]" yields
// "A":[[]], while passing "" yields "A":[].
std::string call(const std::string& method, const std::string& arguments) {
    return R"({"H":"chatHub","M":")" + method + R"(","A":[)" + arguments + "]}";
}

// Name and content are pasted in unescaped, so a quote or backslash in either would break the JSON
// of the whole hub text.
std::string message(const std::string& name, const std::string& content, int64_t account) {
    return R"({"n":")" + name + R"(","c":")" + content + R"(","a":)" + std::to_string(account) + "}";
}

// Every listener of the socket event gets the text, not just the panel. The tests look at the rows
// straight afterwards without stepping a frame, so they count on the handling being finished when
// this returns.
void deliver(const std::string& text) {
    engine::EventDispatcher::instance().dispatchCustomEvent(events::kEventSocket, text);
}

// What a row of the list shows: the sender label's text and colour, then the text or sticker.
struct Row {
    std::string sender;
    engine::Color3B senderColour;
    std::string text;     // empty for a sticker
    std::string sticker;  // the sticker's file, empty for a text
};

// Reads the rows in list order and relies on each item having the sender as child 0 and the text
// or sticker as child 1; at() throws if one is missing. The type of child 1 decides which field is
// filled and the other stays empty, which is how a test tells a text row from a sticker row.
std::vector<Row> rowsOf(const ChatLayer& chat) {
    std::vector<Row> rows;
    for (const auto& item : chat.getList()->getItems()) {
        const auto& children = item->getChildren();
        Row row;
        if (auto sender = std::dynamic_pointer_cast<engine::ui::Text>(children.at(0))) {
            row.sender = sender->getString();
            row.senderColour = sender->getTextColor();
        }
        if (auto text = std::dynamic_pointer_cast<engine::ui::Text>(children.at(1))) {
            row.text = text->getString();
            // Checked here, so every test that reads rows also checks that message text is white,
            // whoever sent it.
            EXPECT_EQ(text->getTextColor(), kWhite);
        }
        if (auto image = std::dynamic_pointer_cast<engine::ui::Image>(children.at(1)))
            row.sticker = image->getImageName();
        rows.push_back(row);
    }
    return rows;
}

class ChatLayerTest : public testsupport::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(
            config::load(R"({"chat":{"url":")" + server.url("/chat/negotiate") + R"(","hub":"chatHub"}})"));
        g_nMyAccountId = kMe;
        // The value starts with a space, so the cookie test looks for "Cookie: " and "VSID=abc"
        // separately and doesn't depend on the spacing between them.
        g_strCookie = " VSID=abc";
    }

    void TearDown() override {
        engine::WebSocket::shutdown();
        ScreenTest::TearDown();
    }

    // The panel over the running scene, its negotiation refused.
    std::shared_ptr<ChatLayer> open() {
        auto chat = ChatLayer::create();
        scene->addChild(chat, ChatLayer::kZOrder);
        // Waits until the refusal has been taken, so it can't arrive in the middle of a test. The
        // waiting dialog is still up after it; the first hub text takes it away.
        waitForReplies();
        return chat;
    }
};

TEST_F(ChatLayerTest, BuildsItsLayoutAndMessageBoxAndConnectsWithTheSessionCookie) {
    auto chat = ChatLayer::create();
    scene->addChild(chat, ChatLayer::kZOrder);
    EXPECT_TRUE(isLoading(*chat)) << "the waiting dialog until the hub opens";
    EXPECT_EQ(engine::EventDispatcher::instance().listenerCount(events::kEventSocket), 1u);
    EXPECT_EQ(chat->getHubClient()->getConnectAddress(), "ws" + server.url("/chat/connect").substr(4));
    waitForReplies();
    const auto negotiations = requestsTo("/chat/negotiate");
    ASSERT_EQ(negotiations.size(), 1u);
    EXPECT_THAT(negotiations[0].headerLines, testing::Contains(HasSubstr("Cookie: ")));
    EXPECT_THAT(negotiations[0].headerLines, testing::Contains(HasSubstr("VSID=abc")));

    EXPECT_TRUE(chat->getList()->isVisible());
    const auto& box = chat->getMessageBox();
    ASSERT_NE(box, nullptr);
    auto& placeholder = widget(*chat, "imgEdt");
    EXPECT_FALSE(placeholder.isVisible());
    EXPECT_FALSE(placeholder.isTouchEnabled());
    EXPECT_EQ(box->getParent(), &widget(*chat, "imgBgChat"));
    EXPECT_EQ(box->getLocalZOrder(), 1);
    EXPECT_EQ(box->getContentSize(), placeholder.getContentSize());
    // The two corners are compared in world coordinates, since each node's own position is
    // relative to its parent. Together with the equal sizes this shows the box covering the hidden
    // placeholder exactly.
    EXPECT_EQ(box->convertToWorldSpace({0, 0}), placeholder.convertToWorldSpace({0, 0}));
    EXPECT_EQ(box->getBackground(), "chat/edtChat.png");
    EXPECT_EQ(box->getFontName(), "fonts/UTM Swiss Condensed.ttf");
    EXPECT_EQ(box->getFontSize(), 22);
    EXPECT_EQ(box->getFontColor(), kWhite);
    EXPECT_EQ(box->getPlaceholder(), "Nhập nội dung chat");
    EXPECT_EQ(box->getInputFlag(), engine::ui::EditBox::InputFlag::Sensitive);
    EXPECT_EQ(box->getReturnType(), engine::ui::EditBox::ReturnType::Done);
    for (int n = 1; n <= ChatLayer::kIconCount; ++n)
        EXPECT_EQ(widget(*chat, "btnIcon_" + std::to_string(n)).getTag(), n);
}

TEST_F(ChatLayerTest, OnlyTheFifteenIconCodesAreStickers) {
    auto chat = open();
    struct Case {
        const char* text;
        bool icon;
    };
    // The whole text must be the code: 15 is the last number and 16 and 0 fall outside, while a
    // space before or after, lower case, a leading zero or a missing number each leave it plain
    // text.
    for (const Case& c :
         {Case{"#IC_1", true}, Case{"#IC_7", true}, Case{"#IC_15", true}, Case{"#IC_16", false},
          Case{"#IC_0", false}, Case{"#IC_1 ", false}, Case{" #IC_1", false}, Case{"#ic_1", false},
          Case{"#IC_01", false}, Case{"#IC_", false}, Case{"", false}})
        EXPECT_EQ(chat->checkIconChat(c.text), c.icon) << '"' << c.text << '"';
}

TEST_F(ChatLayerTest, RowsShowTheSenderInYellowOrTheOwnInCyanThenTheTextOrTheSticker) {
    auto chat = open();
    // listLastMessages carries its messages as one array argument, hence the extra brackets,
    // whereas receiveMessage takes each message as an argument of its own.
    deliver(hubText(call("listLastMessages",
                         "[" + message("Lan", "chào cả nhà", 40) + "," + message("Tôi", "#IC_15", kMe) + "," +
                             message("Minh", "#IC_16", 41) + "," + message("Lan", "#IC_1 ", 40) + "," +
                             message("Tôi", "#IC_7", kMe) + "]")));
    ASSERT_EQ(chat->getRowCount(), 5);
    const auto rows = rowsOf(*chat);
    // The label is the name with " :" added. Only the two messages of account 12 are cyan, and a
    // code that fails the exact match, like "#IC_16" or "#IC_1 " with its trailing space, is shown
    // as typed.
    const std::vector<std::tuple<std::string, engine::Color3B, std::string, std::string>> expected = {
        {"Lan :", kYellow, "chào cả nhà", ""},
        {"Tôi :", kCyan, "", "chat/iconChat/ic_15.png"},
        {"Minh :", kYellow, "#IC_16", ""},
        {"Lan :", kYellow, "#IC_1 ", ""},
        {"Tôi :", kCyan, "", "chat/iconChat/ic_7.png"},
    };
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& [sender, colour, text, sticker] = expected[i];
        EXPECT_EQ(rows[i].sender, sender) << i;
        EXPECT_EQ(rows[i].senderColour, colour) << i;
        EXPECT_EQ(rows[i].text, text) << i;
        EXPECT_EQ(rows[i].sticker, sticker) << i;
    }

    // Placement: the sender at the row's origin, what follows 10 past its whole width; a text row
    // as tall as the sender label, a sticker row a quarter of the picture, the sticker at 0.35.
    const float listWidth = chat->getList()->getContentSize().width;
    for (const auto& item : chat->getList()->getItems()) {
        const auto sender = item->getChildren().at(0);
        const auto second = item->getChildren().at(1);
        EXPECT_EQ(sender->getPosition(), engine::Vec2(0, 0));
        EXPECT_EQ(sender->getAnchorPoint(), engine::Vec2(0, 0));
        EXPECT_EQ(second->getAnchorPoint(), engine::Vec2(0, 0));
        // The sender's width is rounded down before the gap is added: a label 57.6 wide puts the
        // second child at x = 67.
        EXPECT_EQ(second->getPosition(), engine::Vec2(std::floor(sender->getContentSize().width) + 10, 0));
        EXPECT_EQ(item->getContentSize().width, listWidth);
        if (std::dynamic_pointer_cast<engine::ui::Image>(second)) {
            EXPECT_FLOAT_EQ(second->getScaleX(), 0.35f);
            EXPECT_FLOAT_EQ(second->getScaleY(), 0.35f);
            // The row height uses its own factor, not the sticker's scale of 0.35: a content
            // height of 100 asks for a row 25 high.
            EXPECT_FLOAT_EQ(item->getContentSize().height, second->getContentSize().height * 0.25f);
        } else {
            EXPECT_FLOAT_EQ(item->getContentSize().height, sender->getContentSize().height);
        }
    }
}

TEST_F(ChatLayerTest, ReceiveMessageAddsOneRowAnArgumentInOrderAndSkipsWhatIsNoObject) {
    auto chat = open();
    struct Case {
        std::string arguments;
        std::vector<std::string> texts;  // of the rows added
    };
    // All cases run on one panel, so the rows pile up: 2, 3, 4 and still 4. In the third case a
    // string, a number, null and an array are passed over without stopping the object after them.
    const std::vector<Case> cases = {
        {message("A", "một", 1) + "," + message("B", "hai", 2), {"một", "hai"}},
        {message("A", "ba", 1), {"ba"}},
        {R"("chữ",7,null,[],)" + message("C", "bốn", 3), {"bốn"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        const int before = chat->getRowCount();
        deliver(hubText(call("receiveMessage", c.arguments)));
        std::vector<std::string> added;
        const auto rows = rowsOf(*chat);
        // Starts at the count taken before the delivery, so only the rows this case added are
        // compared.
        for (size_t i = static_cast<size_t>(before); i < rows.size(); ++i)
            added.push_back(rows[i].text);
        EXPECT_EQ(added, c.texts) << c.arguments;
        EXPECT_EQ(chat->getRowCount(), static_cast<int>(rows.size()));
    }
}

TEST_F(ChatLayerTest, AnEmptyListOfLastMessagesAddsNoRowButScrollsToTheBottom) {
    auto chat = open();
    std::string many;
    for (int i = 0; i < 30; ++i) {
        if (i > 0) many += ",";
        many += message("A", "dòng " + std::to_string(i), 1);
    }
    deliver(hubText(call("receiveMessage", many)));
    auto& list = *chat->getList();
    // Thirty rows must overflow the list. If they fitted, top and bottom would both be offset 0
    // and the scroll checks below would prove nothing.
    ASSERT_GT(list.getMaxScrollOffset(), 0);
    EXPECT_EQ(list.getScrollOffset(), list.getMaxScrollOffset()) << "each push ends at the bottom";
    // Moves away from the bottom first, so that the return to it can only come from the empty list
    // delivered next.
    list.jumpToTop();
    ASSERT_EQ(list.getScrollOffset(), 0);
    deliver(hubText(call("listLastMessages", "[]")));
    EXPECT_EQ(chat->getRowCount(), 30);
    EXPECT_EQ(list.getScrollOffset(), list.getMaxScrollOffset());
}

TEST_F(ChatLayerTest, EveryTextTakesTheWaitingDialogAwayAndAStateOrABadElementEndsTheHandling) {
    struct Case {
        std::string text;
        int rows;  // added
    };
    const std::string one = call("receiveMessage", message("A", "x", 1));
    // The first seven cases hold no call to handle: empty or unreadable text, no M, an M that is
    // no array or is empty, or an error reply. An unknown method is passed over and the next call
    // still adds its row. "closed", "error", an element that is no object, or a method name that
    // is no string ends the handling there, but rows already added stay: one, 7, one gives 1.
    const std::vector<Case> cases = {
        {"", 0},
        {"không phải JSON", 0},
        {R"({"C":"d-1"})", 0},
        {R"({"M":{}})", 0},
        {hubText(""), 0},
        {"{}", 0},
        {R"({"I":"3","E":"Bạn chat quá nhanh, vui lòng chờ."})", 0},
        {hubText(one + "," + one), 2},
        {hubText(call("somethingElse", "1") + "," + one), 1},
        {hubText(call("closed", R"("websocket instance closed")") + "," + one), 0},
        {hubText(call("error", R"("websocket Error was fired, error code:: 5")") + "," + one), 0},
        {hubText(one + R"(,7,)" + one), 1},
        {hubText(one + R"(,{"M":3},)" + one), 1},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh panel, because the waiting dialog is gone after the first text.
        auto chat = open();
        ASSERT_TRUE(isLoading(*chat));
        deliver(c.text);
        EXPECT_FALSE(isLoading(*chat)) << c.text;
        EXPECT_EQ(chat->getRowCount(), c.rows) << c.text;
        // Without this the scene would keep the panel, and it would go on hearing the texts of
        // later cases.
        chat->removeFromParent();
    }
}

TEST_F(ChatLayerTest, TheTextGoesOutAsTheInsideOfAJsonString) {
    struct Case {
        std::string text;
        std::string escaped;
    };
    // The zero byte case gives its length, 5, because a string built from the bare literal would
    // stop at the zero. Accented letters, the emoji, percent signs and slashes pass unchanged;
    // quotes, backslashes and control characters are escaped.
    const std::vector<Case> cases = {
        {"chào", "chào"},
        {R"(nói "vui")", R"(nói \"vui\")"},
        {R"(a\b)", R"(a\\b)"},
        {"hai\ndòng\ttab", R"(hai\ndòng\ttab)"},
        {std::string("nul\0x", 5), R"(nul\u0000x)"},
        {"\x01", R"(\u0001)"},
        {"😀 Tiếng Việt %s %d", "😀 Tiếng Việt %s %d"},
        {"{}[]/", "{}[]/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChatLayer::escapeText(c.text), c.escaped) << c.text;
        // Inside its quotes it reads back as the text.
        std::string quoted = "\"";
        quoted.append(ChatLayer::escapeText(c.text)).append("\"");
        const auto document = JsonReader::parse(quoted);
        ASSERT_FALSE(document.HasParseError()) << c.text;
        EXPECT_EQ(JsonReader(document).text(), c.text);
    }
}

TEST_F(ChatLayerTest, OnlyATouchOutsideTheChatBoxClosesItAndTakesBackItsOwnListenerAlone) {
    // Counts what a second listener of the same event hears: one text while the panel is open and
    // one after it has closed, so 2 at the end.
    int others = 0;
    auto owner = std::make_shared<int>(0);
    engine::EventDispatcher::instance().addCustomEventListener(
        events::kEventSocket, [&](const engine::CustomEvent&) { ++others; }, owner);
    auto chat = open();
    // Besides adding a row, this takes away the waiting dialog, so the taps below are made without
    // it.
    deliver(hubText(call("receiveMessage", message("A", "x", 1))));
    ASSERT_EQ(engine::EventDispatcher::instance().listenerCount(events::kEventSocket), 2u);
    for (const char* inside : {"imgBgChat", "lvChat", "btnIcon_3", "btnSend", "lbTitle"}) {
        tap(widget(*chat, inside));
        EXPECT_NE(chat->getParent(), nullptr) << inside;
    }
    tap(*chat->getMessageBox());
    EXPECT_NE(chat->getParent(), nullptr);
    EXPECT_TRUE(chat->getMessageBox()->isFocused());

    const std::weak_ptr<SignalRClient> client = chat->getHubClient();
    // Weak pointers let the test see both objects go without keeping them alive.
    const std::weak_ptr<ChatLayer> weakChat = chat;
    // The dimmed area just left of the box.
    const engine::Vec2 left = widget(*chat, "imgBgChat").convertToWorldSpace({-5, 300});
    // Drops the test's own reference, without which the panel could not expire. The touch point is
    // worked out before this because it needs the panel.
    chat.reset();
    engine::TouchDispatcher::instance().touchBegan(left);
    engine::TouchDispatcher::instance().touchEnded(left);
    testsupport::advance(1.0 / 60.0);
    EXPECT_TRUE(weakChat.expired()) << "removed from the screen and released";
    EXPECT_TRUE(client.expired()) << "the hub client goes with it";
    EXPECT_EQ(engine::EventDispatcher::instance().listenerCount(events::kEventSocket), 1u);
    deliver(hubText(call("receiveMessage", message("A", "y", 1))));
    EXPECT_EQ(others, 2) << "the other listener still hears the name";
    const auto lines = logLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("UnregisterChat") != std::string::npos;
    }));
    const auto effects = sounds->effects();
    EXPECT_EQ(std::count(effects.begin(), effects.end(), "sound/button_click.mp3"), 3)
        << "the click sound for the sticker, the send and the close alone";
}

TEST_F(ChatLayerTest, TheMessageBoxTakesVietnameseTypingAndItsReturnKeySendsNothing) {
    auto chat = open();
    deliver(hubText(call("opened", R"("websocket opened")")));
    auto& box = *chat->getMessageBox();
    tap(box);
    box.insertText("Xin ch");
    // Text being composed is shown but not yet committed. The next insertText replaces it, so "Xin
    // ch" with "à" pending and then "ào các bạn " gives "Xin chào các bạn ", with no doubled
    // letter.
    box.setComposition("à");
    EXPECT_EQ(box.getDisplayedText(), "Xin chà");
    box.insertText("ào các bạn ");
    box.insertText("😀");
    EXPECT_EQ(box.getText(), "Xin chào các bạn 😀");
    box.pressReturn();
    EXPECT_EQ(box.getText(), "Xin chào các bạn 😀") << "the return key sends nothing";
    // Without an open connection the send goes nowhere, but the box is emptied as after a send.
    tap(widget(*chat, "btnSend"));
    EXPECT_EQ(box.getText(), "");
    EXPECT_TRUE(box.isShowingPlaceholder());
    EXPECT_EQ(box.getPlaceholder(), "Nhập nội dung chat");
}

}  // namespace
