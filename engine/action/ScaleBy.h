// Multiplies the target's scale by a factor.
#pragma once

#include <memory>

#include "engine/action/ActionInterval.h"

namespace engine {

class ScaleBy : public ActionInterval {
public:
    static std::shared_ptr<ScaleBy> create(double duration, float factor);
    static std::shared_ptr<ScaleBy> create(double duration, float factorX, float factorY);
    ScaleBy(double duration, float factorX, float factorY)
        : ActionInterval(duration), m_factorX(factorX), m_factorY(factorY) {}

    void update(double progress) override;
    std::shared_ptr<Action> clone() const override;
    // Divides by the factor; none for a factor of 0.
    std::shared_ptr<Action> reverse() const override;

protected:
    void onStart() override;

private:
    float m_factorX;
    float m_factorY;
    float m_startX = 1;
    float m_startY = 1;
};

}  // namespace engine
