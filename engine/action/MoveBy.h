// Moves the target by an offset. Moves of the same node add up: a MoveBy keeps what other
// actions or code moved the node by meanwhile.
#pragma once

#include <memory>

#include "engine/action/ActionInterval.h"
#include "engine/base/Types.h"

namespace engine {

class MoveBy : public ActionInterval {
public:
    static std::shared_ptr<MoveBy> create(double duration, Vec2 offset);
    MoveBy(double duration, Vec2 offset) : ActionInterval(duration), m_offset(offset) {}

    void update(double progress) override;
    std::shared_ptr<Action> clone() const override;
    std::shared_ptr<Action> reverse() const override;

protected:
    void onStart() override;

private:
    Vec2 m_offset;
    Vec2 m_start;
    Vec2 m_previous;
};

}  // namespace engine
