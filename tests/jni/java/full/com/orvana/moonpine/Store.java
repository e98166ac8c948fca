package com.orvana.moonpine;

import moonpine.jvmtest.Recorder;

public class Store {
    public static int getStore() { Recorder.record("getStore"); return 1; }
}
