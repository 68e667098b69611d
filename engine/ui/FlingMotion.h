// A scroll offset thrown by a swipe, stepped by frame time: it leaves at the release speed and
// slows down exponentially (the speed falls by e every kSlowDownSeconds) until it is too slow to
// see. Reaching either end of its range it stops there with a short elastic bounce: it goes on past
// the end as a damped spring would and comes back to rest at the end.
#pragma once

namespace engine::ui {

class FlingMotion {
public:
    static constexpr double kSlowDownSeconds = 0.35;
    // Points per second: slower than this the motion stops where it is.
    static constexpr float kStopSpeed = 10;
    // The spring of the bounce: the furthest point past the end comes this long after reaching it.
    static constexpr double kBounceSeconds = 0.07;
    // The bounce ends (back within half a point of the end) after this many kBounceSeconds.
    static constexpr double kBounceLength = 8;
    // Points past the end at most, however fast the motion reaches it.
    static constexpr float kMostBounce = 40;

    struct Position {
        float offset = 0;     // within the range
        float overshoot = 0;  // past its end: negative below the low end, positive above the high
    };

    // `speed` in points per second; positive makes the offset grow. An offset outside the range
    // starts at its nearest end; one at an end moving outwards bounces at once.
    void start(float offset, float speed, float low, float high);
    void stop() { m_active = false; }
    bool isActive() const { return m_active; }
    bool isBouncing() const { return m_active && m_bouncing; }

    // Advances by `dt` seconds and returns where the motion is; inactive once at rest.
    Position step(double dt);

private:
    void startBounce(float end, double speed, double elapsed);

    float m_low = 0;
    float m_high = 0;
    float m_from = 0;    // where the glide started, or the end being bounced at
    double m_speed = 0;  // of the glide at its start, or of the bounce when it reached the end
    double m_elapsed = 0;
    bool m_bouncing = false;
    bool m_active = false;
};

}  // namespace engine::ui
