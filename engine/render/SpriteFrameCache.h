// The process-wide sprite frames by name, filled from atlas files (docs/atlas-format.md).
// Main thread only. An atlas's frames are known from its file; its texture is decoded when one of
// them is first asked for, and freed with the last sprite that shows one (the next ask decodes it
// again), so that an atlas loaded for a moment costs no memory for the rest of the run.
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

    // Loads an atlas asked for by the name the code uses ("items.plist"). All or nothing: a
    // missing or malformed file or texture, or a frame outside the texture, adds no frame and
    // returns false (logged). Loading a loaded atlas again does nothing and returns true. A frame
    // name that is already known is taken over by the new atlas (logged).
    bool addAtlas(const std::string& name);
    bool isAtlasLoaded(const std::string& name) const { return m_atlases.contains(name); }
    // Removes the frames the atlas added (those another atlas took over stay).
    void removeAtlas(const std::string& name);

    // Adds or replaces a frame under its own name; the cache keeps it.
    void addFrame(std::shared_ptr<SpriteFrame> frame);
    // Null when no frame has the name, or when its atlas's texture cannot be loaded (logged).
    std::shared_ptr<SpriteFrame> getFrame(const std::string& name) const;
    void removeAllFrames();

private:
    SpriteFrameCache() = default;

    // A frame: an atlas's (its texture file and rectangle, and the frame while any sprite holds
    // it) or one added and kept.
    struct Entry {
        std::string atlas;  // empty for a frame added
        std::string texture;
        Rect rect;
        Vec2 offset;  // a trimmed frame's (SpriteFrame.h)
        Size originalSize;
        mutable std::weak_ptr<SpriteFrame> made;
        std::shared_ptr<SpriteFrame> kept;
    };

    std::unordered_map<std::string, Entry> m_frames;
    std::unordered_map<std::string, std::vector<std::string>> m_atlases;  // atlas -> its frame names
};

}  // namespace engine
