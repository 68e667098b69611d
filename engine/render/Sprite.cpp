/*
 * Shows a texture, or a rectangle of one, as a node's picture. The setters for a texture, file,
 * frame or frame name end in show, which replaces the whole picture state; showFrame then adds the
 * trimming of an atlas frame on top. setTextureRect narrows the picture already held, so a texture
 * has to be set first. Nothing is drawn until draw maps the rectangle into the content size, which
 * may have been changed since.
 */
#include "engine/render/Sprite.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/render/RenderContext.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

namespace engine {

std::shared_ptr<Sprite> Sprite::create() {
    return std::make_shared<Sprite>();
}

std::shared_ptr<Sprite> Sprite::create(const std::string& file) {
    auto sprite = create();
    sprite->setTexture(file);
    return sprite;
}

std::shared_ptr<Sprite> Sprite::createWithFrameName(const std::string& frameName) {
    auto sprite = create();
    sprite->setDisplayFrameName(frameName);
    return sprite;
}

std::shared_ptr<Sprite> Sprite::createWithSpriteFrame(std::shared_ptr<SpriteFrame> frame) {
    auto sprite = create();
    sprite->setSpriteFrame(std::move(frame));
    return sprite;
}

std::shared_ptr<Sprite> Sprite::createWithTexture(std::shared_ptr<Texture> texture) {
    auto sprite = create();
    sprite->setTexture(std::move(texture));
    return sprite;
}

// The order matters: setTextureRect clamps to the texture already held. With a null texture both
// calls log and the sprite stays empty.
std::shared_ptr<Sprite> Sprite::createWithTexture(std::shared_ptr<Texture> texture, Rect rect) {
    auto sprite = create();
    sprite->setTexture(std::move(texture));
    sprite->setTextureRect(rect);
    return sprite;
}

Sprite::Sprite() {
    setAnchorPoint({0.5f, 0.5f});
}

void Sprite::setTexture(std::shared_ptr<Texture> texture) {
    if (!texture) {
        log("Sprite::setTexture: null texture; the sprite is empty");
        show(nullptr, {}, "");
        return;
    }
    // Read before the move below, since arguments may be evaluated in any order and the texture
    // could already be gone.
    const Size size = texture->getContentSize();
    show(std::move(texture), Rect(0, 0, size.width, size.height), "");
}

void Sprite::setTexture(const std::string& file) {
    auto texture = TextureCache::instance().addImage(file);
    if (!texture) {
        show(nullptr, {}, file);  // the cache logged why
        return;
    }
    const Size size = texture->getContentSize();
    show(std::move(texture), Rect(0, 0, size.width, size.height), file);
}

void Sprite::setSpriteFrame(std::shared_ptr<SpriteFrame> frame) {
    if (!frame) {
        log("Sprite::setSpriteFrame: null frame; the sprite is empty");
        show(nullptr, {}, "");
        return;
    }
    showFrame(*frame, frame->getName());
}

void Sprite::setDisplayFrameName(const std::string& frameName) {
    auto frame = SpriteFrameCache::instance().getFrame(frameName);
    if (!frame) {
        log("Sprite: no sprite frame \"%s\"; is its atlas loaded?", frameName.c_str());
        // The wanted name is kept although nothing is shown, so getDisplayFrameName still answers
        // with it.
        show(nullptr, {}, frameName);
        return;
    }
    showFrame(*frame, frameName);
}

void Sprite::setTextureRect(Rect rect) {
    if (!m_texture) {
        log("Sprite::setTextureRect: the sprite has no texture");
        return;
    }
    const Size size = m_texture->getContentSize();
    const float x0 = std::clamp(rect.minX(), 0.0f, size.width);
    const float y0 = std::clamp(rect.minY(), 0.0f, size.height);
    // The lower bound is x0, so the width cannot turn negative. In a 100x100 texture, (80, 90
    // 40x20) becomes (80, 90 20x10); one wholly to the right gets width 0, which draw skips.
    const float x1 = std::clamp(rect.maxX(), x0, size.width);
    const float y1 = std::clamp(rect.maxY(), y0, size.height);
    m_rect = Rect(x0, y0, x1 - x0, y1 - y0);
    m_trimOffset = Vec2();
    m_untrimmedSize = m_rect.size;
    markDrawChanged();
    setContentSize(m_rect.size);
}

void Sprite::show(std::shared_ptr<Texture> texture, Rect rect, std::string name) {
    m_texture = std::move(texture);
    m_rect = rect;
    m_trimOffset = Vec2();
    m_untrimmedSize = rect.size;
    m_frameName = std::move(name);
    markDrawChanged();
    setContentSize(rect.size);
}

// show comes first because it resets the trimming to that of an untrimmed picture; the offset and
// whole size must be set after it. The content size ends as the whole frame's, margins included.
void Sprite::showFrame(const SpriteFrame& frame, std::string name) {
    show(frame.getTexture(), frame.getRect(), std::move(name));
    m_trimOffset = frame.getOffset();
    m_untrimmedSize = frame.getOriginalSize();
    setContentSize(m_untrimmedSize);
}

void Sprite::draw(RenderContext& context, const Affine& toWorld) {
    if (!m_texture || m_rect.size.width <= 0 || m_rect.size.height <= 0) return;
    const Size size = getContentSize();
    // A trimmed picture lands where it lay in the whole frame, stretched with it; content space
    // has y up, the offset counts from the frame's top-left corner.
    const float scaleX = size.width / m_untrimmedSize.width;
    const float scaleY = size.height / m_untrimmedSize.height;
    // Example: a 40x20 picture at (10, 5) in a 100x50 frame, content size 200x100. Both scales are
    // 2, so the target is x 20, y (50 - 5 - 20) * 2 = 50, size 80x40.
    const Rect target(m_trimOffset.x * scaleX,
                      (m_untrimmedSize.height - m_trimOffset.y - m_rect.size.height) * scaleY,
                      m_rect.size.width * scaleX, m_rect.size.height * scaleY);
    context.drawTexture(*m_texture, m_rect, toWorld, target,
                        RenderContext::tintOf(getDisplayedColor(), getDisplayedOpacity()));
}

}  // namespace engine
