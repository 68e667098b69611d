// Contents
//   1. The frame: its backend, the design-to-output transform
//   2. Creation (headless, window: software or accelerated)
//   3. Drawing a frame: the walk in draw order, clipping
//   4. Drawing what changed: the damaged rectangles
//   5. Reading the frame
#include "engine/render/Renderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/SdlInternal.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {

// ---- 1. The frame ---------------------------------------------------------------------------------------

struct Renderer::Impl {
    std::unique_ptr<RenderContext::Backend> backend;
    Color4B clearColor{0, 0, 0, 255};

    SDL_Window* window = nullptr;
    SDL_Renderer* windowRenderer = nullptr;
    bool ownsWindowRenderer = false;

    // What the last frame drew, for drawChanges(); invalid after drawFrame() or a new frame.
    DrawRecord drawn;
    bool drawnKnown = false;
    uint64_t drawnSerial = 0;  // Node::sceneChangeSerial() when it was drawn
    Affine drawnDesignToOutput;
    Color4B drawnClearColor;
    bool partialRedraw = true;
    // The window lost what it showed (uncovered, resized): the next frame is shown whole.
    bool windowStale = true;

    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() {
        backend.reset();  // before the window's renderer it may draw with
        if (window) SDL_DelEventWatch(&Impl::watchWindow, this);
        if (ownsWindowRenderer) SDL_DestroyRenderer(windowRenderer);
    }

    static int SDLCALL watchWindow(void* self, SDL_Event* event) {
        auto* impl = static_cast<Impl*>(self);
        if (event->type == SDL_WINDOWEVENT && event->window.windowID == SDL_GetWindowID(impl->window) &&
            (event->window.event == SDL_WINDOWEVENT_EXPOSED ||
             event->window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
             event->window.event == SDL_WINDOWEVENT_RESTORED))
            impl->windowStale = true;
        return 0;
    }

    bool makeFrame(int width, int height) {
        if (width <= 0 || height <= 0) {
            log("Renderer: a %dx%d frame is empty", width, height);
            return false;
        }
        if (!backend->makeFrame(width, height, clearColor)) return false;
        drawnKnown = false;
        windowStale = true;
        return true;
    }

    void present(const std::vector<SDL_Rect>& changed) {
        backend->present(changed, Director::instance().displayConfig().policy, windowStale);
    }
};

namespace {

// Where a content of `size` goes in an output of `width` x `height`, by the policy.
struct Fit {
    float scaleX, scaleY, offsetX, offsetY;
};

Fit fit(Size size, int width, int height, ResolutionPolicy policy) {
    if (size.width <= 0 || size.height <= 0) return {1, 1, 0, 0};
    const float scaleX = static_cast<float>(width) / size.width;
    const float scaleY = static_cast<float>(height) / size.height;
    if (policy == ResolutionPolicy::ExactFit) return {scaleX, scaleY, 0, 0};
    const float scale = std::min(scaleX, scaleY);
    return {scale, scale, (static_cast<float>(width) - size.width * scale) / 2,
            (static_cast<float>(height) - size.height * scale) / 2};
}

// Design space has y up from the bottom edge; the frame has y down from the top edge.
Affine designToOutput(const DisplayConfig& display, int width, int height) {
    const Fit f = fit(display.designSize, width, height, display.policy);
    return {f.scaleX, 0, 0, -f.scaleY, f.offsetX, f.offsetY + display.designSize.height * f.scaleY};
}

}  // namespace

SDL_FRect sdl::fitFrame(int frameWidth, int frameHeight, int width, int height, ResolutionPolicy policy) {
    const Fit f =
        fit(Size(static_cast<float>(frameWidth), static_cast<float>(frameHeight)), width, height, policy);
    return {f.offsetX, f.offsetY, static_cast<float>(frameWidth) * f.scaleX,
            static_cast<float>(frameHeight) * f.scaleY};
}

// ---- 2. Creation
// -------------------------------------------------------------------------------------------

Renderer::Renderer(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::createHeadless() {
    const Size design = Director::instance().displayConfig().designSize;
    return createHeadless(static_cast<int>(design.width), static_cast<int>(design.height));
}

std::unique_ptr<Renderer> Renderer::createHeadless(int frameWidth, int frameHeight) {
    auto impl = std::make_unique<Impl>();
    impl->backend = sdl::makeSoftwareBackend(nullptr, nullptr);
    if (!impl->makeFrame(frameWidth, frameHeight)) return nullptr;
    return std::make_unique<Renderer>(std::move(impl));
}

std::unique_ptr<Renderer> Renderer::createForWindow(void* sdlWindow) {
    auto* window = static_cast<SDL_Window*>(sdlWindow);
    if (!window) {
        log("Renderer::createForWindow: no window");
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->window = window;
    impl->windowRenderer = SDL_GetRenderer(window);
    if (!impl->windowRenderer) {
        impl->windowRenderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        impl->ownsWindowRenderer = impl->windowRenderer != nullptr;
    }
    if (!impl->windowRenderer) {
        log("Renderer::createForWindow: the window has no renderer and SDL cannot make one: %s",
            SDL_GetError());
        return nullptr;
    }
    SDL_RendererInfo info{};
    const bool gpu =
        SDL_GetRendererInfo(impl->windowRenderer, &info) == 0 && !(info.flags & SDL_RENDERER_SOFTWARE);
    if (gpu) impl->backend = sdl::makeAcceleratedBackend(impl->windowRenderer);
    // A GPU renderer that cannot draw into textures still shows software frames.
    if (!impl->backend) impl->backend = sdl::makeSoftwareBackend(window, impl->windowRenderer);
    const Size design = Director::instance().displayConfig().designSize;
    if (!impl->makeFrame(static_cast<int>(design.width), static_cast<int>(design.height))) return nullptr;
    SDL_AddEventWatch(&Impl::watchWindow, impl.get());
    return std::make_unique<Renderer>(std::move(impl));
}

bool Renderer::setFrameSize(int width, int height) {
    if (width == getFrameWidth() && height == getFrameHeight()) return true;
    return m_impl->makeFrame(width, height);
}

int Renderer::getFrameWidth() const {
    return m_impl->backend->frameWidth();
}

int Renderer::getFrameHeight() const {
    return m_impl->backend->frameHeight();
}

bool Renderer::isAccelerated() const {
    return m_impl->backend->accelerated();
}

void Renderer::setClearColor(Color4B color) {
    m_impl->clearColor = color;
}

void Renderer::setOwnBlendLoop(bool enabled) {
    m_impl->backend->ownBlendLoop = enabled;
    m_impl->drawnKnown = false;
}

void Renderer::setPartialRedraw(bool enabled) {
    m_impl->partialRedraw = enabled;
}

// ---- 3. Drawing a frame
// ---------------------------------------------------------------------------------------
namespace {

// Children with z-order < 0, the node, then the other children: the order of
// Node::visitInDrawOrder, walked here because clips and transforms nest along the way.
// `record` notes each node's drawings, with its stamp or the latest of its ancestors' (`stamp`).
void drawSubtree(Node& node, const Affine& parentToWorld, RenderContext& context, DrawRecord* record,
                 uint64_t stamp) {
    // A hidden node hides its subtree; opacity cascades, so at 0 nothing below shows either.
    if (!node.isVisible() || node.getDisplayedOpacity() == 0) return;
    stamp = std::max(stamp, node.getDrawStamp());
    const Affine toWorld = parentToWorld * node.getNodeToParentTransform();
    const bool clipping = node.isClippingEnabled();
    if (clipping) {
        const Size size = node.getContentSize();
        context.pushClip(toWorld, Rect(0, 0, size.width, size.height));
        if (context.isClipEmpty()) {
            context.popClip();
            return;
        }
    }
    // By index, holding each child, so that a draw hook that edits the tree never frees a node
    // that is being walked.
    const auto& children = node.getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        const std::shared_ptr<Node> child = children[i];
        drawSubtree(*child, toWorld, context, record, stamp);
    }
    if (record) record->current = {&node, stamp, 0, {0, 0, 0, 0}};
    node.draw(context, toWorld);
    if (record && record->current.box.w > 0) record->nodes.push_back(record->current);
    for (; i < children.size(); ++i) {
        const std::shared_ptr<Node> child = children[i];
        drawSubtree(*child, toWorld, context, record, stamp);
    }
    if (clipping) context.popClip();
}

// One pass of the walk over the running scene, drawing inside `damage` (or only noting what
// would be drawn, when measuring) and noting into `record` when there is one.
void walkScene(RenderContext::Backend& backend, const SDL_Rect& damage, bool partial, DrawRecord* record,
               bool measuring) {
    backend.clips.assign(1, SDL_Rect{0, 0, backend.frameWidth(), backend.frameHeight()});
    backend.damage = damage;
    backend.partial = partial;
    backend.record = record;
    backend.measuring = measuring;
    backend.clearPending = !measuring;
    if (!measuring) backend.setClip(partial ? &damage : nullptr);
    RenderContext context(backend);
    if (const std::shared_ptr<Scene> scene = Director::instance().runningScene())
        drawSubtree(*scene, Affine{}, context, record, 0);
    context.finishFrame();
    backend.record = nullptr;
    backend.measuring = false;
    backend.partial = false;
}

}  // namespace

void Renderer::drawFrame() {
    Impl& impl = *m_impl;
    RenderContext::Backend& backend = *impl.backend;
    const int width = getFrameWidth();
    const int height = getFrameHeight();

    backend.designToOutput = designToOutput(Director::instance().displayConfig(), width, height);
    backend.stats = {};
    backend.clearColor = impl.clearColor;
    walkScene(backend, {0, 0, width, height}, false, nullptr, false);
    backend.stats.redrawnPixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    backend.stats.redrawnRects = 1;
    // What this frame drew is not noted: the next drawChanges() draws whole.
    impl.drawnKnown = false;
    if (impl.window) impl.present({});
}

// ---- 4. Drawing what changed
// ------------------------------------------------------------------------------------------
namespace {

// Past this share of the frame, one whole redraw costs less than the walks of a partial one. The
// slot's rolling reels damage 53 % of it: drawn whole through drawChanges() 0.45 ms, in its
// rectangles with a limit of 80 % 0.54 ms (bench_slot BM_RollFrame, BM_RollFrameChanges).
constexpr size_t kMostOfFramePercent = 50;
// More rectangles are merged into fewer: each costs a walk of the scene.
constexpr size_t kMaxRects = 4;

bool isEmpty(const SDL_Rect& r) {
    return r.w <= 0 || r.h <= 0;
}

bool intersects(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool contains(const SDL_Rect& outer, const SDL_Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    return {x0, y0, std::max(a.x + a.w, b.x + b.w) - x0, std::max(a.y + a.h, b.y + b.h) - y0};
}

size_t area(const SDL_Rect& r) {
    return isEmpty(r) ? 0 : static_cast<size_t>(r.w) * static_cast<size_t>(r.h);
}

// Rectangles that overlap become one, and the fewest-cost pairs merge until few are left.
void mergeRects(std::vector<SDL_Rect>& rects) {
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < rects.size() && !merged; ++i) {
            for (size_t j = i + 1; j < rects.size(); ++j) {
                if (!intersects(rects[i], rects[j])) continue;
                rects[i] = unite(rects[i], rects[j]);
                rects.erase(rects.begin() + static_cast<ptrdiff_t>(j));
                merged = true;
                break;
            }
        }
    }
    while (rects.size() > kMaxRects) {
        size_t bestI = 0, bestJ = 1, bestCost = SIZE_MAX;
        for (size_t i = 0; i < rects.size(); ++i) {
            for (size_t j = i + 1; j < rects.size(); ++j) {
                const size_t cost = area(unite(rects[i], rects[j])) - area(rects[i]) - area(rects[j]);
                if (cost < bestCost) bestI = i, bestJ = j, bestCost = cost;
            }
        }
        rects[bestI] = unite(rects[bestI], rects[bestJ]);
        rects.erase(rects.begin() + static_cast<ptrdiff_t>(bestJ));
        mergeRects(rects);  // the union may overlap others now
    }
}

bool byNode(const DrawnNode& a, const DrawnNode& b) {
    return a.node < b.node;
}

// The old and new places of every node whose drawings differ between the two frames, nodes that
// came or went included.
std::vector<SDL_Rect> damageBetween(std::vector<DrawnNode> before, std::vector<DrawnNode> after) {
    std::sort(before.begin(), before.end(), byNode);
    std::sort(after.begin(), after.end(), byNode);
    std::vector<SDL_Rect> damage;
    auto was = before.begin();
    auto is = after.begin();
    while (was != before.end() || is != after.end()) {
        if (is == after.end() || (was != before.end() && was->node < is->node)) {
            damage.push_back((was++)->box);
        } else if (was == before.end() || is->node < was->node) {
            damage.push_back((is++)->box);
        } else {
            const SDL_Rect& a = was->box;
            const SDL_Rect& b = is->box;
            if (was->stamp != is->stamp || was->signature != is->signature || a.x != b.x || a.y != b.y ||
                a.w != b.w || a.h != b.h) {
                damage.push_back(a);
                damage.push_back(b);
            }
            ++was;
            ++is;
        }
    }
    return damage;
}

// A damaged rectangle that cuts into a drawing that must be redrawn whole takes it whole.
void takeWholeDrawings(std::vector<SDL_Rect>& rects, const std::vector<SDL_Rect>& whole) {
    for (bool grown = true; grown;) {
        grown = false;
        for (SDL_Rect& rect : rects) {
            for (const SDL_Rect& drawing : whole) {
                if (intersects(rect, drawing) && !contains(rect, drawing)) {
                    rect = unite(rect, drawing);
                    grown = true;
                }
            }
        }
        if (grown) mergeRects(rects);
    }
}

}  // namespace

bool Renderer::drawChanges() {
    Impl& impl = *m_impl;
    RenderContext::Backend& backend = *impl.backend;
    const int width = getFrameWidth();
    const int height = getFrameHeight();
    const SDL_Rect whole{0, 0, width, height};
    const Affine toOutput = designToOutput(Director::instance().displayConfig(), width, height);
    const uint64_t serial = Node::sceneChangeSerial();
    const bool sameSetup =
        impl.drawnKnown && toOutput == impl.drawnDesignToOutput && impl.clearColor == impl.drawnClearColor;
    backend.stats = {};
    if (sameSetup && serial == impl.drawnSerial) {
        if (impl.window && impl.windowStale) impl.present({});
        return false;
    }

    backend.designToOutput = toOutput;
    backend.clearColor = impl.clearColor;
    DrawRecord next;
    std::vector<SDL_Rect> rects;
    // A draw hook that changes the scene as it is walked leaves nothing to compare against.
    bool wholeFrame = !sameSetup || !impl.partialRedraw;
    if (!wholeFrame) {
        walkScene(backend, whole, false, &next, true);
        wholeFrame = Node::sceneChangeSerial() != serial;
    }
    if (!wholeFrame) {
        for (const SDL_Rect& rect : damageBetween(impl.drawn.nodes, next.nodes)) {
            const SDL_Rect inFrame = sdl::intersect(rect, whole);
            if (!isEmpty(inFrame)) rects.push_back(inFrame);
        }
        mergeRects(rects);
        takeWholeDrawings(rects, next.drawnWhole);
        size_t damaged = 0;
        for (const SDL_Rect& rect : rects)
            damaged += area(rect);
        wholeFrame = damaged * 100 > area(whole) * kMostOfFramePercent;
    }

    if (wholeFrame) {
        next = {};
        walkScene(backend, whole, false, &next, false);
        rects.assign(1, whole);
    } else {
        for (const SDL_Rect& rect : rects)
            walkScene(backend, rect, true, nullptr, false);
    }
    for (const SDL_Rect& rect : rects) {
        backend.stats.redrawnPixels += area(rect);
        ++backend.stats.redrawnRects;
    }
    impl.drawn = std::move(next);
    impl.drawnKnown = true;
    // Changes made by the walk itself are found by the next frame's comparison.
    impl.drawnSerial = serial;
    impl.drawnDesignToOutput = toOutput;
    impl.drawnClearColor = impl.clearColor;
    if (rects.empty()) return false;
    if (impl.window)
        impl.present(rects.size() == 1 && contains(rects[0], whole) ? std::vector<SDL_Rect>{} : rects);
    return true;
}

// ---- 5. Reading the frame
// ----------------------------------------------------------------------------------------

Color4B Renderer::readPixel(int x, int y) const {
    return m_impl->backend->readPixel(x, y);
}

bool Renderer::saveScreenshot(const std::string& path) const {
    const sdl::SurfacePtr frame = m_impl->backend->readFrame();
    if (!frame) return false;
    if (IMG_SavePNG(frame.get(), path.c_str()) != 0) {
        log("Renderer: cannot write the screenshot \"%s\": %s", path.c_str(), IMG_GetError());
        return false;
    }
    return true;
}

const RenderStats& Renderer::getLastFrameStats() const {
    return m_impl->backend->stats;
}

}  // namespace engine
