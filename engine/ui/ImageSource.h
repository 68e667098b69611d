// Where a widget's picture comes from: an image file, or a frame of a loaded sprite atlas.
#pragma once

namespace engine::ui {

enum class ImageSource { File, Frame };

}  // namespace engine::ui
