/*
 * Sends messages to a DesktopHost as the game would and checks the three things that can follow: a
 * log line with secrets masked, a page opened, or an answer through the bridge. The fixture puts
 * recorders in place of the log sink and the URL opener, so a test sends a message and then reads
 * the recorded lines and addresses, and no browser starts. Answers to a login wait in the main
 * queue, so that test must drain it before it looks. The recorders serve the whole process and are
 * taken out after each test.
 */
#include "desktop/DesktopHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/MainQueue.h"
#include "engine/host/Bridge.h"
#include "engine/host/UrlOpener.h"

namespace {

using engine::BridgeValues;

// GoogleTest builds a new fixture for each test, so the host and both records start fresh. The
// recorders capture this object and must be gone before it is destroyed.
class DesktopHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_previousSink = engine::setLogSink([this](const std::string& line) { logged.push_back(line); });
        // Answers true as if the page had opened, but only notes the address.
        engine::UrlOpener::setOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        // An empty function takes the recorder out; unlike the log sink, no earlier opener was
        // kept to put back.
        engine::UrlOpener::setOpener({});
        engine::setLogSink(std::move(m_previousSink));
    }

    // Only the store address is set. The Facebook fields keep their defaults, which the "no
    // identity" case below relies on.
    static BuildSettings storeOnly() {
        BuildSettings settings;
        settings.storeWebHost = "http://127.0.0.1:18082/store/";
        return settings;
    }

    // Constructed before SetUp puts the recorders in, so anything logged by the constructor is not
    // in the record.
    DesktopHost host{storeOnly()};
    std::vector<std::string> logged;
    std::vector<std::string> opened;

private:
    engine::LogSink m_previousSink;
};

// Fixes the format of the log line: values sorted by key whatever order they were given in,
// strings in quotes, numbers and booleans bare. A line break inside a value is written as a
// backslash and n, so that one message stays one line. A hidden value keeps its key, so the log
// still shows that it was sent.
TEST_F(DesktopHostTest, EveryMessageIsOneLogLineWithItsValuesAndSecretsHidden) {
    struct Case {
        const char* message;
        BridgeValues values;
        const char* line;
    } cases[] = {
        {"appTracking",
         {{"eventName", "login"}, {"eventType", 0}, {"value", 0}, {"opt", ""}},
         "host: appTracking {eventName: \"login\", eventType: 0, opt: \"\", value: 0}"},
        {"inviteFrinends",
         {{"call", "onInviteFriends"}, {"logged", true}},
         "host: inviteFrinends {call: \"onInviteFriends\", logged: true}"},
        {"sendSMS",
         {{"phoneNumer", "9029"}, {"msg", "NAP\nVT 1"}},
         "host: sendSMS {msg: \"NAP\\nVT 1\", phoneNumer: \"9029\"}"},
        {"loginResult",
         {{"accessToken", "EAAB-s3cret"},
          {"password", "hunter2"},
          {"cardPin", "1234"},
          {"displayName", "Lan"}},
         "host: loginResult {accessToken: <hidden>, cardPin: <hidden>, displayName: \"Lan\", password: "
         "<hidden>}"},
        {"InitSDKInfo",
         {{"FacebookId", "100000000000001"}, {"IdGA", "UA-1-1"}},
         "host: InitSDKInfo {FacebookId: \"100000000000001\", IdGA: \"UA-1-1\"}"},
    };
    for (const auto& c : cases) {
        logged.clear();
        host.send(c.message, c.values);
        // Stops before the first line is read if there is none; a second line is a failure as
        // well.
        ASSERT_EQ(logged.size(), 1u) << c.message;
        EXPECT_EQ(logged[0], c.line);
    }
}

// Upper and lower case make no difference, but a key counts by the words in it, not by letters
// that happen to follow each other. A plain search for "pin" would also hide spinCount, shipping
// and opinion, and one for "pass" would hide passenger.
TEST_F(DesktopHostTest, KeysThatSuggestASecretAreToldFromLookAlikes) {
    struct Case {
        const char* key;
        bool secret;
    } cases[] = {
        {"password", true},      {"Password", true},      {"newPassword", true}, {"matkhau", true},
        {"accessToken", true},   {"refresh_token", true}, {"TOKEN", true},       {"pin", true},
        {"cardPin", true},       {"PIN", true},           {"pin_code", true},    {"otp", true},
        {"sessionCookie", true}, {"pwd", true},           {"spinCount", false},  {"shipping", false},
        {"passenger", false},    {"call_string", false},  {"marketLink", false}, {"FacebookId", false},
        {"phoneNumer", false},   {"opinion", false},      {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopHost::isSecretKey(c.key), c.secret) << c.key;
}

// The store page is the configured store address followed by apps/details?id= and the encoded
// package: in "a&b=c d" the & becomes %26, the = becomes %3D and the space %20. For openApp the
// marketLink is opened as given and call_string is not used. A message without its value opens
// nothing, nor does an address inside an SMS text.
TEST_F(DesktopHostTest, StoreAndAppMessagesOpenTheirPageAndOthersOpenNothing) {
    struct Case {
        const char* message;
        BridgeValues values;
        std::vector<std::string> opened;
    } cases[] = {
        {"openMarketLink",
         {{"call_string", "com.tavo.vip"}},
         {"http://127.0.0.1:18082/store/apps/details?id=com.tavo.vip"}},
        // The package goes into a query: whatever it holds cannot change the address.
        {"openMarketLink",
         {{"call_string", "a&b=c d"}},
         {"http://127.0.0.1:18082/store/apps/details?id=a%26b%3Dc%20d"}},
        {"openMarketLink", {}, {}},
        {"openApp",
         {{"name", "Tavo Vip"},
          {"call_string", "com.tavo.vip"},
          {"marketLink", "http://127.0.0.1:18082/mobile"}},
         {"http://127.0.0.1:18082/mobile"}},
        {"openApp", {{"name", "Tavo Vip"}}, {}},
        {"sendSMS", {{"phoneNumer", "9029"}, {"msg", "http://not.a.link"}}, {}},
    };
    for (const auto& c : cases) {
        opened.clear();
        host.send(c.message, c.values);
        // Comparing the whole list also catches a page opened twice.
        EXPECT_EQ(opened, c.opened) << c.message;
    }
}

TEST_F(DesktopHostTest, ALaterScreenCanTeachTheHostAMessageThatOpensAPage) {
    // The function only picks the address out of the message's values; opening it stays with the
    // host.
    host.addLinkMessage("openNews",
                        [](const BridgeValues& values) { return engine::valueOf(values, "url").text(); });
    host.send("openNews", {{"url", "http://127.0.0.1:18082/news"}});
    EXPECT_EQ(opened, std::vector<std::string>{"http://127.0.0.1:18082/news"});
}

// Each query parameter is judged by its key and keeps its place, so the empty one in "&&" and a
// flag without a value come through unchanged. A fragment is hidden whole, key included, because a
// login can hand back its token there.
TEST_F(DesktopHostTest, LinksInTheLogHideSecretQueryValuesAndFragments) {
    struct Case {
        const char* url;
        const char* logged;
    } cases[] = {
        {"http://127.0.0.1:18082/store/apps/details?id=com.tavo.vip",
         "http://127.0.0.1:18082/store/apps/details?id=com.tavo.vip"},
        {"http://pay.example/topup?user=lan&token=s3cret&amount=10",
         "http://pay.example/topup?user=lan&token=<hidden>&amount=10"},
        {"http://login.example/done#access_token=s3cret", "http://login.example/done#<hidden>"},
        {"http://a.example/?pin=1&&flag", "http://a.example/?pin=<hidden>&&flag"},
        {"http://a.example/plain", "http://a.example/plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopHost::describeLink(c.url), c.logged);
}

TEST_F(DesktopHostTest, FacebookLoginIsAnsweredAfterTheMessageWithTheTestIdentityOrAsCancelled) {
    BuildSettings withIdentity = storeOnly();
    withIdentity.facebookTestId = "100000000000001";
    withIdentity.facebookTestAccessToken = "desktop-test-token";
    withIdentity.facebookTestName = "Bạn Facebook";
    withIdentity.facebookTestAvatarUrl = "http://127.0.0.1:18082/avatar.png";
    struct Case {
        const char* what;
        BuildSettings settings;
        BridgeValues call;
        const char* callback;
        // Empty values stand for a cancelled login.
        BridgeValues answer;
    } cases[] = {
        {"identity",
         withIdentity,
         {{"call", "onLoginFacebook"}},
         "onLoginFacebook",
         {{"accountId", "100000000000001"},
          {"displayName", "Bạn Facebook"},
          {"urlAvatar", "http://127.0.0.1:18082/avatar.png"},
          {"accessToken", "desktop-test-token"}}},
        {"no identity", storeOnly(), {{"call", "onLoginFacebook"}}, "onLoginFacebook", {}},
        // The answer goes where the message asks; the home screen's name without one.
        {"other callback", withIdentity, {{"call", "onOtherLogin"}}, "onOtherLogin", {}},
        {"no call", storeOnly(), {}, "onLoginFacebook", {}},
    };
    // The third case expects the same identity as the first. Both are picked by index, so a row
    // added above them means changing these numbers.
    cases[2].answer = cases[0].answer;
    for (auto& c : cases) {
        // Every case needs its own settings, so the fixture's host is not used here.
        DesktopHost facebookHost(c.settings);
        std::vector<BridgeValues> answers;
        engine::Bridge::instance().addCallback(
            "CShowBalanceSelectors", c.callback,
            [&](const BridgeValues& values) { answers.push_back(values); });
        logged.clear();
        facebookHost.send("loginFacebook", c.call);
        EXPECT_TRUE(answers.empty()) << c.what << ": a phone answers later, never inside the message";
        // The callback runs inside this call, on the test's own thread.
        engine::MainQueue::instance().drain();
        ASSERT_EQ(answers.size(), 1u) << c.what;
        EXPECT_EQ(answers[0], c.answer) << c.what;
        // Covers the lines of the message and those of the answer, since the log was cleared just
        // before sending.
        for (const auto& line : logged)
            EXPECT_EQ(line.find("desktop-test-token"), std::string::npos) << line;
        // The callback refers to this pass's list, which ends with the pass.
        engine::Bridge::instance().removeAllCallbacks();
    }
}

}  // namespace
