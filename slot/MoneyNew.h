// A rolling number: a Digit that counts up from 0 to a target, every 0.05 s, and rests on the
// target from duration - 0.5 s after it starts. One that is too short to count (duration of 0.5 s
// or less) or has nothing to count (target below 1) stays hidden.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/Types.h"
#include "engine/scene/Node.h"
#include "slot/Digit.h"

class MoneyNew : public engine::Node {
public:
    static constexpr double kTickSeconds = 0.05;
    // The count ends this long before the duration does, so the final amount can be read.
    static constexpr double kRestSeconds = 0.5;

    // Made, placed and counting as soon as it runs in the scene; it shows the target until the
    // first tick.
    static std::shared_ptr<MoneyNew> create(int32_t target, engine::Vec2 position, float duration,
                                            const std::string& digitFile);

    int32_t getTarget() const { return m_target; }
    float getDuration() const { return m_duration; }
    int32_t getCurrent() const { return m_current; }
    bool isCounting() const;
    const std::shared_ptr<Digit>& getLabel() const { return m_label; }

private:
    void init(int32_t target, engine::Vec2 position, float duration, const std::string& digitFile);
    void tick(double elapsed);

    int32_t m_target = 0;
    float m_duration = 0;
    int32_t m_current = 0;
    // The exact count, fractions kept: a target smaller than the ticks of the count still
    // reaches it on time instead of losing each tick's fraction.
    double m_count = 0;
    std::shared_ptr<Digit> m_label;
};
