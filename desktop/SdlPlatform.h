// The SDL glue of the desktop program: the window, its events, text input and the browser. The
// only file of desktop/ that speaks SDL; the rest sees these verbs and the Event below.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/base/Types.h"

namespace engine {
class Renderer;
}

class SdlPlatform {
public:
    struct Event {
        enum class Kind {
            Quit,          // the window was closed
            Minimized,     // the window went out of sight
            Restored,      // and came back
            FocusLost,     // keyboard and mouse went to another window
            PointerDown,   // left mouse button, at `position`
            PointerMoved,  // with the button held
            PointerUp,
            TextInput,    // committed text in `text` (UTF-8)
            TextEditing,  // the input method's composition in `text`, empty when it ends
            Backspace,
            Return,
            ShotKey,  // F12: a screenshot for the session recorder
        };
        Kind kind;
        engine::Vec2 position;  // window points from the top-left corner
        std::string text;
    };

    SdlPlatform() = default;
    ~SdlPlatform();  // shuts down
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    // Opens a resizable window; false with the reason when there is no display to open it on.
    bool init(const std::string& title, int width, int height, std::string& reason);
    void shutdown();
    bool hasWindow() const { return m_window != nullptr; }
    // Where the window's frames are drawn: on the GPU if the machine has one (a GL that is not a
    // software rasterizer), on any GL (Mesa's software rasterizers too: for tests), or in software.
    enum class FramesOn { Gpu, AnyGl, Software };
    // The renderer that shows its frames in the window, drawn where `on` says when SDL can (else
    // in software, logged); null (logged) when SDL cannot draw there. Must be destroyed before
    // shutdown().
    std::unique_ptr<engine::Renderer> createRenderer(FramesOn on);
    engine::Size windowSize() const;

    // Hands every event that arrived since the last call to `handle`.
    void pollEvents(const std::function<void(const Event&)>& handle);

    // On while an edit box has the focus: the input method and text events follow it, and the
    // input method shows its candidates by `area` (window points, from the top-left corner).
    void setTextInput(bool on, engine::Rect area);

    // Hands the address to the system browser.
    static bool openUrl(const std::string& url);
    // Keeps the display from blanking (the screen saver off) while the game asks for it.
    void setKeepScreenAwake(bool keepAwake);

private:
    void* m_window = nullptr;    // SDL_Window*
    void* m_renderer = nullptr;  // SDL_Renderer* of the window
    bool m_videoUp = false;
    bool m_pointerDown = false;
};
