// Runs actions side by side, all starting together; it lasts as long as the longest.
#pragma once

#include <memory>
#include <vector>

#include "engine/action/ActionInterval.h"

namespace engine {

class Spawn : public ActionInterval {
public:
    // Null entries are skipped (logged).
    static std::shared_ptr<Spawn> create(std::vector<std::shared_ptr<FiniteTimeAction>> actions);
    explicit Spawn(std::vector<std::shared_ptr<FiniteTimeAction>> actions);

    void update(double progress) override;
    std::shared_ptr<Action> clone() const override;
    // Every child reversed; none if a child has no reverse.
    std::shared_ptr<Action> reverse() const override;

protected:
    void onStart() override;
    void onStop() override;

private:
    std::vector<std::shared_ptr<FiniteTimeAction>> m_actions;
    std::vector<bool> m_finished;
};

}  // namespace engine
