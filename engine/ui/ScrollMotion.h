// A scroll offset gliding to a target over a time, stepped by frame time.
#pragma once

namespace engine::ui {

class ScrollMotion {
public:
    // A time of 0 or less arrives at the first step.
    void start(float from, float to, double seconds, bool attenuated);
    void stop() { m_active = false; }
    bool isActive() const { return m_active; }
    float getTarget() const { return m_to; }

    // Advances by `dt` seconds and returns the offset reached; inactive once at the target.
    float step(double dt);

private:
    float m_from = 0;
    float m_to = 0;
    double m_duration = 0;
    double m_elapsed = 0;
    bool m_attenuated = false;
    bool m_active = false;
};

}  // namespace engine::ui
