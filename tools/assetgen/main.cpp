// vantor-assetgen: draws every picture and synthesises every sound of the game into an assets
// folder. Same inputs, same bytes: no clock, no unseeded randomness, jobs independent of order.
//
//   vantor-assetgen --out DIR [--font KEY=PATH]... [--threads N] [--only JOB]... [--list]
//
// KEY is one of condensed, condensed-bold, bold, symbols. Exits non-zero when a job fails or when
// a name of the required table was not written.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Jobs.h"
#include "RequiredAssets.h"
#include "Text.h"

using namespace assetgen;

namespace {

// One row per font that --font can replace: the KEY text, the face it stands for, and the path
// used when the option is not given.
struct FontKey {
    const char* key;
    Face face;
    const char* debianPath;
};

constexpr FontKey kFontKeys[] = {
    {"condensed", Face::Condensed, "/usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-Regular.ttf"},
    {"condensed-bold", Face::CondensedBold,
     "/usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-Bold.ttf"},
    {"bold", Face::Bold, "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Bold.ttf"},
    {"symbols", Face::Symbols, "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
};

// The exit status 2 marks a bad command line; failures while generating exit with 1.
int usage() {
    std::fprintf(
        stderr,
        "usage: vantor-assetgen --out DIR [--font KEY=PATH]... [--threads N] [--only JOB]... [--list]\n");
    return 2;
}

// Missing names, as "name" or "name (frame of atlas)".
std::vector<std::string> missingNames(const Output& out) {
    std::set<std::string> files;
    for (const auto& f : out.files())
        files.insert(f);
    // Maps a frame's name to the atlas it was packed into.
    auto frames = out.frames();
    std::vector<std::string> missing;
    for (const auto& a : requiredAssets()) {
        if (a.kind == AssetKind::File) {
            if (!files.count(a.name)) missing.push_back(a.name);
        } else {
            // A frame packed into an atlas other than the required one counts as missing, even
            // though its name exists.
            auto it = frames.find(a.name);
            if (it == frames.end() || it->second != a.atlas)
                missing.push_back(a.name + " (frame of " + a.atlas + ")");
        }
    }
    return missing;
}

}  // namespace

int main(int argc, char** argv) {
    std::string outDir;
    // hardware_concurrency() may return 0 when the count is unknown, so the result is held between
    // 1 and 8. An explicit --threads is not held to 8.
    unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::string> only;
    // The defaults go in before the arguments are read, so that a later --font replaces them.
    for (const auto& k : kFontKeys)
        setFontPath(k.face, k.debianPath);
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Consumes the next argument by advancing the loop's own index. An option at the very end
        // gets an empty string, which for --out ends in the usage text.
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (a == "--out") {
            outDir = value();
        } else if (a == "--threads") {
            // atoi gives 0 for text that is no number, and the lower bound turns that, like a
            // negative count, into one thread.
            threads = unsigned(std::max(1, std::atoi(value().c_str())));
        } else if (a == "--only") {
            only.push_back(value());
        } else if (a == "--list") {
            for (const auto& r : requiredAssets())
                std::printf("%s%s%s\n", r.name.c_str(), r.kind == AssetKind::Frame ? "\t" : "",
                            r.atlas.c_str());
            return 0;
        } else if (a == "--font") {
            std::string kv = value();
            // The first '=' splits the pair, so the path may contain further ones. The key must
            // match whole: "bold=x" has eq 4 and picks "bold", while "condensed=x" has eq 9 and
            // cannot pick "condensed-bold".
            auto eq = kv.find('=');
            const FontKey* key = nullptr;
            for (const auto& k : kFontKeys)
                if (eq != std::string::npos && kv.compare(0, eq, k.key) == 0 && std::strlen(k.key) == eq)
                    key = &k;
            if (!key) return usage();
            setFontPath(key->face, kv.substr(eq + 1));
        } else {
            return usage();
        }
    }
    if (outDir.empty()) return usage();

    // IMG_Init returns the formats it has ready, so both bits are compared: PNG without JPG is
    // still a failure.
    if (TTF_Init() != 0 || (IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG) & (IMG_INIT_PNG | IMG_INIT_JPG)) !=
                               (IMG_INIT_PNG | IMG_INIT_JPG)) {
        std::fprintf(stderr, "assetgen: cannot start SDL_ttf / SDL_image: %s\n", SDL_GetError());
        return 1;
    }
    if (!checkFonts()) return 1;

    std::vector<Job> jobs;
    for (const auto& j : allJobs())
        if (only.empty() || std::find(only.begin(), only.end(), j.name) != only.end()) jobs.push_back(j);

    auto start = std::chrono::steady_clock::now();
    // The workers share this one Output, so whatever a job calls on it must bear concurrent
    // callers.
    Output out(outDir);
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    auto worker = [&] {
        // Each fetch of the counter hands out a different index, so no job runs twice. With 3 jobs
        // and 2 workers, 0, 1 and 2 are run, and 3 and 4 end the two loops.
        for (size_t i; (i = next++) < jobs.size();) {
            try {
                jobs[i].run(out);
            } catch (const std::exception& e) {
                // An exception leaving a thread function would terminate the process. Caught here,
                // it marks the run as failed while the remaining jobs still run.
                std::fprintf(stderr, "assetgen: job '%s' failed: %s\n", jobs[i].name, e.what());
                failed = true;
            }
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < std::min<size_t>(threads, jobs.size()); ++t)
        pool.emplace_back(worker);
    // The joins must come before failed and out are read below, since until then workers may still
    // be writing to them.
    for (auto& t : pool)
        t.join();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    if (failed) return 1;
    // A run narrowed by --only leaves out jobs on purpose, so the required table is checked after
    // a full run only.
    if (only.empty()) {
        auto missing = missingNames(out);
        for (const auto& m : missing)
            std::fprintf(stderr, "assetgen: required asset not generated: %s\n", m.c_str());
        if (!missing.empty()) return 1;
    }
    std::printf("assetgen: %zu files (%zu atlas frames), %.1f MB in %.1f s\n", out.files().size(),
                out.frames().size(), out.bytesWritten() / 1e6, seconds);
    IMG_Quit();
    TTF_Quit();
    return 0;
}
