// Any slot reply: the spin result read out of it holds at most one symbol per cell of the grid,
// whatever shape the reply has, read as the slot screen reads its messages and replies.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "net/JsonReader.h"
#include "slot/SlotSession.h"
#include "slot/SpinResult.h"

namespace {

void check(const rapidjson::Value& object) {
    const SpinResult result = SpinResult::read(object);
    if (result.slotsData.size() > static_cast<size_t>(SlotSession::kCells)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const rapidjson::Document document =
        JsonReader::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (document.HasParseError()) return 0;
    // A try-play reply is the result itself; a hub message carries it as its first argument.
    check(document);
    for (const JsonReader argument : JsonReader(document).member("A").elements())
        check(*argument.value());
    return 0;
}
