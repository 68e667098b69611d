// The channel file shipped with the assets ("cp.plist"): a small XML property list whose "cp" entry
// names the distribution channel of the build.
#pragma once

#include <string>

namespace channelfile {

inline constexpr const char* kChannelFile = "cp.plist";
inline constexpr const char* kChannelKey = "cp";

// The text of the <string> that follows <key>key</key> in a property list's text; empty when the
// key is missing or its value is not a string. Entities (&amp; &lt; &gt; &quot; &apos;) are decoded.
std::string plistString(const std::string& plist, const std::string& key);

// The file of "cp.plist" in the assets folder of the asset resolver.
std::string channelFilePath();

// The channel id of the build: the "cp" entry of "cp.plist". A missing or unreadable file, or a
// missing entry, gives the empty text.
std::string readChannelId();

}  // namespace channelfile
