/*
 * Keeps the fifteen symbol sprites resting in the slot's cells and animates each roll. fill must
 * run first, since roll takes the resting sprites as the ones that leave. For each cell, roll
 * stacks random symbols and the result symbol above the old sprite and moves them all down by one
 * distance, so the result symbol ends in the cell. The sprites that leave carry kTagRoll until
 * clearLastRoll removes them, which has to happen before the next roll starts.
 */
#include "slot/Reels.h"

#include <cstdio>
#include <utility>

#include "engine/action/CallFunc.h"
#include "engine/action/Delay.h"
#include "engine/action/EaseInOut.h"
#include "engine/action/MoveBy.h"
#include "engine/action/Sequence.h"
#include "engine/base/Random.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Node.h"

namespace {

using engine::Vec2;

constexpr int kSymbolKinds = 7;

int randomSymbol() {
    // The added 1 makes the ids start at 1 instead of 0.
    return engine::Random::instance().next31() % kSymbolKinds + 1;
}

std::shared_ptr<engine::Sprite> createSymbol(const std::string& prefix, int symbolId) {
    char name[64];
    std::snprintf(name, sizeof name, "%s_%d.png", prefix.c_str(), symbolId);
    return engine::Sprite::createWithFrameName(name);
}

}  // namespace

// Cells run row by row from the top left: index 7 is column 2, row 1, centred at (503, 266).
Vec2 Reels::cellCentre(int index) {
    const int column = index % 5;
    const int row = index / 5;
    return Vec2(109.0f + 197.0f * static_cast<float>(column), 435.0f - 169.0f * static_cast<float>(row));
}

// Appends to m_cells without clearing it, so it is meant to run once.
void Reels::fill(engine::Node& panel, const std::string& prefix) {
    for (int i = 0; i < SlotSession::kCells; ++i) {
        auto sprite = createSymbol(prefix, randomSymbol());
        sprite->setPosition(cellCentre(i));
        panel.addChild(sprite, 1);
        m_cells.push_back(sprite);
    }
}

// One roll leaves 15 old and 300 strip sprites under the same tag, hence the loop.
void Reels::clearLastRoll(engine::Node& panel) {
    while (panel.getChildByTag(kTagRoll))
        panel.removeChildByTag(kTagRoll);
}

void Reels::roll(engine::Node& panel, const std::string& prefix,
                 const std::array<int, SlotSession::kCells>& symbolIds, std::function<void()> firstStop,
                 std::function<void()> result) {
    // 525 * 21 = 11025: the landing symbol starts this far above its cell, one step beyond the
    // last strip sprite.
    const Vec2 fullRoll(0, kStripStep * (kStripLength + 1));
    std::vector<std::shared_ptr<engine::Sprite>> moving;
    moving.reserve(SlotSession::kCells * (kStripLength + 2));
    for (int i = 0; i < SlotSession::kCells; ++i) {
        const Vec2 centre = cellCentre(i);
        const auto old = m_cells[i];
        // A cell still highlighted by the line display leaves as a plain symbol.
        old->stopAllActions();
        old->setScale(1.0f);
        panel.reorderChild(old, 1);
        old->setTag(kTagRoll);
        moving.push_back(old);
        for (int k = 1; k <= kStripLength; ++k) {
            auto strip = createSymbol(prefix, randomSymbol());
            strip->setPosition(centre + Vec2(0, kStripStep * static_cast<float>(k)));
            panel.addChild(strip, 1, kTagRoll);
            moving.push_back(strip);
        }
        auto landing = createSymbol(prefix, symbolIds[i]);
        landing->setPosition(centre + fullRoll);
        // Added without the roll tag, so clearLastRoll leaves it in its cell; the next roll tags
        // it when it leaves.
        panel.addChild(landing, 1);
        moving.push_back(landing);
        m_cells.push_back(landing);
    }
    // The new sprites were appended behind the old fifteen, which kept m_cells[i] pointing at the
    // old ones during the loop.
    m_cells.erase(m_cells.begin(), m_cells.begin() + SlotSession::kCells);

    const int perCell = kStripLength + 2;
    for (size_t j = 0; j < moving.size(); ++j) {
        // Each cell put 22 sprites in a row into `moving`, so j = 115 is in cell 5, and 115 % 110
        // / 22 gives column 0.
        const int column = static_cast<int>(j % (perCell * 5)) / perCell;
        std::vector<std::shared_ptr<engine::FiniteTimeAction>> steps = {
            engine::Delay::create(column * kColumnDelay),
            engine::EaseInOut::create(engine::MoveBy::create(kRollSeconds, Vec2(0, -fullRoll.y)), 2.0)};
        // At most two more steps follow. Reserved, GCC 12 also no longer sees a false out-of-bounds
        // write in the growth.
        steps.reserve(4);
        if (j == 0) steps.push_back(engine::CallFunc::create(firstStop));
        // Sprite 15 is a strip sprite of cell 0, so it has no column delay: `result` runs at 2.5 +
        // 1.0 = 3.5 s.
        if (j == 15) {
            steps.push_back(engine::Delay::create(kResultDelay));
            steps.push_back(engine::CallFunc::create(result));
        }
        moving[j]->runAction(engine::Sequence::create(std::move(steps)));
    }
}
