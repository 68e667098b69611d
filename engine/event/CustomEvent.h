// A custom event: a name and one text, handed to listeners by the event dispatcher.
#pragma once

#include <string_view>

namespace engine {

// Both views point into the dispatcher's caller and are valid only while the event is delivered;
// a listener that needs the text later copies it. Not copyable, so that it cannot outlive delivery
// by accident.
class CustomEvent {
public:
    CustomEvent(std::string_view name, std::string_view data) : m_name(name), m_data(data) {}
    CustomEvent(const CustomEvent&) = delete;
    CustomEvent& operator=(const CustomEvent&) = delete;

    std::string_view name() const { return m_name; }
    std::string_view data() const { return m_data; }

private:
    std::string_view m_name;
    std::string_view m_data;
};

}  // namespace engine
