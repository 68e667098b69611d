// Any configuration text: taking it as the configuration document and reading every key the
// program reads never faults, and a text that is not JSON leaves the document as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/GameConfig.h"
#include "app/Session.h"

namespace {

void readEveryKey() {
    for (const char* key : {"portal", "captcha", "lm", "register", "accInfo", "changePass", "fbEvent",
                            "jackPot", "loginFB", "news", "notify", "updateFullName"})
        config::text({key});
    config::text({"signalr", "url"});
    config::text({"signalr", "hub"});
    config::text({"url", "android"});
    config::flag({"signalr", "url"});
    config::number({"verInfo", "android"});
    // The channel of the build is read from a file; any id may meet any document.
    for (const char* channel : {"1", "2", "", "ver"}) {
        g_cpID = channel;
        config::channelNumber("ver");
        config::channelText("fbId");
        config::channelText("idGA");
        config::channelText("market");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    config::load(R"({"portal":"http://before"})");
    if (!config::load(text)) {
        if (config::text({"portal"}) != "http://before") std::abort();
        return 0;
    }
    readEveryKey();
    return 0;
}
