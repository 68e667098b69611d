// The library's entry points for the Java machine that loads it (System.loadLibrary("vantor")).
#include <jni.h>

#include "android/jni/PhoneHost.h"

extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    return phone::onLoad(vm);
}

extern "C" JNIEXPORT void JNI_OnUnload(JavaVM*, void*) {
    phone::onUnload();
}
