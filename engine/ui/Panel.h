// Panel: a rectangle that holds other widgets, with an optional background (a colour, an image
// stretched or cut in nine, or both, the image over the colour) and optional clipping of its
// children (Node::setClippingEnabled). Touch is off by default; a panel that takes touches
// swallows those that no widget in front of it takes, so a full-screen one is modal.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/render/ColorRect.h"
#include "engine/ui/ImagePart.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

class Panel : public Widget {
public:
    // Anchor (0, 0), no size, no background.
    static std::shared_ptr<Panel> create();
    Panel() = default;

    void setBackgroundColor(Color3B color, uint8_t opacity = 255);
    void removeBackgroundColor() { m_backgroundColor.reset(); }
    // Empty when the panel has no background colour.
    std::optional<Color4B> getBackgroundColor() const { return m_backgroundColor; }

    // An empty name removes the image. See ImagePart for pictures that cannot be found.
    void setBackgroundImage(const std::string& name, ImageSource source = ImageSource::File);
    const std::string& getBackgroundImage() const { return m_backgroundImage.getName(); }
    // Cut the background image in nine around the centre `capInsets` (empty: the middle third).
    void setBackgroundImageSliced(bool sliced, Rect capInsets = {});

    void draw(RenderContext& context, const Affine& toWorld) override;

protected:
    // The background over the whole content rectangle; kinds drawing more call it first.
    void drawBackground(RenderContext& context, const Affine& toWorld);

private:
    std::optional<Color4B> m_backgroundColor;
    std::shared_ptr<ColorRect> m_colorPart;
    ImagePart m_backgroundImage;
};

}  // namespace engine::ui
