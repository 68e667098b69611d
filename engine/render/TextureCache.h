// The process-wide textures by name, so that each image is decoded once while it is in use. Main
// thread only. The cache does not keep a texture alive: the sprites that show it do, and it is
// freed with the last of them (a later call decodes it again).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/render/Texture.h"

namespace engine {

class TextureCache {
public:
    static TextureCache& instance();

    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The texture of an image file named as the code names it, loaded on first use. Null when it
    // cannot be loaded (logged); a later call tries again.
    std::shared_ptr<Texture> addImage(const std::string& name);
    // Decodes image bytes and keeps the texture under `key` (while it is held), in place of any
    // texture that had the key. Null for bytes that are not a PNG or JPEG image (logged); the old texture
    // then stays.
    std::shared_ptr<Texture> addImageBytes(const std::string& key, std::string_view bytes);
    // Null when nothing held is cached under the key; never loads.
    std::shared_ptr<Texture> getTexture(const std::string& key) const;
    void removeTexture(const std::string& key);
    void removeAllTextures();

private:
    TextureCache() = default;
    void remember(const std::string& key, const std::shared_ptr<Texture>& texture);

    static constexpr size_t kFirstSweep = 64;
    size_t m_nextSweep = kFirstSweep;

    std::unordered_map<std::string, std::weak_ptr<Texture>> m_textures;
};

}  // namespace engine
