// A screen: the root of a node tree that the director shows.
#pragma once

#include <memory>

#include "engine/scene/Node.h"

namespace engine {

class Scene : public Node {
public:
    // Sized to the design size of the director's display.
    static std::shared_ptr<Scene> create();
};

}  // namespace engine
