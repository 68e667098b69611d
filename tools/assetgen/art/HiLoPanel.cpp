// The Hi-Lo panel: the table, the plates of the jackpot, timer, rates and current value, the card
// frame and the three ace slots, the room buttons, the Play panel, the higher / lower / new-turn
// buttons, the win plate and its glow. The currency and small round buttons are the dice game's.
#include <cmath>
#include <string>

#include "../Jobs.h"
#include "Art.h"

namespace assetgen {

namespace {

// A dark plate with a thin gold rim, for the labels.
Image plate(int w, int h, Color top, Color bottom) {
    Image img(w, h);
    drawPanel(img, {1.5f, 1.5f, w - 3.f, h - 3.f}, h / 2.f - 2, top, bottom, hex(pal::kGold, 0.8f), 1.5f,
              0.1f);
    return img;
}

// A glossy slab with a gold rim and its caption; `arrow` +1 draws an arrow up left of it, -1 down.
Image slabButton(int w, int h, Color base, const std::string& caption, int arrow) {
    Image img(w, h);
    Rect r{3, 3, w - 6.f, h - 8.f};
    Mask slab = Mask::fill(w, h, Path().roundRect(r, h * 0.3f));
    Mask under = Mask::fill(w, h, Path().roundRect(r.x, r.y + 4, r.w, r.h, h * 0.3f));
    dropShadow(img, under, 3, {0, 3}, 0.5f);
    img.fill(under, darker(base, 0.6f));
    img.fill(slab, *goldFill(r));
    img.fill(slab.shrunk(3), *glossyFill({r.x + 3, r.y + 3, r.w - 6, r.h - 6}, base));
    float textLeft = r.x + 10;
    if (arrow != 0) {
        const float ax = r.x + r.h * 0.55f, ay = r.cy(), s = r.h * 0.28f;
        Path p;
        if (arrow > 0) {
            p.polygon({{ax, ay - s}, {ax + s, ay + s * 0.6f}, {ax - s, ay + s * 0.6f}});
        } else {
            p.polygon({{ax, ay + s}, {ax - s, ay - s * 0.6f}, {ax + s, ay - s * 0.6f}});
        }
        Mask m = Mask::fill(w, h, p);
        img.fill(m.grown(1.5f), darker(base, 0.7f));
        img.fill(m, kWhite);
        textLeft = ax + s + 4;
    }
    const float right = r.right() - 10;
    drawTextFit(img, caption, {(textLeft + right) / 2, r.cy() + 1},
                whiteCaption(Face::CondensedBold, int(h * 0.5f), darker(base, 0.7f)), right - textLeft,
                r.h * 0.7f);
    return img;
}

}  // namespace

void genHiLoPanel(Output& out) {
    {
        // The table: a gold rim round deep blue felt, a lit place in the middle for the card.
        const int W = 760, H = 480;
        Image img(W, H);
        Rect outer{6, 6, W - 12.f, H - 14.f};
        Mask om = Mask::fill(W, H, Path().roundRect(outer, 54));
        dropShadow(img, om, 8, {0, 6}, 0.6f);
        img.fill(om, *goldFill(outer));
        img.bevel(om, 4, 0.5f);
        Rect felt{18, 18, W - 36.f, H - 38.f};
        Mask fm = Mask::fill(W, H, Path().roundRect(felt, 44));
        img.fill(fm, *radial({W / 2.f, H * 0.4f}, W * 0.62f,
                             {{0.f, hex(0x1d3f7a)}, {0.6f, hex(0x0e2148)}, {1.f, hex(0x050b1c)}}));
        Mask shade = fm;
        shade.subtract(fm.shrunk(10).blurred(10));
        img.fill(shade, kBlack, 0.45f);
        // The top bar's band and the light behind the card (centre 380, 190 from the top).
        Mask band = Mask::fill(W, H, Path().rect(18, 18, W - 36.f, 46));
        band.intersect(fm);
        img.fill(band, kBlack, 0.35f);
        img.fill(Mask::fill(W, H, Path().circle(W / 2.f, 190, 110)).blurred(30), hex(0x5a8aff), 0.25f);
        // A faint ring of lights round the middle.
        Path lights;
        for (int i = 0; i < 28; ++i) {
            const float a = 2 * kPi * i / 28;
            lights.circle(W / 2.f + 300 * std::cos(a), 200 + 120 * std::sin(a), 2.5f);
        }
        Mask lm = Mask::fill(W, H, lights);
        lm.intersect(fm);
        img.fill(lm.grown(2).blurred(2), hex(0xffe27a), 0.35f);
        img.fill(lm, hex(0xfff6c8), 0.8f);
        out.png("MiniGames/hilo/bg.png", img);
    }
    {
        // The frame round the card strip: a gold rim round a card's back.
        const int W = 115, H = 149;
        Image img(W, H);
        Rect r{2, 2, W - 4.f, H - 4.f};
        Mask m = Mask::fill(W, H, Path().roundRect(r, 12));
        dropShadow(img, m, 4, {0, 3}, 0.6f);
        img.fill(m, *goldFill(r));
        // Inside, the back of a card (seen while no card is dealt): a red lattice in a white border.
        Mask back = m.shrunk(5);
        img.fill(back, hex(0xf4f0e8));
        Mask field = back.shrunk(5);
        img.fill(field, hex(0xa01020));
        Path lattice;
        for (int k = -H; k < W + H; k += 9) {
            lattice.stroke({{float(k), 0}, {float(k + H), float(H)}}, 1.2f);
            lattice.stroke({{float(k), float(H)}, {float(k + H), 0}}, 1.2f);
        }
        Mask lm = Mask::fill(W, H, lattice);
        lm.intersect(field);
        img.fill(lm, hex(0xffd0a0), 0.55f);
        out.png("MiniGames/hilo/cardFrame.png", img);
    }
    {
        // An ace slot: a dashed outline of a small card with an "A".
        const int W = 40, H = 54;
        Image img(W, H);
        Mask m = Mask::fill(W, H, Path().roundRect(2, 2, W - 4.f, H - 4.f, 5));
        img.fill(m, kBlack, 0.45f);
        Mask ring = m;
        ring.subtract(m.shrunk(1.5f));
        img.fill(ring, hex(pal::kGold), 0.8f);
        drawTextFit(img, "A", {W / 2.f, H / 2.f}, goldCaption(Face::Bold, 26), W - 10.f, H - 16.f);
        out.png("MiniGames/hilo/aceSlot.png", img);
    }
    out.png("MiniGames/hilo/jackpotBg.png", [] {
        Image img = plate(300, 48, hex(0x3a0a12), hex(0x12020a));
        drawTextFit(img, "HŨ", {38, 24}, goldCaption(Face::CondensedBold, 26), 50, 30);
        return img;
    }());
    out.png("MiniGames/hilo/timerBg.png", plate(120, 46, hex(0x2a0a3a), hex(0x0a0214)));
    out.png("MiniGames/hilo/rateBg.png", plate(150, 36, hex(0x10224a), hex(0x040a1c)));
    out.png("MiniGames/hilo/valueBg.png", plate(230, 44, hex(0x3a2a0a), hex(0x120a02)));
    {
        // A room button: a light gold pill (tinted grey when it is not the one chosen).
        Image img(100, 46);
        Rect r{2, 2, 96, 40};
        Mask m = Mask::fill(100, 46, Path().roundRect(r, 18));
        dropShadow(img, m, 2, {0, 2}, 0.5f);
        img.fill(m, *goldFill(r));
        img.fill(m.shrunk(3), *glossyFill({5, 5, 90, 34}, hex(0xffe9a8)));
        out.png("MiniGames/hilo/btnRoom.png", img);
    }
    out.png("MiniGames/hilo/btnUp.png", slabButton(130, 78, hex(0x1f9a4a), "CAO", 1));
    out.png("MiniGames/hilo/btnDown.png", slabButton(130, 78, hex(0xc8142a), "THẤP", -1));
    out.png("MiniGames/hilo/btnNewTurn.png", slabButton(150, 56, hex(0x1f5fbf), "LƯỢT MỚI", 0));
    out.png("MiniGames/hilo/btnPlay.png", slabButton(190, 64, hex(0xe07a10), "PLAY", 0));
    {
        // The win plate fits between the guess buttons.
        Image img(232, 110);
        Rect r{6, 6, 220, 96};
        Mask m = Mask::fill(232, 110, Path().roundRect(r, 40));
        dropShadow(img, m, 4, {0, 4}, 0.5f);
        img.fill(m.grown(3), *goldFill(r));
        img.fill(m, *vertical(r.y, r.bottom(), {{0.f, hex(0x3a0a12, 0.92f)}, {1.f, hex(0x12020a, 0.92f)}}));
        out.png("MiniGames/hilo/panelWin.png", img);
    }
    {
        // The glow that turns behind a win: a soft gold flare with rays all round, round so that
        // turning it keeps it between the guess buttons.
        const int S = 160;
        const float c = S / 2.f;
        Image img(S, S);
        img.fill(Mask::fill(S, S, Path().circle(c, c, 66)).blurred(14), hex(0xffc933), 0.75f);
        Path rays;
        for (int i = 0; i < 18; ++i) {
            const float a = 2 * kPi * i / 18;
            rays.sector(c, c, 0, 84, a - 0.07f, a + 0.07f);
        }
        Mask rm = Mask::fill(S, S, rays);
        rm.intersect(Mask::fill(S, S, Path().circle(c, c, 76)).blurred(8));
        img.fill(rm.blurred(2), hex(0xfff0a0), 0.6f);
        img.fill(Mask::fill(S, S, Path().circle(c, c, 34)).blurred(10), kWhite, 0.7f);
        out.png("MiniGames/hilo/winGlow.png", img);
    }
}

}  // namespace assetgen
