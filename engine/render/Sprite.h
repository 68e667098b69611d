// A node that shows a picture: a texture, or a rectangle of one (an atlas frame, a card of a card
// sheet, a digit of a digit strip), stretched onto its content size and tinted by its displayed
// colour and opacity. Anchored at its centre. Animate plays frame animations on it by frame name.
#pragma once

#include <memory>
#include <string>

#include "engine/action/FrameTarget.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

namespace engine {

class Sprite : public Node, public FrameTarget {
public:
    // An empty sprite: no picture, no size.
    static std::shared_ptr<Sprite> create();
    // A picture that cannot be found gives an empty sprite (logged), never null, so that a missing
    // asset shows as a gap and not as a crash.
    static std::shared_ptr<Sprite> create(const std::string& file);
    static std::shared_ptr<Sprite> createWithFrameName(const std::string& frameName);
    static std::shared_ptr<Sprite> createWithSpriteFrame(std::shared_ptr<SpriteFrame> frame);
    static std::shared_ptr<Sprite> createWithTexture(std::shared_ptr<Texture> texture);
    static std::shared_ptr<Sprite> createWithTexture(std::shared_ptr<Texture> texture, Rect rect);

    Sprite();

    // Each of these shows a new picture and sets the content size to the picture's size; a content
    // size set afterwards stretches the picture. A null texture or unknown frame empties the
    // sprite (logged).
    void setTexture(std::shared_ptr<Texture> texture);  // the whole texture
    void setTexture(const std::string& file);           // through the texture cache
    void setSpriteFrame(std::shared_ptr<SpriteFrame> frame);
    void setDisplayFrameName(const std::string& frameName) override;  // from the sprite frame cache
    // A rectangle of the current texture (texture pixels from its top-left corner), clamped to it.
    void setTextureRect(Rect rect);

    const std::shared_ptr<Texture>& getTexture() const { return m_texture; }
    Rect getTextureRect() const { return m_rect; }
    // The name of the frame or file shown; empty for a texture given as such.
    std::string getDisplayFrameName() const override { return m_frameName; }

    void draw(RenderContext& context, const Affine& toWorld) override;

private:
    void show(std::shared_ptr<Texture> texture, Rect rect, std::string name);
    void showFrame(const SpriteFrame& frame, std::string name);

    std::shared_ptr<Texture> m_texture;
    Rect m_rect;
    // A trimmed frame: where its picture lies in the frame's whole size (SpriteFrame.h).
    Vec2 m_trimOffset;
    Size m_untrimmedSize;
    std::string m_frameName;
};

}  // namespace engine
