package moonpine.jvmtest;

/** Native methods of the test probe: a headless client inside libmoonpine.so and its state. */
public final class Probe {
    private Probe() {}

    public static native boolean startClient();
    public static native void step(int frames);
    public static native int pendingMainThreadWork();
    /** The entries run since the last call, each as "name@main" or "name@other". */
    public static native String[] ranEntries();
    public static native boolean quitQuestionOpen();
    public static native boolean ending();
    public static native boolean showsText(String text);
    /** "name|number|invited" per contact, in list order. */
    public static native String[] contacts();
    public static native void changeMode(int mode);
    public static native int currentMode();
    public static native int gameConnectionsAccepted();
    public static native int gameConnectionsClosed();
    public static native void setUserId(long id);
    public static native int storeKind();
    public static native byte[] socialQueueHead();
    public static native void receiveSocial(int msgId, byte[] body);
    /** version, phone, model, push id, store; "<missing>" for each the shell did not give. */
    public static native String[] deviceFacts();
    public static native String euckrRoundTrip(String text, int field);
    public static native void callActions();
    public static native byte[] picture();
    public static native int pictureAnswers();
    public static native int pendingPictures();
    public static native int convertMany(int count);
    public static native String modelFromNativeThread();

    public static void load(String library, String probe) {
        System.load(library);
        System.load(probe);
    }

    public static boolean threadAlive(String name) {
        for (Thread t : Thread.getAllStackTraces().keySet()) {
            if (t.getName().equals(name)) return true;
        }
        return false;
    }
}
