// Turns the target by an angle in degrees, clockwise.
#pragma once

#include <memory>

#include "engine/action/ActionInterval.h"

namespace engine {

class RotateBy : public ActionInterval {
public:
    static std::shared_ptr<RotateBy> create(double duration, float degrees);
    RotateBy(double duration, float degrees) : ActionInterval(duration), m_degrees(degrees) {}

    void update(double progress) override;
    std::shared_ptr<Action> clone() const override;
    std::shared_ptr<Action> reverse() const override;

protected:
    void onStart() override;

private:
    // Signed: reverse() negates it to turn the other way.
    float m_degrees;
    // The angle each update counts from, read again at every start that has a target; progress is
    // not added up from frame to frame.
    float m_start = 0;
};

}  // namespace engine
