// The mini games' own panels: the launcher (its button, the round game list and the three game
// buttons), the Tai Xiu panel (table, sides, bowl, plate, timer, win plate, small buttons) and the
// list popup (frame, header strip, currency tabs, close button).
#include <cmath>
#include <string>
#include <tuple>

#include "../Jobs.h"
#include "Art.h"

namespace assetgen {

namespace {

// A currency button: a pill with the currency's mark (the Bit star, the Bac stone) and its name.
Image currencyTab(int w, int h, const std::string& caption, bool star) {
    Image img(w, h);
    Rect r{2, 2, w - 4.f, h - 4.f};
    const Color base = star ? hex(0xe0a010) : hex(0x8a98b0);
    drawPanel(img, r, h / 2.f - 2, lighter(base, 0.25f), darker(base, 0.35f), lighter(base, 0.6f), 2);
    const float mx = h * 0.62f, my = h / 2.f, u = h / 44.f;
    Mask mark = star ? Mask::fill(w, h, Path().star(mx, my, 13 * u, 6 * u, 5))
                     : Mask::fill(w, h,
                                  Path().polygon({{mx - 10 * u, my + 2 * u},
                                                  {mx - 5 * u, my - 9 * u},
                                                  {mx + 5 * u, my - 10 * u},
                                                  {mx + 11 * u, my - 1 * u},
                                                  {mx + 7 * u, my + 9 * u},
                                                  {mx - 5 * u, my + 10 * u}}));
    img.fill(mark.grown(1.5f), darker(base, 0.6f));
    img.fill(mark, kWhite);
    const float left = mx + 14 * u, right = w - h * 0.4f;
    drawTextFit(img, caption, {(left + right) / 2, my},
                whiteCaption(Face::CondensedBold, int(h * 0.6f), darker(base, 0.6f)), right - left, h * 0.7f);
    return img;
}

// A small playing card: white, rounded, its rank in a corner and its suit in the middle.
Image smallCard(int w, int h, const std::string& rank, const std::string& suit, bool red) {
    Image card(w, h);
    drawPanel(card, {1, 1, w - 2.f, h - 2.f}, w * 0.12f, hex(0xffffff), hex(0xe9e6ee), hex(0x8a8a98), 1, 0);
    const Color ink = red ? hex(0xd3121f) : hex(0x16161c);
    Mask g = inkMask(Face::Symbols, int(h * 0.5f), suit);
    card.fill(g.placed(w, h, int(w / 2.f - g.width() / 2.f), int(h * 0.56f - g.height() / 2.f)), ink);
    TextLook t;
    t.face = Face::Bold;
    t.px = int(h * 0.28f);
    t.fill = [ink](const Rect&) { return solid(ink); };
    t.shadowAlpha = 0;
    drawText(card, rank, {w * 0.24f, h * 0.2f}, t);
    return card;
}

// `src` turned by `degrees` around its centre, which lands on (cx, cy).
void drawTurned(Image& img, const Image& src, float cx, float cy, float degrees) {
    const Affine m = Affine::translate(cx, cy) * Affine::rotate(degrees * kPi / 180) *
                     Affine::translate(-src.width() / 2.f, -src.height() / 2.f);
    img.drawTransformed(src, m);
}

// A round glossy disc with a gold rim and a soft shadow, the base of the launcher's buttons.
Image roundButton(int size, Color base, float rim) {
    Image img(size, size);
    const float c = size / 2.f, r = size / 2.f - 4;
    Mask disc = Mask::fill(size, size, Path().circle(c, c, r));
    dropShadow(img, disc, 3, {0, 3}, 0.55f);
    img.fill(disc, *goldFill({c - r, c - r, 2 * r, 2 * r}));
    img.bevel(disc, 3, 0.5f);
    Mask face = Mask::fill(size, size, Path().circle(c, c, r - rim));
    img.fill(face, *radial({c - r * 0.25f, c - r * 0.35f}, r * 1.5f,
                           {{0.f, lighter(base, 0.35f)}, {0.6f, base}, {1.f, darker(base, 0.5f)}}));
    Mask sheen = Mask::fill(size, size, Path().ellipse(c, c - r * 0.45f, r * 0.7f, r * 0.4f));
    sheen.intersect(face);
    img.fill(sheen.blurred(3), kWhite, 0.16f);
    return img;
}

// A round game button of the launcher's list: the game's emblem over its name.
Image gameButton(const std::string& caption, Color base, int game) {
    const int S = 140;
    Image img = roundButton(S, base, 6);
    if (game == 0) {
        // A pair of dice, one tilted over the other.
        drawTurned(img, drawDieFace(5, 46), 52, 60, -14);
        drawTurned(img, drawDieFace(3, 46), 88, 52, 12);
    } else if (game == 1) {
        // A fan of three cards: the poker hand.
        const std::tuple<const char*, const char*, bool, float, float> cards[] = {
            {"10", "♠", false, -18, 48}, {"J", "♥", true, 0, 70}, {"Q", "♦", true, 18, 92}};
        for (const auto& [rank, suit, red, turn, x] : cards)
            drawTurned(img, smallCard(38, 54, rank, suit, red), x, 58 + std::abs(turn) * 0.2f, turn);
    } else {
        // One card between the arrows up and down: higher or lower.
        drawTurned(img, smallCard(42, 60, "A", "♠", false), 70, 56, 0);
        for (int side : {-1, 1}) {
            const float ax = 70 + side * 38;
            Path up, down;
            up.polygon({{ax, 30}, {ax + 10, 44}, {ax - 10, 44}});
            down.polygon({{ax, 82}, {ax - 10, 68}, {ax + 10, 68}});
            Mask um = Mask::fill(S, S, up), dm = Mask::fill(S, S, down);
            img.fill(um.grown(1.5f), hex(0x0b3a12));
            img.fill(um, hex(0x3ddc6a));
            img.fill(dm.grown(1.5f), hex(0x4a0008));
            img.fill(dm, hex(0xff4a4a));
        }
    }
    // The name on a dark band across the lower part of the disc.
    Mask band = Mask::fill(S, S, Path().rect(0, 90, S, 28));
    band.intersect(Mask::fill(S, S, Path().circle(70, 70, 60)));
    img.fill(band, kBlack, 0.45f);
    drawTextFit(img, caption, {70, 104}, goldCaption(Face::CondensedBold, 24), 104, 24);
    return img;
}

// A trophy cup, for the top-winner buttons.
Path trophy(float cx, float cy, float s) {
    Path p;
    p.moveTo(cx - 0.5f * s, cy - 0.55f * s)
        .lineTo(cx + 0.5f * s, cy - 0.55f * s)
        .cubicTo(cx + 0.5f * s, cy + 0.05f * s, cx + 0.25f * s, cy + 0.2f * s, cx + 0.08f * s, cy + 0.22f * s)
        .lineTo(cx + 0.08f * s, cy + 0.4f * s)
        .lineTo(cx + 0.32f * s, cy + 0.4f * s)
        .lineTo(cx + 0.32f * s, cy + 0.56f * s)
        .lineTo(cx - 0.32f * s, cy + 0.56f * s)
        .lineTo(cx - 0.32f * s, cy + 0.4f * s)
        .lineTo(cx - 0.08f * s, cy + 0.4f * s)
        .lineTo(cx - 0.08f * s, cy + 0.22f * s)
        .cubicTo(cx - 0.25f * s, cy + 0.2f * s, cx - 0.5f * s, cy + 0.05f * s, cx - 0.5f * s, cy - 0.55f * s)
        .close();
    for (int side : {-1, 1})
        p.stroke({{cx + side * 0.48f * s, cy - 0.42f * s},
                  {cx + side * 0.72f * s, cy - 0.38f * s},
                  {cx + side * 0.66f * s, cy - 0.12f * s},
                  {cx + side * 0.38f * s, cy + 0.02f * s}},
                 0.1f * s);
    return p;
}

// A clock face, for the history buttons.
Path clockFace(float cx, float cy, float r) {
    Path p;
    p.sector(cx, cy, r * 0.78f, r, 0, 2 * kPi);
    p.stroke({{cx, cy - r * 0.6f}, {cx, cy}, {cx + r * 0.45f, cy + r * 0.2f}}, r * 0.18f);
    return p;
}

// A round icon of the Tai Xiu panel whose pictogram is a shape of ours.
Image shapeIcon(int size, Color base, const Path& shape) {
    Image img = makeRoundIcon(size, base, "");
    Mask m = Mask::fill(size, size, shape);
    img.fill(m.grown(1.5f), darker(base, 0.6f));
    img.fill(m, kWhite);
    return img;
}

// A side of the Tai Xiu table: a tinted field with a thin gold border.
void drawSideField(Image& img, const Rect& r, Color tint) {
    const int w = img.width(), h = img.height();
    Mask field = Mask::fill(w, h, Path().roundRect(r, 26));
    img.fill(field, *vertical(r.y, r.bottom(),
                              {{0.f, withAlpha(lighter(tint, 0.1f), 0.55f)},
                               {1.f, withAlpha(darker(tint, 0.5f), 0.55f)}}));
    Mask ring = field;
    ring.subtract(field.shrunk(2));
    img.fill(ring, hex(pal::kGold), 0.7f);
}

// The big side buttons: a glossy slab with a gold rim and the side's word.
Image sideButton(const std::string& word, Color base, bool gold) {
    const int W = 190, H = 110;
    Image img(W, H);
    Rect r{5, 5, W - 10.f, H - 14.f};
    Mask slab = Mask::fill(W, H, Path().roundRect(r, 30));
    Mask under = Mask::fill(W, H, Path().roundRect(r.x, r.y + 5, r.w, r.h, 30));
    dropShadow(img, under, 3, {0, 3}, 0.5f);
    img.fill(under, darker(base, 0.6f));
    img.fill(slab, *goldFill(r));
    img.fill(slab.shrunk(4), *glossyFill({r.x + 4, r.y + 4, r.w - 8, r.h - 8}, base));
    TextLook t = gold ? goldCaption(Face::Bold, 60) : whiteCaption(Face::Bold, 60, hex(0x0a2a6a));
    if (!gold) {
        t.fill = silverFill;
        t.bevel = 0.6f;
        t.outlineWidth = 4;
    }
    drawTextFit(img, word, {r.cx(), r.cy() + 1}, t, r.w - 40, r.h - 30);
    return img;
}

}  // namespace

void genMiniGameLauncher(Output& out) {
    {
        // The launcher: a card and a die on a red disc.
        Image btn = roundButton(100, hex(0xd2321f), 5);
        drawTurned(btn, smallCard(34, 48, "A", "♥", true), 38, 48, -16);
        drawTurned(btn, drawDieFace(6, 40), 62, 56, 10);
        out.png("MiniGames/btnMiniGames.png", btn);
    }
    {
        // The round list the game buttons sit on: a deep disc with a gold rim, a ring of lights and
        // soft rays, the centre left calm for the close button.
        const int S = 440;
        const float c = S / 2.f;
        Image img(S, S);
        Mask disc = Mask::fill(S, S, Path().circle(c, c, 214));
        dropShadow(img, disc, 8, {0, 6}, 0.6f);
        img.fill(disc, *goldFill({6, 6, 428, 428}));
        img.bevel(disc, 4, 0.5f);
        Mask face = Mask::fill(S, S, Path().circle(c, c, 202));
        img.fill(face,
                 *radial({c, c}, 210, {{0.f, hex(0x4a1f86)}, {0.7f, hex(0x2a0d52)}, {1.f, hex(0x12042a)}}));
        Path rays;
        for (int i = 0; i < 24; ++i) {
            const float a = 2 * kPi * i / 24;
            rays.sector(c, c, 60, 200, a - 0.05f, a + 0.05f);
        }
        Mask rm = Mask::fill(S, S, rays).blurred(3);
        rm.intersect(face);
        img.fill(rm, hex(0xb080ff), 0.12f);
        Mask ring = Mask::fill(S, S, Path().circle(c, c, 196));
        ring.subtract(Mask::fill(S, S, Path().circle(c, c, 193)));
        img.fill(ring, hex(pal::kGold), 0.6f);
        Path lights;
        for (int i = 0; i < 36; ++i) {
            const float a = 2 * kPi * i / 36;
            lights.circle(c + 186 * std::cos(a), c + 186 * std::sin(a), 3);
        }
        Mask lm = Mask::fill(S, S, lights);
        img.fill(lm.grown(2).blurred(2), hex(0xffe27a), 0.5f);
        img.fill(lm, hex(0xfff6c8));
        Mask hub = Mask::fill(S, S, Path().circle(c, c, 54));
        img.fill(hub.grown(3), hex(pal::kGold), 0.7f);
        img.fill(hub, *radial({c, c - 10}, 60, {{0.f, hex(0x3a1670)}, {1.f, hex(0x14062a)}}));
        out.png("MiniGames/listGame.png", img);
    }
    out.png("MiniGames/btnDice.png", gameButton("TÀI XỈU", hex(0xc8142a), 0));
    out.png("MiniGames/btnMiniPoker.png", gameButton("MINI POKER", hex(0x7a26c0), 1));
    out.png("MiniGames/btnHiLo.png", gameButton("CAO THẤP", hex(0x1f5fbf), 2));
    out.png("MiniGames/btnHome.png", makeRoundIcon(64, hex(0xd21f2d), "✕", 0.5f));
}

void genTaiXiuPanel(Output& out) {
    {
        // The table: a gold rim round dark felt, the Tai side on the left, the Xiu side on the right,
        // and a sunk round place in the middle where the plate and the bowl sit.
        const int W = 760, H = 460;
        Image img(W, H);
        Rect outer{6, 6, W - 12.f, H - 16.f};
        Mask om = Mask::fill(W, H, Path().roundRect(outer, 60));
        dropShadow(img, om, 8, {0, 6}, 0.6f);
        img.fill(om, *goldFill(outer));
        img.bevel(om, 4, 0.5f);
        Rect felt{18, 18, W - 36.f, H - 40.f};
        Mask fm = Mask::fill(W, H, Path().roundRect(felt, 50));
        img.fill(fm, *radial({W / 2.f, H * 0.42f}, W * 0.62f,
                             {{0.f, hex(0x1f4a34)}, {0.6f, hex(0x0f2a1c)}, {1.f, hex(0x06140c)}}));
        // The felt's weave: faint diagonal threads.
        Path weave;
        for (int x = -H; x < W; x += 6)
            weave.stroke({{float(x), 0}, {float(x + H), float(H)}}, 0.8f);
        Mask wm = Mask::fill(W, H, weave);
        wm.intersect(fm);
        img.fill(wm, kBlack, 0.12f);
        Mask shade = fm;
        shade.subtract(fm.shrunk(10).blurred(10));
        img.fill(shade, kBlack, 0.45f);
        drawSideField(img, {40, 70, 200, 300}, hex(pal::kTaiRed));
        drawSideField(img, {W - 240.f, 70, 200, 300}, hex(pal::kXiuBlue));
        // The middle: a dark well with a gold ring.
        Mask well = Mask::fill(W, H, Path().circle(W / 2.f, 214, 124));
        img.fill(well.grown(4), hex(pal::kGold), 0.8f);
        img.fill(well, *radial({W / 2.f, 200}, 130, {{0.f, hex(0x0a1e14)}, {1.f, hex(0x020806)}}));
        Mask inner = well;
        inner.subtract(well.shrunk(8).blurred(8));
        img.fill(inner, kBlack, 0.5f);
        out.png("MiniGames/taixiu/bg.png", img);
    }
    out.png("MiniGames/taixiu/btnTai.png", sideButton("TÀI", hex(0xc8142a), true));
    out.png("MiniGames/taixiu/btnXiu.png", sideButton("XỈU", hex(0x1f5fbf), false));
    {
        // The bowl that covers the dice, seen from above: a lacquered dome with a gold band and a
        // knob.
        const int S = 220;
        const float c = S / 2.f;
        Image img(S, S);
        Mask dome = Mask::fill(S, S, Path().circle(c, c, 104));
        dropShadow(img, dome, 6, {0, 6}, 0.6f);
        img.fill(dome, *goldFill({6, 6, 208, 208}));
        img.bevel(dome, 4, 0.6f);
        Mask lacquer = Mask::fill(S, S, Path().circle(c, c, 94));
        img.fill(lacquer, *radial({c - 28, c - 34}, 150,
                                  {{0.f, hex(0xff5a3a)}, {0.35f, hex(0xb3121f)}, {1.f, hex(0x3a0206)}}));
        Mask band = Mask::fill(S, S, Path().circle(c, c, 62));
        band.subtract(Mask::fill(S, S, Path().circle(c, c, 56)));
        img.fill(band, hex(pal::kGold), 0.85f);
        Mask knob = Mask::fill(S, S, Path().circle(c, c, 22));
        dropShadow(img, knob, 3, {0, 3}, 0.5f);
        img.fill(knob, *radial({c - 6, c - 8}, 30, {{0.f, hex(0xfff3b0)}, {1.f, hex(pal::kGoldDark)}}));
        Mask sheen = Mask::fill(S, S, Path().ellipse(c - 22, c - 40, 46, 22));
        sheen.intersect(lacquer);
        img.fill(sheen.blurred(6), kWhite, 0.3f);
        out.png("MiniGames/taixiu/chen.png", img);
    }
    {
        // The plate the dice land on: white porcelain, a gold line and a felt centre.
        const int S = 220;
        const float c = S / 2.f;
        Image img(S, S);
        Mask plate = Mask::fill(S, S, Path().circle(c, c, 106));
        dropShadow(img, plate, 5, {0, 5}, 0.55f);
        img.fill(plate, *radial({c - 20, c - 26}, 150, {{0.f, hex(0xffffff)}, {1.f, hex(0xb8b0a0)}}));
        Mask line = Mask::fill(S, S, Path().circle(c, c, 96));
        line.subtract(Mask::fill(S, S, Path().circle(c, c, 92)));
        img.fill(line, hex(pal::kGold));
        Mask centre = Mask::fill(S, S, Path().circle(c, c, 84));
        img.fill(centre, *radial({c, c - 10}, 96, {{0.f, hex(0x2a6a48)}, {1.f, hex(0x0c2a1a)}}));
        Mask rim = centre;
        rim.subtract(centre.shrunk(6).blurred(6));
        img.fill(rim, kBlack, 0.4f);
        out.png("MiniGames/taixiu/diceBg.png", img);
    }
    {
        Image img(130, 60);
        drawPanel(img, {3, 3, 124, 54}, 26, hex(0x2a0a3a), hex(0x0a0214), hex(pal::kGold), 3, 0.12f);
        out.png("MiniGames/taixiu/timerBg.png", img);
    }
    {
        // The glow behind a win: a soft gold flare, widest in the middle, with a few rays.
        const int W = 320, H = 120;
        Image img(W, H);
        img.fill(Mask::fill(W, H, Path().ellipse(160, 60, 150, 46)).blurred(16), hex(0xffc933), 0.8f);
        Path rays;
        for (int i = 0; i < 16; ++i) {
            const float a = 2 * kPi * i / 16;
            rays.sector(160, 60, 0, 170, a - 0.07f, a + 0.07f);
        }
        Mask rm = Mask::fill(W, H, rays);
        rm.intersect(Mask::fill(W, H, Path().ellipse(160, 60, 156, 56)).blurred(14));
        img.fill(rm.blurred(2), hex(0xfff0a0), 0.6f);
        img.fill(Mask::fill(W, H, Path().ellipse(160, 60, 70, 20)).blurred(10), kWhite, 0.7f);
        out.png("MiniGames/taixiu/winGlow.png", img);
    }
    {
        Image img(320, 90);
        Rect r{6, 6, 308, 76};
        Mask m = Mask::fill(320, 90, Path().roundRect(r, 38));
        dropShadow(img, m, 4, {0, 4}, 0.5f);
        img.fill(m.grown(3), *goldFill(r));
        img.fill(m, *vertical(r.y, r.bottom(), {{0.f, hex(0x3a0a12, 0.92f)}, {1.f, hex(0x12020a, 0.92f)}}));
        out.png("MiniGames/taixiu/panelWin.png", img);
    }
    out.png("MiniGames/taixiu/btnBit.png", currencyTab(96, 44, "BIT", true));
    out.png("MiniGames/taixiu/btnBac.png", currencyTab(96, 44, "BẠC", false));
    out.png("MiniGames/taixiu/btnRank.png", shapeIcon(56, hex(0xe0a010), trophy(28, 28, 24)));
    out.png("MiniGames/taixiu/btnHistory.png", shapeIcon(56, hex(0x2470d8), clockFace(28, 29, 16)));
    out.png("MiniGames/taixiu/btnHelp.png", makeRoundIcon(56, hex(0x1fa84a), "?", 0.6f));
    out.png("MiniGames/taixiu/btnClose.png", makeRoundIcon(56, hex(0xd21f2d), "✕", 0.5f));
    {
        Image img(520, 40);
        drawPanel(img, {1, 1, 518, 38}, 13, hex(0x000000, 0.55f), hex(0x000000, 0.7f), hex(pal::kGold, 0.6f),
                  1.5f, 0);
        out.png("MiniGames/taixiu/historyBg.png", img);
    }
}

void genMiniGamePopup(Output& out) {
    // 960 x 600: the header strip (548-592 on the screen) and the 464 of rows below it fit inside
    // the inner rim.
    out.png("MiniGames/popup/frame.png", ribbonFrame(960, 600, hex(0x3a2418), hex(0x120a06), 0.06f, 0.4f));
    {
        Image strip(920, 44);
        Rect r{0, 0, 920, 44};
        drawPanel(strip, r, 12, hex(0x8a1420), hex(0x4a0810), hex(pal::kGold, 0.7f), 1.5f, 0.14f);
        out.png("MiniGames/popup/header.png", strip);
    }
    out.png("MiniGames/popup/btnBit.png", currencyTab(150, 44, "BIT", true));
    out.png("MiniGames/popup/btnBac.png", currencyTab(150, 44, "BẠC", false));
    out.png("MiniGames/popup/btnClose.png", makeRoundIcon(64, hex(0xd21f2d), "✕", 0.5f));
    out.png("MiniGames/popup/btnClose_pressed.png",
            makeRoundIcon(64, darker(hex(0xd21f2d), 0.25f), "✕", 0.5f));
}

}  // namespace assetgen
