// The dev server's readers of what clients send: JSON texts and bodies, and hub invocations.
#include <gtest/gtest.h>

#include <string>

#include "devserver/HubServer.h"
#include "devserver/Json.h"
#include "devserver/Portal.h"

namespace {

// The raw literals hand their backslash escapes to the parser untouched, while the ordinary ones
// put the bytes themselves into the text. The doubled backslash row shows that a check on the
// characters alone, without following escapes, would refuse a good text.
TEST(JsonReading, TextsThatDecodeToInvalidUtf8AreRefused) {
    struct Case {
        const char* what;
        const char* text;
        bool parses;
    };
    const Case cases[] = {
        {"a low surrogate alone", R"("\uDD1e")", false},
        {"a low surrogate alone in a name", R"({"\uDC00":1})", false},
        {"a low surrogate alone deep inside", R"([[{"a":["x\uDFFFy"]}]])", false},
        {"a high surrogate alone", R"("\uD83D")", false},
        {"raw surrogate bytes", "\"\xED\xB4\x9E\"", false},
        {"a surrogate pair", R"("\uD83D\uDE00")", true},
        {"an escaped backslash before the letters", R"("\\uDD1e")", true},
        {"text around a three-byte letter", "\"\xE1\xBB\x87\\u1ec7\"", true},
        {"no strings at all", "[1,2.5,null]", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(devserver::parseJson(c.text).has_value(), c.parses) << c.what;
}

// The repair tracks where a number begins: -007 keeps its sign and becomes -7, 0.5 keeps the zero
// its point needs, and 10.05 has its zeros inside. Strings pass unchanged, even beyond an escaped
// quote.
TEST(JsonReading, LeadingZerosGoOnlyWhereTheyStartANumber) {
    struct Case {
        const char* body;
        const char* repaired;
    };
    const Case cases[] = {
        {R"({"pr":028708})", R"({"pr":28708})"},
        {"[0,01,-007,0.5]", "[0,1,-7,0.5]"},
        {"888.0000038", "888.0000038"},
        {"[10.05,100]", "[10.05,100]"},
        {R"({"s":"0123","t":"a\"01"})", R"({"s":"0123","t":"a\"01"})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(devserver::withoutLeadingZeros(c.body), c.repaired) << c.body;
}

// A field of the wrong type is left out without losing the invocation: with "I" at 1.5 the id is
// empty, yet the hub is still read. Only invalid JSON or a top level that is no object refuses the
// whole text.
TEST(HubInvocationReading, TheFieldsAreReadByTheirTypes) {
    struct Case {
        const char* text;
        bool read;
        const char* hub;     // "" when none
        const char* method;  // "" when none
        const char* id;
        bool arguments;
    };
    const Case cases[] = {
        {R"({"H":"gameHub","M":"Spin","A":[1,"x"],"I":"7"})", true, "gameHub", "Spin", "7", true},
        {R"({"H":"gameHub","M":"Spin","A":[],"I":12})", true, "gameHub", "Spin", "12", true},
        {R"({"H":"gameHub","M":"Spin","A":{},"I":1.5})", true, "gameHub", "Spin", "", false},
        {R"({"H":5,"M":["Spin"]})", true, "", "", "", false},
        {R"([{"H":"gameHub"}])", false, "", "", "", false},
        {R"({"H":"gameHub","M":"Spin","A":[],"I":"\uDD1e"})", false, "", "", "", false},
        {R"({"H":"gameHub",)", false, "", "", "", false},
    };
    for (const auto& c : cases) {
        const auto invocation = devserver::parseHubInvocation(c.text);
        ASSERT_EQ(invocation.has_value(), c.read) << c.text;
        // A refused text was expected here, so there is nothing to dereference below.
        if (!invocation) continue;
        EXPECT_EQ(invocation->hub.value_or(""), c.hub) << c.text;
        EXPECT_EQ(invocation->method.value_or(""), c.method) << c.text;
        EXPECT_EQ(invocation->id, c.id) << c.text;
        // The pointer is null both for an "A" that is no array and for a missing one.
        EXPECT_EQ(invocation->arguments() != nullptr, c.arguments) << c.text;
    }
}

}  // namespace
