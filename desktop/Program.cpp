// Contents
//   1. Start-up and shut-down
//   2. The host of the game: bridge, audio, text input, links
//   3. Running time: real (wall clock) or virtual (--fast)
//   4. One frame
#include "desktop/Program.h"

#include <SDL_thread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>

#include "app/AppDelegate.h"
#include "app/BuildSettings.h"
#include "app/EndApplication.h"
#include "app/Session.h"
#include "desktop/AudioStart.h"
#include "desktop/DesignSpace.h"
#include "desktop/DesktopHost.h"
#include "desktop/SessionRecorder.h"
#include "engine/audio/MixerAudioBackend.h"
#include "engine/base/Assets.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "engine/base/Random.h"
#include "engine/host/Bridge.h"
#include "engine/host/ScreenAwake.h"
#include "engine/host/UrlOpener.h"
#include "engine/network/HttpClient.h"
#include "engine/network/NetworkActivity.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/storage/StoredSettings.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/LayoutLoader.h"
#include "lobby/HomeLayer.h"
#include "net/Http.h"

namespace {

std::atomic<bool> g_stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

constexpr const char* kTitle = "Vantor";

// While the network holds virtual time still, the loop looks again this often (real time).
constexpr auto kNetworkPoll = std::chrono::milliseconds(1);

engine::Director& director() {
    return engine::Director::instance();
}

}  // namespace

Program::Program(Options options, StartupTimer startup)
    : m_options(std::move(options)), m_startup(std::move(startup)) {}

Program::~Program() {
    shutDown();
}

void Program::requestStop() {
    g_stopRequested = true;
}

bool Program::stopRequested() const {
    return g_stopRequested || (m_input && m_input->isCloseRequested());
}

// ---- 1. Start-up and shut-down ------------------------------------------------------------------

int Program::run() {
    // Everything the engine calls main-thread-only runs on this thread from here on.
    engine::MainThread::bindToCurrentThread();
    ScriptDriver script;
    std::string error;
    if (!m_options.scriptFile.empty()) {
        std::error_code ignored;
        if (!std::filesystem::is_regular_file(m_options.scriptFile, ignored)) {
            std::fprintf(stderr, "vantor: cannot read the script %s\n", m_options.scriptFile.c_str());
            return 2;
        }
        // A line outside the language fails the run like a failed expectation, before it starts.
        if (!script.load(m_options.scriptFile, error)) {
            std::fprintf(stderr, "vantor: script %s\n", error.c_str());
            return 1;
        }
    }
    m_startup.mark("options and script");
    if (m_options.seed >= 0) engine::Random::instance().pin(static_cast<uint64_t>(m_options.seed));
    if (const int status = startUp(); status != 0) {
        shutDown();
        return status;
    }
    if (!m_options.recordFile.empty() && !startRecording()) {
        shutDown();
        return 2;
    }
    // The first picture, as soon as the game is up.
    frame(0);
    m_startup.mark("first frame");
    engine::log("vantor: %s", m_startup.summary().c_str());
    keepFirstScreenPictures();
    // What the first frame did not need: the sound device, and the settings written meanwhile.
    m_audio->install();

    int status = 0;
    if (!m_options.scriptFile.empty()) {
        if (script.run(*this, error)) {
            engine::log("vantor: script %s passed", m_options.scriptFile.c_str());
        } else {
            std::fprintf(stderr, "vantor: script %s\n", error.c_str());
            status = 1;
        }
    }
    const bool bounded = !m_options.scriptFile.empty() || !m_options.screenshotFile.empty();
    if (status == 0 && (m_options.seconds >= 0 || !bounded)) runFor(m_options.seconds);
    // The closing screenshot is the command line's, not the player's.
    if (m_recorder) m_recorder->finish();
    if (status == 0 && !m_options.screenshotFile.empty() && !stopRequested() &&
        !saveScreenshot(m_options.screenshotFile))
        status = 1;
    shutDown();
    return status;
}

int Program::startUp() {
    BuildSettings settings;
    std::string error;
    if (!loadBuildSettings(m_options.settingsFile, settings, error)) {
        std::fprintf(stderr, "vantor: settings file %s: %s\n", m_options.settingsFile.c_str(), error.c_str());
        return 2;
    }
    installBuildSettings(settings);
    Http::setApiKey(settings.apiKey);
    engine::Assets::setRoot(m_options.assetsDir);
    m_startup.mark("settings");

    if (!engine::StoredSettings::instance().open(m_options.dataDir)) {
        std::fprintf(stderr, "vantor: cannot open the data folder %s\n", m_options.dataDir.c_str());
        return 2;
    }
    // The frame loop never waits for the disk: the settings' thread commits what the game sets.
    engine::StoredSettings::instance().setWritingBehind(true);
    decodeFirstScreenPictures();
    m_startup.mark("data");

    if (!m_options.headless) m_windowed = openWindow();
    m_startup.mark("window");
    installHost();
    m_startup.mark("host and audio");

    // The game starts on the home screen; --show-layout replaces it by one layout for review.
    // Shared: the factory lives on in the application, after this function.
    auto layoutFailed = std::make_shared<bool>(false);
    AppDelegate::SceneFactory firstScene = [] { return HomeLayer::createScene(); };
    if (!m_options.layoutName.empty()) {
        firstScene = [name = m_options.layoutName, layoutFailed]() -> std::shared_ptr<engine::Scene> {
            auto root = engine::ui::LayoutLoader::load(name);
            if (!root) {
                *layoutFailed = true;
                return nullptr;
            }
            auto scene = engine::Scene::create();
            scene->addChild(root);
            return scene;
        };
    }
    m_app = std::make_unique<AppDelegate>(std::move(firstScene));
    engine::DisplayConfig requested;
    m_app->initContextAttributes(requested);
    if (!m_app->applicationDidFinishLaunching()) {
        if (*layoutFailed) {
            std::fprintf(stderr, "vantor: cannot show the layout %s\n", m_options.layoutName.c_str());
            return 2;
        }
        std::fprintf(stderr, "vantor: the game did not start\n");
        return 1;
    }
    m_startup.mark("first scene");

    // The frame has the design size the game just set up, so the renderer comes after launch.
    if (m_windowed) {
        const std::string& kind = m_options.renderer.empty() ? buildSettings().renderer : m_options.renderer;
        m_renderer = m_platform.createRenderer(kind == "software"      ? SdlPlatform::FramesOn::Software
                                               : kind == "accelerated" ? SdlPlatform::FramesOn::AnyGl
                                                                       : SdlPlatform::FramesOn::Gpu);
        if (!m_renderer) {
            engine::log("vantor: cannot draw in the window; running headless");
            m_platform.shutdown();
            m_windowed = false;
        }
    }
    if (!m_renderer) m_renderer = engine::Renderer::createHeadless();
    m_startup.mark("renderer");
    installLinkOpener();

    if (m_windowed)
        m_input = std::make_unique<InputRouter>(*m_app, [this] { return m_platform.windowSize(); });
    m_virtualTime = m_options.fast && !m_windowed;
    if (m_options.fast && m_windowed)
        engine::log("vantor: --fast is for headless runs; the window runs in real time");

    const auto& display = director().displayConfig();
    const engine::Size window = m_platform.windowSize();
    const std::string mode =
        m_windowed ? "window " + std::to_string(int(window.width)) + "x" + std::to_string(int(window.height))
                   : std::string(m_virtualTime ? "headless, virtual time" : "headless");
    engine::log("vantor: view \"%s\" %gx%g, %s, %.0f Hz, %s, data in %s", display.viewName.c_str(),
                display.designSize.width, display.designSize.height,
                display.policy == engine::ResolutionPolicy::ExactFit ? "exact fit" : "show all",
                1.0 / display.frameInterval, mode.c_str(), m_options.dataDir.c_str());
    m_lastFrame = engine::monotonicSeconds();
    return 0;
}

// ---- The first screen's pictures, decoded ahead ------------------------------------------------------
// The pictures the game's first frame decoded are noted in the data folder; the next start decodes
// them on worker threads while the window opens and the first screen is built.

namespace {

std::filesystem::path firstScreenPicturesFile(const std::string& dataDir) {
    return std::filesystem::path(dataDir) / "first-screen-pictures.txt";
}

}  // namespace

void Program::decodeFirstScreenPictures() {
    // Only the game's own first screen is noted: a layout shown for review is another.
    if (!m_options.layoutName.empty()) return;
    std::ifstream in(firstScreenPicturesFile(m_options.dataDir));
    for (std::string name; std::getline(in, name);)
        if (!name.empty()) m_firstScreenPictures.push_back(name);
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    if (!m_firstScreenPictures.empty())
        engine::Texture::prefetch(m_firstScreenPictures, int(std::min(cores - 1, 3u)));
    engine::Texture::noteLoads(true);
}

void Program::keepFirstScreenPictures() {
    if (!m_options.layoutName.empty()) return;
    engine::Texture::noteLoads(false);
    engine::Texture::endPrefetch();
    const std::vector<std::string> noted = engine::Texture::notedLoads();
    if (noted == m_firstScreenPictures) return;
    const std::filesystem::path file = firstScreenPicturesFile(m_options.dataDir);
    const std::filesystem::path part = file.string() + ".part";
    {
        std::ofstream out(part, std::ios::trunc);
        for (const std::string& name : noted)
            out << name << '\n';
        if (!out) return;  // next time, then
    }
    std::error_code ignored;
    std::filesystem::rename(part, file, ignored);
}

bool Program::startRecording() {
    m_recorder = std::make_unique<SessionRecorder>();
    if (!m_recorder->start(m_options.recordFile)) {
        std::fprintf(stderr, "vantor: cannot write the recording %s\n", m_options.recordFile.c_str());
        m_recorder.reset();
        return false;
    }
    // F12 in the window: a screenshot beside the program's folder, and its shot line.
    if (m_input)
        m_input->setShotKeyHandler([this] {
            char name[32];
            std::snprintf(name, sizeof name, "shot-%02d.png", ++m_shotKeys);
            saveScreenshot(name);
        });
    engine::log("vantor: recording the session to %s", m_options.recordFile.c_str());
    return true;
}

bool Program::openWindow() {
    const engine::Size design = AppDelegate::displaySetup().designSize;
    std::string reason;
    if (m_platform.init(kTitle, int(design.width), int(design.height), reason)) return true;
    engine::log("vantor: %s; running headless", reason.c_str());
    return false;
}

void Program::shutDown() {
    // Workers still decoding ahead (a start that failed) end before anything they use.
    engine::Texture::endPrefetch();
    m_recorder.reset();
    if (!m_app) {
        m_platform.shutdown();
        return;
    }
    // The session's hub connections close while the network and the director still run.
    resetSessionState();
    engine::HttpClient::instance().shutdown();
    director().reset();
    engine::ui::EditBox::setTextInputHandler({});
    engine::ScreenAwake::setSwitch({});
    engine::Bridge::instance().removeAllCallbacks();
    engine::Bridge::instance().setBackend(nullptr);
    setEndApplicationHandler({});
    engine::UrlOpener::setOpener({});
    engine::Audio::setBackend(nullptr);
    m_audio.reset();
    engine::StoredSettings::instance().flush();
    engine::StoredSettings::instance().close();
    m_input.reset();
    m_renderer.reset();
    m_app.reset();
    m_platform.shutdown();
}

// ---- 2. The host of the game --------------------------------------------------------------------

void Program::installHost() {
    engine::Bridge::instance().setBackend(std::make_unique<DesktopHost>(buildSettings()));
    // The game's own way out (the exit dialog) ends the loop as closing the window does.
    setEndApplicationHandler([] { requestStop(); });
    // Headless, and in tests, the device is SDL's dummy one: nothing is heard, yet every sound is
    // decoded, so a broken file still shows in the log. It opens while the first screen is built.
    m_audio = std::make_unique<AudioStart>([windowed = m_windowed] {
        // On a thread of SDL's own, which frees what SDL keeps per thread (its error text) at its end.
        struct Opening {
            bool windowed;
            std::unique_ptr<engine::AudioBackend> audio;
        } opening{windowed, nullptr};
        auto open = [](void* data) {
            auto& opening = *static_cast<Opening*>(data);
            using Device = engine::MixerAudioBackend::Device;
            opening.audio =
                engine::MixerAudioBackend::open(opening.windowed ? Device::System : Device::Silent);
            if (!opening.audio && opening.windowed) {
                engine::log("vantor: playing the sounds on a silent device");
                opening.audio = engine::MixerAudioBackend::open(Device::Silent);
            }
            return 0;
        };
        if (SDL_Thread* thread = SDL_CreateThread(open, "audio start", &opening))
            SDL_WaitThread(thread, nullptr);
        else
            open(&opening);
        return std::move(opening.audio);
    });

    engine::ui::EditBox::setTextInputHandler([this](const engine::ui::EditBox::TextInputRequest& request) {
        m_platform.setTextInput(request.active, designToWindow(request.area, m_platform.windowSize(),
                                                               engine::Director::instance().displayConfig()));
    });
    engine::ScreenAwake::setSwitch([this](bool keepAwake) { m_platform.setKeepScreenAwake(keepAwake); });
}

void Program::installLinkOpener() {
    if (m_windowed) {
        engine::UrlOpener::setOpener([](const std::string& url) {
            engine::log("vantor: opening %s in the browser", DesktopHost::describeLink(url).c_str());
            return SdlPlatform::openUrl(url);
        });
    } else {
        // Without a window nobody would see the page; the log tells what it was.
        engine::UrlOpener::setOpener([](const std::string& url) {
            engine::log("vantor: headless, so not opening %s", DesktopHost::describeLink(url).c_str());
            return true;
        });
    }
}

// ---- 3. Running time ----------------------------------------------------------------------------

double Program::frameInterval() const {
    return director().displayConfig().frameInterval;
}

bool Program::runFor(double seconds) {
    // Virtual time needs an end; a run without one goes at the player's pace.
    return m_virtualTime && seconds >= 0 ? runVirtualTime(seconds) : runRealTime(seconds);
}

bool Program::runRealTime(double seconds) {
    const double start = engine::monotonicSeconds();
    while (!stopRequested()) {
        const double now = engine::monotonicSeconds();
        frame(now - m_lastFrame);
        m_lastFrame = now;
        // The last frame comes at or after the end, so the game has lived the whole time.
        if (seconds >= 0 && now - start >= seconds) return true;
        const double next = m_lastFrame + frameInterval();
        std::this_thread::sleep_for(
            std::chrono::duration<double>(std::max(0.0, next - engine::monotonicSeconds())));
    }
    return false;
}

bool Program::runVirtualTime(double seconds) {
    double left = seconds;
    // The tolerance keeps 1 s in 1/60 s frames at 60 frames, not 60 and a sliver.
    while (left > 1e-9) {
        if (stopRequested()) return false;
        const double dt = m_clock.allow(std::min(frameInterval(), left), engine::NetworkActivity::inFlight(),
                                        engine::monotonicSeconds());
        // A frame of no time delivers the replies while timers and actions stand still.
        frame(dt);
        if (dt == 0) std::this_thread::sleep_for(kNetworkPoll);
        left -= dt;
    }
    m_lastFrame = engine::monotonicSeconds();
    return !stopRequested();
}

bool Program::saveScreenshot(const std::string& path) {
    if (!m_renderer) {
        engine::log("vantor: nothing to draw with; no screenshot %s", path.c_str());
        return false;
    }
    m_renderer->drawFrame();
    if (!m_renderer->saveScreenshot(path)) return false;
    engine::log("vantor: screenshot %s", path.c_str());
    if (m_recorder) m_recorder->shot(path);
    return true;
}

// ---- 4. One frame ------------------------------------------------------

void Program::frame(double dt) {
    if (m_recorder) m_recorder->advance(dt);
    if (m_input) m_platform.pollEvents([this](const SdlPlatform::Event& event) { m_input->handle(event); });
    director().step(dt);
    // Headless, a frame is drawn only for a screenshot: nobody would see the others. In a window,
    // only what changed is drawn and shown.
    if (m_input && !m_input->isInBackground()) m_renderer->drawChanges();
}
