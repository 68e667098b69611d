/*
 * Draws a node as one filled rectangle of its content size, the fill multiplied by the displayed
 * colour and opacity at each draw, so m_fill itself stays untinted.
 */
#include "engine/render/ColorRect.h"

#include "engine/render/RenderContext.h"

namespace engine {
namespace {

// Rounds to nearest, and 255 changes nothing: 100 * 130 gives 13127 / 255 = 51.
uint8_t multiply(uint8_t a, uint8_t b) {
    return static_cast<uint8_t>((unsigned{a} * b + 127) / 255);
}

}  // namespace

std::shared_ptr<ColorRect> ColorRect::create(Color4B fill, Size size) {
    auto node = std::make_shared<ColorRect>();
    node->m_fill = fill;
    node->setContentSize(size);
    return node;
}

void ColorRect::setFillColor(Color4B fill) {
    // An equal colour returns before the node is marked as changed.
    if (fill == m_fill) return;
    m_fill = fill;
    markDrawChanged();
}

void ColorRect::draw(RenderContext& context, const Affine& toWorld) {
    const Size size = getContentSize();
    const Color3B tint = getDisplayedColor();
    context.fillRect(toWorld, Rect(0, 0, size.width, size.height),
                     {multiply(m_fill.r, tint.r), multiply(m_fill.g, tint.g), multiply(m_fill.b, tint.b),
                      multiply(m_fill.a, getDisplayedOpacity())});
}

}  // namespace engine
