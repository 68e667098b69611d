// A frame animation: named frames shown in turn, each for the same time.
#pragma once

#include <string>
#include <vector>

namespace engine {

struct Animation {
    std::vector<std::string> frameNames;
    double delayPerFrame = 0.1;  // seconds each frame is shown
    unsigned loops = 1;          // times the frames are played in one run; 0 counts as 1
    // Show again, at the end, the frame that was shown before the animation started.
    bool restoreOriginalFrame = false;

    double getDuration() const;
};

}  // namespace engine
