// Runs an action so that it overshoots its end and settles there (easeElasticOut).
#pragma once

#include <memory>

#include "engine/action/ActionEase.h"

namespace engine {

class EaseElasticOut : public ActionEase {
public:
    static constexpr double kDefaultPeriod = 0.3;

    static std::shared_ptr<EaseElasticOut> create(std::shared_ptr<FiniteTimeAction> inner,
                                                  double period = kDefaultPeriod);
    EaseElasticOut(std::shared_ptr<FiniteTimeAction> inner, double period)
        : ActionEase(std::move(inner)), m_period(period) {}

    std::shared_ptr<Action> clone() const override;
    // None: backwards it would be an elastic ease-in, which we do not have.
    std::shared_ptr<Action> reverse() const override { return nullptr; }

protected:
    double ease(double progress) const override;

private:
    double m_period;
};

}  // namespace engine
