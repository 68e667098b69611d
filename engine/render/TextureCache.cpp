#include "engine/render/TextureCache.h"

namespace engine {

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

std::shared_ptr<Texture> TextureCache::addImage(const std::string& name) {
    if (auto cached = getTexture(name)) return cached;
    auto texture = Texture::createFromFile(name);
    if (texture) m_textures[name] = texture;
    return texture;
}

std::shared_ptr<Texture> TextureCache::addImageBytes(const std::string& key, std::string_view bytes) {
    auto texture = Texture::createFromImageBytes(bytes, key);
    if (texture) m_textures[key] = texture;
    return texture;
}

std::shared_ptr<Texture> TextureCache::getTexture(const std::string& key) const {
    const auto found = m_textures.find(key);
    return found == m_textures.end() ? nullptr : found->second;
}

void TextureCache::removeTexture(const std::string& key) {
    m_textures.erase(key);
}

void TextureCache::removeAllTextures() {
    m_textures.clear();
}

}  // namespace engine
