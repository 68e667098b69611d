// The chat box: a plum frame with a gold double rim and the title ribbon, tall enough for the
// message list, the sticker row and the message box (the list's inset and the buttons are the
// shared interface art).
#include "../Jobs.h"
#include "Art.h"

namespace assetgen {

void genChatPanel(Output& out) {
    out.png("chat/bgChat.png", ribbonFrame(760, 560, hex(0x3a1670), hex(0x14052a), 0.08f, 0.45f));
}

}  // namespace assetgen
