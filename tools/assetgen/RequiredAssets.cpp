/*
 * Expands a compact table of name patterns into the flat list of assets a run has to provide. The
 * first call to requiredAssets() walks kFamilies from top to bottom, writes out numbered rows one
 * name at a time and keeps the result for the life of the program. Later calls hand back the same
 * vector, so a new asset needs only a new row. The other two functions don't read the table, yet
 * they depend on its spelling: atlasFile() expects the ".plist" names of the frame rows, and the
 * room prefixes repeat the start of the four "_%d.png" reel rows.
 */
#include "RequiredAssets.h"

#include <cstdio>

namespace assetgen {

namespace {

// One row stands for a single name or for a run of numbered names that share a kind and an atlas.
// The range includes both ends, so the empty range 0, -1 is free to mark a plain name.
struct Family {
    // Used as a printf format in numbered rows only, where it must hold exactly one int
    // conversion. A plain name is copied untouched.
    const char* format;  // with one %d when first <= last, else a plain name
    // 1, 7 gives seven names and 0, 36 gives thirty-seven. Equal values still count as a numbered
    // row and give one name.
    int first, last;
    // Copied to every name of the row, so files and frames can't share one.
    AssetKind kind;
    // The plist name including its folder, as in "popup/hieuung.plist". File rows leave it empty.
    const char* atlas;
};

// The names as the code writes them. Which atlas holds which frame is ours to choose; the code
// only needs all four atlases loaded.
constexpr Family kFamilies[] = {
    // fonts and resource files
    {"fonts/UTM Swiss Condensed.ttf", 0, -1, AssetKind::File, ""},
    {"fonts/UTM AvoBold.ttf", 0, -1, AssetKind::File, ""},
    {"fonts/UTM Bebas.ttf", 0, -1, AssetKind::File, ""},
    {"cp.plist", 0, -1, AssetKind::File, ""},
    // sound
    {"sound/background.mp3", 0, -1, AssetKind::File, ""},
    {"sound/button_click.mp3", 0, -1, AssetKind::File, ""},
    {"sound/spin_reel.mp3", 0, -1, AssetKind::File, ""},
    {"sound/spin_stop.mp3", 0, -1, AssetKind::File, ""},
    {"sound/free_spin.mp3", 0, -1, AssetKind::File, ""},
    {"sound/bonus.mp3", 0, -1, AssetKind::File, ""},
    {"sound/win.mp3", 0, -1, AssetKind::File, ""},
    {"sound/big_win.mp3", 0, -1, AssetKind::File, ""},
    {"sound/giau_to.mp3", 0, -1, AssetKind::File, ""},
    {"sound/jackpot.mp3", 0, -1, AssetKind::File, ""},
    {"sound/tien_tang.mp3", 0, -1, AssetKind::File, ""},
    // slot: atlases and their frames
    {"rf_%d.png", 1, 7, AssetKind::Frame, "items.plist"},
    {"r1_%d.png", 1, 7, AssetKind::Frame, "items.plist"},
    {"r2_%d.png", 1, 7, AssetKind::Frame, "items.plist"},
    {"r3_%d.png", 1, 7, AssetKind::Frame, "items.plist"},
    {"line%d.png", 1, 20, AssetKind::Frame, "prizeLines.plist"},
    {"jp_%d.png", 1, 48, AssetKind::Frame, "jackpot.plist"},
    {"imgBigWin.png", 0, -1, AssetKind::Frame, "popup/hieuung.plist"},
    {"imgSieuLon.png", 0, -1, AssetKind::Frame, "popup/hieuung.plist"},
    {"imgJackpot.png", 0, -1, AssetKind::Frame, "popup/hieuung.plist"},
    {"imgFreespin.png", 0, -1, AssetKind::Frame, "popup/hieuung.plist"},
    {"imgBonus.png", 0, -1, AssetKind::Frame, "popup/hieuung.plist"},
    // slot: files
    {"bgRoomFree.jpg", 0, -1, AssetKind::File, ""},
    {"bgRoom1K.jpg", 0, -1, AssetKind::File, ""},
    {"bgRoom10K.jpg", 0, -1, AssetKind::File, ""},
    {"popup/lightWin.png", 0, -1, AssetKind::File, ""},
    {"popup/imgPrizeR%d.png", 1, 4, AssetKind::File, ""},
    {"atlast1.png", 0, -1, AssetKind::File, ""},
    {"atlast3.png", 0, -1, AssetKind::File, ""},
    {"btnAutoSpin.png", 0, -1, AssetKind::File, ""},
    {"btnStop.png", 0, -1, AssetKind::File, ""},
    // mini games
    {"cards_91x125.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/card-2.png", 0, -1, AssetKind::File, ""},
    {"bit.png", 0, -1, AssetKind::File, ""},
    {"bac.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/dices/%d.png", 1, 6, AssetKind::File, ""},
    {"MiniGames/dices/dice%d.png", 0, 36, AssetKind::File, ""},
    {"MiniGames/tai.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/xiu.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/tai_history.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/tai_history_current.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/xiu_history.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/xiu_history_current.png", 0, -1, AssetKind::File, ""},
    // the mini-game launcher
    {"MiniGames/btnMiniGames.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/listGame.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/btnDice.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/btnMiniPoker.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/btnHiLo.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/btnHome.png", 0, -1, AssetKind::File, ""},
    // the Tai Xiu panel
    {"MiniGames/taixiu/bg.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/taixiu/btnTai.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/taixiu/btnXiu.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/taixiu/chen.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/taixiu/diceBg.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/taixiu/timerBg.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/taixiu/winGlow.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/taixiu/panelWin.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/taixiu/btnBit.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/taixiu/btnBac.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/taixiu/btnRank.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/taixiu/btnHistory.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/taixiu/btnHelp.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/taixiu/btnClose.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/taixiu/historyBg.png", 0, -1, AssetKind::File, ""},
    // Hi-Lo
    {"MiniGames/hilo/bg.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/hilo/cardFrame.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/hilo/aceSlot.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/hilo/jackpotBg.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/hilo/timerBg.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/hilo/rateBg.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/hilo/valueBg.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/hilo/btnRoom.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/hilo/btnUp.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/hilo/btnDown.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/hilo/btnNewTurn.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/hilo/btnPlay.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/hilo/panelWin.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/hilo/winGlow.png", 0, -1, AssetKind::File, ""},
    // the mini games' list popup
    {"MiniGames/popup/frame.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/popup/header.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/popup/btnBit.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/popup/btnBac.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/popup/btnClose.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/popup/btnClose_pressed.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/poker/bg.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/poker/jackpotBg.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/poker/cardsBg.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/poker/cardWindow.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/poker/btnSao.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/poker/btnDa.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/poker/btnRoom.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/poker/btnSpin.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/poker/winGlow.png", 0, -1, AssetKind::File, ""},
    {"MiniGames/poker/winBanner.png", 0, -1, AssetKind::File, ""},
    // the lobby's lists: play and jackpot histories, hall of fame
    {"lichsu/frame.png", 0, -1, AssetKind::File, ""},
    {"lichsu/header.png", 0, -1, AssetKind::File, ""},
    {"lichsu/top_frame.png", 0, -1, AssetKind::File, ""},
    // the lobby's popups
    {"popup/info/event.png", 0, -1, AssetKind::File, ""},
    {"popup/info/card.png", 0, -1, AssetKind::File, ""},
    {"popup/info/cash.png", 0, -1, AssetKind::File, ""},
    {"popup/info/invite.png", 0, -1, AssetKind::File, ""},
    {"popup/giftcode.png", 0, -1, AssetKind::File, ""},
    {"popup/buttons/xemsukien.png", 0, -1, AssetKind::File, ""},
    {"popup/buttons/doithe.png", 0, -1, AssetKind::File, ""},
    {"popup/buttons/xemhuongdan.png", 0, -1, AssetKind::File, ""},
    {"popup/buttons/moiban.png", 0, -1, AssetKind::File, ""},
    // edit boxes and chat
    {"dangnhap/edtLogin.png", 0, -1, AssetKind::File, ""},
    {"dangnhap/edtForgot.png", 0, -1, AssetKind::File, ""},
    {"dangnhap/edtName.png", 0, -1, AssetKind::File, ""},
    {"popup/edtNap.png", 0, -1, AssetKind::File, ""},
    {"chat/edtChat.png", 0, -1, AssetKind::File, ""},
    {"chat/iconChat/ic_%d.png", 1, 15, AssetKind::File, ""},
};

}  // namespace

// The list follows table order, with numbers ascending inside a row. Nothing removes duplicates,
// so a name in two rows would come out twice. The returned reference stays valid until the program
// ends.
const std::vector<RequiredAsset>& requiredAssets() {
    // Running the lambda as the initialiser lets the vector be const, and the language guarantees
    // that concurrent first calls build it just once.
    static const std::vector<RequiredAsset> all = [] {
        std::vector<RequiredAsset> out;
        for (const Family& f : kFamilies) {
            // Plain names leave here, before the formatting below, so the numbers 0 and -1 are
            // never printed into a name.
            if (f.first > f.last) {
                out.push_back({f.format, f.kind, f.atlas});
                continue;
            }
            // The upper end is included: "line%d.png" with 1, 20 runs from line1.png to
            // line20.png. Numbers carry no leading zeros, so the files and frames must not have
            // them either.
            for (int i = f.first; i <= f.last; ++i) {
                // Room for 127 characters and the terminator. snprintf would cut a longer name
                // short instead of writing past the array, and the list would then hold the
                // shortened name.
                char name[128];
                std::snprintf(name, sizeof name, f.format, i);
                // The entry's std::string takes its own copy of the characters, which matters
                // because this array is reused on the next turn.
                out.push_back({name, f.kind, f.atlas});
            }
        }
        return out;
    }();
    return all;
}

// Drops the last six characters without checking that they are ".plist": "items.plist" has eleven,
// keeps "items" and becomes "items.atlas.json". Pass only names with that ending, which means the
// atlas of a Frame entry; the empty atlas of a File entry names no file.
std::string atlasFile(const std::string& plistName) {
    return plistName.substr(0, plistName.size() - std::string(".plist").size()) + ".atlas.json";
}

// Position carries the meaning: index 0 is room type 1 and index 3 is room type 4, so the order
// must not change. A prefix followed by "_1.png" to "_7.png" gives the frame names listed for
// "items.plist", so a new prefix needs a matching row in kFamilies.
const std::vector<std::string>& roomPrefixes() {
    static const std::vector<std::string> prefixes = {"rf", "r1", "r2", "r3"};
    return prefixes;
}

}  // namespace assetgen
