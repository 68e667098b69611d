// The Java virtual machine the game runs in, and JNI's rules kept in one place: a thread calls Java
// only once attached (a thread the game started is attached on its first call and detached when it
// ends), local references live in a frame that is popped, global ones in an owner that deletes them,
// and an exception thrown by Java is logged and cleared before the next JNI call.
#pragma once

#include <jni.h>

#include <string>

namespace phone {

class Jvm {
public:
    // Remembered from JNI_OnLoad (or from the program that created the machine).
    static void setVm(JavaVM* vm);
    static JavaVM* vm();

    // The calling thread's environment, attaching the thread first when the machine does not know
    // it; such a thread is detached when it ends. Null when no machine is set or attaching failed.
    static JNIEnv* env();

    // Logs and clears a pending Java exception; returns whether there was one. `where` names the call.
    static bool clearException(JNIEnv* env, const char* where);

    // Java's text from UTF-8 (an invalid byte becomes U+FFFD); a local reference, null on failure.
    static jstring toJava(JNIEnv* env, const std::string& text);
    // UTF-8 from Java's text; the empty text for null.
    static std::string fromJava(JNIEnv* env, jstring text);
};

// A frame of local references: every local reference made in its scope is deleted with it.
class LocalFrame {
public:
    LocalFrame(JNIEnv* env, jint capacity);
    ~LocalFrame();
    LocalFrame(const LocalFrame&) = delete;
    LocalFrame& operator=(const LocalFrame&) = delete;

    // Whether the frame could be pushed; when not, Java threw OutOfMemoryError (logged and cleared).
    bool pushed() const { return m_pushed; }

private:
    JNIEnv* m_env;
    bool m_pushed;
};

// Owns one global reference, deleted (from whichever thread, attached first) when the owner goes.
class GlobalRef {
public:
    GlobalRef() = default;
    GlobalRef(JNIEnv* env, jobject object);
    ~GlobalRef();
    GlobalRef(GlobalRef&& other) noexcept;
    GlobalRef& operator=(GlobalRef&& other) noexcept;
    GlobalRef(const GlobalRef&) = delete;
    GlobalRef& operator=(const GlobalRef&) = delete;

    jobject get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    void reset();

private:
    jobject m_object = nullptr;
};

}  // namespace phone
