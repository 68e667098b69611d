// The renderer: draws the director's running scene, in the design space of its display
// configuration, onto a frame of pixels. Main thread only.
//
// Each frame is drawn into an off-screen frame of the design size by one of two backends: the
// software one (a surface in memory; headless runs, screenshots and tests, the reference pixels)
// or, in a window whose SDL renderer is a GPU one, the accelerated one (a texture on the GPU, the
// same pictures up to the GPU's rounding). With a window, each frame is then shown in it,
// stretched to the window. Screenshots and readPixel read the frame.
//
// The design area is stretched onto the frame by the display's policy: ExactFit fills the frame
// (aspect not kept), ShowAll letter-boxes it.
#pragma once

#include <memory>
#include <string>

#include "engine/base/Types.h"
#include "engine/render/RenderContext.h"

namespace engine {

class Node;

class Renderer {
public:
    // Off screen, with a frame of the display's design size, or of the size given. Null when SDL
    // cannot make the surface (logged).
    static std::unique_ptr<Renderer> createHeadless();
    static std::unique_ptr<Renderer> createHeadless(int frameWidth, int frameHeight);
    // Shows each frame in the window `sdlWindow` (an SDL_Window*), which must outlive the renderer.
    // Uses the window's SDL renderer if it has one (which must outlive the renderer too), else makes
    // a software one. A GPU renderer that can draw into textures draws the frames itself
    // (accelerated); any other shows software frames. The frame has the design size. Null when SDL
    // cannot draw into the window (logged).
    static std::unique_ptr<Renderer> createForWindow(void* sdlWindow);

    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws the whole running scene (only the clear colour when there is none) and, with a window,
    // shows the frame in it.
    void drawFrame();
    // Draws what changed since the last frame drawn here, if anything did, and shows it in the
    // window: nothing when no node of the running scene changed how it looks; else the damaged
    // rectangles (the old and new places of what changed), or the whole frame when they cover most
    // of it or the last frame is not known. The frame holds exactly what drawFrame() would give.
    // Whether anything was drawn.
    bool drawChanges();
    // Draws only whole frames, even in drawChanges() (for comparing the two).
    void setPartialRedraw(bool enabled);

    // Resizes the frame; false (logged) when SDL cannot. The next frame is drawn at the new size.
    bool setFrameSize(int width, int height);
    int getFrameWidth() const;
    int getFrameHeight() const;
    // Whether the frames are drawn on the GPU.
    bool isAccelerated() const;
    // What the frame shows where nothing is drawn; opaque black by default.
    void setClearColor(Color4B color);
    // Pictures blended (stretched, faded, tinted or plain) go through the engine's own loop,
    // several times faster than SDL's software renderer and with its pixels. Off (for comparing
    // the two), SDL blends them. On by default.
    void setOwnBlendLoop(bool enabled);

    // A pixel of the last frame, from the top-left corner as in a screenshot; transparent black
    // outside the frame.
    Color4B readPixel(int x, int y) const;
    // Writes the last frame as a PNG file; false (logged) when it cannot be written.
    bool saveScreenshot(const std::string& path) const;
    const RenderStats& getLastFrameStats() const;

    struct Impl;  // the SDL side, in Renderer.cpp; only the create functions can make one
    explicit Renderer(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace engine
