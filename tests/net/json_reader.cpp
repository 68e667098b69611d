#include "net/JsonReader.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

struct Reads {
    std::string member;  // the value of "v" as JSON; empty: no such member
    std::string text;
    int int32;
    int64_t int64;
    bool flag;
    double number;
    std::optional<int> decimal;
};

std::ostream& operator<<(std::ostream& out, const Reads& reads) {
    return out << (reads.member.empty() ? "(missing)" : reads.member);
}

class JsonReaderReads : public ::testing::TestWithParam<Reads> {};

TEST_P(JsonReaderReads, EachTypeReadsAsItselfOrAsNothing) {
    const Reads& expected = GetParam();
    std::string text = "{";
    if (!expected.member.empty()) text.append("\"v\":").append(expected.member);
    text += '}';
    const rapidjson::Document document = JsonReader::parse(text);
    ASSERT_FALSE(document.HasParseError()) << text;
    const JsonReader value = JsonReader(document).member("v");
    EXPECT_EQ(value.present(), !expected.member.empty());
    EXPECT_EQ(value.text(), expected.text);
    EXPECT_EQ(value.int32(), expected.int32);
    EXPECT_EQ(value.int64(), expected.int64);
    EXPECT_EQ(value.flag(), expected.flag);
    EXPECT_EQ(value.number(), expected.number);
    EXPECT_EQ(value.int32OrDecimal(), expected.decimal);
}

constexpr std::nullopt_t kNone = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Values, JsonReaderReads,
    ::testing::Values(
        // member              text         int32     int64                 flag   number    decimal
        Reads{"", "", 0, 0, false, 0, kNone},  // missing
        Reads{"null", "", 0, 0, false, 0, kNone}, Reads{"true", "", 0, 0, true, 0, kNone},
        Reads{"false", "", 0, 0, false, 0, kNone}, Reads{"{}", "", 0, 0, false, 0, kNone},
        Reads{"[7]", "", 0, 0, false, 0, kNone}, Reads{R"({"v":7})", "", 0, 0, false, 0, kNone},
        // Texts: whole, NULs included; a decimal text is a number only for the decimal read.
        Reads{R"("abc")", "abc", 0, 0, false, 0, kNone}, Reads{R"("")", "", 0, 0, false, 0, kNone},
        Reads{R"("a\u0000b")", "a\0b"s, 0, 0, false, 0, kNone}, Reads{R"("42")", "42", 0, 0, false, 0, 42},
        Reads{R"("-7")", "-7", 0, 0, false, 0, -7}, Reads{R"("+7")", "+7", 0, 0, false, 0, kNone},
        Reads{R"(" 7")", " 7", 0, 0, false, 0, kNone}, Reads{R"("7 ")", "7 ", 0, 0, false, 0, kNone},
        Reads{R"("7x")", "7x", 0, 0, false, 0, kNone}, Reads{R"("1.0")", "1.0", 0, 0, false, 0, kNone},
        Reads{R"("2147483647")", "2147483647", 0, 0, false, 0, INT_MAX},
        Reads{R"("2147483648")", "2147483648", 0, 0, false, 0, kNone},
        Reads{R"("-2147483648")", "-2147483648", 0, 0, false, 0, INT_MIN},
        // 32-bit limits.
        Reads{"0", "", 0, 0, false, 0, 0}, Reads{"-1", "", -1, -1, false, -1, -1},
        Reads{"2147483647", "", INT_MAX, INT_MAX, false, INT_MAX, INT_MAX},
        Reads{"2147483648", "", 0, 2147483648LL, false, 2147483648.0, kNone},
        Reads{"-2147483648", "", INT_MIN, INT_MIN, false, INT_MIN, INT_MIN},
        Reads{"-2147483649", "", 0, -2147483649LL, false, -2147483649.0, kNone},
        // 64-bit limits: an unsigned number above the largest signed one is no 64-bit number.
        Reads{"9223372036854775807", "", 0, INT64_MAX, false, 9223372036854775807.0, kNone},
        Reads{"-9223372036854775808", "", 0, INT64_MIN, false, -9223372036854775808.0, kNone},
        Reads{"9223372036854775808", "", 0, 0, false, 9223372036854775808.0, kNone},
        Reads{"18446744073709551615", "", 0, 0, false, 18446744073709551615.0, kNone},
        // Beyond 64 bits, fractions and exponents are doubles: only the double read takes them.
        Reads{"18446744073709551616", "", 0, 0, false, 18446744073709551616.0, kNone},
        Reads{"1.5", "", 0, 0, false, 1.5, kNone}, Reads{"1.0", "", 0, 0, false, 1.0, kNone},
        Reads{"-0.25", "", 0, 0, false, -0.25, kNone}, Reads{"1e2", "", 0, 0, false, 100, kNone}));

// A document to walk: members of objects, elements of arrays, and every wrong step on the way.
const char* const kNested = R"({
    "data": {"list": [1, "two", {"three": 3}, [4], null], "empty": [], "id": 9},
    "a\u0000b": "with a NUL",
    "a": "without"
})";

TEST(JsonReader, StepsIntoObjectsAndArraysAndEveryWrongStepReadsNothing) {
    const rapidjson::Document document = JsonReader::parse(kNested);
    ASSERT_FALSE(document.HasParseError());
    const JsonReader root(document);
    const JsonReader list = root.member("data").member("list");

    EXPECT_EQ(root.member("data").member("id").int32(), 9);
    EXPECT_EQ(list.element(0).int32(), 1);
    EXPECT_EQ(list.element(1).text(), "two");
    EXPECT_EQ(list.element(2).member("three").int32(), 3);
    EXPECT_EQ(list.element(3).element(0).int32(), 4);
    EXPECT_TRUE(list.element(4).present());  // a null is there, and reads as nothing
    EXPECT_TRUE(list.isArray());
    EXPECT_TRUE(root.member("data").isObject());
    EXPECT_TRUE(list.element(1).isText());

    const std::vector<JsonReader> absent = {
        JsonReader(),
        JsonReader(nullptr),
        root.member("nothing"),
        root.member("nothing").member("deeper"),
        root.member("data").member("id").member("x"),  // a member of a number
        list.member("0"),                              // a member of an array
        list.element(5),                               // past the end
        list.element(SIZE_MAX),
        root.element(0),                   // an element of an object
        list.element(1).element(0),        // an element of a text
        root.member("data").member("ID"),  // names are compared exactly
        root.member("a\0"s),               // and whole
    };
    for (size_t i = 0; i < absent.size(); ++i) {
        SCOPED_TRACE(i);
        const JsonReader& value = absent[i];
        EXPECT_FALSE(value.present());
        EXPECT_EQ(value.value(), nullptr);
        EXPECT_FALSE(value.isObject() || value.isArray() || value.isText() || value.flag());
        EXPECT_EQ(value.text(), "");
        EXPECT_EQ(value.int32(), 0);
        EXPECT_EQ(value.int64(), 0);
        EXPECT_EQ(value.number(), 0);
        EXPECT_EQ(value.int32OrDecimal(), std::nullopt);
        EXPECT_TRUE(value.elements().empty());
    }

    // A key that holds a NUL names its own member, not the one its first part names.
    EXPECT_EQ(root.member("a\0b"s).text(), "with a NUL");
    EXPECT_EQ(root.member(std::string("a")).text(), "without");
}

TEST(JsonReader, IteratesTheElementsOfAnArrayOnly) {
    const rapidjson::Document document = JsonReader::parse(kNested);
    const JsonReader data = JsonReader(document).member("data");
    std::vector<std::string> seen;
    for (const JsonReader element : data.member("list").elements())
        seen.push_back(element.isText() ? element.text() : std::to_string(element.int32()));
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "two", "0", "0", "0"}));
    EXPECT_EQ(data.member("list").elements().size(), 5u);

    for (const JsonReader notAnArray : {data.member("empty"), data, data.member("id"), data.member("none")}) {
        EXPECT_TRUE(notAnArray.elements().empty());
        EXPECT_EQ(notAnArray.elements().size(), 0u);
        EXPECT_EQ(notAnArray.elements().begin(), notAnArray.elements().end());
    }
}

TEST(JsonReader, ParsesADeeplyNestedDocumentWithoutExhaustingTheStack) {
    // Far deeper than a parse that recurses could go on a thread's stack.
    constexpr size_t kDepth = 1'000'000;
    const std::string arrays = std::string(kDepth, '[') + std::string(kDepth, ']');
    const rapidjson::Document deep = JsonReader::parse(arrays);
    ASSERT_FALSE(deep.HasParseError());
    JsonReader value(deep);
    size_t depth = 0;
    while (value.isArray()) {
        value = value.element(0);
        ++depth;
    }
    EXPECT_EQ(depth, kDepth);

    std::string objects;
    for (size_t i = 0; i < kDepth; ++i)
        objects += R"({"k":)";
    objects += '7';
    objects.append(kDepth, '}');
    EXPECT_FALSE(JsonReader::parse(objects).HasParseError());
    // Unbalanced, it fails as any other text that is not JSON.
    EXPECT_TRUE(JsonReader::parse(std::string(kDepth, '[')).HasParseError());
    EXPECT_TRUE(JsonReader::parse(std::string(kDepth, '[') + '}').HasParseError());
}

TEST(JsonReader, ATextThatIsNotOneJsonDocumentIsAParseError) {
    for (const std::string& text : {""s, " "s, "{"s, "}"s, "abc"s, "{} {}"s, "{}x"s, "[1,]"s, R"({"a":})"s,
                                    R"({a:1})"s, "'a'"s, "01"s, "NaN"s, R"("unterminated)"s, "\xff"s}) {
        SCOPED_TRACE(text);
        const rapidjson::Document document = JsonReader::parse(text);
        EXPECT_TRUE(document.HasParseError());
        // What a failed parse leaves reads as nothing.
        EXPECT_EQ(JsonReader(document).member("a").int32(), 0);
        EXPECT_TRUE(JsonReader(document).elements().empty());
    }
    // Each top-level kind parses, with blanks around it.
    for (const std::string& text : {"{}"s, "[]"s, "0"s, " \"a\" "s, "\ttrue\n"s, "null"s})
        EXPECT_FALSE(JsonReader::parse(text).HasParseError()) << text;
}

}  // namespace
