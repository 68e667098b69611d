// A node filled with one colour over its content rectangle (panel backgrounds, dimming layers).
// The fill is multiplied by the node's displayed colour and opacity, like any node's drawing;
// the fill itself does not cascade to the children.
#pragma once

#include <memory>

#include "engine/base/Types.h"
#include "engine/scene/Node.h"

namespace engine {

class ColorRect : public Node {
public:
    static std::shared_ptr<ColorRect> create(Color4B fill, Size size = {});

    void setFillColor(Color4B fill);
    Color4B getFillColor() const { return m_fill; }

    void draw(RenderContext& context, const Affine& toWorld) override;

private:
    Color4B m_fill;
};

}  // namespace engine
