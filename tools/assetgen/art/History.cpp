// The lobby's lists: the frame of the play and jackpot histories (the plum of the lobby's dialogs,
// a column header strip under the title ribbon) and the hall of fame's frame, whose cream body
// keeps its black and red lines readable.
#include "../Jobs.h"
#include "Art.h"

namespace assetgen {

namespace {

constexpr int kFrameW = 1040, kFrameH = 620;

}  // namespace

void genHistoryPanels(Output& out) {
    // 1040 x 620 centred on the screen: the header strip (548-592) and the 460 of rows below it lie
    // inside the inner rim, the close button on the body's top right corner.
    out.png("lichsu/frame.png", ribbonFrame(kFrameW, kFrameH, hex(0x43197f), hex(0x1a0733), 0.1f, 0.4f));
    {
        Image strip(960, 44);
        drawPanel(strip, {0, 0, 960, 44}, 12, hex(0x6a2fb0), hex(0x2e0f5c), hex(pal::kGold, 0.8f), 1.5f,
                  0.2f);
        out.png("lichsu/header.png", strip);
    }
    {
        Image frame = ribbonFrame(kFrameW, kFrameH, hex(0xfff6dc), hex(0xf1dcae), 0.05f, 0.4f);
        // A gold star each side of the ribbon, above the list.
        for (const float x : {270.f, 770.f}) {
            Mask star = Mask::fill(kFrameW, kFrameH, Path().star(x, 62, 15, 6.5f, 5));
            frame.fill(star.grown(1.5f), hex(pal::kGoldDark));
            frame.fill(star, *goldFill({x - 15, 47, 30, 30}));
        }
        out.png("lichsu/top_frame.png", frame);
    }
}

}  // namespace assetgen
