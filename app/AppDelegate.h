// Start-up of the game inside the engine: the display set-up and the first scene.
#pragma once

#include <functional>
#include <memory>

#include "engine/base/Application.h"

namespace engine {
class Scene;
}

class AppDelegate : public engine::Application {
public:
    using SceneFactory = std::function<std::shared_ptr<engine::Scene>()>;

    // `firstScene` builds the scene run at launch (the home screen).
    explicit AppDelegate(SceneFactory firstScene);

    void initContextAttributes(engine::DisplayConfig& config) override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // The display set-up the game asks for, as applied at launch.
    static engine::DisplayConfig displaySetup();

private:
    SceneFactory m_firstScene;
};
