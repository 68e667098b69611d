// A shake: for its duration the target stands at a random offset from where it stood when the
// shake began, a new one every frame, at most the strength on each axis; when the shake ends or
// is stopped the target is back exactly where it began.
#pragma once

#include <memory>

#include "engine/action/ActionInterval.h"

// A random value in [a, b) from the process-wide random source (engine::Random), one draw per call.
float fgRangeRand(float a, float b);

class ShakeEfx : public engine::ActionInterval {
public:
    static std::shared_ptr<ShakeEfx> actionWithDuration(float seconds, float strengthX, float strengthY);
    static std::shared_ptr<ShakeEfx> actionWithDuration(float seconds, float strength);

    ShakeEfx(float seconds, float strengthX, float strengthY);
    ~ShakeEfx() override = default;

    std::shared_ptr<engine::Action> clone() const override;
    // A shake played backwards is a shake: the same as clone().
    std::shared_ptr<engine::Action> reverse() const override;
    // How far along the shake is plays no part: every step of time is a new offset (a step of no
    // time, as virtual time has while it waits for the network, keeps the offset).
    void update(double progress) override;

    float getStrengthX() const { return m_strengthX; }
    float getStrengthY() const { return m_strengthY; }

protected:
    void onStart() override;
    void onStop() override;

private:
    float m_startX = 0;
    float m_startY = 0;
    double m_lastProgress = -1;  // a step of no time leaves the shake where it is
    float m_strengthX;
    float m_strengthY;
};
