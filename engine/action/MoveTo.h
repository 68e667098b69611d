// Moves the target to a position.
#pragma once

#include <memory>

#include "engine/action/ActionInterval.h"
#include "engine/base/Types.h"

namespace engine {

class MoveTo : public ActionInterval {
public:
    static std::shared_ptr<MoveTo> create(double duration, Vec2 position);
    MoveTo(double duration, Vec2 position) : ActionInterval(duration), m_end(position) {}

    void update(double progress) override;
    std::shared_ptr<Action> clone() const override;
    // None: where it came from is known only once it ran. Use MoveBy for a way back.
    std::shared_ptr<Action> reverse() const override { return nullptr; }

protected:
    void onStart() override;

private:
    Vec2 m_end;
    Vec2 m_start;
};

}  // namespace engine
