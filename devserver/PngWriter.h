// PNG files of small generated pictures (the captcha, the test avatar): 8-bit RGB or RGBA rows, no
// compression, which keeps the writer a page long and the pictures a few tens of KB.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace devserver {

// `pixels` holds `height` rows of `width` pixels of `channels` bytes (3: RGB, 4: RGBA), top row first.
std::string encodePng(int width, int height, int channels, const std::vector<uint8_t>& pixels);

}  // namespace devserver
