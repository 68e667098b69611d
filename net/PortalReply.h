// The portal's answer to a form: a JSON object with a status number ("responseStatus", below 0:
// refused, 0 or above: done) and a text for the player ("Message").
#pragma once

#include <string>

struct PortalReply {
    enum class Kind {
        NotJson,   // the body does not parse
        NoStatus,  // JSON, but no 32-bit integer "responseStatus": not an answer to trust
        Answer,
    };

    Kind kind = Kind::NotJson;
    int status = 0;
    std::string message;  // empty when missing or not a text

    bool done() const { return kind == Kind::Answer && status >= 0; }

    static PortalReply read(const std::string& body);
};
