// The accelerated frame: a target texture of the window's GPU renderer (OpenGL here, OpenGL ES on a
// phone), drawn with SDL's blend modes and vertex colours, then shown stretched in the window. The
// pictures are the software frame's up to the GPU's rounding and sampling; the engine's own blend
// loops are not used here.
#include <algorithm>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/SdlInternal.h"

namespace engine {
namespace sdl {
namespace {

class AcceleratedBackend final : public RenderContext::Backend {
public:
    explicit AcceleratedBackend(SDL_Renderer* renderer) : m_renderer(renderer) {
        serial = registerRenderer();
    }
    ~AcceleratedBackend() override {
        if (m_target) SDL_DestroyTexture(m_target);
        // The window's renderer stays (its owner frees it): the textures' copies on it go now.
        unregisterRenderer(serial, true);
    }

    bool makeFrame(int width, int height, Color4B background) override {
        SDL_Texture* target =
            SDL_CreateTexture(m_renderer, kPixelFormat, SDL_TEXTUREACCESS_TARGET, width, height);
        if (!target) {
            log("Renderer: the GPU cannot make a %dx%d frame: %s", width, height, SDL_GetError());
            return false;
        }
        if (m_target) SDL_DestroyTexture(m_target);
        m_target = target;
        m_width = width;
        m_height = height;
        SDL_SetTextureBlendMode(m_target, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(m_target, SDL_ScaleModeLinear);
        SDL_SetRenderTarget(m_renderer, m_target);
        clear(background, nullptr);
        m_readBack.reset();
        return true;
    }
    int frameWidth() const override { return m_width; }
    int frameHeight() const override { return m_height; }
    bool accelerated() const override { return true; }

    void setClip(const SDL_Rect* clip) override {
        target();
        SDL_RenderSetClipRect(m_renderer, clip);
    }

    void clear(Color4B colour, const SDL_Rect* area) override {
        target();
        SDL_SetRenderDrawColor(m_renderer, colour.r, colour.g, colour.b, colour.a);
        if (!area) {
            SDL_RenderClear(m_renderer);  // ignores the clip
            return;
        }
        // Whatever the clip: the area becomes the colour.
        SDL_Rect clip{};
        const bool clipped = SDL_RenderIsClipEnabled(m_renderer);
        if (clipped) SDL_RenderGetClipRect(m_renderer, &clip);
        SDL_RenderSetClipRect(m_renderer, area);
        SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
        SDL_RenderFillRect(m_renderer, area);
        SDL_RenderSetClipRect(m_renderer, clipped ? &clip : nullptr);
    }

    void copy(Texture::Native& picture, const SDL_Rect& from, const SDL_Rect& to, Color4B tint,
              bool opaque) override {
        // The picture pixels that the software frame takes for each frame pixel, as texture
        // coordinates: a stretched copy then matches it pixel for pixel, not only on average.
        const int width = picture.surface->w, height = picture.surface->h;
        const Sampling at = samplingOf(m_width, m_height, clips.back(), width, height, from, to);
        if (at.target.w <= 0 || at.target.h <= 0) return;
        // SDL refuses coordinates outside the texture, which the quarter unit can reach.
        auto unit = [](float at, int size) { return std::clamp(at / static_cast<float>(size), 0.0f, 1.0f); };
        const float u0 = unit(at.u0, width), u1 = unit(at.u0 + at.width, width);
        const float v0 = unit(at.v0, height), v1 = unit(at.v0 + at.height, height);
        const float x0 = static_cast<float>(at.target.x), x1 = static_cast<float>(at.target.x + at.target.w);
        const float y0 = static_cast<float>(at.target.y), y1 = static_cast<float>(at.target.y + at.target.h);
        const SDL_Color colour{tint.r, tint.g, tint.b, tint.a};
        const SDL_Vertex corners[4] = {{{x0, y0}, colour, {u0, v0}},
                                       {{x1, y0}, colour, {u1, v0}},
                                       {{x1, y1}, colour, {u1, v1}},
                                       {{x0, y1}, colour, {u0, v1}}};
        quad(&picture, corners, opaque);
    }

    void quad(Texture::Native* picture, const SDL_Vertex (&corners)[4], bool opaque) override {
        target();
        drawQuad(m_renderer, serial, picture, corners, opaque);
    }

    void fill(const SDL_Rect& to, Color4B colour) override {
        target();
        SDL_SetRenderDrawBlendMode(m_renderer, colour.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(m_renderer, colour.r, colour.g, colour.b, colour.a);
        SDL_RenderFillRect(m_renderer, &to);
    }

    void flush() override {
        SDL_RenderFlush(m_renderer);
        m_readBack.reset();  // the frame changed
    }

    Color4B readPixel(int x, int y) override {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height) return {0, 0, 0, 0};
        // Reading from the GPU stalls it: the whole frame once, kept until the next drawing.
        if (!m_readBack) m_readBack = readFrame();
        if (!m_readBack) return {0, 0, 0, 0};
        return readArgb(pixelRow(*m_readBack, y)[x]);
    }

    SurfacePtr readFrame() override {
        target();
        SurfacePtr pixels(SDL_CreateRGBSurfaceWithFormat(0, m_width, m_height, 32, kPixelFormat));
        if (!pixels ||
            SDL_RenderReadPixels(m_renderer, nullptr, kPixelFormat, pixels->pixels, pixels->pitch) != 0) {
            log("Renderer: cannot read the GPU's frame: %s", SDL_GetError());
            return nullptr;
        }
        return pixels;
    }

    void present(const std::vector<SDL_Rect>&, ResolutionPolicy policy, bool& stale) override {
        // A GPU window's back buffer is not kept between presents: the frame is shown whole.
        stale = false;
        SDL_SetRenderTarget(m_renderer, nullptr);
        int width = 0;
        int height = 0;
        SDL_GetRendererOutputSize(m_renderer, &width, &height);
        const SDL_FRect to = fitFrame(m_width, m_height, width, height, policy);
        SDL_RenderSetClipRect(m_renderer, nullptr);
        SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
        SDL_RenderClear(m_renderer);
        SDL_RenderCopyF(m_renderer, m_target, nullptr, &to);
        SDL_RenderPresent(m_renderer);
        SDL_SetRenderTarget(m_renderer, m_target);
    }

private:
    // Drawing goes into the frame, also after something else drew into the window.
    void target() {
        if (SDL_GetRenderTarget(m_renderer) != m_target) SDL_SetRenderTarget(m_renderer, m_target);
    }

    SDL_Renderer* m_renderer;
    SDL_Texture* m_target = nullptr;
    int m_width = 0;
    int m_height = 0;
    SurfacePtr m_readBack;
};

}  // namespace

std::unique_ptr<RenderContext::Backend> makeAcceleratedBackend(SDL_Renderer* windowRenderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(windowRenderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) ||
        !SDL_RenderTargetSupported(windowRenderer)) {
        log("Renderer: the window's renderer (%s) cannot draw frames on a GPU",
            info.name ? info.name : "unknown");
        return nullptr;
    }
    return std::make_unique<AcceleratedBackend>(windowRenderer);
}

}  // namespace sdl
}  // namespace engine
