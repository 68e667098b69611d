package com.vantor.harness;

import com.vantor.host.VantorHost;
import java.io.BufferedReader;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.TreeSet;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * The JVM harness: loads the game's native library, plays its phone host and checks what crosses
 * JNI. One check per run, named by the first argument; exits 1 on the first failure.
 *
 * <p>Checks: messages HEADER (every message the game sends arrives as the desktop host logs it),
 * callbacks (answers from any thread run on the game's thread, in order, dropped for a gone owner),
 * texts (UTF-8 to Java's UTF-16 and back, invalid sequences included),
 * native-thread (a thread Java never saw is attached for its messages and detached after), soak
 * (10,000 messages each way, memory flat), leak-control (leaves local references: -Xcheck:jni must
 * warn), game DEVSERVER ASSETS (the game itself against a dev server, driven headless through the host).
 */
public final class Harness {
    private static final double FRAME = 1.0 / 60.0;
    private static final String NATIVE_THREAD = "vantor native";

    private final RecordingHost host = new RecordingHost();

    public static void main(String[] args) throws Exception {
        System.loadLibrary("vantor_harness");
        Harness harness = new Harness();
        harness.host.install();
        try {
            switch (args.length > 0 ? args[0] : "") {
                case "messages": harness.messages(Path.of(args[1])); break;
                case "callbacks": harness.callbacks(); break;
                case "texts": harness.texts(); break;
                case "native-thread": harness.nativeThread(); break;
                case "soak": harness.soak(); break;
                case "leak-control": Natives.leakLocalReferences(100); break;
                case "game": harness.game(Path.of(args[1]), args[2]); break;
                default: throw new AssertionError("unknown check " + Arrays.toString(args));
            }
        } catch (AssertionError failure) {
            System.err.println("harness: FAILED: " + failure.getMessage());
            VantorHost.stop();
            System.exit(1);
        }
        VantorHost.stop();
        System.out.println("harness: " + args[0] + " passed");
    }

    static void check(boolean condition, String what) {
        if (!condition) throw new AssertionError(what);
    }

    static void checkEqual(Object actual, Object expected, String what) {
        if (!expected.equals(actual)) throw new AssertionError(what + ": expected <" + expected + "> but was <" + actual + ">");
    }

    // ---- messages -------------------------------------------------------------------------------

    void messages(Path header) throws Exception {
        String[] expected = Natives.sendEveryMessage();
        List<RecordingHost.Received> received = host.takeReceived();
        checkEqual(received.size(), expected.length, "messages received");
        TreeSet<String> functions = new TreeSet<>();
        for (int i = 0; i < expected.length; ++i) {
            String[] parts = expected[i].split("\t", 2);
            functions.add(parts[0]);
            checkEqual(received.get(i).line, parts[1], parts[0]);
            checkEqual(received.get(i).thread, "main", parts[0] + "'s thread");
        }
        // Every function of the header that sends a message is in the table.
        TreeSet<String> declared = new TreeSet<>();
        Matcher m = Pattern.compile("(?m)^void (send\\w+)\\(").matcher(Files.readString(header, StandardCharsets.UTF_8));
        while (m.find()) declared.add(m.group(1));
        check(!declared.isEmpty(), "no send function found in " + header);
        checkEqual(functions, declared, "the functions covered");

        // The host's other duties reach it as asked.
        check(Natives.hostDuties(), "the page was not opened");
        checkEqual(host.awake(), List.of(true, false), "the screen switch");
        checkEqual(host.ended(), 1, "the game's way out");
        checkEqual(host.opened(), List.of("https://example.org/help?id=1"), "the pages opened");
        Natives.recordBackKey();
        VantorHost.backKey();
        checkEqual(Arrays.asList(Natives.takeRecorded()), List.of("EventBackKey main"), "the back key");
        Natives.forgetCallbacks();

        // A host that throws: logged and cleared by the game, the next message goes through.
        host.throwOn = "bulk";
        Natives.sendMany(3);
        host.throwOn = null;
        Natives.sendMany(1);
        checkEqual(host.takeReceived().size(), 4, "messages around a host that throws");
        host.joinAnswers();
        VantorHost.frame(FRAME);
    }

    // ---- callbacks ------------------------------------------------------------------------------

    void callbacks() throws Exception {
        final int threads = 4;
        final int each = 2500;
        Natives.recordCallback("onSeq", false);
        List<Thread> callers = new ArrayList<>();
        for (int t = 0; t < threads; ++t) {
            final long thread = t;
            callers.add(new Thread(() -> {
                for (long seq = 0; seq < each; ++seq) VantorHost.callback("onSeq", Map.of("thread", thread, "seq", seq));
            }, "caller " + t));
        }
        for (Thread caller : callers) caller.start();
        // The game's frames run while the answers arrive.
        List<String> calls = new ArrayList<>();
        while (callers.stream().anyMatch(Thread::isAlive)) {
            VantorHost.frame(FRAME);
            calls.addAll(Arrays.asList(Natives.takeRecorded()));
        }
        for (Thread caller : callers) caller.join();
        VantorHost.frame(FRAME);
        calls.addAll(Arrays.asList(Natives.takeRecorded()));
        checkEqual(calls.size(), threads * each, "calls");
        long[] next = new long[threads];
        Pattern call = Pattern.compile("onSeq \\{seq: (\\d+), thread: (\\d+)\\} (\\w+)");
        for (String line : calls) {
            Matcher m = call.matcher(line);
            check(m.matches(), "call line " + line);
            checkEqual(m.group(3), "main", "the thread of " + line);
            int thread = Integer.parseInt(m.group(2));
            checkEqual(Long.parseLong(m.group(1)), next[thread]++, "the order of thread " + thread);
        }

        // Values of every type a host may hand over; those the bridge does not carry are left out.
        Map<String, Object> typed = new HashMap<>();
        typed.put("accountId", "77");
        typed.put("age", 30);
        typed.put("level", (short) 5);
        typed.put("tier", (byte) 1);
        typed.put("balance", 9000000000L);
        typed.put("vip", true);
        typed.put("name", "Bạn 🎰 \"x\"");
        Map<String, Object> receipt = new HashMap<>();
        receipt.put("orderId", "GPA.1");
        receipt.put("amount", 20000L);
        receipt.put("nested", Map.of("deeper", false));
        typed.put("receipt", receipt);
        typed.put("ratio", 1.5);
        typed.put("missing", null);
        typed.put("list", List.of(1, 2));
        Natives.recordCallback("onTyped", false);
        runOnOtherThread(() -> VantorHost.callback("onTyped", typed));
        VantorHost.frame(FRAME);
        checkEqual(Arrays.asList(Natives.takeRecorded()),
                List.of("onTyped {accountId: \"77\", age: 30, balance: 9000000000, level: 5, name: \"Bạn 🎰 \\\"x\\\"\", "
                        + "receipt: {amount: 20000, nested: {deeper: false}, orderId: \"GPA.1\"}, tier: 1, vip: true} main"),
                "typed values");

        // An answer for a screen that is gone is dropped; one for a screen still there arrives; one
        // for a name nobody registered is dropped too.
        Natives.recordCallback("onGone", true);
        Natives.recordCallback("onKept", true);
        runOnOtherThread(() -> {
            VantorHost.callback("onGone", Map.of("n", 1L));
            VantorHost.callback("onKept", Map.of("n", 2L));
            VantorHost.callback("onNobody", Map.of("n", 3L));
        });
        Natives.dropOwner("onGone");
        VantorHost.frame(FRAME);
        checkEqual(Arrays.asList(Natives.takeRecorded()), List.of("onKept {n: 2} main"), "owned callbacks");
        Natives.forgetCallbacks();
    }

    static void runOnOtherThread(Runnable run) throws InterruptedException {
        Thread thread = new Thread(run, "host thread");
        thread.start();
        thread.join();
    }

    // ---- texts ----------------------------------------------------------------------------------

    static byte[] bytes(int... values) {
        byte[] out = new byte[values.length];
        for (int i = 0; i < values.length; ++i) out[i] = (byte) values[i];
        return out;
    }

    void texts() throws Exception {
        // The game's UTF-8 as Java reads it: each byte that starts no character becomes U+FFFD.
        Object[][] toJava = {
            {bytes('a', 'b', 'c'), "abc"},
            {bytes(0xC4, 0x90, 'N'), "ĐN"},
            {bytes(0xF0, 0x9F, 0x8E, 0xB0), "\uD83C\uDFB0"},  // past U+FFFF: a surrogate pair
            {bytes('a', 0, 'b'), "a\u0000b"},  // Java's modified UTF-8 could not carry it
            {bytes(0xFF), "\uFFFD"},
            {bytes(0xC0, 0xAF), "\uFFFD\uFFFD"},  // an overlong '/'
            {bytes(0xED, 0xA0, 0x80), "\uFFFD\uFFFD\uFFFD"},  // a surrogate spelled in UTF-8
            {bytes(0xF4, 0x90, 0x80, 0x80), "\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
            {bytes('x', 0xE1, 0x80), "x\uFFFD\uFFFD"},  // cut short
            {bytes(0x80, 'y'), "\uFFFDy"},
        };
        for (Object[] c : toJava) {
            Natives.sendText((byte[]) c[0]);
            List<RecordingHost.Received> received = host.takeReceived();
            checkEqual(received.size(), 1, "messages for " + c[1]);
            checkEqual(received.get(0).values.get("text"), c[1], "the text of " + Arrays.toString((byte[]) c[0]));
        }
        // Java's UTF-16 as the game reads it (and logs it, control characters escaped): half of a
        // surrogate pair becomes U+FFFD.
        String[][] fromJava = {
            {"Bạn Facebook", "\"Bạn Facebook\""},
            {"\uD83C\uDFB0", "\"\uD83C\uDFB0\""},
            {"a\u0000b", "\"a\\x00b\""},
            {"\uD800x", "\"\uFFFDx\""},
            {"x\uDC00", "\"x\uFFFD\""},
            {"\uDFB0\uD83C", "\"\uFFFD\uFFFD\""},  // the pair's halves the wrong way round
            {"", "\"\""},
        };
        Natives.recordCallback("onText", false);
        for (String[] c : fromJava) {
            runOnOtherThread(() -> VantorHost.callback("onText", Map.of("text", c[0])));
            VantorHost.frame(FRAME);
            checkEqual(Arrays.asList(Natives.takeRecorded()), List.of("onText {text: " + c[1] + "} main"), "the game's reading of " + c[1]);
        }
        Natives.forgetCallbacks();
    }

    // ---- native-thread --------------------------------------------------------------------------

    void nativeThread() throws Exception {
        for (int round = 0; round < 2; ++round) {
            Natives.sendFromNativeThread(100);
            List<RecordingHost.Received> received = host.takeReceived();
            checkEqual(received.size(), 100, "messages from the native thread");
            for (int i = 0; i < received.size(); ++i) {
                checkEqual(received.get(i).thread, NATIVE_THREAD, "the thread of message " + i);
                checkEqual(received.get(i).values.get("seq"), (long) i, "the order of the messages");
            }
            // Detached as it ended: the machine knows no such thread any more.
            boolean alive = Thread.getAllStackTraces().keySet().stream().anyMatch(t -> t.getName().equals(NATIVE_THREAD));
            check(!alive, "the native thread is still attached after it ended");
        }
    }

    // ---- soak -----------------------------------------------------------------------------------

    static final int SOAK = 10000;

    void soak() throws Exception {
        Natives.recordCallback("onBulk", false);
        host.countOnly = true;
        // Warms the JIT and the allocators up: the first rounds grow the native heap by a megabyte
        // (the compilers' own memory), the rounds after stay within a few kilobytes.
        for (int round = 0; round < 3; ++round) soakRound();
        long[] before = memory();
        soakRound();
        long[] after = memory();
        host.countOnly = false;
        long heap = after[0] - before[0];
        long nativeHeap = after[1] - before[1];
        System.out.printf("harness: %d messages each way: Java heap %+d bytes, native heap %+d bytes%n", SOAK, heap, nativeHeap);
        // A leaked global reference keeps its map (some 500 bytes with its values) alive; a leaked
        // copy of the values costs the native heap as much: either over 10,000 messages is megabytes.
        check(heap < 512 * 1024, "the Java heap grew by " + heap + " bytes");
        check(nativeHeap < 512 * 1024, "the native heap grew by " + nativeHeap + " bytes");
        Natives.forgetCallbacks();
    }

    void soakRound() throws Exception {
        Natives.sendMany(SOAK);
        checkEqual(host.takeCounted(), (long) SOAK, "messages counted");
        Thread caller = new Thread(() -> {
            for (long seq = 0; seq < SOAK; ++seq) {
                Map<String, Object> values = new HashMap<>();
                values.put("seq", seq);
                values.put("text", "vòng " + seq);
                values.put("receipt", Map.of("orderId", "GPA." + seq));
                VantorHost.callback("onBulk", values);
            }
        }, "soak caller");
        caller.start();
        long calls = 0;
        while (caller.isAlive()) {
            VantorHost.frame(FRAME);
            calls += Natives.takeRecorded().length;
        }
        caller.join();
        VantorHost.frame(FRAME);
        calls += Natives.takeRecorded().length;
        checkEqual(calls, (long) SOAK, "callbacks run");
    }

    /** The Java heap in use after collections, and the native heap. */
    static long[] memory() {
        Runtime runtime = Runtime.getRuntime();
        // Full collections, each finished when gc() returns; a second one takes what the first freed up.
        System.gc();
        System.gc();
        return new long[] {runtime.totalMemory() - runtime.freeMemory(), Natives.nativeHeapBytes()};
    }

    // ---- game -----------------------------------------------------------------------------------

    /**
     * The game itself against a dev server, driven through the host: it starts on its home screen,
     * sends its SDK set-up once the configuration came, and a tap on the start page's Facebook button asks the
     * host for a login. The host answers from its own thread while the game is in the background (the
     * login's activity covers it on a phone); back in front, the game has logged in with that identity.
     */
    void game(Path devserver, String assets) throws Exception {
        Path work = Files.createTempDirectory("vantor-harness-game");
        Path settings = work.resolve("settings.json");
        ProcessBuilder starting = new ProcessBuilder(devserver.toString(), "--data", work.resolve("server").toString(),
                "--port", "0", "--client-settings", settings.toString()).redirectErrorStream(true);
        // The sanitizer's runtime preloaded into java is not the dev server's: it brings its own.
        starting.environment().remove("LD_PRELOAD");
        starting.environment().remove("ASAN_OPTIONS");
        Process server = starting.start();
        try {
            BufferedReader output = new BufferedReader(new InputStreamReader(server.getInputStream(), StandardCharsets.UTF_8));
            StringBuilder said = new StringBuilder();
            for (String line; !"vantor-devserver: ready".equals(line = output.readLine());) {
                check(line != null, "the dev server ended before it was ready: " + said);
                said.append(line).append('\n');
            }
            String written = Files.readString(settings, StandardCharsets.UTF_8);
            host.facebookId = setting(written, "facebookTestId");
            host.facebookToken = setting(written, "facebookTestAccessToken");
            host.facebookName = setting(written, "facebookTestName");

            check(VantorHost.start(assets, work.resolve("data").toString(), settings.toString()), "the game did not start");
            frameUntil(() -> host.received().stream().anyMatch(r -> r.name.equals("InitSDKInfo")), "the SDK set-up");
            // The start page over the home screen offers the Facebook login first.
            frameUntil(() -> Natives.tap("btnLoginFb"), "the start page's Facebook button");
            frameUntil(() -> host.received().stream().anyMatch(r -> r.name.equals("loginFacebook")), "the login request");
            VantorHost.enterBackground();
            host.joinAnswers();
            VantorHost.frame(FRAME);
            VantorHost.enterForeground();
            frameUntil(() -> host.facebookName.equals(Natives.labelText("lblName")), "the player's name on the home screen");
            check(!Natives.tap("btnFB"), "the Facebook button is still shown after the login");

            // The top-up form's SMS tab: the host is asked to send the premium SMS, which it records.
            check(Natives.tap("btnPayment"), "no top-up button on the home screen");
            frameUntil(() -> Natives.tap("btnNapSMS"), "the top-up form's SMS tab");
            frameUntil(() -> Natives.tap("btnNapSms"), "the SMS tab's send button");
            RecordingHost.Received sms = host.received().stream().filter(r -> r.name.equals("sendSMS")).findFirst()
                    .orElseThrow(() -> new AssertionError("no sendSMS"));
            checkEqual(sms.thread, "main", "the thread of sendSMS");
            check(Pattern.matches("host: sendSMS \\{msg: \"MW .*TAVO NAP.* [1-9][0-9]*\", phoneNumer: \"[0-9]+\"\\}", sms.line),
                    "the SMS asked for: " + sms.line);
            VantorHost.stop();
        } finally {
            server.destroy();
            server.waitFor();
            try (var files = Files.walk(work)) {
                files.sorted(java.util.Comparator.reverseOrder()).forEach(path -> path.toFile().delete());
            }
        }
    }

    static String setting(String json, String key) {
        Matcher m = Pattern.compile("\"" + key + "\"\\s*:\\s*\"([^\"]*)\"").matcher(json);
        check(m.find(), "no " + key + " in the dev server's client settings");
        return m.group(1);
    }

    /**
     * Runs frames of the time that passed, as a phone's loop does, until the condition holds; fails
     * after 20 s (the replies come from a dev server on loopback).
     */
    static void frameUntil(java.util.function.BooleanSupplier condition, String what) {
        long last = System.nanoTime();
        final long deadline = last + 20_000_000_000L;
        while (!condition.getAsBoolean()) {
            long now = System.nanoTime();
            check(now < deadline, what + ": not there within 20 s");
            VantorHost.frame((now - last) / 1e9);
            last = now;
            Thread.onSpinWait();
        }
    }
}
