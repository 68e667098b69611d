// Writes what the player does as a script of the driver's language (vantor --record FILE): taps and
// drags by the name of the widget under the finger, text typed into an edit box by the box's name,
// the waits between them in game time, and shots. Replaying the file with --script plays the same
// session again.
//
// A touch is named when its widget has a name that the driver would lead back to it (`tap NAME` and
// `drag NAME` touch the frontmost widget of the name that takes touches); otherwise it is written by
// its place (`tap-at X Y`, `drag-at X Y DX DY`). A touch that moved less than kTapSlop is a tap. A
// tap that focuses an edit box and the text typed into it make one `type NAME TEXT` (what was typed
// at the end of the box's text; a box whose text was edited otherwise is noted in a comment).
// Each touch is preceded by a comment "# at X Y" with where the finger came down.
#pragma once

#include <fstream>
#include <memory>
#include <string>

#include "engine/base/Types.h"
#include "engine/event/TouchDispatcher.h"

namespace engine {
class Node;
namespace ui {
class EditBox;
}
}  // namespace engine

class SessionRecorder {
public:
    static constexpr float kTapSlop = 8;  // design units

    // Opens FILE (false when it cannot be written) and watches the touches until destroyed.
    bool start(const std::string& path);
    ~SessionRecorder();

    bool isRecording() const { return m_out.is_open(); }

    // Game time went on (each frame's step).
    void advance(double seconds) { m_time += seconds; }
    // A screenshot written to `path` (a script's shot, or F12): a `shot` line.
    void shot(const std::string& path);
    // Writes what is pending and closes the file.
    void finish();

private:
    void onTouch(engine::TouchDispatcher::Stage stage, engine::Vec2 at,
                 const std::shared_ptr<engine::Node>& claimer);
    void touchDone(engine::Vec2 end);
    // The typing into the box the last tap focused, as a type line.
    void flushTyping();
    void writeWait();
    void writeLine(const std::string& line);

    std::ofstream m_out;
    std::string m_path;
    double m_time = 0;        // game time since the start
    double m_lastAction = 0;  // game time of the last line written
    // The touch going on.
    bool m_touching = false;
    engine::Vec2 m_start;
    double m_began = 0;  // game time the finger came down
    std::weak_ptr<engine::Node> m_claimer;
    std::string m_claimerName;  // as `tap` would find it; empty: by place
    // The box the last tap focused, its name and its text then.
    std::weak_ptr<engine::ui::EditBox> m_box;
    std::string m_boxName;
    std::string m_boxText;
};
