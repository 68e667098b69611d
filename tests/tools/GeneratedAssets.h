// Reading what vantor-assetgen wrote into the build's assets folder: pictures, atlases, sounds.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace assets_test {

// The build's assets folder, where the generator and the copy of assets/ put everything.
std::filesystem::path assetsDir();
// The repository's own assets folder (hand-made files that replace generated ones).
std::filesystem::path sourceAssetsDir();
// The generator's command line for an output folder, with the fonts the build uses.
std::string generatorCommand(const std::filesystem::path& outDir);

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;  // straight alpha, rows top first
    const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * w + x) * 4]; }
    uint8_t alpha(int x, int y) const { return at(x, y)[3]; }
    // Whether any pixel of the rectangle is at least this opaque.
    bool anyOpaque(int x, int y, int w, int h, uint8_t threshold = 128) const;
};
std::optional<Picture> loadPicture(const std::filesystem::path& file);

// A generated picture as its layout places it: its size, and for a round one the corners clear.
enum class Shape { Round, Filled };
struct Art {
    const char* name;
    int w, h;
    Shape shape;
};
// Each picture has its size, is opaque in its middle, and a round one is clear in its corners
// (gtest failures, one scope per picture).
void expectArt(const std::vector<Art>& arts);

struct AtlasFrame {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0;
    // A trimmed frame's: where the stored picture lies in the whole frame, and the whole size (the
    // stored one's when it is not trimmed).
    int trimX = 0, trimY = 0, fullW = 0, fullH = 0;
};
struct Atlas {
    std::string texture;  // relative to the atlas file's folder
    std::vector<AtlasFrame> frames;
    std::string error;  // empty when the file parsed as our atlas format
};
Atlas readAtlas(const std::filesystem::path& file);

// A sound decoded by SDL_mixer, as mono floats at the mixer's rate.
struct DecodedSound {
    double seconds = 0;
    float peak = 0;
    std::string error;
};
DecodedSound decodeSound(const std::filesystem::path& file);

}  // namespace assets_test
