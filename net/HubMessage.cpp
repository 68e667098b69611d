#include "net/HubMessage.h"

#include <rapidjson/stream.h>

#include <atomic>
#include <cstring>

namespace {

std::atomic<uint64_t> s_parses{0};

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The parser reads 16 aligned bytes at a time: the copy ends on such a boundary.
constexpr size_t roundedUp(size_t size) {
    return (size + 15) & ~size_t{15};
}

}  // namespace

HubMessage::HubMessage(std::string_view text, Extent extent)
    : m_text(text),
      m_values(m_valueBuffer, sizeof m_valueBuffer),
      m_stack(m_stackBuffer, sizeof m_stackBuffer),
      m_document(&m_values, kStackCapacity, &m_stack) {
    s_parses.fetch_add(1, std::memory_order_relaxed);
    // As the parse of a text with its length: a byte-order mark before the document is skipped.
    const std::string_view source = extent == Extent::Whole && text.starts_with(kByteOrderMark)
                                        ? text.substr(kByteOrderMark.size())
                                        : text;
    const size_t size = roundedUp(source.size() + 1);
    char* copy = m_inlineText;
    if (size > kInlineText) {
        m_heapText = std::make_unique_for_overwrite<char[]>(size);
        copy = m_heapText.get();
    }
    std::memcpy(copy, source.data(), source.size());
    // A NUL ends the text for the parser wherever it stands, as it does in the text itself.
    std::memset(copy + source.size(), 0, size - source.size());

    constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseInsituFlag;
    rapidjson::InsituStringStream stream(copy);
    if (extent == Extent::Whole) {
        m_document.ParseStream<kFlags>(stream);
        m_parsed = !m_document.HasParseError();
        return;
    }
    m_document.ParseStream<kFlags | rapidjson::kParseStopWhenDoneFlag>(stream);
    m_parsed = !m_document.HasParseError();
    m_text = m_parsed ? text.substr(0, stream.Tell()) : std::string_view();
}

HubMessage::~HubMessage() = default;

uint64_t HubMessage::parseCount() {
    return s_parses.load(std::memory_order_relaxed);
}

HubMessage::From::From(const engine::CustomEvent& event) : m_message(event.payload<HubMessage>()) {
    if (!m_message) m_message = &m_own.emplace(event.data());
}
