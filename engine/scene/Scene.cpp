/*
 * Makes scenes that take their content size from the director's display configuration at creation.
 */
#include "engine/scene/Scene.h"

#include "engine/scene/Director.h"

namespace engine {

std::shared_ptr<Scene> Scene::create() {
    auto scene = std::make_shared<Scene>();
    scene->setContentSize(Director::instance().displayConfig().designSize);
    return scene;
}

}  // namespace engine
