// The 52-card sheet "cards_91x125.png" shared by Hi-Lo and mini poker, the small suit strip of the
// Hi-Lo history ("MiniGames/card-2.png") and a card back.
//
// Card n (0-51): block n / 13 is the suit, r = n % 13 the rank (r 0 is a two, r 12 the ace). The
// sheet has 13 columns x 4 rows of 91 x 125 cells: column r + 1 (the ace in column 0), row 3, 2,
// 0, 1 for blocks 0, 1, 2, 3.
#include <cmath>
#include <cstdio>
#include <string>

#include "../Jobs.h"
#include "../Text.h"
#include "Art.h"

namespace assetgen {

namespace {

constexpr int kCardW = 91, kCardH = 125;
constexpr int kRowOfBlock[4] = {3, 2, 0, 1};

Color suitColor(int block) {
    return suitIsRed(block) ? hex(0xd3121f) : hex(0x16161c);
}

// r must be 0 to 12, as the table is read without a check.
const char* rankText(int r) {
    static const char* ranks[] = {"2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A"};
    return ranks[r];
}

// Pastes a cropped mask centred on (cx, cy), optionally turned upside down.
void stamp(Image& img, const Mask& glyph, float cx, float cy, Color c, bool flipped = false) {
    const Mask& g = flipped ? glyph.rotated180() : glyph;
    // The mask is cropped to its ink with equal margins, so centring the mask centres the glyph. A
    // mask 19 wide at cx 11.5 starts at column 2.
    int dx = int(std::lround(cx - g.width() / 2.f)), dy = int(std::lround(cy - g.height() / 2.f));
    img.fill(g.placed(img.width(), img.height(), dx, dy), c);
}

Mask suitMask(int block, int px) {
    return inkMask(Face::Symbols, px, suitGlyph(block));
}

// The index is drawn upright on an empty card first. For the flipped one that whole card is
// turned, so the rank centred at (11.5, 15) lands at (79.5, 110) without a second set of
// coordinates.
void drawIndex(Image& img, int block, int r, bool flipped) {
    Image corner(kCardW, kCardH);
    Color c = suitColor(block);
    // The rank starts at 25 px and shrinks until its ink is at most 17 wide, which keeps it left
    // of the picture frame at x 22.
    int rankPx = fitText(Face::CondensedBold, 25, rankText(r), 17, 24);
    Mask rank = inkMask(Face::CondensedBold, rankPx, rankText(r));
    stamp(corner, rank, 11.5f, 15, c);
    stamp(corner, suitMask(block, 15), 11.5f, 33, c);
    if (!flipped) {
        img.draw(corner, 0, 0);
        return;
    }
    // Upside down in the opposite corner.
    Mask a = corner.alpha().rotated180();
    // Rank and suit share one colour, so the turned alpha is enough to paint both.
    img.fill(a, c);
}

// Handles counts 2 to 10, with 10 as the default case. Pips stand in three columns, the outer two
// 13.5 px either side of the card's middle at 45.5. Heights are fractions between the top and
// bottom rows: 0.25 gives 24 + 77 * 0.25 = 43.25.
void drawPips(Image& img, int block, int count) {
    const float L = 32, M = 45.5f, R = 59, top = 24, bottom = 101;
    auto y = [&](float f) { return top + (bottom - top) * f; };
    std::vector<std::pair<float, float>> at;  // x, fraction
    auto add = [&](float x, std::initializer_list<float> fs) {
        for (float f : fs)
            at.push_back({x, f});
    };
    switch (count) {
        case 2:
            add(M, {0, 1});
            break;
        case 3:
            add(M, {0, 0.5f, 1});
            break;
        case 4:
            add(L, {0, 1});
            add(R, {0, 1});
            break;
        case 5:
            add(L, {0, 1});
            add(R, {0, 1});
            add(M, {0.5f});
            break;
        case 6:
            add(L, {0, 0.5f, 1});
            add(R, {0, 0.5f, 1});
            break;
        case 7:
            add(L, {0, 0.5f, 1});
            add(R, {0, 0.5f, 1});
            add(M, {0.25f});
            break;
        case 8:
            add(L, {0, 0.5f, 1});
            add(R, {0, 0.5f, 1});
            add(M, {0.25f, 0.75f});
            break;
        case 9:
            add(L, {0, 1 / 3.f, 2 / 3.f, 1});
            add(R, {0, 1 / 3.f, 2 / 3.f, 1});
            add(M, {0.5f});
            break;
        default:
            add(L, {0, 1 / 3.f, 2 / 3.f, 1});
            add(R, {0, 1 / 3.f, 2 / 3.f, 1});
            // The columns have rows at 0, 1/3, 2/3 and 1, so 1/6 and 5/6 put the middle pips
            // halfway between the outer pairs of rows.
            add(M, {1 / 6.f, 5 / 6.f});
            break;
    }
    // Fuller cards get smaller pips: four rows are about 26 px apart, three rows 38.5.
    Mask pip = suitMask(block, count >= 9 ? 19 : count >= 6 ? 22 : 24);
    // Pips below the middle are turned upside down; those exactly at 0.5 stay upright.
    for (auto [x, f] : at)
        stamp(img, pip, x, y(f), suitColor(block), f > 0.5f);
}

// r must be 9, 10 or 11, because r - 9 indexes the three pieces.
void drawFace(Image& img, int block, int r) {
    // Jack, queen and king: a framed picture with a chess piece standing for the figure.
    static const char* pieces[] = {"♞", "♛", "♚"};
    Color c = suitColor(block);
    // Centred on the card: 22 + 47 / 2 = 45.5 and 17 + 91 / 2 = 62.5.
    Rect frame{22, 17, 47, 91};
    drawPanel(img, frame, 5, hex(0xfff6dc), hex(0xf3dca0), c, 1.6f, 0);
    Mask inner =
        Mask::fill(kCardW, kCardH, Path().roundRect(frame.x + 4, frame.y + 4, frame.w - 8, frame.h - 8, 3));
    // Insets of 4 and 5 px leave a gold line one pixel wide inside the border.
    Mask ring = inner;
    ring.subtract(Mask::fill(kCardW, kCardH,
                             Path().roundRect(frame.x + 5, frame.y + 5, frame.w - 10, frame.h - 10, 3)));
    img.fill(ring, hex(pal::kGold));
    Mask piece = inkMask(Face::Symbols, 40, pieces[r - 9]);
    Mask placed =
        piece.placed(kCardW, kCardH, int(45.5f - piece.width() / 2.f), int(52 - piece.height() / 2.f));
    // The grown gold copy goes first, so that it shows as a halo around the piece.
    img.fill(placed.grown(1.5f), hex(pal::kGold));
    img.fill(placed, c);
    stamp(img, suitMask(block, 20), 45.5f, 88, c);
}

Image drawCard(int block, int r) {
    Image img(kCardW, kCardH);
    Mask body = Mask::fill(kCardW, kCardH, Path().roundRect(0.5f, 0.5f, kCardW - 1.f, kCardH - 1.f, 7));
    img.fill(body, *vertical(0, kCardH, {{0.f, hex(0xffffff)}, {1.f, hex(0xf1eee6)}}));
    Mask inner = Mask::fill(kCardW, kCardH, Path().roundRect(1.5f, 1.5f, kCardW - 3.f, kCardH - 3.f, 6));
    Mask edge = body;
    edge.subtract(inner);
    img.fill(edge, hex(0x8a8a90));
    drawIndex(img, block, r, false);
    drawIndex(img, block, r, true);
    // The ace must be tested before r >= 9, or it would reach drawFace with an index past the last
    // piece.
    if (r == 12) {
        Mask big = suitMask(block, 58);
        stamp(img, big, 45.5f, 62.5f, suitColor(block));
    } else if (r >= 9) {
        drawFace(img, block, r);
    } else {
        drawPips(img, block, r + 2);
    }
    return img;
}

}  // namespace

const char* suitGlyph(int block) {
    static const char* glyphs[] = {"♠", "♣", "♦", "♥"};
    // The mask keeps the index within the table, so block 4 wraps round to 0.
    return glyphs[block & 3];
}

bool suitIsRed(int block) {
    return block == 2 || block == 3;
}

// Writes the sheet, the suit strip and the card back. In the sheet, card 50 is block 3 with r 11,
// so it goes to column 12, row 1, at pixel (1092, 125).
void genCards(Output& out) {
    Image sheet(13 * kCardW, 4 * kCardH);
    for (int block = 0; block < 4; ++block)
        for (int r = 0; r < 13; ++r) {
            int column = r == 12 ? 0 : r + 1;
            sheet.draw(drawCard(block, r), column * kCardW, kRowOfBlock[block] * kCardH);
        }
    out.png("cards_91x125.png", sheet);

    // Suit icons 17 x 14 at y = 15 x index; index 0, 1, 2, 3 are blocks 3, 0, 1, 2.
    Image strip(17, 59);
    const int blockOfIndex[4] = {3, 0, 1, 2};
    for (int i = 0; i < 4; ++i) {
        int b = blockOfIndex[i];
        Mask g = inkMask(Face::Symbols, 15, suitGlyph(b), 0);
        // Each suit is centred at (8.5, 7) within its own cell.
        int dx = int(std::lround(8.5f - g.width() / 2.f)),
            dy = 15 * i + int(std::lround(7 - g.height() / 2.f));
        Mask placed = g.placed(17, 59, dx, dy);
        Mask cell = Mask::fill(17, 59, Path().rect(0, 15.f * i, 17, 14));
        // Suit and white halo are both cut to the cell, so neither reaches the blank row between
        // icons. Index 2 fills rows 30 to 43 and leaves row 44 empty.
        placed.intersect(cell);
        strip.fill(placed.grown(1).intersect(cell), kWhite);
        strip.fill(placed, suitColor(b));
    }
    out.png("MiniGames/card-2.png", strip);

    // A card back for the card that is not dealt yet.
    Image back(kCardW, kCardH);
    drawPanel(back, {0.5f, 0.5f, kCardW - 1.f, kCardH - 1.f}, 7, hex(0xffffff), hex(0xf0f0f0), hex(0x8a8a90),
              1, 0);
    Rect in{5, 5, kCardW - 10.f, kCardH - 10.f};
    drawPanel(back, in, 5, hex(0xc0142a), hex(0x6a0614), hex(pal::kGold), 1.5f, 0.1f);
    Path lattice;
    // Each line runs as far sideways as the panel is high, which makes it 45 degrees. The lines
    // therefore start well left of the panel, and their overhanging ends are cut off by the mask
    // below.
    for (int i = -12; i < 24; ++i) {
        lattice.stroke({{in.x + i * 8.f, in.y}, {in.x + i * 8.f + in.h, in.bottom()}}, 1.2f);
        lattice.stroke({{in.x + i * 8.f, in.bottom()}, {in.x + i * 8.f + in.h, in.y}}, 1.2f);
    }
    Mask lm = Mask::fill(kCardW, kCardH, lattice);
    // The 3 px inset keeps the lattice clear of the 1.5 px gold border.
    lm.intersect(Mask::fill(kCardW, kCardH, Path().roundRect(in.x + 3, in.y + 3, in.w - 6, in.h - 6, 3)));
    back.fill(lm, hex(0xffd0d0), 0.35f);
    Mask star = Mask::fill(kCardW, kCardH, Path().star(45.5f, 62.5f, 22, 9, 5));
    back.fill(star.grown(2), hex(0x6a0614));
    // The box spans y 40 to 85, just around the star's 40.5 to 84.5, so the star shows the full
    // gradient.
    back.fill(star, *goldFill({23, 40, 45, 45}));
    out.png("ui/minigames/card_back.png", back);
}

}  // namespace assetgen
