// One notice of the notice service: the text the banner scrolls and the web page it leads to.
#pragma once

#include <string>

struct EventInfo {
    std::string content;
    std::string url;  // may be empty: touching the banner then does nothing
};
