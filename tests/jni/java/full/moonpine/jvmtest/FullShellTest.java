package moonpine.jvmtest;

import com.orvana.Moonpine.Moonpine;
import com.orvana.moonpine.Contacts;
import com.orvana.moonpine.Picture;
import com.orvana.moonpine.SMSReceiver;
import com.orvana.moonpine.TNKActivity;
import com.orvana.moonpine.UserData;
import com.orvana.moonpine.moonpine;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;

/**
 * The library inside a real JVM with the whole test shell: every static method the core calls
 * and every entry point the shell calls, from several Java threads at once. Java checks what
 * the shell was called with and what the entry points answered; the probe checks what the
 * entries did, that nothing happened before the main thread stepped, and that all of it ran on
 * the main thread.
 */
public final class FullShellTest {
    static final String OFFER_POPUP = "5만냥이 충전되었습니다!";

    public static void main(String[] args) throws Exception {
        Probe.load(args[0], args[1]);

        // Before the client started: the work waits.
        Check.runThreads(() -> { moonpine.NotInstallationKakaoTalk(); UserData.UserDataRefresh(); });
        Check.equalShown(2, Probe.pendingMainThreadWork(), "entries before the start wait in the main-thread queue");

        // Start-up: the shell's services, the store, the phone book.
        Check.that(Probe.startClient(), "the client starts");
        Check.equalShown(Arrays.asList("init", "registerGSM", "Init", "getStore", "getContacts"), Recorder.take(),
                "start-up calls, in order");
        Check.equalShown(4, Probe.storeKind(), "the shell's store 1 is sent as 4");
        Check.equalShown(0, Probe.ranEntries().length, "nothing ran before the first frame");
        Probe.step(1);
        List<String> ran = Arrays.asList(Probe.ranEntries());
        Check.equalShown(Arrays.asList("NotInstallationKakaoTalk@main", "UserDataRefresh@main", "ContactCallBack@main",
                "ContactCallBack@main", "ContactCallBack@main", "ContactCallBack@main", "CompleteCallBack@main"),
                ran, "the waiting entries and the phone book ran on the main thread, in order");
        Check.that(Probe.showsText("카카오톡이 설치되어 있지 않습니다!"), "the KakaoTalk toast shows");
        Check.equal(Arrays.asList("Aaron Quill|01055509999|0", "강영희강영희강영희강|01055505678|0", "최민수|01055501234|0"),
                Arrays.asList(Probe.contacts()), "mobile numbers only, names cut to 30 bytes, sorted by name");
        Check.waitFor(() -> Probe.gameConnectionsAccepted() == 1, "the game connection is opened");

        // The shell's facts and every action of the bridge.
        Check.equal(Arrays.asList(moonpine.APP_VERSION, moonpine.OWN_PHONE, moonpine.MODEL,
                        com.orvana.moonpine.GCM.GCMCommonData.PUSH_ID, "1"),
                Arrays.asList(Probe.deviceFacts()), "version, phone, model (a four-byte character), push id, store");
        Check.equalShown(Arrays.asList("getStore", "getAppVersion", "getPhoneNum", "getModel@main", "getGDMID"),
                Recorder.take(), "the device facts come from the shell");
        Check.equalShown("홍길동", Probe.euckrRoundTrip("홍길동님", 7), "a 7-byte EUC-KR field keeps whole characters");
        Check.equalShown("?", Probe.euckrRoundTrip("\uD83C\uDCCF", 16),
                "a character EUC-KR lacks comes back as the charset's replacement");
        Recorder.take();
        Probe.callActions();
        List<String> actions = Recorder.take();
        actions.removeIf(call -> call.startsWith("getModel"));
        Check.equalShown(Arrays.asList("appUpdate", "openURL https://example.org/공지?a=1", "sendEMail", "openTNK",
                "getPicture 1 true true", "recvInviteGame", "sendSMS 01077778888 솔방이의 초대", "kakaolink 솔방이의 초대",
                "Vibrate 250", "setUserID -5", "logEvent LOGIN CHANNEL_SELECTION 삼천냥"), actions,
                "every action reached the shell with its arguments (the exit question calls nothing)");
        int handle = moonpine.lastPictureHandle;
        Check.that(handle != 0, "the picture request has a handle");

        // Every entry point from several threads at once.
        byte[] picture = {1, 2, 3, (byte) 0xFF};
        List<String> userIds = Collections.synchronizedList(new ArrayList<>());
        Check.runThreads(
                () -> { Moonpine.nativeOnMessageBoxEnd(); Moonpine.nativeOnMessageBoxResult(1); },
                () -> moonpine.InviteGame(0, 7, 0, -1, 9, "홍길동"),
                () -> { SMSReceiver.setCertifyNum(SMSReceiver.CERTIFY_NUMBER); userIds.add(UserData.getUserID()); },
                () -> { TNKActivity.CallbackPoint(0); TNKActivity.CallbackPoint(5); },
                () -> { Picture.PhotoDataCallBack(picture, handle); Picture.PhotoDataCallBack(new byte[] {9}, handle); },
                () -> { Contacts.ContactCallBack("01055500001", "나중"); Contacts.CompleteCallBack(); });
        picture[0] = 42;  // the shell's array changes after the call: the client has its copy
        Check.equalShown(Arrays.asList("0"), userIds, "getUserID answers at once, before any log-in");
        Check.equalShown(0, Probe.ranEntries().length, "nothing ran before the main thread stepped");
        Check.equalShown(10, Probe.pendingMainThreadWork(), "every entry waits for the main thread");
        Check.equalShown(0, Probe.pictureAnswers(), "the picture waits for the main thread");
        Probe.setUserId(4242);
        Probe.step(1);
        ran = new ArrayList<>(Arrays.asList(Probe.ranEntries()));
        Check.equalShown(10, ran.size(), "every entry ran once");
        Check.that(ran.stream().allMatch(e -> e.endsWith("@main")), "every entry ran on the main thread");
        Check.that(!Probe.quitQuestionOpen() && !Probe.ending(), "exit question answered 1: the app goes on");
        Check.equalShown(1, Probe.pictureAnswers(), "one picture answer; the second for the same handle is dropped");
        Check.equalShown("[1, 2, 3, -1]", Arrays.toString(Probe.picture()), "the picture's bytes as the shell sent them");
        Check.equalShown(0, Probe.pendingPictures(), "the answered request is forgotten");
        Check.equalShown(4, Probe.contacts().length, "a second reading appends");
        Check.equalShown("4242", UserData.getUserID(), "getUserID after the log-in");
        ByteBuffer claim = ByteBuffer.wrap(Probe.socialQueueHead()).order(ByteOrder.LITTLE_ENDIAN);
        Check.equalShown(32, claim.remaining(), "one offer-wall claim waits for the social server (16 + 16 bytes)");
        if (claim.remaining() == 32) {
            Check.equalShown(16, claim.getInt(0), "the claim's body is 16 bytes");
            Check.equalShown(1047, claim.getInt(8), "the claim is 1047");
            Check.equalShown(4242L, claim.getLong(16), "the claim carries the own id");
            Check.equalShown(5L, claim.getLong(24), "the claim carries the points");
        }
        Check.that(!Probe.showsText(OFFER_POPUP), "no popup before the server credited the points");
        Probe.receiveSocial(2047, ByteBuffer.allocate(8).order(ByteOrder.LITTLE_ENDIAN).putInt(1).putInt(5).array());
        Probe.step(1);
        Check.that(Probe.showsText(OFFER_POPUP), "popup 7 shows the credited points");

        // Closing the game connection: only at the table.
        Probe.changeMode(3);
        Probe.step(1);
        Check.equalShown(3, Probe.currentMode(), "the lobby stands in");
        Check.runThreads(moonpine::CloseGameServerSocket);
        Probe.step(1);
        Check.that(Probe.showsText("테스트"), "the close entry's toast");
        Thread.sleep(100);
        Check.equalShown(0, Probe.gameConnectionsClosed(), "the lobby keeps the game connection");
        Probe.changeMode(5);
        Probe.step(1);
        Check.runThreads(moonpine::CloseGameServerSocket);
        Probe.step(1);
        Check.waitFor(() -> Probe.gameConnectionsClosed() == 1, "the table's game connection is closed");

        // A native thread attaches, calls Java and ends detached; many conversions in one call.
        Check.equalShown(moonpine.MODEL, Probe.modelFromNativeThread(), "the native thread reads the model");
        Check.equalShown(Arrays.asList("getModel@effectload"), Recorder.take(), "under its own thread name");
        Check.that(!Probe.threadAlive("effectload"), "the native thread is detached when it ends");
        int before = Recorder.conversions.get();
        long start = System.nanoTime();
        Check.equalShown(100_000, Probe.convertMany(100_000), "100,000 conversions in one native call");
        Check.equalShown(100_000, Recorder.conversions.get() - before, "each went to the shell");
        System.out.println("100000 conversions: " + (System.nanoTime() - start) / 1_000_000 + " ms");

        // What a broken shell might send: nulls everywhere and a picture over 8 MB.
        Probe.callActions();
        Recorder.take();
        int second = moonpine.lastPictureHandle;
        int answersBefore = Probe.pictureAnswers();
        Check.runThreads(
                () -> { Contacts.ContactCallBack(null, null); Contacts.ContactCallBack("01055500002", null); },
                () -> moonpine.InviteGame(-1, -1, -1, -1, -1, null),
                () -> { SMSReceiver.setCertifyNum(null); Picture.PhotoDataCallBack(null, second); },
                () -> Picture.PhotoDataCallBack(new byte[8 * 1024 * 1024 + 1], second));
        Probe.step(1);
        Check.equalShown(5, Probe.contacts().length, "a null number is dropped, a null name is empty");
        Check.equalShown(answersBefore, Probe.pictureAnswers(), "no picture and a picture over 8 MB are refused");
        Check.equalShown(0, Probe.pendingPictures(), "the refused request is forgotten");

        // The exit question answered 0 ends the app.
        Check.runThreads(() -> { Moonpine.nativeOnMessageBoxEnd(); Moonpine.nativeOnMessageBoxResult(0); });
        Probe.step(1);
        Check.that(Probe.ending(), "exit question answered 0: the app ends");
        System.exit(Check.finish("FullShellTest"));
    }
}
