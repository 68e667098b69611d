// A hub of the classic hub protocol: the server methods it offers to its connections.
#pragma once

#include <rapidjson/document.h>

#include <string>

#include "devserver/HubConnection.h"

namespace devserver {

class Hub {
public:
    // The invocation result: "R" with the JSON value, or "E" with the text.
    struct Result {
        std::string value = "null";
        std::string error;         // not empty: the invocation failed
        bool answerFirst = false;  // the answer leaves before what the hub said during the call
        static Result ok(std::string json) { return {std::move(json), {}}; }
        static Result failed(std::string text) { return {"null", std::move(text)}; }
        // For a call whose client waits for the answer before it reads what follows (a spin's
        // number, then its hand).
        static Result okThenSaid(std::string json) { return {std::move(json), {}, true}; }
    };

    virtual ~Hub() = default;
    virtual const std::string& name() const = 0;
    // `arguments` is the "A" array of the invocation.
    virtual Result invoke(HubConnection& connection, const std::string& method,
                          const rapidjson::Value& arguments) = 0;
    virtual void disconnected(HubConnection&) {}
};

}  // namespace devserver
