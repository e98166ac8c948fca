// The native entry points the Java shell calls, named after their Java classes. Each converts
// its arguments on the caller's thread and hands the work to the main thread
// (app/shell/ShellEntries.h); only getUserID answers at once.
#include <jni.h>

#include <vector>

#include "app/shell/PictureRequest.h"
#include "app/shell/ShellEntries.h"
#include "app/shell/Utf16Text.h"
#include "shell/jni/JniEnv.h"
#include "shell/jni/JniText.h"

namespace {

// Bounds of what the entries take from Java: the phone book's fields are cut further by the
// contact list, the nickname fits the invitation record's 32 bytes.
constexpr size_t kMaxNumberUnits = 64;
constexpr size_t kMaxNameUnits = 256;
constexpr size_t kNicknameBytes = 31;

std::string Text(JNIEnv* env, jstring text, size_t maxUnits) {
    return jni::JavaStringUtf8(env, text, maxUnits).value_or(std::string());
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_orvana_Moonpine_Moonpine_nativeOnMessageBoxEnd(JNIEnv*, jobject) {
    PostMessageBoxEnd();
}

JNIEXPORT void JNICALL Java_com_orvana_Moonpine_Moonpine_nativeOnMessageBoxResult(JNIEnv*, jobject, jint button) {
    PostMessageBoxResult(button);
}

JNIEXPORT void JNICALL Java_com_orvana_moonpine_moonpine_InviteGame(JNIEnv* env, jobject, jint inviterHigh,
                                                                    jint inviterLow, jint invitedHigh, jint invitedLow,
                                                                    jint channelId, jstring nickname) {
    ShellInvitation invitation;
    invitation.inviterId = JoinIdHalves(inviterHigh, inviterLow);
    invitation.invitedId = JoinIdHalves(invitedHigh, invitedLow);
    invitation.channelId = channelId;
    invitation.nickname = Text(env, nickname, kMaxNameUnits);
    invitation.nickname.resize(Utf8WholePrefix(invitation.nickname, kNicknameBytes));
    PostInviteGame(std::move(invitation));
}

JNIEXPORT void JNICALL Java_com_orvana_moonpine_moonpine_CloseGameServerSocket(JNIEnv*, jobject) {
    PostCloseGameServerSocket();
}

JNIEXPORT void JNICALL Java_com_orvana_moonpine_moonpine_NotInstallationKakaoTalk(JNIEnv*, jobject) {
    PostNotInstallationKakaoTalk();
}

JNIEXPORT void JNICALL Java_com_orvana_moonpine_Contacts_ContactCallBack(JNIEnv* env, jobject, jstring number,
                                                                         jstring name) {
    PostContact(Text(env, number, kMaxNumberUnits), Text(env, name, kMaxNameUnits));
}

JNIEXPORT void JNICALL Java_com_orvana_moonpine_Contacts_CompleteCallBack(JNIEnv*, jobject) { PostContactsComplete(); }

JNIEXPORT void JNICALL Java_com_orvana_moonpine_Picture_PhotoDataCallBack(JNIEnv* env, jobject, jbyteArray picture,
                                                                          jint handle) {
    if (!picture) {
        PostPhotoRefused(handle, 0);
        return;
    }
    const jsize length = env->GetArrayLength(picture);
    const size_t bytes = length < 0 ? 0 : static_cast<size_t>(length);
    if (PictureTooLarge(bytes)) {
        PostPhotoRefused(handle, bytes);
        return;
    }
    // The bytes are copied here: the array belongs to the shell and may be gone by the time
    // the main thread runs.
    std::vector<uint8_t> copy(bytes);
    if (bytes > 0) env->GetByteArrayRegion(picture, 0, length, reinterpret_cast<jbyte*>(copy.data()));
    if (jni::ClearPendingException(env)) copy.clear();
    PostPhotoData(handle, std::move(copy));
}

JNIEXPORT void JNICALL Java_com_orvana_moonpine_SMSReceiver_setCertifyNum(JNIEnv* env, jobject, jstring number) {
    PostCertifyNum(Text(env, number, kMaxNumberUnits));
}

JNIEXPORT jstring JNICALL Java_com_orvana_moonpine_UserData_getUserID(JNIEnv* env, jobject) {
    return jni::NewJavaString(env, ShellUserIdText());
}

JNIEXPORT void JNICALL Java_com_orvana_moonpine_UserData_UserDataRefresh(JNIEnv*, jobject) { PostUserDataRefresh(); }

JNIEXPORT void JNICALL Java_com_orvana_moonpine_TNKActivity_CallbackPoint(JNIEnv*, jobject, jint points) {
    PostOfferWallPoints(points);
}

}  // extern "C"
