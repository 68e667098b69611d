// Contents
//   1. The host object and its callbacks
//   2. The game: start, frames, background, back key, end
//   3. The natives of com.vantor.host.VantorHost
#include "android/jni/PhoneHost.h"

#include <memory>
#include <utility>

#include "android/jni/JavaHost.h"
#include "android/jni/JavaValues.h"
#include "android/jni/Jvm.h"
#include "app/AppDelegate.h"
#include "app/BuildSettings.h"
#include "app/EndApplication.h"
#include "app/Session.h"
#include "engine/base/Assets.h"
#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "engine/event/EventDispatcher.h"
#include "engine/host/Bridge.h"
#include "engine/host/ScreenAwake.h"
#include "engine/host/UrlOpener.h"
#include "engine/network/HttpClient.h"
#include "engine/scene/Director.h"
#include "engine/storage/StoredSettings.h"
#include "lobby/HomeLayer.h"
#include "net/Http.h"

#ifdef __ANDROID__
#include <android/log.h>
#endif

namespace phone {
namespace {

// Spelled with slashes, as FindClass expects; the same text names the class in the log.
constexpr const char* kHostClass = "com/vantor/host/VantorHost";

// What lives from install() to stop(). It has no lock: only main-thread calls touch it, and
// callback() stays clear of it.
struct State {
    std::shared_ptr<JavaHost> host;
    // Non-null exactly while a game is started; start(), stop() and the background calls decide by
    // it.
    std::unique_ptr<AppDelegate> app;
    // Makes pause and resume take effect once per change, however often Java reports them.
    bool inBackground = false;
};

State& state() {
    static State current;
    return current;
}

}  // namespace

// ---- 1. The host object and its callbacks -------------------------------------------------------

bool PhoneHost::install(JNIEnv* env, jobject host) {
    // Comes first so that the main thread is already named when the host is created and the hooks
    // are set.
    engine::MainThread::bindToCurrentThread();
    std::shared_ptr<JavaHost> javaHost = JavaHost::create(env, host);
    if (!javaHost) return false;
    state().host = javaHost;
    engine::Bridge::instance().setBackend(std::make_unique<JniBridgeBackend>(javaHost));
    // Each hook holds the host: it stays valid until stop() replaces them all.
    engine::ScreenAwake::setSwitch([javaHost](bool keepAwake) { javaHost->keepScreenAwake(keepAwake); });
    engine::UrlOpener::setOpener([javaHost](const std::string& url) { return javaHost->openUrl(url); });
    setEndApplicationHandler([javaHost] { javaHost->endApplication(); });
    return true;
}

// Null names read as the empty text. Since this path uses only its arguments and the bridge, not
// state(), it does not depend on the main thread.
void PhoneHost::callback(JNIEnv* env, jstring name, jobject values) {
    // Read on the caller's thread (the Java objects are its own), run on the main thread.
    engine::Bridge::instance().post(Jvm::fromJava(env, name), JavaValues::fromJava(env, values));
}

// ---- 2. The game --------------------------------------------------------------------------------

bool PhoneHost::start(const std::string& assetsDir, const std::string& dataDir,
                      const std::string& settingsFile) {
    // A repeated start, for instance by a recreated activity, reports success and ignores its
    // arguments; the running game keeps its first settings and folders.
    if (state().app) return true;
    BuildSettings settings;
    std::string error;
    if (!loadBuildSettings(settingsFile, settings, error)) {
        engine::log("phone: settings file %s: %s", settingsFile.c_str(), error.c_str());
        return false;
    }
    // Installed before the app object exists, so that whatever launches below already finds them
    // through buildSettings().
    installBuildSettings(settings);
    Http::setApiKey(settings.apiKey);
    engine::Assets::setRoot(assetsDir);
    if (!engine::StoredSettings::instance().open(dataDir)) {
        engine::log("phone: cannot open the data folder %s", dataDir.c_str());
        return false;
    }
    engine::StoredSettings::instance().setWritingBehind(true);
    // The scene is not built here: the factory runs inside applicationDidFinishLaunching(), after
    // the display configuration is set.
    auto app = std::make_unique<AppDelegate>([] { return HomeLayer::createScene(); });
    engine::DisplayConfig requested;
    app->initContextAttributes(requested);
    // Fails when the factory returns no scene. The storage opened above is closed again and
    // state().app is still null, so a later start() runs the whole sequence anew.
    if (!app->applicationDidFinishLaunching()) {
        engine::log("phone: the game did not start");
        engine::StoredSettings::instance().close();
        return false;
    }
    state().app = std::move(app);
    // stop() leaves this flag as it was, so a game stopped in the background would otherwise make
    // the next one ignore its first pause.
    state().inBackground = false;
    return true;
}

void PhoneHost::frame(double seconds) {
    engine::Director::instance().step(seconds);
}

void PhoneHost::enterBackground() {
    // For the calls pause, pause, resume, the app hears one pause and one resume; before start()
    // it hears neither.
    if (!state().app || state().inBackground) return;
    state().inBackground = true;
    state().app->applicationDidEnterBackground();
}

void PhoneHost::enterForeground() {
    // A resume without an earlier pause, as an activity sends on its first showing, does nothing.
    if (!state().app || !state().inBackground) return;
    state().inBackground = false;
    state().app->applicationWillEnterForeground();
}

// Dispatched at once on the calling thread, not queued for the next frame.
void PhoneHost::backKey() {
    engine::EventDispatcher::instance().dispatchCustomEvent(kEventBackKey);
}

// Also valid when no game was started, or after an earlier stop: the first block is skipped and
// only the hooks and the host are released.
void PhoneHost::stop() {
    if (state().app) {
        // The session's hub connections close while the network and the director still run.
        resetSessionState();
        engine::HttpClient::instance().shutdown();
        engine::Director::instance().reset();
        // Flushed after the session and director are reset, so settings they write on the way out
        // are still included, and before the close.
        engine::StoredSettings::instance().flush();
        engine::StoredSettings::instance().close();
        state().app.reset();
    }
    // From here on the engine lets go of the Java host. The hooks share its ownership, so
    // resetting state().host alone would leave it alive.
    engine::Bridge::instance().removeAllCallbacks();
    engine::Bridge::instance().setBackend(nullptr);
    engine::ScreenAwake::setSwitch({});
    engine::UrlOpener::setOpener({});
    setEndApplicationHandler({});
    state().host.reset();
    // The process ends on a thread of the machine's own (the launcher's, or its VM thread), where the
    // engine's singletons are destroyed: no game is left there to keep to one thread.
    engine::MainThread::unbind();
}

// ---- 3. The natives -----------------------------------------------------------------------------

namespace {

std::string text(JNIEnv* env, jstring value) {
    return Jvm::fromJava(env, value);
}

// Takes the object itself, because install is an instance method in Java; the other natives are
// static and receive the class.
void nativeInstall(JNIEnv* env, jobject self) {
    if (!PhoneHost::install(env, self)) {
        jclass failure = env->FindClass("java/lang/IllegalStateException");
        // ThrowNew only marks the exception as pending; Java sees it once this function returns.
        // If FindClass failed, its own exception is pending instead.
        if (failure) env->ThrowNew(failure, "not a com.vantor.host.VantorHost");
    }
}

void nativeCallback(JNIEnv* env, jclass, jstring name, jobject values) {
    PhoneHost::callback(env, name, values);
}

// A null path arrives as the empty text, which start() then treats like any other path.
jboolean nativeStart(JNIEnv* env, jclass, jstring assetsDir, jstring dataDir, jstring settingsFile) {
    return PhoneHost::start(text(env, assetsDir), text(env, dataDir), text(env, settingsFile)) ? JNI_TRUE
                                                                                               : JNI_FALSE;
}

void nativeFrame(JNIEnv*, jclass, jdouble seconds) {
    PhoneHost::frame(seconds);
}

void nativeEnterBackground(JNIEnv*, jclass) {
    PhoneHost::enterBackground();
}

void nativeEnterForeground(JNIEnv*, jclass) {
    PhoneHost::enterForeground();
}

void nativeBackKey(JNIEnv*, jclass) {
    PhoneHost::backKey();
}

void nativeStop(JNIEnv*, jclass) {
    PhoneHost::stop();
}

// JNINativeMethod holds an untyped pointer, so the compiler cannot check a function against its
// signature text.
template <typename F>
void* entry(F function) {
    return reinterpret_cast<void*>(function);
}

}  // namespace

// Explicit registration lets the natives stay in the unnamed namespace, with no exported Java_
// names.
bool registerHostNatives(JNIEnv* env) {
    jclass host = env->FindClass(kHostClass);
    if (!host) {
        Jvm::clearException(env, kHostClass);
        return false;
    }
    // Each name and signature must match the Java declaration exactly: "(D)V" takes a double and
    // returns nothing. When changing a native, change its parameters, this text and the Java side
    // together, as a mismatch here shows only at run time.
    const JNINativeMethod methods[] = {
        {const_cast<char*>("install"), const_cast<char*>("()V"), entry(nativeInstall)},
        {const_cast<char*>("callback"), const_cast<char*>("(Ljava/lang/String;Ljava/util/Map;)V"),
         entry(nativeCallback)},
        {const_cast<char*>("start"),
         const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)Z"), entry(nativeStart)},
        {const_cast<char*>("frame"), const_cast<char*>("(D)V"), entry(nativeFrame)},
        {const_cast<char*>("enterBackground"), const_cast<char*>("()V"), entry(nativeEnterBackground)},
        {const_cast<char*>("enterForeground"), const_cast<char*>("()V"), entry(nativeEnterForeground)},
        {const_cast<char*>("backKey"), const_cast<char*>("()V"), entry(nativeBackKey)},
        {const_cast<char*>("stop"), const_cast<char*>("()V"), entry(nativeStop)},
    };
    const bool registered =
        env->RegisterNatives(host, methods, static_cast<jint>(sizeof methods / sizeof methods[0])) == JNI_OK;
    // A method the class does not declare raises NoSuchMethodError, which must not stay pending.
    if (!registered) Jvm::clearException(env, "RegisterNatives");
    env->DeleteLocalRef(host);
    return registered;
}

jint onLoad(JavaVM* vm) {
#ifdef __ANDROID__
    // Nobody reads a phone app's stderr: the log goes to logcat.
    engine::setLogSink(
        [](const std::string& line) { __android_log_write(ANDROID_LOG_INFO, "vantor", line.c_str()); });
#endif
    // Must precede Jvm::env(), which returns null without a machine.
    Jvm::setVm(vm);
    JNIEnv* env = Jvm::env();
    if (!env || !JavaValues::init(env) || !registerHostNatives(env)) {
        engine::log("jni: the native library cannot serve %s", kHostClass);
        // This makes System.loadLibrary fail with an UnsatisfiedLinkError, so Java never runs with
        // only part of the natives in place.
        return JNI_ERR;
    }
    return JNI_VERSION_1_6;
}

void onUnload() {
    // Released while the machine is still set: once it is null, Jvm::env() has no environment to
    // delete global references with.
    JavaValues::shutdown();
    Jvm::setVm(nullptr);
}

}  // namespace phone
