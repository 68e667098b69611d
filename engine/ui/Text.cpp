/*
 * Wraps a Label as a widget. The label holds the text, font and area; changes to these go to it
 * first, and fitContent() then copies its size to the widget. The colour is kept here as well, so
 * that onLookChanged() can work out the grey or the full colour again.
 */
#include "engine/ui/Text.h"

#include "engine/ui/DrawPart.h"
#include "engine/ui/Greyed.h"

namespace engine::ui {

std::shared_ptr<Text> Text::create(const std::string& text, const std::string& fontFile, float fontSize) {
    auto widget = std::make_shared<Text>();
    // The font goes straight to the label, ahead of the text, so that setString() measures the
    // text in it.
    widget->m_label->setFontSize(fontSize);
    if (!fontFile.empty()) widget->m_label->setFontFile(fontFile);
    widget->setString(text);
    return widget;
}

Text::Text() : m_label(std::make_shared<Label>()) {
    setAnchorPoint({0.5f, 0.5f});
}

void Text::setString(const std::string& text) {
    // The same text again costs neither a redraw nor a new measurement.
    if (text == m_label->getString()) return;
    markDrawChanged();
    m_label->setString(text);
    fitContent();
}

void Text::setFontName(const std::string& fontFile) {
    markDrawChanged();
    m_label->setFontFile(fontFile);
    fitContent();
}

void Text::setFontSize(float size) {
    markDrawChanged();
    m_label->setFontSize(size);
    fitContent();
}

void Text::setTextColor(Color3B color) {
    m_textColor = color;
    onLookChanged();
}

void Text::setTextHorizontalAlignment(TextHAlignment alignment) {
    markDrawChanged();
    m_label->setHorizontalAlignment(alignment);
}

void Text::setTextVerticalAlignment(TextVAlignment alignment) {
    markDrawChanged();
    m_label->setVerticalAlignment(alignment);
}

void Text::setTextAreaSize(Size size) {
    markDrawChanged();
    m_label->setDimensions(size);
    fitContent();
}

void Text::fitContent() {
    setContentSize(m_label->getContentSize());
}

void Text::onLookChanged() {
    markDrawChanged();
    const Color4B color{m_textColor.r, m_textColor.g, m_textColor.b, 255};
    // m_textColor itself is never greyed, so getTextColor() returns the colour that was set.
    m_label->setTextColor(isDimmed() ? greyed(color) : color);
}

void Text::draw(RenderContext& context, const Affine& toWorld) {
    const Size size = getContentSize();
    m_label->setAnchorPoint({0.5f, 0.5f});
    // Centred by its middle anchor, the label fills the widget's content rectangle.
    m_label->setPosition({size.width / 2, size.height / 2});
    drawPart(*m_label, context, toWorld, tintOf(*this));
}

}  // namespace engine::ui
