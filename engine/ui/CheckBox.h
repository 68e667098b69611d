// CheckBox: a box the player turns on and off by tapping it. Shows the off image, or the on image
// while selected; not bright, in grey. The content size follows the off image unless it was
// given another size. Touch is on by default.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/ui/ImagePart.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

class CheckBox : public Widget {
public:
    using SelectionCallback = std::function<void(CheckBox* sender, bool selected)>;

    // Anchor (0.5, 0.5), not selected.
    static std::shared_ptr<CheckBox> create(const std::string& offImage = "", const std::string& onImage = "",
                                            ImageSource source = ImageSource::File);
    CheckBox();

    void loadTextures(const std::string& offImage, const std::string& onImage,
                      ImageSource source = ImageSource::File);
    void loadTextureOff(const std::string& name, ImageSource source = ImageSource::File);
    void loadTextureOn(const std::string& name, ImageSource source = ImageSource::File);
    const std::string& getOffImage() const { return m_off.getName(); }
    const std::string& getOnImage() const { return m_on.getName(); }

    // Sets the state without calling the selection callback.
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    // Called when a tap (a touch that began and ended on the box) turned it on or off, before the
    // touch callback hears Ended.
    void setSelectionCallback(SelectionCallback callback) { m_selectionCallback = std::move(callback); }

    void draw(RenderContext& context, const Affine& toWorld) override;

protected:
    void onTouch(TouchPhase phase) override;

private:
    void adoptSize();

    ImagePart m_off;
    ImagePart m_on;
    bool m_selected = false;
    SelectionCallback m_selectionCallback;
    Size m_adoptedSize;
};

}  // namespace engine::ui
