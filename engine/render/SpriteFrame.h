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

    SpriteFrame(std::shared_ptr<Texture> texture, Rect rect, std::string name)
        : m_texture(std::move(texture)), m_rect(rect), m_name(std::move(name)) {}

    const std::shared_ptr<Texture>& getTexture() const { return m_texture; }
    Rect getRect() const { return m_rect; }
    const std::string& getName() const { return m_name; }

    // Whether a rectangle lies in the texture and is not empty.
    static bool fitsIn(const Texture& texture, Rect rect);
    static bool fitsIn(Size texture, Rect rect);

private:
    std::shared_ptr<Texture> m_texture;
    Rect m_rect;
    std::string m_name;
};

}  // namespace engine
