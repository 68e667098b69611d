// What Animate needs of its target: a node that shows one named frame at a time (a sprite).
#pragma once

#include <string>

namespace engine {

class FrameTarget {
public:
    virtual ~FrameTarget() = default;
    virtual void setDisplayFrameName(const std::string& frameName) = 0;
    virtual std::string getDisplayFrameName() const = 0;
};

}  // namespace engine
