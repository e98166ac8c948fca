package com.orvana.moonpine;

import java.nio.charset.Charset;
import moonpine.jvmtest.Recorder;

/** The shell's main class as the test stands it in: every call recorded, fixed answers. */
public class moonpine {
    public static final String APP_VERSION = "1.0.33";
    public static final String OWN_PHONE = "+821099990000";
    // A model name with a character outside the basic plane.
    public static final String MODEL = "SHV-E210S \uD83C\uDCCF";
    static final Charset EUC_KR = Charset.forName("EUC-KR");
    public static volatile int lastPictureHandle = 0;

    public static void init() { Recorder.record("init"); }
    public static String getAppVersion() { Recorder.record("getAppVersion"); return APP_VERSION; }
    public static String getPhoneNum() { Recorder.record("getPhoneNum"); return OWN_PHONE; }
    public static String getModel() {
        Recorder.record("getModel@" + Thread.currentThread().getName());
        return MODEL;
    }
    public static void appUpdate() { Recorder.record("appUpdate"); }
    public static void openURL(String url) { Recorder.record("openURL " + url); }

    public static String EUCKRToUTF8(byte[] text) {
        Recorder.conversions.incrementAndGet();
        return new String(text, EUC_KR);
    }

    public static byte[] UTF8ToEUCKR(String text) {
        Recorder.conversions.incrementAndGet();
        return text.getBytes(EUC_KR);
    }

    public static void getPicture(int tool, boolean kind, int handle) {
        Recorder.record("getPicture " + tool + " " + kind + " " + (handle != 0));
        lastPictureHandle = handle;
    }

    /** The phone book, reported from the shell's own thread as a real phone book is. */
    public static void getContacts() {
        Recorder.record("getContacts");
        Thread reader = new Thread(() -> {
            for (String[] entry : Contacts.BOOK) Contacts.ContactCallBack(entry[0], entry[1]);
            Contacts.CompleteCallBack();
        }, "contacts");
        reader.start();
        try {
            reader.join();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    public static void Vibrate(int milliseconds) { Recorder.record("Vibrate " + milliseconds); }
    public static void recvInviteGame() { Recorder.record("recvInviteGame"); }

    public static void sendSMS(String number, byte[] text) {
        Recorder.record("sendSMS " + number + " " + new String(text, EUC_KR));
    }

    public static void kakaolink(byte[] text) { Recorder.record("kakaolink " + new String(text, EUC_KR)); }
    public static void openTNK() { Recorder.record("openTNK"); }
    public static void sendEMail() { Recorder.record("sendEMail"); }

    public static native void InviteGame(int inviterHigh, int inviterLow, int invitedHigh, int invitedLow,
                                         int channelId, String nickname);
    public static native void CloseGameServerSocket();
    public static native void NotInstallationKakaoTalk();
}
