// The vantor program: start-up from the options, the window (or headless), the frame loop that
// feeds the director wall-clock or virtual time, the script, the screenshot and a clean exit.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "desktop/InputRouter.h"
#include "desktop/Options.h"
#include "desktop/ScriptDriver.h"
#include "desktop/SdlPlatform.h"
#include "desktop/StartupTimer.h"
#include "desktop/VirtualClock.h"

class AppDelegate;
class AudioStart;
class SessionRecorder;

namespace engine {
class Renderer;
}

class Program : private ScriptDriver::Host {
public:
    // Network work may hold virtual time still this long (real seconds) before time goes on.
    static constexpr double kNetworkPatienceSeconds = 35;

    // `startup` started counting first thing in main.
    explicit Program(Options options, StartupTimer startup = {});
    ~Program() override;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Runs to the end; returns the exit status: 0 done, 1 the game or its script failed, 2 a
    // bad setting or file.
    int run();

    // Asks the loop to end at the next frame (signals). Async-signal-safe.
    static void requestStop();

private:
    int startUp();
    void shutDown();
    bool openWindow();
    // The pictures the game's first screen decoded at the last start, decoded ahead now; and those
    // of this start, noted for the next.
    void decodeFirstScreenPictures();
    void keepFirstScreenPictures();
    // --record: false (said) when the file cannot be written.
    bool startRecording();
    // Before launch: the first scene may play music and talk to the host.
    void installHost();
    // Once it is known whether there is a window to open pages from.
    void installLinkOpener();

    // ScriptDriver::Host
    bool runFor(double seconds) override;
    bool saveScreenshot(const std::string& path) override;
    double frameInterval() const override;

    bool runRealTime(double seconds);
    bool runVirtualTime(double seconds);
    // One frame: the window's events, the director's step, and drawing when someone can see it.
    void frame(double dt);
    bool stopRequested() const;

    Options m_options;
    SdlPlatform m_platform;
    std::unique_ptr<AppDelegate> m_app;
    std::unique_ptr<engine::Renderer> m_renderer;
    std::vector<std::string> m_firstScreenPictures;
    std::unique_ptr<InputRouter> m_input;         // with a window only
    std::unique_ptr<AudioStart> m_audio;          // until shut-down
    std::unique_ptr<SessionRecorder> m_recorder;  // --record
    int m_shotKeys = 0;                           // F12 shots so far
    bool m_windowed = false;
    bool m_virtualTime = false;
    double m_lastFrame = 0;  // wall clock of the last frame
    VirtualClock m_clock{kNetworkPatienceSeconds};
    StartupTimer m_startup;
};
