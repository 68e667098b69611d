// The director: the scene stack and the frame step. Main thread only (the rule and its debug check:
// engine/base/MainThread.h).
//
// The frame (step), in this order:
//   1. run the tasks posted to the main queue (network completions and other threads' results);
//   2. fire the due timers of running nodes;
//   3. advance the actions of running nodes;
//   4. apply the scene switches requested during the frame;
//   5. release the nodes removed during the frame.
// The renderer draws the running scene after the step. Timers and actions started during 1 to 3
// take their first step in the next frame: the dt of a frame passed before they existed.
//
// While the animation is stopped (the application is in the background) the step skips 2 and 3:
// virtual time does not pass, so timers and actions pause; the queue still drains so that no
// network completion is lost, and 4 and 5 still happen.
//
// Scene switches asked outside the step (a touch handler, a test) happen at once; asked inside
// it (a task, a timer, an action) they wait for point 4, so every phase of one frame sees the
// same running scene.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/DisplayConfig.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Scheduler.h"

namespace engine {

class Node;
class Scene;

class Director {
public:
    static Director& instance();

    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    // ---- The scene stack. Only the top scene runs; a scene covered by a push leaves the
    // running scene (onExit) and enters it again (onEnter) when it is revealed.
    // Shows the scene: the first one, or in place of the running one, which is released.
    void runWithScene(std::shared_ptr<Scene> scene);
    void pushScene(std::shared_ptr<Scene> scene);
    // The popped scene is released; popping the last one leaves no running scene.
    void popScene();
    // Pops every scene above the first one.
    void popToRootScene();
    std::shared_ptr<Scene> runningScene() const;
    size_t sceneCount() const { return m_scenes.size(); }

    // ---- The frame step: see the order above. Time is in seconds; negative counts as 0.
    void step(double elapsedSeconds);
    void stopAnimation() { m_animating = false; }
    void startAnimation() { m_animating = true; }
    bool isAnimating() const { return m_animating; }
    // Seconds of frame time the steps have advanced timers and actions by since the start or the
    // last reset(): the clock of virtual time, stopped while the animation is.
    double virtualTime() const { return m_virtualTime; }

    void setDisplayConfig(const DisplayConfig& config) { m_displayConfig = config; }
    const DisplayConfig& displayConfig() const { return m_displayConfig; }

    Scheduler& scheduler() { return m_scheduler; }
    ActionManager& actionManager() { return m_actionManager; }

    // Back to a fresh start, so that tests are isolated: the running scene exits, then every
    // scene, timer, action, queued task and listener is dropped, the animation runs again and the
    // display configuration is the default one.
    void reset();

    // Runs in every reset(), for the modules above the scene that keep listeners (touch, events).
    void addResetHandler(std::function<void()> handler);

private:
    friend class Node;

    enum class SceneChange { Run, Push, Pop, PopToRoot };
    struct PendingChange {
        SceneChange change;
        std::shared_ptr<Scene> scene;
    };

    Director() = default;

    void requestSceneChange(SceneChange change, std::shared_ptr<Scene> scene);
    void applySceneChanges();
    void apply(const PendingChange& pending);
    // Keeps a removed node until the release point of the frame step.
    void releaseLater(std::shared_ptr<Node> node);
    void releaseRemovedNodes();

    std::vector<std::shared_ptr<Scene>> m_scenes;
    std::vector<PendingChange> m_pendingChanges;
    std::vector<std::shared_ptr<Node>> m_removedNodes;
    std::vector<std::function<void()>> m_resetHandlers;
    Scheduler m_scheduler;
    ActionManager m_actionManager;
    DisplayConfig m_displayConfig;
    bool m_animating = true;
    double m_virtualTime = 0;
    bool m_inStep = false;
    bool m_applyingSceneChanges = false;
};

}  // namespace engine
