/*
 * Builds named pictures of textures and refuses those whose rectangle does not fit. createTrimmed
 * checks the picture against its whole frame, then leaves the texture checks to create, so a bad
 * frame comes back as null. createFromFile takes the full image and needs no rectangle check.
 */
#include "engine/render/SpriteFrame.h"

#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"

namespace engine {

std::shared_ptr<SpriteFrame> SpriteFrame::create(std::shared_ptr<Texture> texture, Rect rect,
                                                 const std::string& name) {
    if (!texture) {
        log("SpriteFrame \"%s\": no texture", name.c_str());
        return nullptr;
    }
    if (!fitsIn(*texture, rect)) {
        log("SpriteFrame \"%s\": rectangle (%g, %g %gx%g) is empty or outside the %dx%d texture",
            name.c_str(), rect.origin.x, rect.origin.y, rect.size.width, rect.size.height,
            texture->getPixelsWide(), texture->getPixelsHigh());
        return nullptr;
    }
    return std::make_shared<SpriteFrame>(std::move(texture), rect, name);
}

std::shared_ptr<SpriteFrame> SpriteFrame::createTrimmed(std::shared_ptr<Texture> texture, Rect rect,
                                                        Vec2 offset, Size originalSize,
                                                        const std::string& name) {
    // A picture may touch the frame's edges. An empty rectangle can pass here; create refuses it
    // below.
    if (offset.x < 0 || offset.y < 0 || offset.x + rect.size.width > originalSize.width ||
        offset.y + rect.size.height > originalSize.height) {
        log("SpriteFrame \"%s\": its %gx%g picture at (%g, %g) is not inside its %gx%g frame", name.c_str(),
            rect.size.width, rect.size.height, offset.x, offset.y, originalSize.width, originalSize.height);
        return nullptr;
    }
    auto frame = create(std::move(texture), rect, name);
    if (!frame) return nullptr;
    // The constructor set the whole size to the rectangle's own, so the trimming is written over
    // it afterwards.
    frame->m_offset = offset;
    frame->m_originalSize = originalSize;
    return frame;
}

std::shared_ptr<SpriteFrame> SpriteFrame::createFromFile(const std::string& file) {
    auto texture = TextureCache::instance().addImage(file);
    if (!texture) return nullptr;
    const Size size = texture->getContentSize();
    return std::make_shared<SpriteFrame>(std::move(texture), Rect(0, 0, size.width, size.height), file);
}

bool SpriteFrame::fitsIn(const Texture& texture, Rect rect) {
    return fitsIn(texture.getContentSize(), rect);
}

// Works on a bare size, so an atlas can be checked before its texture is decoded. The far edge is
// inclusive: in a texture 64 wide, x 48 with width 16 fits and width 17 does not.
bool SpriteFrame::fitsIn(Size texture, Rect rect) {
    return rect.size.width > 0 && rect.size.height > 0 && rect.minX() >= 0 && rect.minY() >= 0 &&
           rect.maxX() <= texture.width && rect.maxY() <= texture.height;
}

}  // namespace engine
