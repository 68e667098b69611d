// The top-up form's own art: its two tabs, the three telephone operators' plates, the mark that
// shows the chosen card type and the plates of the SMS amounts. The form's frame, edit boxes and
// send buttons are the shared ones (art/Ui.cpp).
#include <string>

#include "../Jobs.h"
#include "Art.h"

namespace assetgen {

namespace {

constexpr int kTabW = 220, kTabH = 60;
constexpr int kOperatorW = 180, kOperatorH = 84;
constexpr int kMarkSize = 40;
constexpr int kAmountW = 170, kAmountH = 64;

// A tab: gold and lit when it is the shown one, plum and quiet when it is not.
Image tab(const std::string& caption, bool on) {
    Image p(kTabW, kTabH);
    const Rect r{3, 3, kTabW - 6.f, kTabH - 6.f};
    Mask body = Mask::fill(kTabW, kTabH, Path().roundRect(r, 18));
    dropShadow(p, body, 3, {0, 2}, 0.45f);
    drawPanel(p, r, 18, on ? hex(0xffd54a) : hex(0x4a2a7a), on ? hex(0xd98a0b) : hex(0x2a1050),
              on ? hex(0xfff3b0) : hex(0x7a5aa8), 2);
    TextLook t = on ? whiteCaption(Face::CondensedBold, 30, hex(0x7a3a00))
                    : whiteCaption(Face::CondensedBold, 30, hex(0x1a0733));
    if (!on) t.fill = [](const Rect&) { return solid(hex(0xc9b8e8)); };
    drawTextFit(p, caption, {r.cx(), r.cy()}, t, r.w - 24, r.h * 0.7f);
    return p;
}

// An operator's plate: its name in white on its own colour, framed in gold.
Image operatorPlate(const std::string& name, Color top, Color bottom) {
    Image p(kOperatorW, kOperatorH);
    const Rect r{4, 4, kOperatorW - 8.f, kOperatorH - 10.f};
    Mask body = Mask::fill(kOperatorW, kOperatorH, Path().roundRect(r, 16));
    dropShadow(p, body, 3, {0, 3}, 0.5f);
    drawPanel(p, r, 16, top, bottom, hex(pal::kGold), 3);
    drawTextFit(p, name, {r.cx(), r.cy()}, whiteCaption(Face::CondensedBold, 34, darker(bottom, 0.5f)),
                r.w - 28, r.h * 0.6f);
    return p;
}

// The chosen-card mark: a gold ring with a green tick when chosen, an empty dark ring otherwise.
Image mark(bool on) {
    Image p(kMarkSize, kMarkSize);
    const float c = kMarkSize / 2.f;
    Mask disc = Mask::fill(kMarkSize, kMarkSize, Path().circle(c, c, c - 3));
    dropShadow(p, disc, 2, {0, 1}, 0.4f);
    p.fill(disc, hex(pal::kGold));
    Mask inner = Mask::fill(kMarkSize, kMarkSize, Path().circle(c, c, c - 6));
    p.fill(inner, on ? hex(0x1fa84a) : hex(0x1a0733));
    if (on) {
        Path tick;
        tick.moveTo(11, 20)
            .lineTo(17, 27)
            .lineTo(29, 13)
            .lineTo(31.5f, 15.5f)
            .lineTo(17, 31.5f)
            .lineTo(8.5f, 22.5f);
        p.fill(Mask::fill(kMarkSize, kMarkSize, tick.close()), kWhite);
    }
    return p;
}

// An amount's plate, left blank for the form's label: plum when it can be chosen, a lit ruby with
// a thick gold rim when it is the chosen one.
Image amountPlate(bool chosen) {
    Image p(kAmountW, kAmountH);
    const Rect r{4, 4, kAmountW - 8.f, kAmountH - 10.f};
    Mask body = Mask::fill(kAmountW, kAmountH, Path().roundRect(r, 16));
    dropShadow(p, body, 3, {0, 3}, 0.5f);
    if (chosen) {
        p.fill(body.grown(2), hex(0xfff3b0), 0.6f);
        drawPanel(p, r, 16, hex(0xe0302e), hex(0x8a0f1c), hex(pal::kGold), 4);
    } else {
        drawPanel(p, r, 16, hex(0x4a2a7a), hex(0x2a1050), hex(0x9a7ac8), 2);
    }
    return p;
}

}  // namespace

void genTopupUi(Output& out) {
    out.png("topup/tabThe.png", tab("NẠP THẺ", true));
    out.png("topup/tabThe_off.png", tab("NẠP THẺ", false));
    out.png("topup/tabSms.png", tab("NẠP SMS", true));
    out.png("topup/tabSms_off.png", tab("NẠP SMS", false));
    out.png("topup/viettel.png", operatorPlate("VIETTEL", hex(0x14a39a), hex(0x0a5f5a)));
    out.png("topup/vinaphone.png", operatorPlate("VINAPHONE", hex(0x2f8fe8), hex(0x144f9a)));
    out.png("topup/mobifone.png", operatorPlate("MOBIFONE", hex(0xe8483a), hex(0x8a1a14)));
    out.png("topup/mark_on.png", mark(true));
    out.png("topup/mark_off.png", mark(false));
    out.png("topup/amount.png", amountPlate(false));
    out.png("topup/amount_on.png", amountPlate(true));
}

}  // namespace assetgen
