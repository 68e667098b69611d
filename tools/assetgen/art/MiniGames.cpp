// The mini games: Tai Xiu's result words, history marks and chips, and the panels and buttons of
// Tai Xiu, Hi-Lo and mini poker.
#include <cmath>
#include <string>
#include <tuple>

#include "../Jobs.h"
#include "Art.h"

namespace assetgen {

namespace {

// The glow is painted first and the word over it. Its ellipse spans x 18 to 202 and y 16 to 88 of
// the 220 x 100 picture, which leaves the blur some room to fade before the edge.
Image resultWord(const std::string& word, Color glow, bool gold) {
    Image img(220, 100);
    img.fill(Mask::fill(220, 100, Path().ellipse(110, 52, 92, 36)).blurred(12), glow, 0.85f);
    TextLook t = gold ? goldCaption(Face::Bold, 64) : whiteCaption(Face::Bold, 64, hex(0x0a2a6a));
    // Set after the caption helper has filled in its own look, so these outline values win for
    // both kinds of word.
    t.outlineWidth = 4;
    t.outline = gold ? hex(0x5a0a00) : hex(0x0a2a6a);
    if (!gold) {
        t.fill = silverFill;
        t.bevel = 0.6f;
    }
    drawTextFit(img, word, {110, 54}, t, 200, 74);
    return img;
}

// A small round mark of the history strip; the sum of the dice is written over it by the game.
Image historyMark(Color inner, Color ring, bool current) {
    Image img(26, 26);
    // The current mark gives up 1 px of radius to make room for the white halo: 12.8 - 10.5 leaves
    // 2.3 px of it showing inside the same 26 x 26 picture.
    Mask disc = Mask::fill(26, 26, Path().circle(13, 13, current ? 10.5f : 11.5f));
    if (current) {
        Mask halo = Mask::fill(26, 26, Path().circle(13, 13, 12.8f));
        img.fill(halo, hex(0xffffff));
    }
    img.fill(disc, ring);
    // Covers all but the edge of the disc below, which is what turns that disc into a ring: 10.5 -
    // 8.8 or 11.5 - 9.8, so 1.7 px wide either way.
    img.fill(Mask::fill(26, 26, Path().circle(13, 13, current ? 8.8f : 9.8f)),
             *radial({10, 9}, 14, {{0.f, lighter(inner, 0.3f)}, {1.f, inner}}));
    return img;
}

// A casino chip: a rim with eight inlays around a plain centre for the chip's label.
Image chip(Color body, Color inlay, bool star) {
    const int S = 96;
    Image img(S, S);
    const float c = S / 2.f;
    Mask disc = Mask::fill(S, S, Path().circle(c, c, 44));
    dropShadow(img, disc, 3, {0, 3}, 0.5f);
    img.fill(disc, *radial({c - 12, c - 14}, 70, {{0.f, lighter(body, 0.35f)}, {1.f, darker(body, 0.3f)}}));
    Path inlays;
    for (int i = 0; i < 8; ++i) {
        float a = 2 * kPi * i / 8;
        // Each inlay is 0.34 rad wide on a pitch of 2 pi / 8, about 0.785, so the body shows
        // between them. They start at radius 32, just outside the centre's ring, which ends at 29
        // + 2 = 31.
        inlays.sector(c, c, 32, 44, a - 0.17f, a + 0.17f);
    }
    img.fill(Mask::fill(S, S, inlays), inlay);
    Mask centre = Mask::fill(S, S, Path().circle(c, c, 29));
    // Painted before the centre disc, so only the 2 px that stick out beyond it stay visible, as a
    // thin ring.
    img.fill(centre.grown(2), lighter(inlay, 0.2f));
    img.fill(centre, *radial({c - 6, c - 8}, 40, {{0.f, lighter(body, 0.2f)}, {1.f, darker(body, 0.2f)}}));
    Mask emblem = star ? Mask::fill(S, S, Path().star(c, c + 1, 22, 10, 5))
                       : Mask::fill(S, S,
                                    Path().polygon({{c - 16, c - 6},
                                                    {c - 8, c - 17},
                                                    {c + 9, c - 17},
                                                    {c + 17, c - 5},
                                                    {c + 12, c + 14},
                                                    {c - 1, c + 19},
                                                    {c - 15, c + 10}}));
    // Kept faint so that a label written over the emblem stays readable.
    img.fill(emblem, kWhite, 0.22f);
    // The bevel takes the whole chip's mask and comes last, so it shades body and inlays as one
    // piece.
    img.bevel(disc, 3, 0.4f);
    return img;
}

// Three nested round rectangles, each painted over the last and inset 12 px further: gold, dark
// rim, felt. The corner radii shrink along with them (for h = 440: 88, 74.8, 61.6), which keeps
// the bands nearly even round the corners.
Image tablePanel(int w, int h, Color felt) {
    Image img(w, h);
    Rect outer{6, 6, w - 12.f, h - 12.f};
    Mask om = Mask::fill(w, h, Path().roundRect(outer, h * 0.2f));
    dropShadow(img, om, 8, {0, 6}, 0.6f);
    img.fill(om, *goldFill(outer));
    img.bevel(om, 4, 0.5f);
    Rect rim{18, 18, w - 36.f, h - 36.f};
    Mask rm = Mask::fill(w, h, Path().roundRect(rim, h * 0.17f));
    img.fill(rm, *vertical(rim.y, rim.bottom(), {{0.f, hex(0x4a1a10)}, {1.f, hex(0x1a0604)}}));
    Rect in{30, 30, w - 60.f, h - 60.f};
    Mask im = Mask::fill(w, h, Path().roundRect(in, h * 0.14f));
    img.fill(im, *radial({w / 2.f, h * 0.4f}, w * 0.6f,
                         {{0.f, lighter(felt, 0.15f)}, {1.f, darker(felt, 0.45f)}}));
    // An inner shadow: the felt's mask less a smaller, blurred copy of itself leaves a band that
    // is strongest at the edge and fades inwards. Starting from the felt's own mask keeps it off
    // the rim.
    Mask shade = im;
    shade.subtract(im.shrunk(8).blurred(8));
    img.fill(shade, kBlack, 0.4f);
    return img;
}

// The button is made without a caption, because the text has to sit beside the arrow instead of in
// the middle.
Image arrowButton(const std::string& caption, bool up, Color base) {
    const int W = 200, H = 80;
    Image img = makeButton(W, H, base, ButtonState::Normal);
    float cx = 42, cy = 36;
    Path tri;
    // y grows downwards, so the upward tip is at cy - 16 = 20 and its base at cy + 10 = 46; the
    // other branch mirrors this.
    if (up)
        tri.polygon({{cx, cy - 16}, {cx + 16, cy + 10}, {cx - 16, cy + 10}});
    else
        tri.polygon({{cx, cy + 16}, {cx - 16, cy - 10}, {cx + 16, cy - 10}});
    Mask tm = Mask::fill(W, H, tri);
    img.fill(tm.grown(2), darker(base, 0.6f));
    img.fill(tm, kWhite);
    // The text box is 120 wide around x = 120, so it starts at 60, just where the arrow ends: 42 +
    // 16 and 2 px of outline.
    drawTextFit(img, caption, {120, 36}, whiteCaption(Face::CondensedBold, 40, darker(base, 0.6f)), 120, 50);
    return img;
}

}  // namespace

void genTaiXiuArt(Output& out) {
    out.png("MiniGames/tai.png", resultWord("TÀI", hex(0xe0182a), true));
    out.png("MiniGames/xiu.png", resultWord("XỈU", hex(0x1f6fe0), false));
    // Tai marks carry yellow text, so they are dark; Xiu marks carry black text, so they are light.
    out.png("MiniGames/tai_history.png", historyMark(hex(0x8a0a14), hex(0xd8a030), false));
    // The current marks have the same picture size as the plain ones, so either can stand in the
    // same place of the strip.
    out.png("MiniGames/tai_history_current.png", historyMark(hex(0xb0101c), hex(0xffe070), true));
    out.png("MiniGames/xiu_history.png", historyMark(hex(0xe8ecf4), hex(0x8a98b0), false));
    out.png("MiniGames/xiu_history_current.png", historyMark(hex(0xffffff), hex(0x3a8aff), true));
    // Chips: Bit (the star currency) gold, Bac (the stone currency) silver.
    out.png("bit.png", chip(hex(0xe0a010), hex(0xfff3c0), true));
    out.png("bac.png", chip(hex(0x8a98b0), hex(0x2a3a5a), false));
}

// Each picture is built in a block of its own, so names such as rim, ring and img can be used
// again; no block depends on another.
void genMiniGameUi(Output& out) {
    out.png("ui/minigames/taixiu_bg.png", tablePanel(780, 440, hex(0x1a6a3a)));
    out.png("ui/minigames/hilo_bg.png", tablePanel(720, 430, hex(0x1a3a8a)));
    out.png("ui/minigames/poker_bg.png", tablePanel(780, 430, hex(0x6a1a7a)));
    {
        // The bowl the dice roll in, seen from above.
        Image bowl(240, 180);
        Mask rim = Mask::fill(240, 180, Path().ellipse(120, 92, 112, 82));
        dropShadow(bowl, rim, 6, {0, 6}, 0.6f);
        // The gradient's rectangle is the box round the rim's ellipse: 120 - 112 = 8, 92 - 82 =
        // 10, and twice the radii for the size. Change the two together.
        bowl.fill(rim, *goldFill({8, 10, 224, 164}));
        bowl.bevel(rim, 4, 0.6f);
        Mask dish = Mask::fill(240, 180, Path().ellipse(120, 92, 98, 70));
        bowl.fill(dish, *radial({120, 80}, 110,
                                {{0.f, hex(0xfbf6ea)}, {0.7f, hex(0xe6dcc4)}, {1.f, hex(0xa8987a)}}));
        Mask inner = dish;
        // The part cut out is smaller than the dish and 6 px lower, so the shade is a crescent:
        // about 14 px deep at the top (22 to 36) and 2 px at the bottom (160 to 162), before the
        // blur.
        inner.subtract(Mask::fill(240, 180, Path().ellipse(120, 98, 92, 62)).blurred(6));
        bowl.fill(inner, kBlack, 0.25f);
        out.png("ui/minigames/chen.png", bowl);
        Image plate(250, 120);
        drawPanel(plate, {4, 4, 242, 112}, 50, hex(0x2a0a10, 0.85f), hex(0x0a0204, 0.85f), hex(pal::kGold), 3,
                  0.1f);
        out.png("ui/minigames/dice_bg.png", plate);
    }
    {
        Image glow(220, 220);
        Path rays;
        for (int i = 0; i < 12; ++i) {
            float a = 2 * kPi * i / 12;
            rays.sector(110, 110, 0, 110, a - 0.12f, a + 0.12f);
        }
        Mask rm = Mask::fill(220, 220, rays).blurred(2);
        // The rays run out to radius 110, the picture's edge. This soft circle fades them before
        // that, or they would end in a visible cut.
        rm.intersect(Mask::fill(220, 220, Path().circle(110, 110, 90)).blurred(20));
        glow.fill(rm, hex(0xfff0a0), 0.9f);
        // Drawn over the rays to hide the point where they all meet.
        glow.fill(Mask::fill(220, 220, Path().circle(110, 110, 30)).blurred(14), kWhite, 0.8f);
        out.png("ui/minigames/win_glow.png", glow);
    }
    {
        Image timer(96, 96);
        Mask d = Mask::fill(96, 96, Path().circle(48, 48, 44));
        timer.fill(d, *radial({40, 36}, 60, {{0.f, hex(0x4a1a7a)}, {1.f, hex(0x12042a)}}));
        Mask ring = d;
        // Leaves a band 44 - 39 = 5 px wide for the gold.
        ring.subtract(Mask::fill(96, 96, Path().circle(48, 48, 39)));
        timer.fill(ring, *goldFill({4, 4, 88, 88}));
        out.png("ui/minigames/timer_bg.png", timer);
    }
    out.png("ui/minigames/btn_tai.png", makeButton(200, 90, hex(0xd21f2d), ButtonState::Normal, "TÀI"));
    out.png("ui/minigames/btn_xiu.png", makeButton(200, 90, hex(0x2470d8), ButtonState::Normal, "XỈU"));
    out.png("ui/minigames/btn_tren.png", arrowButton("TRÊN", true, hex(0x1fa84a)));
    out.png("ui/minigames/btn_duoi.png", arrowButton("DƯỚI", false, hex(0xd21f2d)));
    out.png("ui/minigames/btn_luotmoi.png",
            makeButton(200, 72, hex(0xf08a10), ButtonState::Normal, "LƯỢT MỚI"));
    out.png("ui/minigames/btn_play.png", makeButton(200, 72, hex(0x1fa84a), ButtonState::Normal, "CHƠI"));
    out.png("ui/minigames/btn_quay.png", makeButton(200, 72, hex(0xd21f2d), ButtonState::Normal, "QUAY"));
    // Both states share size and shape and differ only in colour, so switching between them moves
    // nothing.
    for (auto [name, on] :
         {std::pair{"ui/minigames/room_on.png", true}, std::pair{"ui/minigames/room_off.png", false}}) {
        Image img(110, 48);
        drawPanel(img, {2, 2, 106, 44}, 22, on ? hex(0xffd54a) : hex(0x4a3a68),
                  on ? hex(0xc87a08) : hex(0x241838), on ? hex(0xfff3b0) : hex(0x7a6a98), 2);
        out.png(name, img);
    }
    {
        // The place of a card not dealt yet, and of a collected ace.
        Image slot(91, 125);
        Path dash;
        Rect r{3, 3, 85, 119};
        for (float t = 0; t < 1; t += 0.05f) {
            // Turns a fraction of the outline's length into a point, clockwise from the top left
            // corner; each test takes off the sides already walked, so their order matters. The
            // length is 2 * (85 + 119) = 408: u = 0.25 gives d = 102, which is 17 past the 85 of
            // the top side, so the point is (88, 20).
            auto at = [&](float u) {
                float per = 2 * (r.w + r.h), d = u * per;
                if (d < r.w) return Vec{r.x + d, r.y};
                if (d < r.w + r.h) return Vec{r.right(), r.y + d - r.w};
                if (d < 2 * r.w + r.h) return Vec{r.right() - (d - r.w - r.h), r.bottom()};
                return Vec{r.x, r.bottom() - (d - 2 * r.w - r.h)};
            };
            // A dash covers half of each 0.05 step, so dashes and gaps are equally long. It is a
            // straight line between its ends, so one that spans a corner cuts it: from t = 0.2 it
            // runs from about (84.6, 3) to (88, 9.8).
            dash.stroke({at(t), at(t + 0.025f)}, 2.5f);
        }
        slot.fill(Mask::fill(91, 125, Path().roundRect(r, 7)), hex(0x000000, 0.3f));
        slot.fill(Mask::fill(91, 125, dash), hex(0xffffff, 0.6f));
        out.png("ui/minigames/card_slot.png", slot);
    }
    {
        // The launcher: a round button with a die, opening the mini-game menu.
        Image btn(110, 110);
        Mask d = Mask::fill(110, 110, Path().circle(55, 55, 50));
        dropShadow(btn, d, 4, {0, 4}, 0.6f);
        btn.fill(d, *radial({45, 40}, 70, {{0.f, hex(0xff6a3a)}, {1.f, hex(0x8a0a14)}}));
        Mask ring = d;
        ring.subtract(Mask::fill(110, 110, Path().circle(55, 55, 45)));
        btn.fill(ring, *goldFill({5, 5, 100, 100}));
        Image die = drawDieFace(5, 56);
        // Centred across the button (27 + 56 / 2 = 55) but 2 px above its middle.
        btn.draw(die, 27, 25);
        out.png("ui/minigames/launcher.png", btn);
    }
    {
        // Menu icons of the three games.
        const std::tuple<const char*, const char*, uint32_t> games[] = {
            {"ui/minigames/icon_taixiu.png", "TÀI XỈU", 0xd21f2d},
            {"ui/minigames/icon_hilo.png", "CAO THẤP", 0x2470d8},
            {"ui/minigames/icon_poker.png", "MINI POKER", 0x8a34d0},
        };
        // The entry's place in the list, which picks its drawing: 0 gets the two dice, the others
        // a card. Reordering the list changes which icon gets which drawing.
        int i = 0;
        for (const auto& [name, caption, rgb] : games) {
            Image img(150, 170);
            Rect r{5, 5, 140, 158};
            drawPanel(img, r, 26, lighter(hex(rgb), 0.2f), darker(hex(rgb), 0.45f), hex(pal::kGold), 3);
            if (i == 0) {
                img.draw(drawDieFace(4, 54), 18, 22);
                img.draw(drawDieFace(6, 54), 76, 34);
            } else {
                // Read at i - 1, so it needs one glyph for each entry after the first; a further
                // game needs a further glyph here.
                const char* glyphs[] = {"♥", "♠"};
                Image card(60, 80);
                drawPanel(card, {1, 1, 58, 78}, 7, hex(0xffffff), hex(0xeeeeee), hex(0x888888), 1, 0);
                Mask g = inkMask(Face::Symbols, 40, glyphs[i - 1]);
                // Centres the glyph by the size of its mask, rounding down to whole pixels: a
                // width of 31 gives 30 - 15.5 = 14.5, so 14.
                card.fill(g.placed(60, 80, int(30 - g.width() / 2.f), int(40 - g.height() / 2.f)),
                          i == 1 ? hex(0xd3121f) : hex(0x16161c));
                // 60 wide from x = 45, so its middle is at 75, the same as the caption's.
                img.draw(card, 45, 22);
            }
            drawTextFit(img, caption, {75, 136}, goldCaption(Face::CondensedBold, 30), 128, 36);
            out.png(name, img);
            ++i;
        }
    }
}

}  // namespace assetgen
