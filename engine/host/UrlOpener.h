// Opens a web address in the system browser, through the opener the host installs (the desktop
// program's, the phone's, a test's). Main thread only.
#pragma once

#include <functional>
#include <string>

namespace engine {

class UrlOpener {
public:
    // Returns whether the address was handed to a browser.
    using Opener = std::function<bool(const std::string& url)>;

    // False (and logged) when no opener is installed or it refused the address.
    static bool open(const std::string& url);
    // Returns the previous opener; an empty one leaves the addresses unopened.
    static Opener setOpener(Opener opener);
};

}  // namespace engine
