/*
 * Converts the bridge's value maps to java.util.HashMap objects and reads Java maps back,
 * recursing into nested maps both ways. Both directions use one shared table of classes and method
 * ids, which init fills and shutdown empties, so init must have succeeded before a conversion. An
 * entry that cannot be converted is left out while the others go on. Local references are released
 * entry by entry, so a large map does not fill the JVM's local reference table.
 */
#include "android/jni/JavaValues.h"

#include <optional>
#include <string>

#include "android/jni/Jvm.h"
#include "engine/base/Log.h"

namespace phone {
namespace {

// Classes as global references, methods by their ids (valid on every thread).
struct Classes {
    // Long must stay first in integerTypes: toJavaValue boxes through element 0, while the other
    // three are only recognised when reading. number is there for longValue, which all four
    // inherit.
    GlobalRef string, number, integerTypes[4], boolean, map, hashMap;
    jmethodID hashMapInit = nullptr, put = nullptr, entrySet = nullptr, iterator = nullptr, hasNext = nullptr,
              next = nullptr, getKey = nullptr, getValue = nullptr, longValueOf = nullptr,
              longValue = nullptr, booleanValueOf = nullptr, booleanValue = nullptr, getClass = nullptr,
              getName = nullptr;
};

// Never destroyed: at the process's exit the machine has gone, and its references with it; where a
// machine unloads the library first, JNI_OnUnload drops them.
Classes& classes() {
    static Classes* const kept = new Classes();
    return *kept;
}

jclass asClass(const GlobalRef& ref) {
    return static_cast<jclass>(ref.get());
}

// Only ever lowers ok, so init can run all its lookups and test the flag once at the end. The
// exception is cleared here because the next lookup may not start with one pending.
GlobalRef findClass(JNIEnv* env, const char* name, bool& ok) {
    jclass found = env->FindClass(name);
    if (!found) {
        Jvm::clearException(env, name);
        ok = false;
        return {};
    }
    GlobalRef ref(env, found);
    env->DeleteLocalRef(found);
    return ref;
}

jmethodID method(JNIEnv* env, const GlobalRef& type, const char* name, const char* signature, bool& ok,
                 bool isStatic = false) {
    // An empty type means findClass has already lowered ok; handing JNI a null class would be
    // invalid.
    if (!type) return nullptr;
    jmethodID id = isStatic ? env->GetStaticMethodID(asClass(type), name, signature)
                            : env->GetMethodID(asClass(type), name, signature);
    if (!id) {
        Jvm::clearException(env, name);
        ok = false;
    }
    return id;
}

// Used only for the log line about a refused value, so a failure yields "?" instead of stopping
// the read. The name is copied into a std::string before the frame releases the Java one.
std::string classNameOf(JNIEnv* env, jobject object) {
    const Classes& c = classes();
    LocalFrame frame(env, 2);
    jobject type = env->CallObjectMethod(object, c.getClass);
    if (Jvm::clearException(env, "getClass") || !type) return "?";
    auto name = static_cast<jstring>(env->CallObjectMethod(type, c.getName));
    if (Jvm::clearException(env, "getName")) return "?";
    return Jvm::fromJava(env, name);
}

jobject toJavaValue(JNIEnv* env, const engine::BridgeValue& value);

jobject mapToJava(JNIEnv* env, const engine::BridgeValues& values) {
    const Classes& c = classes();
    // The argument is a capacity, not a size: HashMap grows once it is more than three quarters
    // full by default. Three entries ask for 7, rounded up to 8 buckets, which hold 6 without
    // growing; an empty map asks for 1. The map is created outside the entry frames below, so it
    // outlives them.
    jobject map = env->NewObject(asClass(c.hashMap), c.hashMapInit, static_cast<jint>(values.size() * 2 + 1));
    if (!map) {
        Jvm::clearException(env, "new HashMap");
        return nullptr;
    }
    for (const auto& [key, value] : values) {
        // The key, the value and what put() hands back go with the frame.
        LocalFrame frame(env, 4);
        if (!frame.pushed()) break;
        jstring javaKey = Jvm::toJava(env, key);
        jobject javaValue = toJavaValue(env, value);
        // A failed key or value costs this entry only; leaving the loop body still pops its frame.
        if (!javaKey || !javaValue) continue;
        env->CallObjectMethod(map, c.put, javaKey, javaValue);
        Jvm::clearException(env, "HashMap.put");
    }
    return map;
}

// Integers cross as Long whatever their size, so 5 arrives as a Long and Java code casting it to
// Integer would fail. Boolean is the remaining case and is not tested for. The result is a local
// reference in the caller's frame.
jobject toJavaValue(JNIEnv* env, const engine::BridgeValue& value) {
    const Classes& c = classes();
    jobject out = nullptr;
    if (value.isText()) return Jvm::toJava(env, value.text());
    if (value.isMap()) return mapToJava(env, value.map());
    if (value.isInteger()) {
        out = env->CallStaticObjectMethod(asClass(c.integerTypes[0]), c.longValueOf,
                                          static_cast<jlong>(value.integer()));
    } else {
        out = env->CallStaticObjectMethod(asClass(c.boolean), c.booleanValueOf,
                                          static_cast<jboolean>(value.boolean()));
    }
    if (Jvm::clearException(env, "valueOf")) return nullptr;
    return out;
}

void mapFromJava(JNIEnv* env, jobject map, int depth, engine::BridgeValues& out);

// An empty optional tells mapFromJava to leave the key out. depth is that of the map holding the
// value, not of the value itself.
std::optional<engine::BridgeValue> fromJavaValue(JNIEnv* env, jobject value, const std::string& key,
                                                 int depth) {
    const Classes& c = classes();
    // A null value is dropped without a log line, so to the game it looks the same as a missing
    // key.
    if (!value) return std::nullopt;
    if (env->IsInstanceOf(value, asClass(c.string))) return Jvm::fromJava(env, static_cast<jstring>(value));
    if (env->IsInstanceOf(value, asClass(c.boolean))) {
        const jboolean flag = env->CallBooleanMethod(value, c.booleanValue);
        if (Jvm::clearException(env, "booleanValue")) return std::nullopt;
        return engine::BridgeValue(flag == JNI_TRUE);
    }
    for (const GlobalRef& type : c.integerTypes) {
        if (!env->IsInstanceOf(value, asClass(type))) continue;
        // Called through Number, so one method id serves all four types; the widening keeps the
        // sign, and a Byte of -1 reads as -1.
        const jlong integer = env->CallLongMethod(value, c.longValue);
        if (Jvm::clearException(env, "longValue")) return std::nullopt;
        return engine::BridgeValue(static_cast<int64_t>(integer));
    }
    if (env->IsInstanceOf(value, asClass(c.map))) {
        // The outermost map has depth 0. With a limit of 2, maps at depths 0, 1 and 2 would be
        // read and one inside the last left out. This also ends the recursion for a map that
        // contains itself.
        if (depth >= JavaValues::kMaxDepth) {
            engine::log("jni: the map under %s nests deeper than %d maps; left out", key.c_str(),
                        JavaValues::kMaxDepth);
            return std::nullopt;
        }
        engine::BridgeValues nested;
        mapFromJava(env, value, depth + 1, nested);
        return engine::BridgeValue(std::move(nested));
    }
    // Float and Double end up here too, since integerTypes lists whole-number classes only.
    engine::log("jni: the value under %s is a %s, which the bridge does not carry; left out", key.c_str(),
                classNameOf(env, value).c_str());
    return std::nullopt;
}

// Entries go straight into out, so every early return keeps those already read. This frame holds
// the entry set and the iterator for the whole loop.
void mapFromJava(JNIEnv* env, jobject map, int depth, engine::BridgeValues& out) {
    const Classes& c = classes();
    LocalFrame frame(env, 4);
    if (!frame.pushed()) return;
    jobject entries = env->CallObjectMethod(map, c.entrySet);
    if (Jvm::clearException(env, "Map.entrySet") || !entries) return;
    jobject iterator = env->CallObjectMethod(entries, c.iterator);
    if (Jvm::clearException(env, "Set.iterator") || !iterator) return;
    while (true) {
        const jboolean more = env->CallBooleanMethod(iterator, c.hasNext);
        // Another thread changing the map meanwhile throws here: what was read so far is kept.
        if (Jvm::clearException(env, "Iterator.hasNext") || !more) return;
        // A frame for each turn releases the entry, its key and its value, also on continue;
        // without it they would gather in the outer frame until the loop ends.
        LocalFrame entryFrame(env, 4);
        if (!entryFrame.pushed()) return;
        jobject entry = env->CallObjectMethod(iterator, c.next);
        if (Jvm::clearException(env, "Iterator.next") || !entry) return;
        jobject key = env->CallObjectMethod(entry, c.getKey);
        if (Jvm::clearException(env, "Entry.getKey")) return;
        jobject value = env->CallObjectMethod(entry, c.getValue);
        if (Jvm::clearException(env, "Entry.getValue")) return;
        if (!key || !env->IsInstanceOf(key, asClass(c.string))) {
            engine::log("jni: a key that is not a String; its value is left out");
            continue;
        }
        const std::string name = Jvm::fromJava(env, static_cast<jstring>(key));
        if (auto read = fromJavaValue(env, value, name, depth)) out.insert_or_assign(name, std::move(*read));
    }
}

}  // namespace

bool JavaValues::init(JNIEnv* env) {
    Classes* c = &classes();
    bool ok = true;
    c->string = findClass(env, "java/lang/String", ok);
    c->number = findClass(env, "java/lang/Number", ok);
    c->integerTypes[0] = findClass(env, "java/lang/Long", ok);
    c->integerTypes[1] = findClass(env, "java/lang/Integer", ok);
    c->integerTypes[2] = findClass(env, "java/lang/Short", ok);
    c->integerTypes[3] = findClass(env, "java/lang/Byte", ok);
    c->boolean = findClass(env, "java/lang/Boolean", ok);
    c->map = findClass(env, "java/util/Map", ok);
    c->hashMap = findClass(env, "java/util/HashMap", ok);
    // These five classes are needed only to look up method ids, so their references end with this
    // function. The ids stay valid because core Java classes are not unloaded.
    GlobalRef set = findClass(env, "java/util/Set", ok);
    GlobalRef iterator = findClass(env, "java/util/Iterator", ok);
    GlobalRef entry = findClass(env, "java/util/Map$Entry", ok);
    GlobalRef object = findClass(env, "java/lang/Object", ok);
    GlobalRef type = findClass(env, "java/lang/Class", ok);
    c->hashMapInit = method(env, c->hashMap, "<init>", "(I)V", ok);
    // put and entrySet are looked up on the Map interface, so reading accepts any Map
    // implementation, not just HashMap. The constructor has to come from the concrete class.
    c->put = method(env, c->map, "put", "(Ljava/lang/Object;Ljava/lang/Object;)Ljava/lang/Object;", ok);
    c->entrySet = method(env, c->map, "entrySet", "()Ljava/util/Set;", ok);
    c->iterator = method(env, set, "iterator", "()Ljava/util/Iterator;", ok);
    c->hasNext = method(env, iterator, "hasNext", "()Z", ok);
    c->next = method(env, iterator, "next", "()Ljava/lang/Object;", ok);
    c->getKey = method(env, entry, "getKey", "()Ljava/lang/Object;", ok);
    c->getValue = method(env, entry, "getValue", "()Ljava/lang/Object;", ok);
    c->longValueOf = method(env, c->integerTypes[0], "valueOf", "(J)Ljava/lang/Long;", ok, true);
    c->longValue = method(env, c->number, "longValue", "()J", ok);
    c->booleanValueOf = method(env, c->boolean, "valueOf", "(Z)Ljava/lang/Boolean;", ok, true);
    c->booleanValue = method(env, c->boolean, "booleanValue", "()Z", ok);
    c->getClass = method(env, object, "getClass", "()Ljava/lang/Class;", ok);
    c->getName = method(env, type, "getName", "()Ljava/lang/String;", ok);
    if (!ok) {
        engine::log("jni: a Java class or method of the bridge's values is missing");
        // Drops the part of the table that was filled, so a failed init leaves no global
        // references behind.
        shutdown();
        return false;
    }
    return true;
}

void JavaValues::shutdown() {
    // Replacing the table with an empty one gives up the class references and nulls the ids;
    // converting again requires another init.
    classes() = Classes{};
}

// Returns a local reference that belongs to the caller's frame, or null when the HashMap could not
// be created.
jobject JavaValues::toJava(JNIEnv* env, const engine::BridgeValues& values) {
    return mapToJava(env, values);
}

engine::BridgeValues JavaValues::fromJava(JNIEnv* env, jobject map) {
    engine::BridgeValues out;
    // A null map reads as an empty one. Counting starts at 0 here, which the nesting limit relies
    // on.
    if (map) mapFromJava(env, map, 0, out);
    return out;
}

}  // namespace phone
