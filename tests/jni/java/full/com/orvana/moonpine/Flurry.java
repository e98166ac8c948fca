package com.orvana.moonpine;

import moonpine.jvmtest.Recorder;

public class Flurry {
    public static void Init() { Recorder.record("Init"); }
    public static void setUserID(long id) { Recorder.record("setUserID " + id); }
    public static void logEvent(String category, String action, String label) {
        Recorder.record("logEvent " + category + " " + action + " " + label);
    }
}
