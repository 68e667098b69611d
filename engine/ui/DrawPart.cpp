#include "engine/ui/DrawPart.h"

namespace engine::ui {

void drawPart(Node& part, RenderContext& context, const Affine& ownerToWorld, Color4B tint) {
    // A part has no parent, so its own colour and opacity are what it displays.
    part.setColor({tint.r, tint.g, tint.b});
    part.setOpacity(tint.a);
    part.draw(context, ownerToWorld * part.getNodeToParentTransform());
}

Color4B tintOf(const Node& owner) {
    return RenderContext::tintOf(owner.getDisplayedColor(), owner.getDisplayedOpacity());
}

}  // namespace engine::ui
