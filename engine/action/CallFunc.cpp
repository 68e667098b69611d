#include "engine/action/CallFunc.h"

namespace engine {

std::shared_ptr<CallFunc> CallFunc::create(std::function<void()> function) {
    return std::make_shared<CallFunc>(std::move(function));
}

void CallFunc::execute() {
    // Whoever steps us (the action manager's copy of its list, or a composite held by it) keeps
    // this object, and so the function, alive through the call.
    if (m_function) m_function();
}

std::shared_ptr<Action> CallFunc::clone() const {
    return create(m_function);
}

std::shared_ptr<Action> CallFunc::reverse() const {
    return create(m_function);
}

}  // namespace engine
