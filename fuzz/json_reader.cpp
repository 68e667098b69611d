// Any text: the reader's parse never faults, however deep the nesting, and where a recursive parse
// is safe it gives the same document. Every read of every value of it agrees with the others: a
// number reads the same in each width that holds it, and what the decimal read takes from a text
// is a text of digits.
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "net/JsonReader.h"

namespace {

// Far below what a recursive parse may use of a fuzzing thread's stack.
constexpr size_t kRecursiveDepth = 200;

size_t nesting(std::string_view text) {
    size_t depth = 0;
    size_t deepest = 0;
    for (const char c : text) {
        if (c == '[' || c == '{') deepest = std::max(deepest, ++depth);
        if ((c == ']' || c == '}') && depth > 0) --depth;
    }
    return deepest;
}

void require(bool condition) {
    if (!condition) std::abort();
}

bool isDecimalText(const std::string& text) {
    const size_t first = !text.empty() && text[0] == '-' ? 1 : 0;
    if (first == text.size()) return false;
    for (size_t i = first; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

void checkReads(const JsonReader& value) {
    if (const int number = value.int32(); number != 0) {
        require(value.int64() == number);
        require(value.number() == number);
    }
    if (const int64_t number = value.int64(); number != 0)
        require(value.number() == static_cast<double>(number));
    if (!value.text().empty()) require(value.isText());
    if (value.flag()) require(value.value()->IsTrue());
    if (const auto decimal = value.int32OrDecimal()) {
        if (value.isText()) {
            require(isDecimalText(value.text()));
        } else {
            require(*decimal == value.int32() && value.value()->IsInt());
        }
    }
    require(value.member("").present() == (value.isObject() && value.value()->HasMember("")));
}

std::string written(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Iterative, as the parse: a walk that recursed would fail where the reader does not.
void walk(const rapidjson::Value& root) {
    std::vector<const rapidjson::Value*> pending{&root};
    while (!pending.empty()) {
        const JsonReader value(pending.back());
        pending.pop_back();
        checkReads(value);
        if (value.isArray()) {
            const rapidjson::Value& array = *value.value();
            require(value.elements().size() == array.Size());
            require(!value.element(array.Size()).present());
            size_t index = 0;
            for (const JsonReader element : value.elements()) {
                require(element.value() == value.element(index).value());
                require(element.value() == &array[static_cast<rapidjson::SizeType>(index)]);
                pending.push_back(element.value());
                ++index;
            }
        } else if (value.isObject()) {
            require(value.elements().empty());
            for (const auto& member : value.value()->GetObject()) {
                const std::string_view key(member.name.GetString(), member.name.GetStringLength());
                // The first member of that name, found by its whole name.
                require(value.member(key).value() == &value.value()->FindMember(member.name)->value);
                pending.push_back(&member.value);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const rapidjson::Document document = JsonReader::parse(text);
    if (nesting(text) <= kRecursiveDepth) {
        rapidjson::Document recursive;
        recursive.Parse(text.data(), text.size());
        require(recursive.HasParseError() == document.HasParseError());
        // Only whether it parses: the two may name the fault of a broken text differently.
        if (!document.HasParseError()) require(written(recursive) == written(document));
    }
    if (document.HasParseError()) return 0;
    walk(document);
    return 0;
}
