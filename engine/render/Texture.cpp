// Contents
//   1. Live renderers
//   2. Checking image bytes before decoding them
//   3. Creating textures
//   4. The renderer's copy
#include "engine/render/Texture.h"

#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/base/Assets.h"
#include "engine/base/Log.h"
#include "engine/render/SdlInternal.h"

namespace engine {

namespace {

// Trivially destructible, like the live renderers below: the head of the list of textures with a
// renderer's copy, and the pixel bytes that all textures and their copies hold.
Texture::Native* g_withCopy = nullptr;
size_t g_pixelBytes = 0;

}  // namespace

// ---- 1. Live renderers -------------------------------------------------------------------------------
// Trivially destructible on purpose: textures held by process-wide caches ask about renderers
// during static destruction, after any non-trivial static would be gone.
namespace sdl {
namespace {

constexpr size_t kMaxLiveRenderers = 64;
std::array<uint64_t, kMaxLiveRenderers> g_liveRenderers{};
uint64_t g_lastRendererSerial = 0;

}  // namespace

uint64_t registerRenderer() {
    const uint64_t serial = ++g_lastRendererSerial;
    auto free = std::find(g_liveRenderers.begin(), g_liveRenderers.end(), 0);
    if (free == g_liveRenderers.end()) {
        // Its textures then leak when it goes, which beats freeing them twice.
        log("Renderer: more than %zu renderers at once; textures of the newest are never freed",
            kMaxLiveRenderers);
        return serial;
    }
    *free = serial;
    return serial;
}

void unregisterRenderer(uint64_t serial, bool freeCopies) {
    for (Texture::Native* texture = g_withCopy; texture;) {
        Texture::Native* next = texture->nextWithCopy;
        texture->dropCopy(serial, freeCopies);
        texture = next;
    }
    std::replace(g_liveRenderers.begin(), g_liveRenderers.end(), serial, uint64_t{0});
}

bool isRendererAlive(uint64_t serial) {
    return serial != 0 &&
           std::find(g_liveRenderers.begin(), g_liveRenderers.end(), serial) != g_liveRenderers.end();
}

}  // namespace sdl

// ---- 2. Checking image bytes before decoding them ----------------------------------------------------
// Bytes from the network may claim any size; the decoder would try to allocate it. The header
// is read here first, so that only PNG and JPEG of a sane size reach the decoder.
namespace {

enum class ImageKind { None, Png, Jpeg };

struct ImageHeader {
    ImageKind kind = ImageKind::None;
    uint32_t width = 0;
    uint32_t height = 0;
};

uint32_t bigEndian(std::string_view bytes, size_t at, size_t count) {
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i)
        value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

ImageHeader readPngHeader(std::string_view bytes) {
    static constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
    // Signature, then the IHDR chunk: length, type, width, height.
    if (bytes.size() < 24 || bytes.substr(0, 8) != kSignature || bytes.substr(12, 4) != "IHDR") return {};
    return {ImageKind::Png, bigEndian(bytes, 16, 4), bigEndian(bytes, 20, 4)};
}

ImageHeader readJpegHeader(std::string_view bytes) {
    if (bytes.size() < 4 || static_cast<uint8_t>(bytes[0]) != 0xFF || static_cast<uint8_t>(bytes[1]) != 0xD8)
        return {};
    size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (static_cast<uint8_t>(bytes[at]) != 0xFF) return {};
        const uint8_t marker = static_cast<uint8_t>(bytes[at + 1]);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length field
            at += 2;
            continue;
        }
        const uint32_t length = bigEndian(bytes, at + 2, 2);
        if (length < 2) return {};
        // Start of frame, any coding; C4, C8 and CC share the range but are other segments.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            if (at + 9 > bytes.size()) return {};
            return {ImageKind::Jpeg, bigEndian(bytes, at + 7, 2), bigEndian(bytes, at + 5, 2)};
        }
        if (marker == 0xD9 || marker == 0xDA) return {};  // end, or scan data before any frame header
        at += 2 + length;
    }
    return {};
}

ImageHeader readImageHeader(std::string_view bytes) {
    if (ImageHeader png = readPngHeader(bytes); png.kind != ImageKind::None) return png;
    return readJpegHeader(bytes);
}

void initImageLibrary() {
    static const bool initialised = [] {
        const int wanted = IMG_INIT_PNG | IMG_INIT_JPG;
        if ((IMG_Init(wanted) & wanted) != wanted)
            log("Texture: SDL_image lacks PNG or JPEG: %s", IMG_GetError());
        return true;
    }();
    (void)initialised;
}

bool anyTransparentPixel(SDL_Surface& surface) {
    for (int y = 0; y < surface.h; ++y) {
        const Uint32* row = sdl::pixelRow(surface, y);
        for (int x = 0; x < surface.w; ++x) {
            if ((row[x] >> 24) != 0xFF) return true;
        }
    }
    return false;
}

}  // namespace

// ---- 3. Creating textures ------------------------------------------------------------------------------

Texture::Texture(Key, std::unique_ptr<Native> native) : m_native(std::move(native)) {
    SDL_Surface& surface = *m_native->surface;
    m_width = surface.w;
    m_height = surface.h;
    m_transparent = anyTransparentPixel(surface);
}

Texture::~Texture() = default;

namespace {

// The 32-bit ARGB pixels of PNG or JPEG bytes; null when they are not such an image of a sane size.
// `problem` says why (for the log); any thread.
sdl::SurfacePtr decodeImage(std::string_view bytes, const std::string& what, std::string& problem) {
    const ImageHeader header = readImageHeader(bytes);
    if (header.kind == ImageKind::None) {
        problem =
            "\"" + what + "\" is neither a PNG nor a JPEG image (" + std::to_string(bytes.size()) + " bytes)";
        return nullptr;
    }
    if (header.width == 0 || header.height == 0 || header.width > Texture::kMaxSide ||
        header.height > Texture::kMaxSide) {
        problem = "\"" + what + "\" claims " + std::to_string(header.width) + "x" +
                  std::to_string(header.height) + " pixels; refused (at most " +
                  std::to_string(Texture::kMaxSide) + " a side)";
        return nullptr;
    }
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
        problem = "\"" + what + "\" is too large (" + std::to_string(bytes.size()) + " bytes)";
        return nullptr;
    }
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    sdl::SurfacePtr decoded(IMG_LoadTyped_RW(source, 1, header.kind == ImageKind::Png ? "PNG" : "JPG"));
    if (!decoded) {
        problem = "cannot decode \"" + what + "\": " + IMG_GetError();
        return nullptr;
    }
    sdl::SurfacePtr pixels(SDL_ConvertSurfaceFormat(decoded.get(), sdl::kPixelFormat, 0));
    if (!pixels) problem = "cannot convert \"" + what + "\": " + SDL_GetError();
    return pixels;
}

// ---- Decoding ahead (Texture::prefetch) -------------------------------------------------------------

struct Prefetch {
    enum class State { Queued, Decoding, Done };
    struct Entry {
        State state = State::Queued;
        sdl::SurfacePtr pixels;  // once done; null when the worker could not decode it
    };

    std::mutex mutex;
    std::condition_variable changed;
    std::unordered_map<std::string, Entry> entries;
    std::deque<std::string> queue;
    std::vector<std::thread> workers;
    bool stopping = false;

    void work() {
        std::unique_lock lock(mutex);
        while (!stopping && !queue.empty()) {
            const std::string name = std::move(queue.front());
            queue.pop_front();
            auto found = entries.find(name);
            if (found == entries.end()) continue;  // the main thread took it
            Entry& entry = found->second;
            entry.state = State::Decoding;
            lock.unlock();
            std::string problem;
            const auto bytes = Assets::read(name);
            sdl::SurfacePtr pixels = bytes ? decodeImage(*bytes, name, problem) : nullptr;
            lock.lock();
            entry.pixels = std::move(pixels);
            entry.state = State::Done;
            changed.notify_all();
        }
    }

    // The decoded pixels of `name` if it is (or is being) decoded ahead; null to decode it here.
    sdl::SurfacePtr take(const std::string& name) {
        std::unique_lock lock(mutex);
        auto it = entries.find(name);
        if (it == entries.end()) return nullptr;
        if (it->second.state == State::Queued) {
            entries.erase(it);  // not started: quicker here than after the queue
            return nullptr;
        }
        changed.wait(lock, [&] { return it->second.state == State::Done; });
        sdl::SurfacePtr pixels = std::move(it->second.pixels);
        entries.erase(it);
        return pixels;
    }

    void stop() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        for (std::thread& worker : workers)
            worker.join();
        workers.clear();
        entries.clear();
        queue.clear();
        stopping = false;
    }
};

Prefetch& prefetched() {
    static Prefetch* instance = new Prefetch;  // never destroyed: workers never outlive endPrefetch
    return *instance;
}

bool g_noting = false;
std::vector<std::string> g_noted;
std::unordered_set<std::string> g_notedNames;

bool isPlainAssetName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos) return false;
    for (size_t at = 0; at <= name.size();) {
        const size_t end = std::min(name.find('/', at), name.size());
        if (name.compare(at, end - at, "..") == 0) return false;
        at = end + 1;
    }
    return true;
}

}  // namespace

void Texture::prefetch(const std::vector<std::string>& names, int threads) {
    endPrefetch();
    initImageLibrary();
    Prefetch& ahead = prefetched();
    for (const std::string& name : names) {
        if (!isPlainAssetName(name) || ahead.entries.count(name)) continue;
        ahead.entries.emplace(name, Prefetch::Entry{});
        ahead.queue.push_back(name);
    }
    const int count = std::clamp(threads, 1, 8);
    for (int i = 0; i < count && !ahead.queue.empty(); ++i)
        ahead.workers.emplace_back([&ahead] { ahead.work(); });
}

void Texture::endPrefetch() {
    prefetched().stop();
}

void Texture::noteLoads(bool on) {
    g_noting = on;
}

std::vector<std::string> Texture::notedLoads() {
    g_notedNames.clear();
    return std::exchange(g_noted, {});
}

std::shared_ptr<Texture> Texture::createFromFile(const std::string& name) {
    if (g_noting && g_notedNames.insert(name).second) g_noted.push_back(name);
    if (sdl::SurfacePtr pixels = prefetched().take(name))
        return std::make_shared<Texture>(Key{}, std::make_unique<Native>(std::move(pixels)));
    const auto bytes = Assets::read(name);
    if (!bytes) {
        log("Texture: cannot open \"%s\" (%s); is the asset root set and the asset generated?", name.c_str(),
            Assets::path(name).c_str());
        return nullptr;
    }
    return createFromImageBytes(*bytes, name);
}

std::shared_ptr<Texture> Texture::createFromImageBytes(std::string_view bytes, const std::string& what) {
    initImageLibrary();
    std::string problem;
    sdl::SurfacePtr pixels = decodeImage(bytes, what, problem);
    if (!pixels) {
        log("Texture: %s", problem.c_str());
        return nullptr;
    }
    return std::make_shared<Texture>(Key{}, std::make_unique<Native>(std::move(pixels)));
}

std::shared_ptr<Texture> Texture::createFromRgba(int width, int height, std::span<const uint8_t> rgba) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        log("Texture::createFromRgba: %zu bytes for %dx%d pixels; expected 4 a pixel", rgba.size(), width,
            height);
        return nullptr;
    }
    sdl::SurfacePtr pixels(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, sdl::kPixelFormat));
    if (!pixels) {
        log("Texture::createFromRgba: %s", SDL_GetError());
        return nullptr;
    }
    const uint8_t* in = rgba.data();
    for (int y = 0; y < height; ++y) {
        Uint32* row = sdl::pixelRow(*pixels, y);
        for (int x = 0; x < width; ++x, in += 4)
            row[x] = (Uint32{in[3]} << 24) | (Uint32{in[0]} << 16) | (Uint32{in[1]} << 8) | Uint32{in[2]};
    }
    return std::make_shared<Texture>(Key{}, std::make_unique<Native>(std::move(pixels)));
}

Size Texture::imageSizeOf(std::string_view bytes) {
    const ImageHeader header = readImageHeader(bytes);
    if (header.kind == ImageKind::None || header.width == 0 || header.height == 0 ||
        header.width > kMaxSide || header.height > kMaxSide)
        return {};
    return {static_cast<float>(header.width), static_cast<float>(header.height)};
}

Color4B Texture::getPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return {0, 0, 0, 0};
    return sdl::readArgb(sdl::pixelRow(*m_native->surface, y)[x]);
}

// ---- 4. The renderer's copy ------------------------------------------------------------------------------
namespace {

size_t bytesOf(const SDL_Surface& surface) {
    return static_cast<size_t>(surface.h) * static_cast<size_t>(surface.pitch);
}

bool isSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

}  // namespace

size_t Texture::pixelBytes() {
    return g_pixelBytes;
}

Texture::Native::Native(sdl::SurfacePtr pixels) : surface(std::move(pixels)) {
    g_pixelBytes += bytesOf(*surface);
}

Texture::Native::~Native() {
    for (Copy* copy : {&software, &accelerated}) {
        if (!copy->texture) continue;
        // The shared pixels go with the copy: the surface only showed them.
        if (sdl::isRendererAlive(copy->renderer)) SDL_DestroyTexture(copy->texture);
        if (copy != &software || !sharesCopy) g_pixelBytes -= bytesOf(*surface);
    }
    unlink();
    g_pixelBytes -= bytesOf(*surface);
}

void Texture::Native::link() {
    if (previousWithCopy || g_withCopy == this) return;  // already linked
    nextWithCopy = g_withCopy;
    if (g_withCopy) g_withCopy->previousWithCopy = this;
    g_withCopy = this;
}

void Texture::Native::unlink() {
    if (previousWithCopy) previousWithCopy->nextWithCopy = nextWithCopy;
    if (nextWithCopy) nextWithCopy->previousWithCopy = previousWithCopy;
    if (g_withCopy == this) g_withCopy = nextWithCopy;
    previousWithCopy = nextWithCopy = nullptr;
}

void Texture::Native::forget(Copy& copy) {
    if (!copy.texture) {
        copy.renderer = 0;
        return;
    }
    if (&copy == &software && sharesCopy) {
        // The copy's pixels go with the renderer: the surface takes its own.
        sdl::SurfacePtr own(SDL_ConvertSurfaceFormat(surface.get(), sdl::kPixelFormat, 0));
        if (!own) {
            // Out of memory: nothing better than a clear picture of the same size.
            log("Texture: cannot keep the %dx%d pixels of a renderer that goes: %s", surface->w, surface->h,
                SDL_GetError());
            own.reset(SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, sdl::kPixelFormat));
        }
        g_pixelBytes -= bytesOf(*surface);
        surface = std::move(own);
        g_pixelBytes += bytesOf(*surface);
        sharesCopy = false;
    } else {
        g_pixelBytes -= bytesOf(*surface);  // the copy's own pixels
    }
    copy = {};
    if (!software.texture && !accelerated.texture) unlink();
}

void Texture::Native::destroy(Copy& copy) {
    SDL_Texture* texture = copy.texture;
    const bool alive = texture && sdl::isRendererAlive(copy.renderer);
    forget(copy);
    if (alive) SDL_DestroyTexture(texture);
}

void Texture::Native::dropCopy(uint64_t rendererSerial, bool freeCopy) {
    for (Copy* copy : {&software, &accelerated}) {
        if (copy->renderer != rendererSerial) continue;
        if (freeCopy)
            destroy(*copy);
        else
            forget(*copy);
    }
}

SDL_Texture* Texture::Native::makeSharedCopy(SDL_Renderer* renderer) {
    // A software renderer's texture is a surface in memory, like ours: ours then shows its pixels.
    SDL_Texture* made =
        SDL_CreateTexture(renderer, sdl::kPixelFormat, SDL_TEXTUREACCESS_STREAMING, surface->w, surface->h);
    if (!made) return nullptr;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(made, nullptr, &pixels, &pitch) != 0) {
        SDL_DestroyTexture(made);
        return nullptr;
    }
    const size_t rowBytes = static_cast<size_t>(surface->w) * 4;
    for (int y = 0; y < surface->h; ++y)
        std::memcpy(static_cast<Uint8*>(pixels) + static_cast<ptrdiff_t>(y) * pitch,
                    sdl::pixelRow(*surface, y), rowBytes);
    // The software renderer's lock hands out the texture's own pixels, and they stay where they are.
    SDL_UnlockTexture(made);
    sdl::SurfacePtr shown(
        SDL_CreateRGBSurfaceWithFormatFrom(pixels, surface->w, surface->h, 32, pitch, sdl::kPixelFormat));
    if (!shown) {
        SDL_DestroyTexture(made);
        return nullptr;
    }
    g_pixelBytes -= bytesOf(*surface);
    surface = std::move(shown);
    g_pixelBytes += bytesOf(*surface);
    sharesCopy = true;
    return made;
}

SDL_Texture* Texture::Native::textureFor(SDL_Renderer* renderer, uint64_t rendererSerial) {
    const bool inSoftware = isSoftware(renderer);
    Copy& copy = inSoftware ? software : accelerated;
    // A failed copy is not tried again for the same renderer: once logged is enough.
    if (copy.renderer == rendererSerial) return copy.texture;
    destroy(copy);
    copy.texture = inSoftware ? makeSharedCopy(renderer) : nullptr;
    if (!copy.texture) {
        copy.texture = SDL_CreateTextureFromSurface(renderer, surface.get());
        if (copy.texture) g_pixelBytes += bytesOf(*surface);
    }
    copy.renderer = rendererSerial;
    if (!copy.texture) {
        log("Texture: the renderer cannot take a %dx%d texture: %s", surface->w, surface->h, SDL_GetError());
        return nullptr;
    }
    link();
    return copy.texture;
}

}  // namespace engine
