#include "engine/render/SpriteFrameCache.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <optional>

#include "engine/base/Assets.h"
#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"

namespace engine {
namespace {

constexpr const char* kAtlasFormat = "vantor-atlas/1";

// The folder part of a name, with its slash: the atlas's texture is named relative to it.
std::string folderOf(const std::string& name) {
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

std::optional<float> pixelField(const rapidjson::Value& frame, const char* key) {
    const auto member = frame.FindMember(key);
    if (member == frame.MemberEnd() || !member->value.IsInt()) return std::nullopt;
    return static_cast<float>(member->value.GetInt());
}

}  // namespace

SpriteFrameCache& SpriteFrameCache::instance() {
    static SpriteFrameCache cache;
    return cache;
}

bool SpriteFrameCache::addAtlas(const std::string& name) {
    if (isAtlasLoaded(name)) return true;
    const auto text = Assets::read(name);
    if (!text) {
        log("SpriteFrameCache: cannot open atlas \"%s\" (%s)", name.c_str(), Assets::path(name).c_str());
        return false;
    }
    rapidjson::Document document;
    document.Parse(text->data(), text->size());
    if (document.HasParseError()) {
        log("SpriteFrameCache: atlas \"%s\" is not JSON: %s at byte %zu", name.c_str(),
            rapidjson::GetParseError_En(document.GetParseError()), document.GetErrorOffset());
        return false;
    }
    if (!document.IsObject() || !document.HasMember("format") || !document["format"].IsString() ||
        std::string(document["format"].GetString()) != kAtlasFormat) {
        log("SpriteFrameCache: atlas \"%s\" is not of the format \"%s\"", name.c_str(), kAtlasFormat);
        return false;
    }
    if (!document.HasMember("texture") || !document["texture"].IsString() || !document.HasMember("frames") ||
        !document["frames"].IsArray()) {
        log("SpriteFrameCache: atlas \"%s\" needs a \"texture\" text and a \"frames\" array", name.c_str());
        return false;
    }
    const std::string textureName = folderOf(name) + document["texture"].GetString();
    auto texture = TextureCache::instance().addImage(textureName);
    if (!texture) {
        log("SpriteFrameCache: atlas \"%s\": its texture \"%s\" cannot be loaded", name.c_str(),
            textureName.c_str());
        return false;
    }

    std::vector<std::shared_ptr<SpriteFrame>> frames;
    for (const auto& entry : document["frames"].GetArray()) {
        const bool named = entry.IsObject() && entry.HasMember("name") && entry["name"].IsString() &&
                           entry["name"].GetStringLength() > 0;
        const auto x = named ? pixelField(entry, "x") : std::nullopt;
        const auto y = named ? pixelField(entry, "y") : std::nullopt;
        const auto w = named ? pixelField(entry, "w") : std::nullopt;
        const auto h = named ? pixelField(entry, "h") : std::nullopt;
        if (!x || !y || !w || !h) {
            log("SpriteFrameCache: atlas \"%s\": frame %zu needs a name and integer x, y, w, h", name.c_str(),
                frames.size());
            return false;
        }
        auto frame = SpriteFrame::create(texture, Rect(*x, *y, *w, *h), entry["name"].GetString());
        if (!frame) {
            log("SpriteFrameCache: atlas \"%s\" refused", name.c_str());
            return false;
        }
        frames.push_back(std::move(frame));
    }

    for (const auto& frame : frames) {
        if (m_frames.contains(frame->getName()))
            log("SpriteFrameCache: frame \"%s\" of atlas \"%s\" replaces one of the same name",
                frame->getName().c_str(), name.c_str());
        m_frames[frame->getName()] = frame;
    }
    m_atlases[name] = std::move(frames);
    return true;
}

void SpriteFrameCache::removeAtlas(const std::string& name) {
    const auto atlas = m_atlases.find(name);
    if (atlas == m_atlases.end()) return;
    for (const auto& frame : atlas->second) {
        const auto known = m_frames.find(frame->getName());
        if (known != m_frames.end() && known->second == frame) m_frames.erase(known);
    }
    m_atlases.erase(atlas);
}

void SpriteFrameCache::addFrame(std::shared_ptr<SpriteFrame> frame) {
    if (!frame) return;
    m_frames[frame->getName()] = std::move(frame);
}

std::shared_ptr<SpriteFrame> SpriteFrameCache::getFrame(const std::string& name) const {
    const auto found = m_frames.find(name);
    return found == m_frames.end() ? nullptr : found->second;
}

void SpriteFrameCache::removeAllFrames() {
    m_frames.clear();
    m_atlases.clear();
}

}  // namespace engine
