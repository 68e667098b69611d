package com.vantor.harness;

import com.vantor.host.VantorHost;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;

/**
 * The phone's host, played on the JVM: it records every message, answers a Facebook login with a
 * test identity and a purchase with a receipt, each from a thread of its own as a phone's SDKs do,
 * and records "sendSMS" (a phone would send it).
 */
final class RecordingHost extends VantorHost {
    /** One message as received: its log line, in the desktop host's form, and the thread it came on. */
    static final class Received {
        final String name;
        final Map<String, Object> values;
        final String line;
        final String thread;

        Received(String name, Map<String, Object> values) {
            this.name = name;
            this.values = values;
            this.line = "host: " + name + " " + describe(values);
            this.thread = Thread.currentThread().getName();
        }
    }

    /** The identity a Facebook login answers with: the build settings' test one in the game's run. */
    volatile String facebookId = "100000000000001";
    volatile String facebookToken = "jvm-test-token";
    volatile String facebookName = "Bạn Facebook";

    private final List<Received> received = new ArrayList<>();
    private final List<Thread> answering = new ArrayList<>();
    private final List<String> opened = new ArrayList<>();
    private final List<Boolean> awake = new ArrayList<>();
    private int ended;
    /** Counts the messages only (the bulk runs keep nothing). */
    volatile boolean countOnly;
    private long counted;
    /** A message of this name throws from onMessage. */
    volatile String throwOn;

    @Override
    protected synchronized void onMessage(String name, Map<String, Object> values) {
        if (countOnly) {
            ++counted;
            return;
        }
        received.add(new Received(name, values));
        if (name.equals(throwOn)) throw new IllegalStateException("the host refuses " + name);
        if (name.equals("loginFacebook")) {
            Object callback = values.get("call");
            Map<String, Object> identity = new HashMap<>();
            identity.put("accountId", facebookId);
            identity.put("displayName", facebookName);
            identity.put("urlAvatar", "");
            identity.put("accessToken", facebookToken);
            answer(callback instanceof String ? (String) callback : "onLoginFacebook", identity);
        } else if (name.equals("paymenIAP")) {
            Map<String, Object> receipt = new HashMap<>();
            receipt.put("orderId", "GPA.3344-5566");
            receipt.put("amount", 20000L);
            Map<String, Object> answer = new HashMap<>();
            answer.put("success", true);
            answer.put("receipt", receipt);
            answer("onIAPPayment", answer);
        }
    }

    private void answer(String callback, Map<String, Object> values) {
        Thread thread = new Thread(() -> VantorHost.callback(callback, values), "host answer");
        answering.add(thread);
        thread.start();
    }

    @Override
    protected synchronized void keepScreenAwake(boolean keepAwake) {
        awake.add(keepAwake);
    }

    @Override
    protected synchronized boolean openUrl(String url) {
        opened.add(url);
        return true;
    }

    @Override
    protected synchronized void endApplication() {
        ++ended;
    }

    synchronized List<Received> takeReceived() {
        List<Received> out = new ArrayList<>(received);
        received.clear();
        return out;
    }

    synchronized List<Received> received() {
        return new ArrayList<>(received);
    }

    synchronized long takeCounted() {
        long out = counted;
        counted = 0;
        return out;
    }

    /** Waits for every answer the host started to be handed to the game. */
    void joinAnswers() throws InterruptedException {
        List<Thread> threads;
        synchronized (this) {
            threads = new ArrayList<>(answering);
            answering.clear();
        }
        for (Thread thread : threads) thread.join();
    }

    /** The values as the desktop host logs them: {key: value, ...} in key order, texts quoted. */
    static String describe(Map<String, ?> values) {
        StringBuilder out = new StringBuilder("{");
        for (Map.Entry<String, ?> entry : new TreeMap<>(values).entrySet()) {
            if (out.length() > 1) out.append(", ");
            out.append(entry.getKey()).append(": ").append(describeValue(entry.getValue()));
        }
        return out.append('}').toString();
    }

    @SuppressWarnings("unchecked")
    private static String describeValue(Object value) {
        if (value instanceof String) return quote((String) value);
        if (value instanceof Long || value instanceof Boolean) return value.toString();
        if (value instanceof Map) return describe((Map<String, ?>) value);
        throw new AssertionError("a value of type " + (value == null ? "null" : value.getClass().getName()));
    }

    private static String quote(String text) {
        StringBuilder out = new StringBuilder("\"");
        for (char c : text.toCharArray()) {
            switch (c) {
                case '"': out.append("\\\""); break;
                case '\\': out.append("\\\\"); break;
                case '\n': out.append("\\n"); break;
                case '\r': out.append("\\r"); break;
                case '\t': out.append("\\t"); break;
                default:
                    if (c < 0x20 || c == 0x7f) out.append(String.format("\\x%02x", (int) c));
                    else out.append(c);
            }
        }
        return out.append('"').toString();
    }

    synchronized List<String> opened() {
        return new ArrayList<>(opened);
    }

    synchronized List<Boolean> awake() {
        return new ArrayList<>(awake);
    }

    synchronized int ended() {
        return ended;
    }
}
