#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/base/Assets.h"
#include "engine/base/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Text.h"
#include "support/SceneTest.h"

namespace {

struct Expected {
    std::string name;
    std::type_index kind;
    int tag = -1;
};

// The slot screen's layouts as its code finds them: the named panel a direct child of the loaded
// root, every widget below it by name, of its kind, with its tag; nothing the loader complains
// about (unknown keys, missing art or fonts).
class SlotLayouts : public testsupport::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        engine::Assets::setRoot(std::string(VANTOR_BUILD_DIR) + "/assets");
        m_previousSink = engine::setLogSink([this](const std::string& line) { logged.push_back(line); });
    }
    void TearDown() override {
        engine::setLogSink(std::move(m_previousSink));
        SceneTest::TearDown();
        engine::Assets::setRoot("");
    }

    std::shared_ptr<engine::ui::Widget> load(const std::string& layout, const std::string& panel,
                                             const std::vector<Expected>& widgets) {
        root = engine::ui::LayoutLoader::load(layout);
        if (!root) return nullptr;
        auto found = std::dynamic_pointer_cast<engine::ui::Panel>(root->getChildByName(panel));
        EXPECT_NE(found, nullptr) << panel << " is a direct child of the layout";
        if (!found) return nullptr;
        for (const auto& w : widgets) {
            auto widget = found->getChildByNameRecursive(w.name);
            EXPECT_NE(widget, nullptr) << w.name;
            if (!widget) continue;
            const engine::Node& node = *widget;
            EXPECT_EQ(std::type_index(typeid(node)), w.kind) << w.name;
            EXPECT_EQ(widget->getTag(), w.tag) << w.name;
        }
        return found;
    }

    // The widget's rectangle on the 1280 x 720 screen.
    static engine::Rect onScreen(const engine::ui::Widget& widget) {
        const engine::Size size = widget.getContentSize();
        const engine::Vec2 a = widget.convertToWorldSpace({0, 0});
        const engine::Vec2 b = widget.convertToWorldSpace({size.width, size.height});
        return {a.x, a.y, b.x - a.x, b.y - a.y};
    }

    static bool overlap(const engine::Rect& a, const engine::Rect& b) {
        return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
    }

    std::shared_ptr<engine::ui::Panel> root;
    std::vector<std::string> logged;

private:
    engine::LogSink m_previousSink;
};

const std::type_index kButton = typeid(engine::ui::Button);
const std::type_index kText = typeid(engine::ui::Text);
const std::type_index kImage = typeid(engine::ui::Image);
const std::type_index kPanel = typeid(engine::ui::Panel);

TEST_F(SlotLayouts, MainLayerHoldsTheScreensWidgets) {
    const std::vector<Expected> widgets = {
        {"btnBack", kButton},     {"btnBangThuong", kButton}, {"btnChat", kButton},
        {"btnMenu", kButton},     {"btnPayment", kButton},    {"btnNews", kButton},
        {"btnLineBet", kButton},  {"btnSpin", kButton, 50},   {"btnAutoSpin", kButton, 51},
        {"pnlSpin", kPanel},      {"lb_Online", kText},       {"lblTotalStar", kText},
        {"lblFund", kText},       {"lblLine", kText},         {"lblBet", kText},
        {"lblTotalWined", kText}, {"lblMoneyBet", kText},     {"lblTurnFree", kText},
        {"imgBG", kImage},
    };
    auto main = load("MainLayer.csb", "LayoutMain", widgets);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(logged, std::vector<std::string>{});
    EXPECT_EQ(onScreen(*main), (engine::Rect{0, 0, 1280, 720}));

    // The reel window the payline pictures are drawn for, clipping the strips above and below.
    auto reels = main->getChildByNameRecursive("pnlSpin");
    EXPECT_EQ(onScreen(*reels), (engine::Rect{136, 100, 1006, 532}));
    EXPECT_TRUE(reels->isClippingEnabled());
    EXPECT_FALSE(main->getChildByNameRecursive("lblTurnFree")->isVisible());

    // Every button on the screen, none over another, over the reels or under the mini-game
    // launcher that the screen puts at (95, 50) (110 x 110).
    const engine::Rect launcher{95 - 55, 50 - 55, 110, 110};
    const engine::Rect screen{0, 0, 1280, 720};
    std::vector<std::pair<std::string, engine::Rect>> buttons;
    for (const auto& w : widgets) {
        if (w.kind != kButton) continue;
        const engine::Rect rect = onScreen(*main->getChildByNameRecursive(w.name));
        EXPECT_TRUE(screen.contains(rect.origin) && screen.contains({rect.maxX(), rect.maxY()})) << w.name;
        EXPECT_FALSE(overlap(rect, onScreen(*reels))) << w.name << " covers the reels";
        EXPECT_FALSE(overlap(rect, launcher)) << w.name << " lies under the mini-game launcher";
        for (const auto& [other, otherRect] : buttons)
            EXPECT_FALSE(overlap(rect, otherRect)) << w.name << " and " << other;
        buttons.emplace_back(w.name, rect);
    }
}

TEST_F(SlotLayouts, TableBetHoldsTheTwentyTogglesAndTheQuickSelections) {
    std::vector<Expected> widgets = {{"btnClose", kButton, 1}};
    for (int n = 1; n <= 20; ++n)
        widgets.push_back({"btnL" + std::to_string(n), kButton});
    for (int n = 1; n <= 4; ++n)
        widgets.push_back({"btnBetType" + std::to_string(n), kButton, n});
    auto panel = load("TableBet.csb", "LayoutTableBet", widgets);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(logged, std::vector<std::string>{});
    // Modal: a touch beside the popup does not reach the slot screen under it.
    EXPECT_EQ(onScreen(*panel), (engine::Rect{0, 0, 1280, 720}));
    EXPECT_TRUE(panel->isTouchEnabled());

    // Toggles apart from each other, so each touch reaches one payline.
    std::vector<engine::Rect> toggles;
    for (int n = 1; n <= 20; ++n) {
        const engine::Rect rect = onScreen(*panel->getChildByNameRecursive("btnL" + std::to_string(n)));
        for (size_t other = 0; other < toggles.size(); ++other)
            EXPECT_FALSE(overlap(rect, toggles[other])) << "btnL" << n << " and btnL" << other + 1;
        toggles.push_back(rect);
    }
}

TEST_F(SlotLayouts, TablePrizesHoldsThePictureAndTheJackpot) {
    auto panel = load("TablePrizes.csb", "Panel_17",
                      {{"btnClose", kButton, 2}, {"imgTable", kImage}, {"lblFund", kText}});
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(logged, std::vector<std::string>{});
    EXPECT_EQ(onScreen(*panel), (engine::Rect{0, 0, 1280, 720}));
    EXPECT_TRUE(panel->isTouchEnabled());
    // The room pictures are all 900 x 540; the popup leaves them their full size on the screen.
    auto table = panel->getChildByNameRecursive("imgTable");
    const engine::Rect rect = onScreen(*table);
    EXPECT_EQ(rect.size, (engine::Size{900, 540}));
    EXPECT_TRUE(engine::Rect(0, 0, 1280, 720).contains(rect.origin));
}

}  // namespace
