// The generated assets folder holds what the game asks for, in a shape the game can use.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "GeneratedAssets.h"
#include "rules/PayTable.h"
#include "rules/PaylineTable.h"
#include "tools/assetgen/RequiredAssets.h"
#include "tools/assetgen/art/RoomCards.h"

using namespace assets_test;
namespace fs = std::filesystem;

namespace {

struct AtlasIndex {
    std::map<std::string, std::pair<std::string, AtlasFrame>> frames;  // frame -> (atlas file, rect)
    std::vector<std::string> problems;
};

// Every atlas of the folder, read once: the frame names of all of them share one namespace.
const AtlasIndex& atlases() {
    static const AtlasIndex index = [] {
        AtlasIndex idx;
        for (const auto& entry : fs::recursive_directory_iterator(assetsDir())) {
            std::string name = entry.path().filename().string();
            if (name.size() < 11 || name.compare(name.size() - 11, 11, ".atlas.json") != 0) continue;
            std::string rel = fs::relative(entry.path(), assetsDir()).string();
            Atlas a = readAtlas(entry.path());
            if (!a.error.empty()) {
                idx.problems.push_back(rel + ": " + a.error);
                continue;
            }
            auto texture = loadPicture(entry.path().parent_path() / a.texture);
            if (!texture) {
                idx.problems.push_back(rel + ": texture " + a.texture + " does not load");
                continue;
            }
            for (const auto& f : a.frames) {
                if (f.x < 0 || f.y < 0 || f.w <= 0 || f.h <= 0 || f.x + f.w > texture->w ||
                    f.y + f.h > texture->h)
                    idx.problems.push_back(rel + ": frame " + f.name + " lies outside its texture");
                else if (!texture->anyOpaque(f.x, f.y, f.w, f.h))
                    idx.problems.push_back(rel + ": frame " + f.name + " is blank");
                if (!idx.frames.emplace(f.name, std::make_pair(rel, f)).second)
                    idx.problems.push_back(rel + ": frame name " + f.name + " is used twice");
            }
        }
        return idx;
    }();
    return index;
}

std::optional<Picture> frameImage(const std::string& frame) {
    auto it = atlases().frames.find(frame);
    if (it == atlases().frames.end()) return std::nullopt;
    const auto& [file, rect] = it->second;
    Atlas a = readAtlas(assetsDir() / file);
    auto texture = loadPicture((assetsDir() / file).parent_path() / a.texture);
    if (!texture) return std::nullopt;
    // The whole frame, as a sprite shows it: a trimmed picture at its place, clear around it.
    Picture p;
    p.w = rect.fullW;
    p.h = rect.fullH;
    p.rgba.assign(size_t(p.w) * p.h * 4, 0);
    for (int y = 0; y < rect.h; ++y)
        for (int x = 0; x < rect.w; ++x) {
            const uint8_t* px = texture->at(rect.x + x, rect.y + y);
            std::copy(px, px + 4, p.rgba.begin() + ((size_t(rect.trimY + y) * p.w) + rect.trimX + x) * 4);
        }
    return p;
}

}  // namespace

TEST(GeneratedAssets, EveryNameTheGameAsksForExists) {
    std::vector<std::string> missing;
    for (const auto& a : assetgen::requiredAssets()) {
        if (a.kind == assetgen::AssetKind::File) {
            if (!fs::is_regular_file(assetsDir() / a.name) || fs::file_size(assetsDir() / a.name) == 0)
                missing.push_back(a.name);
            continue;
        }
        auto it = atlases().frames.find(a.name);
        if (it == atlases().frames.end() || it->second.first != assetgen::atlasFile(a.atlas))
            missing.push_back(a.name + " in " + a.atlas);
    }
    EXPECT_TRUE(missing.empty()) << "missing: " << ::testing::PrintToString(missing);
}

TEST(GeneratedAssets, AtlasesParseAndTheirFramesLieInsideTheirTextures) {
    EXPECT_GE(atlases().frames.size(), 101u);
    EXPECT_TRUE(atlases().problems.empty()) << ::testing::PrintToString(atlases().problems);
}

// Hi-Lo and mini poker cut cards out of one sheet: 13 columns x 4 rows of 91 x 125. Rows 0 and 1
// hold the red suits (blocks 2 and 3), rows 2 and 3 the black ones, and every cell holds a card.
TEST(GeneratedAssets, CardSheetHasThirteenByFourCardsWithRedAndBlackRows) {
    auto sheet = loadPicture(assetsDir() / "cards_91x125.png");
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->w, 13 * 91);
    ASSERT_EQ(sheet->h, 4 * 125);
    const struct {
        int row;
        bool red;
    } rows[] = {{0, true}, {1, true}, {2, false}, {3, false}};
    for (const auto& r : rows)
        for (int col = 0; col < 13; ++col) {
            int redPixels = 0, opaque = 0;
            for (int y = r.row * 125; y < (r.row + 1) * 125; ++y)
                for (int x = col * 91; x < (col + 1) * 91; ++x) {
                    const uint8_t* p = sheet->at(x, y);
                    opaque += p[3] > 250;
                    redPixels += p[3] > 200 && p[0] > 170 && p[1] < 90 && p[2] < 90;
                }
            EXPECT_GT(opaque, 91 * 125 * 9 / 10) << "cell " << col << "," << r.row << " is not a whole card";
            if (r.red)
                EXPECT_GT(redPixels, 40) << "cell " << col << "," << r.row << " should be a red suit";
            else
                EXPECT_EQ(redPixels, 0) << "cell " << col << "," << r.row << " should be a black suit";
        }
}

// A digit label cuts cell i of 11 for the digit i and half cells for "." and ":": each cell holds
// its glyph and nothing of its neighbours reaches into it.
TEST(GeneratedAssets, DigitStripsHoldElevenCellsThatDoNotTouch) {
    for (const char* file : {"atlast1.png", "atlast3.png"}) {
        SCOPED_TRACE(file);
        auto strip = loadPicture(assetsDir() / file);
        ASSERT_TRUE(strip);
        ASSERT_EQ(strip->w % 11, 0);
        const int cell = strip->w / 11, half = cell / 2;
        ASSERT_EQ(cell % 2, 0) << "'.' and ':' need an exact half cell";
        for (int i = 0; i < 10; ++i) {
            EXPECT_TRUE(strip->anyOpaque(i * cell, 0, cell, strip->h)) << "digit " << i << " is blank";
            EXPECT_FALSE(strip->anyOpaque(i * cell, 0, 1, strip->h, 8))
                << "cell " << i << " touches its left edge";
            EXPECT_FALSE(strip->anyOpaque((i + 1) * cell - 1, 0, 1, strip->h, 8))
                << "cell " << i << " touches its right edge";
        }
        EXPECT_TRUE(strip->anyOpaque(10 * cell, 0, half, strip->h)) << "'.' is blank";
        EXPECT_TRUE(strip->anyOpaque(10 * cell + half, 0, half, strip->h)) << "':' is blank";
        EXPECT_FALSE(strip->anyOpaque(10 * cell + half - 1, 0, 2, strip->h, 8)) << "'.' and ':' touch";
    }
}

// Payline n is shown with "line<n>.png" centred on the reel panel (1006 x 532, cell centres at
// x = 109 + 197 column, y = 435 - 169 row from the bottom), scaled by 1.25 with its cells: the line
// crosses the centre of its own cell in every column and none of the other two. (Where its number
// badges land on the slot screen is the slot screen's test.)
TEST(GeneratedAssets, PaylinePicturesFollowThePaylineTable) {
    for (int n = 1; n <= kPaylineCount; ++n) {
        SCOPED_TRACE("line " + std::to_string(n));
        auto line = frameImage("line" + std::to_string(n) + ".png");
        ASSERT_TRUE(line);
        EXPECT_NEAR(line->h * 1.25, 532, 2);
        EXPECT_GE(line->w * 1.25, 1006) << "narrower than the reels";
        EXPECT_EQ(line->w % 2, 0) << "its centre falls between two pixels, on the panel's centre";
        for (int col = 0; col < kReelColumns; ++col)
            for (int row = 0; row < kReelRows; ++row) {
                int x = line->w / 2 + int(std::lround((109 + 197 * col - 503) / 1.25));
                int y = line->h / 2 - int(std::lround((435 - 169 * row - 266) / 1.25));
                bool onLine = paylineRows(n)[col] == row;
                EXPECT_EQ(line->anyOpaque(x - 2, y - 2, 5, 5, 200), onLine)
                    << "column " << col << ", row " << row;
            }
    }
}

// A room card promises nothing the room does not give: the three paid rooms and the try room each
// show a line symbol, worth more as the stake grows; none shows the free-spin scatter ("FREE"),
// which beside the try room reads as a second free room, nor the bonus coin.
TEST(GeneratedAssets, RoomCardsShowLineSymbolsWorthMoreAsTheStakeGrows) {
    for (size_t room = 0; room < assetgen::kRoomCardSymbols.size(); ++room) {
        const int symbol = assetgen::kRoomCardSymbols[room];
        SCOPED_TRACE("room card " + std::to_string(room + 1) + ", symbol " + std::to_string(symbol));
        EXPECT_NE(symbol, slot::kScatterSymbol);
        EXPECT_NE(symbol, slot::kBonusSymbol);
        ASSERT_GE(symbol, 1);
        ASSERT_LE(symbol, static_cast<int>(slot::kLinePays.size())) << "not a symbol that pays on a line";
        if (room > 0) {
            const int before = assetgen::kRoomCardSymbols[room - 1];
            EXPECT_GT(slot::kLinePays[symbol - 1][0], slot::kLinePays[before - 1][0]);
        }
    }
}

// Every sound decodes with the mixer the game uses, is audible and lasts as long as what it
// accompanies: the reel sound the 3.7 s roll, the jackpot the 7.2 s animation, the music loops.
TEST(GeneratedAssets, SoundsDecodeAndLastAsLongAsTheirScenes) {
    const struct {
        const char* file;
        double minSeconds, maxSeconds;
    } sounds[] = {
        {"sound/button_click.mp3", 0.03, 0.3}, {"sound/spin_reel.mp3", 3.4, 4.5},
        {"sound/spin_stop.mp3", 0.1, 0.8},     {"sound/win.mp3", 0.8, 2.5},
        {"sound/big_win.mp3", 3.5, 6.5},       {"sound/giau_to.mp3", 4.0, 6.5},
        {"sound/jackpot.mp3", 6.5, 8.5},       {"sound/tien_tang.mp3", 1.0, 3.0},
        {"sound/bonus.mp3", 1.0, 3.0},         {"sound/free_spin.mp3", 1.0, 3.0},
        {"sound/background.mp3", 15, 60},
    };
    for (const auto& s : sounds) {
        SCOPED_TRACE(s.file);
        DecodedSound d = decodeSound(assetsDir() / s.file);
        ASSERT_TRUE(d.error.empty()) << d.error;
        EXPECT_GE(d.seconds, s.minSeconds);
        EXPECT_LE(d.seconds, s.maxSeconds);
        EXPECT_GT(d.peak, 0.5f) << "too quiet";
    }
}
