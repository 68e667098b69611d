// The frame cost of the slot screen itself (RodEvedLayer), on one core: the frame step (timers and
// actions) and the software draw at 1280 x 720, headless, with the screen's own layouts and art from
// the built assets folder.
//
// The screen is built for the paid room of bet 100 (room type 2) without a hub client, so a spin
// sends nothing; each spin is answered at once by handing the screen a result object, as the hub's
// "resultSpin" would. Every measured frame lies in a window of the spin cycle:
//   - mid-roll, 1.25 s to 1.75 s after the result: all five columns move, the 330 sprites of the
//     roll (15 cells of 22: the old symbol, 20 strip symbols, the result symbol) run their actions;
//   - mid-summary of a win of three lines, 3.75 s to 4.25 s: the reels rest, the three line
//     pictures and the rolling amount are up.
// At the end of a window the cycle is played on, untimed, to the moment a player may spin again
// (the end-of-spin step), the spin button is pressed and the next result handed over; the frames up
// to the next window are untimed too. Only the frames inside the windows count (manual time).
//
// The "Accelerated" cases draw the same frames with the accelerated renderer into a window on the
// display of $DISPLAY (here Xvfb with Mesa's software GL: its "GPU" is a pool of CPU threads) and
// present each; without a display or a GL context they are skipped with the reason.
//
// The "WithDiceGame" cases are the same mid-roll frames for a player logged in with the full lobby,
// with the dice game (TaiXiu) open over the reels from the screen's mini-game launcher, its betting
// countdown ticking and its dice rolling in the bowl through the window (its connection is never
// opened: it sends nothing). The "WithThreeGames" cases open mini poker and Hi-Lo over it too, and
// all three roll through the window: the dice in the bowl, Hi-Lo's card strip after a guess's
// result, mini poker's five windows after its spin button and a dealt pair of jacks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <SDL.h>
#include <rapidjson/document.h>

#include <cstdlib>

#include "app/Events.h"
#include "app/GameConfig.h"
#include "app/Session.h"
#include "engine/base/Assets.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Widget.h"
#include "minigames/MiniGames.h"
#include "minigames/VideoPokerMini.h"
#include "slot/RodEvedLayer.h"

namespace {

using engine::Director;

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int kPaidRoom = 2;

// A spin result object as the hub sends it: 15 symbol ids, and the prize lines with their cells.
std::string resultJson(const std::vector<std::pair<int, std::vector<int>>>& lines, int64_t win) {
    std::string out =
        "{\"SpinData\":{\"Jackpot\":500000,\"Balance\":1000000,\"TotalFreeSpin\":0,\"Lines\":\"\","
        "\"IsJackpot\":false,\"SlotsData\":[3,5,1,7,2,6,4,4,2,5,1,3,6,7,2],\"PrizesData\":[";
    for (size_t i = 0; i < lines.size(); ++i) {
        out += std::string(i ? "," : "") + "{\"LineID\":" + std::to_string(lines[i].first) + ",\"Items\":[";
        for (size_t c = 0; c < lines[i].second.size(); ++c)
            out += std::string(c ? "," : "") + "\"" + std::to_string(lines[i].second[c]) + "\"";
        out += "]}";
    }
    return out + "],\"TotalPrizeValue\":" + std::to_string(win) +
           "},\"BonusGame\":{\"GoldMinerData\":null,\"PrizeValue\":0,\"StartBonus\":0},\"TotalLine\":1}";
}

// A window of the spin cycle, in seconds after the result; `respin` is the moment of the next press.
struct Window {
    double from;
    double to;
    double respin;
};

// Mid-roll: the fifth column starts at 1.2 s, the first stops at 2.5 s. The end-of-spin step of a
// result without lines runs at 3.5 s; the last column rests from 3.7 s.
constexpr Window kMidRoll{1.25, 1.75, 3.75};
// Mid-summary: the summary of all lines is up from 3.5 s to 5.0 s, where the end-of-spin step runs
// and the line-by-line display starts; a press then cancels the lines still to be shown.
constexpr Window kMidSummary{3.75, 4.25, 5.05};

enum class Over { Nothing, DiceGame, ThreeGames };

// A window whose frames the GPU draws, for the accelerated cases.
class GpuWindow {
public:
    GpuWindow() {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) throw std::runtime_error("no display (DISPLAY is not set)");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw std::runtime_error(SDL_GetError());
        m_window = SDL_CreateWindow("bench_slot", 0, 0, 1280, 720, SDL_WINDOW_SHOWN);
        if (m_window)
            m_renderer =
                SDL_CreateRenderer(m_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        if (!m_renderer) {
            const std::string why = std::string("no GL context: ") + SDL_GetError();
            close();
            throw std::runtime_error(why);
        }
    }
    ~GpuWindow() { close(); }
    GpuWindow(const GpuWindow&) = delete;
    GpuWindow& operator=(const GpuWindow&) = delete;

    std::unique_ptr<engine::Renderer> renderer() {
        auto made = engine::Renderer::createForWindow(m_window);
        if (!made || !made->isAccelerated())
            throw std::runtime_error("the window's frames are not drawn on the GPU");
        return made;
    }

private:
    void close() {
        if (m_renderer) SDL_DestroyRenderer(m_renderer);
        if (m_window) SDL_DestroyWindow(m_window);
        m_renderer = nullptr;
        m_window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
};

class SlotScreen {
public:
    SlotScreen(std::string result, Window window, Over over = Over::Nothing, GpuWindow* gpu = nullptr)
        : m_window(window), m_over(over) {
        m_result.Parse(result.c_str(), result.size());
        if (m_result.HasParseError()) throw std::runtime_error("bench_slot: bad result object");
        // The screen's log lines would clutter the figures.
        m_previousSink = engine::setLogSink([](const std::string&) {});
        engine::Assets::setRoot(std::string(VANTOR_BUILD_DIR) + "/assets");
        resetSessionState();
        g_nTypeRoom = kPaidRoom;
        g_lTotalBit = 1000000;
        if (over != Over::Nothing) {
            // A player of the full lobby: the screen adds the launcher (and the notice strip).
            g_nMyAccountId = 7;
            g_bNewVersion = true;
            config::load(R"({"taixiu":{"url":"","hub":"taiXiuHub","maintain":false,"show":false},)"
                         R"("pokerslot":{"url":"","hub":"miniPokerHub","maintain":false,"show":false},)"
                         R"("cardslot":{"url":"","hub":"hiLoHub","maintain":false,"show":false}})");
        }

        Director& director = Director::instance();
        director.reset();
        director.runWithScene(engine::Scene::create());
        m_renderer = gpu ? gpu->renderer() : engine::Renderer::createHeadless();
        if (!m_renderer) throw std::runtime_error("bench_slot: no headless renderer");
        auto scene = RodEvedLayer::createScene();
        director.pushScene(scene);
        m_screen = std::dynamic_pointer_cast<RodEvedLayer>(scene->getChildren().front());
        if (!m_screen) throw std::runtime_error("bench_slot: the slot screen did not build");
        m_spinButton = m_screen->getMainPanel()->getChildByNameRecursive("btnSpin");
        if (!m_spinButton) throw std::runtime_error("bench_slot: the slot screen has no spin button");
        if (over != Over::Nothing) openDiceGame();
        if (over == Over::ThreeGames) openOtherGames();
        director.step(kFrameSeconds);
        spinAndAdvanceTo(m_window.from);
        // The renderer makes its copies of the textures at their first draw, not in a window.
        m_renderer->drawFrame();
    }

    ~SlotScreen() {
        m_screen.reset();
        m_spinButton.reset();
        Director::instance().reset();
        resetSessionState();
        engine::Assets::setRoot("");
        engine::setLogSink(std::move(m_previousSink));
    }

    SlotScreen(const SlotScreen&) = delete;
    SlotScreen& operator=(const SlotScreen&) = delete;

    // Past the window: plays on to the next press, spins and comes back to the window's start.
    void keepInWindow() {
        if (m_clock + kFrameSeconds <= m_window.to + 1e-9) return;
        advanceTo(m_window.respin);
        spinAndAdvanceTo(m_window.from);
    }

    // One frame step, as the desktop loop runs it.
    void step() {
        Director::instance().step(kFrameSeconds);
        m_clock += kFrameSeconds;
    }

    engine::Renderer& renderer() { return *m_renderer; }

    // The sprites of the reel panel, and those running an action.
    int reelSprites() const { return countReel(false); }
    int movingSprites() const { return countReel(true); }
    int spins() const { return m_spins; }

private:
    void openDiceGame() {
        auto launcher = std::dynamic_pointer_cast<MiniGames>(m_screen->getChildByTag(MiniGames::kTag));
        if (!launcher) throw std::runtime_error("bench_slot: the slot screen has no mini-game launcher");
        launcher->setShowGame("btnDice");
        if (!launcher->getChildByName("TAI_XIU")) throw std::runtime_error("bench_slot: no dice game");
        engine::EventDispatcher::instance().dispatchCustomEvent(
            events::kOnMiniGameSocket,
            R"({"M":[{"H":"taiXiuHub","M":"currentSession","A":[{"GameSessionID":1,"GameStatus":1,)"
            R"("RemainBetting":3600,"RemainWaiting":0}]}]})");
    }

    void openOtherGames() {
        auto launcher = std::dynamic_pointer_cast<MiniGames>(m_screen->getChildByTag(MiniGames::kTag));
        for (const auto& [button, child] :
             {std::pair{"btnMiniPoker", "VIDEO_POKER_MINI"}, std::pair{"btnHiLo", "HI_LO"}}) {
            launcher->setShowGame(button);
            if (!launcher->getChildByName(child))
                throw std::runtime_error("bench_slot: a mini game did not open");
        }
    }

    // Hi-Lo's strip rolls for 1 s, mini poker's windows for 0.5 s to 1.3 s: both past the window.
    void rollOtherGames() {
        auto& events = engine::EventDispatcher::instance();
        events.dispatchCustomEvent(
            events::kOnMiniGameSocket,
            R"({"M":[{"H":"hiLoHub","M":"resultCardSlotSetBet","A":[{"responseStatus":1,"prizeValue":1500,)"
            R"("betValue":1000,"step":2,"isJackpot":0,"betRateUp":1.5,"betRateDown":2.0,"balance":9000,)"
            R"("turnId":77,"cardId":18}]}]})");
        // The spin button takes down the last spin's win display, as a player's next spin does.
        auto launcher = m_screen->getChildByTag(MiniGames::kTag);
        auto poker = std::dynamic_pointer_cast<VideoPokerMini>(launcher->getChildByName("VIDEO_POKER_MINI"));
        poker->touchSpin();
        events.dispatchCustomEvent(
            events::kOnMiniGameSocket,
            R"({"M":[{"H":"miniPokerHub","M":"resultSpinPokerSlot","A":[{"ResponseStatus":0,"AccountID":7,)"
            R"("BetType":1,"PrizeValue":250,"Balance":5000,"SpinID":321,"Jackpot":9,"Cards":[{"CardID1":9,)"
            R"("CardID2":22,"CardID3":2,"CardID4":30,"CardID5":44,"CardTypeID":9}]}]}]})");
        for (const char* game : {"HI_LO", "VIDEO_POKER_MINI"})
            if (movingIn(*launcher->getChildByName(game)) == 0)
                throw std::runtime_error(std::string("bench_slot: ") + game + " does not roll");
    }

    // The nodes of a subtree running an action.
    static int movingIn(const engine::Node& node) {
        int count = Director::instance().actionManager().countFor(node) > 0;
        for (const auto& child : node.getChildren())
            count += movingIn(*child);
        return count;
    }

    void spinAndAdvanceTo(double seconds) {
        if (m_screen->session().spinning)
            throw std::runtime_error("bench_slot: the screen is still spinning");
        m_screen->touchSpin(m_spinButton.get(), engine::ui::TouchPhase::Ended);
        if (!m_screen->session().spinning) throw std::runtime_error("bench_slot: the spin did not start");
        m_screen->setResultSpin(m_result);
        ++m_spins;
        m_clock = 0;
        if (m_over != Over::Nothing) {
            // The dice roll in the bowl (1.46 s) from just before the window to past its end.
            advanceTo(seconds - 0.1);
            engine::EventDispatcher::instance().dispatchCustomEvent(
                events::kOnMiniGameSocket,
                R"({"M":[{"H":"taiXiuHub","M":"currentResult","A":[{"Dice1":6,"Dice2":5,"Dice3":4,)"
                R"("LocationIDWin":2}]}]})");
            if (m_over == Over::ThreeGames) rollOtherGames();
        }
        advanceTo(seconds);
    }

    void advanceTo(double seconds) {
        while (m_clock + kFrameSeconds <= seconds + 1e-9)
            step();
    }

    int countReel(bool moving) const {
        int count = 0;
        auto& actions = Director::instance().actionManager();
        for (const auto& child : m_screen->getReelPanel()->getChildren()) {
            if (!std::dynamic_pointer_cast<engine::Sprite>(child)) continue;
            count += !moving || actions.countFor(*child) > 0;
        }
        return count;
    }

    Window m_window;
    Over m_over;
    rapidjson::Document m_result;
    engine::LogSink m_previousSink;
    std::unique_ptr<engine::Renderer> m_renderer;
    std::shared_ptr<RodEvedLayer> m_screen;
    std::shared_ptr<engine::ui::Widget> m_spinButton;
    double m_clock = 0;  // since the last result
    int m_spins = 0;
};

using Clock = std::chrono::steady_clock;

// The time of each measured frame: handed to the benchmark (manual time), and kept for the spread
// of the frames within one repetition.
class FrameTimes {
public:
    explicit FrameTimes(benchmark::State& state) : m_state(state) { m_seconds.reserve(1 << 16); }

    void start() { m_start = Clock::now(); }
    void stop() {
        const double seconds = std::chrono::duration<double>(Clock::now() - m_start).count();
        m_state.SetIterationTime(seconds);
        m_seconds.push_back(seconds);
    }

    // The 50th and 95th percentiles and the slowest frame, in `unit` seconds (1e-3: ms).
    void report(double unit, const char* suffix) {
        if (m_seconds.empty()) return;
        std::sort(m_seconds.begin(), m_seconds.end());
        auto at = [&](double fraction) {
            return m_seconds[static_cast<size_t>(fraction * static_cast<double>(m_seconds.size() - 1))] /
                   unit;
        };
        m_state.counters[std::string("p50_") + suffix] = at(0.5);
        m_state.counters[std::string("p95_") + suffix] = at(0.95);
        m_state.counters[std::string("max_") + suffix] = m_seconds.back() / unit;
    }

private:
    benchmark::State& m_state;
    Clock::time_point m_start;
    std::vector<double> m_seconds;
};

void reportCounters(benchmark::State& state, SlotScreen& slot, bool drawn) {
    // The counts of the last measured frame (the step only: one drawn now, untimed).
    if (!drawn) slot.renderer().drawFrame();
    state.counters["reel_sprites"] = slot.reelSprites();
    state.counters["moving"] = slot.movingSprites();
    state.counters["drawn"] = static_cast<double>(slot.renderer().getLastFrameStats().drawn);
    state.counters["culled"] = static_cast<double>(slot.renderer().getLastFrameStats().culled);
    state.counters["spins"] = slot.spins();
}

std::string noLines() {
    return resultJson({}, 0);
}

// Three lines of bet 100 for 900: a plain win, so the summary rolls its amount under the lines.
std::string threeLines() {
    return resultJson({{4, {1, 7, 13}}, {7, {11, 12, 8}}, {9, {6, 12, 13}}}, 900);
}

// The frame step alone.
void runSteps(benchmark::State& state, const std::string& result, Window window, Over over = Over::Nothing) {
    SlotScreen slot(result, window, over);
    FrameTimes times(state);
    for (auto _ : state) {
        slot.keepInWindow();
        times.start();
        slot.step();
        times.stop();
    }
    times.report(1e-6, "us");
    reportCounters(state, slot, false);
}

// The whole frame: the step, then the draw (and, in a window, showing it).
// `changes`: drawn as the program's frame loop draws, only what changed (the walk that finds it,
// then the damaged rectangles, or all of it when they cover most of the frame).
void runFrames(benchmark::State& state, const std::string& result, Window window, Over over = Over::Nothing,
               GpuWindow* gpu = nullptr, bool changes = false) {
    SlotScreen slot(result, window, over, gpu);
    FrameTimes times(state);
    size_t redrawn = 0;
    for (auto _ : state) {
        slot.keepInWindow();
        times.start();
        slot.step();
        if (changes)
            slot.renderer().drawChanges();
        else
            slot.renderer().drawFrame();
        times.stop();
        redrawn += slot.renderer().getLastFrameStats().redrawnPixels;
    }
    times.report(1e-3, "ms");
    reportCounters(state, slot, true);
    if (changes && state.iterations() > 0)
        state.counters["redrawn_share"] =
            static_cast<double>(redrawn) / static_cast<double>(state.iterations()) /
            (slot.renderer().getFrameWidth() * slot.renderer().getFrameHeight());
}

// The draw alone, frame after frame of the window (each step untimed).
void runDraws(benchmark::State& state, const std::string& result, Window window) {
    SlotScreen slot(result, window);
    FrameTimes times(state);
    for (auto _ : state) {
        slot.keepInWindow();
        slot.step();
        times.start();
        slot.renderer().drawFrame();
        times.stop();
    }
    times.report(1e-3, "ms");
    reportCounters(state, slot, true);
}

void BM_RollStep(benchmark::State& state) {
    runSteps(state, noLines(), kMidRoll);
}
void BM_RollFrame(benchmark::State& state) {
    runFrames(state, noLines(), kMidRoll);
}
void BM_RollFrameChanges(benchmark::State& state) {
    runFrames(state, noLines(), kMidRoll, Over::Nothing, nullptr, true);
}
void BM_WinSummaryFrameChanges(benchmark::State& state) {
    runFrames(state, threeLines(), kMidSummary, Over::Nothing, nullptr, true);
}
void BM_RollDraw(benchmark::State& state) {
    runDraws(state, noLines(), kMidRoll);
}
void BM_RollWithDiceGameStep(benchmark::State& state) {
    runSteps(state, noLines(), kMidRoll, Over::DiceGame);
}
void BM_RollWithDiceGameFrame(benchmark::State& state) {
    runFrames(state, noLines(), kMidRoll, Over::DiceGame);
}
void BM_RollWithThreeGamesStep(benchmark::State& state) {
    runSteps(state, noLines(), kMidRoll, Over::ThreeGames);
}
void BM_RollWithThreeGamesFrame(benchmark::State& state) {
    runFrames(state, noLines(), kMidRoll, Over::ThreeGames);
}
void BM_WinSummaryStep(benchmark::State& state) {
    runSteps(state, threeLines(), kMidSummary);
}
void BM_WinSummaryFrame(benchmark::State& state) {
    runFrames(state, threeLines(), kMidSummary);
}

// The accelerated renderer's frames, where a GL context can be had.
void runAcceleratedFrames(benchmark::State& state, const std::string& result, Window window, Over over) {
    std::unique_ptr<GpuWindow> gpu;
    try {
        gpu = std::make_unique<GpuWindow>();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        for (auto _ : state) {
        }
        return;
    }
    runFrames(state, result, window, over, gpu.get());
}
void BM_RollFrameAccelerated(benchmark::State& state) {
    runAcceleratedFrames(state, noLines(), kMidRoll, Over::Nothing);
}
void BM_RollWithThreeGamesFrameAccelerated(benchmark::State& state) {
    runAcceleratedFrames(state, noLines(), kMidRoll, Over::ThreeGames);
}
void BM_WinSummaryFrameAccelerated(benchmark::State& state) {
    runAcceleratedFrames(state, threeLines(), kMidSummary, Over::Nothing);
}

// A fixed number of frames, whole windows of 30 (the untimed rest of each spin cycle would make a
// timed run of the cheap steps last minutes). Times are the mean over the measured frames of a
// repetition (the CPU column counts the untimed frames too: read the Time column); p50, p95 and max
// are of its frames. The console shows the aggregates over the repetitions; --benchmark_out has each
// repetition too.
constexpr int kWindowFrames = 30;

void registerAll() {
    struct Entry {
        const char* name;
        void (*function)(benchmark::State&);
        benchmark::TimeUnit unit;
        int windows;
    };
    const Entry entries[] = {
        {"BM_RollStep", BM_RollStep, benchmark::kMicrosecond, 100},
        {"BM_RollFrame", BM_RollFrame, benchmark::kMillisecond, 10},
        {"BM_RollFrameChanges", BM_RollFrameChanges, benchmark::kMillisecond, 10},
        {"BM_RollDraw", BM_RollDraw, benchmark::kMillisecond, 10},
        {"BM_RollWithDiceGameStep", BM_RollWithDiceGameStep, benchmark::kMicrosecond, 100},
        {"BM_RollWithDiceGameFrame", BM_RollWithDiceGameFrame, benchmark::kMillisecond, 10},
        {"BM_RollWithThreeGamesStep", BM_RollWithThreeGamesStep, benchmark::kMicrosecond, 100},
        {"BM_RollWithThreeGamesFrame", BM_RollWithThreeGamesFrame, benchmark::kMillisecond, 10},
        {"BM_WinSummaryStep", BM_WinSummaryStep, benchmark::kMicrosecond, 100},
        {"BM_WinSummaryFrame", BM_WinSummaryFrame, benchmark::kMillisecond, 4},
        {"BM_WinSummaryFrameChanges", BM_WinSummaryFrameChanges, benchmark::kMillisecond, 4},
        {"BM_RollFrameAccelerated", BM_RollFrameAccelerated, benchmark::kMillisecond, 10},
        {"BM_RollWithThreeGamesFrameAccelerated", BM_RollWithThreeGamesFrameAccelerated,
         benchmark::kMillisecond, 10},
        {"BM_WinSummaryFrameAccelerated", BM_WinSummaryFrameAccelerated, benchmark::kMillisecond, 4},
    };
    for (const Entry& entry : entries) {
        benchmark::RegisterBenchmark(entry.name, entry.function)
            ->UseManualTime()
            ->Unit(entry.unit)
            ->Iterations(entry.windows * kWindowFrames)
            ->Repetitions(5)
            ->DisplayAggregatesOnly(true);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
