// The slot screen's menu button: the side menu slides in over the reels, and its items open on the
// slot screen, not on the lobby under it.
#include <gtest/gtest.h>

#include <memory>

#include "lobby/LichSuLayer.h"
#include "lobby/MenuLayer.h"
#include "tests/slot/RodEvedTest.h"

namespace {

template <class T>
std::shared_ptr<T> childOf(const engine::Node& node) {
    for (const auto& child : node.getChildren())
        if (auto found = std::dynamic_pointer_cast<T>(child)) return found;
    return nullptr;
}

class SlotMenu : public slottest::RodEvedTest {};

TEST_F(SlotMenu, TheMenuButtonOpensTheMenuOverTheReelsAndItsItemsOpenOnTheSlotScreen) {
    g_nMyAccountId = 12;
    auto screen = open(2);
    tap(widget(*screen, "btnMenu"));
    auto menu = childOf<MenuLayer>(*screen);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getLocalZOrder(), MenuLayer::kZOrder);
    tap(widget(*menu, "btnHistory"));
    EXPECT_EQ(childOf<MenuLayer>(*screen), nullptr);
    auto history = childOf<LichSuLayer>(*screen);
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->getLocalZOrder(), MenuLayer::kZOrderScreen);
    waitForReplies();
}

}  // namespace
