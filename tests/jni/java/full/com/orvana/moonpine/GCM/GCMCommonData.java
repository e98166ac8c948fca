package com.orvana.moonpine.GCM;

import moonpine.jvmtest.Recorder;

public class GCMCommonData {
    public static final String PUSH_ID = "push-id-1";
    public static void registerGSM() { Recorder.record("registerGSM"); }
    public static String getGDMID() { Recorder.record("getGDMID"); return PUSH_ID; }
}
