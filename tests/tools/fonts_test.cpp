// The fonts we ship under the names the code uses draw every letter of the system's Vietnamese
// texts (the fixture lists each text that has a letter beyond ASCII).
#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "GeneratedAssets.h"

using namespace assets_test;

namespace {

std::vector<std::string> vietnameseTexts() {
    std::ifstream in(VANTOR_TEST_VIETNAMESE_TEXTS);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    return lines;
}

// UTF-8 to code points; an invalid byte becomes U+FFFD so that it fails the check.
std::vector<uint32_t> codePoints(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + size_t(extra) >= s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

class ShippedFont : public ::testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(TTF_Init(), 0); }
    static void TearDownTestSuite() { TTF_Quit(); }
};

}  // namespace

TEST(VietnameseTexts, FixtureHoldsTheSystemsTexts) {
    auto texts = vietnameseTexts();
    EXPECT_GE(texts.size(), 80u);
    // One text written with combining marks rather than precomposed letters, as the system has it.
    bool combining = false;
    for (const auto& t : texts)
        for (uint32_t cp : codePoints(t))
            combining |= cp >= 0x300 && cp <= 0x36F;
    EXPECT_TRUE(combining);
}

TEST_P(ShippedFont, ProvidesEveryCharacterOfTheVietnameseTexts) {
    auto path = assetsDir() / GetParam();
    TTF_Font* font = TTF_OpenFont(path.string().c_str(), 24);
    ASSERT_NE(font, nullptr) << path << ": " << TTF_GetError();
    std::vector<std::string> missing;
    for (const auto& text : vietnameseTexts())
        for (uint32_t cp : codePoints(text))
            if (!TTF_GlyphIsProvided32(font, cp)) {
                char code[16];
                std::snprintf(code, sizeof code, "U+%04X", cp);
                missing.push_back(std::string(code) + " in \"" + text + "\"");
            }
    TTF_CloseFont(font);
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}

INSTANTIATE_TEST_SUITE_P(CodeNames, ShippedFont,
                         ::testing::Values("fonts/UTM Swiss Condensed.ttf", "fonts/UTM AvoBold.ttf",
                                           "fonts/UTM Bebas.ttf"));
