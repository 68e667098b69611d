// The base of eases: runs an inner action over the same time, through an easing curve.
#pragma once

#include <memory>

#include "engine/action/ActionInterval.h"

namespace engine {

class ActionEase : public ActionInterval {
public:
    void update(double progress) override;

protected:
    explicit ActionEase(std::shared_ptr<FiniteTimeAction> inner);

    virtual double ease(double progress) const = 0;
    const std::shared_ptr<FiniteTimeAction>& inner() const { return m_inner; }
    void onStart() override;
    void onStop() override;

private:
    std::shared_ptr<FiniteTimeAction> m_inner;
};

}  // namespace engine
