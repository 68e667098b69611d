// Any layout text: the loader builds a tree or refuses the text, and the tree it builds runs a frame
// in a scene and leaves it again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/LayoutLoader.h"

namespace {

// Every widget below `node`; a tree deeper than the loader allows is a fault of the loader.
size_t countWidgets(const engine::Node& node, int depth) {
    if (depth > 200) std::abort();
    size_t count = 1;
    for (const auto& child : node.getChildren())
        count += countWidgets(*child, depth + 1);
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The loader explains every refusal in the log; thousands of lines a second say nothing here.
    engine::setLogSink([](const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto root = engine::ui::LayoutLoader::loadFromText(text, "fuzz.csb");
    if (!root) return 0;
    countWidgets(*root, 0);
    auto& director = engine::Director::instance();
    director.reset();
    auto scene = engine::Scene::create();
    director.runWithScene(scene);
    scene->addChild(root);
    director.step(1.0 / 60.0);
    root->removeFromParent();
    director.reset();
    return 0;
}
