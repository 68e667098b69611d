// Text: a line or a block of text as a widget. Its content size is the text's own size, or the
// text area when one is set (the text then wraps to the area's width and is aligned in it).
// Not bright, it is drawn in grey. Touch is off by default.
#pragma once

#include <memory>
#include <string>

#include "engine/render/Label.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

class Text : public Widget {
public:
    // Anchor (0.5, 0.5), white text.
    static std::shared_ptr<Text> create(const std::string& text = "", const std::string& fontFile = "",
                                        float fontSize = 20);
    Text();

    void setString(const std::string& text);
    const std::string& getString() const { return m_label->getString(); }
    void setFontName(const std::string& fontFile);
    const std::string& getFontName() const { return m_label->getFontFile(); }
    void setFontSize(float size);
    float getFontSize() const { return m_label->getFontSize(); }
    void setTextColor(Color3B color);
    Color3B getTextColor() const { return m_textColor; }
    void setTextHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getTextHorizontalAlignment() const { return m_label->getHorizontalAlignment(); }
    void setTextVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getTextVerticalAlignment() const { return m_label->getVerticalAlignment(); }
    // Zero width: one line per "\n"; zero height: as tall as the text.
    void setTextAreaSize(Size size);
    Size getTextAreaSize() const { return m_label->getDimensions(); }

    // The text as drawn, for measuring it.
    const Label& getLabel() const { return *m_label; }

    void draw(RenderContext& context, const Affine& toWorld) override;

protected:
    void onLookChanged() override;

private:
    void fitContent();

    std::shared_ptr<Label> m_label;
    Color3B m_textColor = Color3B::white();
};

}  // namespace engine::ui
