// Tests of widgets: a running scene, touches through the dispatcher, the log read back, and a
// headless renderer on demand.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/event/TouchDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Widget.h"
#include "tests/engine/render/RenderTest.h"

namespace uitest {

using namespace engine;
using namespace engine::ui;
using rendertest::near;

inline const char* phaseName(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began:
            return "began";
        case TouchPhase::Moved:
            return "moved";
        case TouchPhase::Ended:
            return "ended";
        case TouchPhase::Cancelled:
            return "cancelled";
    }
    return "?";
}

class UiTest : public testsupport::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        m_previousSink = setLogSink([this](const std::string& line) { logLines.push_back(line); });
    }

    void TearDown() override {
        SceneTest::TearDown();
        EditBox::setTextInputHandler({});
        setLogSink(std::move(m_previousSink));
    }

    static TouchDispatcher& touches() { return TouchDispatcher::instance(); }

    void tap(Vec2 at) {
        touches().touchBegan(at);
        touches().touchEnded(at);
    }

    // Begins at `from`, moves there in `steps` equal moves, ends there.
    void drag(Vec2 from, Vec2 to, int steps = 5) {
        touches().touchBegan(from);
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            touches().touchMoved(from + (to - from) * t);
        }
        touches().touchEnded(to);
    }

    // Begins at `from` and moves by `perFrame` in each of `frames` frames of 1/60 s of virtual
    // time, as a finger does; then, after `holdFrames` frames more without moving, ends there.
    // Returns where it ended.
    Vec2 swipe(Vec2 from, Vec2 perFrame, int frames, int holdFrames = 0) {
        touches().touchBegan(from);
        Vec2 at = from;
        for (int i = 0; i < frames; ++i) {
            testsupport::advance(1.0 / 60);
            at = at + perFrame;
            touches().touchMoved(at);
        }
        testsupport::advance(holdFrames / 60.0);
        touches().touchEnded(at);
        return at;
    }

    // Writes "NAME began" and so on into `heard` for every phase the widget's callback hears.
    void record(Widget& widget, const std::string& name) {
        widget.setTouchCallback(
            [this, name](Widget*, TouchPhase phase) { heard.push_back(name + " " + phaseName(phase)); });
    }

    std::vector<std::string> takeHeard() { return std::exchange(heard, {}); }

    bool logged(const std::string& part) const {
        for (const auto& line : logLines) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }

    // A frame of one colour in the sprite frame cache.
    static void addSolidFrame(const std::string& name, int width, int height, Color4B color) {
        SpriteFrameCache::instance().addFrame(
            SpriteFrame::create(rendertest::solidTexture(width, height, color),
                                Rect(0, 0, static_cast<float>(width), static_cast<float>(height)), name));
    }

    // Draws the running scene headless, at the design size.
    void drawFrame() {
        if (!renderer) renderer = Renderer::createHeadless();
        ASSERT_NE(renderer, nullptr);
        renderer->drawFrame();
    }

    // The pixel under the design point (x, y) of the last frame.
    Color4B pixelAt(float x, float y) const {
        return renderer->readPixel(static_cast<int>(x), renderer->getFrameHeight() - 1 - static_cast<int>(y));
    }

    std::vector<std::string> heard;
    std::vector<std::string> logLines;
    std::unique_ptr<Renderer> renderer;

private:
    LogSink m_previousSink;
};

}  // namespace uitest
