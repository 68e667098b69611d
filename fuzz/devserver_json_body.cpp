// Any request body, read as the dev server reads JSON bodies: the leading-zero repair leaves a body
// that already parses meaning the same, the typed member reads agree with the member's type, and a
// text written as a JSON string reads back as itself.
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "devserver/Json.h"
#include "devserver/Portal.h"

namespace {

// Values compared as written out: the library's own comparison finds a repeated member name's first
// value for every member of that name, so an object that repeats a name is unequal to itself.
std::string written(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return {buffer.GetString(), buffer.GetSize()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    const auto repaired = devserver::parseJson(devserver::withoutLeadingZeros(body));
    if (const auto original = devserver::parseJson(body);
        original && (!repaired || written(*repaired) != written(*original)))
        std::abort();
    if (repaired && repaired->IsObject()) {
        for (const auto& member : repaired->GetObject()) {
            const std::string name(member.name.GetString(), member.name.GetStringLength());
            if (name.find('\0') != std::string::npos) continue;
            const auto number = devserver::intMember(*repaired, name.c_str());
            const auto text = devserver::textMember(*repaired, name.c_str());
            // A repeated name reads its first member.
            const auto& first = repaired->FindMember(name.c_str())->value;
            if (number.has_value() != first.IsInt64() || text.has_value() != first.IsString()) std::abort();
            if (text && *text != std::string(first.GetString(), first.GetStringLength())) std::abort();
        }
    }
    const std::string quoted = devserver::jsonString(body);
    for (const char c : quoted)
        if (static_cast<unsigned char>(c) < 0x20) std::abort();
    if (const auto back = devserver::parseJson(quoted);
        back && (!back->IsString() || std::string(back->GetString(), back->GetStringLength()) != body))
        std::abort();
    return 0;
}
