// Plays an Animation on a target that implements FrameTarget.
#pragma once

#include <memory>
#include <string>

#include "engine/action/ActionInterval.h"
#include "engine/action/Animation.h"

namespace engine {

class FrameTarget;

class Animate : public ActionInterval {
public:
    static std::shared_ptr<Animate> create(Animation animation);
    explicit Animate(Animation animation);

    const Animation& getAnimation() const { return m_animation; }

    void update(double progress) override;
    std::shared_ptr<Action> clone() const override;
    // The frames in the opposite order.
    std::shared_ptr<Action> reverse() const override;

protected:
    void onStart() override;
    // Restores the original frame when the animation asks for it, also when stopped early.
    void onStop() override;

private:
    FrameTarget* frameTarget() const;  // null when the target is gone or is not a FrameTarget

    Animation m_animation;
    std::string m_originalFrame;
    size_t m_shownIndex = 0;
    bool m_showing = false;
};

}  // namespace engine
