// A whole text read as a decimal number, as the lobby reads event texts and jackpot values.
#pragma once

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

// The whole text as a decimal number; nothing for anything else (blanks included).
template <class Integer>
std::optional<Integer> decimal(std::string_view text) {
    Integer value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || at != end) return std::nullopt;
    return value;
}
