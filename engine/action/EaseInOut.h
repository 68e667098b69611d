// Runs an action slow, fast, slow (easeInOut with a rate; 2 is gentle, 3 and up sharper).
#pragma once

#include <memory>

#include "engine/action/ActionEase.h"

namespace engine {

class EaseInOut : public ActionEase {
public:
    static std::shared_ptr<EaseInOut> create(std::shared_ptr<FiniteTimeAction> inner, double rate);
    EaseInOut(std::shared_ptr<FiniteTimeAction> inner, double rate)
        : ActionEase(std::move(inner)), m_rate(rate) {}

    std::shared_ptr<Action> clone() const override;
    // The curve is symmetric: the reversed inner action under the same ease.
    std::shared_ptr<Action> reverse() const override;

protected:
    double ease(double progress) const override;

private:
    double m_rate;
};

}  // namespace engine
