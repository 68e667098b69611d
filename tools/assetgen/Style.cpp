/*
 * Paints captions, panels, buttons and badges by stacking filled masks on an image from back to
 * front. The gradient helpers stretch their stops over a box, and TextLook holds its fill as a
 * function because a caption's box is known only once its glyphs are measured. drawTextFit lowers
 * the size and hands over to drawText, and makeButton and makeRoundIcon send their captions
 * through it. Nothing here keeps state between calls, so the order of painting alone decides what
 * covers what.
 */
#include "Style.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

PaintPtr goldFill(const Rect& b) {
    return vertical(b.y, b.bottom(),
                    {{0.f, hex(0xfffbd0)},
                     {0.3f, hex(0xffe066)},
                     {0.52f, hex(0xf0a818)},
                     {0.58f, hex(0xd98a0b)},
                     {0.85f, hex(0xffd54a)},
                     {1.f, hex(0xfff1a0)}});
}

PaintPtr silverFill(const Rect& b) {
    return vertical(
        b.y, b.bottom(),
        {{0.f, hex(0xffffff)}, {0.45f, hex(0xe4e9f0)}, {0.55f, hex(0xa9b3c2)}, {1.f, hex(0xf2f5fa)}});
}

PaintPtr redFill(const Rect& b) {
    return vertical(b.y, b.bottom(), {{0.f, hex(0xff8a8a)}, {0.45f, hex(0xf2262e)}, {1.f, hex(0x8f0010)}});
}

// The stops at 0.48 and 0.52 lie close together, so the tone drops quickly at mid-height and reads
// as the edge of a reflection.
PaintPtr glossyFill(const Rect& b, Color base) {
    return vertical(b.y, b.bottom(),
                    {{0.f, lighter(base, 0.55f)},
                     {0.48f, lighter(base, 0.12f)},
                     {0.52f, base},
                     {1.f, darker(base, 0.35f)}});
}

// Call this before filling the shape itself, or the shadow lies on top of it. The offset is cut to
// whole pixels: 2.5 moves the shadow by 2.
void dropShadow(Image& img, const Mask& shape, float blur, Vec offset, float alpha) {
    img.fill(shape.blurred(blur).shifted(int(offset.x), int(offset.y)), kBlack, alpha);
}

// Layers go down as glow, shadow, outer outline, outline, fill, bevel. Each outline is a whole
// grown silhouette, not a ring, so the next layer must cover its middle. look.fill must hold a
// function that returns a paint, since its result is dereferenced.
Rect drawText(Image& img, const std::string& text, Vec centre, const TextLook& look) {
    int w = img.width(), h = img.height();
    Mask glyphs = textMask(w, h, look.face, look.px, text, centre, look.valign);
    // The box encloses the bare glyphs without outlines. It also sets the span of the gradient, so
    // the colours run over the ink and not over the whole image.
    Rect box = glyphs.bounds(0.1f);
    Mask outer = look.outlineWidth > 0 ? glyphs.grown(look.outlineWidth) : glyphs;
    Mask outer2 = look.outline2Width > 0 ? outer.grown(look.outline2Width) : outer;
    if (look.glowRadius > 0 && look.glow.a > 0)
        img.fill(outer2.grown(look.glowRadius * 0.4f).blurred(look.glowRadius * 0.6f), look.glow);
    if (look.shadowAlpha > 0) dropShadow(img, outer2, look.shadowBlur, look.shadowOffset, look.shadowAlpha);
    if (look.outline2Width > 0) img.fill(outer2, look.outline2);
    if (look.outlineWidth > 0) img.fill(outer, look.outline);
    img.fill(glyphs, *look.fill(box));
    if (look.bevel > 0) img.bevel(glyphs, std::max(1.5f, look.px / 22.f), look.bevel);
    return box;
}

// The look is passed by value, so the smaller px stays in this copy. Outline widths are not scaled
// down with it.
Rect drawTextFit(Image& img, const std::string& text, Vec centre, TextLook look, float maxW, float maxH) {
    // Both outlines count on both sides: widths 2 and 1 give 6, which leaves 94 px of a 100 px box
    // for the ink. Shadow and glow are not counted.
    float pad = 2 * (look.outlineWidth + look.outline2Width);
    look.px = fitText(look.face, look.px, text, maxW - pad, maxH - pad);
    return drawText(img, text, centre, look);
}

TextLook goldCaption(Face face, int px) {
    TextLook t;
    t.face = face;
    t.px = px;
    t.fill = goldFill;
    t.outline = hex(0x5a1a00);
    // At 40 px the outline is about 2.9 wide; from 28 px down it stays at 2.
    t.outlineWidth = std::max(2.f, px / 14.f);
    t.shadowOffset = {0, std::max(2.f, px / 16.f)};
    t.bevel = 0.8f;
    return t;
}

TextLook whiteCaption(Face face, int px, Color outline) {
    TextLook t;
    t.face = face;
    t.px = px;
    t.fill = [](const Rect& b) {
        return vertical(b.y, b.bottom(), {{0.f, hex(0xffffff)}, {0.6f, hex(0xffffff)}, {1.f, hex(0xdfe6ee)}});
    };
    t.outline = outline;
    t.outlineWidth = std::max(1.5f, px / 16.f);
    t.shadowOffset = {0, 2};
    t.shadowAlpha = 0.45f;
    return t;
}

void drawPanel(Image& img, const Rect& r, float radius, Color top, Color bottom, Color border, float bw,
               float gloss) {
    int w = img.width(), h = img.height();
    Mask shape = Mask::fill(w, h, Path().roundRect(r, radius));
    img.fill(shape, *vertical(r.y, r.bottom(), {{0.f, top}, {1.f, bottom}}));
    if (gloss > 0) {
        // The sheen is inset by the border width but keeps the outer radius, so it is cut to the
        // panel's shape before it is painted.
        Mask sheen =
            Mask::fill(w, h, Path().roundRect(r.x + bw, r.y + bw, r.w - 2 * bw, r.h * 0.45f, radius));
        sheen.intersect(shape);
        img.fill(sheen, *vertical(r.y, r.y + r.h * 0.45f,
                                  {{0.f, withAlpha(kWhite, gloss)}, {1.f, withAlpha(kWhite, 0)}}));
    }
    if (bw > 0) {
        // The border is the panel minus a copy inset by bw. The inner radius shrinks by the same
        // amount to keep the ring even round the corners, and stops at 0 when the border is wider
        // than the radius.
        Mask inner = Mask::fill(
            w, h,
            Path().roundRect(r.x + bw, r.y + bw, r.w - 2 * bw, r.h - 2 * bw, std::max(0.f, radius - bw)));
        Mask ring = shape;
        ring.subtract(inner);
        img.fill(ring, border);
    }
}

Image makeButton(int w, int h, Color base, ButtonState state, const std::string& caption) {
    Image img(w, h);
    // The base colour changes before anything is painted, because the body, rim, thickness and
    // caption outline all derive from it.
    if (state == ButtonState::Disabled) base = hex(0x7a7f88);
    if (state == ButtonState::Pressed) base = darker(base, 0.22f);
    float drop = state == ButtonState::Pressed ? 2.f : 0.f;
    float m = 4;
    // The extra 4 px off the height leave room for the base below. With h = 60 the body is 48 high
    // and starts at y 4, or at 6 when pressed; the base starts at 8 in both states, so only the
    // body moves.
    Rect body{m, m + drop, w - 2 * m, h - 2 * m - 4};
    float radius = body.h / 2;
    Mask bodyMask = Mask::fill(w, h, Path().roundRect(body, radius));
    // The darker base under the body gives the button its thickness.
    Mask base3d = Mask::fill(w, h, Path().roundRect(body.x, body.y + 4 - drop, body.w, body.h, radius));
    dropShadow(img, base3d, 2.5f, {0, 2}, 0.45f);
    img.fill(base3d, darker(base, 0.55f));
    img.fill(bodyMask, *glossyFill(body, base));
    Mask inner =
        Mask::fill(w, h, Path().roundRect(body.x + 2, body.y + 2, body.w - 4, body.h - 4, radius - 2));
    Mask rim = bodyMask;
    rim.subtract(inner);
    img.fill(rim, lighter(base, 0.35f), 0.8f);
    if (state == ButtonState::Disabled) img.fill(bodyMask, hex(0x333333), 0.25f);
    if (!caption.empty()) {
        TextLook t = whiteCaption(Face::CondensedBold, int(body.h * 0.56f), darker(base, 0.6f));
        if (state == ButtonState::Disabled) t.fill = [](const Rect&) { return solid(hex(0xd0d0d0)); };
        // Taking one radius off the width keeps the caption half a radius away from each rounded
        // end.
        drawTextFit(img, caption, {body.cx(), body.cy()}, t, body.w - radius, body.h * 0.8f);
    }
    return img;
}

Image makeRoundIcon(int size, Color base, const std::string& glyph, float glyphScale) {
    Image img(size, size);
    // At size 64 the radius is 29 and the centre is at y 33, so the disc covers 4 to 62.
    float c = size / 2.f, r = size / 2.f - 3;
    Mask disc = Mask::fill(size, size, Path().circle(c, c + 1, r));
    dropShadow(img, disc, 2, {0, 2}, 0.5f);
    img.fill(disc,
             *radial({c, c - r * 0.4f}, r * 1.6f, {{0.f, lighter(base, 0.45f)}, {1.f, darker(base, 0.4f)}}));
    Mask inner = Mask::fill(size, size, Path().circle(c, c + 1, r - 2.5f));
    Mask ring = disc;
    ring.subtract(inner);
    img.fill(ring, hex(pal::kGold));
    if (!glyph.empty()) {
        TextLook t;
        t.face = Face::Symbols;
        t.px = int(size * glyphScale);
        t.outline = darker(base, 0.6f);
        t.outlineWidth = 1.5f;
        t.shadowAlpha = 0.4f;
        // Pictograms are centred by their own ink, as the height of a capital letter says nothing
        // about them.
        t.valign = VAlign::Ink;
        drawTextFit(img, glyph, {c, c + 1}, t, size * 0.62f, size * 0.62f);
    }
    return img;
}

}  // namespace assetgen
