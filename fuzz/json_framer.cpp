// Any frame sequence: the mini-game framer delivers after exactly the frames where parsing
// everything collected since the last delivery would succeed; it gives a text up only when no
// later frame could make it parse, or when it is unfinished past the limit, and then starts
// afresh; it never loses or invents a byte and never keeps more than the limit.
#include <rapidjson/document.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "net/JsonFramer.h"

namespace {

// The parse of the text fails before its end, or at a NUL, which ends it whatever follows.
bool cannotParseWhateverFollows(const std::string& text) {
    rapidjson::Document document;
    document.Parse(text.c_str());
    return document.HasParseError() &&
           (text.find('\0') != std::string::npos || document.GetErrorOffset() < text.size());
}

}  // namespace

// The input is a limit byte (the framer keeps at most 8 to 263 bytes), then a run of frames, each a
// length byte (modulo 32) and that many bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t limit = 8 + data[0];
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    // The reference parses recursively; keep its nesting within the fuzzer's stack.
    const bool compare = size <= 4096;
    JsonFramer framer(limit);
    std::string collected;
    std::string fed;
    std::string out;
    size_t gaveUp = 0;
    for (size_t at = 0; at < input.size();) {
        const size_t length = std::min<size_t>(static_cast<uint8_t>(input[at]) % 32, input.size() - at - 1);
        const std::string_view frame = input.substr(at + 1, length);
        at += 1 + length;
        fed.append(frame);
        const auto message = framer.push(frame);
        if (message) {
            if (!JsonFramer::parses(*message)) std::abort();
            if (framer.gaveUp() != JsonFramer::GaveUp::Nothing) std::abort();
            out += *message;
        }
        gaveUp += framer.gaveUpBytes();
        if (framer.gaveUp() == JsonFramer::GaveUp::Nothing && framer.gaveUpBytes() != 0) std::abort();
        if (framer.gaveUp() != JsonFramer::GaveUp::Nothing && !framer.pending().empty()) std::abort();
        if (framer.pending().size() > limit) std::abort();
        if (!compare) continue;
        collected.append(frame);
        rapidjson::Document document;
        document.Parse(collected.c_str());
        if (!document.HasParseError()) {
            if (!message || collected != *message) std::abort();
            collected.clear();
            continue;
        }
        if (message) std::abort();
        switch (framer.gaveUp()) {
            case JsonFramer::GaveUp::Nothing:
                if (framer.pending() != collected) std::abort();
                continue;
            case JsonFramer::GaveUp::Invalid:
                if (!cannotParseWhateverFollows(collected)) std::abort();
                break;
            case JsonFramer::GaveUp::TooLong:
                if (collected.size() <= limit) std::abort();
                break;
        }
        if (framer.gaveUpBytes() != collected.size()) std::abort();
        collected.clear();
    }
    if (out.size() + gaveUp + framer.pending().size() != fed.size()) std::abort();
    return 0;
}
