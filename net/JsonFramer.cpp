#include "net/JsonFramer.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <array>
#include <utility>

namespace {

// RapidJSON's blanks: nothing else may stand around the root.
bool isBlank(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

bool isStructural(char c) {
    return c == '{' || c == '[' || c == '"' || c == '}' || c == ']' || c == ',' || c == ':';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The bytes that can change the framer's state, inside and outside a string; the rest are skipped
// in a tight loop, which is where a long message spends its time.
constexpr std::array<bool, 256> makeTable(const char* bytes) {
    std::array<bool, 256> table{};
    table[0] = true;  // NUL ends the text for RapidJSON wherever it stands
    for (const char* c = bytes; *c; ++c)
        table[static_cast<unsigned char>(*c)] = true;
    return table;
}
constexpr std::array<bool, 256> kSignificantInString = makeTable("\"\\");
constexpr std::array<bool, 256> kSignificantInContainer = makeTable("\"{}[]");

}  // namespace

bool JsonFramer::parses(std::string_view text) {
    // As rapidjson::Document::Parse(text.c_str()): a NUL ends the text, and nothing is skipped before
    // it (the stream the length-taking Parse uses would skip byte-order-mark bytes). Without
    // building the document, and iterative, so that deep nesting cannot exhaust the stack.
    rapidjson::MemoryStream input(text.data(), text.size());
    rapidjson::BaseReaderHandler<> ignore;
    rapidjson::Reader reader;
    return !reader.Parse<rapidjson::kParseIterativeFlag>(input, ignore).IsError();
}

std::optional<std::string_view> JsonFramer::push(std::string_view frame) {
    m_gaveUp = GaveUp::Nothing;
    m_gaveUpBytes = 0;
    const bool alone = m_buffer.empty();  // the state is the initial one too
    scan(frame);
    if (m_phase == Phase::Hopeless) {
        giveUp(GaveUp::Invalid, m_buffer.size() + frame.size());
        return std::nullopt;
    }
    // Past a NUL the outcome is that of the bytes before it, so one parse settles it for good.
    const bool mayParse =
        m_sawNul || m_phase == Phase::AfterRoot || (m_phase == Phase::Scalar && scalarComplete());
    if (!alone || !mayParse) m_buffer.append(frame);
    if (mayParse) {
        if (parses(alone ? frame : std::string_view(m_buffer))) {
            if (alone) {
                reset();
                return frame;
            }
            m_message = std::move(m_buffer);
            reset();
            return m_message;
        }
        if (alone) m_buffer.append(frame);
        // A number too large for a double can still be followed by digits that leave it too large;
        // every other failure here is final.
        if (m_sawNul || m_phase == Phase::AfterRoot) {
            giveUp(GaveUp::Invalid, m_buffer.size());
            return std::nullopt;
        }
    }
    if (m_buffer.size() > m_limit) giveUp(GaveUp::TooLong, m_buffer.size());
    return std::nullopt;
}

void JsonFramer::giveUp(GaveUp reason, size_t bytes) {
    reset();
    m_gaveUp = reason;
    m_gaveUpBytes = bytes;
}

void JsonFramer::reset() {
    m_buffer.clear();
    m_phase = Phase::BeforeRoot;
    m_scalar = Scalar::Dead;
    m_literal = nullptr;
    m_literalMatched = 0;
    m_depth = 0;
    m_inString = false;
    m_escaped = false;
    m_sawNul = false;
}

// Only what a JSON text can look like matters here; whether it is valid in detail is left to the
// parse. The phase moves to Hopeless only where no continuation of a valid text looks like this.
void JsonFramer::scan(std::string_view bytes) {
    const size_t size = bytes.size();
    for (size_t i = 0; i < size && !m_sawNul && m_phase != Phase::Hopeless; ++i) {
        const bool inString = m_phase == Phase::String || (m_phase == Phase::Container && m_inString);
        if (inString || m_phase == Phase::Container) {
            const auto& significant = inString ? kSignificantInString : kSignificantInContainer;
            if (!m_escaped) {
                while (i < size && !significant[static_cast<unsigned char>(bytes[i])])
                    ++i;
                if (i == size) return;
            }
        }
        const char b = bytes[i];
        if (b == '\0') {
            m_sawNul = true;
            return;
        }
        switch (m_phase) {
            case Phase::BeforeRoot:
                if (!isBlank(b)) startRoot(b);
                break;
            case Phase::Container:
            case Phase::String:
                if (inString) {
                    if (m_escaped) {
                        m_escaped = false;
                    } else if (b == '\\') {
                        m_escaped = true;
                    } else if (b == '"') {
                        m_inString = false;
                        if (m_phase == Phase::String) m_phase = Phase::AfterRoot;
                    }
                } else if (b == '"') {
                    m_inString = true;
                } else if (b == '{' || b == '[') {
                    ++m_depth;
                } else if (--m_depth == 0) {  // '}' or ']'
                    m_phase = Phase::AfterRoot;
                }
                break;
            case Phase::Scalar:
                if (isBlank(b)) {
                    m_phase = scalarComplete() ? Phase::AfterRoot : Phase::Hopeless;
                } else if (isStructural(b)) {
                    m_phase = Phase::Hopeless;
                } else {
                    stepScalar(b);
                    if (m_scalar == Scalar::Dead) m_phase = Phase::Hopeless;
                }
                break;
            case Phase::AfterRoot:
                if (!isBlank(b)) m_phase = Phase::Hopeless;
                break;
            case Phase::Hopeless:
                return;
        }
    }
}

void JsonFramer::startRoot(char c) {
    switch (c) {
        case '{':
        case '[':
            m_phase = Phase::Container;
            m_depth = 1;
            return;
        case '"':
            m_phase = Phase::String;
            m_inString = true;
            return;
        case '-':
            m_scalar = Scalar::Minus;
            break;
        case '0':
            m_scalar = Scalar::Zero;
            break;
        case 't':
            m_literal = "true";
            break;
        case 'f':
            m_literal = "false";
            break;
        case 'n':
            m_literal = "null";
            break;
        default:
            m_scalar = isDigit(c) ? Scalar::Integer : Scalar::Dead;
            break;
    }
    if (m_literal) {
        m_scalar = Scalar::Literal;
        m_literalMatched = 1;
    }
    m_phase = m_scalar == Scalar::Dead ? Phase::Hopeless : Phase::Scalar;
}

// The JSON number grammar, -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?, and the three literals.
void JsonFramer::stepScalar(char c) {
    const bool exponent = c == 'e' || c == 'E';
    switch (m_scalar) {
        case Scalar::Minus:
            m_scalar = c == '0' ? Scalar::Zero : isDigit(c) ? Scalar::Integer : Scalar::Dead;
            break;
        case Scalar::Zero:
            m_scalar = c == '.' ? Scalar::Dot : exponent ? Scalar::Exponent : Scalar::Dead;
            break;
        case Scalar::Integer:
            m_scalar = isDigit(c) ? Scalar::Integer
                       : c == '.' ? Scalar::Dot
                       : exponent ? Scalar::Exponent
                                  : Scalar::Dead;
            break;
        case Scalar::Dot:
            m_scalar = isDigit(c) ? Scalar::Fraction : Scalar::Dead;
            break;
        case Scalar::Fraction:
            m_scalar = isDigit(c) ? Scalar::Fraction : exponent ? Scalar::Exponent : Scalar::Dead;
            break;
        case Scalar::Exponent:
            m_scalar = c == '+' || c == '-' ? Scalar::ExponentSign
                       : isDigit(c)         ? Scalar::ExponentDigits
                                            : Scalar::Dead;
            break;
        case Scalar::ExponentSign:
        case Scalar::ExponentDigits:
            m_scalar = isDigit(c) ? Scalar::ExponentDigits : Scalar::Dead;
            break;
        case Scalar::Literal:
            if (m_literal[m_literalMatched] == c) {
                ++m_literalMatched;
            } else {
                m_scalar = Scalar::Dead;
            }
            break;
        case Scalar::Dead:
            break;
    }
}

bool JsonFramer::scalarComplete() const {
    switch (m_scalar) {
        case Scalar::Zero:
        case Scalar::Integer:
        case Scalar::Fraction:
        case Scalar::ExponentDigits:
            return true;
        case Scalar::Literal:
            return m_literal[m_literalMatched] == '\0';
        default:
            return false;
    }
}
