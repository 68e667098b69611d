/*
 * Stores a panel's background and draws it afresh from the current content size, colour first and
 * image over it. The setters mark the drawing as changed before they store the new value.
 */
#include "engine/ui/Panel.h"

#include "engine/ui/DrawPart.h"
#include "engine/ui/Greyed.h"

namespace engine::ui {

std::shared_ptr<Panel> Panel::create() {
    return std::make_shared<Panel>();
}

void Panel::setBackgroundColor(Color3B color, uint8_t opacity) {
    markDrawChanged();
    m_backgroundColor = Color4B{color.r, color.g, color.b, opacity};
}

void Panel::setBackgroundImage(const std::string& name, ImageSource source) {
    markDrawChanged();
    m_backgroundImage.load(name, source);
}

void Panel::setBackgroundImageSliced(bool sliced, Rect capInsets) {
    markDrawChanged();
    m_backgroundImage.setSliced(sliced, capInsets);
}

void Panel::draw(RenderContext& context, const Affine& toWorld) {
    drawBackground(context, toWorld);
}

void Panel::drawBackground(RenderContext& context, const Affine& toWorld) {
    const Size size = getContentSize();
    const Rect whole(0, 0, size.width, size.height);
    const Color4B tint = tintOf(*this);
    if (m_backgroundColor) {
        // Created at the first draw that needs it, then reused with its colour and size set again
        // each time.
        if (!m_colorPart) m_colorPart = ColorRect::create({});
        // Greyed only here, so the stored colour stays as it was set.
        m_colorPart->setFillColor(isDimmed() ? greyed(*m_backgroundColor) : *m_backgroundColor);
        m_colorPart->setContentSize(size);
        drawPart(*m_colorPart, context, toWorld, tint);
    }
    m_backgroundImage.draw(context, toWorld, whole, tint, isDimmed());
}

}  // namespace engine::ui
