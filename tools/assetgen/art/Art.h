// Pictures that more than one job draws: the slot symbols (reels, prize tables, lobby), the die
// faces (faces, roll, icons), the card suits and the dialog frames.
#pragma once

#include <string>

#include "../Raster.h"
#include "../Style.h"

namespace assetgen {

// Room types 1 to 4 (prefixes rf, r1, r2, r3): each room has its own tile colour and frame.
struct RoomLook {
    const char* prefix;
    const char* title;  // as the lobby and the prize table name the room
    Color tileTop, tileBottom, frame, frameLight;
};
const RoomLook& roomLook(int roomType);

constexpr int kSymbolW = 180, kSymbolH = 160;
// Symbol ids 1 to 7: cherry, bell, BAR, diamond, seven, wild, bonus.
Image drawSymbol(int roomType, int symbolId);
// The symbol's emblem alone on a transparent square (no tile), for icons and tables.
Image drawSymbolEmblem(int symbolId, int size);
const char* symbolName(int symbolId);  // Vietnamese name for the prize table

// Suits by card block (card / 13): 0 spades, 1 clubs, 2 diamonds, 3 hearts.
const char* suitGlyph(int block);
bool suitIsRed(int block);

// A dialog frame: a body from `top` to `bottom` with a gold double rim, and a red title ribbon
// `ribbonWidth` of the width wide across the top edge (art/Ui.cpp).
Image ribbonFrame(int w, int h, Color top, Color bottom, float gloss, float ribbonWidth);

// A die seen from the front with `value` pips, size x size.
Image drawDieFace(int value, int size);

}  // namespace assetgen
