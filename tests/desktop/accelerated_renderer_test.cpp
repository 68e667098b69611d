// The accelerated (GPU) renderer against the software one, whose pixels are the reference: the
// gallery layout, the lobby against the dev server and the slot screen mid-roll, each drawn by both
// at the same moment and compared channel by channel. The GPU here is Mesa's software GL under
// Xvfb; where no GL context can be had the tests say so and skip.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/BuildSettings.h"
#include "app/Session.h"
#include "desktop/SdlPlatform.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/Text.h"
#include "lobby/HomeLayer.h"
#include "slot/RodEvedLayer.h"
#include "support/ScreenTest.h"
#include "tests/desktop/FrameDifference.h"
#include "tests/desktop/VirtualXServer.h"
#include "tests/slot/SlotAgainstDevServer.h"

namespace {

// A window on a virtual X server drawn by the accelerated renderer, and a headless software
// renderer beside it.
class TwoRenderers {
public:
    // Empty when both are there; else why not.
    std::string open() {
        if (!testsupport::VirtualXServer::installed())
            return "Xvfb is not installed (scripts/setup installs it)";
        m_server = std::make_unique<testsupport::VirtualXServer>();
        if (m_server->display().empty()) return "Xvfb did not start";
        setenv("DISPLAY", m_server->display().c_str(), 1);
        // Mesa's software GL rasterizes on the calling thread: no pool of threads left running at
        // the exit, where a sanitized build's leak checker stops every thread to look.
        setenv("LP_NUM_THREADS", "0", 1);
        unsetenv("WAYLAND_DISPLAY");
        std::string reason;
        if (!m_platform.init("accelerated renderer test", 1280, 720, reason)) return reason;
        gpu = m_platform.createRenderer(SdlPlatform::FramesOn::AnyGl);
        if (!gpu || !gpu->isAccelerated()) return "no GL context can be had on this machine's X server";
        software = engine::Renderer::createHeadless();
        return software ? "" : "no headless renderer";
    }

    ~TwoRenderers() {
        gpu.reset();
        m_platform.shutdown();
    }

    // Draws the running scene with both and compares the frames; on a failure both are written
    // beside the build for a look. `changes`: the GPU draws only what changed, as in the program.
    testsupport::FrameDifference drawAndCompare(const std::string& what, bool changes = false) {
        if (changes)
            gpu->drawChanges();
        else
            gpu->drawFrame();
        software->drawFrame();
        const testsupport::FrameDifference apart = testsupport::compareFrames(
            1280, 720, [&](int x, int y) { return argb(gpu->readPixel(x, y)); },
            [&](int x, int y) { return argb(software->readPixel(x, y)); }, testsupport::kGpuTolerance, true);
        std::printf("%s, accelerated against software: %s\n", what.c_str(), apart.describe().c_str());
        if (apart.overTolerance > strayPixels()) {
            const std::string stem = std::string(VANTOR_BUILD_DIR) + "/accelerated-" + what;
            gpu->saveScreenshot(stem + "-gpu.png");
            software->saveScreenshot(stem + "-software.png");
            std::printf("written: %s-gpu.png and %s-software.png\n", stem.c_str(), stem.c_str());
        }
        return apart;
    }

    std::unique_ptr<engine::Renderer> gpu;
    std::unique_ptr<engine::Renderer> software;

    static size_t strayPixels() { return testsupport::gpuStrayPixels(1280 * 720); }

private:
    static uint32_t argb(engine::Color4B c) {
        return (uint32_t{c.a} << 24) | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
    }

    std::unique_ptr<testsupport::VirtualXServer> m_server;
    SdlPlatform m_platform;
};

#define OPEN_BOTH_OR_SKIP(renderers)                                       \
    do {                                                                   \
        const std::string why = (renderers).open();                        \
        if (!why.empty()) GTEST_SKIP() << "accelerated renderer: " << why; \
    } while (false)

class AcceleratedRenderer : public testsupport::ScreenTest {};

TEST_F(AcceleratedRenderer, DrawsTheGalleryAsTheSoftwareRendererDoes) {
    TwoRenderers renderers;
    OPEN_BOTH_OR_SKIP(renderers);
    auto root = engine::ui::LayoutLoader::load("Gallery.csb");
    ASSERT_NE(root, nullptr);
    scene->addChild(root);
    engine::Director::instance().step(0);
    const auto apart = renderers.drawAndCompare("gallery");
    EXPECT_LE(apart.overTolerance, TwoRenderers::strayPixels()) << apart.describe();
    EXPECT_GT(apart.pixels, 0u);
    // Changes as the window draws them: only the damaged rectangles, over the last frame on the GPU.
    auto named = [&](const char* name) {
        auto found = root->getChildByNameRecursive(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    };
    const std::vector<std::function<void()>> changes = {
        [&] { std::dynamic_pointer_cast<engine::ui::Text>(named("lbLoginTitle"))->setString("Đăng ký"); },
        [&] { named("btnLogin")->setPosition(named("btnLogin")->getPosition() + engine::Vec2(12.5f, -7)); },
        [&] { std::dynamic_pointer_cast<engine::ui::Text>(named("lbBit"))->setString("9.876.543"); },
        [&] { named("btnLogin")->setOpacity(120); },
        [&] { named("lbPageNo1")->setVisible(false); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        changes[i]();
        engine::Director::instance().step(0);
        const auto next = renderers.drawAndCompare("gallery-change-" + std::to_string(i), true);
        EXPECT_LE(next.overTolerance, TwoRenderers::strayPixels()) << next.describe();
        const size_t redrawn = renderers.gpu->getLastFrameStats().redrawnPixels;
        if (i > 0) {
            EXPECT_GT(redrawn, 0u) << i;
            EXPECT_LT(redrawn, size_t(1280 * 720 / 4)) << "only what changed, change " << i;
        }
    }
}

// Mid-roll of a spin in the paid room of bet 100, the result handed over as the hub would (no hub
// client: the spin sends nothing), 1.5 s after it: all five columns moving.
TEST_F(AcceleratedRenderer, DrawsTheSlotScreenMidRollAsTheSoftwareRendererDoes) {
    TwoRenderers renderers;
    OPEN_BOTH_OR_SKIP(renderers);
    g_nTypeRoom = 2;
    g_lTotalBit = 1000000;
    auto slotScene = RodEvedLayer::createScene();
    engine::Director::instance().pushScene(slotScene);
    auto screen = std::dynamic_pointer_cast<RodEvedLayer>(slotScene->getChildren().front());
    ASSERT_NE(screen, nullptr);
    testsupport::advance(0.1);
    auto spin = screen->getMainPanel()->getChildByNameRecursive("btnSpin");
    ASSERT_NE(spin, nullptr);
    screen->touchSpin(spin.get(), engine::ui::TouchPhase::Ended);
    ASSERT_TRUE(screen->session().spinning);
    rapidjson::Document result;
    result.Parse(R"({"SpinData":{"Jackpot":500000,"Balance":1000000,"TotalFreeSpin":0,"Lines":"",)"
                 R"("IsJackpot":false,"SlotsData":[3,5,1,7,2,6,4,4,2,5,1,3,6,7,2],"PrizesData":[],)"
                 R"("TotalPrizeValue":0},"BonusGame":{"GoldMinerData":null,"PrizeValue":0,"StartBonus":0},)"
                 R"("TotalLine":1})");
    ASSERT_FALSE(result.HasParseError());
    screen->setResultSpin(result);
    testsupport::advance(1.5);
    ASSERT_TRUE(screen->session().spinning) << "the reels stopped before the frame";
    const auto apart = renderers.drawAndCompare("slot-mid-roll");
    EXPECT_LE(apart.overTolerance, TwoRenderers::strayPixels()) << apart.describe();
    // Frame after frame as the window draws them (here whole: the reels damage half the frame).
    for (int frame = 0; frame < 3; ++frame) {
        testsupport::advance(1.0 / 60.0);
        const auto next = renderers.drawAndCompare("slot-roll-" + std::to_string(frame), true);
        EXPECT_LE(next.overTolerance, TwoRenderers::strayPixels()) << next.describe();
    }
}

// The lobby as the program opens it: its configuration from the dev server.
class AcceleratedRendererLobby : public slottest::SlotAgainstDevServer {};

TEST_F(AcceleratedRendererLobby, DrawsTheLobbyAsTheSoftwareRendererDoes) {
    TwoRenderers renderers;
    OPEN_BOTH_OR_SKIP(renderers);
    BuildSettings settings = buildSettings();
    settings.configHostPrimary = settings.configHostSecondary = base();
    installBuildSettings(settings);
    g_cpID.clear();
    engine::Director::instance().runWithScene(HomeLayer::createScene());
    for (int i = 0; i < 5; ++i)
        slottest::Screen::waitForReplies();
    const auto apart = renderers.drawAndCompare("lobby");
    EXPECT_LE(apart.overTolerance, TwoRenderers::strayPixels()) << apart.describe();
}

}  // namespace
