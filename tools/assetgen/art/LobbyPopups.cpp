// The lobby's small popups: the emblems of the four information panels (hot events, card exchange,
// cards for cash, inviting friends), the gift box of the gift-code form and the panels' captioned
// buttons.
#include <string>
#include <tuple>

#include "../Jobs.h"
#include "Art.h"

namespace assetgen {

namespace {

// Draws the art of the lobby's small popups and hands each finished image to the output under the
// path it is to be stored at. Each emblem painter starts from a round plate and layers masks on it
// from back to front, so the order of the fills decides what covers what. The gift box is drawn in
// proportion to a given width, which lets the event emblem and the larger gift-code picture share
// it. The emblems' own coordinates are absolute pixels for a 140 px square with its middle at (70,
// 70), so changing the size constant alone would leave the drawings off centre.
constexpr int kEmblem = 140;

// A round plate in the house look (the round icons' disc and gold rim), grown to an emblem.
Image plate(Color base) {
    return makeRoundIcon(kEmblem, base, "");
}

// A gift box with a ribbon and a bow, centred on (cx, cy), `w` wide.
void giftBox(Image& img, float cx, float cy, float w) {
    const int W = img.width(), H = img.height();
    const float h = w * 0.62f;
    // The box sits 0.12 w below centre to leave room for lid and bow. With cy 64 and w 70, the
    // body runs from about 50.7 to 94.1 and the lid from 36.7 to 53.5, overlapping it by nearly 3
    // px so that no gap shows.
    Rect box{cx - w / 2, cy - h / 2 + w * 0.12f, w, h};
    Rect lid{cx - w * 0.56f, box.y - w * 0.2f, w * 1.12f, w * 0.24f};
    Mask body = Mask::fill(W, H, Path().roundRect(box, 4));
    Mask top = Mask::fill(W, H, Path().roundRect(lid, 4));
    // Lid and body are joined so that the shadow and the final bevel follow one outline instead of
    // marking the seam between them.
    Mask all = body;
    all.unite(top);
    dropShadow(img, all, 3, {0, 3}, 0.45f);
    img.fill(body, *vertical(box.y, box.bottom(), {{0.f, hex(0xff4a5a)}, {1.f, hex(0xa00a1e)}}));
    img.fill(top, *vertical(lid.y, lid.bottom(), {{0.f, hex(0xff7080)}, {1.f, hex(0xc0142a)}}));
    Mask ribbon = Mask::fill(W, H, Path().rect(cx - w * 0.09f, lid.y, w * 0.18f, box.bottom() - lid.y));
    img.fill(ribbon, *goldFill({cx - w * 0.09f, lid.y, w * 0.18f, box.bottom() - lid.y}));
    Path bow;
    bow.ellipse(cx - w * 0.2f, lid.y - w * 0.08f, w * 0.2f, w * 0.11f);
    bow.ellipse(cx + w * 0.2f, lid.y - w * 0.08f, w * 0.2f, w * 0.11f);
    Mask bows = Mask::fill(W, H, bow);
    // The grown mask goes down first; the gold then covers all but a 1.5 px dark edge.
    img.fill(bows.grown(1.5f), hex(0x7a4200));
    img.fill(bows, *goldFill({cx - w * 0.4f, lid.y - w * 0.2f, w * 0.8f, w * 0.24f}));
    img.bevel(all, 3, 0.5f);
}

Image eventEmblem() {
    Image img = plate(hex(0xd21f2d));
    Mask burst = Mask::fill(kEmblem, kEmblem, Path().star(70, 64, 52, 30, 12));
    img.fill(burst, hex(0xffe27a), 0.35f);
    giftBox(img, 70, 74, 64);
    // Filled after the gift box so that the sparks stay on top of it.
    Mask spark = Mask::fill(kEmblem, kEmblem, Path().star(104, 36, 12, 4, 4).star(36, 44, 9, 3, 4));
    img.fill(spark, kWhite);
    return img;
}

// A scratch card: a card with a silver band half scratched off and the hidden code showing.
Image cardEmblem() {
    Image img = plate(hex(0x2470d8));
    Rect card{20, 34, 100, 72};
    Mask body = Mask::fill(kEmblem, kEmblem, Path().roundRect(card, 9));
    dropShadow(img, body, 3, {0, 3}, 0.5f);
    img.fill(body, *vertical(card.y, card.bottom(), {{0.f, hex(0x40e08a)}, {1.f, hex(0x0e8a4a)}}));
    Mask stripe = Mask::fill(kEmblem, kEmblem, Path().rect(20, 44, 100, 10));
    stripe.intersect(body);
    img.fill(stripe, hex(0x0a4a28), 0.7f);
    Mask band = Mask::fill(kEmblem, kEmblem, Path().roundRect(30, 70, 80, 22, 5));
    img.fill(band, hex(0xfffbea));
    // The silver covers x 66 to 110 of the pale band, which starts at 30. The code, at most 32 px
    // wide round x 47, ends by 63 and so stays on the uncovered part.
    Mask silver = Mask::fill(kEmblem, kEmblem, Path().roundRect(66, 70, 44, 22, 5));
    img.fill(silver, *silverFill({66, 70, 44, 22}));
    drawTextFit(img, "2580", {47, 81}, whiteCaption(Face::CondensedBold, 20, hex(0x0e4a2a)), 32, 18);
    img.bevel(body, 2, 0.5f);
    return img;
}

// Two banknotes, one above the other, with a coin.
Image cashEmblem() {
    Image img = plate(hex(0x1fa84a));
    // The upper left note comes first, at (24, 38), then the lower right one at (36, 54), whose
    // shadow falls on the first.
    for (auto [dx, dy] : {std::pair{-6.f, -8.f}, std::pair{6.f, 8.f}}) {
        Rect note{30 + dx, 46 + dy, 80, 44};
        Mask body = Mask::fill(kEmblem, kEmblem, Path().roundRect(note, 5));
        dropShadow(img, body, 2, {0, 2}, 0.5f);
        img.fill(body, *vertical(note.y, note.bottom(), {{0.f, hex(0xbff0a8)}, {1.f, hex(0x5aa84a)}}));
        // 70 x 34 is the 80 x 44 note less 5 px on each side; change the sizes together.
        Mask inner = Mask::fill(kEmblem, kEmblem, Path().roundRect(note.x + 5, note.y + 5, 70, 34, 4));
        Mask frame = inner;
        frame.subtract(inner.shrunk(2));
        img.fill(frame, hex(0x2a6a1e));
        Mask seal = Mask::fill(kEmblem, kEmblem, Path().circle(note.cx(), note.cy(), 11));
        img.fill(seal, hex(0x2a6a1e));
        drawTextFit(img, "₫", {note.cx(), note.cy()}, whiteCaption(Face::Symbols, 18, hex(0x1a4a10)), 16, 16);
    }
    Mask coin = Mask::fill(kEmblem, kEmblem, Path().circle(100, 100, 16));
    dropShadow(img, coin, 2, {0, 2}, 0.5f);
    img.fill(coin.grown(1.5f), hex(0x7a4200));
    img.fill(coin, *goldFill({84, 84, 32, 32}));
    img.bevel(coin, 3, 0.7f);
    return img;
}

// Two friends side by side, the one in front waving in the other.
Image inviteEmblem() {
    Image img = plate(hex(0x8a34d0));
    auto person = [&](float cx, float cy, float s, Color colour) {
        Mask m = Mask::fill(kEmblem, kEmblem,
                            Path().circle(cx, cy - 18 * s, 13 * s).ellipse(cx, cy + 22 * s, 24 * s, 20 * s));
        // Cuts the body's ellipse flat at cy + 30 s, where it would reach cy + 42 s. For the front
        // figure that is y 109. The outline is grown after the cut, so it also runs along the flat
        // base.
        Mask clip = Mask::fill(kEmblem, kEmblem, Path().rect(0, 0, kEmblem, cy + 30 * s));
        m.intersect(clip);
        img.fill(m.grown(2), darker(colour, 0.6f));
        img.fill(m, colour);
        img.bevel(m, 2, 0.4f);
    };
    // The smaller, tinted figure goes first so that the larger white one overlaps it.
    person(52, 70, 0.9f, hex(0xd8c8f0));
    person(80, 76, 1.1f, hex(0xffffff));
    // Both bars are centred on (104, 51), which makes the plus fill the 26 px square used for its
    // gold.
    Mask plus = Mask::fill(kEmblem, kEmblem, Path().rect(100, 38, 8, 26).rect(91, 47, 26, 8));
    img.fill(plus.grown(2), hex(0x7a4200));
    img.fill(plus, *goldFill({91, 38, 26, 26}));
    return img;
}

}  // namespace

void genLobbyPopups(Output& out) {
    out.png("popup/info/event.png", eventEmblem());
    out.png("popup/info/card.png", cardEmblem());
    out.png("popup/info/cash.png", cashEmblem());
    out.png("popup/info/invite.png", inviteEmblem());
    {
        Image gift(120, 120);
        Mask glow = Mask::fill(120, 120, Path().circle(60, 60, 50)).blurred(10);
        gift.fill(glow, hex(0xffe27a), 0.6f);
        // Centred at 64, not 60, because the bow rises above the box: the whole gift spans about
        // 23 to 94, close to the middle of the glow.
        giftBox(gift, 60, 64, 70);
        out.png("popup/giftcode.png", gift);
    }
    // The colours repeat the base colours of the event, card, cash and invite emblems, in that
    // order; keep both sets in step.
    const std::tuple<const char*, const char*, uint32_t> captioned[] = {
        {"xemsukien", "XEM SỰ KIỆN", 0xd21f2d},
        {"doithe", "ĐỔI THẺ", 0x2470d8},
        {"xemhuongdan", "XEM HƯỚNG DẪN", 0x1fa84a},
        {"moiban", "MỜI BẠN", 0x8a34d0},
    };
    for (const auto& [file, caption, rgb] : captioned) {
        // The explicit std::string is needed, since two C strings cannot be joined with +.
        const std::string base = std::string("popup/buttons/") + file;
        out.png(base + ".png", makeButton(240, 72, hex(rgb), ButtonState::Normal, caption));
        out.png(base + "_pressed.png", makeButton(240, 72, hex(rgb), ButtonState::Pressed, caption));
    }
}

}  // namespace assetgen
