// The display set-up a game asks of the engine at launch.
#pragma once

#include <string>

#include "engine/base/Types.h"

namespace engine {

enum class ResolutionPolicy {
    ExactFit,  // the design area is stretched to fill the screen; aspect ratio not kept
    ShowAll,   // letter-boxed, aspect ratio kept
};

struct DisplayConfig {
    std::string viewName;
    Size designSize{1280, 720};
    ResolutionPolicy policy = ResolutionPolicy::ExactFit;
    double frameInterval = 1.0 / 60.0;
    bool showStats = false;
    float contentScale = 1.0f;
    // Rendering-context attributes asked for before the context exists.
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8, depthBits = 24, stencilBits = 8;
};

}  // namespace engine
