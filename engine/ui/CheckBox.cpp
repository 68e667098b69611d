/*
 * Holds an on/off state, flipped by a finished touch or assigned by setSelected(), and draws the
 * image part that belongs to it. Both loaders pass through adoptSize(), which sizes the box unless
 * the caller has chosen a size.
 */
#include "engine/ui/CheckBox.h"

#include "engine/ui/DrawPart.h"

namespace engine::ui {

std::shared_ptr<CheckBox> CheckBox::create(const std::string& offImage, const std::string& onImage,
                                           ImageSource source) {
    auto box = std::make_shared<CheckBox>();
    box->loadTextures(offImage, onImage, source);
    return box;
}

CheckBox::CheckBox() {
    setAnchorPoint({0.5f, 0.5f});
    setTouchEnabled(true);
}

void CheckBox::loadTextures(const std::string& offImage, const std::string& onImage, ImageSource source) {
    loadTextureOff(offImage, source);
    loadTextureOn(onImage, source);
}

void CheckBox::loadTextureOff(const std::string& name, ImageSource source) {
    markDrawChanged();
    m_off.load(name, source);
    adoptSize();
}

void CheckBox::loadTextureOn(const std::string& name, ImageSource source) {
    markDrawChanged();
    m_on.load(name, source);
    adoptSize();
}

void CheckBox::adoptSize() {
    // The off image decides whenever it is loaded: an on image of 50x50 gives way to an off image
    // of 40x40 loaded later.
    const Size size = !m_off.isEmpty() ? m_off.getSize() : m_on.getSize();
    // A size the caller chose stays; one taken from the previous images follows the new ones.
    if (size == Size() || getContentSize() != m_adoptedSize) return;
    m_adoptedSize = size;
    setContentSize(size);
}

void CheckBox::setSelected(bool selected) {
    if (selected == m_selected) return;
    m_selected = selected;
    markDrawChanged();
}

void CheckBox::onTouch(TouchPhase phase) {
    // Began and moved touches leave the state alone. The new state is stored before the callback,
    // so isSelected() already agrees with the argument.
    if (phase != TouchPhase::Ended) return;
    m_selected = !m_selected;
    markDrawChanged();
    // A copy: the callback may replace itself.
    if (const SelectionCallback callback = m_selectionCallback) callback(this, m_selected);
}

void CheckBox::draw(RenderContext& context, const Affine& toWorld) {
    const Size size = getContentSize();
    // Without an on image, a selected box still draws the off image.
    const ImagePart& shown = m_selected && !m_on.isEmpty() ? m_on : m_off;
    shown.draw(context, toWorld, Rect(0, 0, size.width, size.height), tintOf(*this), isDimmed());
}

}  // namespace engine::ui
