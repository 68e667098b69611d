/*
 * Resolves a picture name to a frame at load time and draws that frame later onto any rectangle.
 * Drawing goes through a sprite or a nine-slice node, each created when first needed and reused
 * from then on. The grey version is also made on the first grey draw, and each load drops it.
 */
#include "engine/ui/ImagePart.h"

#include "engine/base/Log.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/ui/DrawPart.h"
#include "engine/ui/GreyTextures.h"

namespace engine::ui {

bool ImagePart::load(const std::string& name, ImageSource source) {
    m_name = name;
    m_source = source;
    m_frame.reset();
    // A grey copy of the previous picture, if kept, would still be shown whenever the widget is
    // dimmed.
    m_greyFrame.reset();
    if (name.empty()) return true;
    if (source == ImageSource::File) {
        m_frame = SpriteFrame::createFromFile(name);  // logs when it cannot
    } else {
        m_frame = SpriteFrameCache::instance().getFrame(name);
        if (!m_frame) log("ui: no sprite frame \"%s\"; load its atlas before the widget", name.c_str());
    }
    return m_frame != nullptr;
}

void ImagePart::clear() {
    load("", ImageSource::File);
}

Size ImagePart::getSize() const {
    return m_frame ? m_frame->getRect().size : Size();
}

void ImagePart::setSliced(bool sliced, Rect capInsets) {
    m_sliced = sliced;
    m_capInsets = capInsets;
}

const std::shared_ptr<SpriteFrame>& ImagePart::frameFor(bool grey) const {
    if (!grey || !m_frame) return m_frame;
    if (!m_greyFrame) {
        const Rect rect = m_frame->getRect();
        auto texture = GreyTextures::of(m_frame->getTexture(), rect);
        // The grey texture holds just the cut-out part, so its frame starts at the corner: a frame
        // at (32, 16) of 64 by 64 becomes (0, 0) of 64 by 64.
        m_greyFrame = SpriteFrame::create(std::move(texture), Rect(0, 0, rect.size.width, rect.size.height),
                                          m_frame->getName());
    }
    // A picture that could not be greyed shows in colour rather than not at all.
    return m_greyFrame ? m_greyFrame : m_frame;
}

void ImagePart::draw(RenderContext& context, const Affine& ownerToWorld, const Rect& target, Color4B tint,
                     bool grey) const {
    const std::shared_ptr<SpriteFrame>& frame = frameFor(grey);
    if (!frame || target.size.width <= 0 || target.size.height <= 0) return;
    Node* part = nullptr;
    if (m_sliced) {
        if (!m_slice) m_slice = std::make_shared<NineSlice>();
        // The frame changes after a load and when the look switches between colour and grey;
        // otherwise the node keeps the one it has.
        if (m_slice->getSpriteFrame() != frame) m_slice->setSpriteFrame(frame);
        m_slice->setCapInsets(m_capInsets);
        part = m_slice.get();
    } else {
        if (!m_sprite) m_sprite = Sprite::create();
        if (m_sprite->getTexture() != frame->getTexture() || m_sprite->getTextureRect() != frame->getRect()) {
            m_sprite->setSpriteFrame(frame);
        }
        part = m_sprite.get();
    }
    part->setAnchorPoint({0, 0});
    part->setPosition(target.origin);
    part->setContentSize(target.size);
    drawPart(*part, context, ownerToWorld, tint);
}

}  // namespace engine::ui
