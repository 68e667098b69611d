package com.vantor.harness;

/** What the harness's checks reach inside the game, beside the host's own natives. */
final class Natives {
    private Natives() {}

    /** "FUNCTION\tdesktop log line" for each message the game sends; then sends them all once more. */
    static native String[] sendEveryMessage();

    /** Asks the host to keep the screen awake, let it go, end the app and open a page; the opener's answer. */
    static native boolean hostDuties();

    /** Registers a callback that records each call as "NAME VALUES main|other"; an owned one dies with its owner. */
    static native void recordCallback(String name, boolean owned);

    /** Records each back key's event as "EventBackKey main|other". */
    static native void recordBackKey();

    static native void dropOwner(String name);

    static native String[] takeRecorded();

    static native void forgetCallbacks();

    /** Sends "bulk" messages {seq, text, even, receipt: {orderId}} from the game's thread. */
    static native void sendMany(int count);

    /** Sends the message "text" with {text: the bytes}, valid UTF-8 or not. */
    static native void sendText(byte[] utf8);

    /** The same from a native thread that Java never saw, which is the game's thread meanwhile. */
    static native void sendFromNativeThread(int count);

    static native long nativeHeapBytes();

    /** Leaves local references behind: -Xcheck:jni must warn. */
    static native void leakLocalReferences(int count);

    /** Taps the widget of that name on the running screen; false when none is shown. */
    static native boolean tap(String widget);

    /** The text of the label of that name; null when none is shown. */
    static native String labelText(String widget);
}
