/*
 * Tests the bridge that carries named messages to a host backend and brings answers back as named
 * callbacks. An outgoing message goes straight to the installed backend; an answer posted from
 * another thread waits in the main queue until it is drained, and then runs the callback
 * registered under its name. Callbacks can also be called directly, which the tests on groups,
 * replacement and owners use to leave threads out. A name has one callback at a time, and the
 * bridge is shared by the process, so the fixture resets it around each test.
 */
#include "engine/host/Bridge.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/MainQueue.h"
#include "engine/host/RecordingBridgeBackend.h"

namespace engine {
namespace {

using namespace std::chrono_literals;

// A phone host in miniature: it answers "loginFacebook" from a thread of its own, as a phone's
// UI thread would, under the callback name the message carries.
class AnsweringHost : public BridgeBackend {
public:
    // Destroying a std::thread that is still joinable terminates the process, so any thread not
    // yet joined is waited for here.
    ~AnsweringHost() override {
        for (auto& thread : m_threads)
            thread.join();
    }
    void send(const std::string& message, const BridgeValues& values) override {
        // Logged before the filter, so messages that get no answer are recorded as well. The log
        // needs no lock because the answering threads do not touch it.
        sent.push_back({message, values});
        if (message != "loginFacebook") return;
        const std::string callback = valueOf(values, "call").text();
        // The name is captured by value: the message's values are passed by reference and may be
        // gone before the thread gets to run.
        m_threads.emplace_back([callback] {
            Bridge::instance().post(callback, {{"accountId", "77"}, {"accessToken", "t0k"}, {"age", 30}});
        });
    }
    void joinAll() {
        for (auto& thread : m_threads)
            thread.join();
        // Forgets the finished threads; joining one of them again in the destructor would throw.
        m_threads.clear();
    }
    std::vector<RecordingBridgeBackend::Message> sent;

private:
    std::vector<std::thread> m_threads;
};

class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainQueue::instance().clear();
        bridge().removeAllCallbacks();
    }
    void TearDown() override {
        // Callbacks go first because they refer to the test object or its locals. The queue is
        // cleared last, so that answers posted while the backend was being taken out are dropped
        // too.
        bridge().removeAllCallbacks();
        bridge().setBackend(nullptr);
        MainQueue::instance().clear();
    }
    static Bridge& bridge() { return Bridge::instance(); }

    // A callback that appends its name to `calls`.
    void record(const std::string& group, const std::string& name) {
        bridge().addCallback(group, name, [this, name](const BridgeValues&) { calls.push_back(name); });
    }

    std::vector<std::string> calls;
};

TEST_F(BridgeTest, MessageGoesToTheHostAndItsAnswerRunsOnTheMainThreadAtTheNextDrain) {
    auto host = std::make_unique<AnsweringHost>();
    // Ownership moves into the bridge, so this plain pointer is the test's way to look at the
    // host. It is valid as long as that backend stays installed.
    AnsweringHost* hostView = host.get();
    bridge().setBackend(std::move(host));

    std::vector<BridgeValues> received;
    std::thread::id ranOn;
    bridge().addCallback("CShowBalanceSelectors", "onLoginFacebook", [&](const BridgeValues& values) {
        received.push_back(values);
        ranOn = std::this_thread::get_id();
    });

    bridge().send("loginFacebook", {{"call", "onLoginFacebook"}});
    // Once the threads are joined the answer has certainly been posted. The emptiness checked
    // below therefore shows that it waits for the drain, not that the host was slow.
    hostView->joinAll();
    ASSERT_EQ(hostView->sent.size(), 1u);
    EXPECT_EQ(hostView->sent[0].name, "loginFacebook");
    EXPECT_EQ(valueOf(hostView->sent[0].values, "call").text(), "onLoginFacebook");
    EXPECT_TRUE(received.empty()) << "the answer ran before the main thread drained its queue";

    MainQueue::instance().drain();
    ASSERT_EQ(received.size(), 1u);
    // The post came from the host's thread, so a matching id shows that the callback moved to the
    // draining thread.
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(valueOf(received[0], "accountId").text(), "77");
    EXPECT_EQ(valueOf(received[0], "age").integer(), 30);
    EXPECT_EQ(valueOf(received[0], "displayName").text(), "") << "a missing key reads as the empty text";
}

TEST_F(BridgeTest, RemovingAGroupDropsItsCallbacksOnly) {
    // The expected names stand in the order of the calls made below, not in the order of
    // registration.
    struct Case {
        const char* removed;
        std::vector<std::string> stillCalled;
    } cases[] = {
        {"CShowBalanceSelectors", {"onIAPPayment", "onMoved"}},
        {"IAPSelector", {"onLoginFacebook", "onMoved", "onOther"}},
        {"Elsewhere", {"onLoginFacebook", "onIAPPayment", "onOther"}},
        {"NoSuchGroup", {"onLoginFacebook", "onIAPPayment", "onMoved", "onOther"}},
    };
    for (const auto& c : cases) {
        bridge().removeAllCallbacks();
        calls.clear();
        record("CShowBalanceSelectors", "onLoginFacebook");
        record("CShowBalanceSelectors", "onOther");
        record("IAPSelector", "onIAPPayment");
        // Registered again under another group, a name belongs to that group only.
        record("CShowBalanceSelectors", "onMoved");
        record("Elsewhere", "onMoved");
        record("Elsewhere", "onOther");
        // onOther goes from the first group to Elsewhere and back again, and the last registration
        // decides. Removing CShowBalanceSelectors therefore takes onOther, while onMoved, last
        // registered under Elsewhere, survives.
        record("CShowBalanceSelectors", "onOther");

        bridge().removeGroup(c.removed);
        // Names whose callback was removed find nobody and add nothing to the log, so what remains
        // is exactly the set of survivors.
        for (const char* name : {"onLoginFacebook", "onIAPPayment", "onMoved", "onOther"})
            bridge().call(name);
        EXPECT_EQ(calls, c.stillCalled) << "after removing " << c.removed;
    }
}

TEST_F(BridgeTest, RegisteringANameAgainReplacesItSoItRunsOnce) {
    record("CShowBalanceSelectors", "onLoginFacebook");
    record("CShowBalanceSelectors", "onLoginFacebook");
    EXPECT_TRUE(bridge().call("onLoginFacebook"));
    EXPECT_EQ(calls, std::vector<std::string>{"onLoginFacebook"});
    EXPECT_FALSE(bridge().call("onNobody"));
}

TEST_F(BridgeTest, CallbackMayRemoveItsOwnGroupOrReplaceItselfWhileItRuns) {
    // The captured text lives in the callback object: reading it after the removal is a
    // use-after-free unless the bridge keeps the running callback alive.
    auto marker = std::make_shared<std::string>("still here");
    std::vector<std::string> seen;
    // Holding the marker by value makes its reference count show how many of these closures are
    // still alive.
    bridge().addCallback("IAPSelector", "onIAPPayment", [&, marker](const BridgeValues&) {
        bridge().removeGroup("IAPSelector");
        seen.push_back(*marker);
    });
    // The first call runs the original, which logs the marker after putting its successor in
    // place; the second call reaches the successor.
    bridge().addCallback("G", "onReplace", [&, marker](const BridgeValues&) {
        bridge().addCallback("G", "onReplace", [&](const BridgeValues&) { seen.push_back("replacement"); });
        seen.push_back(*marker);
    });

    EXPECT_TRUE(bridge().call("onIAPPayment"));
    EXPECT_FALSE(bridge().call("onIAPPayment"));
    EXPECT_FALSE(bridge().hasCallback("onIAPPayment"));
    EXPECT_TRUE(bridge().call("onReplace"));
    EXPECT_TRUE(bridge().call("onReplace"));
    EXPECT_EQ(seen, (std::vector<std::string>{"still here", "still here", "replacement"}));
    // One closure was removed with its group and the other was replaced, so the local variable
    // must be the last owner left.
    EXPECT_EQ(marker.use_count(), 1) << "removed callbacks were not released";
}

TEST_F(BridgeTest, CallbackOfADeadOwnerIsNeverCalled) {
    auto owner = std::make_shared<int>(1);
    int called = 0;
    // The bridge does not keep the owner alive: the single reset below is enough to kill it, and
    // with it the callback.
    bridge().addCallback(
        "G", "onOwned", [&](const BridgeValues&) { ++called; }, owner);
    EXPECT_TRUE(bridge().hasCallback("onOwned"));
    EXPECT_TRUE(bridge().call("onOwned"));

    owner.reset();
    // A dead owner makes the name count as unregistered at once, without an explicit removal, so
    // call reports false just as it does for an unknown name.
    EXPECT_FALSE(bridge().hasCallback("onOwned"));
    EXPECT_FALSE(bridge().call("onOwned"));
    EXPECT_EQ(called, 1);
}

TEST_F(BridgeTest, MessagesReachTheInstalledBackendInOrder) {
    auto recording = std::make_unique<RecordingBridgeBackend>();
    RecordingBridgeBackend* view = recording.get();
    bridge().setBackend(std::move(recording));
    bridge().send("sendSMS", {{"phoneNumer", "9029"}, {"msg", "NAP 1"}});
    bridge().send("inviteFrinends", {{"call", "onInviteFriends"}, {"logged", true}});
    // Nobody handles it and nothing comes back; the screen carries on.
    bridge().send("openApp");
    // Compares names and values together. The last entry has no values, matching the message that
    // was sent with a name alone.
    EXPECT_EQ(view->messages(), (std::vector<RecordingBridgeBackend::Message>{
                                    {"sendSMS", {{"phoneNumer", "9029"}, {"msg", "NAP 1"}}},
                                    {"inviteFrinends", {{"call", "onInviteFriends"}, {"logged", true}}},
                                    {"openApp", {}},
                                }));
}

}  // namespace
}  // namespace engine
