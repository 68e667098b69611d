// UTF-8 text measured and cut in code points, for text typed by the player.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine::ui::utf8 {

// The text with every byte that is not part of a well-formed sequence dropped (overlong forms,
// surrogates and values above U+10FFFF are not well formed).
std::string sanitize(std::string_view text);

// The number of code points of well-formed text.
size_t length(std::string_view text);

// The longest beginning of well-formed text that holds at most `count` code points.
std::string_view prefix(std::string_view text, size_t count);

// Well-formed text without its last code point.
std::string_view dropLast(std::string_view text);

}  // namespace engine::ui::utf8
