package moonpine.jvmtest;

import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.atomic.AtomicInteger;

/** What the test shell's static methods were called with, in call order. */
public final class Recorder {
    private static final List<String> calls = new ArrayList<>();
    public static final AtomicInteger conversions = new AtomicInteger();

    private Recorder() {}

    public static synchronized void record(String call) {
        calls.add(call);
    }

    public static synchronized List<String> take() {
        List<String> taken = new ArrayList<>(calls);
        calls.clear();
        return taken;
    }
}
