// The hub client's framing: a message is one top-level JSON text, an object (or array) whose
// brackets balance outside strings. One message may span frames and one frame may hold several;
// the framer keeps its place (nesting depth, inside a string, after a backslash) across frames.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class BraceFramer {
public:
    // Takes the frame and hands back every text it completes, in order. Blanks between texts are
    // dropped; other bytes outside any object (the hub sends none) are handed back as a text of
    // their own, ending where the next object starts or the frame ends. The views are valid until
    // the next push() or reset(); a text lying whole inside the frame is a view of the frame's own
    // bytes, not a copy.
    const std::vector<std::string_view>& push(std::string_view frame);

    // Forgets the collected text and the place in it.
    void reset();

    // The unfinished text collected from earlier frames.
    const std::string& pending() const { return m_buffer; }

private:
    std::string m_buffer;
    std::string m_joined;  // the text completed across frames by the last push
    std::vector<std::string_view> m_messages;
    size_t m_depth = 0;
    bool m_inString = false;
    bool m_escaped = false;
};
