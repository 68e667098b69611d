// Interface art: edit-box backgrounds, generic buttons, panels and dialogs, round icons, the 15
// chat stickers, the slot screen's controls and the lobby's room cards.
//
// Nine-slice images are drawn so that the default slicing (the middle third of each side
// stretches) keeps their corners intact: corner radius at most a third of the smaller side.
#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>

#include "../Jobs.h"
#include "Art.h"
#include "RoomCards.h"

namespace assetgen {

namespace {

// Paints in layers: the filled body, a shadow inside its top edge, then the border on top, so the
// shadow never darkens the border. The corners must survive nine-slicing, so radius stays within a
// third of the smaller side: 12 of 48 and 14 of 44 both fit.
Image editBox(int w, int h, Color fill, Color border, float radius) {
    Image img(w, h);
    Rect r{1, 1, w - 2.f, h - 2.f};
    Mask body = Mask::fill(w, h, Path().roundRect(r, radius));
    img.fill(body, fill);
    // A soft inner shadow along the top edge, as if the field were sunk into the panel.
    Mask inner = body;
    // Taking away a copy of the body moved 3 pixels down and softened leaves only a thin strip
    // under the top edge, which becomes the shadow.
    inner.subtract(body.shifted(0, 3).blurred(2));
    // A nearly opaque fill shows black strongly, so 0.12 is enough there; the translucent fields
    // (alpha 0.7 and 0.45) take the 0.3 branch.
    img.fill(inner, kBlack, fill.a > 0.8f ? 0.12f : 0.3f);
    Mask ring = body;
    // Insetting the hole by 2 pixels and cutting its radius by the same 2 keeps the two outlines
    // concentric, so the border is evenly 2 pixels thick round the corners. The radius must
    // therefore be at least 2.
    ring.subtract(Mask::fill(w, h, Path().roundRect(r.x + 2, r.y + 2, r.w - 4, r.h - 4, radius - 2)));
    img.fill(ring, border);
    return img;
}

// One colour of the caption-less buttons. The name becomes part of the output file name, so
// renaming an entry renames its images.
struct ButtonColour {
    const char* name;
    uint32_t rgb;
};
// Each entry adds six images in genButtons: three sizes, normal and pressed. Disabled buttons are
// grey and shared, so they need no entry here.
constexpr ButtonColour kButtonColours[] = {
    {"green", 0x1fa84a}, {"blue", 0x2470d8}, {"red", 0xd21f2d}, {"orange", 0xf08a10}, {"purple", 0x8a34d0},
};

}  // namespace

// Draws the shadowed body first and the ribbon last, because the ribbon overlaps the body's top
// edge. ribbonWidth is a fraction of w, not pixels. It stands outside the unnamed namespace, so it
// has external linkage and its signature can be relied on elsewhere.
Image ribbonFrame(int w, int h, Color top, Color bottom, float gloss, float ribbonWidth) {
    Image p(w, h);
    // The body starts 30 pixels down to let the ribbon stick out above it, and stops 8 short of
    // the bottom to leave room for the shadow. At h = 400 it runs from y = 30 to y = 392.
    Rect body{8, 30, w - 16.f, h - 38.f};
    Mask bm = Mask::fill(w, h, Path().roundRect(body, 26));
    dropShadow(p, bm, 8, {0, 6}, 0.6f);
    drawPanel(p, body, 26, top, bottom, hex(pal::kGold), 4, gloss);
    // The second line of the double frame: one rounded rectangle inset by 12 minus another inset
    // by 14 leaves a 2 pixel ring inside the main gold border.
    Mask inner = Mask::fill(w, h, Path().roundRect(body.x + 12, body.y + 12, body.w - 24, body.h - 24, 16));
    Mask ring = inner;
    ring.subtract(Mask::fill(w, h, Path().roundRect(body.x + 14, body.y + 14, body.w - 28, body.h - 28, 15)));
    p.fill(ring, hex(pal::kGold), 0.5f);
    // Centred by splitting the leftover width: with w = 640 and ribbonWidth = 0.5 it starts at x =
    // 160 and is 320 wide. It covers y = 4 to 58, so 28 pixels of it lie over the body. The radius
    // of 27 below is half its height and gives round ends.
    Rect ribbon{w * (1 - ribbonWidth) / 2, 4, w * ribbonWidth, 54};
    Mask rm = Mask::fill(w, h, Path().roundRect(ribbon, 27));
    dropShadow(p, rm, 3, {0, 3}, 0.5f);
    // The grown gold shape goes under the red one, so only a 3 pixel rim of it stays visible.
    // Swapping the two fills would hide the red.
    p.fill(rm.grown(3), *goldFill(ribbon));
    p.fill(rm, *glossyFill(ribbon, hex(0xc8142a)));
    return p;
}

// The boxes are small because they are stretched as nine-slices; only their corners, border and
// colours matter, not their width.
void genEditBoxes(Output& out) {
    out.png("dangnhap/edtLogin.png", editBox(60, 48, hex(0xffffff), hex(0xb9b3c8), 12));
    out.png("dangnhap/edtForgot.png", editBox(60, 48, hex(0xfffbea), hex(0xd7a43a), 12));
    // Alpha 0.7 is below editBox's 0.8 limit, so this dark field gets the stronger inner shadow.
    out.png("dangnhap/edtName.png", editBox(60, 48, hex(0x12061f, 0.7f), hex(pal::kGold), 12));
    out.png("popup/edtNap.png", editBox(60, 48, hex(0xffffff), hex(0x5d8fe0), 12));
    out.png("chat/edtChat.png", editBox(60, 44, hex(0x000000, 0.45f), hex(0xffffff, 0.45f), 14));
}

// Writes two families: blank buttons in every colour and size, and captioned ones in a single
// size. The forms can put their own label on the blank ones.
void genButtons(Output& out) {
    // The size letter goes into the file name and the pair is width and height in pixels.
    const std::pair<const char*, std::pair<int, int>> sizes[] = {
        {"s", {160, 56}}, {"m", {240, 72}}, {"l", {320, 88}}};
    // Five colours by three sizes by two states gives 30 images.
    for (const auto& c : kButtonColours)
        for (const auto& [size, wh] : sizes) {
            // For the first colour and size this makes "ui/buttons/btn_green_s", to which ".png"
            // and "_pressed.png" are added.
            std::string base = std::string("ui/buttons/btn_") + c.name + "_" + size;
            out.png(base + ".png", makeButton(wh.first, wh.second, hex(c.rgb), ButtonState::Normal));
            out.png(base + "_pressed.png", makeButton(wh.first, wh.second, hex(c.rgb), ButtonState::Pressed));
        }
    // The disabled look does not depend on the colour, so there is one grey image per size, such
    // as "ui/buttons/btn_disabled_m.png".
    for (const auto& [size, wh] : sizes)
        out.png(std::string("ui/buttons/btn_disabled_") + size + ".png",
                makeButton(wh.first, wh.second, hex(0x888888), ButtonState::Disabled));
    // Captioned buttons the forms use most.
    const std::tuple<const char*, const char*, uint32_t> captioned[] = {
        {"dangnhap", "ĐĂNG NHẬP", 0x1fa84a},
        {"dangky", "ĐĂNG KÝ", 0xf08a10},
        {"dongy", "ĐỒNG Ý", 0x1fa84a},
        {"huy", "HỦY", 0xd21f2d},
        {"xacnhan", "XÁC NHẬN", 0x2470d8},
        {"napthe", "NẠP THẺ", 0xf08a10},
        {"gui", "GỬI", 0x2470d8},
        {"choingay", "CHƠI NGAY", 0xd21f2d},
        {"doimatkhau", "ĐỔI MẬT KHẨU", 0x8a34d0},
        {"quenmatkhau", "QUÊN MẬT KHẨU", 0x2470d8},
        {"dangxuat", "ĐĂNG XUẤT", 0xd21f2d},
        {"nhanqua", "NHẬN QUÀ", 0x1fa84a},
    };
    // Twelve captions by three states gives 36 images. Unlike the blank buttons, each caption has
    // its own disabled image, since the text is part of the picture. The 240 by 72 size equals the
    // "m" size above.
    for (const auto& [file, caption, rgb] : captioned) {
        std::string base = std::string("ui/buttons/") + file;
        out.png(base + ".png", makeButton(240, 72, hex(rgb), ButtonState::Normal, caption));
        out.png(base + "_pressed.png", makeButton(240, 72, hex(rgb), ButtonState::Pressed, caption));
        out.png(base + "_disabled.png", makeButton(240, 72, hex(rgb), ButtonState::Disabled, caption));
    }
}

// Each block draws on its own transparent canvas and writes it out, so the blocks are independent
// and can be reordered. The exception is the checkbox block, whose steps build on one another.
void genPanels(Output& out) {
    {
        Image p(96, 96);
        // A radius of 24 on a 96 pixel image stays inside the outer thirds (32 pixels) that
        // nine-slicing leaves unstretched.
        drawPanel(p, {2, 2, 92, 92}, 24, hex(0x3a1670), hex(0x1c0838), hex(pal::kGold), 3);
        out.png("ui/panel_dark.png", p);
    }
    {
        Image p(96, 96);
        // The trailing 0 is the gloss, the same argument ribbonFrame passes on; a pale panel is
        // drawn without it.
        drawPanel(p, {2, 2, 92, 92}, 24, hex(0xfff8e6), hex(0xf0dfb8), hex(0x9a6a2a), 3, 0);
        out.png("ui/panel_light.png", p);
    }
    {
        Image p(96, 96);
        drawPanel(p, {1, 1, 94, 94}, 20, hex(0x000000, 0.55f), hex(0x000000, 0.65f), hex(0xffffff, 0.25f),
                  1.5f, 0);
        out.png("ui/panel_glass.png", p);
    }
    // One flat colour has no corners or gradient to distort, so 8 by 8 pixels can be stretched
    // over a whole screen.
    out.png("ui/dim.png", Image(8, 8, hex(0x000000, 0.6f)));
    // Dialog and popup frames: a plum body, a gold double frame and a title ribbon at the top.
    out.png("ui/dialog_bg.png", ribbonFrame(640, 400, hex(0x43197f), hex(0x1a0733), 0.1f, 0.5f));
    // Same look as the dialog at a larger size. The frame's margins are fixed pixels, so here the
    // body runs from y = 30 to y = 572, while the ribbon scales with the width to 480.
    out.png("ui/popup_bg.png", ribbonFrame(960, 580, hex(0x43197f), hex(0x1a0733), 0.1f, 0.5f));
    {
        Image p(420, 70);
        // The 6 pixel margin leaves room for the 3 pixel gold rim and part of the shadow; the
        // radius of 29 is half the height, for round ends.
        Rect r{6, 6, 408, 58};
        Mask m = Mask::fill(420, 70, Path().roundRect(r, 29));
        dropShadow(p, m, 3, {0, 3}, 0.5f);
        p.fill(m.grown(3), *goldFill(r));
        p.fill(m, *glossyFill(r, hex(0xc8142a)));
        out.png("ui/title_bar.png", p);
    }
    // Both rows are white at a low alpha, so the background shows through. The u suffix makes the
    // colour's type unsigned, and both tuples must have the same type for the braced list to
    // compile.
    for (auto [name, rgb, a] :
         {std::tuple{"ui/row_bg.png", 0xffffffu, 0.08f}, std::tuple{"ui/row_bg_alt.png", 0xffffffu, 0.16f}}) {
        Image p(600, 48);
        // The bottom alpha is derived from the top one: 0.08 fades to 0.056 and 0.16 to 0.112, so
        // a single number sets the strength of a row.
        drawPanel(p, {1, 1, 598, 46}, 10, hex(rgb, a), hex(rgb, a * 0.7f), hex(0xffffff, 0.12f), 1, 0);
        out.png(name, p);
    }
    // These are the colours used by tab() in Topup.cpp, here without caption or shadow. Change
    // both together if the two kinds of tab are to keep matching.
    for (auto [name, on] : {std::pair{"ui/tab_on.png", true}, std::pair{"ui/tab_off.png", false}}) {
        Image p(180, 56);
        Rect r{2, 2, 176, 52};
        drawPanel(p, r, 16, on ? hex(0xffd54a) : hex(0x4a2a7a), on ? hex(0xd98a0b) : hex(0x2a1050),
                  on ? hex(0xfff3b0) : hex(0x7a5aa8), 2);
        out.png(name, p);
    }
    {
        Image p(400, 6);
        // The line itself is 2 pixels high, centred in a 6 pixel strip. The end stops are gold
        // with zero alpha rather than black, so only the opacity changes along the line.
        Mask m = Mask::fill(400, 6, Path().rect(0, 2, 400, 2));
        p.fill(m, *linear({0, 0}, {400, 0},
                          {{0.f, hex(pal::kGold, 0)}, {0.5f, hex(pal::kGold)}, {1.f, hex(pal::kGold, 0)}}));
        out.png("ui/separator.png", p);
    }
    {
        // The waiting dialog's spinner: a ring of dots fading around.
        Image p(96, 96);
        // The dots sit 30 degrees apart and grow with i, from radius 3 and opacity 0.25 to radius
        // 7.95 and full opacity. The step from the last dot back to the first is the visible head
        // of the tail, so turning the image reads as motion.
        for (int i = 0; i < 12; ++i) {
            float a = 2 * kPi * i / 12;
            Mask dot = Mask::fill(96, 96,
                                  Path().circle(48 + 34 * std::cos(a), 48 + 34 * std::sin(a), 3 + i * 0.45f));
            p.fill(dot, hex(pal::kGold), 0.25f + 0.75f * i / 11);
        }
        out.png("ui/loading.png", p);
    }
    {
        Image p(900, 44);
        // The radius is half the height, and the gradient makes both ends fade out: full strength
        // of 0.6 is held between x = 108 and x = 792.
        Mask m = Mask::fill(900, 44, Path().roundRect(0, 0, 900, 44, 22));
        p.fill(m, *linear({0, 0}, {900, 0},
                          {{0.f, hex(0x000000, 0)},
                           {0.12f, hex(0x000000, 0.6f)},
                           {0.88f, hex(0x000000, 0.6f)},
                           {1.f, hex(0x000000, 0)}}));
        out.png("ui/notice_bg.png", p);
    }
    {
        // One canvas serves both states: the empty box is written out first, then the tick is
        // painted over it. Writing "off" after the tick would give two ticked boxes.
        Image p(72, 72);
        Rect r{6, 6, 60, 60};
        drawPanel(p, r, 12, hex(0xffffff), hex(0xe8e2f0), hex(0x7a5aa8), 3, 0);
        out.png("ui/checkbox_off.png", p);
        Path tick;
        tick.stroke({{20, 37}, {31, 48}, {53, 23}}, 9);
        Mask tm = Mask::fill(72, 72, tick);
        // The dark grown copy under the bright tick leaves a 1.5 pixel outline that keeps it
        // readable on the white box.
        p.fill(tm.grown(1.5f), hex(0x0b5a22));
        p.fill(tm, hex(0x27c24c));
        out.png("ui/checkbox_on.png", p);
        // The same tick mask on an empty canvas of the same size, so the mark laid over
        // checkbox_off.png at the same position lines up exactly with checkbox_on.png.
        Image mark(72, 72);
        mark.fill(tm.grown(1.5f), hex(0x0b5a22));
        mark.fill(tm, hex(0x27c24c));
        out.png("ui/checkbox_mark.png", mark);
    }
}

void genIcons(Output& out) {
    // One row per icon: the file name without extension, the character drawn on the disc, the
    // disc's colour and the glyph scale handed to makeRoundIcon.
    struct Icon {
        const char* name;
        const char* glyph;
        uint32_t colour;
        float scale;
    };
    // Some rows share a glyph: "menu" and "table" differ only in colour, and the two sound icons
    // also rely on the slash added in the loop.
    const Icon icons[] = {
        {"back", "←", 0x2470d8, 0.6f},       {"menu", "☰", 0x6a2ab8, 0.55f},
        {"chat", "✉", 0x1fa84a, 0.5f},       {"sound_on", "♫", 0xf08a10, 0.55f},
        {"sound_off", "♫", 0x777777, 0.55f}, {"settings", "⚙", 0x4a5a78, 0.6f},
        {"history", "↺", 0x2470d8, 0.6f},    {"help", "?", 0x2470d8, 0.6f},
        {"info", "i", 0x2470d8, 0.6f},       {"close", "✖", 0xd21f2d, 0.5f},
        {"user", "☺", 0x1fa84a, 0.62f},      {"home", "⌂", 0xf08a10, 0.62f},
        {"top", "♛", 0xe0a010, 0.6f},        {"news", "✎", 0xd21f2d, 0.55f},
        {"payment", "₫", 0x1fa84a, 0.6f},    {"gift", "★", 0xd21f2d, 0.6f},
        {"facebook", "f", 0x3b5998, 0.62f},  {"logout", "⬅", 0x777777, 0.55f},
        {"phone", "☎", 0x1fa84a, 0.6f},      {"ok", "✔", 0x1fa84a, 0.55f},
        {"flag", "⚑", 0xd21f2d, 0.55f},      {"table", "☰", 0xe0a010, 0.55f},
    };
    for (const auto& i : icons) {
        Image img = makeRoundIcon(72, hex(i.colour), i.glyph, i.scale);
        // The name is a char pointer, so it is wrapped in std::string to compare the text; a plain
        // == would compare addresses.
        if (std::string(i.name) == "sound_off") {
            Path slash;
            // The end points are fixed for the 72 pixel icon, running corner to corner inside the
            // disc, and must be moved if that size changes.
            slash.stroke({{20, 52}, {52, 20}}, 6);
            Mask sm = Mask::fill(72, 72, slash);
            img.fill(sm.grown(1.5f), hex(0x3a0006));
            img.fill(sm, hex(0xff3a3a));
        }
        out.png(std::string("ui/icons/") + i.name + ".png", img);
    }
    // The close button of dialogs: a red disc with a white cross, normal and pressed.
    for (auto [name, dark] :
         {std::pair{"ui/btn_close.png", 0.f}, std::pair{"ui/btn_close_pressed.png", 0.25f}}) {
        Image img = makeRoundIcon(64, darker(hex(0xd21f2d), dark), "✕", 0.5f);
        out.png(name, img);
    }
    // Currency icons: Bit is the star, Bac the stone; KNB (the slot's name for Bit) a gold ingot.
    {
        Image star(64, 64);
        // The centre sits at y = 34, so with an outer radius of 29 the star spans y = 5 to 63. The
        // gold fill's rectangle (3, 5, 58, 58) is exactly the box round that circle and has to
        // follow any change here.
        Mask s = Mask::fill(64, 64, Path().star(32, 34, 29, 13, 5));
        dropShadow(star, s, 2, {0, 2}, 0.5f);
        star.fill(s.grown(1.5f), hex(0x7a4200));
        star.fill(s, *goldFill({3, 5, 58, 58}));
        star.bevel(s, 3, 0.8f);
        out.png("ui/icons/icon_bit.png", star);
    }
    {
        Image stone(64, 64);
        Path gem;
        gem.polygon({{14, 22}, {26, 8}, {44, 10}, {56, 26}, {50, 50}, {30, 58}, {10, 44}});
        Mask g = Mask::fill(64, 64, gem);
        // Shrinking and then growing by the same 3 pixels wears off the polygon's sharp points
        // while keeping its overall size. The shadow, outline, fill and bevel below all use this
        // rounded shape.
        Mask round = g.shrunk(3).grown(3);
        dropShadow(stone, round, 2, {0, 2}, 0.5f);
        stone.fill(round.grown(1.5f), hex(0x1c2a40));
        // The gradient's centre is up and to the left of the middle, which puts the highlight on
        // the side the light seems to come from.
        stone.fill(round, *radial({26, 22}, 40,
                                  {{0.f, hex(0xf4fbff)}, {0.45f, hex(0x9fc2e0)}, {1.f, hex(0x44607e)}}));
        stone.bevel(round, 4, 0.7f);
        out.png("ui/icons/icon_bac.png", stone);
    }
    {
        Image ingot(64, 64);
        Path p;
        // The lower boat shape of the ingot: a curved bottom, slanted sides and a hollow upper
        // edge into which the oval top is set.
        p.moveTo(6, 40)
            .cubicTo(10, 52, 54, 52, 58, 40)
            .lineTo(50, 28)
            .cubicTo(42, 34, 22, 34, 14, 28)
            .close();
        Mask body = Mask::fill(64, 64, p);
        Mask top = Mask::fill(64, 64, Path().ellipse(32, 27, 15, 10));
        // The union is used for the shadow, the outline and the bevel, so no dark line runs
        // between the two parts. body and top stay separate because each has its own gradient.
        Mask all = body;
        all.unite(top);
        dropShadow(ingot, all, 2, {0, 2}, 0.5f);
        ingot.fill(all.grown(1.5f), hex(0x6a3a00));
        ingot.fill(body, *goldFill({6, 28, 52, 22}));
        // Filled after the body, because the oval overlaps its upper edge and must lie in front.
        ingot.fill(top, *radial({28, 22}, 18, {{0.f, hex(0xfff7c0)}, {1.f, hex(0xe0a010)}}));
        ingot.bevel(all, 3, 0.6f);
        out.png("ui/icons/icon_knb.png", ingot);
    }
    {
        // Default avatar: a head and shoulders in a ring.
        Image av(100, 100);
        Mask disc = Mask::fill(100, 100, Path().circle(50, 50, 46));
        av.fill(disc, *radial({50, 35}, 70, {{0.f, hex(0x8a6ac8)}, {1.f, hex(0x2a1050)}}));
        // The shoulders are an ellipse reaching from y = 60 to 112, past the canvas, so the figure
        // is clipped to the disc afterwards.
        Mask person = Mask::fill(100, 100, Path().circle(50, 38, 17).ellipse(50, 86, 32, 26));
        person.intersect(disc);
        av.fill(person, hex(0xe8e0f8));
        // A 4 pixel band between radii 42 and 46. It is painted last to cover the cut edge of the
        // shoulders.
        Mask ring = disc;
        ring.subtract(Mask::fill(100, 100, Path().circle(50, 50, 42)));
        av.fill(ring, *goldFill({4, 4, 92, 92}));
        out.png("ui/avatar_default.png", av);
    }
}

// ---- Chat stickers -------------------------------------------------------------------------------
namespace {

// Most values are drawn once per eye by the eye lambda in drawSticker. Shades is a single shape
// across both eyes and is drawn after them, while Wink gives the two eyes different shapes.
enum class Eyes { Dots, Happy, Wink, Hearts, Stars, Cross, Closed, Coins, Shades, Angry, Big };
// Smile and Frown are one curve turned over; Laugh, Grin and Tongue share one open mouth and
// differ in the teeth or tongue put into it.
enum class Mouth { Smile, Laugh, O, Flat, Frown, Kiss, Tongue, Grin };
// A face as a recipe: base colour, eyes, mouth and at most one extra. The extra is compared as
// text, so a misspelt word draws nothing, and it must not be null because a std::string is made
// from it.
struct Sticker {
    uint32_t face;
    Eyes eyes;
    Mouth mouth;
    const char* extra;  // "tears", "zzz", "horns", "blush", "sweat", "hearts", "vein", ""
};

// Paints from back to front: horns, shadow, head, eyes, mouth, then the other extras. Features are
// measured in R, which is 0.42 of the image width (53.76 for 128 pixels), so the face scales with
// a square canvas; outline widths and shadows are fixed pixels.
void drawSticker(Image& img, const Sticker& s) {
    const int S = img.width();
    const float c = S / 2.f, R = S * 0.42f;
    // Each call builds a mask the size of the whole canvas, so shapes are given in image
    // coordinates and need no placing.
    auto M = [&](const Path& p) { return Mask::fill(S, S, p); };
    Color face = hex(s.face);
    Mask head = M(Path().circle(c, c + 2, R));
    // Horns come before the head so that it hides their bases. Their tips reach 1.15 R above the
    // centre, about y = 2 on a 128 pixel canvas, so there is little room to make them longer.
    if (std::string(s.extra) == "horns") {
        Path horns;
        horns.polygon(
            {{c - R * 0.75f, c - R * 0.45f}, {c - R * 0.95f, c - R * 1.15f}, {c - R * 0.35f, c - R * 0.8f}});
        horns.polygon(
            {{c + R * 0.75f, c - R * 0.45f}, {c + R * 0.95f, c - R * 1.15f}, {c + R * 0.35f, c - R * 0.8f}});
        Mask h = M(horns);
        img.fill(h.grown(2), hex(0x2a0030));
        img.fill(h, hex(0xd02a4a));
    }
    dropShadow(img, head, 3, {0, 3}, 0.45f);
    img.fill(head.grown(2.5f), darker(face, 0.55f));
    // The highlight is centred up and to the left, and the gradient's radius of 1.7 R lets the
    // darker tone reach the far lower right edge.
    img.fill(head, *radial({c - R * 0.3f, c - R * 0.35f}, R * 1.7f,
                           {{0.f, lighter(face, 0.45f)}, {0.6f, face}, {1.f, darker(face, 0.3f)}}));
    const Color ink = hex(0x3a1a00);
    // Eye spacing and height are shared by the tears and the shades below, so moving the eyes
    // moves those too. At 128 pixels the eyes lie about 20 pixels either side of the centre, at y
    // = 56.
    float ex = R * 0.38f, ey = c - R * 0.15f;
    // Draws one eye centred at x. left means the eye on the left of the image and matters only for
    // Wink and Angry.
    auto eye = [&](float x, bool left) {
        switch (s.eyes) {
            case Eyes::Dots:
                img.fill(M(Path().ellipse(x, ey, R * 0.09f, R * 0.14f)), ink);
                break;
            case Eyes::Big: {
                img.fill(M(Path().ellipse(x, ey, R * 0.16f, R * 0.2f)), kWhite);
                img.fill(M(Path().circle(x, ey + R * 0.04f, R * 0.09f)), ink);
                break;
            }
            case Eyes::Happy:
            case Eyes::Closed:
            case Eyes::Wink: {
                // Three looks share this case: Happy bends both eyes into arcs, Closed leaves both
                // flat, and Wink bends the left one while its right eye is the plain oval used for
                // Dots.
                bool arc = s.eyes == Eyes::Happy || (s.eyes == Eyes::Wink && left);
                if (s.eyes == Eyes::Wink && !left) {
                    img.fill(M(Path().ellipse(x, ey, R * 0.09f, R * 0.14f)), ink);
                    break;
                }
                std::vector<Vec> pts;
                for (int i = 0; i <= 12; ++i) {
                    // The angle runs from pi to 2 pi, where the sine is zero or negative. With y
                    // growing downwards the arc bulges up: its ends are at ey + 0.04 R and its
                    // middle at ey - 0.08 R. For a flat eye only the cosine counts, spreading the
                    // points along a line.
                    float a = kPi + kPi * i / 12;
                    pts.push_back({x + R * 0.15f * std::cos(a),
                                   ey + (arc ? R * 0.12f * std::sin(a) + R * 0.04f : R * 0.03f)});
                }
                img.fill(M(Path().stroke(pts, R * 0.07f)), ink);
                break;
            }
            case Eyes::Hearts: {
                // A glyph mask has its own small size, so it is placed on a canvas-sized one with
                // its top left corner moved back by half its width and height to centre it on the
                // eye.
                Mask h = inkMask(Face::Symbols, int(R * 0.5f), "♥");
                img.fill(h.placed(S, S, int(x - h.width() / 2.f), int(ey - h.height() / 2.f)), hex(0xe0102a));
                break;
            }
            case Eyes::Stars: {
                Mask st = M(Path().star(x, ey, R * 0.2f, R * 0.08f, 5));
                img.fill(st.grown(1), ink);
                img.fill(st, hex(0xfff3a0));
                break;
            }
            case Eyes::Cross: {
                Path p;
                p.stroke({{x - R * 0.1f, ey - R * 0.1f}, {x + R * 0.1f, ey + R * 0.1f}}, R * 0.06f);
                p.stroke({{x - R * 0.1f, ey + R * 0.1f}, {x + R * 0.1f, ey - R * 0.1f}}, R * 0.06f);
                img.fill(M(p), ink);
                break;
            }
            case Eyes::Coins: {
                Mask coin = M(Path().circle(x, ey, R * 0.17f));
                img.fill(coin.grown(1.5f), hex(0x6a3a00));
                // The gold gradient is fitted to the square round the coin, 0.34 R being twice its
                // radius. The đồng sign goes on last.
                img.fill(coin, *goldFill({x - R * 0.17f, ey - R * 0.17f, R * 0.34f, R * 0.34f}));
                Mask d = inkMask(Face::Bold, int(R * 0.3f), "₫");
                img.fill(d.placed(S, S, int(x - d.width() / 2.f), int(ey - d.height() / 2.f)), hex(0x8a4a00));
                break;
            }
            case Eyes::Angry: {
                img.fill(M(Path().ellipse(x, ey + R * 0.05f, R * 0.08f, R * 0.1f)), ink);
                // Mirrors the brow, so in both eyes the end nearer the nose is the lower one: it
                // goes from ey - 0.22 R outside to ey - 0.1 R inside.
                float dir = left ? 1.f : -1.f;
                img.fill(M(Path().stroke(
                             {{x - R * 0.18f * dir, ey - R * 0.22f}, {x + R * 0.14f * dir, ey - R * 0.1f}},
                             R * 0.07f)),
                         ink);
                break;
            }
            // Nothing per eye; the glasses follow once both calls are done. Listing the case keeps
            // every value of Eyes in the switch.
            case Eyes::Shades:
                break;
        }
    };
    eye(c - ex, true);
    eye(c + ex, false);
    // Two lenses from 0.1 R to 0.72 R either side of the centre. The bridge reaches 0.15 R each
    // way, overlapping both lenses so that the shape is joined without a gap.
    if (s.eyes == Eyes::Shades) {
        Path g;
        g.roundRect(c - R * 0.72f, ey - R * 0.16f, R * 0.62f, R * 0.34f, R * 0.12f);
        g.roundRect(c + R * 0.1f, ey - R * 0.16f, R * 0.62f, R * 0.34f, R * 0.12f);
        g.rect(c - R * 0.15f, ey - R * 0.1f, R * 0.3f, R * 0.07f);
        Mask gm = M(g);
        img.fill(gm, *vertical(ey - R * 0.16f, ey + R * 0.18f, {{0.f, hex(0x3a3a48)}, {1.f, hex(0x050508)}}));
        img.fill(M(Path().ellipse(c - R * 0.52f, ey - R * 0.05f, R * 0.1f, R * 0.04f)), kWhite, 0.6f);
    }
    float my = c + R * 0.42f;
    switch (s.mouth) {
        case Mouth::Smile:
        case Mouth::Frown: {
            std::vector<Vec> pts;
            float dir = s.mouth == Mouth::Smile ? 1.f : -1.f;
            for (int i = 0; i <= 16; ++i) {
                // t goes from -1 to 1 and 1 - t * t makes a parabola. For a smile the ends are at
                // my - 0.08 R and the middle at my + 0.08 R; a dir of -1 swaps them into a frown.
                float t = -1 + 2.f * i / 16;
                pts.push_back({c + t * R * 0.4f, my - dir * R * 0.08f + dir * R * 0.16f * (1 - t * t)});
            }
            img.fill(M(Path().stroke(pts, R * 0.08f)), ink);
            break;
        }
        case Mouth::Laugh:
        case Mouth::Grin:
        case Mouth::Tongue: {
            Path p;
            // A straight upper lip closed by one curve below. The control points lie at my + 0.35
            // R, but the curve itself only gets down to about my + 0.23 R.
            p.moveTo(c - R * 0.45f, my - R * 0.12f);
            p.cubicTo(c - R * 0.4f, my + R * 0.35f, c + R * 0.4f, my + R * 0.35f, c + R * 0.45f,
                      my - R * 0.12f)
                .close();
            Mask m = M(p);
            img.fill(m, hex(0x5a1008));
            if (s.mouth == Mouth::Grin) {
                // A band along the upper lip, cut to the mouth's shape so that its square corners
                // do not stick out over the cheeks.
                Mask teeth = M(Path().rect(c - R * 0.45f, my - R * 0.12f, R * 0.9f, R * 0.12f));
                teeth.intersect(m);
                img.fill(teeth, kWhite);
            } else {
                // For Tongue the oval is larger, lower and not clipped: it ends at my + 0.4 R,
                // well below the mouth, so it hangs out. For Laugh it is clipped and stays inside.
                Mask tongue = M(Path().ellipse(c, my + R * (s.mouth == Mouth::Tongue ? 0.22f : 0.14f),
                                               R * 0.2f, R * (s.mouth == Mouth::Tongue ? 0.18f : 0.09f)));
                if (s.mouth != Mouth::Tongue) tongue.intersect(m);
                img.fill(tongue, hex(0xff6a7a));
            }
            break;
        }
        case Mouth::O:
            img.fill(M(Path().ellipse(c, my, R * 0.13f, R * 0.17f)), hex(0x5a1008));
            break;
        case Mouth::Flat:
            img.fill(M(Path().stroke({{c - R * 0.25f, my}, {c + R * 0.25f, my}}, R * 0.08f)), ink);
            break;
        case Mouth::Kiss: {
            Mask h = inkMask(Face::Symbols, int(R * 0.42f), "♥");
            img.fill(h.placed(S, S, int(c - h.width() / 2.f), int(my - h.height() / 2.f)), hex(0xe0102a));
            break;
        }
    }
    // These lie over the finished face. "horns" was handled before the head and matches no branch
    // here, and neither does the empty string.
    std::string extra = s.extra;
    if (extra == "tears") {
        for (float x : {c - ex, c + ex}) {
            Path drop;
            // Each drop is two mirrored curves that meet in a point just under the eye and in a
            // rounded end at ey + 0.62 R.
            drop.moveTo(x, ey + R * 0.1f)
                .cubicTo(x + R * 0.18f, ey + R * 0.45f, x + R * 0.1f, ey + R * 0.62f, x, ey + R * 0.62f);
            drop.cubicTo(x - R * 0.1f, ey + R * 0.62f, x - R * 0.18f, ey + R * 0.45f, x, ey + R * 0.1f)
                .close();
            img.fill(M(drop), hex(0x4ab0ff), 0.9f);
        }
    } else if (extra == "blush") {
        for (float x : {c - R * 0.6f, c + R * 0.6f})
            img.fill(M(Path().ellipse(x, c + R * 0.2f, R * 0.15f, R * 0.09f)).blurred(2), hex(0xff5a6a),
                     0.6f);
    } else if (extra == "sweat") {
        Path drop;
        float x = c + R * 0.7f, y = c - R * 0.5f;
        drop.moveTo(x, y).cubicTo(x + R * 0.15f, y + R * 0.25f, x + R * 0.1f, y + R * 0.35f, x,
                                  y + R * 0.35f);
        drop.cubicTo(x - R * 0.1f, y + R * 0.35f, x - R * 0.15f, y + R * 0.25f, x, y).close();
        img.fill(M(drop), hex(0x6ac8ff));
    } else if (extra == "zzz") {
        TextLook z = whiteCaption(Face::Bold, int(R * 0.42f), hex(0x2a4a9a));
        drawText(img, "Zz", {c + R * 0.75f, c - R * 0.85f}, z);
    } else if (extra == "hearts") {
        // Two hearts of different size beside the head, the right one larger and slightly higher,
        // each with a white rim to set it off from the face.
        for (auto [x, y, sz] : {std::tuple{c - R * 0.85f, c - R * 0.62f, 0.35f},
                                std::tuple{c + R * 0.8f, c - R * 0.7f, 0.45f}}) {
            Mask h = inkMask(Face::Symbols, int(R * sz), "♥");
            Mask p = h.placed(S, S, int(x - h.width() / 2.f), int(y - h.height() / 2.f));
            img.fill(p.grown(1.5f), kWhite);
            img.fill(p, hex(0xff2a4a));
        }
    } else if (extra == "vein") {
        // The cross-shaped vein of an angry cartoon face.
        Path v;
        // Four L-shaped strokes, one per quadrant, leave a cross-shaped gap between them. k is the
        // unit: at 128 pixels it is about 6.5, so each bend lies 2.6 pixels from the middle and
        // the arms end at 9.
        float x = c + R * 0.55f, y = c - R * 0.6f, k = R * 0.12f;
        for (auto [dx, dy] :
             {std::pair{-1.f, -1.f}, std::pair{1.f, -1.f}, std::pair{1.f, 1.f}, std::pair{-1.f, 1.f}})
            v.stroke({{x + dx * k * 0.4f, y + dy * k * 1.4f},
                      {x + dx * k * 0.4f, y + dy * k * 0.4f},
                      {x + dx * k * 1.4f, y + dy * k * 0.4f}},
                     R * 0.06f);
        img.fill(M(v), hex(0x8a0000));
    }
}

}  // namespace

// The position in the table decides the file name: the first entry becomes ic_1.png and the last
// ic_15.png. Inserting or reordering entries therefore changes which face a number shows.
void genStickers(Output& out) {
    // The count is repeated in the loop below. With fewer entries than 15 the rest would be
    // zero-filled, leaving a null extra that drawSticker cannot turn into a string.
    const Sticker stickers[15] = {
        {0xffcc33, Eyes::Dots, Mouth::Smile, ""},       {0xffcc33, Eyes::Happy, Mouth::Laugh, ""},
        {0xffcc33, Eyes::Wink, Mouth::Tongue, ""},      {0xffcc33, Eyes::Hearts, Mouth::Smile, "hearts"},
        {0xffcc33, Eyes::Shades, Mouth::Grin, ""},      {0xffcc33, Eyes::Closed, Mouth::Frown, "tears"},
        {0xff5a3a, Eyes::Angry, Mouth::Frown, "vein"},  {0xffcc33, Eyes::Big, Mouth::O, ""},
        {0xffcc33, Eyes::Closed, Mouth::Kiss, "blush"}, {0xffcc33, Eyes::Coins, Mouth::Grin, ""},
        {0xffcc33, Eyes::Stars, Mouth::Laugh, ""},      {0xffcc33, Eyes::Closed, Mouth::Flat, "zzz"},
        {0xa04ae0, Eyes::Angry, Mouth::Grin, "horns"},  {0xffcc33, Eyes::Dots, Mouth::Flat, "sweat"},
        {0xffcc33, Eyes::Cross, Mouth::O, ""},
    };
    for (int i = 0; i < 15; ++i) {
        Image img(128, 128);
        drawSticker(img, stickers[i]);
        out.png("chat/iconChat/ic_" + std::to_string(i + 1) + ".png", img);
    }
}

// ---- Slot screen controls ------------------------------------------------------------------------
void genSlotUi(Output& out) {
    // The auto-spin button shows "btnAutoSpin.png" while auto spin is off and "btnStop.png" while on.
    out.png("btnAutoSpin.png", makeButton(220, 84, hex(0x2470d8), ButtonState::Normal, "TỰ QUAY"));
    // Drawn at the same 220 by 84 as the auto-spin face it replaces, so the button does not change
    // size when toggled.
    out.png("btnStop.png", makeButton(220, 84, hex(0xd21f2d), ButtonState::Normal, "DỪNG"));
    out.png("ui/slot/btnAutoSpin_pressed.png",
            makeButton(220, 84, hex(0x2470d8), ButtonState::Pressed, "TỰ QUAY"));
    out.png("ui/slot/btnAutoSpin_disabled.png",
            makeButton(220, 84, hex(0x2470d8), ButtonState::Disabled, "TỰ QUAY"));
    out.png("ui/slot/btnStop_pressed.png", makeButton(220, 84, hex(0xd21f2d), ButtonState::Pressed, "DỪNG"));
    out.png("ui/slot/btnLineBet.png", makeButton(220, 84, hex(0x1fa84a), ButtonState::Normal, "CHỌN DÒNG"));
    out.png("ui/slot/btnLineBet_pressed.png",
            makeButton(220, 84, hex(0x1fa84a), ButtonState::Pressed, "CHỌN DÒNG"));
    out.png("ui/slot/btnLineBet_disabled.png",
            makeButton(220, 84, hex(0x1fa84a), ButtonState::Disabled, "CHỌN DÒNG"));
    out.png("ui/slot/btnBangThuong.png",
            makeButton(220, 84, hex(0x8a34d0), ButtonState::Normal, "BẢNG THƯỞNG"));
    out.png("ui/slot/btnBangThuong_pressed.png",
            makeButton(220, 84, hex(0x8a34d0), ButtonState::Pressed, "BẢNG THƯỞNG"));
    // The big spin button: a gold-rimmed red dome.
    for (auto [name, state] : {std::pair{"ui/slot/btnSpin.png", ButtonState::Normal},
                               std::pair{"ui/slot/btnSpin_pressed.png", ButtonState::Pressed},
                               std::pair{"ui/slot/btnSpin_disabled.png", ButtonState::Disabled}}) {
        const int W = 240, H = 120;
        Image img(W, H);
        // One base colour per state drives the dome's gloss and, darkened, the caption's outline.
        // The disabled state also swaps the gold rim for silver.
        Color base = state == ButtonState::Disabled  ? hex(0x7a7f88)
                     : state == ButtonState::Pressed ? hex(0xa0101c)
                                                     : hex(0xe0182a);
        // The rim ends at y = 110 of 120, leaving room for the shadow below. The red body is a
        // smaller pill inside it, so about 10 pixels of rim show all round.
        Rect rim{6, 6, W - 12.f, H - 16.f};
        Mask rm = Mask::fill(W, H, Path().roundRect(rim, rim.h / 2));
        dropShadow(img, rm, 4, {0, 5}, 0.55f);
        img.fill(rm, state == ButtonState::Disabled ? *silverFill(rim) : *goldFill(rim));
        img.bevel(rm, 3, 0.5f);
        Rect body{16, 15, W - 32.f, H - 36.f};
        Mask bm = Mask::fill(W, H, Path().roundRect(body, body.h / 2));
        img.fill(bm, *glossyFill(body, base));
        TextLook t = whiteCaption(Face::Bold, 50, darker(base, 0.6f));
        t.outlineWidth = 3;
        if (state == ButtonState::Disabled) t.fill = [](const Rect&) { return solid(hex(0xd8d8d8)); };
        drawTextFit(img, "QUAY", {body.cx(), body.cy() + 1}, t, body.w * 0.8f, body.h * 0.7f);
        out.png(name, img);
    }
    // Label plates (balance, jackpot, bet, line count, win).
    {
        Image p(240, 56);
        drawPanel(p, {2, 2, 236, 52}, 26, hex(0x1a0630, 0.9f), hex(0x0a0214, 0.9f), hex(pal::kGold), 2.5f,
                  0.08f);
        out.png("ui/slot/info_box.png", p);
        Image j(420, 86);
        drawPanel(j, {3, 3, 414, 80}, 40, hex(0x5a0a14), hex(0x200206), hex(pal::kGold), 4, 0.12f);
        // The bevel mask repeats the panel's rectangle and radius; if they differed, the highlight
        // would miss the plate's edge.
        j.bevel(Mask::fill(420, 86, Path().roundRect(3, 3, 414, 80, 40)), 3, 0.3f);
        out.png("ui/slot/jackpot_box.png", j);
    }
    // The reel window: five dark lanes, and a gold frame to lay over them.
    {
        // The size of the reel window. The frame further down is derived from it, so both images
        // stay in step when it changes.
        const int W = 1006, H = 532;
        Image lanes(W, H);
        for (int col = 0; col < 5; ++col) {
            // Lanes are 191 wide at a pitch of 197, which leaves 6 pixels between them: they start
            // at x = 12, 209, 406, 603 and 800, and the last ends at 991.
            Rect r{col * 197.f + 12, 6, 191, H - 12.f};
            lanes.fill(Path().roundRect(r, 14), hex(0x000000, 0.45f));
            Mask sheen = Mask::fill(W, H, Path().roundRect(r, 14));
            // A second pass over the flat fill darkens the top and bottom fifths of the lane, so
            // the reel looks rounded.
            lanes.fill(sheen, *vertical(r.y, r.bottom(),
                                        {{0.f, hex(0x000000, 0.4f)},
                                         {0.2f, hex(0x000000, 0)},
                                         {0.8f, hex(0x000000, 0)},
                                         {1.f, hex(0x000000, 0.4f)}}));
        }
        out.png("ui/slot/reel_bg.png", lanes);
        // The frame is 20 pixels larger on every side, and its hole at (20, 20) has exactly the
        // lanes' size. Laid 20 pixels up and left of reel_bg.png, it borders that image precisely.
        const int FW = W + 40, FH = H + 40;
        Image frame(FW, FH);
        Mask outer = Mask::fill(FW, FH, Path().roundRect(2, 2, FW - 4.f, FH - 4.f, 30));
        Mask hole = Mask::fill(FW, FH, Path().roundRect(20, 20, float(W), float(H), 16));
        Mask ring = outer;
        ring.subtract(hole);
        dropShadow(frame, ring, 5, {0, 4}, 0.6f);
        // The gold gradient is fitted to the top 40 pixels only; the translucent one after it adds
        // light and shade over the full height.
        frame.fill(ring, *goldFill({0, 0, float(FW), 40}));
        frame.fill(
            ring,
            *linear({0, 0}, {0, float(FH)},
                    {{0.f, hex(0xfff3b0, 0.3f)}, {0.5f, hex(0x9a5a00, 0.4f)}, {1.f, hex(0xfff3b0, 0.3f)}}));
        frame.bevel(ring, 4, 0.6f);
        for (float x : {20.f, FW - 20.f})
            for (float y : {20.f, FH - 20.f}) {
                Mask gem = Mask::fill(FW, FH, Path().circle(x, y, 9));
                frame.fill(gem, *radial({x - 3, y - 3}, 12, {{0.f, hex(0xffc0c8)}, {1.f, hex(0xa0001a)}}));
            }
        out.png("ui/slot/reel_frame.png", frame);
    }
    // Payline toggles: "on" is the toggle itself (shown at full opacity when selected), "off" the
    // plate under it.
    for (auto [name, on] :
         {std::pair{"ui/slot/line_on.png", true}, std::pair{"ui/slot/line_off.png", false}}) {
        Image img(64, 64);
        Mask disc = Mask::fill(64, 64, Path().circle(32, 32, 27));
        // The halo goes under the disc and exists only for the selected state. Before blurring it
        // has a radius of 31, just inside the 64 pixel canvas.
        if (on) img.fill(disc.grown(4).blurred(3), hex(0x7dff9a), 0.8f);
        img.fill(disc.grown(2), on ? hex(0xfff3b0) : hex(0x5a4a78));
        // Stops has to be named in both branches, because a bare braced list cannot be an operand
        // of the conditional operator.
        img.fill(disc, *radial({26, 24}, 36,
                               on ? Stops{{0.f, hex(0x9dffb0)}, {1.f, hex(0x0a8a2a)}}
                                  : Stops{{0.f, hex(0x5a4a78)}, {1.f, hex(0x1a1030)}}));
        out.png(name, img);
    }
}

// ---- Lobby ---------------------------------------------------------------------------------------
void genLobbyUi(Output& out) {
    {
        Image logo(460, 140);
        TextLook t = goldCaption(Face::Bold, 96);
        t.outline = hex(0x4a0a00);
        t.outlineWidth = 6;
        t.outline2 = hex(0xfff3c0);
        t.outline2Width = 2.5f;
        t.glow = withAlpha(hex(0xffb020), 0.6f);
        t.glowRadius = 14;
        drawTextFit(logo, "VANTOR", {230, 72}, t, 430, 110);
        // Four points with an inner radius of a fifth of the outer one give thin, cross-like
        // sparkles.
        for (auto [x, y, r] :
             {std::tuple{40.f, 30.f, 12.f}, std::tuple{420.f, 26.f, 10.f}, std::tuple{400.f, 112.f, 8.f}}) {
            Mask s = Mask::fill(460, 140, Path().star(x, y, r, r * 0.2f, 4));
            logo.fill(s, kWhite);
        }
        out.png("ui/lobby/logo.png", logo);
    }
    // Room cards "btn1" to "btn4": the room's tile colour, its symbol and its name, and a plate at
    // the bottom for the jackpot label.
    for (int room = 1; room <= 4; ++room) {
        // Rooms count from 1 here and in the file names, while kRoomCardSymbols is indexed from 0,
        // hence the room - 1 below.
        const RoomLook& look = roomLook(room);
        const int W = 280, H = 340;
        for (auto state : {ButtonState::Normal, ButtonState::Pressed}) {
            Image img(W, H);
            Rect r{6, 6, W - 12.f, H - 14.f};
            // The rest of the card is placed relative to r, so this one shift moves the whole card
            // down by 3 pixels. Its bottom edge goes from 332 to 335 and stays inside the canvas.
            if (state == ButtonState::Pressed) r.y += 3;
            Mask card = Mask::fill(W, H, Path().roundRect(r, 26));
            dropShadow(img, card, 5, {0, 5}, 0.6f);
            img.fill(card, *linear({0, 0}, {float(W), float(H)},
                                   {{0.f, look.frameLight}, {0.5f, look.frame}, {1.f, look.frameLight}}));
            Rect in{r.x + 7, r.y + 7, r.w - 14, r.h - 14};
            Mask inner = Mask::fill(W, H, Path().roundRect(in, 20));
            img.fill(inner, *radial({in.cx(), in.y + in.h * 0.35f}, in.h * 0.8f,
                                    {{0.f, look.tileTop}, {1.f, look.tileBottom}}));
            Path rays;
            for (int i = 0; i < 16; ++i) {
                float a = 2 * kPi * i / 16;
                // Sixteen rays start pi / 8 apart and are half that wide, so rays and gaps are
                // equal. They spread from in.y + 120, the middle of the 150 pixel emblem placed at
                // in.y + 45, and are then clipped to the inner tile.
                rays.sector(in.cx(), in.y + 120, 0, 260, a, a + kPi / 16);
            }
            Mask rm = Mask::fill(W, H, rays);
            rm.intersect(inner);
            img.fill(rm, kWhite, 0.07f);
            Image emblem = drawSymbolEmblem(kRoomCardSymbols[room - 1], 150);
            // The shadow's 5 pixel drop is already in the placed mask, so the offset passed on is
            // zero. The 75 is half the emblem's size and must change with it.
            dropShadow(img, emblem.alpha().placed(W, H, int(in.cx() - 75), int(in.y + 45 + 5)), 4, {0, 0},
                       0.6f);
            img.draw(emblem, int(in.cx() - 75), int(in.y + 45));
            TextLook t = goldCaption(Face::Bold, 36);
            drawTextFit(img, look.title, {in.cx(), in.y + 28}, t, in.w - 20, 40);
            Rect plate{in.x + 14, in.bottom() - 62, in.w - 28, 48};
            drawPanel(img, plate, 24, hex(0x000000, 0.55f), hex(0x000000, 0.75f), hex(pal::kGold), 2, 0);
            // Comes after everything else so that the emblem, title and plate darken together with
            // the card.
            if (state == ButtonState::Pressed) img.fill(card, kBlack, 0.15f);
            out.png("ui/lobby/room_" + std::to_string(room) +
                        (state == ButtonState::Pressed ? "_pressed" : "") + ".png",
                    img);
        }
    }
    {
        // The header band across the top of the lobby and the slot screen.
        Image bar(1280, 84);
        // Three strips make up the 84 pixels: the band down to 76, a gold line from 74 to 77 over
        // its lower edge, and a shadow fading out from 77 to 84.
        Mask m = Mask::fill(1280, 84, Path().rect(0, 0, 1280, 76));
        bar.fill(m, *vertical(0, 76, {{0.f, hex(0x2a0e52, 0.95f)}, {1.f, hex(0x12042a, 0.95f)}}));
        bar.fill(
            Mask::fill(1280, 84, Path().rect(0, 74, 1280, 3)),
            *linear({0, 0}, {1280, 0},
                    {{0.f, hex(pal::kGold, 0.2f)}, {0.5f, hex(pal::kGold)}, {1.f, hex(pal::kGold, 0.2f)}}));
        bar.fill(Mask::fill(1280, 84, Path().rect(0, 77, 1280, 7)),
                 *vertical(77, 84, {{0.f, hex(0x000000, 0.4f)}, {1.f, hex(0x000000, 0)}}));
        out.png("ui/lobby/top_bar.png", bar);
        Image bottom(1280, 110);
        // The mirror of the header: the gradient runs the other way and the gold line, from y = 7
        // to 10, covers the band's upper edge.
        Mask bm = Mask::fill(1280, 110, Path().rect(0, 8, 1280, 102));
        bottom.fill(bm, *vertical(8, 110, {{0.f, hex(0x12042a, 0.95f)}, {1.f, hex(0x2a0e52, 0.95f)}}));
        bottom.fill(
            Mask::fill(1280, 110, Path().rect(0, 7, 1280, 3)),
            *linear({0, 0}, {1280, 0},
                    {{0.f, hex(pal::kGold, 0.2f)}, {0.5f, hex(pal::kGold)}, {1.f, hex(pal::kGold, 0.2f)}}));
        out.png("ui/lobby/bottom_bar.png", bottom);
    }
    {
        Image box(300, 56);
        drawPanel(box, {2, 2, 296, 52}, 26, hex(0x000000, 0.55f), hex(0x000000, 0.7f), hex(pal::kGold), 2, 0);
        Image star = makeRoundIcon(48, hex(0xe0a010), "★", 0.6f);
        // The 48 pixel star is centred in the 56 pixel height by the offset of 4 and sits at the
        // left end, leaving the rest of the box free for the amount.
        box.draw(star, 6, 4);
        out.png("ui/lobby/balance_box.png", box);
    }
}

}  // namespace assetgen
