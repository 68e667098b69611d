/*
 * Couples a picture to a widget's size and colour: loading may resize the widget, and drawing
 * stretches the picture over whatever size it has by then.
 */
#include "engine/ui/Image.h"

#include "engine/ui/DrawPart.h"

namespace engine::ui {

std::shared_ptr<Image> Image::create(const std::string& name, ImageSource source) {
    auto image = std::make_shared<Image>();
    image->loadTexture(name, source);
    return image;
}

Image::Image() {
    setAnchorPoint({0.5f, 0.5f});
}

void Image::loadTexture(const std::string& name, ImageSource source) {
    markDrawChanged();
    m_image.load(name, source);
    if (m_image.isEmpty()) return;
    // A size the caller chose stays; one taken from the previous picture follows the new one.
    if (getContentSize() != m_adoptedSize) return;
    // Recorded together with the content size, so the next load can tell an adopted size from a
    // chosen one: after a 64 by 64 picture, a 100 by 50 one resizes the widget unless it was
    // resized in between.
    m_adoptedSize = m_image.getSize();
    setContentSize(m_adoptedSize);
}

void Image::setSliced(bool sliced, Rect capInsets) {
    markDrawChanged();
    m_image.setSliced(sliced, capInsets);
}

void Image::draw(RenderContext& context, const Affine& toWorld) {
    const Size size = getContentSize();
    m_image.draw(context, toWorld, Rect(0, 0, size.width, size.height), tintOf(*this), isDimmed());
}

}  // namespace engine::ui
