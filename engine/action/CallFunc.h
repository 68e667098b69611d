// Calls a function; in a sequence, at the moment it is reached.
#pragma once

#include <functional>
#include <memory>

#include "engine/action/ActionInstant.h"

namespace engine {

class CallFunc : public ActionInstant {
public:
    // The function may stop actions or remove the node, this action's included.
    static std::shared_ptr<CallFunc> create(std::function<void()> function);
    explicit CallFunc(std::function<void()> function) : m_function(std::move(function)) {}

    std::shared_ptr<Action> clone() const override;
    std::shared_ptr<Action> reverse() const override;  // the same call

protected:
    void execute() override;

private:
    std::function<void()> m_function;
};

}  // namespace engine
