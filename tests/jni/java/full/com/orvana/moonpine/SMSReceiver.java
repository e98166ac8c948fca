package com.orvana.moonpine;

public class SMSReceiver {
    public static final String CERTIFY_NUMBER = "482915";
    public static native void setCertifyNum(String number);
}
