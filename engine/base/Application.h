// The hooks through which the platform layer (desktop program, phone host) drives a game.
#pragma once

#include "engine/base/DisplayConfig.h"

namespace engine {

class Application {
public:
    virtual ~Application() = default;

    // Before the rendering context exists: the game states the context attributes it needs.
    virtual void initContextAttributes(DisplayConfig& config) = 0;

    // The platform is ready: the game applies its display set-up and runs its first scene.
    // Returns false when the game cannot start.
    virtual bool applicationDidFinishLaunching() = 0;

    // The application went to the background / came back: the frame loop stops and restarts.
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
};

}  // namespace engine
