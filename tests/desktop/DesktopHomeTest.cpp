// The kept home page script (tests/desktop/scripts/home.txt) in the desktop program's window
// under Xvfb against a development server in this process: the demo player visits a richer
// neighbour's page from the rankings, then on its own page uploads the configured picture into
// the album, reads the neighbour's secret message on its wall, opens the profile editor and the
// bank. Each screen is photographed into screenshots/ of the build folder.
#include <gtest/gtest.h>

#include "DesktopScriptFixture.h"
#include "engine/resources/Image.h"
#include "server/SqliteStatement.h"

namespace desktoptest {
namespace {

class DesktopHomeTest : public DesktopScriptTest {};

// A 320 x 240 picture of colour bands, as a phone's album would give.
std::vector<uint8_t> BandedPicture() {
    mp::Image image;
    image.width = 320;
    image.height = 240;
    image.rgba.resize(static_cast<size_t>(image.width * image.height) * 4);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            uint8_t* pixel = &image.rgba[static_cast<size_t>(y * image.width + x) * 4];
            pixel[0] = static_cast<uint8_t>(x * 255 / image.width);
            pixel[1] = static_cast<uint8_t>(y * 255 / image.height);
            pixel[2] = static_cast<uint8_t>((x / 40) % 2 ? 200 : 60);
            pixel[3] = 255;
        }
    }
    return mp::encodePng(image);
}

TEST_F(DesktopHomeTest, TheScriptVisitsAPageFillsTheOwnAndPhotographsEachScreen) {
    const std::string picture = folder.write("album/picture.png", BandedPicture());
    ASSERT_NO_FATAL_FAILURE(startServer("device.picture = " + picture + "\n"));
    const int64_t demo = server().demoAccount().userId;
    int64_t neighbour = 0;
    ASSERT_EQ(server().accounts().addAccount({"neighbour@moonpine.local", "pw-neighbour", "이웃사람", 0}, &neighbour,
                                             devserver::AccountDefaults{50000000, 20, 5}),
              devserver::AddAccountResult::Added);
    ASSERT_TRUE(server().accounts().transact([&](devserver::SqliteDatabase& db) {
        auto profile = [&](int64_t user, int64_t region, const std::string& greeting) {
            return devserver::SqliteStatement(db,
                                              "INSERT OR REPLACE INTO profile(user_id, region, greeting) "
                                              "VALUES (?1, ?2, ?3)")
                .bind(1, user)
                .bind(2, region)
                .bind(3, greeting)
                .run();
        };
        // The neighbour's messages on the demo player's wall, written hours and a minute ago.
        auto memo = [&](int64_t kind, const std::string& text, int64_t secondsAgo) {
            return devserver::SqliteStatement(db,
                                              "INSERT INTO memo(owner_id, writer_id, kind, text, created_at) "
                                              "VALUES (?1, ?2, ?3, ?4, CAST(strftime('%s', 'now') AS INTEGER) - ?5)")
                .bind(1, demo)
                .bind(2, neighbour)
                .bind(3, kind)
                .bind(4, text)
                .bind(5, secondsAgo)
                .run();
        };
        return profile(neighbour, 1, "이웃집에 놀러 오세요") && profile(demo, 11, "어서 오세요") &&
               memo(1, "지나가다 들렀어요", 7200) && memo(2, "우리끼리 비밀 이야기", 60);
    }));

    const ProgramResult run = runKeptScript("home.txt", 240);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    expectPicturesDrawn(
        run, {"home-profile.png", "home-album.png", "home-guestbook.png", "home-editor.png", "home-bank.png"});
    // The upload went through the web server: the demo player's album holds the photo.
    int64_t photos = -1;
    server().accounts().transact([&](devserver::SqliteDatabase& db) {
        devserver::SqliteStatement count(db, "SELECT COUNT(*) FROM photo WHERE owner_id = ?1 AND deleted = 0");
        if (count.bind(1, demo).step()) photos = count.columnInt(0);
        return true;
    });
    EXPECT_EQ(photos, 1) << run.err;
}

}  // namespace
}  // namespace desktoptest
