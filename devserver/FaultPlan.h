// Faults a test asks for, per service: down (no answer, connection closed), slow, garbage, 500.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "devserver/HttpMessage.h"

namespace devserver {

class FaultPlan {
public:
    enum class Mode { None, Down, Slow, Garbage, ServerError };

    static std::optional<Mode> parseMode(const std::string& text);
    // Services: "config-primary", "config-secondary", "portal", "statistics", "hub", "chat".
    static bool knownService(const std::string& service);

    void set(const std::string& service, Mode mode, int delayMs);
    // The faulty reply for the service, if a fault is set.
    std::optional<HttpReply> apply(const std::string& service) const;
    Mode mode(const std::string& service) const;
    // The delay of a slow service; 0 otherwise.
    int delayMs(const std::string& service) const;

private:
    struct Fault {
        Mode mode = Mode::None;
        int delayMs = 0;
    };
    std::map<std::string, Fault> m_faults;
};

}  // namespace devserver
