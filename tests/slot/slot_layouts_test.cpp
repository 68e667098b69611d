#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/base/Assets.h"
#include "engine/base/Log.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Text.h"
#include "support/SceneTest.h"
#include "tests/slot/RodEvedTest.h"

namespace {

// A node's rectangle on the 1280 x 720 screen.
engine::Rect onScreen(const engine::Node& node) {
    const engine::Size size = node.getContentSize();
    const engine::Vec2 a = node.convertToWorldSpace({0, 0});
    const engine::Vec2 b = node.convertToWorldSpace({size.width, size.height});
    return {a.x, a.y, b.x - a.x, b.y - a.y};
}

bool overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

// Where the slot screen puts the mini-game launcher's button (110 x 110 at (95, 50)).
constexpr engine::Rect kLauncher{95 - 55, 50 - 55, 110, 110};

struct Placed {
    std::string name;
    engine::Rect rect;
    const engine::Node* node;
};

// Every widget below the screen's main panel, shown or hidden, with its rectangle: all but the
// background, the reel window with what rolls in it, and the win presentation's layers.
std::vector<Placed> screenWidgets(const engine::Node& main) {
    std::vector<Placed> found;
    for (const auto& child : main.getChildren()) {
        const auto* widget = dynamic_cast<const engine::ui::Widget*>(child.get());
        if (!widget || widget->getName() == "imgBG" || widget->getName() == "pnlSpin" ||
            widget->getTag() == RodEvedLayer::kTagWinLayer)
            continue;
        found.push_back({widget->getName(), onScreen(*widget), widget});
        for (auto& below : screenWidgets(*widget))
            found.push_back(std::move(below));
    }
    return found;
}

bool isAncestor(const engine::Node* maybe, const engine::Node* of) {
    for (const engine::Node* n = of->getParent(); n; n = n->getParent())
        if (n == maybe) return true;
    return false;
}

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

    std::shared_ptr<engine::ui::Panel> root;
    std::vector<std::string> logged;

private:
    engine::LogSink m_previousSink;
};

const std::type_index kButton = typeid(engine::ui::Button);
const std::type_index kText = typeid(engine::ui::Text);
const std::type_index kImage = typeid(engine::ui::Image);
const std::type_index kPanel = typeid(engine::ui::Panel);
const std::type_index kWidget = typeid(engine::ui::Widget);

TEST_F(SlotLayouts, MainLayerHoldsTheScreensWidgets) {
    const std::vector<Expected> widgets = {
        {"btnBack", kButton},     {"btnBangThuong", kButton}, {"btnChat", kButton},
        {"btnMenu", kButton},     {"btnPayment", kButton},    {"btnNews", kButton},
        {"btnLineBet", kButton},  {"btnSpin", kButton, 50},   {"btnAutoSpin", kButton, 51},
        {"pnlSpin", kPanel},      {"lb_Online", kText},       {"lblTotalStar", kText},
        {"lblFund", kText},       {"lblLine", kText},         {"lblBet", kText},
        {"lblTotalWined", kText}, {"lblMoneyBet", kText},     {"lblTurnFree", kText},
        {"imgBG", kImage},        {"pnlNotifyArea", kWidget},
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

    // Every widget beside the reels (the notice banner's place among them), shown or hidden, lies
    // on the screen, off the reels, away from the mini-game launcher that the screen puts there
    // and from every other widget; how the texts of one box share it is the box's business.
    const engine::Rect screen{0, 0, 1280, 720};
    const auto placed = screenWidgets(*main);
    EXPECT_GE(placed.size(), widgets.size());
    for (size_t i = 0; i < placed.size(); ++i) {
        const auto& [name, rect, node] = placed[i];
        if (name == "imgReelFrame") continue;
        EXPECT_TRUE(screen.contains(rect.origin) && screen.contains({rect.maxX(), rect.maxY()})) << name;
        EXPECT_FALSE(overlap(rect, onScreen(*reels))) << name << " covers the reels";
        EXPECT_FALSE(overlap(rect, kLauncher)) << name << " lies under the mini-game launcher";
        for (size_t j = 0; j < i; ++j) {
            const auto& other = placed[j];
            const bool sameBox =
                node->getParent() == other.node->getParent() && node->getParent() != main.get();
            if (other.name == "imgReelFrame" || sameBox || isAncestor(node, other.node) ||
                isAncestor(other.node, node))
                continue;
            EXPECT_FALSE(overlap(rect, other.rect)) << name << " and " << other.name;
        }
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

// ---- The slot screen as it runs: what it draws beside its widgets -------------------------------

// Alpha from which a pixel of a picture counts as covering what lies under it (3 %: below that
// the glow of a line is invisible).
constexpr uint8_t kSeen = 8;

class SlotScreenCovers : public slottest::RodEvedTest {
protected:
    // The room of 100 with the notice banner, as a logged-in player of the full lobby sees it.
    std::shared_ptr<RodEvedLayer> openWithBanner() {
        g_nMyAccountId = 7;
        g_bNewVersion = true;
        return open(2);
    }

    // The widgets beside the reels and what the screen puts among them: the launcher's place and
    // the notice strip.
    static std::vector<Placed> obstacles(const RodEvedLayer& screen) {
        auto placed = screenWidgets(*screen.getMainPanel());
        placed.push_back({"the mini-game launcher", kLauncher, nullptr});
        if (auto banner = screen.getChildByName("NotifyLayer"))
            placed.push_back({"the notice strip", onScreen(widget(*banner, "panelNotify")), nullptr});
        return placed;
    }

    // The sprites of the win layers, in draw order.
    static std::vector<std::shared_ptr<engine::Sprite>> winSprites(const RodEvedLayer& screen) {
        std::vector<std::shared_ptr<engine::Sprite>> sprites;
        for (const auto& layer : screen.getMainPanel()->getChildren()) {
            if (layer->getTag() != RodEvedLayer::kTagWinLayer) continue;
            for (const auto& child : layer->getChildren())
                if (auto sprite = std::dynamic_pointer_cast<engine::Sprite>(child)) sprites.push_back(sprite);
        }
        return sprites;
    }

    // The screen rectangles of a sprite's pixels that are at least `alpha` opaque and lie outside
    // `inside`, measured from the picture it shows where the screen shows it.
    static std::vector<engine::Rect> inkOutside(const engine::Sprite& sprite, const engine::Rect& inside,
                                                uint8_t alpha = kSeen) {
        std::vector<engine::Rect> ink;
        const engine::Rect t = sprite.getTextureRect();
        const int w = static_cast<int>(t.size.width), h = static_cast<int>(t.size.height);
        // A trimmed frame's picture lies at its offset in the whole frame, the sprite's content.
        const auto frame = engine::SpriteFrameCache::instance().getFrame(sprite.getDisplayFrameName());
        const engine::Vec2 offset = frame ? frame->getOffset() : engine::Vec2();
        const engine::Size whole = sprite.getContentSize();
        const engine::Vec2 a = sprite.convertToWorldSpace({0, 0});
        const engine::Vec2 b = sprite.convertToWorldSpace({whole.width, whole.height});
        const float sx = (b.x - a.x) / whole.width, sy = (b.y - a.y) / whole.height;
        const float left = offset.x, bottom = whole.height - offset.y - t.size.height;
        const auto& texture = *sprite.getTexture();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (texture.getPixel(static_cast<int>(t.origin.x) + x, static_cast<int>(t.origin.y) + y).a <
                    alpha)
                    continue;
                const engine::Rect pixel{a.x + (left + x) * sx, a.y + (bottom + h - 1 - y) * sy, sx, sy};
                const bool within = pixel.minX() >= inside.minX() && pixel.maxX() <= inside.maxX() &&
                                    pixel.minY() >= inside.minY() && pixel.maxY() <= inside.maxY();
                if (!within) ink.push_back(pixel);
            }
        return ink;
    }

    // The names of the obstacles that any of the ink covers, each once.
    static std::vector<std::string> covered(const std::vector<engine::Rect>& ink,
                                            const std::vector<Placed>& obstacles) {
        std::vector<std::string> names;
        for (const auto& obstacle : obstacles)
            if (std::any_of(ink.begin(), ink.end(),
                            [&](const engine::Rect& r) { return overlap(r, obstacle.rect); }))
                names.push_back(obstacle.name);
        return names;
    }

    // Spins once and answers with every payline won.
    void winEveryLine(RodEvedLayer& screen) {
        tap(widget(screen, "btnSpin"));
        slottest::Result result;
        for (int n = 1; n <= 20; ++n)
            result.lines.push_back({n, {}});
        result.win = 2000;
        deliver(result);
    }
};

TEST_F(SlotScreenCovers, TheNoticeStripLiesInItsPlaceAboveTheReelFrameOverNoWidget) {
    auto screen = openWithBanner();
    auto banner = screen->getChildByName("NotifyLayer");
    ASSERT_NE(banner, nullptr);
    const engine::Rect strip = onScreen(widget(*banner, "panelNotify"));
    EXPECT_EQ(strip, onScreen(widget(*screen, "pnlNotifyArea")));
    std::vector<std::string> under;
    for (const auto& [name, rect, node] : screenWidgets(*screen->getMainPanel()))
        if (name != "pnlNotifyArea" && overlap(strip, rect)) under.push_back(name);
    EXPECT_EQ(under, std::vector<std::string>{});
}

// With all twenty lines won, the lines summary (every picture at once, larger than the reels) keeps
// all it draws beyond the reel window in the side margins: each line's two badges, none over a
// widget, the notice strip or another line's badge. Then each line alone, smaller, draws nothing
// over a widget beyond the reel frame.
TEST_F(SlotScreenCovers, EveryPaylineBadgeSitsInTheMarginsOverNoWidgetAndNoOtherBadge) {
    auto screen = openWithBanner();
    const auto around = obstacles(*screen);
    const engine::Rect reels = onScreen(widget(*screen, "pnlSpin"));
    const engine::Rect frame = onScreen(widget(*screen, "imgReelFrame"));
    winEveryLine(*screen);
    testsupport::advance(3.51);

    const auto summary = winSprites(*screen);
    ASSERT_EQ(summary.size(), 20u);
    std::vector<int> owner(1280 * 720, 0);
    for (size_t i = 0; i < summary.size(); ++i) {
        const int line = static_cast<int>(i) + 1;
        SCOPED_TRACE("line " + std::to_string(line) + " in the summary");
        const auto ink = inkOutside(*summary[i], reels);
        EXPECT_EQ(covered(ink, around), std::vector<std::string>{});
        const auto badges = inkOutside(*summary[i], frame, 128);
        EXPECT_TRUE(std::any_of(badges.begin(), badges.end(), [&](auto& r) {
            return r.maxX() <= frame.minX();
        })) << "no badge left of the reels";
        EXPECT_TRUE(std::any_of(badges.begin(), badges.end(), [&](auto& r) {
            return r.minX() >= frame.maxX();
        })) << "no badge right of the reels";
        std::vector<int> shared;
        for (const auto& r : ink)
            for (int y = std::max(0, int(std::floor(r.minY()))); y < std::min(720, int(std::ceil(r.maxY())));
                 ++y)
                for (int x = std::max(0, int(std::floor(r.minX())));
                     x < std::min(1280, int(std::ceil(r.maxX()))); ++x) {
                    int& cell = owner[size_t(y) * 1280 + size_t(x)];
                    if (cell != 0 && cell != line &&
                        std::find(shared.begin(), shared.end(), cell) == shared.end())
                        shared.push_back(cell);
                    cell = line;
                }
        EXPECT_EQ(shared, std::vector<int>{}) << "lines whose badges it covers";
    }

    // Then the lines one by one, every 1.5 s (looked at halfway through each), their badges on the
    // rim of the frame.
    testsupport::advance(1.5 + 0.75);
    std::vector<Placed> besideFrame;
    std::copy_if(around.begin(), around.end(), std::back_inserter(besideFrame),
                 [](const Placed& p) { return p.name != "imgReelFrame"; });
    for (int line = 1; line <= 20; ++line) {
        SCOPED_TRACE("line " + std::to_string(line) + " alone");
        const auto alone = winSprites(*screen);
        ASSERT_EQ(alone.size(), 1u);
        EXPECT_EQ(alone[0]->getDisplayFrameName(), "line" + std::to_string(line) + ".png");
        EXPECT_EQ(covered(inkOutside(*alone[0], frame), besideFrame), std::vector<std::string>{});
        testsupport::advance(1.5);
    }
}

}  // namespace
