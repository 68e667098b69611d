#include "engine/host/UrlOpener.h"

#include <utility>

#include "engine/base/Log.h"

namespace engine {
namespace {

UrlOpener::Opener& installed() {
    static UrlOpener::Opener opener;
    return opener;
}

// The query and fragment are left out of the log: they may carry a player's credentials.
std::string withoutQuery(const std::string& url) {
    return url.substr(0, url.find_first_of("?#"));
}

}  // namespace

bool UrlOpener::open(const std::string& url) {
    // A copy: the opener may install another one while it runs.
    Opener opener = installed();
    const bool opened = opener && opener(url);
    if (!opened) log("cannot open %s in a browser", withoutQuery(url).c_str());
    return opened;
}

UrlOpener::Opener UrlOpener::setOpener(Opener opener) {
    return std::exchange(installed(), std::move(opener));
}

}  // namespace engine
