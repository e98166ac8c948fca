// The texture cache's bookkeeping across the loading screens, with the whole placeholder pack:
// after each loading the cache holds the logo's shared sheets and exactly the new set, at two
// bytes a pixel when pixels are kept and none headless; the previous set leaves no texture and
// no sprite frame behind, and twenty lobby -> table -> lobby round trips end where the first
// lobby visit stood.
#include <set>

#include "account/Loading.h"
#include "account/Logo.h"
#include "app/LoadingCompletion.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "tests/account/AccountFixture.h"

namespace {

struct CacheState {
    size_t textures = 0;
    size_t bytes = 0;
    size_t frames = 0;
    bool operator==(const CacheState& other) const {
        return textures == other.textures && bytes == other.bytes && frames == other.frames;
    }
};

std::ostream& operator<<(std::ostream& out, const CacheState& state) {
    return out << state.textures << " textures, " << state.bytes << " bytes, " << state.frames << " frames";
}

CacheState Now() {
    return {mp::TextureCache::instance().count(), mp::TextureCache::instance().memoryBytes(),
            mp::SpriteFrameCache::instance().count()};
}

class MemoryBudgetTest : public accounttest::AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        mp::TextureCache& cache = mp::TextureCache::instance();
        cache.removeAll();
        mp::SpriteFrameCache::instance().removeAll();
        cache.setDefaultPixelFormat(mp::PixelFormat::RGBA4444);
        // The loading screens with the real sets, and completions that change nothing.
        for (ENUM_CLIENT_GAME_MODE mode : {GAME_MODE_LOADING_LOBBY, GAME_MODE_LOADING_QUICK_JOIN}) {
            SetScreenBuilder(mode, [](ENUM_CLIENT_GAME_MODE built) {
                return mp::RefPtr<CParentLayer>(mp::makeRef<CLoading>(LoadingResourceList(built), [] {}));
            });
        }
        loadSharedSheets();
    }
    // As the logo screen loads them, into empty caches.
    void loadSharedSheets() {
        mp::SpriteFrameCache::instance().removeAll();
        mp::TextureCache::instance().removeAll();
        for (const char* sheet : CLogo::SHARED_SHEETS) mp::SpriteFrameCache::instance().addSpriteFramesWithFile(sheet);
        shared = Now();
        ASSERT_EQ(shared.textures, CLogo::SHARED_SHEETS.size());
    }
    void TearDown() override {
        mp::TextureCache::instance().setKeepPixels(false);
        mp::TextureCache::instance().setDefaultPixelFormat(mp::PixelFormat::RGBA8888);
        AccountTest::TearDown();
        mp::SpriteFrameCache::instance().removeAll();
        mp::TextureCache::instance().removeAll();
    }

    // Shows the loading screen of `mode` until its sheets are loaded and cut.
    void load(ENUM_CLIENT_GAME_MODE mode) {
        g_MainScene.ChangeGameMode(mode);
        step();
        auto* loading = dynamic_cast<CLoading*>(g_MainScene.GetCurLayer());
        ASSERT_NE(loading, nullptr);
        ASSERT_TRUE(apptest::WaitUntil([] {
            mp::MainThreadQueue::instance().drain();
            return mp::TextureCache::instance().pendingAsyncLoads() == 0;
        }));
        stepSeconds(2.1);
        ASSERT_TRUE(loading->IsCompleted());
    }

    // The textures of a set: each in the cache, or (`present` false) none of them.
    static size_t SetBytes(const std::vector<std::string>& set, bool present) {
        size_t bytes = 0;
        for (const std::string& name : set) {
            mp::Texture* texture = mp::TextureCache::instance().getTextureForKey(name + ".pvr.ccz");
            if (!present) {
                EXPECT_EQ(texture, nullptr) << name << " of the released set";
                continue;
            }
            EXPECT_NE(texture, nullptr) << name;
            if (texture) bytes += static_cast<size_t>(texture->pixelsWide() * texture->pixelsHigh()) * 2;
        }
        return bytes;
    }

    CacheState shared;
};

TEST_F(MemoryBudgetTest, EachLoadingHoldsTheSharedSheetsAndExactlyItsOwnSetAtTwoBytesAPixel) {
    mp::TextureCache::instance().setKeepPixels(true);  // as a renderer that reads them would
    loadSharedSheets();
    const std::vector<std::string>& lobby = LobbyResourceList();
    const std::vector<std::string>& table = TableResourceList();
    std::vector<std::string> sharedSet;
    for (const std::string sheet : CLogo::SHARED_SHEETS) sharedSet.push_back(sheet.substr(0, sheet.size() - 6));
    EXPECT_EQ(shared.bytes, SetBytes(sharedSet, true)) << "the shared sheets are kept at 16 bits";

    std::set<std::string> distinctLobby(lobby.begin(), lobby.end());
    load(GAME_MODE_LOADING_LOBBY);
    const CacheState firstLobby = Now();
    EXPECT_EQ(firstLobby.textures, shared.textures + distinctLobby.size());
    EXPECT_EQ(firstLobby.bytes, shared.bytes + SetBytes(lobby, true));
    SetBytes(table, false);

    std::set<std::string> distinctTable(table.begin(), table.end());
    load(GAME_MODE_LOADING_QUICK_JOIN);
    const CacheState firstTable = Now();
    EXPECT_EQ(firstTable.textures, shared.textures + distinctTable.size());
    EXPECT_EQ(firstTable.bytes, shared.bytes + SetBytes(table, true));
    SetBytes(lobby, false);

    for (int trip = 1; trip < 20; ++trip) {
        load(GAME_MODE_LOADING_LOBBY);
        EXPECT_EQ(Now(), firstLobby) << "lobby visit " << trip + 1;
        load(GAME_MODE_LOADING_QUICK_JOIN);
        EXPECT_EQ(Now(), firstTable) << "table visit " << trip + 1;
    }
    load(GAME_MODE_LOADING_LOBBY);
    SetBytes(table, false);
    EXPECT_EQ(Now(), firstLobby);
}

TEST_F(MemoryBudgetTest, HeadlessTheSetsKeepOnlyTheirSizes) {
    EXPECT_EQ(shared.bytes, 0u);
    load(GAME_MODE_LOADING_LOBBY);
    EXPECT_EQ(mp::TextureCache::instance().memoryBytes(), 0u);
    mp::Texture* sheet = mp::TextureCache::instance().getTextureForKey("MainMenu_Top.pvr.ccz");
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->hasPixelsInMemory());
    EXPECT_GT(sheet->pixelsWide(), 0);
    EXPECT_EQ(sheet->rgba().size(), static_cast<size_t>(sheet->pixelsWide() * sheet->pixelsHigh()) * 4)
        << "a screenshot decodes them again";
}

}  // namespace
