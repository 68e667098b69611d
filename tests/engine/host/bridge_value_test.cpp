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
    EXPECT_NE(BridgeValue(0), BridgeValue(false));
}

}  // namespace
}  // namespace engine
