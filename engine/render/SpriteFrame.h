// One picture of a texture: a rectangle of it with a name (an atlas frame, or a whole file).
// Texture rectangles are in texture pixels from the image's top-left corner, y downwards, as the
// atlas files and the card sheets count them.
#pragma once

#include <memory>
#include <string>

#include "engine/base/Types.h"
#include "engine/render/Texture.h"

namespace engine {

class SpriteFrame {
public:
    // Null when the texture is null or the rectangle is empty or not inside it (logged).
    static std::shared_ptr<SpriteFrame> create(std::shared_ptr<Texture> texture, Rect rect,
                                               const std::string& name = "");
    // The whole image of a file (through the texture cache), named after the file. Null when the
    // file cannot be loaded.
    static std::shared_ptr<SpriteFrame> createFromFile(const std::string& file);

    // A trimmed frame: the picture stored without its clear margins. It shows as a frame of
    // `originalSize` whose picture lies at `offset` from its top-left corner (y downwards).
    // Null when the untrimmed frame does not hold the picture (logged).
    static std::shared_ptr<SpriteFrame> createTrimmed(std::shared_ptr<Texture> texture, Rect rect,
                                                      Vec2 offset, Size originalSize,
                                                      const std::string& name);

    SpriteFrame(std::shared_ptr<Texture> texture, Rect rect, std::string name)
        : m_texture(std::move(texture)), m_rect(rect), m_originalSize(rect.size), m_name(std::move(name)) {}

    const std::shared_ptr<Texture>& getTexture() const { return m_texture; }
    // The stored picture, in texture pixels.
    Rect getRect() const { return m_rect; }
    // Where the picture lies in the whole frame, and the whole frame's size (the rectangle's own
    // for a frame that is not trimmed): a sprite of the frame has the whole size.
    Vec2 getOffset() const { return m_offset; }
    Size getOriginalSize() const { return m_originalSize; }
    // Whether the picture fills the whole frame, so that nine-slices and images may use the rectangle.
    bool isTrimmed() const { return m_offset != Vec2() || m_originalSize != m_rect.size; }
    const std::string& getName() const { return m_name; }

    // Whether a rectangle lies in the texture and is not empty.
    static bool fitsIn(const Texture& texture, Rect rect);
    static bool fitsIn(Size texture, Rect rect);

private:
    std::shared_ptr<Texture> m_texture;
    Rect m_rect;
    Vec2 m_offset;
    Size m_originalSize;
    std::string m_name;
};

}  // namespace engine
