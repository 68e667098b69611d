/*
 * Shares one decoded texture among callers that ask for the same name. The map holds only weak
 * references, so a picture lives as long as a caller keeps the returned pointer.
 */
#include "engine/render/TextureCache.h"

#include <algorithm>

namespace engine {

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

std::shared_ptr<Texture> TextureCache::addImage(const std::string& name) {
    if (auto cached = getTexture(name)) return cached;
    auto texture = Texture::createFromFile(name);
    if (texture) remember(name, texture);
    return texture;
}

// Decodes every time, without a lookup: new bytes replace the key's entry, while holders of the
// old texture keep it.
std::shared_ptr<Texture> TextureCache::addImageBytes(const std::string& key, std::string_view bytes) {
    auto texture = Texture::createFromImageBytes(bytes, key);
    if (texture) remember(key, texture);
    return texture;
}

void TextureCache::remember(const std::string& key, const std::shared_ptr<Texture>& texture) {
    // Names of textures that went are dropped now and then, so that the map does not grow with
    // every picture ever fetched.
    if (m_textures.size() >= m_nextSweep) {
        std::erase_if(m_textures, [](const auto& entry) { return entry.second.expired(); });
        // Doubling keeps sweeps rare: with 500 entries left, the next waits for 1000, or for
        // kFirstSweep if larger.
        m_nextSweep = std::max<size_t>(kFirstSweep, m_textures.size() * 2);
    }
    m_textures[key] = texture;
}

std::shared_ptr<Texture> TextureCache::getTexture(const std::string& key) const {
    const auto found = m_textures.find(key);
    // An expired entry also gives null, so addImage decodes the file again.
    return found == m_textures.end() ? nullptr : found->second.lock();
}

void TextureCache::removeTexture(const std::string& key) {
    m_textures.erase(key);
}

void TextureCache::removeAllTextures() {
    m_textures.clear();
}

}  // namespace engine
