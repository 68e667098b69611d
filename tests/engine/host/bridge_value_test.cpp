/*
 * Checks a value that holds one of four kinds: text, 64-bit integer, bool or nested map. Tables of
 * cases build values by implicit conversion and read them back through the accessors, so a wrong
 * choice of kind shows up as well as wrong content. Reading a value as a kind it doesn't hold
 * gives that kind's empty value, and equality needs both kind and content to match.
 */
#include "engine/host/BridgeValue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace engine {
namespace {

TEST(BridgeValue, HoldsTheKindItWasMadeFromAndReadsOtherKindsAsEmpty) {
    struct Case {
        BridgeValue value;
        const char* kind;
        std::string text;
        int64_t integer;
        bool boolean;
        std::string described;
    } cases[] = {
        // A string literal stays a text (a plain variant would make it a bool).
        {"9029", "text", "9029", 0, false, "\"9029\""},
        {std::string("Tavo Vip"), "text", "Tavo Vip", 0, false, "\"Tavo Vip\""},
        {BridgeValue(), "text", "", 0, false, "\"\""},
        {0, "integer", "", 0, false, "0"},
        {int64_t{-9000000000}, "integer", "", -9000000000, false, "-9000000000"},
        {7u, "integer", "", 7, false, "7"},
        {true, "bool", "", 0, true, "true"},
        {false, "bool", "", 0, false, "false"},
        // One log line, whatever the text holds.
        {"a\"b\\c\nd\x01", "text", "a\"b\\c\nd\x01", 0, false, "\"a\\\"b\\\\c\\nd\\x01\""},
    };
    for (const auto& c : cases) {
        // Whatever is neither text nor integer is called "bool" here, which is enough because this
        // table holds no map.
        const std::string kind = c.value.isText() ? "text" : c.value.isInteger() ? "integer" : "bool";
        EXPECT_EQ(kind, c.kind) << c.described;
        EXPECT_EQ(c.value.text(), c.text) << c.described;
        EXPECT_EQ(c.value.integer(), c.integer) << c.described;
        EXPECT_EQ(c.value.boolean(), c.boolean) << c.described;
        EXPECT_EQ(c.value.describe(), c.described);
    }
}

TEST(BridgeValue, SameContentOfADifferentKindIsNotEqual) {
    EXPECT_EQ(BridgeValue("1"), BridgeValue(std::string("1")));
    EXPECT_NE(BridgeValue("1"), BridgeValue(1));
    EXPECT_NE(BridgeValue(1), BridgeValue(true));
    // 0 and false, like 1 and true above, are equal in plain C++, so the comparison has to look at
    // the kind too.
    EXPECT_NE(BridgeValue(0), BridgeValue(false));
}

TEST(BridgeValue, ANestedMapReadsByKeyComparesByContentAndDescribesItsValues) {
    const BridgeValue receipt(BridgeValues{{"orderId", "GPA.1"}, {"amount", 20000}, {"acked", false}});
    EXPECT_TRUE(receipt.isMap());
    EXPECT_FALSE(receipt.isText() || receipt.isInteger() || receipt.isBool());
    EXPECT_EQ(valueOf(receipt.map(), "amount").integer(), 20000);
    EXPECT_EQ(receipt.text(), "");
    // The entries come out in key order (acked, amount, orderId), not in the order they were given
    // above.
    EXPECT_EQ(receipt.describe(), "{acked: false, amount: 20000, orderId: \"GPA.1\"}");
    EXPECT_EQ(BridgeValue(BridgeValues{{"inner", BridgeValues{{"x", 1}}}}).describe(), "{inner: {x: 1}}");
    EXPECT_EQ(BridgeValue(BridgeValues{}).describe(), "{}");

    struct Case {
        BridgeValue left, right;
        bool equal;
    } cases[] = {
        {BridgeValues{{"a", 1}}, BridgeValues{{"a", 1}}, true},
        {BridgeValues{{"a", 1}}, BridgeValues{{"a", 2}}, false},
        {BridgeValues{{"a", 1}}, BridgeValues{{"b", 1}}, false},
        {BridgeValues{}, BridgeValues{}, true},
        {BridgeValues{}, "", false},
        {BridgeValues{{"a", BridgeValues{{"b", true}}}}, BridgeValues{{"a", BridgeValues{{"b", true}}}},
         true},
        {BridgeValues{{"a", BridgeValues{{"b", true}}}}, BridgeValues{{"a", BridgeValues{{"b", 1}}}}, false},
    };
    // Kinds count at depth too: {a: {b: true}} differs from {a: {b: 1}}, and an empty map differs
    // from an empty text.
    for (const auto& c : cases)
        EXPECT_EQ(c.left == c.right, c.equal) << c.left.describe() << " vs " << c.right.describe();
    // Another kind read as a map is the empty one.
    EXPECT_TRUE(BridgeValue(7).map().empty());
}

}  // namespace
}  // namespace engine
