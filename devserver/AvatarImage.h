// The profile picture the dev server hands out for a Facebook identity: a round badge in a colour
// of its own for each id, with a head-and-shoulders figure, as PNG.
#pragma once

#include <string>

namespace devserver {

class AvatarImage {
public:
    static constexpr int kSize = 100;

    static std::string png(const std::string& facebookId);
};

}  // namespace devserver
