/*
 * Cuts a stream of frames into top-level JSON texts by counting brackets, without parsing them.
 * push() walks each frame once; a text that ends in its own frame is returned as a view, while one
 * that runs on is collected in m_buffer and moved to m_joined when its last bracket arrives.
 * Frames must be pushed in the order received, since depth and string state carry over.
 */
#include "net/BraceFramer.h"

#include <array>
#include <utility>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Inside an object only these bytes can change the framer's place; the rest are skipped in a
// tight loop, which is where a long message spends its time.
constexpr std::array<bool, 256> makeTable(const char* bytes) {
    std::array<bool, 256> table{};
    // The cast keeps bytes above 127 from becoming negative indexes where char is signed.
    for (const char* c = bytes; *c; ++c)
        table[static_cast<unsigned char>(*c)] = true;
    return table;
}
constexpr std::array<bool, 256> kSignificantInString = makeTable("\"\\");
constexpr std::array<bool, 256> kSignificantInObject = makeTable("\"{}[]");

}  // namespace

const std::vector<std::string_view>& BraceFramer::push(std::string_view frame) {
    m_messages.clear();
    const size_t size = frame.size();
    bool continued = m_depth > 0;  // the text at `start` began in an earlier frame
    size_t start = 0;
    size_t loose = std::string_view::npos;  // where bytes outside any object began
    size_t looseEnd = 0;                    // past the last of them that is not a blank
    const auto handOverLoose = [&] {
        if (loose == std::string_view::npos) return;
        m_messages.push_back(frame.substr(loose, looseEnd - loose));
        loose = std::string_view::npos;
    };
    for (size_t i = 0; i < size; ++i) {
        if (m_depth == 0) {
            const char c = frame[i];
            if (c == '{' || c == '[') {
                handOverLoose();
                start = i;
                m_depth = 1;
            } else if (!isBlank(c)) {
                if (loose == std::string_view::npos) loose = i;
                looseEnd = i + 1;
            }
            continue;
        }
        // The byte after a backslash is passed over whatever it is, so \" does not close the
        // string. The flag also holds when the frame ends right after the backslash.
        if (m_escaped) {
            m_escaped = false;
            continue;
        }
        const auto& significant = m_inString ? kSignificantInString : kSignificantInObject;
        while (i < size && !significant[static_cast<unsigned char>(frame[i])])
            ++i;
        if (i == size) break;
        const char c = frame[i];
        if (m_inString) {
            if (c == '\\') {
                m_escaped = true;
            } else {
                m_inString = false;
            }
        } else if (c == '"') {
            m_inString = true;
        } else if (c == '{' || c == '[') {
            ++m_depth;
        } else if (--m_depth == 0) {  // '}' or ']'
            if (continued) {
                m_buffer.append(frame.substr(0, i + 1));
                // The view handed back needs bytes that outlive this call, so m_joined holds them
                // until a later push. One string is enough, as only the first text of a frame can
                // be a continued one.
                m_joined = std::move(m_buffer);
                m_buffer.clear();
                m_messages.push_back(m_joined);
                continued = false;
            } else {
                m_messages.push_back(frame.substr(start, i + 1 - start));
            }
        }
    }
    handOverLoose();
    if (m_depth > 0) {
        if (continued) {
            // The text began earlier and still has not closed, so the whole frame belongs to it.
            m_buffer.append(frame);
        } else {
            m_buffer.assign(frame.substr(start));
        }
    }
    return m_messages;
}

// For a new stream: otherwise its first bytes would be read as the rest of the old text.
void BraceFramer::reset() {
    m_buffer.clear();
    m_messages.clear();
    m_depth = 0;
    m_inString = false;
    m_escaped = false;
}
