#include "slot/Digit.h"

#include <algorithm>
#include <cstddef>

#include "app/DottedNumber.h"
#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"

namespace {

constexpr float kSeparatorCell = 10.0f;  // "." in the left half of the last cell
constexpr float kColonCell = 10.5f;      // ":" in its right half

bool isHalfWidth(char c) {
    return c == '.' || c == ':';
}

// The cell, in cells from the strip's left edge, that draws `c`. A character above ":" has no
// cell of its own and reuses the one of the character before it.
float cellOf(char c, float previousCell) {
    if (c == '.') return kSeparatorCell;
    if (c == ':') return kColonCell;
    const auto code = static_cast<unsigned char>(c);
    if (code > ':') return previousCell;
    return static_cast<float>(code - '0');
}

}  // namespace

std::shared_ptr<Digit> Digit::createWithFile(const std::string& file) {
    auto digit = std::make_shared<Digit>();
    digit->initWithFile(file);
    return digit;
}

bool Digit::initWithFile(const std::string& file) {
    m_strip = engine::TextureCache::instance().addImage(file);
    if (!m_strip) {
        engine::log("Digit: no digit strip \"%s\"; the label shows nothing", file.c_str());
        m_cellWidth = m_cellHeight = 0;
        return false;
    }
    m_cellWidth = m_strip->getPixelsWide() / kCells;
    m_cellHeight = m_strip->getPixelsHigh();
    return true;
}

void Digit::setValue(int64_t value) {
    setValueWithSeparator(value, ".");
}

void Digit::setValueWithSeparator(int64_t value, const std::string& separator) {
    m_value = value;
    // formatDotted groups with "." and writes nothing else but digits and "-".
    const std::string dotted = formatDotted(value);
    std::string text;
    for (char c : dotted) {
        if (c == '.')
            text += separator;
        else
            text += c;
    }
    setString(text);
}

void Digit::addValue(int64_t delta) {
    setValue(m_value + delta);
}

void Digit::setString(const std::string& text) {
    removeAllChildren();
    m_text = text;
    if (!m_strip) return;

    double cells = static_cast<double>(text.size());
    for (char c : text) {
        if (isHalfWidth(c)) cells -= 0.5;
    }
    const float halfWidth = static_cast<float>(cells * m_cellWidth * 0.5);
    const int halfCell = m_cellWidth / 2;

    float x = 0;
    float cell = 0;
    for (char c : text) {
        cell = cellOf(c, cell);
        const int width = isHalfWidth(c) ? halfCell : m_cellWidth;
        // A character below "0" other than "." has no cell in the strip (the cell would lie left
        // of it): it keeps its place but draws nothing, rather than a clipped piece of the strip.
        const engine::Rect picture =
            cell < 0 ? engine::Rect(0, 0, 0, static_cast<float>(m_cellHeight))
                     : engine::Rect(cell * static_cast<float>(m_cellWidth), 0, static_cast<float>(width),
                                    static_cast<float>(m_cellHeight));
        auto sprite = engine::Sprite::createWithTexture(m_strip, picture);
        sprite->setAnchorPoint({0.0f, 0.5f});
        sprite->setPosition({x - halfWidth, 0.0f});
        addChild(sprite);
        x += static_cast<float>(width);
    }
}

void Digit::setAlpha(int alpha) {
    const auto opacity = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
    for (const auto& child : getChildren())
        child->setOpacity(opacity);
}
