/*
 * Finds the distribution channel id in a small property list shipped with the assets. The file's
 * path is built from the assets root, up to 64 KiB is read into memory, and a plain text search
 * takes the string after the wanted key, with no XML parser involved. A failure at any step gives
 * the empty text, so a caller cannot tell a missing file from a missing entry.
 */
#include "lobby/ChannelFile.h"

#include <fstream>
#include <string_view>

#include "engine/base/Assets.h"

namespace channelfile {

namespace {

// A channel file is a few hundred bytes; anything far larger is not one.
constexpr std::streamsize kLargestFile = 64 * 1024;

// One pass from left to right that never rescans its own output, so "&amp;lt;" becomes "&lt;" and
// not "<". An ampersand that starts none of the five entities is copied as it stands.
std::string decodeEntities(std::string_view text) {
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    for (size_t at = 0; at < text.size();) {
        bool decoded = false;
        if (text[at] == '&') {
            for (const auto& [entity, character] : kEntities) {
                if (text.substr(at, entity.size()) == entity) {
                    out += character;
                    at += entity.size();
                    decoded = true;
                    break;
                }
            }
        }
        if (!decoded) out += text[at++];
    }
    return out;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::string plistString(const std::string& plist, const std::string& key) {
    const std::string_view text(plist);
    constexpr std::string_view kKeyOpen = "<key>", kKeyClose = "</key>";
    constexpr std::string_view kStringOpen = "<string>", kStringClose = "</string>", kEmpty = "<string/>";
    for (size_t at = text.find(kKeyOpen); at != std::string_view::npos; at = text.find(kKeyOpen, at)) {
        const size_t nameStart = at + kKeyOpen.size();
        const size_t nameEnd = text.find(kKeyClose, nameStart);
        if (nameEnd == std::string_view::npos) return "";
        // Moved past the closing tag before the names are compared, so that `continue` resumes the
        // search after this key and the loop always advances.
        at = nameEnd + kKeyClose.size();
        if (decodeEntities(text.substr(nameStart, nameEnd - nameStart)) != key) continue;
        size_t value = at;
        while (value < text.size() && isBlank(text[value]))
            ++value;
        // The first key of that name decides: if its value is empty or no string, later duplicates
        // are not looked at.
        if (text.substr(value, kEmpty.size()) == kEmpty) return "";
        if (text.substr(value, kStringOpen.size()) != kStringOpen) return "";
        const size_t valueStart = value + kStringOpen.size();
        const size_t valueEnd = text.find(kStringClose, valueStart);
        if (valueEnd == std::string_view::npos) return "";
        return decodeEntities(text.substr(valueStart, valueEnd - valueStart));
    }
    return "";
}

std::string channelFilePath() {
    // The resolver takes every "NAME.plist" for a sprite atlas ("NAME.atlas.json"); the channel file
    // is a real property list, so it is taken from the assets folder as it is named.
    const std::string& root = engine::Assets::getRoot();
    // Root "assets" and root "assets/" both give "assets/cp.plist"; an empty root leaves the bare
    // name.
    if (root.empty()) return kChannelFile;
    return root + (root.back() == '/' ? "" : "/") + kChannelFile;
}

std::string readChannelId() {
    std::ifstream file(channelFilePath(), std::ios::binary);
    if (!file) return "";
    std::string text;
    text.resize(kLargestFile);
    file.read(text.data(), kLargestFile);
    // A file shorter than the buffer makes the read stop early, so gcount gives the true length; a
    // longer file is cut at the limit.
    text.resize(static_cast<size_t>(file.gcount()));
    return plistString(text, kChannelKey);
}

}  // namespace channelfile
