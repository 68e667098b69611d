// Reference pictures of the tours' screenshots (tests/goldens/TOUR/SHOT.png): reading and writing
// PNG files, comparing a shot with its reference within a per-channel tolerance, and the
// difference picture of a failed comparison.
//
// A pixel differs when one of its colour channels (red, green, blue) is more than kTolerance levels
// of 255 away from the reference's; a shot matches when no pixel differs. The software renderer is
// deterministic, so the tolerance only absorbs rounding: a moved label or a changed colour changes
// far more. The frame's alpha is not compared (nor kept in references): the window shows the frame
// opaque, whatever blending left in it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace golden {

constexpr int kTolerance = 2;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // rows top to bottom, four bytes a pixel
};

// Any PNG (palette, grey, RGB, RGBA, 8 or 16 bits) as 8-bit RGBA. False with the reason.
bool readPng(const std::string& path, Picture& out, std::string& error);

// Every pixel opaque, as the window shows it.
void makeOpaque(Picture& picture);

// At the best compression: a palette when the picture has at most 256 colours, otherwise RGB
// (or RGBA when a pixel is not opaque). False with the reason.
bool writePng(const std::string& path, const Picture& picture, std::string& error);

// Rectangles of a shot left out of the comparison, in pixels from the top left: the parts that follow
// the server's own clock rather than the game's (a countdown started by a push).
struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};
using Mask = std::vector<Rect>;

// A mask file, one rectangle a line: "X Y WIDTH HEIGHT", then, after "#", why. Blank lines and lines
// that start with "#" are skipped. False with the file and line of what is wrong.
bool readMask(const std::string& path, Mask& out, std::string& error);

struct Comparison {
    bool sameSize = false;
    size_t differing = 0;                            // pixels beyond the tolerance
    int worst = 0;                                   // the largest channel difference seen
    int left = 0, top = 0, right = -1, bottom = -1;  // box of the differing pixels (inclusive)
    bool matches() const { return sameSize && differing == 0; }
    std::string describe() const;
};

Comparison compare(const Picture& reference, const Picture& shot, const Mask& mask = {},
                   int tolerance = kTolerance);

// The shot faded to a third of its brightness with every differing pixel in opaque red, so that
// the changes stand out; the size of the shot.
Picture differencePicture(const Picture& reference, const Picture& shot, int tolerance = kTolerance);

}  // namespace golden
