// What a node's draw hook draws with: the verbs of the renderer, in the node's own space.
// The renderer owns the context and hands it to Node::draw during its walk; a context draws
// only inside that walk.
//
// Coordinates: a node draws in its content space (origin bottom-left, y up, as Node counts);
// `toWorld` maps it to design space. The context maps design space to the output and clips.
#pragma once

#include <cstddef>

#include "engine/base/Types.h"
#include "engine/scene/Affine.h"

namespace engine {

class Texture;

// What one frame drew: quads and rectangles sent to the output, and those skipped as outside the clip.
struct RenderStats {
    size_t drawn = 0;
    size_t culled = 0;
    // Of those drawn, the pictures that the engine's own loops drew (all but stretches of opaque
    // pictures, which SDL draws).
    size_t ownBlended = 0;
    // The output pixels drawn again, and in how many rectangles: the whole frame in one, the damaged
    // part of it, or none when nothing in the scene changed.
    size_t redrawnPixels = 0;
    size_t redrawnRects = 0;
};

class RenderContext {
public:
    struct Backend;  // the SDL side, defined in engine/render/SdlInternal.h

    // The renderer makes one for each frame it draws.
    explicit RenderContext(Backend& backend) : m_backend(backend) {}
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

    // Draws the part `source` of the texture (texture pixels from its top-left corner) stretched
    // onto the rectangle `target` of the node's space, through `toWorld`, multiplied by `tint`
    // (colour per channel, alpha as opacity). Skipped when it falls outside the clip.
    void drawTexture(const Texture& texture, const Rect& source, const Affine& toWorld, const Rect& target,
                     Color4B tint);
    // Fills the rectangle `target` of the node's space with a colour (alpha as opacity).
    void fillRect(const Affine& toWorld, const Rect& target, Color4B color);
    // Whether any of the rectangle `target` of the node's space can show inside the clip.
    bool isInsideClip(const Affine& toWorld, const Rect& target) const;

    // The tint of a node: its displayed colour and opacity.
    static Color4B tintOf(Color3B displayedColor, uint8_t displayedOpacity) {
        return {displayedColor.r, displayedColor.g, displayedColor.b, displayedOpacity};
    }

    // Clips what follows to the box around the rectangle `target` of the node's space, within the
    // current clip; each push is undone by one pop. The renderer's walk does it for clipping nodes.
    void pushClip(const Affine& toWorld, const Rect& target);
    void popClip();
    // Whether the current clip leaves nothing to draw in.
    bool isClipEmpty() const;
    // Ends the renderer's walk: the frame holds everything drawn.
    void finishFrame();

private:
    Backend& m_backend;
};

}  // namespace engine
