/*
 * Draws one of three images, chosen from the widget's state, with a title centred on it. The
 * setters store into the image parts or the title label and mark the drawing as changed. draw()
 * asks getLook() for the state, shownPart() for the image with its fallback, and isShownGrey()
 * whether the normal image stands in for a disabled one. The look is worked out anew at each call,
 * so there is no stored copy to keep in step.
 */
#include "engine/ui/Button.h"

#include "engine/ui/DrawPart.h"

namespace engine::ui {
namespace {

// How much darker the normal image is while held when nothing else shows the press; the grey
// stand-in for a disabled image, so that a light title stays readable on it; and the title while
// the button is not bright.
constexpr uint8_t kHeldShade = 200;
constexpr uint8_t kGreyShade = 170;
constexpr uint8_t kDimmedTitleShade = 210;

// The product is computed as int, so it cannot overflow a byte: a channel of 100 at shade 200
// gives 20000 / 255 = 78. Alpha is kept, so shading does not change how transparent the button is.
Color4B shaded(Color4B tint, uint8_t shade) {
    const auto times = [shade](uint8_t channel) { return static_cast<uint8_t>(channel * shade / 255); };
    return {times(tint.r), times(tint.g), times(tint.b), tint.a};
}

}  // namespace

std::shared_ptr<Button> Button::create(const std::string& normal, const std::string& pressed,
                                       const std::string& disabled, ImageSource source) {
    auto button = std::make_shared<Button>();
    button->loadTextures(normal, pressed, disabled, source);
    return button;
}

Button::Button() : m_title(std::make_shared<Label>()) {
    setAnchorPoint({0.5f, 0.5f});
    setTouchEnabled(true);
    m_title->setHorizontalAlignment(TextHAlignment::Center);
}

void Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                          ImageSource source) {
    loadTextureNormal(normal, source);
    loadTexturePressed(pressed, source);
    loadTextureDisabled(disabled, source);
}

// The image is loaded before adoptNormalSize(), which reads the new size. The pressed and disabled
// images have no say in the content size.
void Button::loadTextureNormal(const std::string& name, ImageSource source) {
    markDrawChanged();
    m_normal.load(name, source);
    adoptNormalSize();
}

void Button::loadTexturePressed(const std::string& name, ImageSource source) {
    markDrawChanged();
    m_pressed.load(name, source);
}

void Button::loadTextureDisabled(const std::string& name, ImageSource source) {
    markDrawChanged();
    m_disabled.load(name, source);
}

// With 100x40 adopted, a 120x50 image resizes the button; once the caller has set 200x40, it no
// longer does. An empty image changes neither size, so the next real image is still compared with
// the last one adopted.
void Button::adoptNormalSize() {
    if (m_normal.isEmpty()) return;
    // A size the caller chose stays; one taken from the previous image follows the new one.
    if (getContentSize() != m_adoptedSize) return;
    m_adoptedSize = m_normal.getSize();
    setContentSize(m_adoptedSize);
}

void Button::setSliced(bool sliced, Rect capInsets) {
    markDrawChanged();
    m_normal.setSliced(sliced, capInsets);
    m_pressed.setSliced(sliced, capInsets);
    m_disabled.setSliced(sliced, capInsets);
}

// Dimmed is tested first, so a button that is both dimmed and highlighted shows the disabled look.
Button::Look Button::getLook() const {
    if (isDimmed()) return Look::Disabled;
    return isHighlighted() ? Look::Pressed : Look::Normal;
}

const ImagePart& Button::shownPart() const {
    switch (getLook()) {
        case Look::Disabled:
            return m_disabled.isEmpty() ? m_normal : m_disabled;
        case Look::Pressed:
            return m_pressed.isEmpty() ? m_normal : m_pressed;
        case Look::Normal:
            break;
    }
    return m_normal;
}

const std::string& Button::getShownImage() const {
    return shownPart().getName();
}

bool Button::isShownGrey() const {
    return getLook() == Look::Disabled && m_disabled.isEmpty();
}

void Button::setTitleText(const std::string& text) {
    markDrawChanged();
    m_title->setString(text);
}

void Button::setTitleFontName(const std::string& fontFile) {
    markDrawChanged();
    m_title->setFontFile(fontFile);
}

void Button::setTitleFontSize(float size) {
    markDrawChanged();
    m_title->setFontSize(size);
}

void Button::setTitleColor(Color3B color) {
    markDrawChanged();
    m_title->setTextColor({color.r, color.g, color.b, 255});
}

Color3B Button::getTitleColor() const {
    const Color4B color = m_title->getTextColor();
    return {color.r, color.g, color.b};
}

void Button::draw(RenderContext& context, const Affine& toWorld) {
    const Size size = getContentSize();
    const Look look = getLook();
    const bool zoomed = look == Look::Pressed && m_zoomOnPress;
    // The look zooms about the centre; the touch area stays as it is.
    const float scale = zoomed ? kZoomScale : 1.0f;
    // At scale 1.1 a 200x100 button draws into (-10, -5, 220, 110), which keeps the centre at
    // (100, 50).
    const Rect target((size.width - size.width * scale) / 2, (size.height - size.height * scale) / 2,
                      size.width * scale, size.height * scale);
    Color4B tint = tintOf(*this);
    // Darkening is the last resort: a pressed image or the zoom already shows the press. The title
    // below takes the same darkened tint.
    if (look == Look::Pressed && m_pressed.isEmpty() && !m_zoomOnPress) {
        tint = shaded(tint, kHeldShade);
    }
    shownPart().draw(context, toWorld, target, isShownGrey() ? shaded(tint, kGreyShade) : tint,
                     isShownGrey());

    if (m_title->getString().empty()) return;
    // Placed at every draw, because the content size and the zoom may have changed. This must come
    // before drawPart(), which reads the label's transform.
    m_title->setAnchorPoint({0.5f, 0.5f});
    m_title->setPosition({size.width / 2, size.height / 2});
    m_title->setScale(scale);
    drawPart(*m_title, context, toWorld, look == Look::Disabled ? shaded(tint, kDimmedTitleShade) : tint);
}

}  // namespace engine::ui
