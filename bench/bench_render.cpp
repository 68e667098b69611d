// The frame cost of the busiest screen, the slot machine mid-roll: the frame step (actions) and
// the software draw at 1280 x 720, on one core.
//
// The scene: a full-screen background, a clipping reel panel of 1006 x 532 holding five columns
// of 69 symbols (180 x 160, one atlas texture) that roll down under eased moves, so that most
// symbols are outside the clip at any moment; a top and a bottom bar, and a few labels.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/action/EaseInOut.h"
#include "engine/action/MoveBy.h"
#include "engine/action/RepeatForever.h"
#include "engine/action/Sequence.h"
#include "engine/render/ColorRect.h"
#include "engine/render/Label.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {

using namespace engine;

constexpr int kColumns = 5;
constexpr int kSymbolsPerColumn = 69;
constexpr float kSymbolWidth = 180;
constexpr float kSymbolHeight = 160;
constexpr int kAtlasSymbols = 8;  // in a 4 x 2 grid
constexpr double kRollSeconds = 3.0;
constexpr double kFrameSeconds = 1.0 / 60.0;
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::shared_ptr<Texture> background() {
    std::vector<uint8_t> rgba;
    rgba.reserve(1280 * 720 * 4);
    for (int y = 0; y < 720; ++y) {
        for (int x = 0; x < 1280; ++x)
            rgba.insert(rgba.end(), {static_cast<uint8_t>(x / 5), static_cast<uint8_t>(y / 3), 90, 255});
    }
    return Texture::createFromRgba(1280, 720, rgba);
}

// Symbols as the generated art has them: a coloured disc with soft edges on transparency.
std::shared_ptr<Texture> symbolAtlas() {
    const int width = 4 * static_cast<int>(kSymbolWidth);
    const int height = 2 * static_cast<int>(kSymbolHeight);
    std::vector<uint8_t> rgba;
    rgba.reserve(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int cell = (y / 160) * 4 + x / 180;
            const float dx = static_cast<float>(x % 180) - 90;
            const float dy = static_cast<float>(y % 160) - 80;
            const float edge = 75 - std::sqrt(dx * dx + dy * dy);
            const auto alpha = static_cast<uint8_t>(std::clamp(edge * 64, 0.0f, 255.0f));
            rgba.insert(rgba.end(), {static_cast<uint8_t>(40 * cell), static_cast<uint8_t>(255 - 30 * cell),
                                     static_cast<uint8_t>(120 + 15 * cell), alpha});
        }
    }
    return Texture::createFromRgba(width, height, rgba);
}

struct SlotScene {
    std::shared_ptr<Scene> scene;
    std::unique_ptr<Renderer> renderer;
    std::shared_ptr<Label> counter;
};

SlotScene buildSlotScene() {
    Director& director = Director::instance();
    director.reset();
    SlotScene slot;
    slot.scene = Scene::create();
    director.runWithScene(slot.scene);
    slot.renderer = Renderer::createHeadless();

    auto back = Sprite::createWithTexture(background());
    back->setPosition({640, 360});
    slot.scene->addChild(back);

    const auto atlas = symbolAtlas();
    for (int i = 0; i < kAtlasSymbols; ++i) {
        SpriteFrameCache::instance().addFrame(
            SpriteFrame::create(atlas,
                                Rect(static_cast<float>(i % 4) * kSymbolWidth,
                                     static_cast<float>(i / 4) * kSymbolHeight, kSymbolWidth, kSymbolHeight),
                                "r1_" + std::to_string(i + 1) + ".png"));
    }

    auto reels = Node::create();
    reels->setContentSize({1006, 532});
    reels->setPosition({137, 100});
    reels->setClippingEnabled(true);
    slot.scene->addChild(reels);
    // Each roll moves a column down by all but the last few symbols, then puts it back.
    const float distance = (kSymbolsPerColumn - 4) * kSymbolHeight;
    for (int column = 0; column < kColumns; ++column) {
        for (int row = 0; row < kSymbolsPerColumn; ++row) {
            auto symbol = Sprite::createWithFrameName(
                "r1_" + std::to_string((row * 3 + column) % kAtlasSymbols + 1) + ".png");
            symbol->setPosition({103 + static_cast<float>(column) * 200, 80 + static_cast<float>(row) * 166});
            reels->addChild(symbol);
            symbol->runAction(RepeatForever::create(
                Sequence::create({EaseInOut::create(MoveBy::create(kRollSeconds, {0, -distance}), 2),
                                  MoveBy::create(0, {0, distance})})));
        }
    }

    auto topBar = ColorRect::create({0, 0, 0, 160}, {1280, 70});
    topBar->setPosition({0, 650});
    slot.scene->addChild(topBar);
    auto bottomBar = ColorRect::create({20, 10, 40, 255}, {1280, 90});
    slot.scene->addChild(bottomBar);
    const char* const texts[] = {"Số dư: 1.250.000", "Mức cược: 10.000", "Dòng: 20", "Hũ: 52.318.400"};
    for (int i = 0; i < 4; ++i) {
        auto label = Label::createWithTTF(texts[i], kFont, 26);
        label->setPosition({160 + static_cast<float>(i) * 320, i < 2 ? 685.0f : 45.0f});
        slot.scene->addChild(label);
    }
    slot.counter = Label::createWithTTF("0", kFont, 40);
    slot.counter->setPosition({640, 45});
    slot.scene->addChild(slot.counter);

    // Into the middle of a roll, where the symbols move fastest.
    for (int i = 0; i < 90; ++i)
        director.step(kFrameSeconds);
    return slot;
}

void reportCounters(benchmark::State& state, const Renderer& renderer) {
    const int sprites = kColumns * kSymbolsPerColumn;
    state.counters["sprites"] = sprites;
    state.counters["drawn"] = static_cast<double>(renderer.getLastFrameStats().drawn);
    state.counters["culled"] = static_cast<double>(renderer.getLastFrameStats().culled);
    // Seconds per reel symbol per frame.
    state.counters["per_sprite"] =
        benchmark::Counter(static_cast<double>(sprites) * state.iterations(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One frame as the desktop loop runs it: the frame step, then the draw.
void BM_SlotFrame(benchmark::State& state) {
    SlotScene slot = buildSlotScene();
    for (auto _ : state) {
        Director::instance().step(kFrameSeconds);
        slot.renderer->drawFrame();
    }
    reportCounters(state, *slot.renderer);
    Director::instance().reset();
}
BENCHMARK(BM_SlotFrame)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The same with the win counter counting up every frame, so one label is rendered each frame.
void BM_SlotFrameCounting(benchmark::State& state) {
    SlotScene slot = buildSlotScene();
    long long won = 0;
    for (auto _ : state) {
        won += 1370;
        slot.counter->setString(std::to_string(won));
        Director::instance().step(kFrameSeconds);
        slot.renderer->drawFrame();
    }
    reportCounters(state, *slot.renderer);
    Director::instance().reset();
}
BENCHMARK(BM_SlotFrameCounting)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The parts: the frame step alone, and the draw alone of a frozen moment.
void BM_SlotStepOnly(benchmark::State& state) {
    SlotScene slot = buildSlotScene();
    for (auto _ : state)
        Director::instance().step(kFrameSeconds);
    reportCounters(state, *slot.renderer);
    Director::instance().reset();
}
BENCHMARK(BM_SlotStepOnly)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_SlotDrawOnly(benchmark::State& state) {
    SlotScene slot = buildSlotScene();
    for (auto _ : state)
        slot.renderer->drawFrame();
    reportCounters(state, *slot.renderer);
    Director::instance().reset();
}
BENCHMARK(BM_SlotDrawOnly)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
