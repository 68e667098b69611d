// Text as coverage masks, through SDL_ttf (FreeType + HarfBuzz). The font faces the art is drawn
// with are the ones the game ships, plus DejaVu for pictograms (suits, chess pieces, arrows).
#pragma once

#include <string>

#include "Raster.h"

namespace assetgen {

enum class Face {
    Condensed,      // shipped as "UTM Swiss Condensed.ttf"
    CondensedBold,  // shipped as "UTM Bebas.ttf"
    Bold,           // shipped as "UTM AvoBold.ttf"
    Symbols,        // pictograms only, not shipped
};

// Must be called for every face before any text is drawn.
void setFontPath(Face face, const std::string& path);
const std::string& fontPath(Face face);
// Opens every face once; false (with a message on stderr) when one cannot be opened.
bool checkFonts();

// The text as SDL_ttf draws it: a mask of (text advance) x (font line height), baseline at
// `ascent` from the top.
struct TextMask {
    Mask mask;
    int ascent = 0;
    Rect ink;   // bounding box of the drawn pixels inside `mask`
    Rect caps;  // where a capital "H" of the same face and size would be, for vertical centring
};
TextMask renderText(Face face, int px, const std::string& utf8);

// Largest size not above `px` whose ink fits in maxW x maxH.
int fitText(Face face, int px, const std::string& utf8, float maxW, float maxH);

enum class VAlign { Ink, Caps };
// The text pasted into a w x h mask, its ink centred on `centre` horizontally and its ink (or its
// capital height, so that diacritics rise above the line) centred vertically.
Mask textMask(int w, int h, Face face, int px, const std::string& utf8, Vec centre, VAlign v = VAlign::Caps);

// Only the drawn pixels of the text, with a margin, for glyphs that are placed or turned one by one.
Mask inkMask(Face face, int px, const std::string& utf8, int margin = 1);

}  // namespace assetgen
