#include "app/DottedNumber.h"

#include <cinttypes>
#include <cstdio>

std::string formatDotted(int64_t value) {
    // The magnitude is taken as unsigned so that the most negative value has one too.
    const bool negative = value < 0;
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    char digits[24];
    std::snprintf(digits, sizeof digits, "%" PRIu64, magnitude);
    std::string text = digits;
    for (size_t n = text.size(); n >= 4; n -= 3)
        text.insert(n - 3, 1, '.');
    return negative ? "-" + text : text;
}
