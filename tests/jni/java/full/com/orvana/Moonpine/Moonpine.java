package com.orvana.Moonpine;

public class Moonpine {
    public static native void nativeOnMessageBoxEnd();
    public static native void nativeOnMessageBoxResult(int button);
}
