// Decoding what was encoded gives back the bytes, whatever they are.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/Encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = base64_encode(data, size);
    if (text.size() != (size + 2) / 3 * 4) std::abort();
    if (base64_decode(text) != std::string(reinterpret_cast<const char*>(data), size)) std::abort();
    return 0;
}
