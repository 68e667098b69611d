// Callbacks that reach an object only while it lives. Actions, timers, touches and replies often
// outlive what started them, and an object that held itself through its own callbacks would never
// be freed.
#pragma once

#include <memory>
#include <utility>

namespace engine {

// `object` as a weak pointer of its own type; it must already be owned by a shared_ptr.
template <class T>
std::weak_ptr<T> weakSelf(T& object) {
    return std::static_pointer_cast<T>(object.shared_from_this());
}

// A callable that calls `method` on `object` with its arguments while the object lives, and does
// nothing once it is gone; the object is kept alive while the method runs.
template <class T, class... Args>
auto weakCall(T& object, void (T::*method)(Args...)) {
    return [weak = weakSelf(object), method](Args... args) {
        if (const auto self = weak.lock()) ((*self).*method)(std::forward<Args>(args)...);
    };
}

}  // namespace engine
