// Contents
//   1. Reading a script
//   2. Finding widgets in the running scene
//   3. What a widget shows, and edit boxes
//   4. Running the commands
#include "desktop/ScriptDriver.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/event/TouchDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"

namespace {

using engine::Node;
using engine::Vec2;

// Also the divisor of the move in dragFrom: step i lands at i/5 of the way, so a drag of 100 units
// passes 20, 40, 60, 80 and 100.
constexpr int kDragSteps = 5;
// Used for the unknown-command message only. parseLine decides which verbs are accepted and
// execute what they do, so a new verb has to be added in all three places.
constexpr const char* kCommandList =
    "wait, wait-for, tap, drag, tap-at, drag-at, type, shot, expect-text, expect-visible, expect-hidden";

// Nothing is escaped, so a quote inside the text stays bare: good for messages, not for reading
// back.
std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// ---- 1. Reading a script ------------------------------------------------------------------------

bool isBlank(char c) {
    // A carriage return is no blank here; parse takes it off the end of the line before any word
    // is read.
    return c == ' ' || c == '\t';
}

// The next word from `at`, which moves past it and the blanks before it.
std::string nextWord(const std::string& line, size_t& at) {
    // At the end of the line this yields an empty word, which the callers take as a missing
    // argument.
    while (at < line.size() && isBlank(line[at]))
        ++at;
    const size_t start = at;
    while (at < line.size() && !isBlank(line[at]))
        ++at;
    // `at` now stands on the blank that ended the word, or at the end of the line. restOfLine
    // depends on that when it skips exactly one character.
    return line.substr(start, at - start);
}

// What follows the single blank after the word just read: texts are taken exactly as written.
std::string restOfLine(const std::string& line, size_t at) {
    // With "type box  hi" (two blanks) the text is " hi": one blank separates, the other belongs
    // to the text. A line that ends after the name gives an empty text, so expect-text can ask for
    // an empty box.
    return at < line.size() ? line.substr(at + 1) : std::string();
}

// The whole word has to be a finite number: "2s" fails because strtod stops at the s, "inf" and
// "nan" fail the isfinite test. `out` may be overwritten even when the result is false.
bool readNumber(const std::string& word, double& out) {
    // Without this a missing argument would pass as 0: strtod reads nothing and leaves `end` on
    // the terminating zero.
    if (word.empty()) return false;
    char* end = nullptr;
    out = std::strtod(word.c_str(), &end);
    return *end == '\0' && std::isfinite(out);
}

// Empty when the line is a valid command (filled into `command`), else what is wrong with it.
std::string parseLine(const std::string& line, ScriptDriver::Command& command) {
    size_t at = 0;
    command.verb = nextWord(line, at);
    const std::string& verb = command.verb;
    // Ends the commands with a fixed number of arguments: "tap-at 10 20 30" is refused for its
    // "30". The verbs that take the rest of the line as text do without it.
    auto noMore = [&]() -> std::string {
        const std::string extra = nextWord(line, at);
        return extra.empty() ? "" : verb + " takes no more than that, not " + quoted(extra);
    };
    if (verb == "wait") {
        const std::string word = nextWord(line, at);
        // A negative time must not get through: Program::runFor takes it as "no end", and the wait
        // would last until the program is stopped.
        if (!readNumber(word, command.seconds) || command.seconds < 0)
            return "wait needs a number of seconds, not " + quoted(word);
        return noMore();
    }
    if (verb == "wait-for") {
        command.name = nextWord(line, at);
        const std::string word = nextWord(line, at);
        // Zero seconds is allowed and means one look at the scene without running a frame.
        if (command.name.empty() || !readNumber(word, command.seconds) || command.seconds < 0)
            return "wait-for needs the name of a widget and the most seconds to wait: wait-for NAME SECONDS";
        return noMore();
    }
    if (verb == "tap" || verb == "expect-visible" || verb == "expect-hidden") {
        command.name = nextWord(line, at);
        if (command.name.empty()) return verb + " needs the name of a widget";
        return noMore();
    }
    if (verb == "drag") {
        command.name = nextWord(line, at);
        const std::string dx = nextWord(line, at), dy = nextWord(line, at);
        double x = 0, y = 0;
        if (command.name.empty() || !readNumber(dx, x) || !readNumber(dy, y))
            return "drag needs a widget name and two distances in design units: drag NAME DX DY";
        command.dx = static_cast<float>(x);
        command.dy = static_cast<float>(y);
        return noMore();
    }
    if (verb == "tap-at" || verb == "drag-at") {
        const bool drag = verb == "drag-at";
        // tap-at fills only the first two; the zeros left in the others become its dx and dy.
        double values[4] = {};
        for (int i = 0; i < (drag ? 4 : 2); ++i)
            if (!readNumber(nextWord(line, at), values[i]))
                return drag ? "drag-at needs a place and two distances in design units: drag-at X Y DX DY"
                            : "tap-at needs a place in design units: tap-at X Y";
        command.x = static_cast<float>(values[0]);
        command.y = static_cast<float>(values[1]);
        command.dx = static_cast<float>(values[2]);
        command.dy = static_cast<float>(values[3]);
        return noMore();
    }
    if (verb == "type" || verb == "expect-text") {
        command.name = nextWord(line, at);
        if (command.name.empty()) return verb + " needs the name of a widget, then the text";
        command.text = restOfLine(line, at);
        return "";
    }
    if (verb == "shot") {
        // Unlike the text of type, a file name loses the blanks around it. Blanks inside stay, so
        // "my shot.png" is one name.
        std::string file = restOfLine(line, at);
        while (!file.empty() && isBlank(file.front()))
            file.erase(file.begin());
        while (!file.empty() && isBlank(file.back()))
            file.pop_back();
        if (file.empty()) return "shot needs the name of a PNG file";
        command.text = file;
        return "";
    }
    return "unknown command " + quoted(verb) + " (the commands are " + kCommandList + ")";
}

// ---- 2. Finding widgets in the running scene ----------------------------------------------------

struct Match {
    // The match shares ownership of the node, but hiddenBy is a bare pointer into the scene. Use
    // the matches before the next frame runs, as the game may remove nodes in it.
    std::shared_ptr<Node> node;
    const Node* hiddenBy = nullptr;  // the node itself or the nearest hidden ancestor; null when on screen
};

// Every node of the name in the running scene, in draw order (the last is the frontmost), hidden
// ones included.
std::vector<Match> findByName(const std::string& name,
                              const std::function<bool(const Node&)>& alsoMatches = {}) {
    std::vector<Match> found;
    const std::shared_ptr<engine::Scene> scene = engine::Director::instance().runningScene();
    if (!scene) return found;
    // A std::function because the lambda has to call itself for the children.
    std::function<void(const std::shared_ptr<Node>&, const Node*)> walk =
        [&](const std::shared_ptr<Node>& node, const Node* hiddenAbove) {
            // Once a hidden node is found, it is handed down unchanged and the flags below it no
            // longer matter. If A holds B, B holds C, and both A and B are hidden, C is reported
            // as hidden by A.
            const Node* hidden = hiddenAbove ? hiddenAbove : (node->isVisible() ? nullptr : node.get());
            const auto& children = node->getChildren();
            size_t i = 0;
            // Children with a negative z-order come before their parent, the rest after it: with
            // children at -1, 0 and 2 the order is -1, the node, 0, 2. The loop stops at the first
            // child of 0 or more, so it counts on a list sorted by z-order.
            for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
                walk(children[i], hidden);
            if (node->getName() == name || (alsoMatches && alsoMatches(*node)))
                found.push_back({node, hidden});
            for (; i < children.size(); ++i)
                walk(children[i], hidden);
        };
    walk(scene, nullptr);
    return found;
}

// Matches come in draw order, so the search runs from the back. Null means there are no matches or
// each of them is hidden.
std::shared_ptr<Node> frontmostOnScreen(const std::vector<Match>& matches) {
    for (auto it = matches.rbegin(); it != matches.rend(); ++it)
        if (!it->hiddenBy) return it->node;
    return nullptr;
}

// Why none of the matches is on screen.
std::string whyNotOnScreen(const std::string& name, const std::vector<Match>& matches) {
    if (matches.empty()) return "there is no widget named " + quoted(name) + " in the running scene";
    // Call this only after frontmostOnScreen found nothing: then each match has a hiddenBy, which
    // is dereferenced below. The last match, the one drawn in front, gives the reason for all.
    const Match& last = matches.back();
    if (last.hiddenBy == last.node.get()) return quoted(name) + " is hidden";
    const std::string& hider = last.hiddenBy->getName();
    return quoted(name) + " is inside a hidden " + (hider.empty() ? std::string("parent") : quoted(hider));
}

// The middle is taken in the node's own space and then converted, since the touches are sent in
// world coordinates.
Vec2 centreOf(const Node& node) {
    const engine::Size size = node.getContentSize();
    return node.convertToWorldSpace({size.width / 2, size.height / 2});
}

// The frontmost widget of the name that a player could tap, or why there is none.
std::shared_ptr<engine::ui::Widget> tappable(const std::vector<Match>& matches, const std::string& name,
                                             std::string& problem) {
    // Asked first so that a hidden widget is reported as hidden, not as one that takes no touches.
    const std::shared_ptr<Node> node = frontmostOnScreen(matches);
    if (!node) {
        problem = whyNotOnScreen(name, matches);
        return nullptr;
    }
    // Goes on past nodes that cannot be touched: if a plain label lies in front of a button of the
    // same name, the button is the one found.
    for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
        auto widget = std::dynamic_pointer_cast<engine::ui::Widget>(it->node);
        if (it->hiddenBy || !widget || !widget->isTouchEnabled()) continue;
        // The frontmost touchable widget decides; one further back is not tried in its place. The
        // centre is tested because tap, drag and type put the touch there.
        if (!widget->acceptsTouchAt(centreOf(*widget))) {
            problem = quoted(name) +
                      " is clipped away by a scrolling parent at its centre; bring it into view first";
            return nullptr;
        }
        return widget;
    }
    problem = quoted(name) + " does not take touches";
    return nullptr;
}

// ---- 3. What a widget shows, and edit boxes -----------------------------------------------------

std::optional<std::string> shownText(const Node& node) {
    // An empty string and nullopt differ: an empty edit box shows "", which expect-text can match,
    // while a node of another kind has no text to compare.
    if (auto* text = dynamic_cast<const engine::ui::Text*>(&node)) return text->getString();
    if (auto* button = dynamic_cast<const engine::ui::Button*>(&node)) return button->getTitleText();
    if (auto* box = dynamic_cast<const engine::ui::EditBox*>(&node)) return box->getText();
    return std::nullopt;
}

bool isEditBoxFor(const Node& node, const std::string& name) {
    auto* box = dynamic_cast<const engine::ui::EditBox*>(&node);
    return box && box->getSourceName() == name;
}

// ---- 4. Running the commands --------------------------------------------------------------------

void tapAt(Vec2 point) {
    // No frame runs between the two touches, so a tap takes no game time. Whatever the game does
    // in its next step shows only after a command that runs frames, such as wait.
    auto& touches = engine::TouchDispatcher::instance();
    touches.touchBegan(point);
    touches.touchEnded(point);
}

// Begins at `start`, moves there in five steps a frame apart, ends at start + move.
std::string dragFrom(Vec2 start, Vec2 move, ScriptDriver::Host& host) {
    auto& touches = engine::TouchDispatcher::instance();
    touches.touchBegan(start);
    for (int i = 1; i <= kDragSteps; ++i) {
        // The frame runs before the move, so the game sees the touch resting at the start first.
        // The last move and the end of the touch follow each other without a frame between.
        if (!host.runFor(host.frameInterval())) {
            // Closes the touch where it last was, so that none stays open: a stop in step 3
            // cancels at 2/5 of the way.
            touches.touchCancelled(start + move * (float(i - 1) / kDragSteps));
            return "the program was stopped during the drag";
        }
        touches.touchMoved(start + move * (float(i) / kDragSteps));
    }
    touches.touchEnded(start + move);
    return "";
}

// The edit box of the name (or standing in for the placeholder of the name) that a player could
// tap, or why there is none.
std::shared_ptr<engine::ui::EditBox> editBox(const std::string& name, std::string& problem) {
    const auto matches = findByName(name, [&](const Node& node) { return isEditBoxFor(node, name); });
    std::vector<Match> boxes;
    for (const Match& m : matches)
        if (dynamic_cast<const engine::ui::EditBox*>(m.node.get())) boxes.push_back(m);
    // Only edit boxes go on to tappable, so another touchable widget of the same name cannot be
    // picked. That is also what makes the static cast below valid; a null result stays null.
    if (boxes.empty()) {
        problem = matches.empty() ? "there is no edit box named " + quoted(name) + " in the running scene"
                                  : quoted(name) + " is not an edit box";
        return nullptr;
    }
    return std::static_pointer_cast<engine::ui::EditBox>(tappable(boxes, name, problem));
}

}  // namespace

// Follows the same rules as the tap command: null means that a tap on this name would fail at this
// moment. The reason is dropped.
std::shared_ptr<engine::ui::Widget> ScriptDriver::tapTarget(const std::string& name) {
    std::string problem;
    return tappable(findByName(name), name, problem);
}

// The counterpart for type, so a placeholder's name finds its edit box here too.
std::shared_ptr<engine::ui::EditBox> ScriptDriver::typeTarget(const std::string& name) {
    std::string problem;
    return editBox(name, problem);
}

bool ScriptDriver::load(const std::string& path, std::string& error) {
    // Binary leaves the line ends as they are in the file on every platform; parse deals with the
    // carriage returns.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot read the script";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), path, error);
}

// Replaces the script loaded before. It stops at the first bad line, and the commands above that
// line stay in m_commands, so a caller must not run the script after a false.
bool ScriptDriver::parse(const std::string& text, const std::string& source, std::string& error) {
    m_source = source;
    m_lines.clear();
    m_commands.clear();
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Blank lines and comments are kept as well, so that line N of the script is m_lines[N -
        // 1] when run quotes it.
        m_lines.push_back(line);
        size_t first = 0;
        while (first < line.size() && isBlank(line[first]))
            ++first;
        // A # starts a comment only as the first character after the blanks; further on it is part
        // of the command.
        if (first == line.size() || line[first] == '#') continue;
        Command command;
        command.line = number;
        if (std::string problem = parseLine(line, command); !problem.empty()) {
            error = source + ":" + std::to_string(number) + ": " + problem;
            return false;
        }
        m_commands.push_back(std::move(command));
    }
    return true;
}

// Stops at the first command that fails, since the later ones build on the state it should have
// left. A script without commands passes.
bool ScriptDriver::run(Host& host, std::string& error) {
    for (const Command& command : m_commands) {
        std::string problem = execute(command, host);
        if (problem.empty()) continue;
        std::string written = m_lines[command.line - 1];
        while (!written.empty() && isBlank(written.front()))
            written.erase(written.begin());
        error = m_source + ":" + std::to_string(command.line) + ": " + written + ": " + problem;
        return false;
    }
    return true;
}

// An empty string means success, anything else is the reason that run puts after the quoted line.
std::string ScriptDriver::execute(const Command& command, Host& host) {
    const std::string& verb = command.verb;
    if (verb == "wait") return host.runFor(command.seconds) ? "" : "the program was stopped while waiting";
    if (verb == "shot") return host.saveScreenshot(command.text) ? "" : "cannot write the screenshot";
    if (verb == "wait-for") {
        // Frame by frame, so that it ends on the first frame that shows the widget.
        constexpr double kFrame = 1.0 / 60.0;
        // Looks before it runs a frame, so a widget already on screen costs no time. For 0.05 s it
        // looks at 0, 1/60, 2/60 and 3/60, then gives up; the 1e-9 keeps rounding from cutting off
        // that last frame.
        for (double waited = 0;; waited += kFrame) {
            const auto matches = findByName(command.name);
            if (frontmostOnScreen(matches)) return "";
            if (waited + kFrame > command.seconds + 1e-9) {
                char seconds[32];
                // %g writes 2 as "2", where std::to_string would give "2.000000".
                std::snprintf(seconds, sizeof seconds, "%g", command.seconds);
                return whyNotOnScreen(command.name, matches) + " after " + seconds + " s";
            }
            if (!host.runFor(kFrame)) return "the program was stopped while waiting";
        }
    }

    // Visible means that neither the node nor an ancestor is hidden; being covered or scrolled out
    // of view does not count. A name that is not in the scene at all satisfies expect-hidden.
    if (verb == "expect-visible" || verb == "expect-hidden") {
        const auto matches = findByName(command.name);
        const std::shared_ptr<Node> shown = frontmostOnScreen(matches);
        if (verb == "expect-visible") return shown ? "" : whyNotOnScreen(command.name, matches);
        return shown ? quoted(command.name) + " is on screen" : "";
    }

    if (verb == "expect-text") {
        // An edit box answers to its placeholder's name too, as for type.
        const auto matches =
            findByName(command.name, [&](const Node& node) { return isEditBoxFor(node, command.name); });
        // Only the frontmost match is compared, and exactly, blanks included. Touch does not
        // matter here, so a disabled button can be checked too.
        const std::shared_ptr<Node> node = frontmostOnScreen(matches);
        if (!node) return whyNotOnScreen(command.name, matches);
        const std::optional<std::string> text = shownText(*node);
        if (!text) return quoted(command.name) + " shows no text (not a text, button or edit box)";
        return *text == command.text ? "" : "it shows " + quoted(*text);
    }

    // No widget is looked up, so this succeeds even when nothing lies at the point.
    if (verb == "tap-at") {
        tapAt(Vec2(command.x, command.y));
        return "";
    }
    if (verb == "drag-at") return dragFrom(Vec2(command.x, command.y), Vec2(command.dx, command.dy), host);

    if (verb == "tap" || verb == "drag") {
        std::string problem;
        const auto widget = tappable(findByName(command.name), command.name, problem);
        if (!widget) return problem;
        // Fixed before the drag begins: the touch keeps to its path even if the widget moves along
        // with it.
        const Vec2 start = centreOf(*widget);
        if (verb == "tap") {
            tapAt(start);
            return "";
        }
        return dragFrom(start, Vec2(command.dx, command.dy), host);
    }

    if (verb == "type") {
        const std::string& name = command.name;
        std::string problem;
        const auto box = editBox(name, problem);
        if (!box) return problem;
        // The focus comes from a real tap, as it would for a player. The check after it keeps the
        // text from going into a box that something else covers.
        tapAt(centreOf(*box));
        if (engine::ui::EditBox::focused() != box.get())
            return "tapping " + quoted(name) +
                   " did not give it the focus (something in front of it took the touch)";
        box->insertText(command.text);
        return "";
    }
    // parseLine refuses unknown verbs at loading, so only a verb added there and not here would
    // end up at this point.
    return "unknown command " + quoted(verb);
}
