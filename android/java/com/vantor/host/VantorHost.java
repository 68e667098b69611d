package com.vantor.host;

import java.util.Map;

/**
 * The game's host on a phone. An app subclasses it, loads the native library
 * ({@code System.loadLibrary("vantor")}), calls {@link #install()} and {@link #start} on the game's
 * thread (SDL's main thread in the activity), then {@link #frame} once a frame on that thread.
 *
 * <p>The game sends messages ("loginFacebook", "paymenIAP", "sendSMS", ...) to {@link #onMessage} on
 * its thread, with values of four types: String, Long, Boolean and a nested Map. The host answers
 * later, from any thread, through {@link #callback}; the answer runs on the game's thread at its next
 * frame, in the order of the calls, and is dropped when the screen that waited for it is gone.
 */
public abstract class VantorHost {
    /** A message from the game, on the game's thread. The map is the host's to keep. */
    protected abstract void onMessage(String name, Map<String, Object> values);

    /** The game asks to keep the screen lit (no dimming, no sleep) or lets it go. */
    protected void keepScreenAwake(boolean keepAwake) {}

    /** The game asks to open a web address in the browser; returns whether it was handed to one. */
    protected boolean openUrl(String url) {
        return false;
    }

    /** The game's own way out (the exit dialog): the activity finishes. */
    protected void endApplication() {}

    /** Makes this object the game's host; the calling thread becomes the game's thread. */
    public final native void install();

    /**
     * Calls the game back from any thread. Values: String, Long (or Integer, Short, Byte), Boolean
     * and Map; other types are left out.
     */
    public static native void callback(String name, Map<String, ?> values);

    /** Starts the game on its home screen; false when it cannot (the log says why). */
    public static native boolean start(String assetsDir, String dataDir, String settingsFile);

    /** One frame of the game, on the game's thread. */
    public static native void frame(double seconds);

    /** The activity paused: the game's frame loop stops. */
    public static native void enterBackground();

    /** The activity resumed. */
    public static native void enterForeground();

    /** The back key was pressed. */
    public static native void backKey();

    /** Ends the game and releases the host. */
    public static native void stop();
}
