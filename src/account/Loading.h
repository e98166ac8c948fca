#pragma once
// The loading screen between the lobby and the table (modes 7 to 10). It unloads the sheet
// set of the previous loading screen, loads its own set asynchronously while a tip and two
// animations show, stays up at least 2 s, and then runs the completion action the root scene
// gave it (exactly once, at the later of "last texture arrived" and "2 s passed").
//
// While it is current it also takes the server's answers to the room requests its completion
// actions send: 20027 (own invitation accepted), 20028 (invitation result), 20004 (join).
#include <functional>
#include <string>
#include <vector>

#include "app/ParentLayer.h"

namespace mp {
class Label;
class Texture;
}  // namespace mp

class CLoading : public CParentLayer {
public:
    static constexpr float MIN_SECONDS = 2.0f;

    // `list`: sheet base names (each is name + ".pvr.ccz" and name + ".plist").
    CLoading(std::vector<std::string> list, std::function<void()> onComplete);

    [[nodiscard]] bool init() override;
    void onEnter() override;
    void OnRecvPacket(_TPacket* packet) override;

    // The texture cache's answer for one requested texture (null when it could not be loaded).
    void Loading(mp::Texture* texture);
    // 2 s after the screen was entered.
    void MinTimer(float dt);
    // Adds the sheets and runs the completion action.
    void Complete();
    // Unloads the set recorded in m_vecReleaseList (the latest loading screen's).
    static void Release();

    // How the textures are requested: the texture cache's asynchronous load unless another
    // loader is installed (a test that decides when each answer arrives). Null restores it.
    using TextureLoader = std::function<void(const std::string& file, std::function<void(mp::Texture*)> done)>;
    static void SetTextureLoader(TextureLoader loader);
    // A texture through that loader (the logo screen's shared sheets go the same way).
    static void RequestTexture(const std::string& file, std::function<void(mp::Texture*)> done);

    // The set the most recent loading screen loaded; lives for the whole run.
    static std::vector<std::string> m_vecReleaseList;

    // Replaces the completion action (before the screen is entered).
    void SetCompleteAction(std::function<void()> onComplete) { m_fnComplete = std::move(onComplete); }
    // The root scene the screen is shown in.
    CMainScene& Scene() const { return MainScene(); }

    int LoadingCount() const { return m_nLoadingCount; }
    bool IsMinTimeElapsed() const { return m_bMinTimeElapsed; }
    bool IsCompleted() const { return m_bCompleted; }
    mp::Label* TipLabel() const { return m_pTip; }

private:
    void OnInviteAccepted();
    void OnInviteResult(_TPacket* packet);
    void OnJoinRoom(_TPacket* packet);

    std::vector<std::string> m_vecLoadList;
    std::function<void()> m_fnComplete;
    bool m_bMinTimeElapsed = false;
    bool m_bCompleted = false;
    int m_nLoadingCount = 0;
    mp::Label* m_pTip = nullptr;
};

// A loading screen for mode 7..10 with that mode's list and completion action.
mp::RefPtr<CParentLayer> CreateLoadingScreen(ENUM_CLIENT_GAME_MODE mode);
