/*
 * Checks the parsing half of ScriptDriver alone, with no host and no scene: parse turns a text
 * into a list of commands, or returns false and fills in an error. One test reads a script full of
 * odd blanks, one runs a table of lines that must be refused, and one reads touches given by
 * place. The file name passed to parse is used for the start of the error message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/ScriptDriver.h"

namespace {

TEST(ScriptParse, CommandsAndTheirArgumentsAreReadAsWritten) {
    // The uneven blanks, the carriage return after "wait 1.5" and the trailing blanks are part of
    // the test; tidying them would empty several checks below.
    const std::string script =
        "# a comment\n"
        "\n"
        "   # an indented comment\n"
        "wait 1.5\r\n"
        "tap btnLogin\n"
        "  drag pageView -300 0\n"
        "type edtUser Nguyễn Văn  A \n"
        "type edtEmpty\n"
        "expect-text lblTitle  Xin chào # not a comment\n"
        "expect-visible pnlMain\n"
        "expect-hidden pnlDialog\n"
        "shot  out dir/x.png \n";
    ScriptDriver driver;
    std::string error;
    ASSERT_TRUE(driver.parse(script, "s.txt", error)) << error;
    const auto& c = driver.commands();
    ASSERT_EQ(c.size(), 9u);
    EXPECT_EQ(c[0].line, 4);
    EXPECT_EQ(c[0].verb, "wait");
    EXPECT_DOUBLE_EQ(c[0].seconds, 1.5);
    EXPECT_EQ(c[1].name, "btnLogin");
    EXPECT_EQ(c[2].name, "pageView");
    EXPECT_FLOAT_EQ(c[2].dx, -300);
    EXPECT_FLOAT_EQ(c[2].dy, 0);
    // A text is everything after the one blank that follows the name, blanks included.
    EXPECT_EQ(c[3].text, "Nguyễn Văn  A ");
    // A name with nothing after it is a valid empty text, not a missing argument.
    EXPECT_EQ(c[4].text, "");
    // Two blanks follow the name: the first separates, the second belongs to the text. A # starts
    // a comment only at the head of a line.
    EXPECT_EQ(c[5].text, " Xin chào # not a comment");
    EXPECT_EQ(c[6].verb, "expect-visible");
    EXPECT_EQ(c[7].name, "pnlDialog");
    // A file name keeps its inner blanks and loses the outer ones.
    EXPECT_EQ(c[8].text, "out dir/x.png");
    EXPECT_EQ(c[8].line, 12);
}

TEST(ScriptParse, ALineOutsideTheLanguageIsRefusedWithItsNumberBeforeAnythingRuns) {
    // A line to refuse and a piece of the message it must give; an argument too many is quoted in
    // that message.
    struct Case {
        const char* line;
        const char* says;
    } cases[] = {
        {"tapp btnLogin", "unknown command \"tapp\""},
        {"Wait 1", "unknown command \"Wait\""},
        {"wait", "wait needs a number of seconds"},
        {"wait soon", "not \"soon\""},
        {"wait -1", "wait needs a number of seconds"},
        {"wait 1 2", "not \"2\""},
        {"wait inf", "wait needs a number of seconds"},
        {"wait-for", "wait-for needs the name of a widget and the most seconds"},
        {"wait-for pnlResult", "wait-for needs the name of a widget and the most seconds"},
        {"wait-for pnlResult soon", "wait-for needs the name of a widget and the most seconds"},
        {"wait-for pnlResult 5 6", "not \"6\""},
        {"tap", "tap needs the name of a widget"},
        {"tap btnA btnB", "not \"btnB\""},
        {"drag pageView 10", "drag NAME DX DY"},
        {"drag pageView ten 0", "drag NAME DX DY"},
        {"type", "type needs the name of a widget"},
        {"expect-text", "expect-text needs the name of a widget"},
        {"expect-hidden", "expect-hidden needs the name"},
        {"shot", "shot needs the name of a PNG file"},
        {"shot   ", "shot needs the name of a PNG file"},
        {"tap-at 10", "tap-at X Y"},
        {"tap-at btnLogin", "tap-at X Y"},
        {"tap-at 10 20 30", "not \"30\""},
        {"drag-at 10 20 30", "drag-at X Y DX DY"},
        {"drag-at 10 20 30 40 50", "not \"50\""},
    };
    for (const auto& c : cases) {
        ScriptDriver driver;
        std::string error;
        // The bad line stands third, after a good command and a comment, so the number in the
        // message must count both. The good line after it must not rescue the script.
        EXPECT_FALSE(driver.parse(std::string("wait 0\n# fine\n") + c.line + "\nwait 0\n", "s.txt", error))
            << c.line;
        // rfind with position 0 can match only at the start, so this tests the prefix of the
        // message.
        EXPECT_EQ(error.rfind("s.txt:3: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.line << " -> " << error;
    }
}

TEST(ScriptParse, PlacesOfTouchesByPlaceAreReadInDesignUnits) {
    ScriptDriver driver;
    std::string error;
    // For drag-at the first pair is the starting place and the second the offset, which may be
    // negative. Fractions are kept.
    ASSERT_TRUE(driver.parse("tap-at 1084 614.5\ndrag-at 900 300 -200 0.5\n", "s.txt", error)) << error;
    const auto& c = driver.commands();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].verb, "tap-at");
    EXPECT_FLOAT_EQ(c[0].x, 1084);
    EXPECT_FLOAT_EQ(c[0].y, 614.5f);
    EXPECT_EQ(c[1].verb, "drag-at");
    EXPECT_FLOAT_EQ(c[1].x, 900);
    EXPECT_FLOAT_EQ(c[1].y, 300);
    EXPECT_FLOAT_EQ(c[1].dx, -200);
    EXPECT_FLOAT_EQ(c[1].dy, 0.5f);
}

}  // namespace
