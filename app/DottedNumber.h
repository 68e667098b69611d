// Money amounts as the player reads them: "." before each group of three digits from the right.
#pragma once

#include <cstdint>
#include <string>

// 0 -> "0", 1000 -> "1.000", 1234567 -> "1.234.567"; a negative amount is "-" before the dotted
// magnitude (-1500 -> "-1.500").
std::string formatDotted(int64_t value);
