// A node that shows UTF-8 text (Vietnamese included) in a TrueType font: one line, or wrapped to
// a width. Its content size is the size of the text, or the dimensions when they are set. The
// text is rendered into a texture once and again only when the text, font, size, colour,
// alignment or dimensions change. Anchored at its centre.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/render/Font.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

namespace engine {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

class Label : public Node {
public:
    // `fontFile` as the code names it ("fonts/UTM Bebas.ttf"), `fontSize` in design pixels. A
    // font that cannot be opened gives an empty label (logged).
    static std::shared_ptr<Label> createWithTTF(const std::string& text, const std::string& fontFile,
                                                float fontSize, Size dimensions = {},
                                                TextHAlignment hAlignment = TextHAlignment::Left,
                                                TextVAlignment vAlignment = TextVAlignment::Top);

    Label();

    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    void setFontFile(const std::string& fontFile);
    const std::string& getFontFile() const { return m_fontFile; }
    void setFontSize(float fontSize);
    float getFontSize() const { return m_fontSize; }
    // The colour the glyphs are rendered in; the node's colour and opacity tint it further.
    void setTextColor(Color4B color);
    Color4B getTextColor() const { return m_textColor; }
    // Lines are aligned to each other and the text to the content rectangle.
    void setHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getHorizontalAlignment() const { return m_hAlignment; }
    void setVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getVerticalAlignment() const { return m_vAlignment; }
    // Width 0: each line of the text ("\n" separated) on one line; more: lines wrap to it, at spaces
    // where they can. Height 0: as tall as the text; more: the content is that tall and the text
    // is placed in it by the vertical alignment.
    void setDimensions(Size dimensions);
    Size getDimensions() const { return m_dimensions; }

    // The lines as laid out.
    size_t getLineCount() const { return m_lines.size(); }
    // The rendered text, rendered now if it changed since; null for empty text or no font.
    std::shared_ptr<Texture> getTexture();

    void draw(RenderContext& context, const Affine& toWorld) override;

private:
    struct Line {
        std::string text;
        int width = 0;
    };

    void layout();
    void wrapParagraph(const Font& font, const std::string& paragraph, int width);
    void render();

    std::string m_text;
    std::string m_fontFile;
    float m_fontSize = 12;
    Color4B m_textColor;
    TextHAlignment m_hAlignment = TextHAlignment::Left;
    TextVAlignment m_vAlignment = TextVAlignment::Top;
    Size m_dimensions;

    std::shared_ptr<Font> m_font;
    std::vector<Line> m_lines;
    int m_blockWidth = 0;  // of the laid-out lines together
    int m_blockHeight = 0;
    std::shared_ptr<Texture> m_texture;
    bool m_renderDue = false;
};

}  // namespace engine
