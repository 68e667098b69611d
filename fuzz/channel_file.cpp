// Any channel file: reading its "cp" entry never faults, and a value written into a property list
// with its entities reads back exactly as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "lobby/ChannelFile.h"

namespace {

std::string withEntities(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file(reinterpret_cast<const char*>(data), size);
    const std::string found = channelfile::plistString(file, channelfile::kChannelKey);
    // What is read is the text of the file between two tags, less its entities: never longer.
    if (found.size() > file.size()) std::abort();

    // The same bytes as the value, and as a key, of a well-formed list.
    const std::string value = withEntities(file);
    const std::string plist =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        "\t<key>other</key>\n\t<string>x</string>\n\t<key>cp</key>\n\t<string>" +
        value + "</string>\n\t<key>" + value +
        "</key>\n\t<string>by-key</string>\n"
        "</dict>\n</plist>\n";
    if (channelfile::plistString(plist, "cp") != file) std::abort();
    if (file != "cp" && file != "other" && channelfile::plistString(plist, file) != "by-key") std::abort();
    return 0;
}
