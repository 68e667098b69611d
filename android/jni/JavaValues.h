// The bridge's values as Java sees them: a java.util.Map from String keys to String (text), Long
// (integer), Boolean (bool) and Map (a nested map of values).
#pragma once

#include <jni.h>

#include "engine/host/BridgeValue.h"

namespace phone {

class JavaValues {
public:
    // Looks the Java classes up. Call it on the thread that loads the library (in JNI_OnLoad): a
    // thread the game attaches later finds only the system's classes. False (logged) when one is
    // missing.
    static bool init(JNIEnv* env);
    // Releases the classes (JNI_OnUnload).
    static void shutdown();

    // A new java.util.HashMap of the values, as a local reference; null (logged) when Java failed.
    static jobject toJava(JNIEnv* env, const engine::BridgeValues& values);
    // The values of a java.util.Map with String keys. An Integer, Short or Byte reads as an integer
    // too; a null value, another key or value type (Double, a list) and a map nested deeper than
    // kMaxDepth are left out, logged (null quietly: it reads as the missing key it stands for).
    static engine::BridgeValues fromJava(JNIEnv* env, jobject map);

    static constexpr int kMaxDepth = 8;
};

}  // namespace phone
