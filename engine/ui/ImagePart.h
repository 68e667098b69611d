// One picture of a widget's look (a button's normal image, a panel's background): a file or an
// atlas frame, drawn stretched onto a rectangle, plain or cut in nine, in colour or in grey.
#pragma once

#include <memory>
#include <string>

#include "engine/base/Types.h"
#include "engine/render/NineSlice.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/ui/ImageSource.h"

namespace engine::ui {

class ImagePart {
public:
    // An empty name shows nothing. False, showing nothing, when the picture cannot be found
    // (logged): a missing picture leaves a gap, not a crash.
    bool load(const std::string& name, ImageSource source);
    void clear();
    bool isEmpty() const { return !m_frame; }
    // The name asked for, also when it could not be found.
    const std::string& getName() const { return m_name; }
    ImageSource getSource() const { return m_source; }
    // The picture's own size; zero when empty.
    Size getSize() const;

    // Cut in nine around the centre rectangle `capInsets` (NineSlice's cap insets; empty for the
    // middle third), or stretched whole.
    void setSliced(bool sliced, Rect capInsets = {});
    bool isSliced() const { return m_sliced; }
    Rect getCapInsets() const { return m_capInsets; }

    // Draws onto `target`, a rectangle of the owner's space.
    void draw(RenderContext& context, const Affine& ownerToWorld, const Rect& target, Color4B tint,
              bool grey) const;

private:
    const std::shared_ptr<SpriteFrame>& frameFor(bool grey) const;

    std::string m_name;
    ImageSource m_source = ImageSource::File;
    std::shared_ptr<SpriteFrame> m_frame;
    bool m_sliced = false;
    Rect m_capInsets;
    // Made on first use, by drawing.
    mutable std::shared_ptr<SpriteFrame> m_greyFrame;
    mutable std::shared_ptr<Sprite> m_sprite;
    mutable std::shared_ptr<NineSlice> m_slice;
};

}  // namespace engine::ui
