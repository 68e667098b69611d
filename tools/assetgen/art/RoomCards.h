// The symbol on each room card of the lobby ("btn1" to "btn4": the try room, then the rooms of
// 100, 1K and 10K a line). A card promises only what the room is: line symbols, of more worth as
// the stake grows; never the scatter's "FREE" or the bonus coin, which would read as a free room
// or a gift beside the real try room.
#pragma once

#include <array>

namespace assetgen {

inline constexpr std::array<int, 4> kRoomCardSymbols = {1, 3, 4, 5};  // cherry, BAR, diamond, seven

}  // namespace assetgen
