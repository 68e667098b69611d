/*
 * Turns asset files into plain structs that tests can check: pictures into RGBA bytes, atlas JSON
 * into frame rectangles, sounds into a length and a peak. Loaders report failure in their result,
 * an empty optional or a filled error string, so the caller decides how the test fails; expectArt
 * raises gtest failures itself. Sound decoding shares one mixer, opened on first use and kept
 * open.
 */
#include "GeneratedAssets.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace assets_test {

std::filesystem::path assetsDir() {
    return VANTOR_TEST_ASSETS_DIR;
}
std::filesystem::path sourceAssetsDir() {
    return VANTOR_TEST_SOURCE_ASSETS_DIR;
}

// The quotes keep a path with spaces as one shell argument.
std::string generatorCommand(const std::filesystem::path& outDir) {
    return std::string("\"") + VANTOR_TEST_ASSETGEN + "\" --out \"" + outDir.string() + "\" " +
           VANTOR_TEST_ASSETGEN_FONTS;
}

// The rectangle is clipped to the picture: x0 = -2 with rw = 5 scans columns 0 to 2, and one
// wholly outside gives false.
bool Picture::anyOpaque(int x0, int y0, int rw, int rh, uint8_t threshold) const {
    for (int y = std::max(0, y0); y < std::min(h, y0 + rh); ++y)
        for (int x = std::max(0, x0); x < std::min(w, x0 + rw); ++x)
            if (alpha(x, y) >= threshold) return true;
    return false;
}

void expectArt(const std::vector<Art>& arts) {
    for (const Art& art : arts) {
        SCOPED_TRACE(art.name);
        auto picture = loadPicture(assetsDir() / art.name);
        // ASSERT returns from this function, so a picture that does not load also ends the checks
        // of those after it.
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->w, art.w);
        EXPECT_EQ(picture->h, art.h);
        EXPECT_GE(picture->alpha(art.w / 2, art.h / 2), 128);
        if (art.shape == Shape::Round) {
            // The corners are outside the disc.
            for (auto [x, y] : {std::pair{1, 1}, std::pair{art.w - 2, 1}, std::pair{1, art.h - 2},
                                std::pair{art.w - 2, art.h - 2}})
                EXPECT_EQ(picture->alpha(x, y), 0) << x << "," << y;
        }
    }
}

std::optional<Picture> loadPicture(const std::filesystem::path& file) {
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    if (!loaded) return std::nullopt;
    // RGBA32 means the byte order R, G, B, A on any endianness, which puts alpha at byte 3, where
    // Picture::alpha reads it.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!s) return std::nullopt;
    Picture p;
    p.w = s->w;
    p.h = s->h;
    p.rgba.resize(size_t(p.w) * p.h * 4);
    SDL_LockSurface(s);
    for (int y = 0; y < p.h; ++y) {
        // SDL may pad its rows, so the source steps by pitch while the copy is packed at w * 4
        // bytes a row.
        const auto* row = static_cast<const uint8_t*>(s->pixels) + size_t(y) * s->pitch;
        std::copy(row, row + size_t(p.w) * 4, p.rgba.begin() + ptrdiff_t(size_t(y) * p.w * 4));
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return p;
}

// A file that cannot be opened reads as empty text and ends as "not a JSON object". Check error
// before using the rest: a bad frame returns early with the texture and the earlier frames already
// filled in.
Atlas readAtlas(const std::filesystem::path& file) {
    Atlas a;
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document doc;
    doc.Parse(text.str().c_str());
    if (doc.HasParseError() || !doc.IsObject()) {
        a.error = "not a JSON object";
        return a;
    }
    if (!doc.HasMember("format") || !doc["format"].IsString() ||
        std::string(doc["format"].GetString()) != "vantor-atlas/1") {
        a.error = "format is not vantor-atlas/1";
        return a;
    }
    if (!doc.HasMember("texture") || !doc["texture"].IsString() || !doc.HasMember("frames") ||
        !doc["frames"].IsArray()) {
        a.error = "texture or frames missing";
        return a;
    }
    a.texture = doc["texture"].GetString();
    for (const auto& f : doc["frames"].GetArray()) {
        if (!f.IsObject() || !f.HasMember("name") || !f["name"].IsString()) {
            a.error = "a frame without a name";
            return a;
        }
        AtlasFrame frame;
        frame.name = f["name"].GetString();
        int* fields[] = {&frame.x, &frame.y, &frame.w, &frame.h};
        const char* keys[] = {"x", "y", "w", "h"};
        for (int i = 0; i < 4; ++i) {
            if (!f.HasMember(keys[i]) || !f[keys[i]].IsInt()) {
                a.error = "frame " + frame.name + " lacks an integer " + keys[i];
                return a;
            }
            *fields[i] = f[keys[i]].GetInt();
        }
        // Untrimmed frames keep these defaults. With w = 10, trimX = 3 and fullW = 16, the stored
        // picture covers columns 3 to 12 of 16. Unlike the four fields above, a missing or
        // non-integer trim key is no error.
        frame.fullW = frame.w;
        frame.fullH = frame.h;
        int* trim[] = {&frame.trimX, &frame.trimY, &frame.fullW, &frame.fullH};
        const char* trimKeys[] = {"trimX", "trimY", "fullW", "fullH"};
        for (int i = 0; i < 4; ++i)
            if (f.HasMember(trimKeys[i]) && f[trimKeys[i]].IsInt()) *trim[i] = f[trimKeys[i]].GetInt();
        a.frames.push_back(frame);
    }
    return a;
}

namespace {

// The mixer is opened once, on SDL's dummy audio driver: decoding needs no sound card.
bool openMixer(std::string& error) {
    // The static runs this once, so a failed opening is remembered and later calls fail too. The
    // driver variable must be set before SDL_Init, which picks the audio driver.
    static bool opened = [] {
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (SDL_Init(SDL_INIT_AUDIO) != 0) return false;
        Mix_Init(MIX_INIT_MP3);
        return Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0;
    }();
    if (!opened) error = std::string("cannot open the mixer: ") + Mix_GetError();
    return opened;
}

}  // namespace

DecodedSound decodeSound(const std::filesystem::path& file) {
    DecodedSound d;
    if (!openMixer(d.error)) return d;
    // Mix_LoadWAV converts to the open device's format, so the mixer must be open first and the
    // samples can be read as 16-bit.
    Mix_Chunk* chunk = Mix_LoadWAV(file.string().c_str());
    if (!chunk) {
        d.error = std::string("cannot decode: ") + Mix_GetError();
        return d;
    }
    int freq = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    const auto* samples = reinterpret_cast<const int16_t*>(chunk->abuf);
    size_t count = chunk->alen / sizeof(int16_t);
    // count covers all channels together: 176400 samples / 2 channels / 44100 Hz = 2 seconds.
    d.seconds = double(count) / channels / freq;
    for (size_t i = 0; i < count; ++i)
        d.peak = std::max(d.peak, std::fabs(samples[i] / 32768.f));
    Mix_FreeChunk(chunk);
    return d;
}

}  // namespace assets_test

// SDL keeps a few allocations for the life of the process (driver tables, the mixer's thread);
// they are not the generator's or the tests' leaks.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer finds this function by its name, hence the C linkage, and reads one
    // suppression per line.
    return "leak:libSDL2\nleak:libSDL2_mixer\nleak:libSDL2_image\nleak:libSDL2_ttf\nleak:libfreetype\nleak:"
           "libdbus\n";
}
