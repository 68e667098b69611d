// What the slot pays, in one place: the dev server's slot settles spins by it and the prize-table
// pictures (tools/assetgen) print it, so what a player reads is what a spin pays. The client itself
// only shows the prizes the server sends.
#pragma once

#include <array>
#include <cstdint>

namespace slot {

inline constexpr int kJackpotSymbol = 5;  // five on a played line win the room's jackpot
inline constexpr int kScatterSymbol = 6;  // three or more anywhere start a free-spin series
inline constexpr int kBonusSymbol = 7;    // three or more anywhere start the bonus

// Line pay, in bets per line, of 3, 4 and 5 equal symbols from the left for symbols 1 to 5;
// 0 where five of the jackpot symbol win the jackpot instead.
inline constexpr std::array<std::array<int64_t, 3>, 5> kLinePays = {{
    {3, 10, 30},
    {6, 20, 60},
    {10, 40, 150},
    {20, 80, 300},
    {50, 200, 0},
}};

// Free spins started by 3, 4 and 5 or more scatters.
inline constexpr std::array<int, 3> kFreeSpinsForScatters = {10, 15, 20};

}  // namespace slot
