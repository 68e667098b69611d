// Grey copies of pictures, for the dimmed look of widgets. Main thread only.
#pragma once

#include <memory>

#include "engine/base/Types.h"
#include "engine/render/Texture.h"

namespace engine::ui {

class GreyTextures {
public:
    // A grey copy (luminance, alpha kept) of the rectangle `rect` of the texture (texture pixels
    // from its top-left corner), made once and kept while the texture lives. Null for a null
    // texture or an empty rectangle.
    static std::shared_ptr<Texture> of(const std::shared_ptr<Texture>& texture, Rect rect);
};

}  // namespace engine::ui
