// The asset resolver: maps an asset name as the code writes it ("items.png", "sound/win.mp3",
// "fonts/UTM Bebas.ttf", "items.plist") to the file that holds it. Every module loads through it.
#pragma once

#include <optional>
#include <string>

namespace engine {

class Assets {
public:
    // The folder that relative names are found in; the current folder until set. Set it on the
    // main thread before anything loads.
    static void setRoot(const std::string& folder);
    static const std::string& getRoot();

    // The file of an asset. A sprite atlas asked for as "NAME.plist" is the file "NAME.atlas.json"
    // (docs/atlas-format.md); a layout asked for as "NAME.csb" is "layouts/NAME.layout.json"
    // (docs/layout-format.md). An absolute name keeps its folder, so a test may load from anywhere.
    static std::string path(const std::string& name);

    // Whether the file of the asset exists and is a regular file.
    static bool exists(const std::string& name);

    // The bytes of the file of an asset; nothing when it is not a regular file (a folder, a device)
    // or cannot be read.
    static std::optional<std::string> read(const std::string& name);
};

}  // namespace engine
