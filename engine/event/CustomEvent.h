// A custom event: a name and one text, handed to listeners by the event dispatcher, and optionally
// what the dispatcher's caller made of the text once (a parsed document, say), so that every
// listener reads that instead of making it again.
#pragma once

#include <string_view>

namespace engine {

// The base of what may travel beside an event's text. Listeners see it read-only, so that no
// listener changes what the next one reads.
class EventPayload {
public:
    virtual ~EventPayload() = default;
};

// Both views and the payload belong to the dispatcher's caller and are valid only while the event is
// delivered; a listener that needs them later copies them. Not copyable, so that it cannot outlive
// delivery by accident.
class CustomEvent {
public:
    CustomEvent(std::string_view name, std::string_view data, const EventPayload* payload = nullptr)
        : m_name(name), m_data(data), m_payload(payload) {}
    CustomEvent(const CustomEvent&) = delete;
    CustomEvent& operator=(const CustomEvent&) = delete;

    std::string_view name() const { return m_name; }
    std::string_view data() const { return m_data; }
    // The payload when the caller handed one of type T over; null otherwise (none, or another type).
    template <class T>
    const T* payload() const {
        return dynamic_cast<const T*>(m_payload);
    }

private:
    std::string_view m_name;
    std::string_view m_data;
    const EventPayload* m_payload;
};

}  // namespace engine
