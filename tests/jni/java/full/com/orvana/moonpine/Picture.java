package com.orvana.moonpine;

public class Picture {
    public static native void PhotoDataCallBack(byte[] picture, int handle);
}
