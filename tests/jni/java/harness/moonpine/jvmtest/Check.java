package moonpine.jvmtest;

/**
 * Test checks. A failure names what was checked, never the values: they may be the player's
 * contacts or phone number, which must not appear in any output.
 */
public final class Check {
    private static int failures = 0;

    private Check() {}

    public static void that(boolean condition, String what) {
        if (!condition) {
            failures++;
            System.out.println("FAILED: " + what);
        }
    }

    public static void equal(Object expected, Object actual, String what) {
        that(expected == null ? actual == null : expected.equals(actual), what);
    }

    /** The same, printing both values (only for values that are not secret). */
    public static void equalShown(Object expected, Object actual, String what) {
        boolean same = expected == null ? actual == null : expected.equals(actual);
        if (!same) {
            failures++;
            System.out.println("FAILED: " + what + ": expected <" + expected + "> but was <" + actual + ">");
        }
    }

    public static void waitFor(java.util.function.BooleanSupplier done, String what) throws InterruptedException {
        long deadline = System.nanoTime() + 5_000_000_000L;
        while (!done.getAsBoolean()) {
            if (System.nanoTime() > deadline) {
                that(false, what + " (not within 5 s)");
                return;
            }
            Thread.sleep(2);
        }
    }

    public static void runThreads(Runnable... bodies) throws InterruptedException {
        Thread[] threads = new Thread[bodies.length];
        for (int i = 0; i < bodies.length; i++) {
            threads[i] = new Thread(bodies[i], "shell-" + i);
        }
        for (Thread t : threads) t.start();
        for (Thread t : threads) t.join();
    }

    public static int finish(String name) {
        if (failures == 0) {
            System.out.println(name + ": all checks passed");
            return 0;
        }
        System.out.println(name + ": " + failures + " checks failed");
        return 1;
    }
}
