/*
 * Writes images, text, raw bytes and packed atlases below one root directory and keeps a tally of
 * what was written. Each writer creates the parent directories, writes, throws on a reported
 * failure and records the file last, so a failed file is not counted. text and copy end in binary,
 * and atlas ends in png and text. The lock covers the tally but not the disk, so parallel jobs
 * must not write the same name.
 */
#include "Output.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace assetgen {

namespace {

// The caller owns the surface and must free it. When opaque is set the alpha is dropped, not
// blended.
SDL_Surface* toSurface(const Image& image, bool opaque) {
    std::vector<uint8_t> px = image.rgba8();
    // Both formats take four bytes a pixel. RGBA32 has the byte order of the source, so its rows
    // can be copied as they are.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, image.width(), image.height(), 32,
                                                    opaque ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_RGBA32);
    if (!s) throw std::runtime_error(SDL_GetError());
    SDL_LockSurface(s);
    for (int y = 0; y < image.height(); ++y) {
        // A surface row may be longer than width * 4 bytes, so each row starts from the pitch.
        uint8_t* row = static_cast<uint8_t*>(s->pixels) + size_t(y) * s->pitch;
        const uint8_t* src = px.data() + size_t(y) * image.width() * 4;
        if (!opaque) {
            std::copy(src, src + size_t(image.width()) * 4, row);
            continue;
        }
        auto* out = reinterpret_cast<uint32_t*>(row);
        for (int x = 0; x < image.width(); ++x)
            out[x] = SDL_MapRGB(s->format, src[x * 4], src[x * 4 + 1], src[x * 4 + 2]);
    }
    SDL_UnlockSurface(s);
    return s;
}

// Escapes quotes and backslashes only, so names must hold no control characters.
std::string jsonEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

std::filesystem::path Output::prepare(const std::string& name) {
    std::filesystem::path p = m_root / name;
    std::filesystem::create_directories(p.parent_path());
    return p;
}

// Takes the lock itself; atlas therefore locks only after its png and text calls are done.
void Output::record(const std::string& name, size_t size) {
    std::lock_guard lock(m_lock);
    m_files.push_back(name);
    m_bytes += size;
}

void Output::png(const std::string& name, const Image& image) {
    auto path = prepare(name);
    SDL_Surface* s = toSurface(image, false);
    int rc = IMG_SavePNG(s, path.string().c_str());
    // Freed before the check, so that the throw does not leak it.
    SDL_FreeSurface(s);
    if (rc != 0) throw std::runtime_error("cannot write " + path.string() + ": " + IMG_GetError());
    // The encoder decides the size, so it is read back from the disk.
    record(name, std::filesystem::file_size(path));
}

void Output::jpg(const std::string& name, const Image& image, int quality) {
    auto path = prepare(name);
    SDL_Surface* s = toSurface(image, true);
    int rc = IMG_SaveJPG(s, path.string().c_str(), quality);
    SDL_FreeSurface(s);
    if (rc != 0) throw std::runtime_error("cannot write " + path.string() + ": " + IMG_GetError());
    record(name, std::filesystem::file_size(path));
}

void Output::text(const std::string& name, const std::string& bytes) {
    binary(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

void Output::binary(const std::string& name, const std::vector<uint8_t>& bytes) {
    auto path = prepare(name);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Also catches a file that could not be opened, since writing to such a stream leaves it in a
    // failed state.
    if (!f) throw std::runtime_error("cannot write " + path.string());
    record(name, bytes.size());
}

void Output::copy(const std::string& name, const std::filesystem::path& from) {
    std::ifstream in(from, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + from.string());
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    binary(name, bytes);
}

namespace {

// The smallest rectangle that holds every pixel that the PNG stores as not wholly clear; the whole
// image when it is all clear (a frame is never empty).
struct Box {
    int x, y, w, h;
};
Box opaqueBox(const Image& image) {
    const std::vector<uint8_t> stored = image.rgba8();
    // Starts inside out, so the first pixel found sets all four edges and x1 stays -1 when there
    // is none.
    int x0 = image.width(), y0 = image.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (stored[(size_t(y) * image.width() + x) * 4 + 3] != 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) return {0, 0, image.width(), image.height()};
    // Both edges are included: columns 3 to 7 make a width of 5.
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

}  // namespace

// Packs the frames into one PNG and describes them in a JSON file beside it, trimmed to their
// visible pixels when trim is set.
void Output::atlas(const std::string& plistName, const std::vector<Frame>& whole, int maxWidth, bool trim) {
    std::vector<Frame> frames;
    std::vector<Box> boxes;
    for (const auto& f : whole) {
        const Box box = trim ? opaqueBox(f.image) : Box{0, 0, f.image.width(), f.image.height()};
        boxes.push_back(box);
        frames.push_back({f.name, trim ? f.image.cropped(box.x, box.y, box.w, box.h) : f.image});
    }
    // The name must end in ".plist", as only its length is cut: "ui/a.plist" gives "ui/a.png" and
    // "ui/a.atlas.json", and the JSON names the texture "a.png".
    const std::string base = plistName.substr(0, plistName.size() - std::string(".plist").size());
    const std::string textureFile = base + ".png";
    const std::string textureName = std::filesystem::path(textureFile).filename().string();
    constexpr int kGap = 2;  // keeps linear filtering from bleeding between neighbours

    // Shelf packing in the order given: frames of one kind come in one size, so this is a grid.
    struct Placed {
        int x, y;
    };
    std::vector<Placed> at;
    int x = 0, y = 0, shelf = 0, width = 0;
    for (const auto& f : frames) {
        // With maxWidth 100, three 40x30 frames go to (0, 0), (42, 0) and, as 84 + 40 is over 100,
        // (0, 32); the texture is 82x62. The x > 0 test lets a frame wider than maxWidth have a
        // shelf of its own.
        if (x > 0 && x + f.image.width() > maxWidth) {
            x = 0;
            y += shelf + kGap;
            shelf = 0;
        }
        at.push_back({x, y});
        x += f.image.width() + kGap;
        width = std::max(width, x - kGap);
        shelf = std::max(shelf, f.image.height());
    }
    int height = y + shelf;

    Image texture(width, height);
    std::string json = "{\n  \"format\": \"vantor-atlas/1\",\n  \"texture\": \"" + jsonEscape(textureName) +
                       "\",\n  \"frames\": [\n";
    for (size_t i = 0; i < frames.size(); ++i) {
        const auto& f = frames[i];
        texture.draw(f.image, at[i].x, at[i].y);
        char line[512];
        std::snprintf(line, sizeof line, "    { \"name\": \"%s\", \"x\": %d, \"y\": %d, \"w\": %d, \"h\": %d",
                      jsonEscape(f.name).c_str(), at[i].x, at[i].y, f.image.width(), f.image.height());
        json += line;
        // A 10x10 frame visible in columns 3 to 7 and rows 2 to 4 is stored as 5x3 with trimX 3,
        // trimY 2 and full size 10x10, enough to put it back in place.
        if (trim) {
            std::snprintf(line, sizeof line, ", \"trimX\": %d, \"trimY\": %d, \"fullW\": %d, \"fullH\": %d",
                          boxes[i].x, boxes[i].y, whole[i].image.width(), whole[i].image.height());
            json += line;
        }
        json += i + 1 < frames.size() ? " },\n" : " }\n";
    }
    json += "  ]\n}\n";
    png(textureFile, texture);
    text(base + ".atlas.json", json);
    std::lock_guard lock(m_lock);
    // A frame name used again, here or in another atlas, takes the plist recorded last.
    for (const auto& f : frames)
        m_frames[f.name] = plistName;
}

std::vector<std::string> Output::files() const {
    std::lock_guard lock(m_lock);
    auto out = m_files;
    // Sorted because parallel jobs record their files in no fixed order.
    std::sort(out.begin(), out.end());
    return out;
}

std::map<std::string, std::string> Output::frames() const {
    std::lock_guard lock(m_lock);
    return m_frames;
}

uint64_t Output::bytesWritten() const {
    std::lock_guard lock(m_lock);
    return m_bytes;
}

}  // namespace assetgen
