// The slot's win presentation: payline pictures ("prizeLines.plist"), the 48 jackpot frames
// ("jackpot.plist"), the titles and banners ("popup/hieuung.plist"), the light behind the titles,
// the two digit strips and the four prize table pictures.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "../Jobs.h"
#include "../RequiredAssets.h"
#include "Art.h"
#include "rules/PayTable.h"
#include "rules/PaylineTable.h"

namespace assetgen {

namespace {

Color hsv(float h, float s, float v) {
    h = std::fmod(h, 1.f) * 6;
    int i = int(h);
    float f = h - i, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i % 6) {
        case 0:
            return {v, t, p, 1};
        case 1:
            return {q, v, p, 1};
        case 2:
            return {p, v, t, 1};
        case 3:
            return {p, q, v, 1};
        case 4:
            return {t, p, v, 1};
        default:
            return {v, p, q, 1};
    }
}

std::string dotted(long long v) {
    std::string s = std::to_string(v);
    for (int n = int(s.size()) - 3; n > 0; n -= 3)
        s.insert(size_t(n), ".");
    return s;
}

// 4-point sparkle.
void sparkle(Image& img, float x, float y, float r, float opacity) {
    Path p;
    p.star(x, y, r, r * 0.18f, 4);
    Mask m = Mask::fill(img.width(), img.height(), p);
    img.fill(m.blurred(r * 0.25f), hex(0xfff2a0), opacity * 0.8f);
    img.fill(m, kWhite, opacity);
}

}  // namespace

// ---- Paylines ------------------------------------------------------------------------------------
// The win presentation shows "line%d.png" centred on the reel panel "pnlSpin" (1006 x 532, its
// centre at (639, 366) of the screen): at scale 1.25 one line with its cells, at 1.5 the lines
// summary. The line runs through its five cell centres as they lie at 1.25 (the panel's
// x = 109 + 197 c, y = 435 - 169 r from the bottom, divided by 1.25 around the panel's centre).
// Its number badges stand apart from it, beside the reel frame: at 1.5 in the screen's side
// margins, between the widgets there, one place per line and side so that all twenty numbers read
// when every line won. At 1.25 the same badges come to rest on the frame's rim.
namespace {

constexpr float kLineScale = 1.25f, kSummaryScale = 1.5f;
constexpr int kLineW = 856, kLineH = 426;  // wide enough to reach the margins at 1.5
constexpr float kBadgeRadius = 9.5f, kBadgeRim = 1.25f;

Vec paylineCellCentre(int column, int row) {
    const float px = 109.f + 197.f * column - 503.f, py = 435.f - 169.f * row - 266.f;  // from the centre
    return {kLineW / 2.f + px / kLineScale, kLineH / 2.f - py / kLineScale};
}

// Where payline n's badge sits at one end (column 0 or 4), in screen points of the lines summary
// (centred at (639, 366), scale 1.5), turned into the picture's pixels. The lines that end on the
// same row share a block of three columns beside that row, filled row by row from the reels
// outwards; the blocks of the top, middle and bottom rows leave room for the margins' widgets
// between them (the layout of the slot screen keeps its labels and buttons there).
Vec badgeCentre(int n, int endColumn) {
    const int row = paylineRows(n)[endColumn];
    int index = 0, count = 0;
    for (int other = 1; other <= kPaylineCount; ++other) {
        if (paylineRows(other)[endColumn] != row) continue;
        if (other < n) ++index;
        ++count;
    }
    constexpr float kBlockCentreY[kReelRows] = {600, 356, 162};
    constexpr float kFromCentreX[3] = {545, 582, 619};  // columns from the reels outwards
    constexpr float kPitchY = 36;
    const int rows = (count + 2) / 3;
    const float y = kBlockCentreY[row] + ((rows - 1) / 2.f - index / 3) * kPitchY;
    const float dx = kFromCentreX[index % 3];
    const float x = endColumn == 0 ? 639 - dx : 639 + dx;
    return {kLineW / 2.f + (x - 639) / kSummaryScale, kLineH / 2.f - (y - 366) / kSummaryScale};
}

}  // namespace

void genPaylines(Output& out) {
    std::vector<Frame> frames;
    for (int n = 1; n <= kPaylineCount; ++n) {
        Color c = hsv(0.07f * (n - 1) + (n % 2) * 0.5f, 0.85f, 1.f);
        Image img(kLineW, kLineH);
        const auto& rows = paylineRows(n);
        std::vector<Vec> pts;
        for (int col = 0; col < kReelColumns; ++col)
            pts.push_back(paylineCellCentre(col, rows[col]));
        Mask outer = Mask::fill(kLineW, kLineH, Path().stroke(pts, 16));
        Mask body = Mask::fill(kLineW, kLineH, Path().stroke(pts, 10));
        Mask core = Mask::fill(kLineW, kLineH, Path().stroke(pts, 3.5f));
        img.fill(outer.blurred(6), c, 0.8f);
        img.fill(outer, darker(c, 0.6f));
        img.fill(body, c);
        img.fill(core, lighter(c, 0.7f));
        for (int endColumn : {0, kReelColumns - 1}) {
            const Vec at = badgeCentre(n, endColumn);
            Mask disc = Mask::fill(kLineW, kLineH, Path().circle(at.x, at.y, kBadgeRadius));
            img.fill(disc.grown(kBadgeRim), darker(c, 0.6f));
            img.fill(disc, *radial({at.x - 3, at.y - 3.5f}, 14,
                                   {{0.f, lighter(c, 0.5f)}, {1.f, darker(c, 0.25f)}}));
            TextLook t = whiteCaption(Face::CondensedBold, 15, darker(c, 0.7f));
            drawTextFit(img, std::to_string(n), at, t, 18, 17);
        }
        frames.push_back({"line" + std::to_string(n) + ".png", std::move(img)});
    }
    out.atlas("prizeLines.plist", frames, 4 * (kLineW + 2), true);
}

// ---- Jackpot animation ---------------------------------------------------------------------------
// 48 frames shown at scale 3 behind the jackpot title: turning rays, a pulsing glow and coins
// flying outwards. Every motion has a whole number of periods in 48 frames, so the loop is seamless.
void genJackpotFrames(Output& out) {
    constexpr int W = 160, H = 120, N = 48;
    Rng rng(0x4a41434b);
    struct Coin {
        float angle, phase, speed, size, spin;
    };
    std::vector<Coin> coins;
    for (int i = 0; i < 18; ++i)
        coins.push_back({rng.range(0, 2 * kPi), rng.uniform(), float(1 + rng.below(2)), rng.range(4.5f, 7.5f),
                         float(1 + rng.below(3))});
    struct Spark {
        float x, y, phase, size;
    };
    std::vector<Spark> sparks;
    for (int i = 0; i < 10; ++i)
        sparks.push_back({rng.range(10, W - 10.f), rng.range(8, H - 8.f), rng.uniform(), rng.range(4, 8)});
    std::vector<Frame> frames;
    const Vec c{W / 2.f, H / 2.f};
    for (int f = 0; f < N; ++f) {
        float t = f / float(N);
        Image img(W, H);
        float pulse = 0.5f + 0.5f * std::sin(2 * kPi * t * 2);
        img.fill(Mask::fill(W, H, Path().ellipse(c.x, c.y, 70, 52)).blurred(10), hex(0xff9a1a),
                 0.35f + 0.25f * pulse);
        Path rays;
        const int kRays = 12;
        float turn = 2 * kPi / kRays * t;
        for (int i = 0; i < kRays; ++i) {
            float a = turn + 2 * kPi * i / kRays;
            rays.sector(c.x, c.y, 6, 95, a, a + kPi / kRays * 0.55f);
        }
        Mask rm = Mask::fill(W, H, rays);
        Mask fade = Mask::fill(W, H, Path().ellipse(c.x, c.y, 78, 60)).blurred(16);
        rm.intersect(fade);
        img.fill(rm, hex(0xfff0a0), 0.55f);
        img.fill(Mask::fill(W, H, Path().circle(c.x, c.y, 16 + 4 * pulse)).blurred(7), hex(0xfffbe0), 0.9f);
        for (const auto& k : coins) {
            float life = std::fmod(k.phase + t * k.speed, 1.f);
            float r = 8 + life * 80;
            Vec p{c.x + std::cos(k.angle) * r, c.y + std::sin(k.angle) * r * 0.75f};
            float squash = std::fabs(std::cos(2 * kPi * (t * k.spin + k.phase)));
            float s = k.size * (0.6f + 0.6f * life);
            Mask coin = Mask::fill(W, H, Path().ellipse(p.x, p.y, s * std::max(0.15f, squash), s));
            float alpha = life < 0.85f ? 1.f : (1 - life) / 0.15f;
            img.fill(coin.grown(0.8f), hex(0x7a4200), alpha);
            img.fill(coin,
                     *radial({p.x - s * 0.3f, p.y - s * 0.4f}, s * 1.6f,
                             {{0.f, hex(0xfff6b0)}, {1.f, hex(0xe09a10)}}),
                     alpha);
        }
        for (const auto& s : sparks) {
            float tw = std::sin(2 * kPi * (t * 3 + s.phase));
            if (tw > 0) sparkle(img, s.x, s.y, s.size * tw, tw);
        }
        // Shown three times larger: nothing may touch the frame's edge.
        img.clip(Mask::fill(W, H, Path().ellipse(c.x, c.y, 70, 50)).blurred(8));
        frames.push_back({"jp_" + std::to_string(f + 1) + ".png", std::move(img)});
    }
    out.atlas("jackpot.plist", frames, 8 * (W + 2));
}

// ---- Titles and banners --------------------------------------------------------------------------
namespace {

struct BannerLook {
    std::string main, sub;
    Color ribbon;
    int w, h;
};

Image drawBanner(const BannerLook& b, uint64_t seed) {
    Image img(b.w, b.h);
    float w = float(b.w), h = float(b.h);
    float midY = h * (b.sub.empty() ? 0.52f : 0.58f);
    // Ribbon with swallow-tail ends, behind the title.
    float rh = h * 0.46f, top = midY - rh / 2, bottom = midY + rh / 2;
    Path ends;
    ends.polygon({{w * 0.02f, top + rh * 0.18f},
                  {w * 0.16f, top + rh * 0.18f},
                  {w * 0.16f, bottom + rh * 0.18f},
                  {w * 0.02f, bottom + rh * 0.18f},
                  {w * 0.07f, midY + rh * 0.18f}});
    ends.polygon({{w * 0.98f, top + rh * 0.18f},
                  {w * 0.84f, top + rh * 0.18f},
                  {w * 0.84f, bottom + rh * 0.18f},
                  {w * 0.98f, bottom + rh * 0.18f},
                  {w * 0.93f, midY + rh * 0.18f}});
    Mask endMask = Mask::fill(b.w, b.h, ends);
    dropShadow(img, endMask, 3, {0, 3}, 0.5f);
    img.fill(endMask, darker(b.ribbon, 0.45f));
    Rect band{w * 0.1f, top, w * 0.8f, rh};
    Mask bandMask = Mask::fill(b.w, b.h, Path().roundRect(band, 8));
    dropShadow(img, bandMask, 4, {0, 4}, 0.55f);
    img.fill(bandMask.grown(3), *goldFill({band.x, band.y - 3, band.w, band.h + 6}));
    img.fill(bandMask, *glossyFill(band, b.ribbon));
    Rng rng(seed);
    for (int i = 0; i < 9; ++i) {
        // In sequence, as arguments are evaluated in no set order (the compilers differ).
        const float x = rng.range(w * 0.06f, w * 0.94f), y = rng.range(h * 0.08f, h * 0.92f),
                    size = rng.range(7, 14);
        sparkle(img, x, y, size, 0.95f);
    }
    TextLook t = goldCaption(Face::Bold, int(h * 0.42f));
    t.outline = hex(0x4a1000);
    t.outlineWidth = h * 0.03f;
    t.outline2 = hex(0xfff2c0);
    t.outline2Width = h * 0.012f;
    t.glow = withAlpha(hex(0xffd040), 0.55f);
    t.glowRadius = 12;
    t.shadowOffset = {0, 5};
    drawTextFit(img, b.main, {w / 2, midY}, t, w * 0.84f, h * 0.44f);
    if (!b.sub.empty()) {
        TextLook s = whiteCaption(Face::CondensedBold, int(h * 0.16f), darker(b.ribbon, 0.6f));
        s.glow = withAlpha(b.ribbon, 0.8f);
        s.glowRadius = 6;
        drawTextFit(img, b.sub, {w / 2, h * 0.17f}, s, w * 0.6f, h * 0.22f);
    }
    return img;
}

}  // namespace

void genBanners(Output& out) {
    const std::pair<const char*, BannerLook> banners[] = {
        {"imgBigWin.png", {"THẮNG LỚN", "BIG WIN", hex(0xd0142a), 640, 240}},
        {"imgSieuLon.png", {"SIÊU LỚN", "SUPER WIN", hex(0x8a1ad0), 640, 240}},
        {"imgJackpot.png", {"NỔ HŨ", "JACKPOT", hex(0xe0500a), 640, 260}},
        {"imgFreespin.png", {"QUAY MIỄN PHÍ", "FREE SPIN", hex(0x1a7ad8), 640, 220}},
        {"imgBonus.png", {"BONUS", "TRÒ CHƠI THƯỞNG", hex(0x14a04a), 560, 220}},
    };
    std::vector<Frame> frames;
    uint64_t seed = 0xb4a77e;
    for (const auto& [name, look] : banners)
        frames.push_back({name, drawBanner(look, seed++)});
    out.atlas("popup/hieuung.plist", frames, 1300);

    // The light behind the big and super win titles: it turns and pulses, so it is round.
    constexpr int L = 400;
    Image light(L, L);
    Vec c{L / 2.f, L / 2.f};
    Path rays;
    for (int i = 0; i < 16; ++i) {
        float a = 2 * kPi * i / 16;
        rays.sector(c.x, c.y, 0, L / 2.f, a - 0.09f, a + 0.09f);
    }
    Mask rm = Mask::fill(L, L, rays).blurred(3);
    Mask fade = Mask::fill(L, L, Path().circle(c.x, c.y, L * 0.4f)).blurred(L * 0.12f);
    rm.intersect(fade);
    light.fill(Mask::fill(L, L, Path().circle(c.x, c.y, L * 0.3f)).blurred(L * 0.1f), hex(0xffb020), 0.55f);
    light.fill(rm, hex(0xfff3b0), 0.9f);
    light.fill(Mask::fill(L, L, Path().circle(c.x, c.y, L * 0.1f)).blurred(L * 0.06f), kWhite, 0.95f);
    out.png("popup/lightWin.png", light);
}

// ---- Digit strips --------------------------------------------------------------------------------
// 11 equal cells: "0" to "9", then "." in the left half and ":" in the right half of the last cell.
namespace {

Image drawDigitStrip(int cellW, int cellH, const TextLook& base) {
    Image strip(cellW * 11, cellH);
    // The outline and the blurred shadow must stay inside the cell too.
    float pad = base.outlineWidth + base.outline2Width + 2 * base.shadowBlur + 1;
    int px = base.px;
    for (int d = 0; d <= 9; ++d)
        px = std::min(px,
                      fitText(base.face, base.px, std::to_string(d), cellW - 2 * pad, cellH - 2 * pad - 3));
    TextLook look = base;
    look.px = px;
    for (int cell = 0; cell < 12; ++cell) {
        // Cells 10 and 11 are the two halves of the last cell.
        float x0 = cell < 10 ? float(cell * cellW) : 10 * cellW + (cell - 10) * cellW / 2.f;
        float cw = cell < 10 ? float(cellW) : cellW / 2.f;
        std::string ch = cell < 10 ? std::to_string(cell) : cell == 10 ? "." : ":";
        // Caps alignment keeps "." on the digits' baseline and ":" centred on them.
        Image glyph(strip.width(), cellH);
        drawText(glyph, ch, {x0 + cw / 2, cellH / 2.f}, look);
        Mask cellMask = Mask::fill(strip.width(), cellH, Path().rect(x0, 0, cw, float(cellH)));
        glyph.clip(cellMask);
        strip.draw(glyph, 0, 0);
    }
    return strip;
}

}  // namespace

void genDigitStrips(Output& out) {
    TextLook big = goldCaption(Face::Bold, 80);
    big.outlineWidth = 3.5f;
    big.outline = hex(0x5a0a00);
    big.shadowOffset = {0, 2};
    big.shadowBlur = 2;
    out.png("atlast1.png", drawDigitStrip(56, 80, big));

    TextLook small;
    small.face = Face::Bold;
    small.px = 52;
    small.fill = [](const Rect& b) {
        return vertical(b.y, b.bottom(), {{0.f, hex(0xffffff)}, {0.5f, hex(0xfff3a0)}, {1.f, hex(0xffc21a)}});
    };
    small.outline = hex(0x3a1400);
    small.outlineWidth = 2.5f;
    small.shadowOffset = {0, 2};
    small.shadowBlur = 1.5f;
    out.png("atlast3.png", drawDigitStrip(36, 52, small));
}

// ---- Prize tables --------------------------------------------------------------------------------
namespace {

// The rows of the table: for symbols 1 to 5 the line pays of 3, 4 and 5 in line bets (0: the
// jackpot), for the scatter the free spins of 3, 4 and 5, all from rules/PayTable.h.
struct Pay {
    int id;
    int64_t x3, x4, x5;
};
constexpr Pay linePayRow(int id) {
    return {id, slot::kLinePays[id - 1][0], slot::kLinePays[id - 1][1], slot::kLinePays[id - 1][2]};
}
constexpr Pay kPays[] = {linePayRow(1),
                         linePayRow(2),
                         linePayRow(3),
                         linePayRow(4),
                         linePayRow(5),
                         {slot::kScatterSymbol, slot::kFreeSpinsForScatters[0],
                          slot::kFreeSpinsForScatters[1], slot::kFreeSpinsForScatters[2]},
                         {slot::kBonusSymbol, 0, 0, 0}};
constexpr long long kLineBet[] = {10000, 100, 1000, 10000};

}  // namespace

void genPrizeTables(Output& out) {
    constexpr int W = 900, H = 540;
    for (int room = 1; room <= 4; ++room) {
        const RoomLook& look = roomLook(room);
        Image img(W, H);
        drawPanel(img, {0, 0, float(W), float(H)}, 24, darker(look.tileTop, 0.25f), look.tileBottom,
                  look.frameLight, 4, 0.08f);
        TextLook title = goldCaption(Face::Bold, 40);
        drawTextFit(img, "BẢNG THƯỞNG", {W / 2.f, 38}, title, 500, 50);
        TextLook sub = whiteCaption(Face::Condensed, 22, darker(look.tileBottom, 0.4f));
        std::string subText = std::string(look.title) + "  •  Cược mỗi dòng: " + dotted(kLineBet[room - 1]);
        drawTextFit(img, subText, {W / 2.f, 76}, sub, 800, 30);

        for (int i = 0; i < 7; ++i) {
            const Pay& p = kPays[i];
            int col = i < 4 ? 0 : 1, row = i < 4 ? i : i - 4;
            float x = 30.f + col * 430, y = 98.f + row * 98;
            drawPanel(img, {x, y, 410, 88}, 14, withAlpha(kBlack, 0.28f), withAlpha(kBlack, 0.4f),
                      withAlpha(look.frameLight, 0.5f), 1.5f, 0);
            Image emblem = drawSymbolEmblem(p.id, 76);
            img.draw(emblem, int(x + 8), int(y + 6));
            TextLook line = whiteCaption(Face::CondensedBold, 24, kBlack);
            line.outlineWidth = 0;
            line.shadowAlpha = 0.5f;
            line.shadowOffset = {0, 1};
            line.valign = VAlign::Caps;
            auto amount = [&](int64_t mult) {
                if (p.id == slot::kScatterSymbol) return std::to_string(mult) + " lượt miễn phí";
                return mult ? dotted(mult * kLineBet[room - 1]) : std::string("NỔ HŨ");
            };
            if (p.id == 7) {
                drawTextFit(img, "3 BONUS trở lên:", {x + 245, y + 30}, line, 300, 30);
                TextLook g = line;
                g.fill = goldFill;
                drawTextFit(img, "TRÒ CHƠI THƯỞNG", {x + 245, y + 60}, g, 300, 30);
                continue;
            }
            const int counts[3] = {5, 4, 3};
            const int64_t mults[3] = {p.x5, p.x4, p.x3};
            for (int k = 0; k < 3; ++k) {
                float ly = y + 18 + k * 26;
                std::string left = "x" + std::to_string(counts[k]);
                TextLook n = line;
                n.fill = [](const Rect&) { return solid(hex(0xbfe8ff)); };
                drawText(img, left, {x + 120, ly}, n);
                TextLook v = line;
                if (!mults[k]) v.fill = goldFill;
                drawTextFit(img, amount(mults[k]), {x + 250, ly}, v, 200, 26);
            }
        }
        // The eighth place holds the rules.
        drawPanel(img, {460, 98 + 3 * 98.f, 410, 88}, 14, withAlpha(kBlack, 0.28f), withAlpha(kBlack, 0.4f),
                  withAlpha(look.frameLight, 0.5f), 1.5f, 0);
        TextLook rule = whiteCaption(Face::Condensed, 21, kBlack);
        rule.outlineWidth = 0;
        rule.shadowOffset = {0, 1};
        drawTextFit(img, "Ba FREE trở lên ở bất kỳ đâu: QUAY MIỄN PHÍ", {665, 98 + 3 * 98 + 28.f}, rule, 390,
                    28);
        TextLook jackpot = rule;
        jackpot.face = Face::CondensedBold;
        jackpot.fill = goldFill;
        drawTextFit(img, "Năm số 7 trên một dòng: NỔ HŨ", {665, 98 + 3 * 98 + 60.f}, jackpot, 390, 28);
        TextLook foot = whiteCaption(Face::Condensed, 20, kBlack);
        foot.outlineWidth = 0;
        drawTextFit(img, "20 dòng thắng, tính từ cột đầu tiên bên trái", {W / 2.f, H - 24.f}, foot, 820, 26);
        out.png("popup/imgPrizeR" + std::to_string(room) + ".png", img);
    }
}

}  // namespace assetgen
