/*
 * Holds the process-wide machine pointer and gives each calling thread its JNI environment from
 * it, attaching threads Java does not know. Until setVm() has run, and again after it is given
 * null, env() returns null. Text crosses between UTF-8 and UTF-16 one code point at a time, with
 * U+FFFD standing in for whatever does not decode. GlobalRef asks env() for the calling thread's
 * environment when it deletes, while LocalFrame keeps the environment it was built with and so
 * must stay on its thread.
 */
#include "android/jni/Jvm.h"

#include <atomic>
#include <utility>
#include <vector>

#include "engine/base/Log.h"

namespace phone {
namespace {

// Atomic because any thread may read it through env() while setVm() writes it on another.
std::atomic<JavaVM*> g_vm{nullptr};

// A thread the game attached: detached when it ends, after everything it ran.
struct AttachedThread {
    // Set only by Jvm::env() after its own attach. It stays null on a thread that was already
    // attached, so the destructor never detaches a thread that Java or other code manages.
    JavaVM* vm = nullptr;
    ~AttachedThread() {
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local AttachedThread t_attached;

// The attach call's first parameter is JNIEnv** in Android's jni.h and void** in the JDK's.
#ifdef __ANDROID__
using EnvOut = JNIEnv**;
#else
using EnvOut = void**;
#endif

constexpr char32_t kReplacement = 0xFFFD;

// Code points past U+FFFF become a surrogate pair. U+1F600 less 0x10000 is 0xF600: its upper bits
// 0x3D give 0xD83D and its low ten bits 0x200 give 0xDE00.
void appendUtf16(std::vector<jchar>& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<jchar>(c));
    } else {
        c -= 0x10000;
        out.push_back(static_cast<jchar>(0xD800 + (c >> 10)));
        out.push_back(static_cast<jchar>(0xDC00 + (c & 0x3FF)));
    }
}

// Each continuation byte carries six bits under the mark 0x80, and the lead byte takes the rest.
// U+20AC becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The code point at `at` (advanced past it); a byte that starts no valid sequence reads as U+FFFD
// and advances by one.
char32_t decodeUtf8(const std::string& text, size_t& at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    int length = 0;
    char32_t c = 0;
    // The smallest code point that needs this many bytes. C0 80 decodes to 0, which is below 0x80,
    // and is refused as overlong.
    char32_t least = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, least = 0x10000;
    } else {
        ++at;
        return kReplacement;
    }
    // Checked before any continuation byte is read, so a sequence cut off by the end of the text
    // never indexes past it.
    if (at + length > text.size()) {
        ++at;
        return kReplacement;
    }
    for (int i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            ++at;
            return kReplacement;
        }
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode's end are not characters.
    if (c < least || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
        // Only the lead byte is skipped, so the bytes after it are decoded afresh: ED A0 80, a
        // surrogate, gives three U+FFFD.
        ++at;
        return kReplacement;
    }
    at += length;
    return c;
}

}  // namespace

void Jvm::setVm(JavaVM* vm) {
    g_vm = vm;
}

JavaVM* Jvm::vm() {
    return g_vm;
}

JNIEnv* Jvm::env() {
    JavaVM* vm = g_vm;
    if (!vm) return nullptr;
    void* env = nullptr;
    const jint state = vm->GetEnv(&env, JNI_VERSION_1_6);
    if (state == JNI_OK) return static_cast<JNIEnv*>(env);
    // Any other state, such as an unsupported version, is not cured by attaching.
    if (state != JNI_EDETACHED) return nullptr;
    // A daemon: a thread of the game never holds the machine's shut-down up.
    JavaVMAttachArgs args{JNI_VERSION_1_6, const_cast<char*>("vantor native"), nullptr};
    JNIEnv* attached = nullptr;
    if (vm->AttachCurrentThreadAsDaemon(reinterpret_cast<EnvOut>(&attached), &args) != JNI_OK) {
        engine::log("jni: cannot attach a thread to the Java machine");
        return nullptr;
    }
    // Writing the thread-local here arms its destructor for this thread. Later calls on the thread
    // succeed at GetEnv and do not come this far.
    t_attached.vm = vm;
    return attached;
}

bool Jvm::clearException(JNIEnv* env, const char* where) {
    if (!env->ExceptionCheck()) return false;
    // The throwable is taken before the clear, which would lose it, and the clear comes before the
    // lookups below, since JNI forbids such calls while an exception is pending.
    jthrowable thrown = env->ExceptionOccurred();
    env->ExceptionClear();
    std::string description = "an exception";
    jclass type = env->GetObjectClass(thrown);
    jmethodID toString = env->GetMethodID(type, "toString", "()Ljava/lang/String;");
    if (toString) {
        auto text = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
        // toString() is Java code and may throw as well; that second exception is dropped and the
        // general description stays.
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
        } else if (text) {
            description = fromJava(env, text);
        }
        if (text) env->DeleteLocalRef(text);
    } else {
        // A failed GetMethodID leaves its own exception pending.
        env->ExceptionClear();
    }
    env->DeleteLocalRef(type);
    env->DeleteLocalRef(thrown);
    engine::log("jni: %s threw %s", where, description.c_str());
    return true;
}

jstring Jvm::toJava(JNIEnv* env, const std::string& text) {
    // Not NewStringUTF: it reads Java's modified UTF-8, which spells characters past U+FFFF apart.
    std::vector<jchar> units;
    // The byte count is enough room: a code point never takes more UTF-16 units than UTF-8 bytes
    // (four bytes make two units).
    units.reserve(text.size());
    for (size_t at = 0; at < text.size();)
        appendUtf16(units, decodeUtf8(text, at));
    jstring string = env->NewString(units.data(), static_cast<jsize>(units.size()));
    if (!string) clearException(env, "NewString");
    return string;
}

std::string Jvm::fromJava(JNIEnv* env, jstring text) {
    if (!text) return {};
    const jsize length = env->GetStringLength(text);
    std::vector<jchar> units(static_cast<size_t>(length));
    env->GetStringRegion(text, 0, length, units.data());
    std::string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            // The increment consumes the low half too, so the loop does not meet it again. 0xD83D
            // 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;  // half of a pair
        }
        appendUtf8(out, c);
    }
    return out;
}

LocalFrame::LocalFrame(JNIEnv* env, jint capacity)
    : m_env(env), m_pushed(env->PushLocalFrame(capacity) == 0) {
    if (!m_pushed) Jvm::clearException(env, "PushLocalFrame");
}

LocalFrame::~LocalFrame() {
    // Popping without a successful push would discard a frame that belongs to the caller. The null
    // argument means no reference is carried out, so nothing made inside the frame may be used
    // after it.
    if (m_pushed) m_env->PopLocalFrame(nullptr);
}

// The result is also null when Java cannot make the reference, so test the owner after
// construction.
GlobalRef::GlobalRef(JNIEnv* env, jobject object) : m_object(object ? env->NewGlobalRef(object) : nullptr) {}

GlobalRef::~GlobalRef() {
    reset();
}

GlobalRef::GlobalRef(GlobalRef&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}

GlobalRef& GlobalRef::operator=(GlobalRef&& other) noexcept {
    // Without this test, moving an owner onto itself would delete the very reference it should
    // keep.
    if (this != &other) {
        reset();
        m_object = std::exchange(other.m_object, nullptr);
    }
    return *this;
}

void GlobalRef::reset() {
    if (!m_object) return;
    if (JNIEnv* env = Jvm::env()) env->DeleteGlobalRef(m_object);
    m_object = nullptr;
}

}  // namespace phone
