// Drawing a render node that a widget keeps as part of its look, outside the node tree.
#pragma once

#include "engine/base/Types.h"
#include "engine/render/RenderContext.h"
#include "engine/scene/Affine.h"
#include "engine/scene/Node.h"

namespace engine::ui {

// Draws `part` as if it were a child of the widget whose world transform is `ownerToWorld`,
// tinted by `tint` (the widget's displayed colour and opacity) in place of its own colour and
// opacity. Only the part itself is drawn, not its children.
void drawPart(Node& part, RenderContext& context, const Affine& ownerToWorld, Color4B tint);

// The tint of a widget's look: its displayed colour and opacity.
Color4B tintOf(const Node& owner);

}  // namespace engine::ui
