/*
 * Each call from the game into Java uses a method id looked up once, when the wrapper is created,
 * on one host object kept by global reference. A call fetches the current thread's environment,
 * converts its arguments if it has any, invokes the method and clears whatever was thrown, because
 * few JNI functions may run while an exception is pending.
 */
#include "android/jni/JavaHost.h"

#include "android/jni/JavaValues.h"
#include "engine/base/Log.h"

namespace phone {

std::shared_ptr<JavaHost> JavaHost::create(JNIEnv* env, jobject host) {
    if (!host) return nullptr;
    std::shared_ptr<JavaHost> made(new JavaHost());
    jclass type = env->GetObjectClass(host);
    made->m_onMessage = env->GetMethodID(type, "onMessage", "(Ljava/lang/String;Ljava/util/Map;)V");
    // Each lookup runs only if the one before it succeeded, since GetMethodID must not be called
    // with an exception pending. A null m_endApplication therefore stands for a failure of any of
    // the four.
    if (made->m_onMessage) made->m_keepScreenAwake = env->GetMethodID(type, "keepScreenAwake", "(Z)V");
    if (made->m_keepScreenAwake) made->m_openUrl = env->GetMethodID(type, "openUrl", "(Ljava/lang/String;)Z");
    if (made->m_openUrl) made->m_endApplication = env->GetMethodID(type, "endApplication", "()V");
    env->DeleteLocalRef(type);
    if (!made->m_endApplication) {
        Jvm::clearException(env, "GetMethodID");
        engine::log("jni: the host object lacks a method of com.vantor.host.VantorHost");
        return nullptr;
    }
    made->m_host = GlobalRef(env, host);
    return made;
}

void JavaHost::onMessage(const std::string& message, const engine::BridgeValues& values) {
    JNIEnv* env = Jvm::env();
    if (!env) return;
    // On a thread that native code attached, local references would otherwise pile up until it
    // detaches.
    LocalFrame frame(env, 4);
    if (!frame.pushed()) return;
    jstring name = Jvm::toJava(env, message);
    jobject map = JavaValues::toJava(env, values);
    if (!name || !map) return;
    env->CallVoidMethod(m_host.get(), m_onMessage, name, map);
    Jvm::clearException(env, "VantorHost.onMessage");
}

void JavaHost::keepScreenAwake(bool keepAwake) {
    JNIEnv* env = Jvm::env();
    if (!env) return;
    env->CallVoidMethod(m_host.get(), m_keepScreenAwake, static_cast<jboolean>(keepAwake));
    Jvm::clearException(env, "VantorHost.keepScreenAwake");
}

bool JavaHost::openUrl(const std::string& url) {
    JNIEnv* env = Jvm::env();
    if (!env) return false;
    LocalFrame frame(env, 2);
    if (!frame.pushed()) return false;
    jstring address = Jvm::toJava(env, url);
    if (!address) return false;
    const jboolean opened = env->CallBooleanMethod(m_host.get(), m_openUrl, address);
    // The exception is checked first, as the returned value means nothing after a throw.
    return !Jvm::clearException(env, "VantorHost.openUrl") && opened == JNI_TRUE;
}

void JavaHost::endApplication() {
    JNIEnv* env = Jvm::env();
    if (!env) return;
    env->CallVoidMethod(m_host.get(), m_endApplication);
    Jvm::clearException(env, "VantorHost.endApplication");
}

}  // namespace phone
