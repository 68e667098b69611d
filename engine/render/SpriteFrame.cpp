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

std::shared_ptr<SpriteFrame> SpriteFrame::createFromFile(const std::string& file) {
    auto texture = TextureCache::instance().addImage(file);
    if (!texture) return nullptr;
    const Size size = texture->getContentSize();
    return std::make_shared<SpriteFrame>(std::move(texture), Rect(0, 0, size.width, size.height), file);
}

bool SpriteFrame::fitsIn(const Texture& texture, Rect rect) {
    return fitsIn(texture.getContentSize(), rect);
}

bool SpriteFrame::fitsIn(Size texture, Rect rect) {
    return rect.size.width > 0 && rect.size.height > 0 && rect.minX() >= 0 && rect.minY() >= 0 &&
           rect.maxX() <= texture.width && rect.maxY() <= texture.height;
}

}  // namespace engine
