// The game on the phone, as the Java side drives it: the host object installed (bridge, screen
// switch, link opener, the game's way out), the game started over the app's assets, data folder
// and build settings, one frame at a time, background and foreground, the back key, and the end.
// Main thread only (the thread that installs the host is named the main thread), except
// callback(), which any thread may call.
#pragma once

#include <jni.h>

#include <string>

namespace phone {

class PhoneHost {
public:
    // The custom event the back key dispatches; a screen that closes on it listens for it.
    static constexpr const char* kEventBackKey = "EventBackKey";

    // Makes the Java object the game's host and names the calling thread the main thread. False
    // (logged) when the object is not a com.vantor.host.VantorHost.
    static bool install(JNIEnv* env, jobject host);

    // The host calls the game back, from any thread: the callback of that name runs on the main
    // thread at the next frame, in the order of the calls.
    static void callback(JNIEnv* env, jstring name, jobject values);

    // Starts the game on its home screen. False (logged) when the settings cannot be read, the data
    // folder cannot be opened or the game does not start.
    static bool start(const std::string& assetsDir, const std::string& dataDir,
                      const std::string& settingsFile);

    // One frame of `seconds`: the main queue (the host's callbacks among it), timers, actions.
    static void frame(double seconds);

    // The activity paused and resumed: the game's frame loop stops and starts again.
    static void enterBackground();
    static void enterForeground();

    // The back key: dispatched as kEventBackKey.
    static void backKey();

    // Ends the game (when it was started), releases the host object and forgets the main thread.
    static void stop();
};

// Registers the natives of com.vantor.host.VantorHost; false (logged) when the class is missing.
// Call it from JNI_OnLoad, on the loading thread.
bool registerHostNatives(JNIEnv* env);

// What JNI_OnLoad does: remembers the machine, looks the Java classes up, registers the natives.
// Returns the JNI version to hand back, or JNI_ERR.
jint onLoad(JavaVM* vm);
void onUnload();

}  // namespace phone
