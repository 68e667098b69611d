// The hub client's framing: frames are collected until the "{" and "}" bytes seen since the last
// message balance, wherever they stand (braces inside JSON strings count too).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

class BraceFramer {
public:
    // Counts the frame's braces and appends it; when the counts are equal the collected text is
    // handed back and the framer starts afresh. A frame without braces on an empty buffer is a
    // message of its own. The text handed back is valid until the next push() or reset(); when the
    // frame is a whole message by itself it is the frame's own bytes, not a copy.
    std::optional<std::string_view> push(std::string_view frame);

    // Forgets the collected text and the counts.
    void reset();

    // What has been collected and not handed back yet.
    const std::string& pending() const { return m_buffer; }

private:
    std::string m_buffer;
    std::string m_message;  // the last text joined from several frames
    size_t m_openBraces = 0;
    size_t m_closeBraces = 0;
};
