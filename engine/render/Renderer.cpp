// Contents
//   1. The frame: surface, software renderer, design-to-output transform
//   2. Creation (headless, window)
//   3. Drawing a frame: the walk in draw order, clipping
//   4. Showing the frame in the window
//   5. Reading the frame
#include "engine/render/Renderer.h"

#include <SDL_image.h>

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/render/SdlInternal.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {

// ---- 1. The frame ---------------------------------------------------------------------------------------

struct Renderer::Impl {
    sdl::SurfacePtr frame;
    RenderContext::Backend backend;  // its renderer draws into `frame`
    Color4B clearColor{0, 0, 0, 255};

    SDL_Window* window = nullptr;
    SDL_Renderer* windowRenderer = nullptr;
    bool ownsWindowRenderer = false;
    SDL_Texture* windowTexture = nullptr;  // the frame, uploaded for the window's renderer

    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() {
        releaseFrame();
        if (windowTexture) SDL_DestroyTexture(windowTexture);
        if (ownsWindowRenderer) SDL_DestroyRenderer(windowRenderer);
    }

    void releaseFrame() {
        if (backend.renderer) {
            sdl::unregisterRenderer(backend.serial);
            SDL_DestroyRenderer(backend.renderer);  // frees the textures' copies made for it
            backend.renderer = nullptr;
        }
        backend.frame = nullptr;
        frame.reset();
    }

    bool makeFrame(int width, int height) {
        if (width <= 0 || height <= 0) {
            log("Renderer: a %dx%d frame is empty", width, height);
            return false;
        }
        sdl::SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, sdl::kPixelFormat));
        SDL_Renderer* software = surface ? SDL_CreateSoftwareRenderer(surface.get()) : nullptr;
        if (!software) {
            log("Renderer: cannot make a %dx%d frame: %s", width, height, SDL_GetError());
            return false;
        }
        releaseFrame();
        frame = std::move(surface);
        backend.frame = frame.get();
        backend.renderer = software;
        backend.serial = sdl::registerRenderer();
        SDL_SetRenderDrawColor(software, clearColor.r, clearColor.g, clearColor.b, clearColor.a);
        SDL_RenderClear(software);
        SDL_RenderFlush(software);
        if (windowTexture) {
            SDL_DestroyTexture(windowTexture);
            windowTexture = nullptr;
        }
        return true;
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
        impl->windowRenderer = SDL_CreateRenderer(window, -1, 0);
        impl->ownsWindowRenderer = impl->windowRenderer != nullptr;
    }
    if (!impl->windowRenderer) {
        log("Renderer::createForWindow: the window has no renderer and SDL cannot make one: %s",
            SDL_GetError());
        return nullptr;
    }
    const Size design = Director::instance().displayConfig().designSize;
    if (!impl->makeFrame(static_cast<int>(design.width), static_cast<int>(design.height))) return nullptr;
    return std::make_unique<Renderer>(std::move(impl));
}

bool Renderer::setFrameSize(int width, int height) {
    if (width == getFrameWidth() && height == getFrameHeight()) return true;
    return m_impl->makeFrame(width, height);
}

int Renderer::getFrameWidth() const {
    return m_impl->frame->w;
}

int Renderer::getFrameHeight() const {
    return m_impl->frame->h;
}

void Renderer::setClearColor(Color4B color) {
    m_impl->clearColor = color;
}

void Renderer::setOwnBlendLoop(bool enabled) {
    m_impl->backend.ownBlendLoop = enabled;
}

// ---- 3. Drawing a frame
// ---------------------------------------------------------------------------------------
namespace {

// Children with z-order < 0, the node, then the other children: the order of
// Node::visitInDrawOrder, walked here because clips and transforms nest along the way.
void drawSubtree(Node& node, const Affine& parentToWorld, RenderContext& context) {
    // A hidden node hides its subtree; opacity cascades, so at 0 nothing below shows either.
    if (!node.isVisible() || node.getDisplayedOpacity() == 0) return;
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
        drawSubtree(*child, toWorld, context);
    }
    node.draw(context, toWorld);
    for (; i < children.size(); ++i) {
        const std::shared_ptr<Node> child = children[i];
        drawSubtree(*child, toWorld, context);
    }
    if (clipping) context.popClip();
}

}  // namespace

void Renderer::drawFrame() {
    Impl& impl = *m_impl;
    RenderContext::Backend& backend = impl.backend;
    SDL_Renderer* software = backend.renderer;
    const int width = getFrameWidth();
    const int height = getFrameHeight();

    backend.designToOutput = designToOutput(Director::instance().displayConfig(), width, height);
    backend.clips.assign(1, SDL_Rect{0, 0, width, height});
    backend.stats = {};
    backend.clearColor = impl.clearColor;
    backend.clearPending = true;
    SDL_RenderSetClipRect(software, nullptr);

    RenderContext context(backend);
    if (const std::shared_ptr<Scene> scene = Director::instance().runningScene())
        drawSubtree(*scene, Affine{}, context);
    context.finishFrame();
    if (impl.window) present();
}

// ---- 4. Showing the frame in the window
// -----------------------------------------------------------------------

void Renderer::present() {
    Impl& impl = *m_impl;
    SDL_Surface& frame = *impl.frame;
    if (!impl.windowTexture) {
        impl.windowTexture = SDL_CreateTexture(impl.windowRenderer, sdl::kPixelFormat,
                                               SDL_TEXTUREACCESS_STREAMING, frame.w, frame.h);
        if (!impl.windowTexture) {
            log("Renderer: the window cannot take a %dx%d frame: %s", frame.w, frame.h, SDL_GetError());
            return;
        }
        SDL_SetTextureScaleMode(impl.windowTexture, SDL_ScaleModeLinear);
        SDL_SetTextureBlendMode(impl.windowTexture, SDL_BLENDMODE_NONE);
    }
    SDL_UpdateTexture(impl.windowTexture, nullptr, frame.pixels, frame.pitch);
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(impl.windowRenderer, &width, &height);
    const Fit f = fit(Size(static_cast<float>(frame.w), static_cast<float>(frame.h)), width, height,
                      Director::instance().displayConfig().policy);
    const SDL_FRect to{f.offsetX, f.offsetY, static_cast<float>(frame.w) * f.scaleX,
                       static_cast<float>(frame.h) * f.scaleY};
    SDL_SetRenderDrawColor(impl.windowRenderer, 0, 0, 0, 255);
    SDL_RenderClear(impl.windowRenderer);
    SDL_RenderCopyF(impl.windowRenderer, impl.windowTexture, nullptr, &to);
    SDL_RenderPresent(impl.windowRenderer);
}

// ---- 5. Reading the frame
// ----------------------------------------------------------------------------------------

Color4B Renderer::readPixel(int x, int y) const {
    SDL_Surface& frame = *m_impl->frame;
    if (x < 0 || y < 0 || x >= frame.w || y >= frame.h) return {0, 0, 0, 0};
    return sdl::readArgb(sdl::pixelRow(frame, y)[x]);
}

bool Renderer::saveScreenshot(const std::string& path) const {
    if (IMG_SavePNG(m_impl->frame.get(), path.c_str()) != 0) {
        log("Renderer: cannot write the screenshot \"%s\": %s", path.c_str(), IMG_GetError());
        return false;
    }
    return true;
}

const RenderStats& Renderer::getLastFrameStats() const {
    return m_impl->backend.stats;
}

}  // namespace engine
