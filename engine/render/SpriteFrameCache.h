// The process-wide sprite frames by name, filled from atlas files (docs/atlas-format.md).
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/SpriteFrame.h"

namespace engine {

class SpriteFrameCache {
public:
    static SpriteFrameCache& instance();

    SpriteFrameCache(const SpriteFrameCache&) = delete;
    SpriteFrameCache& operator=(const SpriteFrameCache&) = delete;

    // Loads an atlas asked for by the name the code uses ("items.plist"), with its texture. All
    // or nothing: a missing or malformed file, or a frame outside the texture, adds no frame and
    // returns false (logged). Loading a loaded atlas again does nothing and returns true. A frame
    // name that is already known is taken over by the new atlas (logged).
    bool addAtlas(const std::string& name);
    bool isAtlasLoaded(const std::string& name) const { return m_atlases.contains(name); }
    // Removes the frames the atlas added (those another atlas took over stay).
    void removeAtlas(const std::string& name);

    // Adds or replaces a frame under its own name.
    void addFrame(std::shared_ptr<SpriteFrame> frame);
    // Null when no frame has the name.
    std::shared_ptr<SpriteFrame> getFrame(const std::string& name) const;
    void removeAllFrames();

private:
    SpriteFrameCache() = default;

    std::unordered_map<std::string, std::shared_ptr<SpriteFrame>> m_frames;
    std::unordered_map<std::string, std::vector<std::shared_ptr<SpriteFrame>>> m_atlases;
};

}  // namespace engine
