// Registration on the social port: the three checks, the registration record and its result
// codes, its repetition, concurrent registrations, and the first profile from the bound account.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <ctime>
#include <thread>

#include "account/RegistrationRecords.h"
#include "engine/resources/Image.h"
#include "net/MessageCatalogue.h"
#include "server/Registration.h"
#include "tests/server/ServerFixture.h"

namespace servertest {

namespace {

// Builds the registration record field by field in wire order: 64 + 32 + 32 + 4 + 512 + 64 + 4 =
// 712 bytes. The order and the widths are the format, so a field moved or resized here shifts
// everything after it. The defaults let a test spell out just the four values it is about.
harness::Bytes JoinBody(const std::string& email, const std::string& password, const std::string& nickname,
                        int32_t phone, const std::string& model = "Pixel 9", int32_t store = 4) {
    // Phone numbers travel as a 32-bit integer, so a leading zero is not kept: 01012345678 is sent
    // as 1012345678, which still fits below 2147483647.
    return harness::Body()
        .text(email, 64)
        .text(password, 32)
        .text(nickname, 32)
        .i32(phone)
        .zeros(512)
        .text(model, 64)
        .i32(store);
}

// `check` opens a connection of its own for each question, while `join` uses the caller's, because
// a successful registration binds the connection and the tests go on to use that binding.
class RegistrationServerTest : public ServerTest {
protected:
    // Returns the four-byte result of one check. -100 stands for no answer or an answer of another
    // size; it lies outside the expected 0, 1 and 2, so either failure shows up as a plain
    // mismatch in the caller's comparison.
    int32_t check(int32_t request, const harness::Bytes& body, int32_t answerId) {
        WireClient social(socialPort());
        std::optional<harness::WireFrame> answer = social.request(request, body, answerId);
        if (!answer || answer->body.size() != 4) return -100;
        return harness::I32At(answer->body, 0);
    }
    // Sends 1060 on `social` and returns the 2060 answer as the log-in answer.
    LoginAnswer join(WireClient& social, const harness::Bytes& body) {
        std::optional<harness::WireFrame> answer = social.request(FN_CG_REQ_JOIN, body, FN_GC_ACK_JOIN);
        // A missing answer records no failure here and yields a default LoginAnswer, so callers
        // have to check `result` themselves.
        if (!answer) return {};
        // EXPECT rather than ASSERT, since the fatal form cannot be used in a function that
        // returns a value. A wrong size is therefore reported and the body is still read.
        EXPECT_EQ(answer->body.size(), 92u);
        return ReadLoginAnswer(answer->body);
    }
    std::optional<devserver::Profile> profileOf(int64_t userId) {
        return devserver::ProfileOf(server().accounts(), userId);
    }
    // Whether the database file holds `text` anywhere (the password must not be in it).
    bool databaseHolds(const std::string& text) {
        // SQLite in write-ahead mode keeps recent commits in the "-wal" file until a checkpoint
        // copies them over, so a search of the main file alone could miss text that was just
        // written.
        return readFileText(databasePath()).find(text) != std::string::npos ||
               readFileText(databasePath() + "-wal").find(text) != std::string::npos;
    }
};

TEST_F(RegistrationServerTest, ChecksAnswerFreeTakenOrNotAllowed) {
    // Supplies the e-mail, nickname and phone that the "taken" rows below collide with.
    addAccount("taken@moonpine.local", "pw-1", "있는이름", 1055550000);
    struct Case {
        const char* what;
        int32_t request;
        harness::Bytes body;
        int32_t answerId;
        // 1 means free, 0 taken, and 2 that the value is not allowed in that form.
        int32_t expected;
    };
    // Nicknames are measured with a Hangul syllable as two: five syllables make 10 and pass, six
    // make 12 and eleven letters make 11, and both are refused. The 64-byte e-mail is 54 letters
    // plus the 10 of "@moon.test"; it is well formed but leaves no room for the ending zero, which
    // is why it goes in through raw(). In "\xC3\x28" the first byte opens a two-byte UTF-8
    // sequence that the second does not continue, whereas the emoji is valid UTF-8 and fails on
    // EUC-KR alone.
    const Case cases[] = {
        {"free e-mail", FN_CS_REQ_CHECK_EMAIL, harness::Body().text("new@moonpine.local", 64), FN_SC_ACK_CHECK_EMAIL,
         1},
        {"taken e-mail, case ignored", FN_CS_REQ_CHECK_EMAIL, harness::Body().text("TAKEN@Moonpine.Local", 64),
         FN_SC_ACK_CHECK_EMAIL, 0},
        {"no dot after @", FN_CS_REQ_CHECK_EMAIL, harness::Body().text("new@moonpine", 64), FN_SC_ACK_CHECK_EMAIL, 2},
        {"two @", FN_CS_REQ_CHECK_EMAIL, harness::Body().text("a@b@moonpine.local", 64), FN_SC_ACK_CHECK_EMAIL, 2},
        {"a space", FN_CS_REQ_CHECK_EMAIL, harness::Body().text("a b@moonpine.local", 64), FN_SC_ACK_CHECK_EMAIL, 2},
        {"64 bytes without a zero", FN_CS_REQ_CHECK_EMAIL,
         harness::Body().raw((std::string(54, 'x') + "@moon.test").data(), 64), FN_SC_ACK_CHECK_EMAIL, 2},
        {"free nickname", FN_CS_REQ_CHECK_NICK, harness::Body().text("새이름", 32), FN_SC_ACK_CHECK_NICK, 1},
        {"five syllables count 10", FN_CS_REQ_CHECK_NICK, harness::Body().text("다섯글자임", 32), FN_SC_ACK_CHECK_NICK,
         1},
        {"taken nickname", FN_CS_REQ_CHECK_NICK, harness::Body().text("있는이름", 32), FN_SC_ACK_CHECK_NICK, 0},
        {"six syllables", FN_CS_REQ_CHECK_NICK, harness::Body().text("여섯글자이름", 32), FN_SC_ACK_CHECK_NICK, 2},
        {"eleven letters", FN_CS_REQ_CHECK_NICK, harness::Body().text("abcdefghijk", 32), FN_SC_ACK_CHECK_NICK, 2},
        {"empty", FN_CS_REQ_CHECK_NICK, harness::Body().zeros(32), FN_SC_ACK_CHECK_NICK, 2},
        {"not UTF-8", FN_CS_REQ_CHECK_NICK, harness::Body().text("\xC3\x28", 32), FN_SC_ACK_CHECK_NICK, 2},
        {"no EUC-KR form", FN_CS_REQ_CHECK_NICK, harness::Body().text("😀", 32), FN_SC_ACK_CHECK_NICK, 2},
        {"control character", FN_CS_REQ_CHECK_NICK, harness::Body().text("a\tb", 32), FN_SC_ACK_CHECK_NICK, 2},
        {"free phone", FN_CS_REQ_CHECK_PHONE, harness::Body().i32(1077778888), FN_SC_ACK_CHECK_PHONE, 1},
        {"phone 0", FN_CS_REQ_CHECK_PHONE, harness::Body().i32(0), FN_SC_ACK_CHECK_PHONE, 1},
        {"phone in use", FN_CS_REQ_CHECK_PHONE, harness::Body().i32(1055550000), FN_SC_ACK_CHECK_PHONE, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(check(c.request, c.body, c.answerId), c.expected) << c.what;
}

TEST_F(RegistrationServerTest, ARegistrationIsRefusedWithTheCodeOfItsFirstFaultAndStoresNothing) {
    addAccount("taken@moonpine.local", "pw-1", "있는이름", 1055550000);
    // Taken after the account above was added, so the comparison at the end covers nothing but the
    // refused registrations.
    const int64_t before = server().accounts().accountCount();
    struct Case {
        const char* what;
        harness::Bytes body;
        int32_t code;
    };
    // Most rows carry a single fault, so the code can come from nowhere else. The "malformed
    // before taken nickname" row carries three, a bad e-mail, a taken nickname and a phone in use,
    // and pins down that the e-mail's form is reported first.
    const Case cases[] = {
        {"e-mail taken", JoinBody("taken@moonpine.local", "pw-2", "새이름", 1011112222), JOIN_EMAIL_TAKEN},
        {"nickname taken", JoinBody("new@moonpine.local", "pw-2", "있는이름", 1011112222), JOIN_NICK_TAKEN},
        {"phone in use", JoinBody("new@moonpine.local", "pw-2", "새이름", 1055550000), JOIN_PHONE_TAKEN},
        {"e-mail malformed", JoinBody("new@moonpine", "pw-2", "새이름", 1011112222), JOIN_EMAIL_MALFORMED},
        {"malformed before taken nickname", JoinBody("new@", "pw-2", "있는이름", 1055550000), JOIN_EMAIL_MALFORMED},
        {"nickname too long", JoinBody("new@moonpine.local", "pw-2", "여섯글자이름", 1011112222),
         JOIN_NICK_NOT_ALLOWED},
        {"password with Hangul", JoinBody("new@moonpine.local", "암호", "새이름", 1011112222),
         JOIN_PASSWORD_NOT_ALLOWED},
        {"empty password", JoinBody("new@moonpine.local", "", "새이름", 1011112222), JOIN_PASSWORD_NOT_ALLOWED},
    };
    for (const Case& c : cases) {
        // A fresh connection for each row, so that the unanswered option request further down
        // tells about this refusal and not about an earlier one.
        WireClient social(socialPort());
        std::optional<harness::WireFrame> answer = social.request(FN_CG_REQ_JOIN, c.body, FN_GC_ACK_JOIN);
        ASSERT_TRUE(answer) << c.what;
        ASSERT_EQ(answer->body.size(), 92u) << c.what;
        const LoginAnswer read = ReadLoginAnswer(answer->body);
        EXPECT_EQ(read.result, c.code) << c.what;
        EXPECT_EQ(read.userId, 0) << c.what;
        // Refused: the connection is not bound, so it cannot speak for anyone.
        EXPECT_FALSE(social.request(FN_CS_REQ_LOAD_OPTION, OwnIdBody(1), FN_SC_ACK_LOAD_OPTION, 300ms)) << c.what;
    }
    // One count after all the rows is enough: a single stored account would make it differ.
    EXPECT_EQ(server().accounts().accountCount(), before);
}

TEST_F(RegistrationServerTest, ANewAccountIsAnsweredLikeALogInBindsTheConnectionAndKeepsOnlyAHash) {
    WireClient social(socialPort());
    // The capital N matters: the address must be stored as typed, yet the log-in at the end of
    // this test uses "new@..." and has to succeed.
    const LoginAnswer answer = join(social, JoinBody("New@moonpine.local", "fresh-Pw1", "새내기", 1012345678));
    ASSERT_EQ(answer.result, 1);
    ASSERT_NE(answer.userId, 0);
    EXPECT_EQ(answer.money, 1000000);
    // The nickname is sent as UTF-8 but comes back in the answer as EUC-KR bytes.
    EXPECT_EQ(answer.nicknameBytes, ToEucKrForTest("새내기"));

    std::optional<devserver::Account> account = server().accounts().findById(answer.userId);
    ASSERT_TRUE(account);
    EXPECT_EQ(account->email, "New@moonpine.local");
    EXPECT_EQ(account->phone, 1012345678);
    EXPECT_EQ(account->nickChangeAvailable, 1);
    const std::string hash = server().accounts().passwordHash(answer.userId);
    // rfind with start position 0 can match at the very beginning only, so it gives 0 when the
    // hash starts with the prefix and npos otherwise.
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
    std::optional<devserver::Profile> profile = profileOf(answer.userId);
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->deviceModel, "Pixel 9");

    // The registering connection speaks for the new account before any game log-in.
    std::optional<harness::WireFrame> options =
        social.request(FN_CS_REQ_LOAD_OPTION, OwnIdBody(answer.userId), FN_SC_ACK_LOAD_OPTION);
    EXPECT_TRUE(options);
    // ... and for no other.
    EXPECT_FALSE(social.request(FN_CS_REQ_LOAD_OPTION, OwnIdBody(answer.userId + 1), FN_SC_ACK_LOAD_OPTION, 300ms));
    // The new account logs in on the game connection with what it registered.
    WireClient game(gamePort());
    EXPECT_EQ(login(game, "new@moonpine.local", "fresh-Pw1").result, 1);
    // Searched last, when the password has passed through both the registration and a log-in.
    EXPECT_FALSE(databaseHolds("fresh-Pw1"));
}

TEST_F(RegistrationServerTest, ARepeatedRegistrationIsAnsweredAgainButAnotherPasswordIsTaken) {
    const harness::Bytes body = JoinBody("again@moonpine.local", "same-pw", "반복", 1033334444);
    WireClient first(socialPort());
    const LoginAnswer created = join(first, body);
    ASSERT_EQ(created.result, 1);

    // The same bytes on a new connection: the answer must name the existing user, and the count
    // must not grow.
    WireClient second(socialPort());
    const LoginAnswer repeated = join(second, body);
    EXPECT_EQ(repeated.result, 1);
    EXPECT_EQ(repeated.userId, created.userId);
    EXPECT_EQ(server().accounts().accountCount(), 2) << "the demo account and this one";

    WireClient third(socialPort());
    // One field differs from the stored registration in each of the next two attempts, first the
    // password, then the phone. Either is enough to stop it counting as a repetition, and the
    // e-mail is then the fault reported.
    EXPECT_EQ(join(third, JoinBody("again@moonpine.local", "other-pw", "반복", 1033334444)).result, JOIN_EMAIL_TAKEN);
    WireClient fourth(socialPort());
    EXPECT_EQ(join(fourth, JoinBody("again@moonpine.local", "same-pw", "반복", 1099990000)).result, JOIN_EMAIL_TAKEN);
}

TEST_F(RegistrationServerTest, RepeatedRegistrationsCannotBeUsedToGuessAYoungAccountsPassword) {
    const harness::Bytes body = JoinBody("young@moonpine.local", "right-pw", "새싹", 1066667777);
    WireClient first(socialPort());
    ASSERT_EQ(join(first, body).result, 1);
    // Wrong passwords count as failed log-ins of the account: past the limit even the right one
    // is refused for a while, exactly as the log-in would refuse it.
    const int limit = static_cast<int>(server().settings().loginLimits.refuseAccountAfter);
    for (int i = 0; i < limit; ++i) {
        WireClient guess(socialPort());
        // Nickname and phone match the account, so the password is the one thing wrong with each
        // guess.
        ASSERT_EQ(
            join(guess, JoinBody("young@moonpine.local", "guess-" + std::to_string(i), "새싹", 1066667777)).result,
            JOIN_EMAIL_TAKEN);
    }
    WireClient owner(socialPort());
    // The very body that registered the account is refused now, with the same code as a wrong
    // guess, so the answer does not reveal that this password is right.
    EXPECT_EQ(join(owner, body).result, JOIN_EMAIL_TAKEN);
    WireClient game(gamePort());
    EXPECT_EQ(login(game, "young@moonpine.local", "right-pw").result, 6) << "the log-in counts the same failures";
}

TEST_F(RegistrationServerTest, TwoConnectionsRegisteringAtOnceMakeOneAccount) {
    // The first round races for one e-mail, the second for one nickname; the tag keeps the names
    // of the two rounds apart.
    for (const bool sameEmail : {true, false}) {
        const std::string tag = sameEmail ? "a" : "b";
        // Atomic because both threads count their outcome here.
        std::atomic<int> ok{0};
        std::atomic<int> refused{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < 2; ++i) {
            threads.emplace_back([&, i] {
                // Same e-mail with different nicknames, or different e-mails with one nickname.
                const std::string email = sameEmail ? "race-" + tag + "@moonpine.local"
                                                    : "race-" + tag + std::to_string(i) + "@moonpine.local";
                const std::string nickname = sameEmail ? "경주" + std::to_string(i) : "경주" + tag;
                WireClient social(socialPort());
                // The passwords differ between the threads. With equal ones and equal nicknames
                // the loser of the e-mail round would be a repetition and be answered 1 as well.
                // Phone 0 may be shared by accounts, so it cannot be what refuses the second
                // registration.
                const LoginAnswer answer = join(social, JoinBody(email, "pw-" + std::to_string(i), nickname, 0));
                (answer.result == 1 ? ok : refused)++;
            });
        }
        for (std::thread& t : threads) t.join();
        EXPECT_EQ(ok.load(), 1) << tag;
        EXPECT_EQ(refused.load(), 1) << tag;
    }
    // The demo account plus one winner from each of the two rounds.
    EXPECT_EQ(server().accounts().accountCount(), 3);
}

TEST_F(RegistrationServerTest, TheFirstProfileIsStoredFromTheBoundAccountOnly) {
    WireClient social(socialPort());
    const LoginAnswer answer = join(social, JoinBody("profile@moonpine.local", "pw", "프로필", 1044445555));
    ASSERT_EQ(answer.result, 1);
    const int64_t id = answer.userId;
    std::tm local{};
    const std::time_t now = std::time(nullptr);
    localtime_r(&now, &local);
    // tm_year counts from 1900. Birth years are taken relative to today, so the age limits tested
    // below hold in whatever year the test runs.
    const int year = local.tm_year + 1900;
    // Month and day are sent as zeros: for 1995 the text is "1995/00/00", ten characters in a
    // field of twelve.
    auto birth = [](int y) { return std::to_string(y) + "/00/00"; };
    auto profileBody = [&](int64_t owner, int32_t gender, const std::string& date) {
        return harness::Body().i64(owner).i32(4).i32(gender).zeros(32).text(date, 12);
    };

    // A stranger's connection (not bound, no game session) changes nothing.
    WireClient stranger(socialPort());
    stranger.send(FN_CS_REQ_REGIST_PROFILE, profileBody(id, 1, birth(year - 30)));
    stranger.send(FN_CS_REQ_LOCATION, harness::Body().i64(id).i32(3));
    // The bound connection for another id changes nothing either.
    social.send(FN_CS_REQ_LOCATION, harness::Body().i64(id + 1).i32(3));

    // These messages are sent without waiting for an answer; their effect is read from the stored
    // profile after the round trip below.
    social.send(FN_CS_REQ_REGIST_PROFILE, profileBody(id, 2, birth(year - 30)));
    social.send(FN_CS_REQ_SAVE_PROFILE, harness::Body().i64(id).text(std::string(40, 'g'), 128));
    // Longer than the editors allow: refused whole, not cut.
    social.send(FN_CS_REQ_SAVE_PROFILE, harness::Body().i64(id).text(std::string(41, 'h'), 128));
    // 11 is the highest region accepted here; the next message tries 12.
    social.send(FN_CS_REQ_LOCATION, harness::Body().i64(id).i32(11));
    // Out of range: refused.
    social.send(FN_CS_REQ_LOCATION, harness::Body().i64(id).i32(12));
    // Gender 3 and a birth year 121 years back come in one message, and neither may replace the 2
    // and the year stored before.
    social.send(FN_CS_REQ_REGIST_PROFILE, profileBody(id, 3, birth(year - 121)));
    // Invalid UTF-8: refused, the earlier greeting stays.
    social.send(FN_CS_REQ_SAVE_PROFILE, harness::Body().i64(id).text("\xC3\x28", 128));
    // A round trip so that everything above has been handled.
    ASSERT_TRUE(social.request(FN_CS_REQ_LOAD_OPTION, OwnIdBody(id), FN_SC_ACK_LOAD_OPTION));

    // Each refused message about this account on its own connection followed an accepted one of
    // the same kind, so a value let through by mistake would have overwritten the good one and
    // would show here.
    std::optional<devserver::Profile> profile = profileOf(id);
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->gender, 2);
    EXPECT_EQ(profile->birthYear, year - 30);
    EXPECT_EQ(profile->region, 11);
    EXPECT_EQ(profile->greeting, std::string(40, 'g')) << "the 41-letter and the broken greetings changed it";

    // Characters are counted, not bytes: forty Hangul syllables (120 bytes) are kept whole,
    // forty-one are refused and the forty stay.
    std::string forty;
    // Three bytes a syllable: forty take 120 and forty-one take 123. Both fit the 128-byte field,
    // so the refusal must come from the count of characters and not from a text cut by the field.
    for (int i = 0; i < 40; ++i) forty += "가";
    // Both passes expect `forty`: the first stores it, the second must leave it in place.
    for (const std::string& greeting : {forty, forty + "나"}) {
        social.send(FN_CS_REQ_SAVE_PROFILE, harness::Body().i64(id).text(greeting, 128));
        ASSERT_TRUE(social.request(FN_CS_REQ_LOAD_OPTION, OwnIdBody(id), FN_SC_ACK_LOAD_OPTION));
        profile = profileOf(id);
        ASSERT_TRUE(profile);
        EXPECT_EQ(profile->greeting, forty) << greeting.size() << " bytes";
    }
}

}  // namespace

}  // namespace servertest

namespace servertest {
namespace {

// POST of the client's upload form with `part` as its file, to "/upload/upload.aspx?" + `query`.
// `announced`, when set, is the Content-Length the request claims.
HttpAnswer UploadPhoto(int port, const std::string& query, const std::string& part, bool wellFormed = true,
                       size_t announced = 0) {
    // The form built from this ends in an ordinary delimiter line without the two closing dashes,
    // and the server has to accept it that way, as the successful upload below shows.
    const std::string boundary = "----moonpineform";
    std::string body = "--" + boundary +
                       "\r\nContent-Disposition: form-data; name=\"uploadfile\"; filename=\"u\"\r\n\r\n" + part +
                       "\r\n--" + boundary + "\r\n";
    // The header still announces the boundary, but the body is the bare file, so no delimiter is
    // there to be found.
    if (!wellFormed) body = part;
    const std::string request =
        "POST /upload/upload.aspx?" + query +
        " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: multipart/form-data; boundary=" + boundary +
        "\r\nContent-Length: " + std::to_string(announced ? announced : body.size()) + "\r\n\r\n" + body;
    return HttpRaw(port, request);
}

TEST_F(RegistrationServerTest, AProfilePhotoIsTakenOnlyFromItsOwnerAndOnlyAsAnImage) {
    WireClient game(gamePort());
    // Uploads are accepted for a user with a live session, so this connection has to stay open
    // until the end of the test, where closing it is the point.
    ASSERT_EQ(login(game, kDemoEmail, kDemoPassword).result, 1);
    const int64_t demo = server().demoAccount().userId;
    const std::string owner = "userid=" + std::to_string(demo) + "&Func=UpProfile&PhotoType=";
    mp::Image image;
    image.width = 40;
    image.height = 30;
    // 40 x 30 pixels of four bytes, 4800 in all. PNG is lossless, so the picture read back can be
    // compared byte for byte.
    image.rgba.assign(40 * 30 * 4, 90);
    const std::vector<uint8_t> png = mp::encodePng(image);
    const std::string picture(png.begin(), png.end());
    // The last number in the name is the photo type, matching the PhotoType=2 of the uploads.
    const std::string stored = "/upload/up/upload_profile/p_" + std::to_string(demo) + "_2.png";
    // What is served before anything was uploaded, the baseline for "nothing stored".
    const std::string defaultPhoto = HttpGet(httpPort(), stored).body;

    struct Case {
        const char* what;
        std::string query;
        std::string part;
        bool wellFormed;
        int status;
        size_t announced = 0;  // 0: the body's own length
    };
    // Apart from the length row, which claims 4194305 bytes, one more than 4 MB, while sending the
    // small picture, each row spoils one part of a request that would otherwise succeed.
    const Case refusals[] = {
        {"not an image", owner + "2", "plain text", true, 400},
        {"a broken form", owner + "2", picture, false, 400},
        {"photo type 4", owner + "4", picture, true, 400},
        {"another Func", "userid=" + std::to_string(demo) + "&Func=UpAll&PhotoType=2", picture, true, 400},
        {"nobody's session", "userid=" + std::to_string(demo + 1000) + "&Func=UpProfile&PhotoType=2", picture, true,
         403},
        // Refused as soon as the length is read (a client still sending would find the connection closed).
        {"over 4 MB", owner + "2", picture, true, 413, 4 * 1024 * 1024 + 1},
    };
    for (const Case& c : refusals) {
        EXPECT_EQ(UploadPhoto(httpPort(), c.query, c.part, c.wellFormed, c.announced).status, c.status) << c.what;
        EXPECT_EQ(HttpGet(httpPort(), stored).body, defaultPhoto) << c.what << ": nothing stored";
    }

    ASSERT_EQ(UploadPhoto(httpPort(), owner + "2", picture).status, 200);
    const HttpAnswer served = HttpGet(httpPort(), stored);
    std::optional<mp::Image> back =
        mp::decodeImage(reinterpret_cast<const uint8_t*>(served.body.data()), served.body.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 40);
    EXPECT_EQ(back->height, 30);
    EXPECT_EQ(back->rgba, image.rgba);

    // Once the owner's session is gone, nobody uploads for it.
    game.close();
    // The server notices the closed connection in its own time; uploading before the session has
    // ended could still be answered 200.
    ASSERT_TRUE(waitSessionEnded(demo));
    EXPECT_EQ(UploadPhoto(httpPort(), owner + "1", picture).status, 403);
}

}  // namespace
}  // namespace servertest
