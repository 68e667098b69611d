// The natives of the JVM harness (com.vantor.harness.Natives): what the harness's checks need
// from inside the game, beside the host's own natives. Test code: it may use the desktop host's
// log line, which the game's own libraries never see.
//
// Contents
//   1. Every message the game sends, and its desktop log line
//   2. Recording callbacks, with or without an owner
//   3. Messages in bulk, from the main thread or a thread Java never saw
//   4. The game screen: taps and labels
//   5. Registration
#include <jni.h>
#include <malloc.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "android/jni/Jvm.h"
#include "android/jni/PhoneHost.h"
#include "app/EndApplication.h"
#include "app/HostMessages.h"
#include "desktop/DesktopHost.h"
#include "engine/base/MainThread.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/TouchDispatcher.h"
#include "engine/host/Bridge.h"
#include "engine/host/RecordingBridgeBackend.h"
#include "engine/host/ScreenAwake.h"
#include "engine/host/UrlOpener.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTOR_HARNESS_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VANTOR_HARNESS_ASAN 1
#endif
#ifdef VANTOR_HARNESS_ASAN
#include <sanitizer/allocator_interface.h>
#endif

namespace {

using phone::Jvm;

jobjectArray toJavaArray(JNIEnv* env, const std::vector<std::string>& lines) {
    jclass string = env->FindClass("java/lang/String");
    jobjectArray array = env->NewObjectArray(static_cast<jsize>(lines.size()), string, nullptr);
    env->DeleteLocalRef(string);
    if (!array) return nullptr;
    for (size_t i = 0; i < lines.size(); ++i) {
        jstring line = Jvm::toJava(env, lines[i]);
        env->SetObjectArrayElement(array, static_cast<jsize>(i), line);
        env->DeleteLocalRef(line);
    }
    return array;
}

// ---- 1. Every message the game sends ------------------------------------------------------------

// Each function of app/HostMessages.h, called as the screens call it, with texts that cross the
// Java border in every form: Vietnamese, a character past U+FFFF, control characters, quotes.
const std::vector<std::pair<std::string, std::function<void()>>>& messageCases() {
    static const std::vector<std::pair<std::string, std::function<void()>>> cases = {
        {"sendInitSDKInfo", [] { sendInitSDKInfo("100000000000001", "UA-12345-6"); }},
        {"sendOpenMarketLink", [] { sendOpenMarketLink("com.tavo.vip"); }},
        {"sendOpenApp",
         [] { sendOpenApp("Cổng Tavo", "com.tavo.portal", "http://127.0.0.1:18082/mobile?ref=a&b=\"c\""); }},
        {"sendLoginFacebook", [] { sendLoginFacebook(); }},
        {"sendPaymentIAP", [] { sendPaymentIAP(2147483647, "lan_nguyen"); }},
        {"sendSMS", [] { sendSMS("9029", "NAP VT 10000 77\n\t\x01"); }},
        {"sendAppTracking", [] { sendAppTracking("ĐĂNG NHẬP"); }},
        {"sendAppTracking", [] { sendAppTracking("NẠP THẺ 🎰", 2, int64_t{-9000000000}, "Viettel\\VT"); }},
        {"sendInviteFriends", [] { sendInviteFriends(); }},
    };
    return cases;
}

// For each case, "FUNCTION<TAB>the desktop host's log line"; then the same messages once more,
// through the JNI host, for the harness to compare with what it received.
jobjectArray nativeSendEveryMessage(JNIEnv* env, jclass) {
    auto& bridge = engine::Bridge::instance();
    std::vector<std::string> lines;
    auto recorder = std::make_unique<engine::RecordingBridgeBackend>();
    auto* recorded = recorder.get();
    std::unique_ptr<engine::BridgeBackend> jni = bridge.setBackend(std::move(recorder));
    for (const auto& [function, send] : messageCases()) {
        recorded->clear();
        send();
        for (const auto& message : recorded->messages())
            lines.push_back(function + "\t" + DesktopHost::describe(message.name, message.values));
    }
    bridge.setBackend(std::move(jni));
    for (const auto& [function, send] : messageCases())
        send();
    return toJavaArray(env, lines);
}

// The host's other duties, asked as the game asks them: the screen kept awake and let go, the
// game's own way out, a web address. Returns what the opener answered.
jboolean nativeHostDuties(JNIEnv*, jclass) {
    engine::ScreenAwake::setKeepAwake(true);
    engine::ScreenAwake::setKeepAwake(false);
    endApplication();
    return engine::UrlOpener::open("https://example.org/help?id=1") ? JNI_TRUE : JNI_FALSE;
}

// ---- 2. Recording callbacks ---------------------------------------------------------------------

struct Recorder {
    std::vector<std::string> calls;
    std::map<std::string, std::shared_ptr<int>> owners;
};

Recorder& recorder() {
    static Recorder current;
    return current;
}

// Each call is recorded as "NAME VALUES main" ("other" off the main thread).
void nativeRecordCallback(JNIEnv* env, jclass, jstring name, jboolean owned) {
    const std::string callback = Jvm::fromJava(env, name);
    std::weak_ptr<const void> owner;
    if (owned) {
        auto made = std::make_shared<int>(0);
        recorder().owners[callback] = made;
        owner = made;
    }
    engine::Bridge::instance().addCallback(
        "harness", callback,
        [callback](const engine::BridgeValues& values) {
            recorder().calls.push_back(callback + " " + engine::BridgeValue(values).describe() +
                                       (engine::MainThread::isCurrent() ? " main" : " other"));
        },
        owner);
}

// The back key's event, recorded as "EventBackKey main" (or "other").
void nativeRecordBackKey(JNIEnv*, jclass) {
    engine::EventDispatcher::instance().addCustomEventListener(
        phone::PhoneHost::kEventBackKey, [](const auto&) {
            recorder().calls.push_back(std::string(phone::PhoneHost::kEventBackKey) +
                                       (engine::MainThread::isCurrent() ? " main" : " other"));
        });
}

void nativeDropOwner(JNIEnv* env, jclass, jstring name) {
    recorder().owners.erase(Jvm::fromJava(env, name));
}

jobjectArray nativeTakeRecorded(JNIEnv* env, jclass) {
    std::vector<std::string> calls = std::move(recorder().calls);
    recorder().calls.clear();
    return toJavaArray(env, calls);
}

void nativeForgetCallbacks(JNIEnv*, jclass) {
    engine::Bridge::instance().removeGroup("harness");
    engine::EventDispatcher::instance().removeCustomEventListeners(phone::PhoneHost::kEventBackKey);
    recorder() = Recorder{};
}

// ---- 3. Messages in bulk ------------------------------------------------------------------------

void sendNumbered(int count) {
    for (int i = 0; i < count; ++i)
        engine::Bridge::instance().send(
            "bulk", {{"seq", i},
                     {"text", "vòng " + std::to_string(i)},
                     {"even", i % 2 == 0},
                     {"receipt", engine::BridgeValues{{"orderId", "GPA." + std::to_string(i)}}}});
}

void nativeSendMany(JNIEnv*, jclass, jint count) {
    sendNumbered(count);
}

// The game's main thread for a while is a thread of its own, which Java never saw: the bridge
// attaches it on its first message and detaches it when it ends.
void nativeSendFromNativeThread(JNIEnv*, jclass, jint count) {
    engine::MainThread::unbind();
    std::thread game([count] {
        engine::MainThread::bindToCurrentThread();
        sendNumbered(count);
        engine::MainThread::unbind();
    });
    game.join();
    engine::MainThread::bindToCurrentThread();
}

// Sends the message "text" with {text: BYTES}, the bytes as they are (valid UTF-8 or not).
void nativeSendText(JNIEnv* env, jclass, jbyteArray bytes) {
    const jsize length = env->GetArrayLength(bytes);
    std::string text(static_cast<size_t>(length), '\0');
    env->GetByteArrayRegion(bytes, 0, length, reinterpret_cast<jbyte*>(text.data()));
    engine::Bridge::instance().send("text", {{"text", text}});
}

// The bytes the native heap holds (the sanitizer's allocator in a sanitizer build).
jlong nativeHeapBytes(JNIEnv*, jclass) {
#ifdef VANTOR_HARNESS_ASAN
    return static_cast<jlong>(__sanitizer_get_current_allocated_bytes());
#else
    return static_cast<jlong>(mallinfo2().uordblks);
#endif
}

// Makes `count` local references and leaves them: -Xcheck:jni must say so (the control that shows
// the check is awake).
void nativeLeakLocalReferences(JNIEnv* env, jclass, jint count) {
    for (int i = 0; i < count; ++i)
        Jvm::toJava(env, "leak");
}

// ---- 4. The game screen -------------------------------------------------------------------------

// The first widget of that name below `node`, depth first.
std::shared_ptr<engine::ui::Widget> findWidget(const std::shared_ptr<engine::Node>& node,
                                               const std::string& name) {
    if (auto widget = std::dynamic_pointer_cast<engine::ui::Widget>(node)) {
        if (widget->getName() == name) return widget;
        return widget->getChildByNameRecursive(name);
    }
    for (const auto& child : node->getChildren())
        if (auto found = findWidget(child, name)) return found;
    return nullptr;
}

// The widget of that name on the running screen, when it is shown (it and every parent visible).
std::shared_ptr<engine::ui::Widget> findWidget(const std::string& name) {
    auto scene = engine::Director::instance().runningScene();
    auto widget = scene ? findWidget(scene, name) : nullptr;
    for (const engine::Node* node = widget.get(); node; node = node->getParent())
        if (!node->isVisible()) return nullptr;
    return widget;
}

// Taps the widget of that name, as a finger would (down and up at its centre); false when none is shown.
jboolean nativeTap(JNIEnv* env, jclass, jstring name) {
    auto widget = findWidget(Jvm::fromJava(env, name));
    if (!widget) return JNI_FALSE;
    const engine::Vec2 centre = widget->convertToWorldSpace(
        {widget->getContentSize().width / 2, widget->getContentSize().height / 2});
    engine::TouchDispatcher::instance().touchBegan(centre);
    engine::TouchDispatcher::instance().touchEnded(centre);
    return JNI_TRUE;
}

// The text of the label of that name; null when none is shown.
jstring nativeLabelText(JNIEnv* env, jclass, jstring name) {
    auto text = std::dynamic_pointer_cast<engine::ui::Text>(findWidget(Jvm::fromJava(env, name)));
    return text ? Jvm::toJava(env, text->getString()) : nullptr;
}

// ---- 5. Registration ----------------------------------------------------------------------------

template <typename F>
JNINativeMethod method(const char* name, const char* signature, F function) {
    return {const_cast<char*>(name), const_cast<char*>(signature), reinterpret_cast<void*>(function)};
}

}  // namespace

extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    const jint version = phone::onLoad(vm);
    if (version == JNI_ERR) return version;
    JNIEnv* env = Jvm::env();
    jclass natives = env->FindClass("com/vantor/harness/Natives");
    if (!natives) {
        Jvm::clearException(env, "com/vantor/harness/Natives");
        return JNI_ERR;
    }
    const JNINativeMethod methods[] = {
        method("sendEveryMessage", "()[Ljava/lang/String;", nativeSendEveryMessage),
        method("hostDuties", "()Z", nativeHostDuties),
        method("recordCallback", "(Ljava/lang/String;Z)V", nativeRecordCallback),
        method("recordBackKey", "()V", nativeRecordBackKey),
        method("dropOwner", "(Ljava/lang/String;)V", nativeDropOwner),
        method("takeRecorded", "()[Ljava/lang/String;", nativeTakeRecorded),
        method("forgetCallbacks", "()V", nativeForgetCallbacks),
        method("sendMany", "(I)V", nativeSendMany),
        method("sendText", "([B)V", nativeSendText),
        method("sendFromNativeThread", "(I)V", nativeSendFromNativeThread),
        method("nativeHeapBytes", "()J", nativeHeapBytes),
        method("leakLocalReferences", "(I)V", nativeLeakLocalReferences),
        method("tap", "(Ljava/lang/String;)Z", nativeTap),
        method("labelText", "(Ljava/lang/String;)Ljava/lang/String;", nativeLabelText),
    };
    const bool registered =
        env->RegisterNatives(natives, methods, static_cast<jint>(sizeof methods / sizeof methods[0])) ==
        JNI_OK;
    env->DeleteLocalRef(natives);
    if (!registered) {
        Jvm::clearException(env, "RegisterNatives");
        return JNI_ERR;
    }
    return version;
}

extern "C" JNIEXPORT void JNI_OnUnload(JavaVM*, void*) {
    phone::onUnload();
}
