/*
 * Wraps an action and feeds its progress through the damped elastic curve, carrying the swing
 * period along into copies.
 */
#include "engine/action/EaseElasticOut.h"

#include "engine/action/Easing.h"

namespace engine {

std::shared_ptr<EaseElasticOut> EaseElasticOut::create(std::shared_ptr<FiniteTimeAction> inner,
                                                       double period) {
    return std::make_shared<EaseElasticOut>(std::move(inner), period);
}

// At period 0.3, progress 0.15 gives about 1.35, well past the end.
double EaseElasticOut::ease(double progress) const {
    return easeElasticOut(progress, m_period);
}

std::shared_ptr<Action> EaseElasticOut::clone() const {
    return create(inner() ? asFinite(inner()->clone()) : nullptr, m_period);
}

}  // namespace engine
