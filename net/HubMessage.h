// One message received from a hub, parsed once by the client that received it and handed, beside
// its text, to every listener of the client's event (engine::CustomEvent's payload). Listeners read
// it through HubMessage::From, which also parses an event dispatched as a bare text.
//
// Small messages cost no heap allocation: the text's working copy, the document's values and the
// parser's stacks live in buffers inside the message (so it is neither copied nor moved); larger
// ones grow onto the heap.
#pragma once

#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/event/CustomEvent.h"
#include "net/JsonReader.h"

class HubMessage : public engine::EventPayload {
public:
    enum class Extent {
        Whole,    // the text is one JSON document, read as JsonReader::parse reads it
        Leading,  // the text starts with one JSON document, which other bytes may follow
    };
    // Parses the text. For a leading document, the message's text is that document alone, and it
    // is empty when the text does not start with one.
    explicit HubMessage(std::string_view text, Extent extent = Extent::Whole);

    ~HubMessage() override;
    HubMessage(const HubMessage&) = delete;
    HubMessage& operator=(const HubMessage&) = delete;

    // The text as received; it belongs to the client and is valid while the event is delivered.
    std::string_view text() const { return m_text; }
    bool parsed() const { return m_parsed; }
    // The document; nothing when the text did not parse.
    JsonReader root() const { return m_parsed ? JsonReader(m_document) : JsonReader(); }

    // Texts parsed so far by all messages, for the tests that show a message is parsed once.
    static uint64_t parseCount();

    // What a listener reads of an event: the message its sender parsed, or, for an event that came
    // as a bare text, that text parsed here.
    class From;

private:
    using Pool = rapidjson::MemoryPoolAllocator<>;
    using Document = rapidjson::GenericDocument<rapidjson::UTF8<>, Pool, Pool>;

    static constexpr size_t kInlineText = 1024;
    static constexpr size_t kPoolBytes = 4096;
    static constexpr size_t kStackCapacity = 1024;

    std::string_view m_text;
    bool m_parsed = false;
    // The working copy the parser reads and rewrites in place (its strings point into it).
    alignas(16) char m_inlineText[kInlineText];
    std::unique_ptr<char[]> m_heapText;
    alignas(16) char m_valueBuffer[kPoolBytes];
    alignas(16) char m_stackBuffer[kPoolBytes];
    Pool m_values;
    Pool m_stack;
    Document m_document;
};

class HubMessage::From {
public:
    explicit From(const engine::CustomEvent& event);
    const HubMessage& operator*() const { return *m_message; }
    const HubMessage* operator->() const { return m_message; }

private:
    std::optional<HubMessage> m_own;
    const HubMessage* m_message;
};
