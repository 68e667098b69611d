// Any text a hub client sends: the dev server reads it as an invocation or ignores it, and the
// frame it answers with is one JSON object naming the same invocation.
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "devserver/HubServer.h"
#include "devserver/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto invocation = devserver::parseHubInvocation(text);
    if (!invocation) return 0;
    if (!invocation->document.IsObject()) std::abort();
    const rapidjson::Value* arguments = invocation->arguments();
    if (arguments && !arguments->IsArray()) std::abort();
    if (invocation->id.empty()) return 0;
    std::string echoed = "null";
    if (arguments) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        arguments->Accept(writer);
        echoed.assign(buffer.GetString(), buffer.GetSize());
    }
    for (const auto& result : {devserver::Hub::Result::ok(echoed),
                               devserver::Hub::Result::failed(invocation->method.value_or("?"))}) {
        const auto answer = devserver::parseJson(devserver::HubServer::answerText(invocation->id, result));
        if (!answer || devserver::textMember(*answer, "I") != invocation->id) std::abort();
    }
    return 0;
}
