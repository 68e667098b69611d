/*
 * Maps frame names to pictures and makes each SpriteFrame only when it is asked for. addAtlas
 * reads the JSON and the texture's size, checks every entry and then registers them, with a list
 * of names per atlas for removeAtlas. getFrame builds a frame through the texture cache and
 * remembers it weakly, while frames given to addFrame are held for good. A name has one owner at a
 * time: the latest to register it.
 */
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
    // "ui/cards/deck.json" gives "ui/cards/"; a name without a slash gives no folder, so the
    // texture is looked up by its bare name.
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// Nothing comes back for a missing field, a fraction or a number beyond int; even 12.0 is refused,
// as the parser reads it as a double. The value must be a JSON object, which callers check first,
// since FindMember requires one.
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
    // A loaded atlas is not read again; to take up a changed file, remove the atlas first.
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
    // The header tells the size: the texture itself is decoded when a frame is first used.
    const auto textureBytes = Assets::read(textureName);
    const Size textureSize = textureBytes ? Texture::imageSizeOf(*textureBytes) : Size();
    if (textureSize.width <= 0 || textureSize.height <= 0) {
        log("SpriteFrameCache: atlas \"%s\": its texture \"%s\" cannot be loaded", name.c_str(),
            textureName.c_str());
        return false;
    }

    // Entries are gathered here and reach the cache only after the last has passed, so a refused
    // atlas leaves the cache as it was.
    std::vector<Entry> frames;
    std::vector<std::string> frameNames;
    for (const auto& entry : document["frames"].GetArray()) {
        const bool named = entry.IsObject() && entry.HasMember("name") && entry["name"].IsString() &&
                           entry["name"].GetStringLength() > 0;
        const auto x = named ? pixelField(entry, "x") : std::nullopt;
        const auto y = named ? pixelField(entry, "y") : std::nullopt;
        const auto w = named ? pixelField(entry, "w") : std::nullopt;
        const auto h = named ? pixelField(entry, "h") : std::nullopt;
        if (!x || !y || !w || !h) {
            // Each earlier entry was pushed, so frames.size() is the index of the bad one, counted
            // from 0.
            log("SpriteFrameCache: atlas \"%s\": frame %zu needs a name and integer x, y, w, h", name.c_str(),
                frames.size());
            return false;
        }
        const Rect rect(*x, *y, *w, *h);
        // Trimmed frames tell where the picture lies in the whole frame: all four fields or none.
        const auto trimX = pixelField(entry, "trimX");
        const auto trimY = pixelField(entry, "trimY");
        const auto fullW = pixelField(entry, "fullW");
        const auto fullH = pixelField(entry, "fullH");
        // One valid field is enough to count as trimmed; the check below then refuses the entry
        // unless the other three are there. The fallback offset and size serve untrimmed frames.
        const bool trimmed = trimX || trimY || fullW || fullH;
        const Vec2 offset = trimmed && trimX && trimY ? Vec2(*trimX, *trimY) : Vec2();
        const Size full = trimmed && fullW && fullH ? Size(*fullW, *fullH) : rect.size;
        // The same bounds as in createTrimmed, applied at load time. A 40x20 picture at (10, 5)
        // fits a 100x50 frame; at (70, 5) it would end at 110 and the atlas is refused.
        if (trimmed &&
            (!trimX || !trimY || !fullW || !fullH || offset.x < 0 || offset.y < 0 ||
             offset.x + rect.size.width > full.width || offset.y + rect.size.height > full.height)) {
            log("SpriteFrameCache: atlas \"%s\" refused: frame \"%s\" needs integer trimX, trimY, fullW, "
                "fullH "
                "that hold its picture",
                name.c_str(), entry["name"].GetString());
            return false;
        }
        if (!SpriteFrame::fitsIn(textureSize, rect)) {
            log("SpriteFrameCache: atlas \"%s\" refused: frame \"%s\" (%g, %g %gx%g) is empty or outside the "
                "%gx%g texture",
                name.c_str(), entry["name"].GetString(), rect.origin.x, rect.origin.y, rect.size.width,
                rect.size.height, textureSize.width, textureSize.height);
            return false;
        }
        // The last two members stay empty: no frame object exists until getFrame makes one.
        frames.push_back(Entry{name, textureName, rect, offset, full, {}, nullptr});
        frameNames.emplace_back(entry["name"].GetString());
    }

    for (size_t i = 0; i < frames.size(); ++i) {
        if (m_frames.contains(frameNames[i]))
            log("SpriteFrameCache: frame \"%s\" of atlas \"%s\" replaces one of the same name",
                frameNames[i].c_str(), name.c_str());
        // The later entry wins, also when one atlas uses a name twice. It carries its own atlas
        // name, which removeAtlas relies on.
        m_frames[frameNames[i]] = std::move(frames[i]);
    }
    m_atlases[name] = std::move(frameNames);
    return true;
}

void SpriteFrameCache::removeAtlas(const std::string& name) {
    const auto atlas = m_atlases.find(name);
    if (atlas == m_atlases.end()) return;
    for (const auto& frameName : atlas->second) {
        const auto known = m_frames.find(frameName);
        // Only entries still owned by this atlas go. If atlas B replaced a frame of atlas A,
        // removing A leaves B's frame; removing B does not bring A's back. The end check covers
        // names already erased, such as one listed twice.
        if (known != m_frames.end() && known->second.atlas == name) m_frames.erase(known);
    }
    m_atlases.erase(atlas);
}

void SpriteFrameCache::addFrame(std::shared_ptr<SpriteFrame> frame) {
    if (!frame) return;
    const std::string name = frame->getName();
    // Filling the last member holds the frame strongly, so it survives with no sprite using it. An
    // entry of the same name is replaced without a log line.
    m_frames[name] =
        Entry{"", "", frame->getRect(), frame->getOffset(), frame->getOriginalSize(), frame, frame};
}

std::shared_ptr<SpriteFrame> SpriteFrameCache::getFrame(const std::string& name) const {
    const auto found = m_frames.find(name);
    if (found == m_frames.end()) return nullptr;
    const Entry& entry = found->second;
    if (entry.kept) return entry.kept;
    // A frame still in use somewhere is shared, so callers asking for one name get the same
    // object. Once its last user lets go, the weak pointer is empty and the next call builds it
    // again.
    if (auto made = entry.made.lock()) return made;
    // A texture that fails to load makes createTrimmed return null. Nothing is remembered then, so
    // the next call tries again.
    auto frame = SpriteFrame::createTrimmed(TextureCache::instance().addImage(entry.texture), entry.rect,
                                            entry.offset, entry.originalSize, name);
    entry.made = frame;
    return frame;
}

// Also drops frames given to addFrame, which loading an atlas again does not restore. Frames that
// others hold stay alive through their shared pointers.
void SpriteFrameCache::removeAllFrames() {
    m_frames.clear();
    m_atlases.clear();
}

}  // namespace engine
