/*
 * Turns asset names into file paths under one process-wide root folder, and tests or reads the
 * files found there. Both exists() and read() go through path(), so its changes of suffix hold for
 * them too. The root is a shared string without a lock, so it must be set before other threads
 * load.
 */
#include "engine/base/Assets.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

namespace engine {
namespace {

std::string& root() {
    static std::string folder;
    return folder;
}

bool endsWith(std::string_view text, std::string_view suffix) {
    // The size test comes first, since the subtraction would wrap round for a text shorter than
    // the suffix.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

void Assets::setRoot(const std::string& folder) {
    root() = folder;
}

const std::string& Assets::getRoot() {
    return root();
}

std::string Assets::path(const std::string& name) {
    // The code still asks for atlases and layouts by the names of the old property-list and
    // layout-editor files.
    static constexpr std::string_view kPlist = ".plist";
    static constexpr std::string_view kLayout = ".csb";
    std::string file =
        endsWith(name, kPlist) ? name.substr(0, name.size() - kPlist.size()) + ".atlas.json" : name;
    if (endsWith(name, kLayout)) {
        // With the root "data", "home.csb" becomes "home.layout.json", then
        // "layouts/home.layout.json" and at last "data/layouts/home.layout.json".
        file = name.substr(0, name.size() - kLayout.size()) + ".layout.json";
        if (file.front() != '/') file = "layouts/" + file;
    }
    // An empty name stays empty instead of naming the root folder, and back() below needs a root
    // that is not empty.
    if (file.empty() || file.front() == '/' || root().empty()) return file;
    if (root().back() == '/') return root() + file;
    return root() + "/" + file;
}

bool Assets::exists(const std::string& name) {
    std::error_code ignored;
    return std::filesystem::is_regular_file(path(name), ignored);
}

std::optional<std::string> Assets::read(const std::string& name) {
    const std::string file = path(name);
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(file, ignored)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    // The stream buffer reports a failed read by throwing, whatever the stream's own settings.
    try {
        return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    } catch (const std::ios_base::failure&) {
        return std::nullopt;
    }
}

}  // namespace engine
