package com.orvana.moonpine;

import moonpine.jvmtest.Recorder;

/** A shell main class that lacks most methods; two of those it has throw. */
public class moonpine {
    public static void init() {
        Recorder.record("init");
        throw new IllegalStateException("the shell's services cannot start");
    }

    public static String getPhoneNum() {
        throw new SecurityException("no permission to read the phone number");
    }

    // The right name with the wrong signature counts as missing.
    public static String getModel(int unused) {
        return "wrong";
    }

    public static void openURL(String url) {
        Recorder.record("openURL");
    }

    public static void Vibrate(int milliseconds) {
        Recorder.record("Vibrate");
    }

    public static byte[] UTF8ToEUCKR(String text) {
        throw new RuntimeException("no charset");
    }
}
