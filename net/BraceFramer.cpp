#include "net/BraceFramer.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {

// Byte-wide counters over runs of at most 255 bytes let the compiler compare 16 or 32 bytes at a
// time; std::count widens every byte to a 64-bit sum and runs many times slower.
void countBraces(std::string_view bytes, size_t& open, size_t& close) {
    for (size_t at = 0; at < bytes.size();) {
        const size_t run = std::min<size_t>(255, bytes.size() - at);
        uint8_t opened = 0;
        uint8_t closed = 0;
        for (size_t i = at; i < at + run; ++i) {
            opened += bytes[i] == '{';
            closed += bytes[i] == '}';
        }
        open += opened;
        close += closed;
        at += run;
    }
}

}  // namespace

std::optional<std::string_view> BraceFramer::push(std::string_view frame) {
    countBraces(frame, m_openBraces, m_closeBraces);
    const bool complete = m_openBraces == m_closeBraces;
    if (complete && m_buffer.empty()) {
        reset();
        return frame;
    }
    m_buffer.append(frame);
    if (!complete) return std::nullopt;
    m_message = std::move(m_buffer);
    reset();
    return m_message;
}

void BraceFramer::reset() {
    m_buffer.clear();
    m_openBraces = 0;
    m_closeBraces = 0;
}
