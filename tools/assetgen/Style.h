// The house look shared by every picture: gold and silver fills, outlined shiny captions, glossy
// panels and buttons. Keeping them here is what makes the screens look like one game.
#pragma once

#include <functional>
#include <string>

#include "Raster.h"
#include "Text.h"

namespace assetgen {

// Palette.
namespace pal {
constexpr uint32_t kNight = 0x14092b;  // deepest background
constexpr uint32_t kPlum = 0x2c1052;   // panels
constexpr uint32_t kGold = 0xffc933;
constexpr uint32_t kGoldDark = 0x9a5a00;
constexpr uint32_t kRuby = 0xc8102e;
constexpr uint32_t kTaiRed = 0xb3121f;
constexpr uint32_t kXiuBlue = 0x1f5fbf;
}  // namespace pal

PaintPtr goldFill(const Rect& box);
PaintPtr silverFill(const Rect& box);
PaintPtr redFill(const Rect& box);
// A two-colour vertical fill with a bright band near the top, for any hue.
PaintPtr glossyFill(const Rect& box, Color base);

struct TextLook {
    Face face = Face::Bold;
    int px = 40;
    std::function<PaintPtr(const Rect&)> fill = [](const Rect&) { return solid(kWhite); };
    Color outline = kBlack;
    float outlineWidth = 0;
    Color outline2 = kClear;  // a second, outer outline
    float outline2Width = 0;
    float shadowAlpha = 0.55f;
    float shadowBlur = 3;
    Vec shadowOffset = {0, 3};
    Color glow = kClear;
    float glowRadius = 0;
    float bevel = 0;
    VAlign valign = VAlign::Caps;
};

// Draws the text with its ink centred on `centre`; returns the ink box.
Rect drawText(Image& img, const std::string& text, Vec centre, const TextLook& look);
// The same, shrunk until it fits in maxW x maxH.
Rect drawTextFit(Image& img, const std::string& text, Vec centre, TextLook look, float maxW, float maxH);

TextLook goldCaption(Face face, int px);
TextLook whiteCaption(Face face, int px, Color outline);

void dropShadow(Image& img, const Mask& shape, float blur, Vec offset, float alpha);

// A rounded panel: vertical fill from `top` to `bottom`, a border, a soft gloss on the top half.
void drawPanel(Image& img, const Rect& r, float radius, Color top, Color bottom, Color border,
               float borderWidth, float gloss = 0.18f);

enum class ButtonState { Normal, Pressed, Disabled };
// A pill button of the given colour, optionally captioned. Pressed is darker and sits 2 px lower;
// disabled is grey.
Image makeButton(int w, int h, Color base, ButtonState state, const std::string& caption = {});

// A round glossy badge with a gold rim and a pictogram (a DejaVu glyph), for icon buttons.
Image makeRoundIcon(int size, Color base, const std::string& glyph, float glyphScale = 0.55f);

}  // namespace assetgen
