// One message of the host bridge through JNI and back, as a phone runs it: the game sends it, the
// Java host (com.vantor.harness.EchoHost) answers at once through VantorHost.callback, and the
// answer runs on the main thread at the next drain of the main queue. The Java machine is created in
// this process, over the harness's classes.
#include <benchmark/benchmark.h>
#include <jni.h>

#include <cstdio>

#include "android/jni/Jvm.h"
#include "android/jni/PhoneHost.h"
#include "engine/base/MainQueue.h"
#include "engine/host/Bridge.h"

namespace {

int64_t g_answers = 0;

bool startJava() {
    char classPath[] = "-Djava.class.path=" VANTOR_JNI_CLASSPATH;
    JavaVMOption options[] = {{classPath, nullptr}};
    JavaVMInitArgs arguments{JNI_VERSION_1_8, 1, options, JNI_FALSE};
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &arguments) != JNI_OK) return false;
    if (phone::onLoad(vm) == JNI_ERR) return false;
    jclass echo = env->FindClass("com/vantor/harness/EchoHost");
    if (!echo) return false;
    jobject host = env->NewObject(echo, env->GetMethodID(echo, "<init>", "()V"));
    const bool installed = host && phone::PhoneHost::install(env, host);
    env->DeleteLocalRef(host);
    env->DeleteLocalRef(echo);
    return installed;
}

void roundTrip(benchmark::State& state, const engine::BridgeValues& values) {
    auto& bridge = engine::Bridge::instance();
    bridge.addCallback("bench", "ping", [](const engine::BridgeValues&) { ++g_answers; });
    g_answers = 0;
    for (auto _ : state) {
        bridge.send("ping", values);
        engine::MainQueue::instance().drain();
    }
    bridge.removeGroup("bench");
    if (g_answers != state.iterations()) state.SkipWithError("an answer did not come back");
    state.SetItemsProcessed(state.iterations());
}

// "appTracking" as the top-up form sends it: two texts (one Vietnamese) and two integers.
void BM_RoundTripTracking(benchmark::State& state) {
    roundTrip(state, {{"eventName", "NẠP THẺ"}, {"eventType", 2}, {"value", 50000}, {"opt", "VT"}});
}
BENCHMARK(BM_RoundTripTracking);

// The Facebook login's answer: four texts.
void BM_RoundTripLoginAnswer(benchmark::State& state) {
    roundTrip(state, {{"accountId", "100000000000001"},
                      {"displayName", "Bạn Facebook"},
                      {"urlAvatar", "http://127.0.0.1:18082/facebook/avatar?id=100000000000001"},
                      {"accessToken", "desktop-test-token"}});
}
BENCHMARK(BM_RoundTripLoginAnswer);

void BM_RoundTripNoValues(benchmark::State& state) {
    roundTrip(state, {});
}
BENCHMARK(BM_RoundTripNoValues);

}  // namespace

int main(int argc, char** argv) {
    if (!startJava()) {
        std::fprintf(stderr, "bench_jni: cannot start the Java machine with %s\n", VANTOR_JNI_CLASSPATH);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
