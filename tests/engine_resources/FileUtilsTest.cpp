/*
 * Checks how asset names become paths and file contents: search folders in order, absolute paths,
 * a folder list from the environment, system fonts as a fallback, and the writable folder. The
 * tests work on the one shared FileUtils instance, so those that change its search paths hold a
 * guard, and the one that moves the writable folder puts it back by hand. Temporary folders supply
 * the files.
 */
#include "engine/resources/FileUtils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Fixtures.h"

namespace mp {
namespace {

TEST(FileUtilsTest, SearchFoldersAreTriedInOrder) {
    test::SearchPathGuard guard;
    test::TempDir first, second;
    first.write("txt/MatgoPosition.txt", std::string("1.0 2.0\n"));
    second.write("txt/MatgoPosition.txt", std::string("other"));
    second.write("Tip/Tip01.txt", std::string("tip one"));

    FileUtils& files = FileUtils::instance();
    // The first folder is given with a trailing slash, yet the path found below must equal the one
    // built without it.
    files.setSearchPaths({first.path() + "/", second.path()});
    EXPECT_EQ(files.fullPathForFilename("txt/MatgoPosition.txt"), first.file("txt/MatgoPosition.txt"));
    EXPECT_EQ(files.getStringFromFile("txt/MatgoPosition.txt"), "1.0 2.0\n");
    EXPECT_EQ(files.getStringFromFile("Tip/Tip01.txt"), "tip one");
    EXPECT_TRUE(files.isFileExist("Tip/Tip01.txt"));

    // This folder is already second in the list; adding it with true must still bring it to the
    // front.
    files.addSearchPath(second.path(), true);
    EXPECT_EQ(files.getStringFromFile("txt/MatgoPosition.txt"), "other");

    // Absent files and folders are "" and empty, never an error.
    EXPECT_EQ(files.fullPathForFilename("Tip/Tip09.txt"), "");
    EXPECT_EQ(files.getStringFromFile("Tip/Tip09.txt"), "");
    EXPECT_TRUE(files.getDataFromFile("Tip/Tip09.txt").empty());
    // Tip exists as a folder in the second search path, but only files count.
    EXPECT_FALSE(files.isFileExist("Tip"));
    EXPECT_FALSE(files.isFileExist(""));
}

TEST(FileUtilsTest, AbsolutePathsPassThroughAndBytesAreExact) {
    test::TempDir dir;
    // Starts with a zero byte and holds another, so treating the data as a C string would give
    // length 0 instead of 7.
    std::vector<uint8_t> bytes = {0, 1, 2, 0xFF, 0, '\n', 'x'};
    std::string path = dir.write("blob.bin", bytes);
    FileUtils& files = FileUtils::instance();
    EXPECT_EQ(files.fullPathForFilename(path), path);
    EXPECT_EQ(files.getDataFromFile(path), bytes);
    EXPECT_EQ(files.getStringFromFile(path).size(), bytes.size());
    EXPECT_EQ(files.fullPathForFilename(dir.file("absent")), "");
}

TEST(FileUtilsTest, SearchPathListsFromTheEnvironment) {
    struct Case {
        std::string list;
        std::vector<std::string> dirs;
    } cases[] = {
        {"", {}},
        {"/a", {"/a"}},
        {"/a:/b/", {"/a", "/b"}},
        {"::/a::/b:", {"/a", "/b"}},
        {"relative/dir:/abs", {"relative/dir", "/abs"}},
    };
    // Empty pieces between colons are dropped and a trailing slash is cut: "::/a::/b:" gives /a
    // and /b. Relative folders stay as written.
    for (const Case& c : cases) EXPECT_EQ(FileUtils::splitSearchPathList(c.list), c.dirs) << c.list;
    // The test runner sets MOONPINE_ASSETS; its folders lead the search path.
    if (const char* env = std::getenv("MOONPINE_ASSETS")) {
        std::vector<std::string> fromEnv = FileUtils::splitSearchPathList(env);
        std::vector<std::string> current = FileUtils::instance().searchPaths();
        // std::equal reads as many entries from current as fromEnv has, so a shorter list must
        // stop the test first.
        ASSERT_GE(current.size(), fromEnv.size());
        EXPECT_TRUE(std::equal(fromEnv.begin(), fromEnv.end(), current.begin()));
    }
}

TEST(FileUtilsTest, NanumFontsFallBackToTheSystemCopies) {
    test::SearchPathGuard guard;
    test::TempDir empty;
    FileUtils& files = FileUtils::instance();
    // Leaves one empty folder as the whole search path, so no font can come from the assets.
    files.setSearchPaths({empty.path()});
    struct Case {
        const char* asset;
        const char* system;
    } cases[] = {
        {"fonts/NanumGothic.ttf", "/usr/share/fonts/truetype/nanum/NanumGothic.ttf"},
        {"fonts/NanumGothicBold.ttf", "/usr/share/fonts/truetype/nanum/NanumGothicBold.ttf"},
        {"fonts/NanumGothicExtraBold.ttf", "/usr/share/fonts/truetype/nanum/NanumGothicExtraBold.ttf"},
    };
    for (const Case& c : cases) EXPECT_EQ(files.fullPathForFilename(c.asset), c.system) << c.asset;
    // A copy in the asset folders wins.
    std::string own = empty.write("fonts/NanumGothic.ttf", std::string("font bytes"));
    // The same name gave the system path a moment ago, so an earlier answer must not hide a file
    // that has appeared since.
    EXPECT_EQ(files.fullPathForFilename("fonts/NanumGothic.ttf"), own);
    // Only those three names are mapped.
    EXPECT_EQ(files.fullPathForFilename("fonts/NanumMyeongjo.ttf"), "");
}

TEST(FileUtilsTest, WritablePathIsCreatedOnDemand) {
    test::TempDir dir;
    FileUtils& files = FileUtils::instance();
    // The search path guard is not used here, so the old value is kept for the last line. The
    // checks between are EXPECTs, which let the test run on to that line after a failure.
    std::string saved = files.writablePath();
    files.setWritablePath(dir.file("data/moonpine/"));
    EXPECT_EQ(files.writablePath(), dir.file("data/moonpine"));
    struct stat st {};
    // Neither data nor moonpine existed before, so the whole chain of folders has to be created.
    EXPECT_EQ(stat(dir.file("data/moonpine").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    files.setWritablePath(saved);
}

}  // namespace
}  // namespace mp
