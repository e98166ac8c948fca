package moonpine.jvmtest;

import java.util.Arrays;
import java.util.List;

/**
 * The library with a shell that lacks classes and methods and whose methods throw: every call
 * counts as missing, the defaults stay, nothing is left pending.
 */
public final class MissingShellTest {
    public static void main(String[] args) throws Exception {
        Probe.load(args[0], args[1]);
        Check.that(Probe.startClient(), "the client starts without most of the shell");
        Probe.step(3);
        List<String> calls = Recorder.take();
        Check.equalShown(Arrays.asList("init"), calls, "start-up reached only the shell's init (which throws)");
        Check.equalShown(0, Probe.storeKind(), "no store class: the store stays 0");
        String[] facts = Probe.deviceFacts();
        Check.equalShown(
                Arrays.asList("<missing>", "<missing>", "<missing>", "<missing>", "<missing>"),
                Arrays.asList(facts),
                "version (no method), phone (throws), model, push id and store (no class) are missing");
        Probe.callActions();
        Check.equalShown(Arrays.asList("openURL", "Vibrate"), Recorder.take(), "only the methods that exist were called");
        Check.equalShown(0, Probe.convertMany(1000), "no conversion: the EUC-KR bytes are kept as they are");
        Check.equalShown("<missing>", Probe.modelFromNativeThread(), "a native thread finds nothing either");
        Check.that(!Probe.threadAlive("effectload"), "the native thread is detached");
        Probe.step(2);
        System.exit(Check.finish("MissingShellTest"));
    }
}
