/*
 * Follows pictures from bytes and files to textures, cached entries, atlas frames and drawn
 * sprites, and checks what is refused, shared and freed along the way. Images are written into
 * temporary folders at run time, so the expected pixels are known from the functions that made
 * them. The asset root, the log sink, the caches and the load notes are shared by the whole
 * process; a test that changes them has to put them back, or later tests would see its state.
 * Atlas tests go through a fixture that does this in SetUp and TearDown.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/action/Animate.h"
#include "engine/base/Assets.h"
#include "engine/base/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/storage/TempFolder.h"
#include "tests/engine/render/RenderTest.h"

namespace engine {
namespace {

using namespace rendertest;

// Binary mode keeps image bytes unchanged on each platform. A file that can't be opened gives an
// empty string, not an error.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeText(const std::string& path, const std::string& text) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file, so it is complete when the function returns.
    std::ofstream(path, std::ios::binary) << text;
}

// Collects the log lines of a test.
class LogLines {
public:
    LogLines() {
        // The sink holds a pointer to this object, so the object must stay where it is until the
        // destructor has put the previous sink back. Nested collectors have to end in reverse
        // order, as locals do.
        m_previous = setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~LogLines() { setLogSink(std::move(m_previous)); }
    std::vector<std::string> lines;

private:
    LogSink m_previous;
};

// ---- Textures from image bytes ------------------------------------------------------------------------

Color4B gradient(int x, int y) {
    // Products above 255 wrap in the cast: x 63 gives 1260, stored as 236. Alpha is fixed at 255,
    // so these pictures count as having no transparency.
    return {static_cast<uint8_t>(x * 20), static_cast<uint8_t>(y * 30), 90, 255};
}

std::string pngBytes(int width, int height) {
    TempFolder folder;
    EXPECT_TRUE(writePng(folder.file("image.png"), width, height, gradient));
    // The result is read before the local folder is destroyed, so the bytes don't depend on the
    // file any more.
    return readBytes(folder.file("image.png"));
}

std::string jpegBytes(int width, int height) {
    TempFolder folder;
    // One flat colour is enough because JPEG is lossy and the tests check just the decoded size.
    // The surface belongs to this function, which frees it after saving.
    SDL_Surface* surface = surfaceOf(width, height, [](int, int) { return Color4B{200, 100, 50, 255}; });
    EXPECT_EQ(IMG_SaveJPG(surface, folder.file("image.jpg").c_str(), 95), 0);
    SDL_FreeSurface(surface);
    return readBytes(folder.file("image.jpg"));
}

// A valid PNG signature and header that claims an enormous image, and nothing after it.
std::string hugePngHeader() {
    // The PNG signature takes 8 bytes and the header chunk 25, which makes 33. Width and height
    // are big-endian numbers at offsets 16 and 20.
    std::string bytes = pngBytes(4, 4).substr(0, 33);
    const char huge[] = {0x00, 0x01, static_cast<char>(0x86), static_cast<char>(0xA0)};  // 100000
    // The count of 4 is needed because the array begins with a zero byte, which would end it at
    // once if it were read as a C string.
    bytes.replace(16, 4, huge, 4);
    bytes.replace(20, 4, huge, 4);
    return bytes;
}

struct BytesCase {
    std::string name;
    std::function<std::string()> bytes;
    // When false, width and height are not looked at and can be left out of the case.
    bool decodes;
    int width = 0;
    int height = 0;
    friend void PrintTo(const BytesCase& c, std::ostream* os) { *os << c.name; }
};

class TextureFromBytes : public ::testing::TestWithParam<BytesCase> {};

TEST_P(TextureFromBytes, DecodesImagesAndRefusesAnythingElse) {
    const BytesCase& c = GetParam();
    // Collecting starts before decoding, so a refusal's message can't be missed.
    LogLines log;
    const std::string bytes = c.bytes();
    auto texture = Texture::createFromImageBytes(bytes, "captcha");
    // A refusal has two parts: a null texture and at least one log line. Returning here keeps the
    // size checks below away from the null pointer.
    if (!c.decodes) {
        EXPECT_EQ(texture, nullptr);
        EXPECT_FALSE(log.lines.empty());
        return;
    }
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), c.width);
    EXPECT_EQ(texture->getPixelsHigh(), c.height);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextureFromBytes,
    ::testing::Values(BytesCase{"Png", [] { return pngBytes(5, 3); }, true, 5, 3},
                      BytesCase{"Jpeg", [] { return jpegBytes(7, 9); }, true, 7, 9},
                      BytesCase{"Empty", [] { return std::string(); }, false},
                      BytesCase{"Text", [] { return std::string("<html>502 Bad Gateway</html>"); }, false},
                      BytesCase{"TruncatedPng", [] { return pngBytes(64, 64).substr(0, 60); }, false},
                      BytesCase{"CorruptPngBody",
                                [] {
                                    std::string bytes = pngBytes(16, 16);
                                    // Leaves the signature, the header and the final 12-byte end
                                    // chunk intact, so the damage lies between them. XOR with a
                                    // non-zero value changes each byte it touches. The unsigned
                                    // subtraction needs more than 12 bytes, which a PNG exceeds by
                                    // its header alone.
                                    for (size_t i = 40; i < bytes.size() - 12; ++i)
                                        bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
                                    return bytes;
                                },
                                false},
                      BytesCase{"HugePngHeader", hugePngHeader, false},
                      BytesCase{"TruncatedJpeg", [] { return jpegBytes(32, 32).substr(0, 3); }, false}),
    [](const auto& info) { return info.param.name; });

TEST(TextureFromBytes, KeepsThePixels) {
    auto texture = Texture::createFromImageBytes(pngBytes(5, 3), "avatar");
    ASSERT_NE(texture, nullptr);
    // The far corner of the 5 x 3 picture: (4, 2) is (80, 60, 90, 255). Together with (0, 1) it
    // would reveal swapped axes or flipped rows.
    EXPECT_EQ(texture->getPixel(4, 2), gradient(4, 2));
    EXPECT_EQ(texture->getPixel(0, 1), gradient(0, 1));
    EXPECT_FALSE(texture->hasTransparency());
}

TEST(TextureCacheTest, BytesReplaceTheTextureOfTheirKeyUnlessTheyAreBad) {
    TextureCache& cache = TextureCache::instance();
    auto first = cache.addImageBytes("captcha", pngBytes(5, 3));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache.getTexture("captcha"), first);
    auto second = cache.addImageBytes("captcha", pngBytes(6, 2));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(cache.getTexture("captcha"), second);
    // Bad bytes return null but leave the earlier texture under the key, so a failed refresh
    // doesn't take away the picture that is already there.
    EXPECT_EQ(cache.addImageBytes("captcha", "garbage"), nullptr);
    EXPECT_EQ(cache.getTexture("captcha"), second);
    cache.removeTexture("captcha");
    EXPECT_EQ(cache.getTexture("captcha"), nullptr);
    // Removing the key drops the cache's own reference; the local pointer still owns the texture.
    EXPECT_EQ(second->getPixelsWide(), 6);  // whoever holds it keeps it
}

TEST(TextureCacheTest, FilesAreLoadedOnceByName) {
    TempFolder folder;
    ASSERT_TRUE(writePng(folder.file("a.png"), 2, 2, gradient));
    TextureCache& cache = TextureCache::instance();
    auto first = cache.addImage(folder.file("a.png"));
    ASSERT_NE(first, nullptr);
    // The same pointer comes back, not just an equal picture. The cache is cleared at the end
    // because it outlives this test.
    EXPECT_EQ(cache.addImage(folder.file("a.png")), first);
    EXPECT_EQ(cache.addImage(folder.file("missing.png")), nullptr);
    cache.removeAllTextures();
    EXPECT_EQ(cache.getTexture(folder.file("a.png")), nullptr);
}

// ---- Decoding ahead --------------------------------------------------------------------------------------

// Pictures decoded ahead are the pictures decoded on the spot, whether the worker had finished,
// was decoding or had not begun one when it was asked for; a missing file fails as it would, and
// the names asked for are noted once each, in order.
TEST(TexturePrefetch, GivesThePicturesDecodingWouldAndNotesWhatWasAskedFor) {
    TempFolder folder;
    // The root is global. Bare names such as p0.png are found in the temporary folder until it is
    // reset at the end.
    Assets::setRoot(folder.path());
    std::vector<std::string> names;
    for (int i = 0; i < 24; ++i) {
        names.push_back("p" + std::to_string(i) + ".png");
        ASSERT_TRUE(writePng(folder.file(names.back()), 40 + 7 * i, 30 + 5 * i, [i](int x, int y) {
            // Mixing i into the pixels makes a picture handed out under the wrong name differ.
            // Alpha runs from 255 down to 56, so transparency has to survive as well. Sizes grow
            // with i up to 201 x 145.
            return Color4B{static_cast<uint8_t>(x * 3 + i), static_cast<uint8_t>(y * 5),
                           static_cast<uint8_t>(i * 9), static_cast<uint8_t>(255 - (x + y) % 200)};
        }));
    }
    std::vector<std::string> ahead = names;
    // Apart from missing.png, these extra names are never requested below. As the notes must equal
    // the requested names exactly, this also shows that listing a name for prefetch does not count
    // as asking for it.
    ahead.insert(ahead.end(), {"missing.png", "../p1.png", "/etc/passwd", "a/../p2.png"});
    LogLines log;
    // Noting has to be on before the first request, or that name would be absent from the list
    // compared below.
    Texture::noteLoads(true);
    Texture::prefetch(ahead, 3);
    // Asking in reverse starts with names at the far end of the prefetch list, so requests can
    // meet pictures that are finished, in progress or not begun.
    std::vector<std::string> asked(names.rbegin(), names.rend());
    asked.push_back("missing.png");
    for (const std::string& name : asked) {
        SCOPED_TRACE(name);
        auto texture = Texture::createFromFile(name);
        if (name == "missing.png") {
            EXPECT_EQ(texture, nullptr);
            continue;
        }
        ASSERT_NE(texture, nullptr);
        // Decoded straight from the file's bytes, this gives an independent result to compare
        // size, transparency and each pixel with.
        auto reference = Texture::createFromImageBytes(readBytes(folder.file(name)), name);
        ASSERT_EQ(texture->getPixelsWide(), reference->getPixelsWide());
        ASSERT_EQ(texture->getPixelsHigh(), reference->getPixelsHigh());
        EXPECT_EQ(texture->hasTransparency(), reference->hasTransparency());
        for (int y = 0; y < reference->getPixelsHigh(); ++y)
            for (int x = 0; x < reference->getPixelsWide(); ++x)
                ASSERT_EQ(texture->getPixel(x, y), reference->getPixel(x, y)) << x << ", " << y;
    }
    Texture::createFromFile(names.front());  // again: noted once
    Texture::noteLoads(false);
    Texture::endPrefetch();
    // The missing file is in the expected list too: a request is noted whether or not it succeeds.
    // Reading the notes empties them, so this comparison has to come before the check for
    // emptiness.
    EXPECT_EQ(Texture::notedLoads(), asked);
    EXPECT_TRUE(Texture::notedLoads().empty()) << "handed over once";
    EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(), [](const std::string& line) {
        return line.find("missing.png") != std::string::npos;
    }));
    // After the end nothing is held ahead: a file changed since is read anew.
    ASSERT_TRUE(writePng(folder.file(names[3]), 2, 2, gradient));
    // The original p3.png was 61 x 45, so a width of 2 can come only from the rewritten file.
    EXPECT_EQ(Texture::createFromFile(names[3])->getPixelsWide(), 2);
    Assets::setRoot("");
}

// ---- Atlases ---------------------------------------------------------------------------------------------

std::string atlasJson(const std::string& frames, const std::string& format = "vantor-atlas/1",
                      const std::string& texture = "items.png") {
    // The frames text goes in unescaped between the brackets, so callers pass complete JSON
    // objects separated by commas. That also lets the bad cases insert malformed frames.
    return R"({"format": ")" + format + R"(", "texture": ")" + texture + R"(", "frames": [)" + frames + "]}";
}

// Three 10 x 8 frames side by side in a 30 x 8 texture: red, green, blue.
class AtlasTest : public RenderTest {
protected:
    // Writes the shared texture but no atlas description; tests write their own before calling
    // addAtlas, and BadAtlas may leave it out.
    void SetUp() override {
        RenderTest::SetUp();
        Assets::setRoot(folder.path());
        std::filesystem::create_directories(folder.file("popup"));
        const Color4B cells[] = {kRed, kGreen, kBlue};
        ASSERT_TRUE(
            writePng(folder.file("popup/items.png"), 30, 8, [&](int x, int) { return cells[x / 10]; }));
    }
    // Frames and textures sit in process-wide caches under the same names in each atlas test, so
    // leftovers would let a test find the frames of the one before. The base class is torn down
    // last, mirroring SetUp.
    void TearDown() override {
        SpriteFrameCache::instance().removeAllFrames();
        TextureCache::instance().removeAllTextures();
        Assets::setRoot("");
        RenderTest::TearDown();
    }

    TempFolder folder;
};

TEST_F(AtlasTest, LoadsFramesByTheNameTheCodeUses) {
    writeText(folder.file("popup/items.atlas.json"),
              atlasJson(R"({"name": "r1_1.png", "x": 0, "y": 0, "w": 10, "h": 8},
                       {"name": "r1_3.png", "x": 20, "y": 0, "w": 10, "h": 8},
                       {"name": "half.png", "x": 10, "y": 4, "w": 5, "h": 4})"));
    // The code asks by the .plist name, while the description is read from the .atlas.json file
    // beside it.
    ASSERT_TRUE(SpriteFrameCache::instance().addAtlas("popup/items.plist"));
    EXPECT_TRUE(SpriteFrameCache::instance().isAtlasLoaded("popup/items.plist"));
    EXPECT_TRUE(SpriteFrameCache::instance().addAtlas("popup/items.plist"));  // again: nothing to do

    const auto half = SpriteFrameCache::instance().getFrame("half.png");
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->getRect(), Rect(10, 4, 5, 4));
    // The atlas names its texture items.png; the cache key is that name joined to the atlas's own
    // folder.
    EXPECT_EQ(half->getTexture(), TextureCache::instance().getTexture("popup/items.png"));

    auto sprite = Sprite::createWithFrameName("r1_3.png");
    EXPECT_EQ(sprite->getContentSize(), Size(10, 8));
    sprite->setPosition({100, 100});
    scene->addChild(sprite);
    renderer->drawFrame();
    EXPECT_TRUE(near(at(100, 100), kBlue));
    // Changing the frame of a sprite already in the scene takes effect at the next drawFrame,
    // without adding it again.
    sprite->setDisplayFrameName("r1_1.png");
    renderer->drawFrame();
    EXPECT_TRUE(near(at(100, 100), kRed));
    EXPECT_EQ(sprite->getDisplayFrameName(), "r1_1.png");

    // Animate plays frames by name on a sprite.
    sprite->runAction(Animate::create({{"r1_3.png", "half.png"}, 0.1}));
    // With 0.1 seconds per frame the second one shows from 0.1 to 0.2, so 0.15 falls in its middle
    // and is not sensitive to rounding at a boundary.
    Director::instance().step(0.15);
    EXPECT_EQ(sprite->getDisplayFrameName(), "half.png");
    EXPECT_EQ(sprite->getTextureRect(), Rect(10, 4, 5, 4));

    SpriteFrameCache::instance().removeAtlas("popup/items.plist");
    EXPECT_EQ(SpriteFrameCache::instance().getFrame("r1_1.png"), nullptr);
}

// ---- Trimmed frames and textures freed with their last user
// -------------------------------------------------

// A 30 x 8 texture: at (0, 0) a 12 x 8 frame whose only picture is a 4 x 3 block at (5, 4), red
// above green (clear around it), and at (20, 0) the same block stored alone.
Color4B trimTexturePixel(int x, int y) {
    // Rows count downwards from the top here, so row 0 of the block is red and rows 1 and 2 are
    // green. Two colours make a vertical flip visible.
    const auto block = [](int, int by) { return by == 0 ? kRed : kGreen; };
    if (x >= 5 && x < 9 && y >= 4 && y < 7) return block(x - 5, y - 4);
    if (x >= 20 && x < 24 && y < 3) return block(x - 20, y);
    return {0, 0, 0, 0};
}

struct TrimCase {
    const char* name;
    float scale;
    float rotation;
};

class TrimmedFrame : public AtlasTest, public ::testing::WithParamInterface<TrimCase> {};

TEST_P(TrimmedFrame, DrawsWhereTheWholeFrameDrew) {
    // Replaces the texture from SetUp, so it has to come before the atlas is added and its frames
    // are used.
    ASSERT_TRUE(writePng(folder.file("popup/items.png"), 30, 8, trimTexturePixel));
    writeText(folder.file("popup/items.atlas.json"),
              atlasJson(R"({"name": "whole.png", "x": 0, "y": 0, "w": 12, "h": 8},
                       {"name": "trimmed.png", "x": 20, "y": 0, "w": 4, "h": 3,
                        "trimX": 5, "trimY": 4, "fullW": 12, "fullH": 8})"));
    ASSERT_TRUE(SpriteFrameCache::instance().addAtlas("popup/items.plist"));
    const auto trimmed = SpriteFrameCache::instance().getFrame("trimmed.png");
    ASSERT_NE(trimmed, nullptr);
    EXPECT_TRUE(trimmed->isTrimmed());
    // The full size, not the 4 x 3 that is stored, is what layout has to see; otherwise the centre
    // anchor would move the picture.
    EXPECT_EQ(trimmed->getOriginalSize(), Size(12, 8));

    // The same sprite drawn once with each frame: every pixel of the two frames is the same.
    auto sprite = Sprite::createWithFrameName("whole.png");
    sprite->setPosition({100, 100});
    sprite->setScale(GetParam().scale);
    sprite->setRotation(GetParam().rotation);
    scene->addChild(sprite);
    // Draws the same sprite with the named frame and copies a 100 x 100 window around it. Even at
    // scale 3 the frame is 36 x 24 and fits well inside.
    const auto frameOf = [&](const char* name) {
        sprite->setDisplayFrameName(name);
        EXPECT_EQ(sprite->getContentSize(), Size(12, 8));
        renderer->drawFrame();
        std::vector<Color4B> pixels;
        for (int y = 50; y < 150; ++y)
            for (int x = 50; x < 150; ++x)
                pixels.push_back(at(static_cast<float>(x), static_cast<float>(y)));
        return pixels;
    };
    const std::vector<Color4B> whole = frameOf("whole.png");
    const std::vector<Color4B> fromTrimmed = frameOf("trimmed.png");
    // At scale 1 the whole frame covers x 94 to 106 and y 96 to 104. The block starts 5 from the
    // left and 4 from the top, so both frames must put it at x 99 to 103 and y 97 to 100. The
    // colour counts below rule out two equally blank frames passing as equal.
    EXPECT_EQ(fromTrimmed, whole);
    // And the block is there: the frame's top row of the block is red, above the green.
    EXPECT_NE(std::count(whole.begin(), whole.end(), kRed), 0);
    EXPECT_NE(std::count(whole.begin(), whole.end(), kGreen), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrimmedFrame,
                         ::testing::Values(TrimCase{"AsItIs", 1, 0}, TrimCase{"Stretched", 3, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AtlasTest, ItsTextureIsDecodedForItsFramesAndFreedWithTheirLastSprite) {
    writeText(folder.file("popup/items.atlas.json"),
              atlasJson(R"({"name": "r1_1.png", "x": 0, "y": 0, "w": 10, "h": 8})"));
    // The byte count covers the whole process, so the test compares with this starting value
    // instead of zero.
    const size_t before = Texture::pixelBytes();
    ASSERT_TRUE(SpriteFrameCache::instance().addAtlas("popup/items.plist"));
    EXPECT_EQ(Texture::pixelBytes(), before);  // known, not decoded
    EXPECT_EQ(TextureCache::instance().getTexture("popup/items.png"), nullptr);

    auto sprite = Sprite::createWithFrameName("r1_1.png");
    sprite->setPosition({100, 100});
    scene->addChild(sprite);
    renderer->drawFrame();  // the renderer's copy, where it makes one, shares the pixels
    EXPECT_TRUE(near(at(100, 100), kRed));
    // The whole 30 x 8 texture is decoded at 4 bytes a pixel, 960 bytes, although the frame uses
    // just 10 x 8 of it.
    EXPECT_EQ(Texture::pixelBytes(), before + 30 * 8 * 4);
    EXPECT_NE(TextureCache::instance().getTexture("popup/items.png"), nullptr);

    sprite->removeFromParent();
    // Both the scene's reference and this local one have to go, and the frame has to end, before
    // the sprite is destroyed and lets go of its texture.
    sprite.reset();
    Director::instance().step(0);  // removed nodes go at the end of the frame
    EXPECT_EQ(Texture::pixelBytes(), before);
    EXPECT_EQ(TextureCache::instance().getTexture("popup/items.png"), nullptr);
    // Asked for again, the frame decodes its texture again.
    auto again = Sprite::createWithFrameName("r1_1.png");
    again->setPosition({100, 100});
    scene->addChild(again);
    renderer->drawFrame();
    EXPECT_TRUE(near(at(100, 100), kRed));
}

TEST_F(AtlasTest, APictureDrawnBySdlIsHeldOnceAndOutlivesItsRenderer) {
    // Opaque and unstretched: SDL copies it, from a texture of its own that shares the pixels.
    auto texture = solidTexture(20, 10, kBlue);
    // Taken after the texture exists, so its 800 bytes are included. A second copy made for
    // drawing would raise the count above this.
    const size_t held = Texture::pixelBytes();
    auto sprite = Sprite::createWithTexture(texture);
    sprite->setPosition({100, 100});
    scene->addChild(sprite);
    renderer->drawFrame();
    EXPECT_TRUE(near(at(100, 100), kBlue));
    EXPECT_EQ(Texture::pixelBytes(), held);
    // The renderer goes: the texture takes its pixels back, and a new renderer draws them.
    renderer.reset();
    // Reading a pixel after the renderer is gone shows that the texture's own data is still valid
    // and not tied to the renderer's copy.
    EXPECT_EQ(texture->getPixel(3, 3), kBlue);
    EXPECT_EQ(Texture::pixelBytes(), held);
    renderer = Renderer::createHeadless();
    ASSERT_NE(renderer, nullptr);
    // The sprite is still in the scene, so the new renderer draws it without any set-up of its
    // own.
    renderer->drawFrame();
    EXPECT_TRUE(near(at(100, 100), kBlue));
}

struct BadAtlasCase {
    std::string name;
    std::string json;  // written as popup/items.atlas.json; empty: no file
    friend void PrintTo(const BadAtlasCase& c, std::ostream* os) { *os << c.name; }
};

class BadAtlas : public AtlasTest, public ::testing::WithParamInterface<BadAtlasCase> {};

// An atlas is accepted as a whole or not at all: in the cases that put good.png before a bad
// frame, the good one must not be left behind. The atlas must not count as loaded either.
TEST_P(BadAtlas, AddsNoFrameAndSaysWhy) {
    const BadAtlasCase& c = GetParam();
    if (!c.json.empty()) writeText(folder.file("popup/items.atlas.json"), c.json);
    // Starts after the file is written, so the lines collected come from addAtlas and the lookups
    // that follow.
    LogLines log;
    EXPECT_FALSE(SpriteFrameCache::instance().addAtlas("popup/items.plist"));
    EXPECT_FALSE(SpriteFrameCache::instance().isAtlasLoaded("popup/items.plist"));
    EXPECT_EQ(SpriteFrameCache::instance().getFrame("good.png"), nullptr);
    EXPECT_FALSE(log.lines.empty());
}

// A frame that is valid for the 30 x 8 texture from SetUp, so a refusal is due to whatever a case
// adds or changes around it.
const std::string kGoodFrame = R"({"name": "good.png", "x": 0, "y": 0, "w": 10, "h": 8})";

// The numbers miss by a little: out.png ends at 25 + 10 = 35 in a texture 30 wide, and the trimmed
// picture ends at 3 + 10 = 13 in a frame 12 wide. A trim offset without the full size is refused
// too, since the picture could not be placed in its frame.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadAtlas,
    ::testing::Values(
        BadAtlasCase{"MissingFile", ""},
        BadAtlasCase{"NotJson", "{\"format\": \"vantor-atlas/1\", \"frames\": ["},
        BadAtlasCase{"NotAnObject", "[1, 2, 3]"},
        BadAtlasCase{"OtherFormat", atlasJson(kGoodFrame, "vantor-atlas/2")},
        BadAtlasCase{"MissingTexture", atlasJson(kGoodFrame, "vantor-atlas/1", "nothing.png")},
        BadAtlasCase{"FramesNotAnArray",
                     R"({"format": "vantor-atlas/1", "texture": "items.png", "frames": {}})"},
        BadAtlasCase{"FrameOutsideTheTexture",
                     atlasJson(kGoodFrame + R"(, {"name": "out.png", "x": 25, "y": 0, "w": 10, "h": 8})")},
        BadAtlasCase{"EmptyFrame",
                     atlasJson(kGoodFrame + R"(, {"name": "e.png", "x": 0, "y": 0, "w": 0, "h": 8})")},
        BadAtlasCase{"FrameWithoutName", atlasJson(kGoodFrame + R"(, {"x": 0, "y": 0, "w": 10, "h": 8})")},
        BadAtlasCase{"FrameWithTextCoordinates",
                     atlasJson(kGoodFrame + R"(, {"name": "t.png", "x": "0", "y": 0, "w": 10, "h": 8})")},
        BadAtlasCase{"TrimmedPictureOutsideItsFrame",
                     atlasJson(kGoodFrame + R"(, {"name": "t.png", "x": 0, "y": 0, "w": 10, "h": 8,
                               "trimX": 3, "trimY": 0, "fullW": 12, "fullH": 8})")},
        BadAtlasCase{"TrimWithoutTheWholeSize",
                     atlasJson(kGoodFrame + R"(, {"name": "t.png", "x": 0, "y": 0, "w": 10, "h": 8,
                               "trimX": 0, "trimY": 0})")}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace engine
