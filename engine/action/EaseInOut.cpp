/*
 * Wraps an action and bends its progress with a rate that copies and reversals keep.
 */
#include "engine/action/EaseInOut.h"

#include "engine/action/Easing.h"

namespace engine {

std::shared_ptr<EaseInOut> EaseInOut::create(std::shared_ptr<FiniteTimeAction> inner, double rate) {
    return std::make_shared<EaseInOut>(std::move(inner), rate);
}

// With rate 2, progress 0.25 gives 0.125 and 0.75 gives 0.875.
double EaseInOut::ease(double progress) const {
    return easeInOut(progress, m_rate);
}

std::shared_ptr<Action> EaseInOut::clone() const {
    return create(inner() ? asFinite(inner()->clone()) : nullptr, m_rate);
}

// Null when the inner action is missing or cannot be reversed itself.
std::shared_ptr<Action> EaseInOut::reverse() const {
    auto reversed = inner() ? asFinite(inner()->reverse()) : nullptr;
    return reversed ? create(std::move(reversed), m_rate) : nullptr;
}

}  // namespace engine
