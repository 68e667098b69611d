// The mini poker panel: its table, the jackpot plate, the currency buttons (the Bit star, the Bac
// stone), the room and spin buttons, the frame of the five card windows and their slots, and the
// win banner with its glow.
#include <cmath>
#include <string>

#include "../Jobs.h"
#include "Art.h"

namespace assetgen {

namespace {

// A currency pill: the currency's mark (a star, or a cut stone) left of its name.
Image pokerCurrency(const std::string& caption, bool star) {
    const int w = 96, h = 44;
    Image img(w, h);
    const Color base = star ? hex(0xe0a010) : hex(0x8a98b0);
    drawPanel(img, {2, 2, w - 4.f, h - 4.f}, h / 2.f - 2, lighter(base, 0.25f), darker(base, 0.35f),
              lighter(base, 0.6f), 2);
    const float mx = 24, my = h / 2.f;
    Path mark = star ? Path().star(mx, my, 13, 6, 5)
                     : Path().polygon({{mx - 11, my - 3},
                                       {mx - 5, my - 10},
                                       {mx + 5, my - 10},
                                       {mx + 11, my - 3},
                                       {mx, my + 11}});
    Mask m = Mask::fill(w, h, mark);
    img.fill(m.grown(1.5f), darker(base, 0.6f));
    img.fill(m, kWhite);
    drawTextFit(img, caption, {64, my}, whiteCaption(Face::CondensedBold, 26, darker(base, 0.6f)), 48, 30);
    return img;
}

// A glossy slab with a gold rim, for the room and spin buttons.
Image slabButton(int w, int h, Color base, const std::string& caption) {
    Image img(w, h);
    Rect r{3, 3, w - 6.f, h - 9.f};
    Mask under = Mask::fill(w, h, Path().roundRect(r.x, r.y + 4, r.w, r.h, h * 0.3f));
    dropShadow(img, under, 3, {0, 3}, 0.5f);
    img.fill(under, darker(base, 0.6f));
    Mask slab = Mask::fill(w, h, Path().roundRect(r, h * 0.3f));
    img.fill(slab, *goldFill(r));
    img.fill(slab.shrunk(3), *glossyFill({r.x + 3, r.y + 3, r.w - 6, r.h - 6}, base));
    if (!caption.empty())
        drawTextFit(img, caption, {r.cx(), r.cy()}, goldCaption(Face::Bold, int(h * 0.5f)), r.w - 24,
                    r.h - 16);
    return img;
}

}  // namespace

void genPokerPanel(Output& out) {
    {
        // The table: a gold rim round deep purple felt with a lighter band where the cards lie.
        const int W = 780, H = 440;
        Image img(W, H);
        Rect outer{6, 6, W - 12.f, H - 16.f};
        Mask om = Mask::fill(W, H, Path().roundRect(outer, 50));
        dropShadow(img, om, 8, {0, 6}, 0.6f);
        img.fill(om, *goldFill(outer));
        img.bevel(om, 4, 0.5f);
        Rect felt{18, 18, W - 36.f, H - 40.f};
        Mask fm = Mask::fill(W, H, Path().roundRect(felt, 42));
        img.fill(fm, *radial({W / 2.f, H * 0.45f}, W * 0.6f,
                             {{0.f, hex(0x4a1f86)}, {0.6f, hex(0x2a0d52)}, {1.f, hex(0x12042a)}}));
        Mask shade = fm;
        shade.subtract(fm.shrunk(10).blurred(10));
        img.fill(shade, kBlack, 0.45f);
        drawTextFit(img, "MINI POKER", {W / 2.f, H - 30.f}, goldCaption(Face::Bold, 30), 260, 36);
        out.png("MiniGames/poker/bg.png", img);
    }
    {
        Image img(260, 56);
        drawPanel(img, {2, 2, 256, 52}, 24, hex(0x2a0a3a), hex(0x0a0214), hex(pal::kGold), 3, 0.12f);
        out.png("MiniGames/poker/jackpotBg.png", img);
    }
    {
        // The frame the five windows roll in, with a dark slot under each window.
        const int W = 660, H = 150;
        Image img(W, H);
        drawPanel(img, {1, 1, W - 2.f, H - 2.f}, 16, hex(0x14062a), hex(0x06020e), hex(pal::kGold, 0.8f), 2,
                  0);
        for (int i = 0; i < 5; ++i) {
            const float x = 42 + 121.f * i - 3;
            Mask slot = Mask::fill(W, H, Path().roundRect(x, 9.5f, 97, 131, 8));
            img.fill(slot, hex(0x000000), 0.6f);
            Mask rim = slot;
            rim.subtract(slot.shrunk(1.5f));
            img.fill(rim, hex(pal::kGold), 0.5f);
        }
        out.png("MiniGames/poker/cardsBg.png", img);
    }
    {
        Image img(91, 125);
        drawPanel(img, {1, 1, 89, 123}, 8, hex(0x3a1670), hex(0x14062a), hex(pal::kGold, 0.6f), 1.5f, 0);
        out.png("MiniGames/poker/cardWindow.png", img);
    }
    out.png("MiniGames/poker/btnSao.png", pokerCurrency("BIT", true));
    out.png("MiniGames/poker/btnDa.png", pokerCurrency("BẠC", false));
    out.png("MiniGames/poker/btnRoom.png", slabButton(110, 52, hex(0xffd35a), ""));
    out.png("MiniGames/poker/btnSpin.png", slabButton(150, 72, hex(0xc8142a), "QUAY"));
    {
        // The glow behind a win: soft gold rays round a bright middle (it turns).
        const int S = 360;
        const float c = S / 2.f;
        Image img(S, S);
        Path rays;
        for (int i = 0; i < 18; ++i) {
            const float a = 2 * kPi * i / 18;
            rays.sector(c, c, 0, 176, a - 0.08f, a + 0.08f);
        }
        Mask rm = Mask::fill(S, S, rays);
        rm.intersect(Mask::fill(S, S, Path().circle(c, c, 176)).blurred(20));
        img.fill(rm.blurred(3), hex(0xffd84a), 0.55f);
        img.fill(Mask::fill(S, S, Path().circle(c, c, 80)).blurred(30), hex(0xfff0a0), 0.6f);
        out.png("MiniGames/poker/winGlow.png", img);
    }
    {
        // The win banner: a dark red plate with a gold rim, room for the hand and the amount.
        const int W = 360, H = 110;
        Image img(W, H);
        Rect r{6, 6, W - 12.f, H - 14.f};
        Mask m = Mask::fill(W, H, Path().roundRect(r, 28));
        dropShadow(img, m, 4, {0, 4}, 0.5f);
        img.fill(m.grown(3), *goldFill(r));
        img.fill(m, *vertical(r.y, r.bottom(), {{0.f, hex(0x5a0a18, 0.94f)}, {1.f, hex(0x1a020a, 0.94f)}}));
        out.png("MiniGames/poker/winBanner.png", img);
    }
}

}  // namespace assetgen
