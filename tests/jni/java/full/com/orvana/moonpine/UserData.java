package com.orvana.moonpine;

public class UserData {
    public static native String getUserID();
    public static native void UserDataRefresh();
}
