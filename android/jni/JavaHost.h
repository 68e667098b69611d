// The Java host object (a subclass of com.vantor.host.VantorHost), called from the game: the
// bridge's messages, the screen kept awake, web addresses and the game's own way out. Every call
// runs on the game's main thread, which is attached first if Java did not start it; an exception
// the host throws is logged and cleared, and the call reads as refused.
#pragma once

#include <jni.h>

#include <memory>
#include <string>

#include "android/jni/Jvm.h"
#include "engine/host/BridgeBackend.h"

namespace phone {

class JavaHost {
public:
    // Null (logged) when the object lacks one of the host's methods.
    static std::shared_ptr<JavaHost> create(JNIEnv* env, jobject host);

    void onMessage(const std::string& message, const engine::BridgeValues& values);
    void keepScreenAwake(bool keepAwake);
    bool openUrl(const std::string& url);
    void endApplication();

    jobject object() const { return m_host.get(); }

private:
    JavaHost() = default;

    GlobalRef m_host;
    jmethodID m_onMessage = nullptr;
    jmethodID m_keepScreenAwake = nullptr;
    jmethodID m_openUrl = nullptr;
    jmethodID m_endApplication = nullptr;
};

// The bridge's backend on the phone: each message goes to the Java host's onMessage(String, Map).
class JniBridgeBackend : public engine::BridgeBackend {
public:
    explicit JniBridgeBackend(std::shared_ptr<JavaHost> host) : m_host(std::move(host)) {}
    void send(const std::string& message, const engine::BridgeValues& values) override {
        m_host->onMessage(message, values);
    }

private:
    std::shared_ptr<JavaHost> m_host;
};

}  // namespace phone
