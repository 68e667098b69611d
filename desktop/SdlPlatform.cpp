#include "desktop/SdlPlatform.h"

#include <SDL.h>

#include <cmath>

#include <cstdlib>
#include <filesystem>

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define VANTOR_LEAK_CHECKS 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define VANTOR_LEAK_CHECKS 1
#endif

#ifdef VANTOR_LEAK_CHECKS
#include <dlfcn.h>
#include <link.h>

#include <cstring>
// D-Bus, which SDL's video starts for the screen saver and the input methods, keeps its
// connection data for the life of the process: not a leak of ours for a sanitized build's checker.
// Mesa's GL drivers keep a few small objects to the end too; they are unloaded before the checker
// runs, so keepGraphicsDrivers() below holds them in memory for it to name them.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:_dri.so\n";
}
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
#endif

namespace {

SDL_Window* windowOf(void* window) {
    return static_cast<SDL_Window*>(window);
}

// The GL_RENDERER text of the current GL context (of the window's GL renderer); empty without one.
std::string glRendererName() {
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}

// Whether the machine shows a GPU to its programs: a DRM render node, or NVIDIA's own devices.
bool hasGpuDevice() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ignored))
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
    return std::filesystem::exists("/dev/nvidia0", ignored);
}

// Mesa's rasterizers that run on the CPU.
bool isSoftwareRasterizer(const std::string& glRenderer) {
    for (const char* name : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast", "SWR"})
        if (glRenderer.find(name) != std::string::npos) return true;
    return false;
}

// A sanitized build's leak checker names the library of each allocation; one unloaded by then is
// unknown and cannot be told from ours. The GL drivers loaded stay loaded to the end.
void keepGraphicsDrivers() {
#ifdef VANTOR_LEAK_CHECKS
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "/dri/"))
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
#endif
}

}  // namespace

SdlPlatform::~SdlPlatform() {
    shutdown();
    // Last of all: whatever else started SDL (audio, the renderer's fonts) has shut down by now.
    SDL_Quit();
}

bool SdlPlatform::init(const std::string& title, int width, int height, std::string& reason) {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland)) {
        reason = "no display (DISPLAY and WAYLAND_DISPLAY are not set)";
        return false;
    }
    // A click that brings the window to the front is also a touch, as on a phone.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    // Software frames are shown by SDL's software renderer of the window, without loading the GL
    // stack, so that a window shows what a headless run writes on every machine, with or without a
    // graphics driver (the accelerated renderer makes its own GL context). Set here, before the
    // audio device's thread starts: SDL's hints are not for two threads at once.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        reason = std::string("SDL cannot start its video: ") + SDL_GetError();
        return false;
    }
    m_videoUp = true;
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    if (!window) {
        reason = std::string("SDL cannot open a window: ") + SDL_GetError();
        shutdown();
        return false;
    }
    m_window = window;
    // SDL starts with text input on; here it follows the focus of the edit boxes.
    SDL_StopTextInput();
    // SDL also holds the screen saver off; here the display may sleep unless the game asks.
    SDL_EnableScreenSaver();
    return true;
}

void SdlPlatform::setKeepScreenAwake(bool keepAwake) {
    if (!m_videoUp) return;
    if (keepAwake)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

std::unique_ptr<engine::Renderer> SdlPlatform::createRenderer(FramesOn on) {
    if (!m_window) return nullptr;
    if (on == FramesOn::Gpu && !hasGpuDevice()) {
        // Loading a GL only to find it draws on the CPU costs tens of milliseconds and of MiB.
        engine::log("vantor: no GPU device; frames drawn in software");
        on = FramesOn::Software;
    }
    std::string gl;  // the GL's own name, when there is one
    if (on != FramesOn::Software && !SDL_GetRenderer(windowOf(m_window))) {
        m_renderer =
            SDL_CreateRenderer(windowOf(m_window), -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        keepGraphicsDrivers();
        if (!m_renderer) {
            engine::log("vantor: no GL renderer for the window (%s); frames drawn in software",
                        SDL_GetError());
        } else if (gl = glRendererName(); on == FramesOn::Gpu && isSoftwareRasterizer(gl)) {
            // Its "GPU" is the CPU: several times the software frame's cost, in CPU and memory.
            engine::log("vantor: the GL is a software rasterizer (%s); frames drawn in software", gl.c_str());
            SDL_DestroyRenderer(static_cast<SDL_Renderer*>(m_renderer));
            m_renderer = nullptr;
            gl.clear();
        }
    }
    if (!SDL_GetRenderer(windowOf(m_window)))
        m_renderer = SDL_CreateRenderer(windowOf(m_window), -1, SDL_RENDERER_SOFTWARE);
    auto renderer = engine::Renderer::createForWindow(m_window);
    if (renderer) {
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(SDL_GetRenderer(windowOf(m_window)), &info);
        const std::string named = renderer->isAccelerated() && !gl.empty() ? ", " + gl : "";
        engine::log("vantor: frames drawn %s (%s%s)",
                    renderer->isAccelerated() ? "on the GPU" : "in software", info.name ? info.name : "?",
                    named.c_str());
    }
    return renderer;
}

void SdlPlatform::shutdown() {
    if (m_renderer) SDL_DestroyRenderer(static_cast<SDL_Renderer*>(m_renderer));
    m_renderer = nullptr;
    if (m_window) SDL_DestroyWindow(windowOf(m_window));
    m_window = nullptr;
    if (m_videoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    m_videoUp = false;
    m_pointerDown = false;
}

engine::Size SdlPlatform::windowSize() const {
    if (!m_window) return {};
    int width = 0, height = 0;
    SDL_GetWindowSize(windowOf(m_window), &width, &height);
    return {static_cast<float>(width), static_cast<float>(height)};
}

void SdlPlatform::pollEvents(const std::function<void(const Event&)>& handle) {
    if (!m_videoUp) return;
    using Kind = Event::Kind;
    SDL_Event e;
    while (SDL_PollEvent(&e) == 1) {
        switch (e.type) {
            case SDL_QUIT:
                handle({Kind::Quit, {}, {}});
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) handle({Kind::Quit, {}, {}});
                if (e.window.event == SDL_WINDOWEVENT_RESTORED) handle({Kind::Restored, {}, {}});
                // The button's release may never come to a window that lost sight or focus.
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    m_pointerDown = false;
                    handle({Kind::Minimized, {}, {}});
                }
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    m_pointerDown = false;
                    handle({Kind::FocusLost, {}, {}});
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button != SDL_BUTTON_LEFT) break;
                m_pointerDown = true;
                handle({Kind::PointerDown, {float(e.button.x), float(e.button.y)}, {}});
                break;
            case SDL_MOUSEMOTION:
                if (m_pointerDown) handle({Kind::PointerMoved, {float(e.motion.x), float(e.motion.y)}, {}});
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button != SDL_BUTTON_LEFT || !m_pointerDown) break;
                m_pointerDown = false;
                handle({Kind::PointerUp, {float(e.button.x), float(e.button.y)}, {}});
                break;
            case SDL_TEXTINPUT:
                handle({Kind::TextInput, {}, e.text.text});
                break;
            case SDL_TEXTEDITING:
                handle({Kind::TextEditing, {}, e.edit.text});
                break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_BACKSPACE) handle({Kind::Backspace, {}, {}});
                if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER)
                    handle({Kind::Return, {}, {}});
                if (e.key.keysym.sym == SDLK_F12 && !e.key.repeat) handle({Kind::ShotKey, {}, {}});
                break;
            default:
                break;
        }
    }
}

void SdlPlatform::setTextInput(bool on, engine::Rect area) {
    if (!m_videoUp) return;
    if (on) {
        SDL_Rect rect{static_cast<int>(std::lround(area.minX())), static_cast<int>(std::lround(area.minY())),
                      static_cast<int>(std::lround(area.size.width)),
                      static_cast<int>(std::lround(area.size.height))};
        SDL_SetTextInputRect(&rect);
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

bool SdlPlatform::openUrl(const std::string& url) {
    return SDL_OpenURL(url.c_str()) == 0;
}
