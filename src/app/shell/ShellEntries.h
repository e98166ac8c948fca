#pragma once
// What the phone's shell may ask of the client, as plain functions, whatever calls them (the
// JNI entry points of shell/jni, the desktop program, tests).
//
// The shell calls on its own threads. Every Post... function below may be called from any
// thread: it copies its arguments and hands the work to the main thread (runOnMainThread),
// which runs it before its next frame; nothing of the client is touched on the caller's
// thread. Work posted before the client started waits in the main-thread queue.
// ShellUserIdText is the one exception: it answers at once from a published copy.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The application package; the shell's class names are built from it.
extern const char* const gPackageName;

// A push invitation as the shell delivers it: the nickname is already UTF-8, the channel is
// the channel id of the wire (not yet an index).
struct ShellInvitation {
    int64_t inviterId = 0;
    int64_t invitedId = 0;
    int32_t channelId = 0;
    std::string nickname;
};
// The lobby installs the handler of push invitations; without one an invitation is logged
// and dropped. Called on the main thread.
using InviteGameHandler = std::function<void(const ShellInvitation& invitation)>;
void SetInviteGameHandler(InviteGameHandler handler);

// An invitation id as the shell passes it: two ints, the high and the low 32 bits.
int64_t JoinIdHalves(int32_t high, int32_t low);

// The toasts of two entry points.
constexpr const char* CLOSE_GAME_CONNECTION_TOAST = "테스트";
constexpr const char* NO_KAKAOTALK_TOAST = "카카오톡이 설치되어 있지 않습니다!";
constexpr float SHELL_TOAST_SECONDS = 3.0f;

// The entry points, in the order of the shell's classes.
void PostMessageBoxEnd();               // the exit question is on screen
void PostMessageBoxResult(int button);  // its answer; 0 ends the app
void PostInviteGame(ShellInvitation invitation);
void PostCloseGameServerSocket();     // toast "테스트"; closes the game connection at the table
void PostNotInstallationKakaoTalk();  // toast that KakaoTalk is missing
void PostContact(std::string number, std::string name);
void PostContactsComplete();
void PostPhotoData(int handle, std::vector<uint8_t> picture);
void PostPhotoRefused(int handle, size_t bytes);  // a picture too large to take
void PostCertifyNum(std::string number);          // accepted and dropped: no certification step
void PostUserDataRefresh();
void PostOfferWallPoints(int points);

// The own user id as a decimal text ("%lld"), from any thread.
std::string ShellUserIdText();
// Publishes the user id for ShellUserIdText and sends offer-wall rewards that waited for the
// log-in. The root scene calls it every frame (main thread).
void ShellFrameStep();

// Tests: called on the main thread with the entry's name just before each posted body runs.
using ShellEntryObserver = std::function<void(const char* entry)>;
void SetShellEntryObserver(ShellEntryObserver observer);
