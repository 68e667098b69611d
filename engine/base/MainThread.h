// The threading rule of the engine, and the debug check that keeps it.
//
// One thread, the main thread, runs the frame: the director's step and the scene stack, the scene
// graph (adding and removing nodes), the scheduler, custom events, touches, the HTTP and WebSocket
// clients, the bridge to the host, and every other class whose header says "Main thread only".
// Those classes hold no locks: nothing else may call them. Other threads (the network workers, the
// host's own threads, a test's server) hand work over with MainQueue::post, or use the few calls a
// header names thread-safe.
//
// The main thread is the one a host names with bindToCurrentThread() before it starts the engine;
// without that, the first checked call names it. In debug builds the main-thread-only entry points
// check the calling thread with VANTOR_ASSERT_MAIN_THREAD(); a call from another thread is logged
// and aborts the process, so that a wrong-thread call fails the test that makes it. Release builds
// (NDEBUG) compile the check out.
#pragma once

namespace engine {

class MainThread {
public:
    // Called with the name of the entry point that was reached from another thread.
    using ViolationHandler = void (*)(const char* where);

    // Names the calling thread as the main thread.
    static void bindToCurrentThread();

    // Forgets the main thread, so that the next checked call names it again (tests).
    static void unbind();

    // Whether the calling thread is the main thread; true while none is named.
    static bool isCurrent();

    // Replaces what a wrong-thread call does (by default: log and abort), and returns the previous
    // handler; null restores the default. Tests install one that records the call.
    static ViolationHandler setViolationHandler(ViolationHandler handler);

    // Names the calling thread when none is named yet; otherwise reports a call from another one.
    static void check(const char* where);
};

}  // namespace engine

#ifdef NDEBUG
#define VANTOR_ASSERT_MAIN_THREAD() ((void)0)
#else
#define VANTOR_ASSERT_MAIN_THREAD() ::engine::MainThread::check(__PRETTY_FUNCTION__)
#endif
