// vantor: the desktop client. Parses the command line, loads the build settings and the stored
// settings, starts the game through its application hooks and runs the 60 Hz frame loop until the
// window closes, a signal arrives or --seconds has passed.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "app/AppDelegate.h"
#include "app/BuildSettings.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/network/HttpClient.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/storage/StoredSettings.h"
#include "net/Http.h"

namespace {

volatile std::sig_atomic_t g_stopRequested = 0;

void onStopSignal(int) {
    g_stopRequested = 1;
}

struct Options {
    std::string dataDir;
    std::string settingsFile;
    std::string assetsDir;
    bool headless = false;
    double seconds = -1;  // < 0: run until stopped
};

const char* kUsage =
    "usage: vantor [--data DIR] [--settings FILE] [--assets DIR] [--headless] [--seconds S]\n"
    "  --data DIR       folder of the stored settings and the device key (default: the user's data folder)\n"
    "  --settings FILE  build settings file replacing the shipped assets/settings.json\n"
    "  --assets DIR     assets folder (default: the assets folder next to the program)\n"
    "  --headless       no window\n"
    "  --seconds S      run S seconds, then exit\n";

std::filesystem::path programDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : exe.parent_path();
}

std::string defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/vantor";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/vantor";
    return (std::filesystem::current_path() / "vantor-data").string();
}

// Returns false with a message on a bad command line.
bool parseOptions(int argc, char** argv, Options& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        if (arg == "--data") {
            if (!value(options.dataDir)) return false;
        } else if (arg == "--settings") {
            if (!value(options.settingsFile)) return false;
        } else if (arg == "--assets") {
            if (!value(options.assetsDir)) return false;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--seconds") {
            std::string text;
            if (!value(text)) return false;
            char* end = nullptr;
            options.seconds = std::strtod(text.c_str(), &end);
            if (end == text.c_str() || *end || options.seconds < 0) {
                error = "--seconds needs a number of seconds";
                return false;
            }
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else {
            error = "unknown option " + arg;
            return false;
        }
    }
    if (options.assetsDir.empty()) options.assetsDir = (programDir() / "assets").string();
    if (options.settingsFile.empty()) options.settingsFile = options.assetsDir + "/settings.json";
    if (options.dataDir.empty()) options.dataDir = defaultDataDir();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::string error;
    if (!parseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "vantor: %s\n%s", error.c_str(), kUsage);
        return 2;
    }

    BuildSettings settings;
    if (!loadBuildSettings(options.settingsFile, settings, error)) {
        std::fprintf(stderr, "vantor: settings file %s: %s\n", options.settingsFile.c_str(), error.c_str());
        return 2;
    }
    installBuildSettings(settings);
    Http::setApiKey(settings.apiKey);

    if (!engine::StoredSettings::instance().open(options.dataDir)) {
        std::fprintf(stderr, "vantor: cannot open the data folder %s\n", options.dataDir.c_str());
        return 2;
    }

    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);

    // The home screen arrives with the lobby; until then the first scene is an empty one.
    AppDelegate app([] { return engine::Scene::create(); });
    engine::DisplayConfig requested;
    app.initContextAttributes(requested);
    if (!app.applicationDidFinishLaunching()) {
        std::fprintf(stderr, "vantor: the game did not start\n");
        return 1;
    }
    auto& director = engine::Director::instance();
    const auto& display = director.displayConfig();
    engine::log("vantor: view \"%s\" %gx%g, %s, %.0f Hz, headless, data in %s", display.viewName.c_str(),
                display.designSize.width, display.designSize.height,
                display.policy == engine::ResolutionPolicy::ExactFit ? "exact fit" : "show all",
                1.0 / display.frameInterval, options.dataDir.c_str());

    const double start = engine::monotonicSeconds();
    double last = start;
    while (!g_stopRequested && (options.seconds < 0 || last - start < options.seconds)) {
        const double next = last + display.frameInterval;
        std::this_thread::sleep_for(
            std::chrono::duration<double>(std::max(0.0, next - engine::monotonicSeconds())));
        const double now = engine::monotonicSeconds();
        director.step(now - last);
        last = now;
    }

    engine::HttpClient::instance().shutdown();
    director.reset();
    engine::StoredSettings::instance().flush();
    engine::StoredSettings::instance().close();
    return 0;
}
