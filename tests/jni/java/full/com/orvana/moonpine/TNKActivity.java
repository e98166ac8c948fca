package com.orvana.moonpine;

public class TNKActivity {
    public static native void CallbackPoint(int points);
}
