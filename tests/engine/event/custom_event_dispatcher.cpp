/*
 * Drives the process-wide event dispatcher through registration, dispatch and removal, mostly with
 * changes made while a dispatch is under way. Listeners append to one call log, and comparing that
 * log with an expected list proves both who was called and in what order. The rules that emerge
 * are that removal takes effect at once, addition takes effect from the next dispatch, and a
 * listener tied to an owner stops being called when that owner dies. Owners are held weakly
 * between calls but kept alive while their listener runs.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/event/EventDispatcher.h"

namespace engine {
namespace {

// The dispatcher outlives each test while recorded listeners capture the fixture, so leaving them
// registered would let a later dispatch write into a destroyed object. Clearing beforehand also
// drops anything left by other suites.
class CustomEventDispatcher : public ::testing::Test {
protected:
    void SetUp() override { dispatcher().removeAllListeners(); }
    void TearDown() override { dispatcher().removeAllListeners(); }

    static EventDispatcher& dispatcher() { return EventDispatcher::instance(); }

    // A listener that appends "label:data" to the call log.
    EventDispatcher::ListenerId record(const std::string& name, const std::string& label,
                                       std::weak_ptr<const void> owner = {}) {
        // An empty owner means the listener is tied to nobody and stays until it is removed. That
        // differs from a pointer whose object has already died, which a later test passes in.
        return dispatcher().addCustomEventListener(
            name,
            [this, label](const CustomEvent& e) { calls.push_back(label + ":" + std::string(e.data())); },
            std::move(owner));
    }

    std::vector<std::string> calls;
};

TEST_F(CustomEventDispatcher, CallsListenersOfTheNameInOrderOfAddition) {
    record("A", "first");
    record("B", "other");
    record("A", "second");
    dispatcher().addCustomEventListener(
        "A", [this](const CustomEvent& e) { calls.push_back(std::string(e.name())); });

    dispatcher().dispatchCustomEvent("A", "1");
    // Dispatching a name without listeners does nothing, and it does not create an entry that
    // would disturb the counts below.
    dispatcher().dispatchCustomEvent("nobody listens", "x");

    EXPECT_EQ(calls, (std::vector<std::string>{"first:1", "second:1", "A"}));
    EXPECT_EQ(dispatcher().listenerCount("A"), 3u);
    EXPECT_EQ(dispatcher().listenerCount("B"), 1u);
}

TEST_F(CustomEventDispatcher, OneShotHandlerThatRemovesItsNameRunsOnce) {
    int received = 0;
    auto oneShot = [&](const CustomEvent&) {
        // This also takes out "later", which is still waiting in the same dispatch, so the call
        // log stays empty and the second dispatch finds no listener at all.
        dispatcher().removeCustomEventListeners("EventLogin");
        ++received;
    };
    dispatcher().addCustomEventListener("EventLogin", oneShot);
    record("EventLogin", "later");

    dispatcher().dispatchCustomEvent("EventLogin", "1");
    dispatcher().dispatchCustomEvent("EventLogin", "1");

    EXPECT_EQ(received, 1);
    EXPECT_TRUE(calls.empty()) << "a listener removed by an earlier one was still called";
    EXPECT_EQ(dispatcher().listenerCount("EventLogin"), 0u);
}

// Each way of removing the second of three listeners from inside the first one.
TEST_F(CustomEventDispatcher, ListenerRemovedMidDispatchIsNotCalledAfterwards) {
    struct Case {
        const char* what;
        // Receives the handle of the second listener; the removals by name and of everything
        // ignore it.
        std::function<void(EventDispatcher::ListenerId second)> remove;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"by handle", [](auto id) { EXPECT_TRUE(dispatcher().removeListener(id)); }, {"first:x", "third:x"}},
        {"by name", [](auto) { dispatcher().removeCustomEventListeners("E"); }, {"first:x"}},
        {"all", [](auto) { dispatcher().removeAllListeners(); }, {"first:x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dispatcher().removeAllListeners();
        calls.clear();
        // Captured by reference because the first listener must be registered before the second
        // one has a handle. The value is filled in below, before the dispatch reads it.
        EventDispatcher::ListenerId second = 0;
        dispatcher().addCustomEventListener("E", [&](const CustomEvent& e) {
            calls.push_back("first:" + std::string(e.data()));
            c.remove(second);
        });
        second = record("E", "second");
        record("E", "third");

        // Removing by handle skips just the second listener and gives first, third. The two
        // broader removals also take the third, and the first one itself while it is running.
        dispatcher().dispatchCustomEvent("E", "x");
        EXPECT_EQ(calls, c.expected);
    }
}

// A screen taking back its own listener of a shared name leaves every other one of that name.
TEST_F(CustomEventDispatcher, RemovingByOwnerTakesOnlyThatOwnersListenersOfTheName) {
    auto screen = std::make_shared<int>(1);
    auto other = std::make_shared<int>(2);
    record("Balance", "screen", screen);
    record("Balance", "screen again", screen);
    record("Balance", "other", other);
    record("Balance", "nobody's");
    record("Login", "screen's login", screen);

    // Takes "screen" and "screen again" but leaves the same owner's Login listener, because name
    // and owner must both match. Balance keeps two listeners: other's and nobody's.
    dispatcher().removeCustomEventListeners("Balance", screen);
    dispatcher().removeCustomEventListeners("Balance", std::weak_ptr<const void>());  // no owner: nothing
    dispatcher().dispatchCustomEvent("Balance", "5");
    dispatcher().dispatchCustomEvent("Login", "1");

    EXPECT_EQ(calls, (std::vector<std::string>{"other:5", "nobody's:5", "screen's login:1"}));
    EXPECT_EQ(dispatcher().listenerCount("Balance"), 2u);

    // From inside its own listener, and after the owner is gone (the listener is still registered).
    calls.clear();
    // Registered last, so for "6" both recorded listeners have already run when it removes those
    // of its owner, itself included. For "7" just the ownerless one is left.
    dispatcher().addCustomEventListener(
        "Balance", [&](const CustomEvent&) { dispatcher().removeCustomEventListeners("Balance", other); },
        std::weak_ptr<const void>(other));
    // Taken before the reset, so that an owner that no longer exists can still be named in the
    // removal.
    const std::weak_ptr<const void> gone = screen;
    screen.reset();
    dispatcher().removeCustomEventListeners("Login", gone);
    dispatcher().dispatchCustomEvent("Balance", "6");
    dispatcher().dispatchCustomEvent("Balance", "7");
    dispatcher().dispatchCustomEvent("Login", "2");
    EXPECT_EQ(calls, (std::vector<std::string>{"other:6", "nobody's:6", "nobody's:7"}));
}

TEST_F(CustomEventDispatcher, ListenerMayRemoveItselfWhileRunning) {
    // The closure needs a handle that exists only once registration has returned, hence the
    // variable captured by reference.
    EventDispatcher::ListenerId self = 0;
    std::string seenAfterRemoval;
    self = dispatcher().addCustomEventListener("E", [&](const CustomEvent& e) {
        dispatcher().removeListener(self);
        seenAfterRemoval = std::string(e.data());  // the event and this closure are still valid
    });
    record("E", "next");

    dispatcher().dispatchCustomEvent("E", "payload");
    dispatcher().dispatchCustomEvent("E", "again");

    EXPECT_EQ(seenAfterRemoval, "payload");
    EXPECT_EQ(calls, (std::vector<std::string>{"next:payload", "next:again"}));
    // The handle was used up inside the listener; removing it a second time reports false and has
    // no other effect.
    EXPECT_FALSE(dispatcher().removeListener(self));
}

TEST_F(CustomEventDispatcher, ListenerAddedDuringDispatchWaitsForTheNextOne) {
    // The log is empty just on the first call, so one listener is added. Dispatch "1" logs adder
    // alone; dispatch "2" logs adder, then added:2. Calling new listeners in the running dispatch
    // could go on without end if each added another.
    dispatcher().addCustomEventListener("E", [&](const CustomEvent&) {
        if (calls.empty()) record("E", "added");
        calls.push_back("adder");
    });

    dispatcher().dispatchCustomEvent("E", "1");
    EXPECT_EQ(calls, (std::vector<std::string>{"adder"}));
    dispatcher().dispatchCustomEvent("E", "2");
    EXPECT_EQ(calls, (std::vector<std::string>{"adder", "adder", "added:2"}));
}

TEST_F(CustomEventDispatcher, NestedDispatchDeliversInnerEventsFirst) {
    // A nested dispatch runs to its end before the outer one goes on. With "1" the listener logs
    // outer:1, triggers inner, then dispatches outer again with "2", which reaches outer-last
    // before the first round does. The test on the data stops the recursion at the second level.
    dispatcher().addCustomEventListener("outer", [&](const CustomEvent& e) {
        calls.push_back("outer:" + std::string(e.data()));
        dispatcher().dispatchCustomEvent("inner", "from outer");
        if (e.data() == "1") dispatcher().dispatchCustomEvent("outer", "2");
    });
    record("inner", "inner");
    record("outer", "outer-last");

    dispatcher().dispatchCustomEvent("outer", "1");

    EXPECT_EQ(calls, (std::vector<std::string>{"outer:1", "inner:from outer", "outer:2", "inner:from outer",
                                               "outer-last:2", "outer-last:1"}));
}

TEST_F(CustomEventDispatcher, ListenerOfADestroyedOwnerIsNeverCalled) {
    auto owner = std::make_shared<int>(0);
    auto doomed = std::make_shared<int>(0);
    record("E", "owned", owner);
    // The first listener destroys the owner of the third during the same dispatch.
    dispatcher().addCustomEventListener("E", [&](const CustomEvent&) { doomed.reset(); });
    // The dispatcher gets a weak pointer, so the reset in the listener before this one really
    // destroys the owner, and this listener must be skipped though it was registered when the
    // dispatch began.
    record("E", "doomed", doomed);
    auto dead = std::make_shared<int>(0);
    std::weak_ptr<const void> deadAlready = dead;
    dead.reset();
    record("E", "dead before adding", deadAlready);
    // The listener whose owner was dead on arrival is not counted: owned, the ownerless one and
    // doomed make three.
    EXPECT_EQ(dispatcher().listenerCount("E"), 3u);

    dispatcher().dispatchCustomEvent("E", "1");
    EXPECT_EQ(calls, (std::vector<std::string>{"owned:1"}));

    owner.reset();
    // Both owned listeners have lost their owners by now, which leaves the ownerless one.
    EXPECT_EQ(dispatcher().listenerCount("E"), 1u);
    dispatcher().dispatchCustomEvent("E", "2");
    EXPECT_EQ(calls, (std::vector<std::string>{"owned:1"}));
}

TEST_F(CustomEventDispatcher, OwnerStaysAliveWhileItsListenerRuns) {
    struct Owner {
        explicit Owner(bool* destroyed) : destroyed(destroyed) {}
        ~Owner() { *destroyed = true; }
        bool* destroyed;
    };
    bool destroyed = false;
    auto owner = std::make_shared<Owner>(&destroyed);
    // Starts as true so that a listener that never ran fails the test instead of passing it by
    // accident.
    bool destroyedDuringCall = true;
    dispatcher().addCustomEventListener(
        "E",
        [&](const CustomEvent&) {
            // Drops the last reference held by the test. The object survives to the end of the
            // call because the dispatcher holds one of its own for that time, and it is destroyed
            // once the dispatch has let go.
            owner.reset();  // e.g. the handler closes its own screen
            destroyedDuringCall = destroyed;
        },
        owner);

    dispatcher().dispatchCustomEvent("E");

    EXPECT_FALSE(destroyedDuringCall);
    EXPECT_TRUE(destroyed);
}

// A callback's captures may remove listeners from their destructors; removing the callback must
// not leave the dispatcher walking tables it is changing (ASan reports it if it does).
TEST_F(CustomEventDispatcher, CaptureWhoseDestructorRemovesListenersIsSafeToDrop) {
    // Calls back into the dispatcher from a destructor, at the very moment the dispatcher lets go
    // of the callback that holds it.
    struct RemovesOnDestruction {
        explicit RemovesOnDestruction(EventDispatcher::ListenerId other) : other(other) {}
        EventDispatcher::ListenerId other;
        ~RemovesOnDestruction() {
            dispatcher().removeListener(other);
            dispatcher().removeCustomEventListeners("B");
        }
    };
    // The last entry removes nothing by hand: the owner is already dead, and the dispatch has to
    // discard the listener on its own.
    const std::vector<std::pair<const char*, std::function<void(EventDispatcher::ListenerId)>>> removals = {
        {"by handle", [](auto id) { dispatcher().removeListener(id); }},
        {"by name", [](auto) { dispatcher().removeCustomEventListeners("A"); }},
        {"all", [](auto) { dispatcher().removeAllListeners(); }},
        {"owner gone, then dispatch", [](auto) { dispatcher().dispatchCustomEvent("A"); }},
    };
    for (const auto& [what, remove] : removals) {
        SCOPED_TRACE(what);
        dispatcher().removeAllListeners();
        auto owner = std::make_shared<int>(0);
        const auto other = record("A", "other");
        record("B", "b");
        // Held by a shared pointer because a std::function needs a copyable closure. It is moved
        // into the capture, so no local reference remains and the destructor runs when the
        // dispatcher's last copy of the callback goes.
        auto capture = std::make_shared<RemovesOnDestruction>(other);
        const auto id = dispatcher().addCustomEventListener(
            "A", [capture = std::move(capture)](const CustomEvent&) {}, owner);
        // Must come after the registration, or the listener would have been dead on arrival and
        // never held by the dispatcher in the way the test needs.
        owner.reset();

        remove(id);
        // Even when one handle is removed, both names end up empty: the capture's destructor takes
        // the other listener of A and everything under B.
        EXPECT_EQ(dispatcher().listenerCount("A"), 0u);
        EXPECT_EQ(dispatcher().listenerCount("B"), 0u);
    }
}

}  // namespace
}  // namespace engine
