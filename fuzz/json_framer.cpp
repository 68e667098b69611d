// Any frame sequence: the mini-game framer never loses or invents a byte, and delivers after
// exactly the frames where parsing everything collected would succeed.
#include <rapidjson/document.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "net/JsonFramer.h"

// The input is a run of frames, each a length byte (modulo 32) and that many bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The reference parses recursively; keep its nesting within the fuzzer's stack.
    const bool compare = size <= 4096;
    JsonFramer framer;
    std::string naive;
    std::string fed;
    std::string out;
    for (size_t at = 0; at < input.size();) {
        const size_t length = std::min<size_t>(static_cast<uint8_t>(input[at]) % 32, input.size() - at - 1);
        const std::string_view frame = input.substr(at + 1, length);
        at += 1 + length;
        fed.append(frame);
        const auto message = framer.push(frame);
        if (message) {
            if (!JsonFramer::parses(*message)) std::abort();
            out += *message;
        }
        if (!compare) continue;
        naive.append(frame);
        rapidjson::Document document;
        document.Parse(naive.c_str());
        const bool naiveDelivers = !document.HasParseError();
        if (naiveDelivers != message.has_value()) std::abort();
        if (naiveDelivers) {
            if (naive != *message) std::abort();
            naive.clear();
        }
    }
    if (out + framer.pending() != fed) std::abort();
    return 0;
}
