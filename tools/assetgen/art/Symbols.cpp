// The seven slot symbols, on a tile whose colour and frame tell the room apart, and the atlas
// "items.plist" that holds all 28 of them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

#include "../Jobs.h"
#include "../RequiredAssets.h"
#include "Art.h"

namespace assetgen {

namespace {

// Paints the slot symbol tiles from vector shapes and gradients and hands them to the output as
// one atlas. genSymbolAtlas walks the room types and symbol ids and calls drawSymbol, which looks
// up the room's colours, paints frame and tile, then lays the emblem from drawSymbolEmblem on top.
// That function picks one painter by id, and each painter fills a fresh Emblem canvas from back to
// front, so the order of the fills matters. Room types and ids count from 1, and the row order of
// this table decides the look: type 1 is "rf", type 4 is "r3".
const RoomLook kRooms[4] = {
    {"rf", "CHƠI THỬ", hex(0x23a57c), hex(0x05382b), hex(0x2f8f6f), hex(0xc8ffe8)},
    {"r1", "PHÒNG 100", hex(0x3a6fe0), hex(0x0a1747), hex(0x6f83a8), hex(0xffffff)},
    {"r2", "PHÒNG 1K", hex(0x9a48e0), hex(0x2a0848), hex(0xb0507a), hex(0xffd6e8)},
    {"r3", "PHÒNG 10K", hex(0xe0323f), hex(0x4a0510), hex(0xb8780e), hex(0xfff3a6)},
};

// Parts of an emblem are drawn in unit coordinates and scaled to the emblem's size.
struct Emblem {
    int size;
    Image img;
    // Maps the unit square to pixels, so with size 128 the point (0.5, 0.25) lands on (64, 32).
    Affine unit;
    Mask all;  // union of the parts, for the outline and the shadow

    explicit Emblem(int s) : size(s), img(s, s), unit(Affine::scale(float(s), float(s))), all(s, s) {}
    // Expects unit coordinates. Paths built from at() or box() are already in pixels and must go
    // to Mask::fill directly, or they would be scaled twice.
    Mask mask(const Path& unitPath) const { return Mask::fill(size, size, unitPath.transformed(unit)); }
    Rect box(float x, float y, float w, float h) const { return {x * size, y * size, w * size, h * size}; }
    Vec at(float x, float y) const { return {x * size, y * size}; }
};

Stops cherryStops() {
    return {{0.f, hex(0xffb0b0)}, {0.25f, hex(0xff3040)}, {0.7f, hex(0xc00018)}, {1.f, hex(0x600010)}};
}

void cherry(Emblem& e) {
    const Color stem = hex(0x2e9e2a);
    Path stems;
    std::vector<Vec> left, right;
    for (int i = 0; i <= 24; ++i) {
        float t = i / 24.f;
        // Both stems end at (0.58, 0.14), where they join. The sine term is zero at both ends, so
        // it bows the stem without moving its ends: at t = 0.5 the left stem is pulled from x
        // 0.455 to 0.395.
        left.push_back(
            e.at(0.33f + (0.58f - 0.33f) * t - 0.12f * std::sin(t * kPi) * (1 - t), 0.52f - 0.38f * t));
        right.push_back(e.at(0.68f - (0.68f - 0.58f) * t + 0.05f * std::sin(t * kPi), 0.56f - 0.42f * t));
    }
    stems.stroke(left, e.size * 0.045f).stroke(right, e.size * 0.045f);
    Mask stemMask = Mask::fill(e.size, e.size, stems);
    Path leaf;
    leaf.ellipse(0, 0, 0.16f, 0.065f);
    // The leaf is built around the origin so that it turns about its own centre before it is moved
    // to its place beside the stems.
    Mask leafMask = e.mask(leaf.transformed(Affine::translate(0.72f, 0.16f) * Affine::rotate(-0.45f)));
    Mask c1 = e.mask(Path().circle(0.33f, 0.68f, 0.2f));
    Mask c2 = e.mask(Path().circle(0.68f, 0.71f, 0.2f));
    e.all.unite(stemMask).unite(leafMask).unite(c1).unite(c2);
    // The outline is the grown union of all parts, filled first. The parts then cover its middle
    // and leave only a dark rim, about 3 px at size 128, with no lines where parts overlap.
    e.img.fill(e.all.grown(e.size * 0.025f), hex(0x2a0006));
    e.img.fill(stemMask, stem);
    e.img.fill(leafMask,
               *linear(e.at(0.56f, 0.1f), e.at(0.86f, 0.24f), {{0.f, hex(0x7be05a)}, {1.f, hex(0x1f7a1c)}}));
    e.img.bevel(leafMask, 2, 0.6f);
    // The centres repeat those of c1 and c2 and must change with them, since the shading and the
    // glint are placed relative to them. The tuples hold pointers, so the masks are not copied.
    for (auto [c, x, y] : {std::tuple{&c1, 0.33f, 0.68f}, std::tuple{&c2, 0.68f, 0.71f}}) {
        e.img.fill(*c, *radial(e.at(x - 0.07f, y - 0.08f), e.size * 0.26f, cherryStops()));
        e.img.fill(e.mask(Path().ellipse(x - 0.07f, y - 0.09f, 0.055f, 0.035f)), kWhite, 0.75f);
    }
}

void bell(Emblem& e) {
    Path body;
    body.moveTo(0.5f, 0.17f)
        .cubicTo(0.29f, 0.17f, 0.26f, 0.38f, 0.26f, 0.54f)
        .cubicTo(0.26f, 0.67f, 0.19f, 0.72f, 0.12f, 0.78f)
        .lineTo(0.88f, 0.78f)
        .cubicTo(0.81f, 0.72f, 0.74f, 0.67f, 0.74f, 0.54f)
        .cubicTo(0.74f, 0.38f, 0.71f, 0.17f, 0.5f, 0.17f)
        .close();
    Mask b = e.mask(body);
    Mask rim = e.mask(Path().roundRect(0.1f, 0.75f, 0.8f, 0.09f, 0.045f));
    Mask knob = e.mask(Path().circle(0.5f, 0.14f, 0.065f));
    Mask clapper = e.mask(Path().circle(0.5f, 0.87f, 0.075f));
    e.all.unite(b).unite(rim).unite(knob).unite(clapper);
    e.img.fill(e.all.grown(e.size * 0.025f), hex(0x3d2200));
    // Dark at both ends with a bright band left of the middle. Run horizontally across knob, body
    // and rim, it makes the flat shapes look round.
    Stops metal = {{0.f, hex(0x9a5c00)},
                   {0.22f, hex(0xffd84a)},
                   {0.38f, hex(0xfff6c4)},
                   {0.6f, hex(0xf2b01e)},
                   {1.f, hex(0x7a4200)}};
    // The clapper and the knob go before the body and the rim, which hide the top of the clapper
    // (from y 0.795, while the rim reaches 0.84) and the foot of the knob.
    e.img.fill(clapper,
               *radial(e.at(0.47f, 0.84f), e.size * 0.09f, {{0.f, hex(0xfff0a0)}, {1.f, hex(0xa86400)}}));
    e.img.fill(knob, *linear(e.at(0.43f, 0), e.at(0.57f, 0), metal));
    e.img.fill(b, *linear(e.at(0.18f, 0), e.at(0.82f, 0), metal));
    e.img.fill(rim, *linear(e.at(0.1f, 0), e.at(0.9f, 0), metal));
    // A second, translucent pass over the metal lightens the top of the rim and darkens its lower
    // edge.
    e.img.fill(rim, *vertical(0.75f * e.size, 0.84f * e.size,
                              {{0.f, withAlpha(kWhite, 0.4f)}, {1.f, withAlpha(kBlack, 0.3f)}}));
    e.img.bevel(b, 3, 0.5f);
    e.img.fill(e.mask(Path().ellipse(0.37f, 0.4f, 0.035f, 0.14f)), kWhite, 0.55f);
}

void bar(Emblem& e) {
    Rect r = e.box(0.05f, 0.29f, 0.9f, 0.42f);
    Mask body = Mask::fill(e.size, e.size, Path().roundRect(r, e.size * 0.08f));
    e.all.unite(body);
    e.img.fill(body.grown(e.size * 0.045f), *goldFill(e.box(0.0f, 0.25f, 1.f, 0.5f)));
    // Subtracting the gold plate from its slightly larger copy leaves a 1.5 px ring, so the dark
    // edge can be drawn after the gold without covering it.
    e.img.fill(body.grown(e.size * 0.045f).grown(1.5f).subtract(body.grown(e.size * 0.045f)), hex(0x3d2200));
    e.img.fill(body, *vertical(r.y, r.bottom(),
                               {{0.f, hex(0x3a3a48)}, {0.5f, hex(0x101018)}, {1.f, hex(0x24242e)}}));
    TextLook t = goldCaption(Face::Bold, int(e.size * 0.34f));
    t.shadowAlpha = 0.3f;
    drawTextFit(e.img, "BAR", {r.cx(), r.cy()}, t, r.w * 0.86f, r.h * 0.8f);
}

void diamond(Emblem& e) {
    // Girdle at y = 0.38, table from x 0.34 to 0.66, culet at the bottom point.
    const Vec L{0.08f, 0.38f}, R{0.92f, 0.38f}, TL{0.28f, 0.17f}, TR{0.72f, 0.17f}, B{0.5f, 0.9f};
    const Vec T1{0.38f, 0.38f}, T2{0.62f, 0.38f}, M{0.5f, 0.17f};
    struct Facet {
        std::vector<Vec> p;
        uint32_t c;
    };
    // The triangles share the named points and together tile the outline polygon below: five above
    // the girdle, three meeting at B. M must stay on the line TL-TR, and T1 and T2 on L-R, or gaps
    // would open or facets would stick out.
    const Facet facets[] = {
        {{TL, M, T1}, 0xbdf4ff}, {{M, TR, T2}, 0x8fe6ff}, {{M, T2, T1}, 0xe8fcff}, {{L, TL, T1}, 0x6fd0f5},
        {{TR, R, T2}, 0x3aa8e8}, {{L, T1, B}, 0x3fb4ec},  {{T1, T2, B}, 0x9fe8ff}, {{T2, R, B}, 0x1a78c8},
    };
    Path outline;
    outline.polygon({e.at(L.x, L.y), e.at(TL.x, TL.y), e.at(TR.x, TR.y), e.at(R.x, R.y), e.at(B.x, B.y)});
    Mask all = Mask::fill(e.size, e.size, outline);
    e.all.unite(all);
    e.img.fill(all.grown(e.size * 0.025f), hex(0x06284a));
    for (const auto& f : facets) {
        std::vector<Vec> pts;
        for (auto p : f.p)
            pts.push_back(e.at(p.x, p.y));
        e.img.fill(Path().polygon(pts), hex(f.c));
    }
    // Facet edges.
    Path edges;
    // Neighbouring facets share edges, so all strokes are gathered in one path and blended in a
    // single fill; filling facet by facet would make the shared edges brighter.
    for (const auto& f : facets) {
        std::vector<Vec> pts;
        for (auto p : f.p)
            pts.push_back(e.at(p.x, p.y));
        edges.stroke(pts, 1.2f, true);
    }
    Mask em = Mask::fill(e.size, e.size, edges);
    // Trims the strokes to the silhouette, so the white lines do not spill onto the dark outline.
    em.intersect(all);
    e.img.fill(em, kWhite, 0.55f);
    e.img.fill(Path().star(e.size * 0.3f, e.size * 0.27f, e.size * 0.11f, e.size * 0.02f, 4), kWhite, 0.9f);
}

void seven(Emblem& e) {
    TextLook t;
    t.face = Face::Bold;
    t.px = int(e.size * 1.0f);
    t.fill = redFill;
    t.outline = hex(0xffd24a);
    t.outlineWidth = e.size * 0.04f;
    t.outline2 = hex(0x4a0008);
    t.outline2Width = e.size * 0.025f;
    t.bevel = 0.9f;
    t.shadowAlpha = 0;
    t.valign = VAlign::Ink;
    Rect box = drawTextFit(e.img, "7", e.at(0.5f, 0.5f), t, e.size * 0.95f, e.size * 0.95f);
    // Adds the rectangle returned by the text call, not the shape of the digit. The tile's shadow
    // is unaffected, because drawSymbol takes it from the image's alpha.
    e.all.unite(Mask::fill(e.size, e.size, Path().rect(box.x, box.y, box.w, box.h)));
}

// The scatter: three or more anywhere on the reels start a free-spin series.
void scatter(Emblem& e) {
    Mask star = e.mask(Path().star(0.5f, 0.53f, 0.48f, 0.22f, 5));
    // Blurring and then steepening the mask rounds the star: coverage up to 0.35 becomes 0, from
    // 0.6 up becomes 1, and 0.5 becomes 0.6. Thin tips fall below the threshold and are cut back,
    // while the edge stays soft enough to look smooth.
    Mask round = star.blurred(e.size * 0.02f);
    for (auto& v : round.values())
        v = std::clamp((v - 0.35f) * 4.f, 0.f, 1.f);
    e.all.unite(round);
    e.img.fill(round.grown(e.size * 0.05f), *goldFill(e.box(0, 0, 1, 1)));
    e.img.fill(round.grown(e.size * 0.05f).grown(1.5f).subtract(round.grown(e.size * 0.05f)), hex(0x3a1060));
    e.img.fill(round, *radial(e.at(0.45f, 0.4f), e.size * 0.5f,
                              {{0.f, hex(0xffb0ff)}, {0.35f, hex(0xd040e0)}, {1.f, hex(0x4a0a8a)}}));
    e.img.bevel(round, 3, 0.6f);
    TextLook t = whiteCaption(Face::CondensedBold, int(e.size * 0.3f), hex(0x3a0060));
    t.outlineWidth = e.size * 0.03f;
    // Replaces the fill that whiteCaption set, keeping the rest of that look.
    t.fill = goldFill;
    drawTextFit(e.img, "FREE", e.at(0.5f, 0.56f), t, e.size * 0.7f, e.size * 0.3f);
}

void bonus(Emblem& e) {
    Mask coin = e.mask(Path().circle(0.5f, 0.44f, 0.38f));
    Mask inner = e.mask(Path().circle(0.5f, 0.44f, 0.3f));
    e.all.unite(coin);
    e.img.fill(coin.grown(e.size * 0.025f), hex(0x4a2a00));
    e.img.fill(coin, *radial(e.at(0.4f, 0.3f), e.size * 0.5f,
                             {{0.f, hex(0xfff6b0)}, {0.5f, hex(0xf7b92a)}, {1.f, hex(0x9a5a00)}}));
    e.img.fill(inner,
               *radial(e.at(0.55f, 0.5f), e.size * 0.4f, {{0.f, hex(0xffd54a)}, {1.f, hex(0xc07a08)}}));
    e.img.bevel(coin, 3, 0.5f);
    Mask star = e.mask(Path().star(0.5f, 0.43f, 0.2f, 0.09f, 5));
    e.img.fill(star, *goldFill(e.box(0.3f, 0.23f, 0.4f, 0.4f)));
    e.img.bevel(star, 2, 0.9f);
    // Ribbon across the lower part of the coin.
    Path ribbon;
    ribbon.moveTo(0.02f, 0.62f)
        .lineTo(0.98f, 0.62f)
        .lineTo(0.92f, 0.74f)
        .lineTo(0.98f, 0.86f)
        .lineTo(0.02f, 0.86f)
        .lineTo(0.08f, 0.74f)
        .close();
    Mask rib = e.mask(ribbon);
    e.all.unite(rib);
    // The ribbon gets its own outline, drawn over the finished coin, so that it stands out from
    // the coin it crosses.
    e.img.fill(rib.grown(2), hex(0x3a0006));
    e.img.fill(rib, *vertical(0.62f * e.size, 0.86f * e.size,
                              {{0.f, hex(0xff5a5a)}, {0.5f, hex(0xd0101e)}, {1.f, hex(0x8a0010)}}));
    TextLook t = whiteCaption(Face::CondensedBold, int(e.size * 0.2f), hex(0x5a0008));
    drawTextFit(e.img, "BONUS", e.at(0.5f, 0.74f), t, e.size * 0.74f, e.size * 0.2f);
}

}  // namespace

const RoomLook& roomLook(int roomType) {
    // Out-of-range types are clamped, so 0 gives the first room and 9 the last. The reference
    // points into the constant table and stays valid.
    return kRooms[std::clamp(roomType, 1, 4) - 1];
}

const char* symbolName(int id) {
    static const char* names[] = {"Anh đào", "Chuông", "BAR", "Kim cương", "Số 7", "FREE", "BONUS"};
    // The order must match the cases in drawSymbolEmblem, for example 3 for BAR and 6 for FREE.
    // Ids above 7 get the last name.
    return names[std::clamp(id, 1, 7) - 1];
}

Image drawSymbolEmblem(int id, int size) {
    Emblem e(size);
    switch (id) {
        case 1:
            cherry(e);
            break;
        case 2:
            bell(e);
            break;
        case 3:
            bar(e);
            break;
        case 4:
            diamond(e);
            break;
        case 5:
            seven(e);
            break;
        case 6:
            scatter(e);
            break;
        // Takes 7 and every id without a case of its own, so an unknown id still yields a picture.
        default:
            bonus(e);
            break;
    }
    // Only the image is handed back; a caller that needs the silhouette takes it from the alpha
    // channel, as drawSymbol does.
    return e.img;
}

Image drawSymbol(int roomType, int id) {
    const RoomLook& room = roomLook(roomType);
    const int w = kSymbolW, h = kSymbolH;
    Image img(w, h);
    Rect outer{3, 3, w - 6.f, h - 6.f};
    Mask frame = Mask::fill(w, h, Path().roundRect(outer, 22));
    // Inset 7 px further than the outer rectangle; that difference is the visible width of the
    // frame.
    Rect inner{10, 10, w - 20.f, h - 20.f};
    Mask tile = Mask::fill(w, h, Path().roundRect(inner, 16));
    img.fill(frame, *linear({0, 0}, {float(w), float(h)},
                            {{0.f, room.frameLight},
                             {0.45f, room.frame},
                             {0.55f, darker(room.frame, 0.3f)},
                             {1.f, room.frameLight}}));
    img.bevel(frame, 2, 0.5f);
    img.fill(tile, *radial({w / 2.f, h * 0.42f}, w * 0.62f, {{0.f, room.tileTop}, {1.f, room.tileBottom}}));
    // A faint sunburst behind the emblem.
    Path rays;
    for (int i = 0; i < 12; ++i) {
        float a = 2 * kPi * i / 12;
        // Each ray spans 15 degrees of a 30 degree step, so rays and gaps are equally wide. They
        // start at the tile's centre and are cut to the tile by the intersection below.
        rays.sector(w / 2.f, h / 2.f, 0, w * 0.7f, a, a + kPi / 12);
    }
    Mask rayMask = Mask::fill(w, h, rays);
    rayMask.intersect(tile);
    img.fill(rayMask, kWhite, 0.07f);
    // Inner shadow under the frame.
    Mask rim = tile;
    // The shrunken, blurred copy removes the middle of the tile and fades out towards its edge,
    // leaving a soft band that is darkest next to the frame.
    rim.subtract(tile.shrunk(5).blurred(4));
    img.fill(rim, kBlack, 0.45f);

    Image emblem = drawSymbolEmblem(id, 128);
    // The shadow mask sits 4 px lower than the emblem, in addition to the offset passed to
    // dropShadow. The shadow has to be painted before the emblem, which would otherwise be
    // darkened by it.
    Mask em = emblem.alpha().placed(w, h, (w - 128) / 2, (h - 128) / 2 + 4);
    dropShadow(img, em, 3, {0, 3}, 0.55f);
    img.draw(emblem, (w - 128) / 2, (h - 128) / 2);
    return img;
}

void genSymbolAtlas(Output& out) {
    std::vector<Frame> frames;
    for (int room = 1; room <= 4; ++room)
        for (int id = 1; id <= 7; ++id) {
            char name[32];
            // The number in the prefix is not the room type: type 2 has prefix "r1", so its BAR
            // tile is "r1_3.png".
            std::snprintf(name, sizeof name, "%s_%d.png", roomLook(room).prefix, id);
            frames.push_back({name, drawSymbol(room, id)});
        }
    // The width leaves room for seven tiles side by side, one room's set, with 2 px to spare for
    // each.
    out.atlas("items.plist", frames, 7 * (kSymbolW + 2));
}

}  // namespace assetgen
