// Button: an image that the player presses, with an optional title over it. Main thread only.
//
// Looks: the normal image; while a touch is held on it, the pressed image (or the normal one
// zoomed when zoom on press is on, else drawn darker); when not bright, the disabled image (or
// the normal one in dark grey). The title is drawn centred over the image. The content size follows
// the normal image unless it was given another size, which stretches the images (cut in nine
// when slicing is on).
#pragma once

#include <memory>
#include <string>

#include "engine/render/Label.h"
#include "engine/ui/ImagePart.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

class Button : public Widget {
public:
    enum class Look { Normal, Pressed, Disabled };

    static constexpr float kZoomScale = 1.1f;

    // Touch on, anchor (0.5, 0.5). Empty names leave those looks to the fallbacks above.
    static std::shared_ptr<Button> create(const std::string& normal = "", const std::string& pressed = "",
                                          const std::string& disabled = "",
                                          ImageSource source = ImageSource::File);
    Button();

    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                      ImageSource source = ImageSource::File);
    void loadTextureNormal(const std::string& name, ImageSource source = ImageSource::File);
    void loadTexturePressed(const std::string& name, ImageSource source = ImageSource::File);
    void loadTextureDisabled(const std::string& name, ImageSource source = ImageSource::File);
    const std::string& getNormalImage() const { return m_normal.getName(); }
    const std::string& getPressedImage() const { return m_pressed.getName(); }
    const std::string& getDisabledImage() const { return m_disabled.getName(); }
    // Cut every image in nine around the centre `capInsets` (empty: the middle third).
    void setSliced(bool sliced, Rect capInsets = {});

    void setZoomOnPress(bool zoom) { m_zoomOnPress = zoom; }
    bool isZoomOnPress() const { return m_zoomOnPress; }

    // Which look shows now (see above).
    Look getLook() const;
    // The name of the image drawn for that look, and whether it is drawn in grey.
    const std::string& getShownImage() const;
    bool isShownGrey() const;

    void setTitleText(const std::string& text);
    const std::string& getTitleText() const { return m_title->getString(); }
    void setTitleFontName(const std::string& fontFile);
    const std::string& getTitleFontName() const { return m_title->getFontFile(); }
    void setTitleFontSize(float size);
    float getTitleFontSize() const { return m_title->getFontSize(); }
    void setTitleColor(Color3B color);
    Color3B getTitleColor() const;
    // The title as drawn, for measuring it.
    const Label& getTitleLabel() const { return *m_title; }

    void draw(RenderContext& context, const Affine& toWorld) override;

private:
    const ImagePart& shownPart() const;
    void adoptNormalSize();

    ImagePart m_normal;
    ImagePart m_pressed;
    ImagePart m_disabled;
    std::shared_ptr<Label> m_title;
    bool m_zoomOnPress = false;
    Size m_adoptedSize;  // the normal image's size as last taken over as the content size
};

}  // namespace engine::ui
