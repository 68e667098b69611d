// Any frame sequence: the hub framer hands back, in order, exactly the texts of the stream
// (nothing lost, nothing invented, only blanks between texts left out); each object text is one
// whole top-level value by a plain reading of its strings and escapes, each other text holds no
// opening bracket, and what stays pending is an unfinished object.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "net/BraceFramer.h"

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

bool opens(char c) {
    return c == '{' || c == '[';
}

// Where the nesting of `text` first returns to zero, byte by byte; npos when it never does.
size_t endOfValue(std::string_view text) {
    size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (escaped) {
            escaped = false;
        } else if (inString) {
            escaped = c == '\\';
            inString = c != '"';
        } else if (c == '"') {
            inString = true;
        } else if (opens(c)) {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (--depth == 0) return i;
        }
    }
    return std::string_view::npos;
}

void check(std::string_view text) {
    if (text.empty() || isBlank(text.front()) || isBlank(text.back())) std::abort();
    if (opens(text.front())) {
        if (endOfValue(text) != text.size() - 1) std::abort();
    } else if (text.find_first_of("{[") != std::string_view::npos) {
        std::abort();
    }
}

}  // namespace

// The input is a run of frames, each a length byte (modulo 64) and that many bytes; a byte with
// its top bit set stands for one of the bytes that matter to the framer, so that strings, escapes
// and nesting come up often.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static constexpr char kMeaningful[] = "{}[]\"\\ \nax";
    BraceFramer framer;
    std::string fed;
    std::vector<std::string> out;
    for (size_t at = 0; at < size;) {
        const size_t length = std::min<size_t>(data[at] % 64, size - at - 1);
        std::string frame;
        for (size_t i = at + 1; i < at + 1 + length; ++i)
            frame +=
                data[i] & 0x80 ? kMeaningful[data[i] % (sizeof kMeaningful - 1)] : static_cast<char>(data[i]);
        at += 1 + length;
        fed += frame;
        for (const std::string_view message : framer.push(frame)) {
            check(message);
            out.emplace_back(message);
        }
    }
    // The stream is the texts in order with blanks between them, then the pending text.
    size_t p = 0;
    for (const std::string& message : out) {
        while (p < fed.size() && isBlank(fed[p]))
            ++p;
        if (fed.compare(p, message.size(), message) != 0) std::abort();
        p += message.size();
    }
    while (p < fed.size() && isBlank(fed[p]))
        ++p;
    const std::string& pending = framer.pending();
    if (fed.compare(p, std::string::npos, pending) != 0) std::abort();
    if (!pending.empty() && (!opens(pending.front()) || endOfValue(pending) != std::string_view::npos))
        std::abort();
    return 0;
}
