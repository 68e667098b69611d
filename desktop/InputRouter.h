// Turns the window's events into the game's input: the mouse is the single touch (in design space),
// the keyboard types into the focused edit box, and minimising the window sends the application to
// the background until the window is restored.
#pragma once

#include <functional>

#include "desktop/SdlPlatform.h"
#include "engine/base/Application.h"
#include "engine/base/Types.h"

class InputRouter {
public:
    // `windowSize` tells the window's current size in points, for mapping the mouse.
    InputRouter(engine::Application& application, std::function<engine::Size()> windowSize);

    void handle(const SdlPlatform::Event& event);
    // What F12 does (the session recorder's shot); nothing without it.
    void setShotKeyHandler(std::function<void()> handler) { m_shotKey = std::move(handler); }

    bool isInBackground() const { return m_inBackground; }
    bool isCloseRequested() const { return m_closeRequested; }

private:
    engine::Vec2 toDesign(engine::Vec2 windowPoint) const;
    void cancelTouch();

    engine::Application& m_application;
    std::function<engine::Size()> m_windowSize;
    bool m_inBackground = false;
    bool m_closeRequested = false;
    bool m_touching = false;
    engine::Vec2 m_touchLocation;  // design space, where the mouse's touch last was
    std::function<void()> m_shotKey;
};
