// The captcha picture: the digits drawn on a noisy 90 x 38 canvas, encoded as PNG.
#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace devserver {

class CaptchaImage {
public:
    static constexpr int kWidth = 90;
    static constexpr int kHeight = 38;

    // PNG bytes of the code (digits only), with noise drawn from `random`.
    static std::string png(const std::string& code, std::mt19937_64& random);
};

}  // namespace devserver
