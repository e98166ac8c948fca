#pragma once
// The end-to-end tests played from the lobby: the development server and this process's client
// with the lobby's screens installed, the lobby on screen, looks at the server's database, and
// the steps a player takes there (into the lobby, onto a home page, a button pressed).
#include <cstdint>
#include <optional>
#include <string>

#include "app/MainScene.h"
#include "home/PopupHomePage.h"
#include "lobby/Heart.h"
#include "lobby/LobbyScreens.h"
#include "lobby/MainMenu.h"
#include "server/SqliteStatement.h"
#include "tests/account/EndToEndFixture.h"

namespace lobbytest {

class LobbyEndToEndTest : public accounttest::EndToEndTest {
protected:
    void SetUp() override {
        accounttest::EndToEndTest::SetUp();
        InstallLobbyScreens();
    }
    void TearDown() override {
        CHeart::Release();
        accounttest::EndToEndTest::TearDown();
    }
    CMainMenu* lobby() const { return dynamic_cast<CMainMenu*>(g_MainScene.GetCurLayer()); }
    int64_t demo() const { return server->demoAccount().userId; }
    // The first column of the first row of `sql`, with ?1 bound to `userId` when given;
    // `missing` when there is no row.
    int64_t scalar(const std::string& sql, std::optional<int64_t> userId = std::nullopt, int64_t missing = 0) {
        int64_t value = missing;
        server->accounts().transact([&](devserver::SqliteDatabase& db) {
            devserver::SqliteStatement select(db, sql.c_str());
            if (userId) select.bind(1, *userId);
            if (select.step()) value = select.columnInt(0);
            return true;
        });
        return value;
    }
    // Logs in (typed, or by itself with the saved credentials) and waits for the lobby's channel.
    bool reachLobby() {
        if (!stepUntil([this] { return lobby() != nullptr; }, 6) && !typeLogIn(accounttest::kPassword)) return false;
        return stepUntil([this] { return lobby() && lobby()->currentChannel() >= 0; }, 60);
    }
    // Opens the page of `userId` as the lobby's player icons do, and waits until it shows.
    CPopupHomePage* visit(int64_t userId) {
        _tagNewUserListInfo target{};
        target.m_llUserID = userId;
        lobby()->openHomePage(target);
        CPopupHomePage* page = nullptr;
        const bool shown = stepUntil(
            [&] {
                page = lobby()->homePage();
                return page && page->isVisible() && page->userId() == userId && page->state() != 0;
            },
            30);
        return shown ? page : nullptr;
    }
    // Presses a button once it is on screen (popups open with an animation).
    bool press(const std::string& image, mp::Node* root = nullptr) {
        if (!stepUntil([&] { return harness::buttonOnScreen(image, root); }, 10)) return false;
        stepUntil([] { return false; }, 0.5);  // the opening animation
        if (!harness::pressButton(image, root)) return false;
        stepUntil([] { return false; }, 0.3);
        return true;
    }
};

}  // namespace lobbytest
