// Any frame sequence: the hub framer never loses or invents a byte, and hands back only texts
// whose braces balance.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "net/BraceFramer.h"

namespace {

bool balanced(std::string_view text) {
    return std::count(text.begin(), text.end(), '{') == std::count(text.begin(), text.end(), '}');
}

}  // namespace

// The input is a run of frames, each a length byte (modulo 64) and that many bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    BraceFramer framer;
    std::string fed;
    std::string out;
    for (size_t at = 0; at < input.size();) {
        const size_t length = std::min<size_t>(static_cast<uint8_t>(input[at]) % 64, input.size() - at - 1);
        const std::string_view frame = input.substr(at + 1, length);
        at += 1 + length;
        fed.append(frame);
        if (auto message = framer.push(frame)) {
            if (!balanced(*message)) std::abort();
            out += *message;
        }
    }
    if (!framer.pending().empty() && balanced(framer.pending())) std::abort();
    if (out + framer.pending() != fed) std::abort();
    return 0;
}
