// A picture cut in nine by its cap insets and stretched to any content size: the corners keep
// their size, the edges stretch along their length, the centre both ways (edit-box backgrounds,
// panels). Anchored at its centre.
#pragma once

#include <memory>
#include <string>

#include "engine/render/SpriteFrame.h"
#include "engine/scene/Node.h"

namespace engine {

class NineSlice : public Node {
public:
    // A picture that cannot be found gives an empty node (logged), never null.
    static std::shared_ptr<NineSlice> create(const std::string& file);
    static std::shared_ptr<NineSlice> createWithFrameName(const std::string& frameName);
    static std::shared_ptr<NineSlice> createWithSpriteFrame(std::shared_ptr<SpriteFrame> frame);

    NineSlice();

    // Shows a new picture; the content size becomes the picture's size.
    void setSpriteFrame(std::shared_ptr<SpriteFrame> frame);
    const std::shared_ptr<SpriteFrame>& getSpriteFrame() const { return m_frame; }
    // The centre that stretches, in the picture's pixels from its top-left corner; what is around
    // it are the caps. An empty rectangle (the default) means the middle third each way.
    void setCapInsets(Rect insets);
    // The centre as used: the default worked out, and clamped to the picture.
    Rect getCapInsets() const;

    // When the content is smaller than two caps, the caps shrink in proportion and the centre goes.
    void draw(RenderContext& context, const Affine& toWorld) override;

private:
    std::shared_ptr<SpriteFrame> m_frame;
    Rect m_insets;
};

}  // namespace engine
