// Every asset name the game's code asks for, in one table. The generator checks at the end of a run
// that it wrote all of them; the tests check the generated folder against the same table.
#pragma once

#include <string>
#include <vector>

namespace assetgen {

enum class AssetKind {
    File,   // a file under that name, relative to the assets folder
    Frame,  // a sprite frame of that name inside the atlas `atlas`
};

struct RequiredAsset {
    std::string name;
    AssetKind kind;
    std::string atlas;  // for frames: the atlas name the game loads ("items.plist")
};

// The table with its numbered families expanded ("line%d.png", 1 to 20 -> line1.png ... line20.png).
const std::vector<RequiredAsset>& requiredAssets();

// The file that holds a requested atlas: "popup/hieuung.plist" -> "popup/hieuung.atlas.json".
std::string atlasFile(const std::string& plistName);

// The room prefixes of the slot, room types 1 to 4.
const std::vector<std::string>& roomPrefixes();

}  // namespace assetgen
