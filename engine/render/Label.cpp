// Contents
//   1. Creation and settings
//   2. Layout: paragraphs, wrapping, the size of the block of lines
//   3. Rendering the lines into one texture
//   4. Drawing
#include "engine/render/Label.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/render/RenderContext.h"

namespace engine {
namespace {

// The share of the spare width that goes left of the text: with 40 pixels to spare, Left puts 0
// there, Center 20 and Right 40.
float alignmentFactor(TextHAlignment alignment) {
    switch (alignment) {
        case TextHAlignment::Left:
            return 0;
        case TextHAlignment::Center:
            return 0.5f;
        case TextHAlignment::Right:
            return 1;
    }
    return 0;
}

}  // namespace

// ---- 1. Creation and settings ----------------------------------------------------------------------------

std::shared_ptr<Label> Label::createWithTTF(const std::string& text, const std::string& fontFile,
                                            float fontSize, Size dimensions, TextHAlignment hAlignment,
                                            TextVAlignment vAlignment) {
    // The fields are set directly, so layout() runs once for all of them; through the setters it
    // would run for each change.
    auto label = std::make_shared<Label>();
    label->m_text = text;
    label->m_fontFile = fontFile;
    label->m_fontSize = fontSize;
    label->m_dimensions = dimensions;
    label->m_hAlignment = hAlignment;
    label->m_vAlignment = vAlignment;
    label->layout();
    return label;
}

Label::Label() {
    setAnchorPoint({0.5f, 0.5f});
}

void Label::setString(const std::string& text) {
    if (text == m_text) return;
    m_text = text;
    layout();
}

void Label::setFontFile(const std::string& fontFile) {
    if (fontFile == m_fontFile) return;
    m_fontFile = fontFile;
    layout();
}

void Label::setFontSize(float fontSize) {
    if (fontSize == m_fontSize) return;
    m_fontSize = fontSize;
    layout();
}

void Label::setTextColor(Color4B color) {
    if (color == m_textColor) return;
    m_textColor = color;
    // The colour is baked into the texture's pixels, so they must be made again; line breaks and
    // sizes don't depend on it, so layout() is not needed.
    m_renderDue = true;
    markDrawChanged();
}

void Label::setHorizontalAlignment(TextHAlignment alignment) {
    if (alignment == m_hAlignment) return;
    m_hAlignment = alignment;
    // Each line's offset is baked into the texture, but the breaks and widths stay, so a new
    // render is enough.
    m_renderDue = true;
    markDrawChanged();
}

void Label::setVerticalAlignment(TextVAlignment alignment) {
    // Only where the block sits in the content changes; the texture stays.
    if (alignment == m_vAlignment) return;
    m_vAlignment = alignment;
    markDrawChanged();
}

void Label::setDimensions(Size dimensions) {
    if (dimensions == m_dimensions) return;
    m_dimensions = dimensions;
    layout();
}

// ---- 2. Layout
// ----------------------------------------------------------------------------------------------

void Label::layout() {
    markDrawChanged();
    m_lines.clear();
    // The size is rounded to whole pixels, 12.5 to 13. One that rounds to 0 or less gets no font,
    // and the label ends up with no lines.
    m_font = m_fontFile.empty() ? nullptr : Font::get(m_fontFile, static_cast<int>(std::lround(m_fontSize)));
    if (m_font && !m_text.empty()) {
        const int wrapWidth = static_cast<int>(std::floor(m_dimensions.width));
        size_t start = 0;
        // The text after the last "\n" counts as a paragraph even when empty: "a\n\nb" gives three
        // paragraphs, "a\n" two.
        while (true) {
            const size_t end = m_text.find('\n', start);
            const std::string paragraph =
                m_text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (wrapWidth > 0) {
                wrapParagraph(*m_font, paragraph, wrapWidth);
            } else {
                m_lines.push_back({paragraph, m_font->measureWidth(paragraph)});
            }
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    // Without lines both sizes stay 0, which render() and draw() take as nothing to show. Lines
    // exist only when m_font does, so it can be used below.
    m_blockWidth = 0;
    for (const Line& line : m_lines)
        m_blockWidth = std::max(m_blockWidth, line.width);
    // The last line takes its full height, the ones before it one skip each: three lines with skip
    // 20 and height 24 make 2 * 20 + 24 = 64.
    m_blockHeight = m_lines.empty() ? 0
                                    : static_cast<int>(m_lines.size() - 1) * m_font->getLineSkip() +
                                          m_font->getLineHeight();
    setContentSize({m_dimensions.width > 0 ? m_dimensions.width : static_cast<float>(m_blockWidth),
                    m_dimensions.height > 0 ? m_dimensions.height : static_cast<float>(m_blockHeight)});
    // The texture waits for getTexture(), so several changes in a row cost one render.
    m_renderDue = true;
}

void Label::wrapParagraph(const Font& font, const std::string& paragraph, int width) {
    std::string_view rest = paragraph;
    // The loop below adds nothing for an empty paragraph, so its blank line is added here.
    if (rest.empty()) m_lines.push_back({"", 0});
    while (!rest.empty()) {
        const size_t fits = font.fittingBytes(rest, width);
        if (fits >= rest.size()) {
            m_lines.push_back({std::string(rest), font.measureWidth(rest)});
            break;
        }
        // A space right after the part that fits is a break too: the words before it fit.
        const size_t space = rest.substr(0, fits + 1).rfind(' ');
        // With 7 bytes of "hello world" fitting, the search covers "hello wo" and finds the space
        // at 5: the line is "hello" and "world" is left.
        size_t end = fits;
        // A space at 0 can't be the break: end would be 0 and the loop would not advance. Without
        // a usable space the word is cut where it stops fitting.
        if (space != std::string_view::npos && space > 0) {
            end = space;
        } else if (fits == 0) {
            // Not even one character fits: it takes a line of its own.
            end = 1;
            while (end < rest.size() && (static_cast<uint8_t>(rest[end]) & 0xC0) == 0x80)
                ++end;
        }
        std::string_view line = rest.substr(0, end);
        while (!line.empty() && line.back() == ' ')
            line.remove_suffix(1);
        m_lines.push_back({std::string(line), font.measureWidth(line)});
        rest.remove_prefix(end);
        // The spaces at a break belong to neither line.
        while (!rest.empty() && rest.front() == ' ')
            rest.remove_prefix(1);
    }
}

// ---- 3. Rendering
// ------------------------------------------------------------------------------------------------

std::shared_ptr<Texture> Label::getTexture() {
    if (m_renderDue) render();
    return m_texture;
}

void Label::render() {
    // Cleared before the early return too, so a label with nothing to show is not tried again
    // until a change raises it.
    m_renderDue = false;
    m_texture = nullptr;
    if (!m_font || m_blockWidth <= 0 || m_blockHeight <= 0) return;
    const auto width = static_cast<size_t>(m_blockWidth);
    std::vector<uint8_t> coverage(width * static_cast<size_t>(m_blockHeight), 0);
    const float factor = alignmentFactor(m_hAlignment);
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Font::Coverage glyphs = m_font->renderLine(m_lines[i].text);
        // Lines are aligned within the widest one, not within the content; draw() places the whole
        // block. Centring with 39 pixels to spare puts 19 on the left.
        const int left =
            static_cast<int>(std::floor(static_cast<float>(m_blockWidth - m_lines[i].width) * factor));
        const int top = static_cast<int>(i) * m_font->getLineSkip();
        // Lines may overlap by a few rows when the line skip is less than the line height;
        // the stronger coverage wins there.
        for (int y = 0; y < glyphs.height; ++y) {
            const int row = top + y;
            if (row < 0 || row >= m_blockHeight) continue;
            for (int x = 0; x < glyphs.width; ++x) {
                const int column = left + x;
                if (column < 0 || column >= m_blockWidth) continue;
                uint8_t& out = coverage[static_cast<size_t>(row) * width + static_cast<size_t>(column)];
                out = std::max(out, glyphs.alpha[static_cast<size_t>(y) * static_cast<size_t>(glyphs.width) +
                                                 static_cast<size_t>(x)]);
            }
        }
    }
    std::vector<uint8_t> rgba(coverage.size() * 4);
    // Every pixel carries the text colour and only alpha varies. Adding 127 rounds the division to
    // nearest: coverage 100 at text alpha 150 is 15000 / 255 = 58.8, stored as 59.
    for (size_t i = 0; i < coverage.size(); ++i) {
        rgba[i * 4] = m_textColor.r;
        rgba[i * 4 + 1] = m_textColor.g;
        rgba[i * 4 + 2] = m_textColor.b;
        rgba[i * 4 + 3] = static_cast<uint8_t>((unsigned{coverage[i]} * m_textColor.a + 127) / 255);
    }
    m_texture = Texture::createFromRgba(m_blockWidth, m_blockHeight, rgba);
}

// ---- 4. Drawing
// ------------------------------------------------------------------------------------------------------

void Label::draw(RenderContext& context, const Affine& toWorld) {
    if (m_blockWidth <= 0 || m_blockHeight <= 0) return;
    const Size size = getContentSize();
    const auto blockWidth = static_cast<float>(m_blockWidth);
    const auto blockHeight = static_cast<float>(m_blockHeight);
    // Node y points up, so Top puts the spare height below the block and Bottom starts at 0.
    // Centred positions are floored to whole units, 50.5 to 50; a block larger than the content
    // overhangs it on both sides.
    const Rect block(std::floor((size.width - blockWidth) * alignmentFactor(m_hAlignment)),
                     m_vAlignment == TextVAlignment::Top      ? size.height - blockHeight
                     : m_vAlignment == TextVAlignment::Center ? std::floor((size.height - blockHeight) / 2)
                                                              : 0,
                     blockWidth, blockHeight);
    // Measured before rendered: a label outside the clip is not rendered at all.
    if (!context.isInsideClip(toWorld, block)) return;
    const std::shared_ptr<Texture> texture = getTexture();
    if (!texture) return;
    // The text colour is already in the pixels, so the tint carries only the node's colour and
    // opacity.
    context.drawTexture(*texture, Rect(0, 0, blockWidth, blockHeight), toWorld, block,
                        RenderContext::tintOf(getDisplayedColor(), getDisplayedOpacity()));
}

}  // namespace engine
