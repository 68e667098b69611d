/*
 * Plays single touches through the process-wide touch dispatcher against small node trees in the
 * running scene. A beginning is offered to listeners from the frontmost node to the rearmost;
 * those that return true are claimers and hear the moves and the end, and a claimer that swallows
 * keeps the beginning from nodes behind it. Listeners write into one log that each test takes and
 * compares. Several tests remove nodes or listeners between or during stages, where neither may be
 * called again, and the last one watches the same flow through an observer.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/event/TouchDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "support/SceneTest.h"

namespace engine {
namespace {

using Log = std::vector<std::string>;

class TouchDispatch : public testsupport::SceneTest {
protected:
    static TouchDispatcher& touches() { return TouchDispatcher::instance(); }

    // A full-screen node NAME under `parent` whose listener writes "NAME began" and so on.
    std::shared_ptr<Node> addNode(Node& parent, const std::string& name, int z, bool claims,
                                  bool swallows = false) {
        auto node = Node::create();
        node->setName(name);
        // Covers the points the tests touch. Nodes created elsewhere without a size hear touches
        // as well, so testing the position is left to the listener.
        node->setContentSize({1280, 720});
        parent.addChild(node, z);
        listen(*node, claims, swallows);
        return node;
    }

    TouchDispatcher::ListenerId listen(Node& node, bool claims, bool swallows) {
        // Copied into each closure, so that the log entries do not depend on the node still being
        // alive.
        const std::string name = node.getName();
        TouchListener listener;
        listener.onBegan = [this, name, claims](const Touch&) {
            log.push_back(name + " began");
            return claims;
        };
        listener.onMoved = [this, name](const Touch&) { log.push_back(name + " moved"); };
        listener.onEnded = [this, name](const Touch&) { log.push_back(name + " ended"); };
        listener.onCancelled = [this, name](const Touch&) { log.push_back(name + " cancelled"); };
        listener.swallow = swallows;
        return touches().addListener(node, std::move(listener));
    }

    void tap() {
        touches().touchBegan({100, 100});
        touches().touchMoved({110, 100});
        touches().touchEnded({120, 100});
    }

    // Leaves an empty log behind, so each assertion sees just what happened since the previous
    // one.
    Log takeLog() { return std::exchange(log, {}); }

    Log log;
};

TEST_F(TouchDispatch, AsksFrontToBackInDrawOrder) {
    // Drawing goes backUnder (-1), back, backTop (5), front, frontToo: children with a negative
    // order come before their parent, the others after it. Touches ask in exactly the reverse
    // order. The 5 of backTop counts among its siblings alone and does not lift it above front,
    // whose order is 1.
    auto back = addNode(*scene, "back", 0, false);
    addNode(*scene, "front", 1, false);
    addNode(*back, "backTop", 5, false);
    addNode(*back, "backUnder", -1, false);
    addNode(*scene, "frontToo", 1, false);  // same z-order, added later: drawn over "front"

    // No listener claims, so the whole tree is asked and the result is false.
    EXPECT_FALSE(touches().touchBegan({100, 100}));
    EXPECT_EQ(takeLog(),
              (Log{"frontToo began", "front began", "backTop began", "back began", "backUnder began"}));
}

struct ClaimCase {
    std::string name;
    bool frontClaims;
    bool frontSwallows;
    bool backClaims;
    Log expected;
    // Found by GoogleTest through argument-dependent lookup; failures then show the case name in
    // place of a dump of the struct.
    friend void PrintTo(const ClaimCase& c, std::ostream* os) { *os << c.name; }
};

class TouchClaims : public TouchDispatch, public ::testing::WithParamInterface<ClaimCase> {};

TEST_P(TouchClaims, OnlyClaimersHearTheRestAndSwallowingHidesTheBeginning) {
    const ClaimCase& c = GetParam();
    addNode(*scene, "back", 0, c.backClaims);
    addNode(*scene, "front", 1, c.frontClaims, c.frontSwallows);
    tap();
    EXPECT_EQ(takeLog(), c.expected);
    // Holds both after a claimed touch has ended and after one that nobody claimed, since the
    // latter never becomes a touch in progress.
    EXPECT_FALSE(touches().isTouching());
}

// In SharedClaim each stage reaches front and then back, so the claimers keep their front-to-back
// order for moves and the end. The names become part of the test names, which is why they are
// plain letters without spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, TouchClaims,
    ::testing::Values(
        ClaimCase{"SwallowingClaim", true, true, true, {"front began", "front moved", "front ended"}},
        ClaimCase{"SharedClaim",
                  true,
                  false,
                  true,
                  {"front began", "back began", "front moved", "back moved", "front ended", "back ended"}},
        // Swallowing takes effect only with a claim.
        ClaimCase{"SwallowerThatDeclines",
                  false,
                  true,
                  true,
                  {"front began", "back began", "back moved", "back ended"}},
        ClaimCase{"NobodyClaims", false, false, false, {"front began", "back began"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(TouchDispatch, TellsClaimersWhereTheTouchIsComingFrom) {
    std::vector<Touch> moves;
    auto node = Node::create();
    scene->addChild(node);
    touches().addListener(*node, {.onBegan = [](const Touch&) { return true; },
                                  .onMoved = [&](const Touch& t) { moves.push_back(t); }});

    touches().touchBegan({10, 10});
    touches().touchMoved({15, 12});
    touches().touchMoved({20, 20});
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[1].location, (Vec2{20, 20}));
    // The previous location is that of the last stage, here the first move at 15,12, while the
    // start stays at 10,10 for the whole touch.
    EXPECT_EQ(moves[1].previousLocation, (Vec2{15, 12}));
    EXPECT_EQ(moves[1].startLocation, (Vec2{10, 10}));
}

TEST_F(TouchDispatch, SkipsNodesThatAreHiddenOrNotInTheRunningScene) {
    addNode(*scene, "shown", 0, false);
    addNode(*scene, "hidden", 0, false)->setVisible(false);
    auto hiddenParent = addNode(*scene, "hiddenParent", 0, false);
    addNode(*hiddenParent, "underHidden", 0, false);
    // The child keeps its own visible flag, so the dispatcher has to take the ancestors into
    // account as well.
    hiddenParent->setVisible(false);
    auto detached = Node::create();
    addNode(*detached, "detached", 0, false);
    auto removed = addNode(*scene, "removed", 0, false);
    removed->removeFromParent();

    auto covered = scene;
    // With a second scene on top, none of the nodes in the covered scene is asked, not even the
    // visible one; popping makes that one reachable again.
    Director::instance().pushScene(Scene::create());
    addNode(*Director::instance().runningScene(), "onTop", 0, false);
    touches().touchBegan({1, 1});
    EXPECT_EQ(takeLog(), (Log{"onTop began"}));

    Director::instance().popScene();
    touches().touchBegan({1, 1});
    EXPECT_EQ(takeLog(), (Log{"shown began"}));
}

// Each callback below runs with other listeners' nodes still to be called; under ASan none of it
// may touch freed memory.
TEST_F(TouchDispatch, ListenersOfNodesRemovedMidTouchAreNotCalled) {
    auto back = addNode(*scene, "back", 0, true);
    std::weak_ptr<Node> weakBack = back;
    auto front = Node::create();
    front->setName("front");
    scene->addChild(front, 1);
    touches().addListener(*front, {.onBegan = [&](const Touch&) {
        log.push_back("front began");
        // Removes a node whose listener has not been asked yet.
        scene->removeChildByName("back");
        return false;
    }});
    // Gives up the test's own reference, so that removal from the scene can drop the last lasting
    // one in the middle of the dispatch.
    back.reset();

    EXPECT_FALSE(touches().touchBegan({1, 1}));
    EXPECT_EQ(takeLog(), (Log{"front began"}));
    // The node is expected to be gone after a frame step, not straight after the dispatch, which
    // leaves the engine free to hold it until then.
    Director::instance().step(0);
    EXPECT_TRUE(weakBack.expired());
    // The removal by name now finds no child, and the listener must cope with that as well.
    tap();
    EXPECT_EQ(takeLog(), (Log{"front began"}));
}

TEST_F(TouchDispatch, AClaimerRemovedDuringTheTouchHearsNoMore) {
    auto claimer = addNode(*scene, "claimer", 0, true);
    EXPECT_TRUE(touches().touchBegan({1, 1}));
    touches().touchMoved({2, 2});
    // From here on the claimer is out of the scene while its touch is still in progress. The move
    // comes before the frame step and the end after it, so both the state just after removal and
    // the state after the step are covered.
    claimer->removeFromParent();
    claimer.reset();
    touches().touchMoved({3, 3});
    Director::instance().step(0);
    touches().touchEnded({4, 4});
    EXPECT_EQ(takeLog(), (Log{"claimer began", "claimer moved"}));
}

TEST_F(TouchDispatch, RemovedListenersAreNotCalledEvenMidDispatch) {
    auto back = addNode(*scene, "back", 0, true);
    // A second listener on the same node; removal by node has to take both of them, not just the
    // first.
    const auto backListener = touches().addListener(*back, {.onBegan = [&](const Touch&) {
        log.push_back("back's second listener began");
        return false;
    }});
    auto front = Node::create();
    scene->addChild(front, 1);
    touches().addListener(*front, {.onBegan = [&](const Touch&) {
        // The front node is asked first, so the two listeners behind it are removed while they are
        // still waiting for this same beginning.
        touches().removeListeners(*back);
        return false;
    }});

    touches().touchBegan({1, 1});
    EXPECT_TRUE(takeLog().empty());
    // The handle is no longer known after the removal by node, so false comes back.
    EXPECT_FALSE(touches().removeListener(backListener));
}

TEST_F(TouchDispatch, ANewBeginningCancelsAnUnfinishedTouch) {
    addNode(*scene, "node", 0, true);
    touches().touchBegan({1, 1});
    // The dispatcher follows one touch at a time. A beginning without an end before it first
    // cancels the old touch for its claimer, then starts over, so a listener never gets two
    // beginnings in a row without a close between them.
    touches().touchBegan({5, 5});
    touches().touchEnded({5, 5});
    EXPECT_EQ(takeLog(), (Log{"node began", "node cancelled", "node began", "node ended"}));
}

// The observer (the desktop's session recorder) hears each touch after its dispatch, and at its
// beginning who claimed it: the frontmost claimer, or nobody.
TEST_F(TouchDispatch, TheObserverHearsEveryStageAndTheFrontmostClaimer) {
    struct Case {
        const char* what;
        bool backClaims, frontClaims;
        // Both nodes claim in the first case and share the touch, yet the observer is told of the
        // front one alone. An unclaimed touch is reported once, at its beginning, as there is
        // nobody to send the moves and the end to.
        Log heard;
    } cases[] = {
        {"the front claims", true, true, {"began front", "moved", "ended"}},
        {"only the back claims", true, false, {"began back", "moved", "ended"}},
        {"nobody claims", false, false, {"began nobody"}},
    };
    for (const auto& c : cases) {
        // Each case gets a layer of its own, so that removing it takes both nodes away and the
        // next case starts with a bare scene.
        auto layer = Node::create();
        scene->addChild(layer);
        addNode(*layer, "back", 0, c.backClaims);
        addNode(*layer, "front", 1, c.frontClaims);
        Log heard;
        touches().setObserver(
            [&heard](TouchDispatcher::Stage stage, Vec2, const std::shared_ptr<Node>& claimer) {
                switch (stage) {
                    case TouchDispatcher::Stage::Began:
                        // The claimer pointer is null when nobody claimed, so it has to be tested
                        // before its name is read.
                        heard.push_back("began " + (claimer ? claimer->getName() : std::string("nobody")));
                        break;
                    case TouchDispatcher::Stage::Moved:
                        heard.push_back("moved");
                        break;
                    case TouchDispatcher::Stage::Ended:
                        heard.push_back("ended");
                        break;
                    case TouchDispatcher::Stage::Cancelled:
                        heard.push_back("cancelled");
                        break;
                }
            });
        tap();
        EXPECT_EQ(heard, c.heard) << c.what;
        // The observer refers to a log that lives for one pass of the loop, so it must be detached
        // before the pass ends.
        touches().setObserver({});
        tap();
        EXPECT_EQ(heard.size(), c.heard.size()) << c.what << ": heard after it was removed";
        layer->removeFromParent();
        // Throws away the listeners' own entries, which this test does not compare.
        takeLog();
    }
}

}  // namespace
}  // namespace engine
