// The mini-game connection's framing: frames are collected until the collected text parses as one
// JSON text (RapidJSON's default rules), then handed back whole.
//
// Parsing the whole text after every frame would cost time quadratic in a message's size, so the
// framer follows the bytes as they come (nesting depth, strings, the shape of a bare scalar) and
// parses only when the text can be complete; it also notices a text that no later frame can make
// parse. Either way the outcome after each frame is the one the full parse would give.
//
// A text that can never parse (two texts run together, bytes that are not JSON) is given up as soon
// as the framer sees it (inside an object or array, at the latest when its brackets close), and so
// is one still unfinished past a length limit: the frames after it start afresh instead of being
// swallowed by it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class JsonFramer {
public:
    static constexpr size_t kDefaultLimit = size_t{8} << 20;

    // `limit`: the longest unfinished text kept; one longer is given up.
    explicit JsonFramer(size_t limit = kDefaultLimit) : m_limit(limit) {}

    // Appends the frame; when the collected text now parses, hands it back and starts afresh; when
    // it can no longer parse or is unfinished past the limit, gives it up (this frame included)
    // and starts afresh. The text handed back is valid until the next push() or reset(); when the
    // frame is a whole message by itself it is the frame's own bytes, not a copy.
    std::optional<std::string_view> push(std::string_view frame);

    enum class GaveUp : uint8_t { Nothing, Invalid, TooLong };
    // Why the last push() gave the collected text up, and how many bytes that was.
    GaveUp gaveUp() const { return m_gaveUp; }
    size_t gaveUpBytes() const { return m_gaveUpBytes; }

    // Forgets the collected text.
    void reset();

    // What has been collected and not handed back yet.
    const std::string& pending() const { return m_buffer; }

    // The rule itself, on a whole text: it parses as one JSON text.
    static bool parses(std::string_view text);

private:
    enum class Phase : uint8_t {
        BeforeRoot,  // only blanks so far
        Container,   // inside the root object or array
        String,      // inside a root string
        Scalar,      // in a root number or literal
        AfterRoot,   // the root ended; only blanks may follow
        Hopeless,    // no later frame can make the text parse: it is given up
    };
    // Where a root number or literal stands, byte by byte.
    enum class Scalar : uint8_t {
        Minus,
        Zero,
        Integer,
        Dot,
        Fraction,
        Exponent,
        ExponentSign,
        ExponentDigits,
        Literal,
        Dead,
    };

    void scan(std::string_view bytes);
    void giveUp(GaveUp reason, size_t bytes);
    void startRoot(char c);
    void stepScalar(char c);
    bool scalarComplete() const;

    const size_t m_limit;
    std::string m_buffer;
    std::string m_message;  // the last text joined from several frames
    GaveUp m_gaveUp = GaveUp::Nothing;
    size_t m_gaveUpBytes = 0;
    Phase m_phase = Phase::BeforeRoot;
    Scalar m_scalar = Scalar::Dead;
    const char* m_literal = nullptr;  // "true", "false" or "null" while m_scalar is Literal
    size_t m_literalMatched = 0;
    size_t m_depth = 0;
    bool m_inString = false;
    bool m_escaped = false;
    bool m_sawNul = false;  // RapidJSON reads a NUL byte as the end of the text
};
