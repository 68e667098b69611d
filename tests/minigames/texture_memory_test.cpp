// What the pictures of the busiest screen cost: the slot screen of the paid room for a player of the
// full lobby, with the dice game, mini poker and Hi-Lo open over it, drawn once headless. The bytes
// of every live picture stay under a bound set from what the screen takes today (22.8 MiB; while no
// picture was ever freed, the three-games tour held 73.8 MB), so that a picture decoded for
// nothing, or kept after its last user, shows here.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Director.h"
#include "slot/RodEvedLayer.h"
#include "tests/minigames/MiniGameTest.h"

namespace {

constexpr size_t kMiB = 1024 * 1024;
constexpr size_t kBound = 28 * kMiB;

class TextureMemory : public minigametest::MiniGameScreenTest {};

TEST_F(TextureMemory, TheSlotScreenWithTheThreeGamesOpenHoldsItsPicturesUnderTheBound) {
    g_nTypeRoom = 2;
    g_bNewVersion = true;
    auto renderer = engine::Renderer::createHeadless();
    ASSERT_NE(renderer, nullptr);
    {
        auto slotScene = RodEvedLayer::createScene();
        engine::Director::instance().pushScene(slotScene);
        auto screen = std::dynamic_pointer_cast<RodEvedLayer>(slotScene->getChildren().front());
        ASSERT_NE(screen, nullptr);
        auto launcher = std::dynamic_pointer_cast<MiniGames>(screen->getChildByTag(MiniGames::kTag));
        ASSERT_NE(launcher, nullptr);
        for (const auto& [button, name] :
             {std::pair{"btnDice", "TAI_XIU"}, std::pair{"btnMiniPoker", "VIDEO_POKER_MINI"},
              std::pair{"btnHiLo", "HI_LO"}}) {
            launcher->setShowGame(button);
            ASSERT_NE(launcher->getChildByName(name), nullptr) << button;
        }
        testsupport::advance(1.0 / 60.0);
        renderer->drawFrame();
        const size_t bytes = engine::Texture::pixelBytes();
        std::printf("pictures of the slot screen with three games: %.1f MiB\n",
                    static_cast<double>(bytes) / static_cast<double>(kMiB));
        EXPECT_GT(bytes, 8 * kMiB) << "the screen's pictures are counted";
        EXPECT_LE(bytes, kBound);
        engine::Director::instance().popScene();
        testsupport::advance(1.0 / 60.0);
    }
    waitForReplies();
}

}  // namespace
