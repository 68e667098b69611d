// Scales the target to a scale.
#pragma once

#include <memory>

#include "engine/action/ActionInterval.h"

namespace engine {

class ScaleTo : public ActionInterval {
public:
    static std::shared_ptr<ScaleTo> create(double duration, float scale);
    static std::shared_ptr<ScaleTo> create(double duration, float scaleX, float scaleY);
    ScaleTo(double duration, float scaleX, float scaleY)
        : ActionInterval(duration), m_endX(scaleX), m_endY(scaleY) {}

    void update(double progress) override;
    std::shared_ptr<Action> clone() const override;
    // None: the scale it came from is known only once it ran. Use ScaleBy for a way back.
    std::shared_ptr<Action> reverse() const override { return nullptr; }

protected:
    void onStart() override;

private:
    float m_endX;
    float m_endY;
    float m_startX = 1;
    float m_startY = 1;
};

}  // namespace engine
