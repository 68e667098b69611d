// The chat panel against vantor-devserver, opened from the slot screen of the try room by demo1:
// the other players are hub clients of the system's own kind on an event name of their own. Frames
// advance virtual time while the network answers in real time; every wait is for a message.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "account/AccountSummary.h"
#include "app/BuildSettings.h"
#include "app/Events.h"
#include "app/GameConfig.h"
#include "app/ScreenHelpers.h"
#include "engine/audio/Audio.h"
#include "engine/base/Assets.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/TouchDispatcher.h"
#include "engine/network/WebSocket.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/storage/StoredSettings.h"
#include "engine/ui/Button.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Image.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "lobby/ChatLayer.h"
#include "net/JsonReader.h"
#include "net/SignalRClient.h"
#include "slot/RodEvedLayer.h"
#include "support/ScreenTest.h"
#include "tests/devserver/DevServerFixture.h"
#include "tests/slot/SlotAgainstDevServer.h"

namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

constexpr engine::Color3B kYellow{255, 255, 0};
constexpr engine::Color3B kCyan{0, 255, 255};
constexpr const char* kDemoName = "Người Chơi Một";
constexpr const char* kRateRefused = "Bạn chat quá nhanh, vui lòng chờ.";
constexpr const char* kTextRefused = "Nội dung chat không hợp lệ.";

using slottest::Screen;

// Frames of `frame` seconds of virtual time until `done`, the network answering meanwhile; false
// after 30 s of real time.
bool pumpUntil(const std::function<bool()>& done, double frame = 1.0 / 60.0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        engine::Director::instance().step(frame);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// The hub's answers to a client's calls ("I" with "R" or "E"), in the order they came: "1" or the
// error text.
void collectAnswers(std::string_view text, std::vector<std::string>& answers) {
    if (text.find("\"I\"") == std::string_view::npos) return;
    const auto document = JsonReader::parse(text);
    const JsonReader reply(document);
    if (!reply.member("I").present()) return;
    answers.push_back(reply.member("E").isText() ? reply.member("E").text()
                                                 : std::to_string(reply.member("R").int64()));
}

// Another player in the room: the system's hub client on an event name of its own, the contents of
// every "receiveMessage" it heard, and the answers to its calls.
class OtherPlayer {
public:
    OtherPlayer(const std::string& cookie, const std::string& eventName) {
        engine::EventDispatcher::instance().addCustomEventListener(
            eventName,
            [this](const engine::CustomEvent& event) {
                const std::string_view text = event.data();
                opened = opened || text.find("\"opened\"") != std::string_view::npos;
                collectAnswers(text, answers);
                const auto document = JsonReader::parse(text);
                for (const JsonReader call : JsonReader(document).member("M").elements()) {
                    if (call.member("M").text() != "receiveMessage") continue;
                    for (const JsonReader message : call.member("A").elements())
                        heard.push_back(message.member("c").text());
                }
            },
            m_alive);
        client = std::make_shared<SignalRClient>(config::text({"chat", "url"}), config::text({"chat", "hub"}),
                                                 eventName);
        client->connect(" " + cookie);
        EXPECT_TRUE(pumpUntil([&] { return opened; })) << eventName;
        client->send("RegisterChat", "\"%s\"", ChatLayer::kGroup);
        EXPECT_TRUE(pumpUntil([&] { return answers.size() == 1; })) << eventName;
    }

    void say(const std::string& text) {
        client->send("SendMessage", "\"%s\",\"%s\"", ChatLayer::escapeText(text).c_str(), ChatLayer::kGroup);
    }

    std::shared_ptr<SignalRClient> client;
    bool opened = false;
    std::vector<std::string> answers;
    std::vector<std::string> heard;

private:
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

// A row of the chat list as the player reads it.
struct Row {
    std::string sender;
    engine::Color3B colour;
    std::string content;  // the text, or the sticker's file
    bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << row.sender << " (" << int(row.colour.r) << "," << int(row.colour.g) << ","
               << int(row.colour.b) << ") " << row.content;
}

std::vector<Row> rowsOf(const ChatLayer& chat) {
    std::vector<Row> rows;
    for (const auto& item : chat.getList()->getItems()) {
        const auto sender = std::dynamic_pointer_cast<engine::ui::Text>(item->getChildren().at(0));
        const auto second = item->getChildren().at(1);
        std::string content;
        if (auto text = std::dynamic_pointer_cast<engine::ui::Text>(second)) content = text->getString();
        if (auto image = std::dynamic_pointer_cast<engine::ui::Image>(second))
            content = image->getImageName();
        rows.push_back({sender ? sender->getString() : "",
                        sender ? sender->getTextColor() : engine::Color3B{}, content});
    }
    return rows;
}

class ChatAgainstDevServer : public slottest::SlotAgainstDevServer {
protected:
    void SetUp() override {
        SlotAgainstDevServer::SetUp();
        engine::EventDispatcher::instance().addCustomEventListener(
            events::kEventSocket, [this](const engine::CustomEvent& event) {
                collectAnswers(event.data(), answers);
                lastMessagesLists += event.data().find("\"listLastMessages\"") != std::string_view::npos;
            });
    }

    void TearDown() override {
        others.clear();
        SlotAgainstDevServer::TearDown();
    }

    // Another player, logged in and in the group. Log the others in before demo1: a login leaves its
    // cookie in the session state.
    OtherPlayer& other(const std::string& name, const std::string& password) {
        const Player who = player(name, password);
        others.push_back(std::make_unique<OtherPlayer>(who.cookie, "Other" + std::to_string(others.size())));
        return *others.back();
    }

    // demo1 logged in as the login form leaves the session, on the slot screen of the try room.
    std::shared_ptr<RodEvedLayer> demoOnTheSlot() {
        const Reply reply = login("demo1", "demo123");
        EXPECT_TRUE(reply.ok) << reply.body;
        readAccountSummary(reply.body);
        g_nTypeRoom = RodEvedLayer::kTryRoom;
        auto slotScene = RodEvedLayer::createScene();
        engine::Director::instance().pushScene(slotScene);
        auto screen = std::dynamic_pointer_cast<RodEvedLayer>(slotScene->getChildren().front());
        EXPECT_TRUE(pumpUntil([&] { return !Screen::isLoading(*screen); }));
        return screen;
    }

    static std::shared_ptr<ChatLayer> chatOf(const RodEvedLayer& screen) {
        for (const auto& child : screen.getChildren())
            if (auto chat = std::dynamic_pointer_cast<ChatLayer>(child)) return chat;
        return nullptr;
    }

    // The chat opened by the slot screen's button, once the group's last messages came and the
    // group was joined.
    std::shared_ptr<ChatLayer> openChat(const RodEvedLayer& screen) {
        const int lists = lastMessagesLists;
        auto& button = Screen::widget(screen, "btnChat");
        EXPECT_TRUE(button.isVisible());
        Screen::tap(button);
        auto chat = chatOf(screen);
        if (!chat) return nullptr;
        EXPECT_EQ(chat->getLocalZOrder(), 10);
        // The hub sends the list during the call, so before it answers "RegisterChat".
        const size_t answered = answers.size();
        EXPECT_TRUE(pumpUntil([&] { return lastMessagesLists > lists && answers.size() > answered; }));
        EXPECT_FALSE(Screen::isLoading(*chat));
        return chat;
    }

    static void type(ChatLayer& chat, const std::string& text) {
        Screen::tap(*chat.getMessageBox());
        chat.getMessageBox()->insertText(text);
        Screen::tap(Screen::widget(chat, "btnSend"));
    }

    // A touch on the dimmed area, left of the chat box.
    static void touchOutside(const ChatLayer& chat) {
        const engine::Vec2 at = Screen::widget(chat, "imgBgChat").convertToWorldSpace({-20, 100});
        engine::TouchDispatcher::instance().touchBegan(at);
        engine::TouchDispatcher::instance().touchEnded(at);
    }

    std::vector<std::unique_ptr<OtherPlayer>> others;
    std::vector<std::string> answers;  // to the chat panel's calls
    int lastMessagesLists = 0;
};

TEST_F(ChatAgainstDevServer, TwoPlayersSeeEachOthersMessagesInOrderTheirOwnInCyanAndTextsArriveIntact) {
    OtherPlayer& tester = other("Tester", "matkhau1");
    auto screen = demoOnTheSlot();
    auto chat = openChat(*screen);
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->getRowCount(), 0);
    ASSERT_THAT(answers, ElementsAre("1")) << "RegisterChat";

    const std::string tricky = "Anh \"Tư\" nói: C:\\đường\\dẫn\\ 😀🎰 — ắ ằ ẳ ẵ ặ ỹ Đ %s %d {ngoặc \\\"";
    type(*chat, tricky);
    EXPECT_EQ(chat->getMessageBox()->getText(), "");
    EXPECT_EQ(chat->getRowCount(), 0) << "shown only when the server sends it back";
    ASSERT_TRUE(pumpUntil([&] { return chat->getRowCount() == 1 && tester.heard.size() == 1; }));
    tester.say("Chào bạn, Người Chơi Một!");
    ASSERT_TRUE(pumpUntil([&] { return chat->getRowCount() == 2; }));
    Screen::tap(Screen::widget(*chat, "btnIcon_7"));
    ASSERT_TRUE(pumpUntil([&] { return chat->getRowCount() == 3 && tester.heard.size() == 3; }));
    // The empty box sends nothing: no answer comes for it.
    Screen::tap(Screen::widget(*chat, "btnSend"));
    tester.say("còn đó không?");
    ASSERT_TRUE(pumpUntil([&] { return chat->getRowCount() == 4; }));

    const std::vector<Row> expected = {
        {std::string(kDemoName) + " :", kCyan, tricky},
        {"Tester :", kYellow, "Chào bạn, Người Chơi Một!"},
        {std::string(kDemoName) + " :", kCyan, "chat/iconChat/ic_7.png"},
        {"Tester :", kYellow, "còn đó không?"},
    };
    EXPECT_THAT(rowsOf(*chat), ElementsAreArray(expected));
    EXPECT_THAT(tester.heard, ElementsAre(tricky, "Chào bạn, Người Chơi Một!", "#IC_7", "còn đó không?"));
    EXPECT_THAT(answers, ElementsAre("1", "1", "1")) << "RegisterChat and two messages";

    // Opened again, the chat starts from the group's last messages.
    touchOutside(*chat);
    ASSERT_EQ(chatOf(*screen), nullptr);
    chat = openChat(*screen);
    ASSERT_NE(chat, nullptr);
    EXPECT_THAT(rowsOf(*chat), ElementsAreArray(expected));
}

TEST_F(ChatAgainstDevServer, TheHubsLimitsAnswerAsTheServerSaysAndThePanelStaysUsable) {
    OtherPlayer& tester = other("Tester", "matkhau1");
    auto screen = demoOnTheSlot();
    auto chat = openChat(*screen);
    ASSERT_NE(chat, nullptr);
    answers.clear();

    // 300 bytes pass, 301 do not (each "ậ" is three bytes).
    std::string longest;
    for (int i = 0; i < 100; ++i)
        longest += "ậ";
    type(*chat, longest + "a");
    ASSERT_TRUE(pumpUntil([&] { return answers.size() == 1; }));
    EXPECT_EQ(answers[0], kTextRefused);
    EXPECT_EQ(chat->getMessageBox()->getText(), "");
    type(*chat, longest);
    ASSERT_TRUE(pumpUntil([&] { return answers.size() == 2 && chat->getRowCount() == 1; }));
    EXPECT_EQ(answers[1], "1");
    EXPECT_EQ(rowsOf(*chat).back().content, longest);

    // A burst: the hub takes a few, then refuses the rest until the sender slows down.
    constexpr int kBurst = 8;
    for (int i = 1; i <= kBurst; ++i)
        type(*chat, "tin " + std::to_string(i));
    ASSERT_TRUE(pumpUntil([&] { return answers.size() == 2 + kBurst; }));
    const std::vector<std::string> burst(answers.begin() + 2, answers.end());
    const auto taken = std::count(burst.begin(), burst.end(), "1");
    EXPECT_LT(taken, kBurst);
    EXPECT_LE(taken, 5);
    for (const std::string& answer : burst)
        EXPECT_TRUE(answer == "1" || answer == kRateRefused) << answer;
    // Every message the hub took is a row, in the order sent; the refused ones are not.
    std::vector<std::string> shown, sent;
    ASSERT_TRUE(pumpUntil([&] { return chat->getRowCount() == 1 + taken; }));
    for (int i = 0; i < kBurst; ++i)
        if (burst[static_cast<size_t>(i)] == "1") sent.push_back("tin " + std::to_string(i + 1));
    const auto rows = rowsOf(*chat);
    for (size_t i = 1; i < rows.size(); ++i)
        shown.push_back(rows[i].content);
    EXPECT_EQ(shown, sent);

    // Still in the room: the others are heard, the box takes text.
    tester.say("vẫn nghe rõ");
    ASSERT_TRUE(pumpUntil([&] { return chat->getRowCount() == 2 + taken; }));
    EXPECT_EQ(rowsOf(*chat).back(), (Row{"Tester :", kYellow, "vẫn nghe rõ"}));
    Screen::tap(*chat->getMessageBox());
    chat->getMessageBox()->insertText("ổn");
    EXPECT_EQ(chat->getMessageBox()->getText(), "ổn");
    EXPECT_TRUE(pumpUntil([&] { return tester.heard.size() == static_cast<size_t>(2 + taken); }))
        << "the other player heard what the hub took, and no more";
}

TEST_F(ChatAgainstDevServer, ClosingWhileConnectingOrWhileMessagesArriveLeavesNoListenerAndNoConnection) {
    // Each sends fewer than the hub's burst: richie the messages that arrive while the chat closes,
    // Tester one after each close.
    OtherPlayer& tester = other("Tester", "matkhau1");
    OtherPlayer& richie = other("richie", "richie99");
    auto screen = demoOnTheSlot();
    const size_t before = engine::EventDispatcher::instance().listenerCount(events::kEventSocket);
    enum class When { Connecting, ScreenLeftWhileConnecting, Opened, MessagesArriving };
    for (When when :
         {When::Connecting, When::Opened, When::MessagesArriving, When::ScreenLeftWhileConnecting}) {
        const int label = static_cast<int>(when);
        std::weak_ptr<SignalRClient> client;
        std::weak_ptr<ChatLayer> weakChat;
        if (when == When::Connecting || when == When::ScreenLeftWhileConnecting) {
            // The waiting dialog covers the panel until the hub opens: only the code, or the screen
            // going away, closes it now.
            Screen::tap(Screen::widget(*screen, "btnChat"));
            auto chat = chatOf(*screen);
            ASSERT_NE(chat, nullptr) << label;
            ASSERT_TRUE(Screen::isLoading(*chat));
            client = chat->getHubClient();
            weakChat = chat;
            if (when == When::Connecting) {
                chat->touchOutSide();
            } else {
                engine::Director::instance().popScene();
                screen.reset();
            }
        } else {
            auto chat = openChat(*screen);
            ASSERT_NE(chat, nullptr) << label;
            client = chat->getHubClient();
            weakChat = chat;
            if (when == When::MessagesArriving) {
                for (int i = 0; i < 4; ++i)
                    richie.say("đang tới " + std::to_string(i));
                // The first of them is in: the rest are on their way as the chat closes.
                ASSERT_TRUE(pumpUntil([&] { return chat->getRowCount() > 0; })) << label;
            }
            touchOutside(*chat);
        }
        // The hub answers, and the other player's messages still travel, while nothing listens.
        const std::string after = "sau khi đóng " + std::to_string(label);
        tester.say(after);
        ASSERT_TRUE(pumpUntil([&] {
            return std::find(tester.heard.begin(), tester.heard.end(), after) != tester.heard.end();
        })) << label;
        ASSERT_TRUE(pumpUntil([&] { return engine::HttpClient::instance().inFlightCount() == 0; })) << label;
        EXPECT_TRUE(weakChat.expired()) << label;
        EXPECT_TRUE(client.expired()) << label << ": the connection goes with the panel";
        EXPECT_EQ(engine::EventDispatcher::instance().listenerCount(events::kEventSocket), before) << label;
        if (!screen) break;
        EXPECT_EQ(chatOf(*screen), nullptr) << label;
    }
    // The room is open to demo1 again: a fresh chat on the same account joins and hears the rest.
    screen = demoOnTheSlot();
    auto chat = openChat(*screen);
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->getRowCount(), 8);
    EXPECT_EQ(rowsOf(*chat).back().content, "sau khi đóng 1");
}

TEST_F(ChatAgainstDevServer, AChatServiceThatFailsLeavesTheWaitingDialogForItsFortySecondsThenTheChatCloses) {
    auto screen = demoOnTheSlot();
    const size_t before = engine::EventDispatcher::instance().listenerCount(events::kEventSocket);
    for (const char* mode : {"500", "garbage", "down"}) {
        ASSERT_EQ(get(base() + "/dev/fault?service=chat&mode=" + mode).status, 200) << mode;
        Screen::tap(Screen::widget(*screen, "btnChat"));
        auto chat = chatOf(*screen);
        ASSERT_NE(chat, nullptr) << mode;
        ASSERT_TRUE(pumpUntil([] { return engine::HttpClient::instance().inFlightCount() == 0; })) << mode;
        EXPECT_TRUE(Screen::isLoading(*chat)) << mode << ": nothing came, so the dialog stays";
        EXPECT_FALSE(chat->getHubClient()->isConnected()) << mode;
        // Nothing closes the chat under the dialog; at its end the dimmed area does.
        touchOutside(*chat);
        EXPECT_NE(chatOf(*screen), nullptr) << mode;
        for (int frame = 0; frame < 60 * 40 + 1; ++frame)
            engine::Director::instance().step(1.0 / 60.0);
        EXPECT_FALSE(Screen::isLoading(*chat)) << mode;
        EXPECT_EQ(chat->getRowCount(), 0) << mode;
        const std::weak_ptr<SignalRClient> client = chat->getHubClient();
        touchOutside(*chat);
        chat.reset();
        EXPECT_EQ(chatOf(*screen), nullptr) << mode;
        engine::Director::instance().step(1.0 / 60.0);  // a removed node is released at the frame's end
        EXPECT_TRUE(client.expired()) << mode;
        EXPECT_EQ(engine::EventDispatcher::instance().listenerCount(events::kEventSocket), before) << mode;
    }
}

// A node's rectangle on the screen.
engine::Rect onScreen(const engine::Node& node) {
    const engine::Size size = node.getContentSize();
    const engine::Vec2 a = node.convertToWorldSpace({0, 0});
    const engine::Vec2 b = node.convertToWorldSpace({size.width, size.height});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

bool overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

bool inside(const engine::Rect& inner, const engine::Rect& outer) {
    return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
           inner.maxY() <= outer.maxY();
}

TEST_F(ChatAgainstDevServer, LooksFinishedOverTheSlotScreenWithADozenMessagesAndASticker) {
    OtherPlayer& tester = other("Tester", "matkhau1");
    OtherPlayer& richie = other("richie", "richie99");
    auto screen = demoOnTheSlot();
    auto chat = openChat(*screen);
    ASSERT_NE(chat, nullptr);
    // Who says what, in turn (fewer than the hub's burst each): 0 demo1 through the panel, 1 Tester,
    // 2 richie; "#IC_5" is a sticker.
    const std::vector<std::pair<int, std::string>> talk = {
        {1, "Chào cả nhà, tối nay phòng 1K nổ hũ chưa?"},
        {0, "Mình vừa quay được 3 dòng thắng liền 😀"},
        {2, "Hũ phòng 10K sắp đầy rồi đó"},
        {1, "Thật không? \"Đại Gia\" lại vào rồi"},
        {2, "Chơi vui thôi nhé, đừng quá tay"},
        {1, "Ai chơi Tài Xỉu không?"},
        {0, "Có, chờ mình một chút"},
        {2, "Mini poker vừa ra thùng phá sảnh!"},
        {1, "Chúc mừng nha, quá đỉnh!"},
        {0, "#IC_5"},
        {0, "Cảm ơn, hẹn mai gặp lại"},
        {0, "Ngủ ngon cả nhà"},
        {1, "Bye bye"},
    };
    OtherPlayer* speakers[] = {nullptr, &tester, &richie};
    for (const auto& [who, text] : talk) {
        const int rows = chat->getRowCount();
        if (who == 0 && text == "#IC_5")
            Screen::tap(Screen::widget(*chat, "btnIcon_5"));
        else if (who == 0)
            type(*chat, text);
        else
            speakers[who]->say(text);
        ASSERT_TRUE(pumpUntil([&] { return chat->getRowCount() == rows + 1; })) << text;
    }
    ASSERT_EQ(chat->getRowCount(), 13);
    engine::Director::instance().step(1.0 / 60.0);

    auto renderer = engine::Renderer::createHeadless();
    ASSERT_NE(renderer, nullptr);
    renderer->drawFrame();
    EXPECT_TRUE(renderer->saveScreenshot(std::string(VANTOR_BUILD_DIR) + "/chat_layer.png"));

    // The chat box's widgets lie inside it and clear of each other (the list on its inset).
    const engine::Rect box = onScreen(Screen::widget(*chat, "imgBgChat"));
    EXPECT_TRUE(inside(box, {0, 0, 1280, 720}));
    // ... and clear of the slot screen's texts and buttons around the reels (the dim covers them).
    std::vector<const engine::ui::Widget*> slotWidgets;
    std::function<void(const engine::Node&)> collect = [&](const engine::Node& node) {
        for (const auto& child : node.getChildren()) {
            const auto* widget = dynamic_cast<const engine::ui::Widget*>(child.get());
            if (!widget || !widget->isVisible() || widget->getName() == "pnlSpin") continue;
            if (dynamic_cast<const engine::ui::Text*>(widget) ||
                dynamic_cast<const engine::ui::Button*>(widget))
                slotWidgets.push_back(widget);
            collect(*widget);
        }
    };
    collect(*screen->getMainPanel());
    EXPECT_GT(slotWidgets.size(), 10u);
    for (const auto* widget : slotWidgets)
        EXPECT_FALSE(overlap(box, onScreen(*widget))) << widget->getName();
    std::vector<std::pair<std::string, engine::Rect>> parts = {
        {"lbTitle", onScreen(Screen::widget(*chat, "lbTitle"))},
        {"imgListBg", onScreen(Screen::widget(*chat, "imgListBg"))},
        {"message box", onScreen(*chat->getMessageBox())},
        {"btnSend", onScreen(Screen::widget(*chat, "btnSend"))},
    };
    for (int n = 1; n <= ChatLayer::kIconCount; ++n) {
        const std::string name = "btnIcon_" + std::to_string(n);
        parts.push_back({name, onScreen(Screen::widget(*chat, name))});
    }
    const engine::Rect list = onScreen(*chat->getList());
    EXPECT_TRUE(inside(list, parts[1].second)) << "the list on its inset";
    for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_TRUE(inside(parts[i].second, box)) << parts[i].first;
        for (size_t j = i + 1; j < parts.size(); ++j)
            EXPECT_FALSE(overlap(parts[i].second, parts[j].second))
                << parts[i].first << " / " << parts[j].first;
    }

    // Rows: what each shows, the sticker standing above its row included, covers nothing of its
    // neighbours; the list is at its bottom, the last row over the list's lower edge.
    std::vector<std::vector<engine::Rect>> shown;
    for (const auto& item : chat->getList()->getItems()) {
        std::vector<engine::Rect> pieces;
        for (const auto& piece : item->getChildren())
            pieces.push_back(onScreen(*piece));
        EXPECT_FALSE(overlap(pieces.at(0), pieces.at(1))) << "the sender label and what follows it";
        shown.push_back(pieces);
    }
    for (size_t i = 0; i + 1 < shown.size(); ++i)
        for (const auto& a : shown[i])
            for (const auto& b : shown[i + 1])
                EXPECT_FALSE(overlap(a, b)) << "rows " << i << " and " << i + 1;
    EXPECT_EQ(chat->getList()->getScrollOffset(), chat->getList()->getMaxScrollOffset());
    const auto& sticker = shown.at(shown.size() - 4);
    EXPECT_EQ(rowsOf(*chat).at(shown.size() - 4).content, "chat/iconChat/ic_5.png");
    EXPECT_TRUE(inside(sticker.at(1), list)) << "the sticker in the picture, whole";
    EXPECT_GE(shown.back().at(0).minY(), list.minY());
    EXPECT_LE(shown.back().at(0).minY(), list.minY() + 20);
}

}  // namespace
