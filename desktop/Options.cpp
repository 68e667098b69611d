/*
 * Reads the command line into Options in one pass, then fills in the folders and the settings file
 * that were not named. A bad argument stops the pass with a message in `error`; a request for help
 * stops it successfully but before the defaults are filled in.
 */
#include "desktop/Options.h"

#include <cstdlib>
#include <filesystem>

#include "app/BuildSettings.h"

// Nothing ties this text to the parser: a new option needs both a line here and a branch in
// parseOptions().
const char* const kUsage =
    "usage: vantor [--data DIR] [--settings FILE] [--assets DIR] [--headless] [--seconds S]\n"
    "              [--script FILE] [--fast] [--screenshot FILE] [--show-layout NAME]\n"
    "              [--renderer auto|accelerated|software] [--seed N] [--record FILE] [--help]\n"
    "  --data DIR          folder of the stored settings and the device key (default: the user's data "
    "folder)\n"
    "  --settings FILE     build settings file replacing the shipped assets/settings.json\n"
    "  --assets DIR        assets folder (default: the assets folder next to the program)\n"
    "  --headless          no window\n"
    "  --seconds S         run S seconds (after the script, if any), then exit\n"
    "  --script FILE       drive the game from a script (see README), then exit: 0 when it passed\n"
    "  --fast              headless: game time is virtual and runs as fast as the network allows\n"
    "  --screenshot FILE   at the end (after start-up, the script and --seconds) write a PNG, then exit\n"
    "  --show-layout NAME  show the layout NAME (e.g. Gallery.csb) instead of the game\n"
    "  --renderer KIND     where a window's frames are drawn: auto (on the GPU if there is one, else in\n"
    "                      software), accelerated (on any GL, also Mesa's software one) or software;\n"
    "                      default: the build settings' \"renderer\" (auto)\n"
    "  --seed N            the game's random source always starts from N (the same pictures each run)\n"
    "  --record FILE       write what the player does as a script (F12 in the window: a shot)\n"
    "  --help              this text\n";

namespace {

// /proc/self/exe is Linux's link to the running program, so the assets are found whatever folder
// it was started from. When the link cannot be read, the current folder is used.
std::filesystem::path programDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : exe.parent_path();
}

// Tries XDG_DATA_HOME, then HOME, then the current folder; a variable set to nothing counts as
// unset. With HOME=/home/u and no XDG_DATA_HOME the result is /home/u/.local/share/vantor.
std::string defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/vantor";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/vantor";
    return (std::filesystem::current_path() / "vantor-data").string();
}

}  // namespace

// On false, `options` may be partly filled and should not be used. On true, look at helpAsked
// first, because after --help the paths may still be empty. An option given twice keeps its last
// value.
bool parseOptions(int argc, const char* const* argv, Options& options, std::string& error, bool& helpAsked) {
    helpAsked = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Captures `i` by reference, so taking a value also moves the loop past it. The next
        // argument is taken as it stands, even when it starts with dashes: "--data --fast" names a
        // folder "--fast" and does not turn on fast mode.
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
        } else if (arg == "--script") {
            if (!value(options.scriptFile)) return false;
        } else if (arg == "--screenshot") {
            if (!value(options.screenshotFile)) return false;
        } else if (arg == "--show-layout") {
            if (!value(options.layoutName)) return false;
        } else if (arg == "--renderer") {
            if (!value(options.renderer)) return false;
            if (!isRendererKind(options.renderer)) {
                error = "--renderer needs auto, accelerated or software";
                return false;
            }
        } else if (arg == "--record") {
            if (!value(options.recordFile)) return false;
        } else if (arg == "--seed") {
            std::string text;
            if (!value(text)) return false;
            char* end = nullptr;
            const long long seed = std::strtoll(text.c_str(), &end, 10);
            // `end` still at the start means no number was read, and anything left at `end` means
            // trailing text: "12x" stops at the x and is refused, as are "" and "-1".
            if (end == text.c_str() || *end || seed < 0) {
                error = "--seed needs a whole number from 0";
                return false;
            }
            options.seed = seed;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--fast") {
            options.fast = true;
        } else if (arg == "--seconds") {
            std::string text;
            if (!value(text)) return false;
            char* end = nullptr;
            options.seconds = std::strtod(text.c_str(), &end);
            // Written as a negated comparison so that "nan", which strtod accepts, is refused too:
            // NaN compares false with everything. Zero and fractions such as 0.5 pass.
            if (end == text.c_str() || *end || !(options.seconds >= 0)) {
                error = "--seconds needs a number of seconds";
                return false;
            }
        } else if (arg == "--help" || arg == "-h") {
            helpAsked = true;
            // Arguments after --help are not looked at, so a mistake there goes unreported; one
            // before it has already ended the parse.
            return true;
        } else {
            error = "unknown option " + arg;
            return false;
        }
    }
    // Defaults wait until the whole line is read, and the assets folder comes first because the
    // settings path is built from it: "--assets /a" alone gives /a/settings.json, wherever it
    // stands on the line. A value given as an empty string gets the default as well.
    if (options.assetsDir.empty()) options.assetsDir = (programDir() / "assets").string();
    if (options.settingsFile.empty()) options.settingsFile = options.assetsDir + "/settings.json";
    if (options.dataDir.empty()) options.dataDir = defaultDataDir();
    return true;
}
