// The mini games' own panels: the list popup (frame, header strip, currency tabs, close button).
#include <string>

#include "../Jobs.h"
#include "Art.h"

namespace assetgen {

namespace {

// A dark frame with a gold double rim and a red title ribbon at the top, as the dialogs have.
Image ribbonFrame(int w, int h, Color top, Color bottom) {
    Image p(w, h);
    Rect body{8, 30, w - 16.f, h - 38.f};
    Mask bm = Mask::fill(w, h, Path().roundRect(body, 26));
    dropShadow(p, bm, 8, {0, 6}, 0.6f);
    drawPanel(p, body, 26, top, bottom, hex(pal::kGold), 4, 0.06f);
    Mask ring = Mask::fill(w, h, Path().roundRect(body.x + 12, body.y + 12, body.w - 24, body.h - 24, 16));
    ring.subtract(Mask::fill(w, h, Path().roundRect(body.x + 14, body.y + 14, body.w - 28, body.h - 28, 15)));
    p.fill(ring, hex(pal::kGold), 0.5f);
    Rect ribbon{w * 0.3f, 4, w * 0.4f, 54};
    Mask rm = Mask::fill(w, h, Path().roundRect(ribbon, 27));
    dropShadow(p, rm, 3, {0, 3}, 0.5f);
    p.fill(rm.grown(3), *goldFill(ribbon));
    p.fill(rm, *glossyFill(ribbon, hex(0xc8142a)));
    return p;
}

// A currency tab: a pill with the currency's mark and name.
Image currencyTab(const std::string& caption, bool star) {
    const int W = 150, H = 44;
    Image img(W, H);
    Rect r{2, 2, W - 4.f, H - 4.f};
    const Color base = star ? hex(0xe0a010) : hex(0x8a98b0);
    drawPanel(img, r, 20, lighter(base, 0.25f), darker(base, 0.35f), lighter(base, 0.6f), 2);
    Mask mark =
        star ? Mask::fill(W, H, Path().star(28, 22, 13, 6, 5))
             : Mask::fill(W, H, Path().polygon({{18, 24}, {23, 13}, {33, 12}, {39, 21}, {35, 31}, {23, 32}}));
    img.fill(mark.grown(1.5f), darker(base, 0.6f));
    img.fill(mark, kWhite);
    drawTextFit(img, caption, {88, 22}, whiteCaption(Face::CondensedBold, 26, darker(base, 0.6f)), 90, 30);
    return img;
}

}  // namespace

void genMiniGamePopup(Output& out) {
    // 960 x 600: the header strip (548-592 on the screen) and the 464 of rows below it fit inside
    // the inner rim.
    out.png("MiniGames/popup/frame.png", ribbonFrame(960, 600, hex(0x3a2418), hex(0x120a06)));
    {
        Image strip(920, 44);
        Rect r{0, 0, 920, 44};
        drawPanel(strip, r, 12, hex(0x8a1420), hex(0x4a0810), hex(pal::kGold, 0.7f), 1.5f, 0.14f);
        out.png("MiniGames/popup/header.png", strip);
    }
    out.png("MiniGames/popup/btnBit.png", currencyTab("BIT", true));
    out.png("MiniGames/popup/btnBac.png", currencyTab("BẠC", false));
    out.png("MiniGames/popup/btnClose.png", makeRoundIcon(64, hex(0xd21f2d), "✕", 0.5f));
    out.png("MiniGames/popup/btnClose_pressed.png",
            makeRoundIcon(64, darker(hex(0xd21f2d), 0.25f), "✕", 0.5f));
}

}  // namespace assetgen
