/*
 * Turns calls from the phone's shell into closures that run on the main thread, where they reach
 * the scene, contacts, pictures and offer wall. The Post functions share one helper, which queues
 * the work and tells the observer before running it. Data flows the other way only through the
 * user id, which ShellFrameStep publishes in an atomic and ShellUserIdText reads.
 */
#include "app/shell/ShellEntries.h"

#include <atomic>

#include "app/GameMode.h"
#include "app/MainScene.h"
#include "app/Notify.h"
#include "app/ParentLayer.h"
#include "app/ServerRequests.h"
#include "app/UserRecord.h"
#include "app/shell/Contact.h"
#include "app/shell/OfferWall.h"
#include "app/shell/PictureRequest.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "net/NetGlobals.h"

const char* const gPackageName = "com.orvana.moonpine";

namespace {

InviteGameHandler g_inviteGameHandler;
ShellEntryObserver g_shellEntryObserver;
// The user id as the main thread last saw it, for the shell's threads.
std::atomic<int64_t> g_llPublishedUserId{0};

// The entry name is captured as a pointer, not copied, so it must outlive the queued work; the
// callers here pass string literals.
void Post(const char* entry, std::function<void()> body) {
    mp::runOnMainThread([entry, body = std::move(body)] {
        if (g_shellEntryObserver) g_shellEntryObserver(entry);
        body();
    });
}

void CloseGameConnectionAtTable() {
    // The toast appears on any screen; only the closing below depends on being at the table.
    CNotify::ViewToast(CLOSE_GAME_CONNECTION_TOAST, SHELL_TOAST_SECONDS);
    const CParentLayer* screen = g_MainScene.GetCurLayer();
    if (screen && screen->GetCurrentGameMode() == GAME_MODE_TABLE) g_GameServerSocket.Close();
}

void InviteGame(const ShellInvitation& invitation) {
    // Checked when the queued work runs, not when the shell calls, so a handler installed in
    // between still gets the invitation.
    if (!g_inviteGameHandler) {
        mp::log("push invitation from user %lld dropped: no lobby takes it",
                static_cast<long long>(invitation.inviterId));
        return;
    }
    g_inviteGameHandler(invitation);
}

}  // namespace

void SetInviteGameHandler(InviteGameHandler handler) { g_inviteGameHandler = std::move(handler); }

int64_t JoinIdHalves(int32_t high, int32_t low) {
    // Each half becomes unsigned before widening. Otherwise a negative low half would sign-extend
    // and overwrite the high one: high 1 and low -1 must give 8589934591, not -1.
    const uint64_t bits = (static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | static_cast<uint32_t>(low);
    return static_cast<int64_t>(bits);
}

void PostMessageBoxEnd() {
    Post("nativeOnMessageBoxEnd", [] { g_MainScene.QuitMessageBox(); });
}

void PostMessageBoxResult(int button) {
    Post("nativeOnMessageBoxResult", [button] { g_MainScene.QuitResult(button); });
}

void PostInviteGame(ShellInvitation invitation) {
    Post("InviteGame", [invitation = std::move(invitation)] { InviteGame(invitation); });
}

void PostCloseGameServerSocket() { Post("CloseGameServerSocket", CloseGameConnectionAtTable); }

void PostNotInstallationKakaoTalk() {
    Post("NotInstallationKakaoTalk", [] { CNotify::ViewToast(NO_KAKAOTALK_TOAST, SHELL_TOAST_SECONDS); });
}

void PostContact(std::string number, std::string name) {
    Post("ContactCallBack", [number = std::move(number), name = std::move(name)] {
        // The month is read when the entry is handled on the main thread, and AddContact compares
        // it with the month stored for the number.
        CContact::AddContact(number, name, CurrentLocalMonth());
    });
}

void PostContactsComplete() {
    Post("CompleteCallBack", [] { CContact::CompleteContacts(); });
}

void PostPhotoData(int handle, std::vector<uint8_t> picture) {
    Post("PhotoDataCallBack", [handle, picture = std::move(picture)] { DeliverPicture(handle, picture); });
}

void PostPhotoRefused(int handle, size_t bytes) {
    // Uses the same entry name as PostPhotoData, so an observer cannot tell a refusal from a
    // delivery by name.
    Post("PhotoDataCallBack", [handle, bytes] { RefusePicture(handle, bytes); });
}

void PostCertifyNum(std::string number) {
    // Registration uses the number the phone reports; the certification number is not used
    // (and never logged).
    number.assign(number.size(), '\0');
    // The closure captures nothing, so the number never enters the main-thread queue.
    Post("setCertifyNum", [] { mp::log("certification number received; registration does not use it"); });
}

void PostUserDataRefresh() {
    Post("UserDataRefresh", [] { UserDataRefresh(); });
}

void PostOfferWallPoints(int points) {
    Post("CallbackPoint", [points] { OnOfferWallPoints(points); });
}

// Gives 0 until the first ShellFrameStep with a known id, and can lag behind a log-in until the
// next step.
std::string ShellUserIdText() { return std::to_string(static_cast<long long>(g_llPublishedUserId.load())); }

void ShellFrameStep() {
    g_llPublishedUserId.store(g_STR_MyInfo.m_llUserID);
    // Rewards reported before the log-in leave here, in the first frame that sees a nonzero user
    // id; with none waiting the call returns at once.
    SendWaitingOfferWallClaims();
}

void SetShellEntryObserver(ShellEntryObserver observer) { g_shellEntryObserver = std::move(observer); }
