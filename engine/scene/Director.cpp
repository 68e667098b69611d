// Contents
//   1. The frame step
//   2. The scene stack
//   3. Reset
#include "engine/scene/Director.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/base/MainQueue.h"
#include "engine/base/MainThread.h"
#include "engine/scene/Scene.h"

namespace engine {

Director& Director::instance() {
    static Director director;
    return director;
}

// ---- 1. The frame step -------------------------------------------------------------------------------

void Director::step(double elapsedSeconds) {
    VANTOR_ASSERT_MAIN_THREAD();
    if (m_inStep) {
        log("Director::step: called from inside the frame step; ignored");
        return;
    }
    m_inStep = true;
    const double dt = std::max(0.0, elapsedSeconds);

    // The order of the frame is written down in Director.h; keep the two in agreement.
    // What the frame starts counts its time from the frame's end.
    m_scheduler.beginFrame();
    m_actionManager.beginFrame();
    // 1. Tasks from the main queue, even in the background: completions must not be lost.
    MainQueue::instance().drain();
    if (m_animating) {
        m_virtualTime += dt;
        // 2. Timers.
        m_scheduler.tick(dt);
        // 3. Actions.
        m_actionManager.tick(dt);
    }
    m_scheduler.endFrame();
    m_actionManager.endFrame();
    // 4. Scene switches asked during 1-3.
    applySceneChanges();
    // 5. Nodes removed during the frame, scenes popped or replaced included.
    releaseRemovedNodes();

    m_inStep = false;
}

void Director::releaseLater(std::shared_ptr<Node> node) {
    m_removedNodes.push_back(std::move(node));
}

void Director::releaseRemovedNodes() {
    // The destructor of a node subclass may remove other nodes; they go in this release too.
    while (!m_removedNodes.empty()) {
        auto removed = std::move(m_removedNodes);
        m_removedNodes.clear();
        removed.clear();
    }
}

// ---- 2. The scene stack ------------------------------------------------------------------------------

std::shared_ptr<Scene> Director::runningScene() const {
    return m_scenes.empty() ? nullptr : m_scenes.back();
}

void Director::runWithScene(std::shared_ptr<Scene> scene) {
    VANTOR_ASSERT_MAIN_THREAD();
    requestSceneChange(SceneChange::Run, std::move(scene));
}

void Director::pushScene(std::shared_ptr<Scene> scene) {
    VANTOR_ASSERT_MAIN_THREAD();
    requestSceneChange(SceneChange::Push, std::move(scene));
}

void Director::popScene() {
    VANTOR_ASSERT_MAIN_THREAD();
    requestSceneChange(SceneChange::Pop, nullptr);
}

void Director::popToRootScene() {
    VANTOR_ASSERT_MAIN_THREAD();
    requestSceneChange(SceneChange::PopToRoot, nullptr);
}

void Director::requestSceneChange(SceneChange change, std::shared_ptr<Scene> scene) {
    m_pendingChanges.push_back({change, std::move(scene)});
    if (!m_inStep) applySceneChanges();
}

void Director::applySceneChanges() {
    // onEnter and onExit hooks may ask for more switches; they queue behind the current one.
    if (m_applyingSceneChanges) return;
    m_applyingSceneChanges = true;
    for (size_t i = 0; i < m_pendingChanges.size(); ++i) {
        const PendingChange pending = m_pendingChanges[i];
        apply(pending);
    }
    m_pendingChanges.clear();
    m_applyingSceneChanges = false;
}

void Director::apply(const PendingChange& pending) {
    const std::shared_ptr<Scene>& scene = pending.scene;
    if (pending.change == SceneChange::Run || pending.change == SceneChange::Push) {
        if (!scene) {
            log("Director: null scene");
            return;
        }
        if (scene->getParent() || std::find(m_scenes.begin(), m_scenes.end(), scene) != m_scenes.end()) {
            log("Director: the scene is already shown or is a child of a node; create a new scene");
            return;
        }
    }
    const std::shared_ptr<Scene> top = runningScene();
    switch (pending.change) {
        case SceneChange::Run:
            if (top) {
                top->exitTree();
                releaseLater(top);
                m_scenes.pop_back();
            }
            m_scenes.push_back(scene);
            scene->enterTree();
            break;
        case SceneChange::Push:
            if (top) top->exitTree();
            m_scenes.push_back(scene);
            scene->enterTree();
            break;
        case SceneChange::Pop:
            if (!top) {
                log("Director::popScene: no scene to pop");
                return;
            }
            top->exitTree();
            releaseLater(top);
            m_scenes.pop_back();
            if (auto revealed = runningScene()) revealed->enterTree();
            break;
        case SceneChange::PopToRoot:
            if (m_scenes.size() <= 1) return;
            top->exitTree();
            // The covered scenes left the running scene when they were covered.
            for (size_t i = 1; i < m_scenes.size(); ++i)
                releaseLater(m_scenes[i]);
            m_scenes.resize(1);
            m_scenes.front()->enterTree();
            break;
    }
}

// ---- 3. Reset ----------------------------------------------------------------------------------------

void Director::addResetHandler(std::function<void()> handler) {
    if (handler) m_resetHandlers.push_back(std::move(handler));
}

void Director::reset() {
    VANTOR_ASSERT_MAIN_THREAD();
    // First the running scene leaves, while everything its onExit hooks may touch still exists.
    m_pendingChanges.clear();
    if (auto top = runningScene()) top->exitTree();
    m_pendingChanges.clear();
    auto scenes = std::move(m_scenes);
    m_scenes.clear();

    m_scheduler.clear();
    m_actionManager.clear();
    m_virtualTime = 0;
    MainQueue::instance().clear();
    for (const auto& handler : m_resetHandlers)
        handler();

    scenes.clear();
    releaseRemovedNodes();
    m_animating = true;
    m_displayConfig = DisplayConfig{};
}

}  // namespace engine
