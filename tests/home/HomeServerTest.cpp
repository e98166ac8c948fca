// The home page on the development server: profiles and visits, likes, reports, the nickname
// change, the guestbook's secret texts and gold, and the photo album over the wire and HTTP.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/resources/Image.h"
#include "net/MessageCatalogue.h"
#include "server/EconomyStore.h"
#include "server/HomeStore.h"
#include "tests/server/LobbyFixture.h"

namespace servertest {

namespace {

// Sends the home page's requests to a running development server, over social connections and
// HTTP, and checks the answers at fixed byte offsets together with the rows and files behind them.
// ask returns the body of the expected answer or nothing, and expectNoAnswer proves silence by a
// request that is answered after it. Setup and checks reach the same database as the server
// through transact, and advance moves the clock that days and waiting times are measured by. A
// connection comes to speak for one player, so which frame is sent on it first can decide what
// later ones may do.
class HomeServerTest : public LobbyTest {
protected:
    // Returns nothing when the expected answer does not come, so that silence can be told from a
    // refusal. The helpers below turn it into -1, while a refusal keeps the number the server
    // sent.
    std::optional<harness::Bytes> ask(Player& player, int32_t id, const harness::Bytes& body, int32_t answerId) {
        std::optional<harness::WireFrame> answer = player.social->request(id, body, answerId);
        if (!answer) return std::nullopt;
        return answer->body;
    }
    // A request that has no answer is followed by 1049, answered in order: the next frame must
    // be its 2049, so nothing was answered in between.
    void expectNoAnswer(Player& player, int32_t id, const harness::Bytes& body) {
        // ASSERT_TRUE returns from a function and needs it to be void. It ends this helper only;
        // the calling test goes on.
        ASSERT_TRUE(player.social->send(id, body));
        const std::optional<harness::Bytes> next =
            ask(player, FN_CS_REQ_VISIT_COUNT, harness::Body().i64(player.id), FN_SC_ACK_VISIT_COUNT);
        EXPECT_TRUE(next) << harness::Describe(id) << " was answered, or the connection went";
    }
    // Reads the first column of the first row. -1 stands for a query that gave no row, so a failed
    // read is not taken for an empty table, whose count is 0.
    int64_t count(const char* sql) {
        int64_t value = -1;
        server().accounts().transact([&](devserver::SqliteDatabase& db) {
            devserver::SqliteStatement select(db, sql);
            value = select.step() ? select.columnInt(0) : -1;
            return true;
        });
        return value;
    }
    // Writes the account row directly and makes no ledger entry, so a count of the ledger sees
    // only what the server booked itself. ?1 and ?2 are bound by number, not by their order in the
    // text.
    void setGold(int64_t userId, int32_t gold) {
        server().accounts().transact([&](devserver::SqliteDatabase& db) {
            devserver::SqliteStatement update(db, "UPDATE account SET gold = ?2 WHERE user_id = ?1");
            return update.bind(1, userId).bind(2, int64_t{gold}).run();
        });
    }
    // The viewer goes first and the owner of the page second. Some tests call this mainly because
    // the frame names its sender and so ties the connection to that player.
    std::optional<harness::Bytes> visit(Player& viewer, int64_t owner) {
        return ask(viewer, FN_CS_REQ_VISIT_USER, harness::Body().i64(viewer.id).i64(owner), FN_SC_ACK_VISIT_USER);
    }
    // 1 is a like that was taken, 0 a refused one, and -1 no answer.
    int32_t like(Player& liker, int64_t target) {
        const std::optional<harness::Bytes> answer =
            ask(liker, FN_CS_REQ_LIKE, harness::Body().i64(liker.id).i64(target), FN_SC_ACK_LIKE);
        return answer ? harness::I32At(*answer, 0) : -1;
    }
    // Kind 1 is an open message and kind 2 a secret one. On the wire the owner of the wall comes
    // before the writer, the reverse of the order of the parameters.
    int32_t writeMemo(Player& writer, int64_t owner, int32_t kind, const std::string& text) {
        const harness::Bytes body = harness::Body().i32(kind).i64(owner).i64(writer.id).text(text, 256);
        const std::optional<harness::Bytes> answer = ask(writer, FN_CS_REQ_WRITE_MEMO, body, FN_SC_ACK_WRITE_MEMO);
        return answer ? harness::I32At(*answer, 0) : -1;
    }
    // The request names the wall but not the reader, so the server has to know the reader from the
    // connection. That is why this takes a bare client: a connection without a player can ask too.
    std::optional<harness::Bytes> memoList(WireClient& client, int64_t owner, int32_t page) {
        std::optional<harness::WireFrame> answer =
            client.request(FN_CS_REQ_MEMO_LIST, harness::Body().i64(owner).i32(page), FN_SC_ACK_MEMO_LIST);
        if (!answer) return std::nullopt;
        return answer->body;
    }
};

// Searches the whole body, including the bytes behind a text's closing zero. FieldAt stops at that
// zero and would miss a remnant there.
bool Contains(const harness::Bytes& body, const std::string& needle) {
    return std::search(body.begin(), body.end(), needle.begin(), needle.end()) != body.end();
}

// Cuts the field at its first zero; a field without one comes back at its full size. The body must
// reach to offset + size, which is not checked here.
std::string FieldAt(const harness::Bytes& body, size_t offset, size_t size) {
    std::string text(reinterpret_cast<const char*>(body.data()) + offset, size);
    text.resize(strnlen(text.c_str(), size));
    return text;
}

// Copied byte by byte because the offsets need not be multiples of eight: the third memo's writer
// is at 2 * 276 + 4 = 556. The bytes are taken in the order of the machine.
int64_t I64(const harness::Bytes& body, size_t offset) {
    int64_t value = 0;
    std::memcpy(&value, body.data() + offset, sizeof value);
    return value;
}

// A picture in one flat colour, four bytes to the pixel: 440 by 220 takes 387200 bytes before
// encoding. It is returned as a string because it becomes part of an HTTP body.
std::string PngOf(int width, int height) {
    mp::Image image;
    image.width = width;
    image.height = height;
    image.rgba.assign(static_cast<size_t>(width * height * 4), 120);
    const std::vector<uint8_t> png = mp::encodePng(image);
    return std::string(png.begin(), png.end());
}

// Wraps the part in a form with one field and sends it as a raw request. With wellFormed false the
// bare part goes out under the same multipart header, so only the form is wrong.
HttpAnswer PostForm(int port, const std::string& query, const std::string& part, bool wellFormed = true) {
    const std::string boundary = "----moonpineform";
    std::string body = "--" + boundary +
                       "\r\nContent-Disposition: form-data; name=\"uploadfile\"; filename=\"u\"\r\n\r\n" + part +
                       "\r\n--" + boundary + "\r\n";
    if (!wellFormed) body = part;
    // The length is taken after the body has been chosen, so it is right in both cases and a
    // refusal cannot come from a wrong length.
    return HttpRaw(port, "POST /upload/upload.aspx?" + query +
                             " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: multipart/form-data; boundary=" + boundary +
                             "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
}

}  // namespace

TEST_F(HomeServerTest, AProfileCountsAVisitOncePerDayNeverOnTheOwnPageAndCarriesTheFigures) {
    Player& owner = addPlayer({.money = 3000000}, true);
    Player& visitor = addPlayer({.money = 2000000}, true);
    // Neither request is waited for. The owner's own visit further down goes over the same
    // connection and is answered after them, so both are stored by the time the figures are read.
    owner.social->send(FN_CS_REQ_SAVE_PROFILE, harness::Body().i64(owner.id).text("안녕하세요", 128));
    owner.social->send(FN_CS_REQ_LOCATION, harness::Body().i64(owner.id).i32(11));
    ASSERT_TRUE(
        ask(visitor, FN_CS_REQ_FAVORITE_ADD, harness::Body().i64(visitor.id).i64(owner.id), FN_SC_ACK_FAVORITE_ADD));
    ASSERT_EQ(like(visitor, owner.id), 1);
    // Half an hour after the like, which is what the minutes at offset 28 must give.
    advance(30 * 60);

    ASSERT_TRUE(visit(owner, owner.id));  // the own page counts nothing
    ASSERT_TRUE(visit(visitor, owner.id));
    // The second visit of the same viewer on the same day. The totals are read from this answer,
    // so a visit counted twice would show as 2.
    const std::optional<harness::Bytes> again = visit(visitor, owner.id);
    ASSERT_TRUE(again);
    // The body has a fixed layout: the nickname has 32 bytes from 60, the greeting 121 from 92, so
    // it ends at 213, and after 7 bytes of filling the location stands at 220.
    ASSERT_EQ(again->size(), 240u);
    EXPECT_EQ(I64(*again, 0), owner.id);
    EXPECT_EQ(I64(*again, 8), 3000000);
    EXPECT_EQ(harness::I32At(*again, 16), 1);   // visits in all
    EXPECT_EQ(harness::I32At(*again, 20), 1);   // likes today
    EXPECT_EQ(harness::I32At(*again, 24), 1);   // likes in all
    EXPECT_EQ(harness::I32At(*again, 28), 30);  // minutes since this viewer liked
    EXPECT_EQ(harness::I32At(*again, 40), 1);   // the richest player
    EXPECT_EQ(harness::I32At(*again, 44), 1);   // visits today
    EXPECT_EQ(harness::I32At(*again, 48), 1);   // the viewer's favourite
    EXPECT_EQ(FieldAt(*again, 60, 32), ToEucKrForTest(owner.nickname));
    EXPECT_EQ(FieldAt(*again, 92, 121), ToEucKrForTest("안녕하세요"));
    EXPECT_EQ(harness::I32At(*again, 220), 11);

    const std::optional<harness::Bytes> seenByOwner = visit(owner, owner.id);
    ASSERT_TRUE(seenByOwner);
    // The minutes and the favourite mark belong to the viewer, not to the page: the same profile
    // gives the owner other values than the visitor. The place at 40 stays the same for both.
    EXPECT_EQ(harness::I32At(*seenByOwner, 28), devserver::kNeverLikedMinutes);
    EXPECT_EQ(harness::I32At(*seenByOwner, 48), 0);
    EXPECT_EQ(harness::I32At(*seenByOwner, 40), 1);

    advance(24 * 3600);  // the next day: the visit counts again, today's figures start over
    const std::optional<harness::Bytes> nextDay = visit(visitor, owner.id);
    ASSERT_TRUE(nextDay);
    // The total grows from 1 to 2 while today's visits are 1 again, and today's likes fall to 0
    // because the like was given the day before.
    EXPECT_EQ(harness::I32At(*nextDay, 16), 2);
    EXPECT_EQ(harness::I32At(*nextDay, 44), 1);
    EXPECT_EQ(harness::I32At(*nextDay, 20), 0);

    // An unknown player's page is not answered.
    expectNoAnswer(visitor, FN_CS_REQ_VISIT_USER, harness::Body().i64(visitor.id).i64(owner.id + 1000));
}

TEST_F(HomeServerTest, TheRankingPlaceCountsTheBankAndTiesAsTheRankingsDo) {
    Player& rich = addPlayer({.money = 5000000}, true);
    Player& saver = addPlayer({.money = 2000000}, true);  // and 4,000,000 in the bank
    Player& tied = addPlayer({.money = 5000000}, true);   // as much as `rich`, a later id
    ASSERT_TRUE(server().accounts().transact([&](devserver::SqliteDatabase& db) {
        devserver::SqliteStatement bank(db, "INSERT INTO bank(user_id, balance) VALUES (?1, 4000000)");
        return bank.bind(1, saver.id).run();
    }));
    // Each page is opened by the same viewer, so the place read at 40 has to be that of the page's
    // owner.
    auto placeOf = [&](Player& player) {
        const std::optional<harness::Bytes> profile = visit(rich, player.id);
        return profile ? harness::I32At(*profile, 40) : -1;
    };
    // 2000000 in hand and 4000000 in the bank make 6000000, more than the 5000000 of the other
    // two. With money in hand only this player would be last.
    EXPECT_EQ(placeOf(saver), 1) << "money in hand only";
    EXPECT_EQ(placeOf(rich), 2);
    // The two with 5000000 do not share a place: the one with the earlier id comes first.
    EXPECT_EQ(placeOf(tied), 3);
    // The same places as the total money ranking lists.
    for (Player* player : {&rich, &saver, &tied}) {
        std::optional<devserver::Ranking> ranking;
        server().accounts().transact([&](devserver::SqliteDatabase& db) {
            // Asks the ranking code itself for the place, so the profile and the ranking list
            // cannot come to count differently without this test failing.
            ranking = devserver::ComputeRanking(db, devserver::RankingMeasure::Money, false, player->id, 0, 0);
            return true;
        });
        ASSERT_TRUE(ranking);
        EXPECT_EQ(placeOf(*player), ranking->ownPlace) << player->nickname;
    }
}

TEST_F(HomeServerTest, ALikeIsRefusedWithin180MinutesOnOneselfAndOnNobody) {
    Player& liker = addPlayer({}, true);
    Player& target = addPlayer({}, true);
    EXPECT_EQ(like(liker, target.id), 1);
    advance(179 * 60);
    // One minute short of the limit. The minute added below makes it 180, and the same like is
    // taken.
    EXPECT_EQ(like(liker, target.id), 0);
    // 179 counts from the like that was taken, so the refused attempt has not started the wait
    // again.
    EXPECT_EQ(harness::I32At(*visit(liker, target.id), 28), 179);
    advance(60);
    EXPECT_EQ(like(liker, target.id), 1);
    EXPECT_EQ(like(liker, liker.id), 0);
    EXPECT_EQ(like(liker, target.id + 1000), 0);
    EXPECT_EQ(like(target, liker.id), 1);  // the rule is per liker and target
    // Six likes were asked for and three taken: the first, the one after 180 minutes and the one
    // in the other direction. A refusal must not leave a row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM likes"), 3);
    // Another player's id is refused without an answer.
    expectNoAnswer(liker, FN_CS_REQ_LIKE, harness::Body().i64(target.id).i64(liker.id));
    // The sender named the other player as the liker. The count still being 3 shows that the
    // silence was a refusal and not a like taken without an answer.
    EXPECT_EQ(count("SELECT COUNT(*) FROM likes"), 3);
}

TEST_F(HomeServerTest, AReportIsStoredOnlyForAPlayerAndAKnownReason) {
    Player& reporter = addPlayer({}, true);
    Player& reported = addPlayer({});
    struct Case {
        int64_t reported;
        int32_t reason;
        int64_t rows;
    };
    // rows is the number of reports after each case, so it grows only with the first and the last.
    // Reasons 0 and 4 are taken, while 5, -1, an unknown player and oneself are not.
    const Case cases[] = {{reported.id, 4, 1},        {reported.id, 5, 1}, {reported.id, -1, 1},
                          {reported.id + 1000, 0, 1}, {reporter.id, 0, 1}, {reported.id, 0, 2}};
    for (const Case& c : cases) {
        // This also serves as a barrier. Once the following 2049 is in, the report has been dealt
        // with, so the count below cannot be read too early.
        expectNoAnswer(reporter, FN_CS_REQ_REPORT_USER, harness::Body().i64(reporter.id).i64(c.reported).i32(c.reason));
        EXPECT_EQ(count("SELECT COUNT(*) FROM report"), c.rows) << c.reported << " " << c.reason;
    }
}

TEST_F(HomeServerTest, ANicknameChangesOnceToAFreeAllowedName) {
    Player& player = addPlayer({}, true);
    Player& other = addPlayer({}, true);
    auto change = [&](const std::string& name) {
        const std::optional<harness::Bytes> answer =
            ask(player, FN_CS_REQ_CHANGE_NICK, harness::Body().i64(player.id).text(name, 32), FN_SC_ACK_CHANGE_NICK);
        return answer ? harness::I32At(*answer, 0) : -1;
    };
    // Puts the name straight into the table. It differs from the one asked for below only in its
    // capital letter, so the refusal shows that case is ignored.
    server().accounts().transact([&](devserver::SqliteDatabase& db) {
        devserver::SqliteStatement update(db, "UPDATE account SET nickname = 'Taken' WHERE user_id = ?1");
        return update.bind(1, other.id).run();
    });
    EXPECT_EQ(change("taken"), 0);         // case ignored
    EXPECT_EQ(change("가나다라마바"), 0);  // 6 syllables
    EXPECT_EQ(change("abcdefghijk"), 0);   // 11 letters
    // Three refusals have not used up the one change.
    EXPECT_EQ(server().accounts().findById(player.id)->nickChangeAvailable, 1);
    // Five syllables count as ten and just fit; the six above would make twelve.
    EXPECT_EQ(change("가나다라마"), 1);
    const std::optional<devserver::Account> changed = server().accounts().findById(player.id);
    EXPECT_EQ(changed->nickname, "가나다라마");
    EXPECT_EQ(changed->nickChangeAvailable, 0);
    // This name is free and within the limit, so it can only be refused because the change has
    // been used.
    EXPECT_EQ(change("abcdefghij"), 0);
    EXPECT_EQ(server().accounts().findById(player.id)->nickname, "가나다라마");
}

// Checks two kinds of reader who must not see the text, a known third player and a connection that
// belongs to nobody, and then the two who may.
TEST_F(HomeServerTest, NoByteOfASecretTextReachesAThirdPlayerBoundOrNot) {
    Player& owner = addPlayer({.gold = 10}, true);
    Player& writer = addPlayer({.gold = 10}, true);
    Player& third = addPlayer({.gold = 10}, true);
    // Mixes Korean with plain letters. XYZZY has the same bytes in UTF-8 and EUC-KR, so a leak in
    // either encoding is found.
    const std::string secret = "비밀이야기 XYZZY";
    ASSERT_EQ(writeMemo(writer, owner.id, 2, secret), 1);
    ASSERT_EQ(writeMemo(writer, owner.id, 1, "보통 글"), 1);
    const std::string secretBytes = ToEucKrForTest(secret);
    const std::string notice = ToEucKrForTest(devserver::kSecretMemoNotice);

    // Bound: the third player speaks on its own connection first.
    ASSERT_TRUE(visit(third, owner.id));
    // Unbound: several players share the address, so the viewer is nobody.
    WireClient anonymous(socialPort());
    for (WireClient* client : {third.social.get(), &anonymous}) {
        const std::optional<harness::Bytes> list = memoList(*client, owner.id, 0);
        ASSERT_TRUE(list);
        // A page is always 20 entries of 276 bytes, 5520 in all, whatever the number of messages.
        // In an entry the writer is at 4, the kind at 16 and the text at 20.
        ASSERT_EQ(list->size(), 5520u);
        EXPECT_FALSE(Contains(*list, "XYZZY"));
        EXPECT_FALSE(Contains(*list, secretBytes));
        EXPECT_EQ(FieldAt(*list, 276 + 20, 256), notice);  // newest first: the secret is second
        EXPECT_EQ(FieldAt(*list, 20, 256), ToEucKrForTest("보통 글"));
        // Only the text is withheld: the entry keeps its place, its writer and its kind, and the
        // notice stands in the text field.
        EXPECT_EQ(I64(*list, 276 + 4), writer.id);
        EXPECT_EQ(harness::I32At(*list, 276 + 16), 2);
        EXPECT_EQ(I64(*list, 2 * 276 + 4), 0);  // the end of the list
    }
    ASSERT_TRUE(visit(owner, owner.id));  // the owner's connection speaks for it
    // The owner of the wall and the writer both read the text itself, each over a connection that
    // has already named its player.
    for (Player* reader : {&owner, &writer}) {
        const std::optional<harness::Bytes> list = memoList(*reader->social, owner.id, 0);
        ASSERT_TRUE(list);
        EXPECT_EQ(FieldAt(*list, 276 + 20, 256), secretBytes);
    }
    // Page 1 of a short wall is empty.
    const std::optional<harness::Bytes> page1 = memoList(*owner.social, owner.id, 1);
    ASSERT_TRUE(page1);
    // Pages count from 0, so page 1 would start at the twenty-first message. A writer of 0 in the
    // first entry marks the list as empty.
    EXPECT_EQ(I64(*page1, 4), 0);
}

TEST_F(HomeServerTest, AnUnboundViewerAloneAtItsAddressIsBoundAndReadsItsOwnSecret) {
    Player& writer = addPlayer({.gold = 10}, true);
    // A second loopback address gives this player one that no other player of the test uses, which
    // is what lets the server tell who the social connection belongs to.
    WireClient ownerGame(gamePort(), "127.0.0.2");
    const int64_t ownerId = addAccount("owner@moonpine.local", "pw", "주인장");
    ASSERT_EQ(login(ownerGame, "owner@moonpine.local", "pw").result, 1);
    ASSERT_EQ(writeMemo(writer, ownerId, 2, "너만 봐"), 1);
    // The connection has sent nothing yet and the list request names no reader, so the login from
    // the same address is the only hint.
    WireClient ownerSocial(socialPort(), "127.0.0.2");
    const std::optional<harness::Bytes> list = memoList(ownerSocial, ownerId, 0);
    ASSERT_TRUE(list);
    EXPECT_EQ(FieldAt(*list, 20, 256), ToEucKrForTest("너만 봐"));
    // The connection now speaks for the owner only.
    ASSERT_TRUE(ownerSocial.send(FN_CS_REQ_LIKE, harness::Body().i64(writer.id).i64(ownerId)));
    // The answer shows two things: the connection is still open after the refused frame, and that
    // frame has been dealt with before the likes are counted.
    EXPECT_TRUE(ownerSocial.request(FN_CS_REQ_VISIT_COUNT, harness::Body().i64(ownerId), FN_SC_ACK_VISIT_COUNT));
    EXPECT_EQ(count("SELECT COUNT(*) FROM likes"), 0);
}

TEST_F(HomeServerTest, WritingCostsGoldOnAnotherWallAndEachRefusalChangesNothing) {
    Player& owner = addPlayer({.gold = 0}, true);
    Player& writer = addPlayer({.gold = 1}, true);
    // A secret message costs 2. Result 3 says that the gold does not suffice, and the 1 that is
    // there must not be taken as part of the price.
    EXPECT_EQ(writeMemo(writer, owner.id, 2, "비밀"), 3);  // 1 gold but not 2
    EXPECT_EQ(gold(writer.id), 1);
    // An open message costs 1, which brings the writer to exactly 0.
    EXPECT_EQ(writeMemo(writer, owner.id, 1, "안녕"), 1);
    EXPECT_EQ(gold(writer.id), 0);
    EXPECT_EQ(writeMemo(owner, owner.id, 1, "내 벽"), 1);  // the own wall is free
    EXPECT_EQ(gold(owner.id), 0);
    // Enough gold for each attempt below, so none of them can fail for lack of it and a wrong
    // charge would show in the balance.
    setGold(writer.id, 5);
    // 256 characters fill the text field to its last byte and leave no room for a closing zero.
    const std::string tooLong(256, 'a');
    struct Case {
        const char* what;
        int64_t owner;
        int32_t kind;
        std::string text;
    };
    const Case refusals[] = {
        {"kind 3", owner.id, 3, "x"},
        {"nobody's wall", owner.id + 1000, 1, "x"},
        {"empty", owner.id, 1, ""},
    };
    for (const Case& c : refusals) EXPECT_EQ(writeMemo(writer, c.owner, c.kind, c.text), 0) << c.what;
    // A text that fills the field without its zero.
    const harness::Bytes full = harness::Body().i32(1).i64(owner.id).i64(writer.id).raw(tooLong.data(), 256);
    // Built with raw so that the missing zero really goes over the wire. The server must refuse
    // the text instead of reading on past the field.
    EXPECT_EQ(harness::I32At(*ask(writer, FN_CS_REQ_WRITE_MEMO, full, FN_SC_ACK_WRITE_MEMO), 0), 0);
    // Written as another player: no answer.
    expectNoAnswer(writer, FN_CS_REQ_WRITE_MEMO, harness::Body().i32(1).i64(owner.id).i64(owner.id).text("사칭", 256));
    // Still 5: neither the refusals nor the unanswered attempt cost anything.
    EXPECT_EQ(gold(writer.id), 5);
    // The writer's open message and the one on the owner's own wall. Only the first was paid for,
    // so the ledger has one row where the memo table has two.
    EXPECT_EQ(count("SELECT COUNT(*) FROM memo"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM money_ledger WHERE reason = 'home.memo-write'"), 1);
    // EUC-KR is taken too (the text is not UTF-8).
    const std::string euckr = ToEucKrForTest("한글");
    // The bytes are stored and returned unchanged, while a text in UTF-8 comes back converted to
    // EUC-KR.
    EXPECT_EQ(writeMemo(writer, owner.id, 1, euckr), 1);
    const std::optional<harness::Bytes> list = memoList(*owner.social, owner.id, 0);
    EXPECT_EQ(FieldAt(*list, 20, 256), euckr);
}

TEST_F(HomeServerTest, TheOwnerOrTheWriterDeletesForOneGoldAStrangerCannot) {
    Player& owner = addPlayer({.gold = 1}, true);
    Player& writer = addPlayer({.gold = 10}, true);
    Player& stranger = addPlayer({.gold = 10}, true);
    // Each connection speaks for its player first (an unidentified one would speak for the id
    // it names, and every test player shares one address).
    for (Player* player : {&owner, &stranger}) ASSERT_TRUE(visit(*player, owner.id));
    ASSERT_EQ(writeMemo(writer, owner.id, 1, "첫째"), 1);
    ASSERT_EQ(writeMemo(writer, owner.id, 1, "둘째"), 1);
    ASSERT_EQ(writeMemo(writer, owner.id, 1, "셋째"), 1);
    // The request names the wall and the message but not who is asking, so the right to delete has
    // to come from the player the connection speaks for.
    auto remove = [&](Player& sender, int64_t memoOwner, int32_t memoId) {
        const std::optional<harness::Bytes> answer =
            ask(sender, FN_CS_REQ_DELETE_MEMO, harness::Body().i64(memoOwner).i32(memoId), FN_SC_ACK_DELETE_MEMO);
        return answer ? harness::I32At(*answer, 0) : -1;
    };
    EXPECT_EQ(remove(stranger, owner.id, 1), 0);
    // The writer may delete message 1, but not under a wall it does not stand on: owner and
    // message must belong together.
    EXPECT_EQ(remove(writer, writer.id, 1), 0);  // not that owner's message
    EXPECT_EQ(gold(stranger.id), 10);
    EXPECT_EQ(remove(writer, owner.id, 1), 1);
    // 10 less 3 for the messages and 1 for the deletion leaves 6.
    EXPECT_EQ(gold(writer.id), 6);              // three messages, one deletion
    EXPECT_EQ(remove(writer, owner.id, 1), 0);  // gone already
    EXPECT_EQ(remove(owner, owner.id, 2), 1);
    EXPECT_EQ(gold(owner.id), 0);
    // Result 3 is again the lack of gold, and the message stays: of the three on this wall two
    // have gone.
    EXPECT_EQ(remove(owner, owner.id, 3), 3);  // no gold left
    // Deleted messages keep their rows and are only marked, so the count has to ask for the mark.
    EXPECT_EQ(count("SELECT COUNT(*) FROM memo WHERE deleted = 0"), 1);
}

TEST_F(HomeServerTest, TheAlbumListsInChunksOfThirtyChargesViewsAndTakesOneLikeEach) {
    Player& owner = addPlayer({.gold = 0}, true);
    Player& viewer = addPlayer({.gold = 1}, true);
    // The photos are entered in the table directly, without files or uploads. AddPhoto gives 0
    // when it fails, and the callback then returns false.
    server().accounts().transact([&](devserver::SqliteDatabase& db) {
        for (int i = 0; i < 31; ++i)
            if (devserver::AddPhoto(db, owner.id, now()) == 0) return false;
        return true;
    });
    auto chunk = [&](int32_t c) {
        return *ask(viewer, FN_CS_REQ_PHOTO_LIST, harness::Body().i64(owner.id).i32(c), FN_SC_ACK_PHOTO_LIST);
    };
    const harness::Bytes first = chunk(0);
    // 30 numbers of four bytes make 120. With 31 photos, newest first, chunk 0 holds 31 down to 2,
    // the last at 29 * 4 = 116, and chunk 1 holds photo 1 and then zeros.
    ASSERT_EQ(first.size(), 120u);
    EXPECT_EQ(harness::I32At(first, 0), 31);  // newest first
    EXPECT_EQ(harness::I32At(first, 116), 2);
    const harness::Bytes second = chunk(1);
    EXPECT_EQ(harness::I32At(second, 0), 1);
    EXPECT_EQ(harness::I32At(second, 4), 0);

    auto view = [&](Player& who, int32_t idx) {
        return *ask(who, FN_CS_REQ_VIEW_PHOTO, harness::Body().i64(who.id).i32(idx), FN_SC_ACK_VIEW_PHOTO);
    };
    harness::Bytes own = view(owner, 5);  // free with no gold
    EXPECT_EQ(harness::I32At(own, 0), 1);
    harness::Bytes paid = view(viewer, 5);
    EXPECT_EQ(harness::I32At(paid, 0), 1);
    // The number at 4 is the photo's likes, 0 here and 1 after the like below.
    EXPECT_EQ(harness::I32At(paid, 4), 0);
    EXPECT_EQ(gold(viewer.id), 0);
    // The only gold went on the first view, and a second view of the same photo is charged again:
    // result 2 says there is none left.
    harness::Bytes broke = view(viewer, 5);
    EXPECT_EQ(harness::I32At(broke, 0), 2);
    // A photo that does not exist gives 0, though the viewer has no gold either, so the photo is
    // looked for before the price.
    EXPECT_EQ(harness::I32At(view(viewer, 999), 0), 0);

    expectNoAnswer(viewer, FN_CS_REQ_LIKE_PHOTO, harness::Body().i64(viewer.id).i64(viewer.id).i32(5));  // wrong owner
    expectNoAnswer(owner, FN_CS_REQ_LIKE_PHOTO, harness::Body().i64(owner.id).i64(owner.id).i32(5));     // one's own
    // The only one of the four that counts. Likes of photos are not answered, so their effect can
    // be read only from a later view.
    expectNoAnswer(viewer, FN_CS_REQ_LIKE_PHOTO, harness::Body().i64(viewer.id).i64(owner.id).i32(5));
    expectNoAnswer(viewer, FN_CS_REQ_LIKE_PHOTO, harness::Body().i64(viewer.id).i64(owner.id).i32(5));  // again
    // The next view has to be paid for as well, and the balance is at 0.
    setGold(viewer.id, 1);
    paid = view(viewer, 5);
    // One like after four requests: the wrong owner, the owner's own and the repeated one have
    // added nothing.
    EXPECT_EQ(harness::I32At(paid, 4), 1);
    EXPECT_EQ(harness::I32At(paid, 8), 1);

    // Only the owner deletes; the photo leaves the list.
    auto remove = [&](Player& who, int32_t idx) {
        return *ask(who, FN_CS_REQ_DELETE_PHOTO, harness::Body().i64(who.id).i32(idx), FN_SC_ACK_DELETE_PHOTO);
    };
    EXPECT_EQ(harness::I32At(remove(viewer, 31), 0), 0);
    const harness::Bytes deleted = remove(owner, 31);
    EXPECT_EQ(harness::I32At(deleted, 0), 1);
    EXPECT_EQ(harness::I32At(deleted, 4), 31);
    // With 31 gone the list moves up: chunk 0 now holds 30 down to 1 and chunk 1 is empty.
    EXPECT_EQ(harness::I32At(chunk(0), 0), 30);
    EXPECT_EQ(harness::I32At(chunk(1), 0), 0);
    // A photo already deleted is refused like an unknown one, so a repeated request does no harm.
    EXPECT_EQ(harness::I32At(remove(owner, 31), 0), 0);
}

TEST_F(HomeServerTest, NewContentFlagsCoverTheLast24Hours) {
    Player& owner = addPlayer({}, true);
    Player& writer = addPlayer({.gold = 5}, true);
    // Returns the photo flag and then the message flag, the order in which the client's tab badges
    // take them.
    auto flags = [&] {
        const harness::Bytes body =
            *ask(writer, FN_CS_REQ_VISIT_COUNT, harness::Body().i64(owner.id), FN_SC_ACK_VISIT_COUNT);
        return std::make_pair(harness::I32At(body, 0), harness::I32At(body, 4));
    };
    EXPECT_EQ(flags(), std::make_pair(0, 0));
    ASSERT_EQ(writeMemo(writer, owner.id, 1, "새 글"), 1);
    EXPECT_EQ(flags(), std::make_pair(0, 1));
    // Added after the message so that each flag is seen to rise by itself.
    server().accounts().transact(
        [&](devserver::SqliteDatabase& db) { return devserver::AddPhoto(db, owner.id, now()); });
    EXPECT_EQ(flags(), std::make_pair(1, 1));
    // One second more than 24 hours, so both entries have just become too old. The flags go by
    // age, not by whether somebody has looked.
    advance(24 * 3600 + 1);
    EXPECT_EQ(flags(), std::make_pair(0, 0));
}

// The friend list gives numbers where 2049 gives flags: two messages count as 2.
TEST_F(HomeServerTest, TheFriendListCountsTheLast24HoursOfPhotosAndMessages) {
    Player& me = addPlayer({.gold = 5}, true);
    Player& friendOf = addPlayer({}, true);
    ASSERT_TRUE(ask(me, FN_CS_REQ_FAVORITE_ADD, harness::Body().i64(me.id).i64(friendOf.id), FN_SC_ACK_FAVORITE_ADD));
    ASSERT_EQ(writeMemo(me, friendOf.id, 1, "하나"), 1);
    ASSERT_EQ(writeMemo(me, friendOf.id, 1, "둘"), 1);
    server().accounts().transact(
        [&](devserver::SqliteDatabase& db) { return devserver::AddPhoto(db, friendOf.id, now()) != 0; });
    auto entry = [&] {
        const harness::Bytes list = *ask(me, FN_CS_REQ_FRIEND_LIST, harness::Body().i64(me.id), FN_SC_ACK_FRIEND_LIST);
        EXPECT_EQ(harness::I32At(list, 0), 1);
        // The list begins with the number of friends, so the first entry starts at 4 and its two
        // counters are 16 and 20 bytes further on.
        return std::make_pair(harness::I32At(list, 4 + 16), harness::I32At(list, 4 + 20));  // replies, photos
    };
    EXPECT_EQ(entry(), std::make_pair(2, 1));
    advance(24 * 3600 + 1);
    // The friend stays in the list, as entry still finds one; only the counters fall back to 0.
    EXPECT_EQ(entry(), std::make_pair(0, 0));
}

TEST_F(HomeServerTest, UploadsAndDeletionsComeOnlyFromTheOwnerAndAreChecked) {
    Player& owner = addPlayer({}, true);
    const std::string uid = std::to_string(owner.id);
    // Wide and larger than a thumbnail, so that the check of the small picture shows both the
    // shrinking and the kept proportions.
    const std::string picture = PngOf(440, 220);
    struct Case {
        const char* what;
        std::string query;
        std::string part;
        bool wellFormed;
        int status;
    };
    // A well-formed request for a player without a session gives 403, and a bad value or form
    // gives 400. The user id goes into file names, so a path or a sign must be refused and not
    // trimmed to a number.
    const Case refusals[] = {
        {"nobody's session", "userid=" + std::to_string(owner.id + 1000) + "&Func=UpPhoto", picture, true, 403},
        {"a path in userid", "userid=../" + uid + "&Func=UpPhoto", picture, true, 400},
        {"a sign in userid", "userid=-" + uid + "&Func=UpPhoto", picture, true, 400},
        {"a sign in PhotoType", "userid=" + uid + "&Func=UpProfile&PhotoType=+1", picture, true, 400},
        {"another Func", "userid=" + uid + "&Func=UpAll", picture, true, 400},
        {"not an image", "userid=" + uid + "&Func=UpPhoto", "GIF89a not really", true, 400},
        {"a broken form", "userid=" + uid + "&Func=UpPhoto", picture, false, 400},
    };
    for (const Case& c : refusals)
        EXPECT_EQ(PostForm(httpPort(), c.query, c.part, c.wellFormed).status, c.status) << c.what;
    // Checked after all the refusals together: none of them may leave an album entry, not even
    // those found out only when the picture is read.
    EXPECT_EQ(count("SELECT COUNT(*) FROM photo"), 0);

    ASSERT_EQ(PostForm(httpPort(), "userid=" + uid + "&Func=UpPhoto", picture).status, 200);
    EXPECT_EQ(count("SELECT COUNT(*) FROM photo"), 1);
    // The file is named after the player and the photo's number. It is 1, so the refused uploads
    // have not used up any number.
    const std::string full = "/upload/up/upload_photo/" + uid + "_1.png";
    const std::string thumb = "/upload/up/upload_photo/" + uid + "_1_s.png";
    const HttpAnswer servedThumb = HttpGet(httpPort(), thumb);
    ASSERT_EQ(servedThumb.status, 200);
    // The served bytes are decoded, since a status of 200 would not show whether the thumbnail is
    // a whole picture.
    const std::optional<mp::Image> small =
        mp::decodeImage(reinterpret_cast<const uint8_t*>(servedThumb.body.data()), servedThumb.body.size());
    ASSERT_TRUE(small);
    // 440 by 220 has become 110 by 55, a quarter in each direction.
    EXPECT_EQ(small->width, 110);
    EXPECT_EQ(small->height, 55);
    EXPECT_EQ(HttpGet(httpPort(), full).status, 200);
    EXPECT_EQ(HttpGet(httpPort(), "/upload/up/upload_photo/" + uid + "_1.png.part").status, 404);

    auto del = [&](const std::string& query) { return HttpGet(httpPort(), "/upload/upload.aspx?" + query).status; };
    // The file is looked for on disk as well, because it can still be there when the server no
    // longer hands it out.
    const std::filesystem::path stored = server().settings().photoFolder + "/" + uid + "_1.png";
    // Before 1030 the files stay; bad values are refused.
    EXPECT_EQ(del("Func=DelPhoto&userid=" + uid + "&IDX=1"), 404);
    EXPECT_EQ(del("Func=DelPhoto&userid=" + uid + "&IDX=../1"), 400);
    EXPECT_EQ(del("Func=DelPhoto&userid=" + uid + "&IDX=-1"), 400);
    EXPECT_TRUE(std::filesystem::exists(stored));
    ASSERT_TRUE(ask(owner, FN_CS_REQ_DELETE_PHOTO, harness::Body().i64(owner.id).i32(1), FN_SC_ACK_DELETE_PHOTO));
    EXPECT_EQ(HttpGet(httpPort(), full).status, 404);  // no longer served
    EXPECT_EQ(del("Func=DelPhoto&userid=" + std::to_string(owner.id + 1000) + "&IDX=1"), 403);
    // After the first step the picture is out of reach over HTTP, but its file stays until the
    // owner's own call; another id must not remove it.
    EXPECT_TRUE(std::filesystem::exists(stored));
    EXPECT_EQ(del("Func=DelPhoto&userid=" + uid + "&IDX=1"), 200);
    // Only the second step by the owner removes the file.
    EXPECT_FALSE(std::filesystem::exists(stored));
}

TEST_F(HomeServerTest, AnUploadOver4MegabytesIsRefused) {
    Player& owner = addPlayer({}, true);
    const std::string picture = PngOf(4, 4);
    // Refused as soon as the length is read.
    const std::string request = "POST /upload/upload.aspx?userid=" + std::to_string(owner.id) +
                                "&Func=UpPhoto HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: multipart/form-data; "
                                "boundary=b\r\nContent-Length: " +
                                std::to_string(devserver::PhotoUpload::kMaxPhotoBytes + 1) + "\r\n\r\n" + picture;
    // The header announces one byte more than the limit while only a tiny picture follows. The 413
    // must therefore come from the announced length; a server that waited for the whole body would
    // not get it.
    EXPECT_EQ(HttpRaw(httpPort(), request).status, 413);
    // The refused upload leaves no album entry either.
    EXPECT_EQ(count("SELECT COUNT(*) FROM photo"), 0);
}

}  // namespace servertest
