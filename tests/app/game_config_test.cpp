// The configuration document taken from its text and read by key path.
#include <gtest/gtest.h>

#include <string>

#include "app/GameConfig.h"
#include "app/Session.h"

namespace {

// The loaded document and g_cpID are globals, so they are reset on both sides of a test.
class GameConfigTest : public testing::Test {
protected:
    void SetUp() override { resetSessionState(); }
    void TearDown() override { resetSessionState(); }
};

TEST_F(GameConfigTest, ADocumentThatIsNotJsonLeavesTheOneBefore) {
    // Selects the "17" entry under verInfo, which is where channelNumber finds the 11.
    g_cpID = "17";
    ASSERT_TRUE(config::load(R"({"portal":"http://p","verInfo":{"android":{"17":{"ver":11}}}})"));
    EXPECT_EQ(config::text({"portal"}), "http://p");
    EXPECT_EQ(config::channelNumber("ver"), 11);
    // Empty, cut off, plain text, and two documents in a row: the last shows that text after a
    // complete object is refused too.
    for (const char* text : {"", "{\"portal\":", "Hệ thống bảo trì", "{} {}"}) {
        EXPECT_FALSE(config::load(text)) << text;
        EXPECT_EQ(config::text({"portal"}), "http://p") << text;
        EXPECT_EQ(config::channelNumber("ver"), 11) << text;
    }
}

TEST_F(GameConfigTest, EachDocumentTakenReplacesTheMemoryOfTheOneBefore) {
    const std::string document = R"({"portal":")" + std::string(100'000, 'p') + R"("})";
    ASSERT_TRUE(config::load(document));
    // The size after the first load is the baseline. Each round adds one good load and one that
    // fails inside the long string, so memory kept from either would show as growth.
    const size_t held = g_rpDocumentInfo.GetAllocator().Size();
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(config::load(document));
        EXPECT_FALSE(config::load(document.substr(0, 5000)));
    }
    EXPECT_EQ(g_rpDocumentInfo.GetAllocator().Size(), held);
}

// The document comes over plain HTTP; however deep it nests, reading it must not end the program.
TEST_F(GameConfigTest, ADeeplyNestedDocumentIsReadWithoutExhaustingTheStack) {
    // A million levels would overflow the stack of a parser that recurses once per level.
    constexpr size_t kDepth = 1'000'000;
    const std::string nested =
        R"({"portal":"http://p","x":)" + std::string(kDepth, '[') + std::string(kDepth, ']') + "}";
    ASSERT_TRUE(config::load(nested));
    EXPECT_EQ(config::text({"portal"}), "http://p");
    // "x" holds an array, so a path that goes on through it yields an empty string.
    EXPECT_EQ(config::text({"x", "y"}), "");
    // The unclosed form makes the parse fail at full depth, which covers the cleanup after an
    // error as well.
    EXPECT_FALSE(config::load(std::string(kDepth, '[')));
}

}  // namespace
