// Any text decodes without fault, to exactly the length its valid prefix promises.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/Encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string bytes = base64_decode(text);

    size_t valid = text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    if (valid == std::string::npos) valid = text.size();
    const size_t tail = valid % 4;
    if (bytes.size() != valid / 4 * 3 + (tail > 1 ? tail - 1 : 0)) std::abort();

    // Whole groups re-encode to the characters they came from.
    const size_t whole = valid / 4 * 4;
    const std::string again =
        base64_encode(reinterpret_cast<const unsigned char*>(bytes.data()), whole / 4 * 3);
    if (again != text.substr(0, whole)) std::abort();
    return 0;
}
