// The software frame: a surface in memory drawn by SDL's software renderer, with the engine's own
// loops where SDL's are slow (stretched, faded and tinted pictures, blended pictures, translucent
// fills). Headless runs, screenshots and tests draw with it; its pixels are the reference. With a
// window, each frame is uploaded to the window's renderer and shown.
#include <algorithm>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/SdlInternal.h"

namespace engine {
namespace sdl {
namespace {

// x / 255, rounded, for x up to 255 * 255.
uint32_t divide255(uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// SDL's software fill blends about five times slower than this, and dimming layers cover the
// whole screen. Same formula as SDL's blend mode: colour over, alpha added.
void blendFill(SDL_Surface& frame, const SDL_Rect& area, Color4B color) {
    const uint32_t alpha = color.a;
    const uint32_t keep = 255 - alpha;
    const uint32_t red = color.r * alpha, green = color.g * alpha, blue = color.b * alpha;
    const uint32_t addedAlpha = alpha * 255;
    for (int y = area.y; y < area.y + area.h; ++y) {
        Uint32* row = pixelRow(frame, y) + area.x;
        for (int x = 0; x < area.w; ++x) {
            const uint32_t below = row[x];
            const uint32_t a = divide255(((below >> 24) & 0xFF) * keep + addedAlpha);
            const uint32_t r = divide255(((below >> 16) & 0xFF) * keep + red);
            const uint32_t g = divide255(((below >> 8) & 0xFF) * keep + green);
            const uint32_t b = divide255((below & 0xFF) * keep + blue);
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
}

constexpr int kQuadIndices[] = {0, 1, 2, 0, 2, 3};

class SoftwareBackend final : public RenderContext::Backend {
public:
    SoftwareBackend(SDL_Window* window, SDL_Renderer* windowRenderer)
        : m_window(window), m_windowRenderer(windowRenderer) {}
    ~SoftwareBackend() override {
        release();
        if (m_windowTexture) SDL_DestroyTexture(m_windowTexture);
    }

    bool makeFrame(int width, int height, Color4B clear) override {
        SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, kPixelFormat));
        SDL_Renderer* software = surface ? SDL_CreateSoftwareRenderer(surface.get()) : nullptr;
        if (!software) {
            log("Renderer: cannot make a %dx%d frame: %s", width, height, SDL_GetError());
            return false;
        }
        release();
        m_frame = std::move(surface);
        m_renderer = software;
        serial = registerRenderer();
        SDL_SetRenderDrawColor(software, clear.r, clear.g, clear.b, clear.a);
        SDL_RenderClear(software);
        SDL_RenderFlush(software);
        if (m_windowTexture) {
            SDL_DestroyTexture(m_windowTexture);
            m_windowTexture = nullptr;
        }
        return true;
    }
    int frameWidth() const override { return m_frame->w; }
    int frameHeight() const override { return m_frame->h; }
    bool accelerated() const override { return false; }

    void setClip(const SDL_Rect* clip) override { SDL_RenderSetClipRect(m_renderer, clip); }

    void clear(Color4B colour, const SDL_Rect* area) override {
        if (area) {
            SDL_RenderFlush(m_renderer);
            SDL_FillRect(m_frame.get(), area,
                         SDL_MapRGBA(m_frame->format, colour.r, colour.g, colour.b, colour.a));
            return;
        }
        SDL_SetRenderDrawColor(m_renderer, colour.r, colour.g, colour.b, colour.a);
        SDL_RenderClear(m_renderer);  // ignores the clip
    }

    void copy(Texture::Native& picture, const SDL_Rect& from, const SDL_Rect& to, Color4B tint,
              bool opaque) override {
        const bool stretched = from.w != to.w || from.h != to.h;
        const bool colourTint = tint.r != 255 || tint.g != 255 || tint.b != 255;
        // SDL is quick at stretches of opaque pixels; the rest is faster in the engine's own
        // loops: plain copies of opaque pixels (copied row by row, which leaves them in the cache
        // for what blends over them), stretched, faded and tinted blends, and plain blends
        // (unstretched, untinted), which it gives with the rounding of SDL's loop for them. Those of
        // pictures mostly opaque (a panel with rounded corners) keep the rounding of the stretching
        // loop they have always had.
        const bool plainCopy = opaque && !colourTint;
        const bool plainBlend = !stretched && !colourTint && tint.a == 255;
        // A part of the frame redrawn takes stretched copies from the engine's loop, which places
        // them as the whole redraw does; SDL would place them in the part.
        const bool ownLoop = ownBlendLoop && !plainCopy;
        if (ownBlendLoop && plainCopy && !stretched) {
            // Straight into the frame, after everything queued before.
            SDL_RenderFlush(m_renderer);
            sdl::plainCopy(*m_frame, drawClip(), *picture.surface, from, to);
            ++stats.ownBlended;
            return;
        }
        if (ownLoop || (partial && stretched)) {
            // Straight into the frame, after everything queued before.
            SDL_RenderFlush(m_renderer);
            const Arithmetic arithmetic =
                plainBlend && !picture.mostlyOpaque() ? Arithmetic::Blit : Arithmetic::Scaled;
            blendCopy(*m_frame, clips.back(), drawClip(), picture.picture(), from, to, tint, arithmetic);
            ++stats.ownBlended;
            return;
        }
        SDL_Texture* copy = picture.textureFor(m_renderer, serial);
        if (!copy) return;
        SDL_SetTextureBlendMode(copy, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        const SDL_FRect onto{static_cast<float>(to.x), static_cast<float>(to.y), static_cast<float>(to.w),
                             static_cast<float>(to.h)};
        SDL_SetTextureColorMod(copy, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(copy, tint.a);
        SDL_RenderCopyF(m_renderer, copy, &from, &onto);
    }

    void quad(Texture::Native* picture, const SDL_Vertex (&corners)[4], bool opaque) override {
        drawQuad(m_renderer, serial, picture, corners, opaque);
    }

    void fill(const SDL_Rect& to, Color4B colour) override {
        if (colour.a != 255) {
            // Straight into the frame, after everything queued before.
            SDL_RenderFlush(m_renderer);
            const SDL_Rect area = intersect(to, drawClip());
            if (area.w > 0 && area.h > 0) blendFill(*m_frame, area, colour);
            return;
        }
        SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(m_renderer, colour.r, colour.g, colour.b, colour.a);
        SDL_RenderFillRect(m_renderer, &to);
    }

    void flush() override { SDL_RenderFlush(m_renderer); }

    Color4B readPixel(int x, int y) override {
        if (x < 0 || y < 0 || x >= m_frame->w || y >= m_frame->h) return {0, 0, 0, 0};
        return readArgb(pixelRow(*m_frame, y)[x]);
    }

    SurfacePtr readFrame() override {
        SurfacePtr copy(SDL_ConvertSurfaceFormat(m_frame.get(), kPixelFormat, 0));
        if (!copy) log("Renderer: cannot copy the frame: %s", SDL_GetError());
        return copy;
    }

    void present(const std::vector<SDL_Rect>& changed, ResolutionPolicy policy, bool& stale) override;

private:
    void release() {
        if (!m_renderer) return;
        unregisterRenderer(serial);
        SDL_DestroyRenderer(m_renderer);  // frees the textures' copies made for it
        m_renderer = nullptr;
    }

    SurfacePtr m_frame;
    SDL_Renderer* m_renderer = nullptr;  // draws into m_frame
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_windowRenderer = nullptr;
    SDL_Texture* m_windowTexture = nullptr;  // the frame, uploaded for the window's renderer
};

void SoftwareBackend::present(const std::vector<SDL_Rect>& changed, ResolutionPolicy policy, bool& stale) {
    if (!m_window) return;
    SDL_Surface& frame = *m_frame;
    if (!m_windowTexture) {
        m_windowTexture =
            SDL_CreateTexture(m_windowRenderer, kPixelFormat, SDL_TEXTUREACCESS_STREAMING, frame.w, frame.h);
        if (!m_windowTexture) {
            log("Renderer: the window cannot take a %dx%d frame: %s", frame.w, frame.h, SDL_GetError());
            return;
        }
        SDL_SetTextureScaleMode(m_windowTexture, SDL_ScaleModeLinear);
        SDL_SetTextureBlendMode(m_windowTexture, SDL_BLENDMODE_NONE);
    }
    // Only what changed goes up again; none: all of it.
    if (changed.empty()) SDL_UpdateTexture(m_windowTexture, nullptr, frame.pixels, frame.pitch);
    for (const SDL_Rect& rect : changed)
        SDL_UpdateTexture(m_windowTexture, &rect, pixelRow(frame, rect.y) + rect.x, frame.pitch);
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(m_windowRenderer, &width, &height);
    // A software window keeps its pixels between presents: when it shows the frame pixel for
    // pixel, only the changed rectangles are copied and sent to the screen.
    SDL_RendererInfo info{};
    const bool software =
        SDL_GetRendererInfo(m_windowRenderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    if (!changed.empty() && software && !stale && width == frame.w && height == frame.h) {
        for (const SDL_Rect& rect : changed)
            SDL_RenderCopy(m_windowRenderer, m_windowTexture, &rect, &rect);
        SDL_RenderFlush(m_windowRenderer);
        SDL_UpdateWindowSurfaceRects(m_window, changed.data(), static_cast<int>(changed.size()));
        return;
    }
    stale = false;
    const SDL_FRect to = fitFrame(frame.w, frame.h, width, height, policy);
    SDL_SetRenderDrawColor(m_windowRenderer, 0, 0, 0, 255);
    SDL_RenderClear(m_windowRenderer);
    SDL_RenderCopyF(m_windowRenderer, m_windowTexture, nullptr, &to);
    SDL_RenderPresent(m_windowRenderer);
}

}  // namespace

void drawQuad(SDL_Renderer* renderer, uint64_t serial, Texture::Native* picture,
              const SDL_Vertex (&corners)[4], bool opaque) {
    const SDL_BlendMode mode = opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    SDL_Texture* copy = nullptr;
    if (picture) {
        copy = picture->textureFor(renderer, serial);
        if (!copy) return;
        SDL_SetTextureBlendMode(copy, mode);
        SDL_SetTextureColorMod(copy, 255, 255, 255);
        SDL_SetTextureAlphaMod(copy, 255);
    } else {
        // Geometry without a texture blends by the draw blend mode.
        SDL_SetRenderDrawBlendMode(renderer, mode);
    }
    SDL_RenderGeometry(renderer, copy, corners, 4, kQuadIndices, 6);
}

std::unique_ptr<RenderContext::Backend> makeSoftwareBackend(SDL_Window* window,
                                                            SDL_Renderer* windowRenderer) {
    return std::make_unique<SoftwareBackend>(window, windowRenderer);
}

}  // namespace sdl
}  // namespace engine
