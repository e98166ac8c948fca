package com.orvana.moonpine;

public class Contacts {
    /** The test's phone book: number, name. None of it may appear in any output. */
    public static final String[][] BOOK = {
        {"01055501234", "최민수"},
        {"0215551234", "박철수"},  // a land line: not listed
        {"01055505678", "강영희강영희강영희강영희강영희"},  // 45 bytes: cut to 30
        {"01055509999", "Aaron Quill"},
    };

    public static native void ContactCallBack(String number, String name);
    public static native void CompleteCallBack();
}
