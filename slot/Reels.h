// The slot screen's five reels of three cells: the symbol sprite resting in each cell, and the roll
// that carries every cell down a strip of random symbols to its result. The sprites live in the
// reel panel; this keeps the ones resting in the cells, cell order.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "slot/SlotSession.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine

class Reels {
public:
    static constexpr int kTagRoll = 7997;  // sprites of a finished roll, removed by the next one
    static constexpr double kRollSeconds = 2.5;
    static constexpr double kColumnDelay = 0.3;
    static constexpr double kResultDelay = 1.0;  // after the first column stops
    static constexpr float kStripStep = 525;     // between two strip sprites of one cell
    static constexpr int kStripLength = 20;

    // Centre of cell 0 to 14 in the reel panel.
    static engine::Vec2 cellCentre(int index);

    // Random symbols of the room (frames "<prefix>_<id>.png") in every cell.
    void fill(engine::Node& panel, const std::string& prefix);
    // Removes what the last roll left behind.
    static void clearLastRoll(engine::Node& panel);
    // Rolls every cell to its symbol in `symbolIds`, column after column; `firstStop` runs when
    // the first column stops, `result` kResultDelay later.
    void roll(engine::Node& panel, const std::string& prefix,
              const std::array<int, SlotSession::kCells>& symbolIds, std::function<void()> firstStop,
              std::function<void()> result);

    const std::vector<std::shared_ptr<engine::Sprite>>& cells() const { return m_cells; }

private:
    std::vector<std::shared_ptr<engine::Sprite>> m_cells;
};
