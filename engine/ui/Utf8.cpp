/*
 * Cleans, counts and cuts UTF-8 text by code points. sanitize() checks each sequence in full; the
 * others only tell continuation bytes from the rest, so their results are exact for well-formed
 * text. The cutting functions return views into the caller's text, which must outlive them.
 */
#include "engine/ui/Utf8.h"

#include <cstdint>

namespace engine::ui::utf8 {
namespace {

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed sequence at `at`, or 0 when the byte there does not begin one.
size_t sequenceLength(std::string_view text, size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return 1;
    size_t length = 0;
    uint32_t value = 0;
    uint32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, smallest = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text.
    if (at + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[at + i]);
        if (!isContinuation(byte)) return 0;
        value = (value << 6) | (byte & 0x3F);
    }
    // Refuses overlong forms, surrogates and values past the Unicode range. C0 AF gives 0x2F,
    // below the 0x80 that two bytes must reach; E2 82 AC gives 0x20AC and passes.
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

std::string sanitize(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const size_t length = sequenceLength(text, at);
        if (length == 0) {
            // Skips one byte only, so a good character right after a broken lead byte is kept.
            ++at;
            continue;
        }
        clean.append(text.substr(at, length));
        at += length;
    }
    return clean;
}

size_t length(std::string_view text) {
    size_t count = 0;
    for (const char c : text) {
        if (!isContinuation(static_cast<unsigned char>(c))) ++count;
    }
    return count;
}

std::string_view prefix(std::string_view text, size_t count) {
    size_t seen = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        if (isContinuation(static_cast<unsigned char>(text[at]))) continue;
        // The start of character number `count` ends the prefix: for C3 A9 61 and a count of 1
        // that is byte 2, so both bytes of the first character stay.
        if (seen == count) return text.substr(0, at);
        ++seen;
    }
    return text;
}

std::string_view dropLast(std::string_view text) {
    size_t end = text.size();
    while (end > 0 && isContinuation(static_cast<unsigned char>(text[end - 1]))) {
        --end;
    }
    // `end` is now just past the lead byte, which goes too; it is 0 for empty text.
    return text.substr(0, end == 0 ? 0 : end - 1);
}

}  // namespace engine::ui::utf8
