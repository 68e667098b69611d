#include "desktop/SessionRecorder.h"

#include <cmath>
#include <cstdio>

#include "desktop/ScriptDriver.h"
#include "engine/scene/Node.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Widget.h"

namespace {

// Design units and seconds as a script writes them: no more digits than tell them apart.
std::string number(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string out = text;
    if (out.find('.') != std::string::npos) {
        while (out.back() == '0')
            out.pop_back();
        if (out.back() == '.') out.pop_back();
    }
    return out == "-0" ? "0" : out;
}

std::string place(engine::Vec2 at) {
    return number(at.x, 1) + " " + number(at.y, 1);
}

// The name `type NAME` leads back to the box by: its own, or its layout placeholder's.
std::string boxName(const std::shared_ptr<engine::ui::EditBox>& box) {
    for (const std::string& name : {box->getName(), box->getSourceName()})
        if (!name.empty() && ScriptDriver::typeTarget(name) == box) return name;
    return "";
}

}  // namespace

bool SessionRecorder::start(const std::string& path) {
    m_out.open(path, std::ios::binary | std::ios::trunc);
    if (!m_out) return false;
    m_path = path;
    writeLine("# A session recorded by vantor --record; replay it with vantor --script " + path);
    engine::TouchDispatcher::instance().setObserver(
        [this](engine::TouchDispatcher::Stage stage, engine::Vec2 at,
               const std::shared_ptr<engine::Node>& claimer) { onTouch(stage, at, claimer); });
    return true;
}

SessionRecorder::~SessionRecorder() {
    finish();
}

void SessionRecorder::finish() {
    if (!m_out.is_open()) return;
    engine::TouchDispatcher::instance().setObserver({});
    flushTyping();
    // The time the player stayed after the last action, so that the replay ends where this did.
    writeWait();
    m_out.close();
}

void SessionRecorder::onTouch(engine::TouchDispatcher::Stage stage, engine::Vec2 at,
                              const std::shared_ptr<engine::Node>& claimer) {
    using Stage = engine::TouchDispatcher::Stage;
    switch (stage) {
        case Stage::Began: {
            // A touch nobody took did nothing: there is nothing to replay.
            m_touching = claimer != nullptr;
            if (!m_touching) return;
            flushTyping();
            m_start = at;
            m_began = m_time;
            m_claimer = claimer;
            m_claimerName.clear();
            if (auto box = std::dynamic_pointer_cast<engine::ui::EditBox>(claimer)) {
                m_claimerName = boxName(box);
            } else if (auto widget = std::dynamic_pointer_cast<engine::ui::Widget>(claimer)) {
                if (!widget->getName().empty() && ScriptDriver::tapTarget(widget->getName()) == widget)
                    m_claimerName = widget->getName();
            }
            return;
        }
        case Stage::Moved:
            return;
        case Stage::Ended:
            if (m_touching) touchDone(at);
            m_touching = false;
            return;
        case Stage::Cancelled:
            if (m_touching) writeLine("# a touch at " + place(m_start) + " was cancelled");
            m_touching = false;
            return;
    }
}

void SessionRecorder::touchDone(engine::Vec2 end) {
    const engine::Vec2 move = end - m_start;
    const bool tap = std::hypot(move.x, move.y) < kTapSlop;
    const double now = m_time;
    m_time = m_began;  // the wait runs to where the finger came down
    writeWait();
    m_time = now;
    writeLine("# at " + place(m_start));
    const std::string& name = m_claimerName;
    auto box = std::dynamic_pointer_cast<engine::ui::EditBox>(m_claimer.lock());
    if (tap && box && !name.empty() && engine::ui::EditBox::focused() == box.get()) {
        // The type line waits for what is typed, until the next action.
        m_box = box;
        m_boxName = name;
        m_boxText = box->getText();
    } else if (tap) {
        writeLine(name.empty() ? "tap-at " + place(m_start) : "tap " + name);
    } else {
        const std::string distance = number(move.x, 1) + " " + number(move.y, 1);
        writeLine(name.empty() ? "drag-at " + place(m_start) + " " + distance
                               : "drag " + name + " " + distance);
    }
    // A replayed tap takes no time; a replayed drag takes its frames, as this one took its time.
    m_lastAction = tap ? m_began : m_time;
}

void SessionRecorder::flushTyping() {
    const auto box = m_box.lock();
    if (m_boxName.empty()) return;
    const std::string text = box ? box->getText() : m_boxText;
    if (text.compare(0, m_boxText.size(), m_boxText) == 0) {
        const std::string typed = text.substr(m_boxText.size());
        writeLine("type " + m_boxName + (typed.empty() ? "" : " " + typed));
    } else {
        writeLine("# " + m_boxName + " was edited from \"" + m_boxText + "\" to \"" + text +
                  "\", which a script cannot type");
        writeLine("type " + m_boxName);
    }
    m_box.reset();
    m_boxName.clear();
}

void SessionRecorder::shot(const std::string& path) {
    if (!m_out.is_open()) return;
    flushTyping();
    writeWait();
    writeLine("shot " + path);
}

void SessionRecorder::writeWait() {
    const double wait = m_time - m_lastAction;
    if (wait >= 0.005) writeLine("wait " + number(wait, 2));
    m_lastAction = m_time;
}

void SessionRecorder::writeLine(const std::string& line) {
    // Line by line, so that a session that ends badly keeps what was done.
    m_out << line << '\n' << std::flush;
}
