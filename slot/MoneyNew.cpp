/*
 * Counts a number up on a Digit label with a repeating timer. init sets up the label and either
 * hides the node or schedules tick, which adds a share of the target for the time elapsed and
 * unschedules itself on arrival.
 */
#include "slot/MoneyNew.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kTimerKey = "MoneyNew.count";
// Below any money unit: keeps 999.9999999 from showing as 999 because of binary fractions.
constexpr double kCountTolerance = 1e-6;

}  // namespace

std::shared_ptr<MoneyNew> MoneyNew::create(int32_t target, engine::Vec2 position, float duration,
                                           const std::string& digitFile) {
    auto money = std::make_shared<MoneyNew>();
    money->init(target, position, duration, digitFile);
    return money;
}

void MoneyNew::init(int32_t target, engine::Vec2 position, float duration, const std::string& digitFile) {
    m_target = target;
    m_duration = duration;
    m_current = 0;
    m_count = 0;

    m_label = Digit::createWithFile(digitFile);
    m_label->setValue(m_target);
    addChild(m_label);
    setPosition(position);

    // Returning here also keeps tick from dividing by zero or a negative time.
    if (m_duration <= kRestSeconds || m_target < 1) {
        setVisible(false);
        return;
    }
    // The timer lives and dies with this node, so `this` is safe in it.
    schedule([this](double elapsed) { tick(elapsed); }, kTickSeconds, kTimerKey);
}

bool MoneyNew::isCounting() const {
    return isScheduled(kTimerKey);
}

void MoneyNew::tick(double elapsed) {
    // With target 1000 and duration 2.5, 0.05 s adds 1000 * 0.05 / 2.0 = 25.
    m_count += static_cast<double>(m_target) * elapsed / (static_cast<double>(m_duration) - kRestSeconds);
    // The cap makes a late tick land exactly on the target, which the equality test below needs to
    // stop the timer.
    m_current = static_cast<int32_t>(std::min<double>(m_target, std::floor(m_count + kCountTolerance)));
    m_label->setValue(m_current);
    if (m_current == m_target) unschedule(kTimerKey);
}
