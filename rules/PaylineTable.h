// The 20 paylines of the slot over its 5 x 3 grid: payline n (1 to 20) runs through row
// kPaylineRows[n - 1][column] of each column, row 0 being the top row.
//
// The client never evaluates lines: the server sends the winning lines and cells with each result,
// and the client shows payline n with the picture "line%d.png". This table is what those pictures
// are drawn from (tools/assetgen) and what the dev server's slot pays by, so the two agree.
#pragma once

#include <array>

inline constexpr int kReelColumns = 5;
inline constexpr int kReelRows = 3;
inline constexpr int kPaylineCount = 20;

using PaylineRows = std::array<int, kReelColumns>;

inline constexpr std::array<PaylineRows, kPaylineCount> kPaylineRows = {{
    {1, 1, 1, 1, 1},  // 1: middle row
    {0, 0, 0, 0, 0},  // 2: top row
    {2, 2, 2, 2, 2},  // 3: bottom row
    {0, 1, 2, 1, 0},  // 4: V
    {2, 1, 0, 1, 2},  // 5: inverted V
    {0, 0, 1, 2, 2},  // 6
    {2, 2, 1, 0, 0},  // 7
    {1, 0, 0, 0, 1},  // 8
    {1, 2, 2, 2, 1},  // 9
    {0, 1, 1, 1, 0},  // 10
    {2, 1, 1, 1, 2},  // 11
    {1, 0, 1, 2, 1},  // 12
    {1, 2, 1, 0, 1},  // 13
    {0, 1, 0, 1, 0},  // 14
    {2, 1, 2, 1, 2},  // 15
    {1, 1, 0, 1, 1},  // 16
    {1, 1, 2, 1, 1},  // 17
    {0, 0, 2, 0, 0},  // 18
    {2, 2, 0, 2, 2},  // 19
    {0, 2, 2, 2, 0},  // 20
}};

// Rows of payline n, 1 to 20.
constexpr const PaylineRows& paylineRows(int n) {
    return kPaylineRows[n - 1];
}

// The cell number (1 to 15, row by row from the top-left, as the result's "Items" count them) of
// payline n in a column.
constexpr int paylineCell(int n, int column) {
    return paylineRows(n)[column] * kReelColumns + column + 1;
}
