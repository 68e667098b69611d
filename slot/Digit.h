// A number drawn from a bitmap digit strip: one child sprite per character, the text centred
// horizontally on the label's position and vertically on its middle.
//
// The strip is one image of 11 equal cells side by side: cells 0 to 9 hold "0" to "9", cell 10
// holds "." in its left half and ":" in its right half.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

class Digit : public engine::Sprite {
public:
    static constexpr int kCells = 11;

    // Never null: a strip that cannot be loaded gives a label that shows nothing (logged).
    static std::shared_ptr<Digit> createWithFile(const std::string& file);
    // Loads the strip; false when it cannot be loaded.
    bool initWithFile(const std::string& file);

    // Shows the value with "." between groups of three digits ("1.000"); a negative value shows
    // "-" before the grouped magnitude, as every dotted number.
    void setValue(int64_t value);
    void setValueWithSeparator(int64_t value, const std::string& separator);
    void addValue(int64_t delta);
    int64_t getValue() const { return m_value; }

    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }

    // Opacity (0 to 255) of every character sprite shown now.
    void setAlpha(int alpha);

    int getCellWidth() const { return m_cellWidth; }
    int getCellHeight() const { return m_cellHeight; }

private:
    std::shared_ptr<engine::Texture> m_strip;
    int64_t m_value = 0;
    std::string m_text;
    int m_cellWidth = 0;
    int m_cellHeight = 0;
};
