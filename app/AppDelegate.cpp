#include "app/AppDelegate.h"

#include "engine/audio/Audio.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {

void requestContextAttributes(engine::DisplayConfig& config) {
    config.redBits = config.greenBits = config.blueBits = config.alphaBits = 8;
    config.depthBits = 24;
    config.stencilBits = 8;
}

}  // namespace

AppDelegate::AppDelegate(SceneFactory firstScene) : m_firstScene(std::move(firstScene)) {}

engine::DisplayConfig AppDelegate::displaySetup() {
    engine::DisplayConfig config;
    config.viewName = "VNTR";
    config.designSize = {1280, 720};
    config.policy = engine::ResolutionPolicy::ExactFit;
    config.frameInterval = 1.0 / 60.0;
    config.showStats = false;
    config.contentScale = 1.0f;
    requestContextAttributes(config);
    return config;
}

void AppDelegate::initContextAttributes(engine::DisplayConfig& config) {
    requestContextAttributes(config);
}

bool AppDelegate::applicationDidFinishLaunching() {
    auto& director = engine::Director::instance();
    // A host that already made its view keeps its name; otherwise ours is made here.
    engine::DisplayConfig config = displaySetup();
    if (!director.displayConfig().viewName.empty()) config.viewName = director.displayConfig().viewName;
    director.setDisplayConfig(config);
    if (!m_firstScene) return false;
    auto scene = m_firstScene();
    if (!scene) return false;
    director.runWithScene(scene);
    return true;
}

// A game that goes on sounding after the player switched away is wrong, whatever the frame loop
// does, so the sound holds too.
void AppDelegate::applicationDidEnterBackground() {
    engine::Director::instance().stopAnimation();
    engine::Audio::pause();
}

void AppDelegate::applicationWillEnterForeground() {
    engine::Director::instance().startAnimation();
    engine::Audio::resume();
}
