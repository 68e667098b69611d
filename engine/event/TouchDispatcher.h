// Single-touch dispatch to listeners bound to nodes, front to back, with claiming and swallowing.
// Main thread only.
//
// A touch begins, moves, and ends or is cancelled. At its beginning the listeners of nodes that
// run in the scene and are visible with all their ancestors are asked front to back, in the draw
// order of their nodes (frontmost first; several on one node in the order they were added). A
// listener claims the touch by returning true from onBegan; only claimers hear the rest of it.
// A claimer that swallows hides the beginning from the listeners behind it. Throughout, a
// listener is called only while its node runs and is visible.
//
// Positions are in design space (origin bottom-left, y up); the platform layer converts.
// Callbacks may remove nodes and listeners and add listeners: a removed one is not called by
// the rest of the dispatch, an added one takes part from the next touch.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/Types.h"

namespace engine {

class Node;

struct Touch {
    Vec2 location;
    Vec2 previousLocation;  // at the previous phase; the start location at the beginning
    Vec2 startLocation;
};

// Written with designated initializers: {.onBegan = ..., .onEnded = ..., .swallow = true}. Every
// field has a default, so that leaving one out is no mistake (nor a GCC warning).
struct TouchListener {
    std::function<bool(const Touch&)> onBegan{};  // true claims the touch
    std::function<void(const Touch&)> onMoved{};
    std::function<void(const Touch&)> onEnded{};
    std::function<void(const Touch&)> onCancelled{};
    bool swallow = false;  // a claim hides the beginning from the listeners behind
};

class TouchDispatcher {
public:
    // Identifies one listener; 0 is never handed out.
    using ListenerId = uint64_t;

    static TouchDispatcher& instance();

    TouchDispatcher(const TouchDispatcher&) = delete;
    TouchDispatcher& operator=(const TouchDispatcher&) = delete;

    // The listener lives as long as the node (held weakly) unless removed. The node must be owned
    // by a std::shared_ptr; 0 is returned (and logged) otherwise. Callbacks run only while the
    // node lives, so capturing the node's `this` is safe.
    ListenerId addListener(Node& node, TouchListener listener);
    // Returns false when no such listener exists.
    bool removeListener(ListenerId id);
    void removeListeners(const Node& node);

    // Returns whether a listener claimed the touch. A beginning while a touch is still going on
    // cancels that one first (a missed release must not wedge the input).
    bool touchBegan(Vec2 location);
    void touchMoved(Vec2 location);
    void touchEnded(Vec2 location);
    void touchCancelled(Vec2 location);

    // Whether a claimed touch is going on (began, not yet ended or cancelled).
    bool isTouching() const { return m_touching; }

    // Told of every touch after it was dispatched (the desktop's session recorder): its stage, where,
    // and at the beginning the node of the frontmost listener that claimed it (null when none did).
    // One observer at a time; an empty function removes it. reset() keeps it.
    enum class Stage { Began, Moved, Ended, Cancelled };
    using Observer = std::function<void(Stage, Vec2, const std::shared_ptr<Node>& claimer)>;
    void setObserver(Observer observer) { m_observer = std::move(observer); }

    // Drops every listener and the touch in progress, calling nobody. Director::reset() calls it.
    void reset();

private:
    struct Entry {
        ListenerId id = 0;
        std::weak_ptr<Node> node;
        const Node* owner = nullptr;  // identity only; valid while `node` has not expired
        TouchListener listener;
        bool removed = false;
    };
    using Entries = std::vector<std::shared_ptr<Entry>>;
    using Phase = std::function<void(const Touch&)> TouchListener::*;

    TouchDispatcher();

    // The node of the entry, if it may be called now.
    static std::shared_ptr<Node> callableNode(const Entry& entry);
    // Entries whose nodes can receive a touch, frontmost first.
    Entries frontToBack() const;
    void deliver(Phase phase, Vec2 location, bool lastPhase);
    void pruneDead();

    Entries m_entries;
    Entries m_claimers;
    Touch m_touch;
    bool m_touching = false;
    uint64_t m_touchSerial = 0;  // tells a touch from the next one begun inside its callbacks
    ListenerId m_lastId = 0;
    Observer m_observer;
};

}  // namespace engine
