/*
 * Drives the chat hub over real connections with several accounts at once. Each test gets its
 * clients from member, which connects and registers in the one group, and then talks through send,
 * which turns a reply into "1" or the error text. The replies show what the sender is told, while
 * receiveMessage and listLastMessages show what the members see. The numbers in the expected
 * replies count the calls made on a connection, so an added call shifts the later ones.
 */
#include <string>
#include <vector>

#include "DevServerFixture.h"
#include "HubWireClient.h"

namespace {

constexpr const char* kGroup = "MarlunePrivate";

class ChatHubTest : public DevServerFixture {
protected:
    // Registering must be the connection's first call, since the expected reply carries the call
    // number 0.
    std::unique_ptr<HubWireClient> member(const Player& who) {
        auto client = std::make_unique<HubWireClient>();
        EXPECT_TRUE(client->connect(mainPort(), "/chat", "chatHub", who.cookie)) << client->error();
        EXPECT_EQ(client->call("RegisterChat", std::string("\"") + kGroup + "\""), "{\"I\":\"0\",\"R\":1}");
        return client;
    }

    // The reply to a SendMessage: "1" or the error text.
    static std::string send(HubWireClient& client, const std::string& text) {
        // The arguments go in as JSON values parted by commas, without the list's brackets.
        const auto reply = client.call("SendMessage", jsonQuoted(text) + ",\"" + kGroup + "\"");
        if (!reply) return "(no answer)";
        const auto document = parseJsonText(*reply);
        return document.HasMember("E") ? document["E"].GetString() : std::to_string(document["R"].GetInt());
    }

    // Escapes only quotes and backslashes, so the text must hold no control characters; UTF-8
    // bytes pass through unchanged.
    static std::string jsonQuoted(const std::string& text) {
        std::string out = "\"";
        for (char c : text) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        return out + "\"";
    }
};

TEST_F(ChatHubTest, AMessageReachesEveryMemberWithTheSendersNameAndIdAndStaysInTheHistory) {
    const Player one = player("demo1", "demo123");
    const Player tester = player("Tester", "matkhau1");
    auto first = member(one);
    auto second = member(tester);
    // Checked before anything is sent: a new member gets the history even when it is empty.
    ASSERT_EQ(first->clientCall("listLastMessages"), "[[]]");
    const std::string text = "Chào cả nhà \"vui\" \\ nhé";
    EXPECT_EQ(send(*first, text), "1");
    EXPECT_EQ(send(*second, "#IC_7"), "1");
    const std::string fromOne =
        "{\"n\":\"Người Chơi Một\",\"c\":" + jsonQuoted(text) + ",\"a\":" + std::to_string(one.id) + "}";
    // Without a display name the account name shows.
    const std::string fromTester =
        "{\"n\":\"Tester\",\"c\":\"#IC_7\",\"a\":" + std::to_string(tester.id) + "}";
    // The sender gets its own message too, and both members see the two in the order sent.
    for (HubWireClient* client : {first.get(), second.get()}) {
        EXPECT_EQ(client->clientCall("receiveMessage"), "[" + fromOne + "]");
        EXPECT_EQ(client->clientCall("receiveMessage"), "[" + fromTester + "]");
    }
    auto late = member(player("richie", "richie99"));
    EXPECT_EQ(late->clientCall("listLastMessages"), "[[" + fromOne + "," + fromTester + "]]");

    EXPECT_EQ(late->call("UnregisterChat", std::string("\"") + kGroup + "\""), "{\"I\":\"1\",\"R\":1}");
    // The remaining member's copy is awaited first, so the short wait on the one who left starts
    // after the message has gone round.
    EXPECT_EQ(send(*first, "sau khi rời"), "1");
    EXPECT_TRUE(second->clientCall("receiveMessage"));
    EXPECT_FALSE(late->clientCall("receiveMessage", std::chrono::milliseconds(300))) << "left the group";
    EXPECT_EQ(send(*late, "vẫn gửi"), "Bạn chưa vào nhóm chat.");
}

TEST_F(ChatHubTest, TextsAreLengthLimitedAndSendersRateLimited) {
    auto client = member(player("demo2", "demo123"));
    struct Case {
        std::string text;
        std::string answer;
    };
    // Five sends in all, so a burst of 5 covers them even if the two refused texts count against
    // it.
    const Case cases[] = {
        {"", "Nội dung chat không hợp lệ."},
        {std::string(301, 'a'), "Nội dung chat không hợp lệ."},
        {std::string(300, 'a'), "1"},
        {"hai", "1"},
        {"ba", "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(send(*client, c.text), c.answer) << c.text.size() << " bytes";
    // The allowance is a burst of 5 refilled at one a second; a loaded machine may refill a message
    // or two while these go out, so the burst is shown by a refusal within the next few sends.
    const std::string tooFast = "Bạn chat quá nhanh, vui lòng chờ.";
    auto refusedWithin = [&](int sends) {
        for (int i = 0; i < sends; ++i)
            if (send(*client, "tin " + std::to_string(i)) == tooFast) return true;
        return false;
    };
    EXPECT_TRUE(refusedWithin(10)) << "a sender is rate-limited";
    // The refusal left less than one message of allowance; 1.1 seconds at one a second makes a
    // whole one again.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(send(*client, "một giây sau"), "1") << "the allowance refills";
    EXPECT_TRUE(refusedWithin(10));
    // Called directly because send names the registered group. The allowance has just run out, yet
    // the refusal expected is the group's.
    const auto wrongGroup = client->call("SendMessage", "\"xin chào\",\"OtherGroup\"");
    ASSERT_TRUE(wrongGroup);
    EXPECT_NE(wrongGroup->find("Bạn chưa vào nhóm chat."), std::string::npos);
    const auto badGroup = client->call("RegisterChat", "\"" + std::string(65, 'g') + "\"");
    ASSERT_TRUE(badGroup);
    EXPECT_NE(badGroup->find("Nhóm chat không hợp lệ."), std::string::npos);
}

}  // namespace
