// Drives the running game from a text script, one command a line, as a player would: waits, taps
// and drags widgets by name, types into edit boxes, takes screenshots and checks what the screen
// shows. The language is described in the README ("Driving the program from a script").
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine::ui {
class EditBox;
class Widget;
}  // namespace engine::ui

class ScriptDriver {
public:
    // What the driver needs of the program that runs the game.
    class Host {
    public:
        virtual ~Host() = default;
        // Lets the game run that long (real or virtual time, as the program runs); false when
        // the program was asked to stop meanwhile.
        virtual bool runFor(double seconds) = 0;
        // Draws the running scene and writes it as a PNG file; false (logged) when it cannot.
        virtual bool saveScreenshot(const std::string& path) = 0;
        // The length of one frame, the pause between the steps of a drag.
        virtual double frameInterval() const = 0;
    };

    struct Command {
        int line = 0;
        std::string verb;
        std::string name;  // the widget, for the commands that take one
        std::string text;  // the rest of the line: TEXT of type / expect-text, FILE of shot
        double seconds = 0;
        float x = 0, y = 0;  // tap-at, drag-at: where, in design units
        float dx = 0, dy = 0;
    };

    // Reads the script. False, with "FILE:LINE: what is wrong", at the first line that is not a
    // command of the language, before anything runs.
    bool load(const std::string& path, std::string& error);
    // The same for a script's text; `source` names it in messages.
    bool parse(const std::string& text, const std::string& source, std::string& error);

    // Runs the commands in order. False at the first that fails, with "FILE:LINE: COMMAND: what
    // was found instead".
    bool run(Host& host, std::string& error);

    const std::vector<Command>& commands() const { return m_commands; }

    // What `tap NAME` would touch in the running scene now (null when nothing), and what `type NAME`
    // would type into: the session recorder names a widget only when the name leads back to it.
    static std::shared_ptr<engine::ui::Widget> tapTarget(const std::string& name);
    static std::shared_ptr<engine::ui::EditBox> typeTarget(const std::string& name);

private:
    // Empty when the command did its work; otherwise what went wrong.
    std::string execute(const Command& command, Host& host);

    std::string m_source;
    std::vector<std::string> m_lines;  // as written, for messages
    std::vector<Command> m_commands;
};
