// Fades the target's opacity to a value; FadeIn and FadeOut go to 255 and 0.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/action/ActionInterval.h"

namespace engine {

class FadeTo : public ActionInterval {
public:
    static std::shared_ptr<FadeTo> create(double duration, uint8_t opacity);
    FadeTo(double duration, uint8_t opacity) : ActionInterval(duration), m_end(opacity) {}

    void update(double progress) override;
    std::shared_ptr<Action> clone() const override;
    // None: the opacity it came from is known only once it ran.
    std::shared_ptr<Action> reverse() const override { return nullptr; }

protected:
    void onStart() override;

private:
    uint8_t m_end;
    uint8_t m_start = 255;
};

class FadeIn : public FadeTo {
public:
    static std::shared_ptr<FadeIn> create(double duration);
    explicit FadeIn(double duration) : FadeTo(duration, 255) {}

    std::shared_ptr<Action> clone() const override;
    std::shared_ptr<Action> reverse() const override;  // a FadeOut
};

class FadeOut : public FadeTo {
public:
    static std::shared_ptr<FadeOut> create(double duration);
    explicit FadeOut(double duration) : FadeTo(duration, 0) {}

    std::shared_ptr<Action> clone() const override;
    std::shared_ptr<Action> reverse() const override;  // a FadeIn
};

}  // namespace engine
