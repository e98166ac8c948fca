/*
 * Turns client requests into calls of static Java methods and brings results back as C++ values. A
 * JavaCall on the stack looks the method up and opens a frame for local references; when the
 * lookup fails, the function gives up with nullopt, false or nothing done. Object arguments are
 * then built, the method is invoked, and returned() is asked before a result is read, because it
 * also clears what Java threw. Arguments declared after the JavaCall are destroyed before it, so
 * their references are deleted while its frame is still open.
 */
#include "shell/jni/JniBridge.h"

#include "shell/jni/JavaCall.h"
#include "shell/jni/JniText.h"

using jni::JavaCall;

namespace {

// The signature takes part in the lookup, so a Java method of the same name with parameters or a
// result is not found and nothing is called.
void CallVoid(const char* pattern, const char* name) {
    JavaCall call(pattern, name, "()V");
    if (!call) return;
    call.env()->CallStaticVoidMethod(call.cls(), call.method());
    // The answer is not needed, but the check is: an exception left pending would make most later
    // JNI calls on this thread illegal.
    call.returned();
}

// A nullopt has three causes the caller cannot tell apart: the method was not found, it threw, or
// it returned null, which JavaStringUtf8 passes on as nullopt.
std::optional<std::string> CallString(const char* pattern, const char* name) {
    JavaCall call(pattern, name, "()Ljava/lang/String;");
    if (!call) return std::nullopt;
    auto* text = static_cast<jstring>(call.env()->CallStaticObjectMethod(call.cls(), call.method()));
    if (!call.returned()) return std::nullopt;
    std::optional<std::string> value = jni::JavaStringUtf8(call.env(), text);
    if (text) call.env()->DeleteLocalRef(text);
    return value;
}

// A Java string argument of a call, deleted with the call's scope.
struct StringArg {
    StringArg(JNIEnv* e, std::string_view utf8) : env(e), value(jni::NewJavaString(e, utf8)) {}
    ~StringArg() {
        if (value) env->DeleteLocalRef(value);
    }
    JNIEnv* env;
    // Null when the string could not be created. The functions below test it before the call,
    // since Java would otherwise receive a null argument.
    jstring value;
};

// The byte[] counterpart of StringArg, with the same rule: declare it after the JavaCall whose
// environment it uses.
struct BytesArg {
    BytesArg(JNIEnv* e, std::string_view bytes) : env(e), value(jni::NewJavaBytes(e, bytes)) {}
    ~BytesArg() {
        if (value) env->DeleteLocalRef(value);
    }
    JNIEnv* env;
    jbyteArray value;
};

}  // namespace

void CJniBridge::init() { CallVoid(jni::kMainClass, "init"); }
void CJniBridge::registerGSM() { CallVoid(jni::kPushClass, "registerGSM"); }
void CJniBridge::analyticsInit() { CallVoid(jni::kAnalyticsClass, "Init"); }

std::optional<int> CJniBridge::getStore() {
    JavaCall call(jni::kStoreClass, "getStore", "()I");
    if (!call) return std::nullopt;
    const jint store = call.env()->CallStaticIntMethod(call.cls(), call.method());
    // After an exception the number means nothing, so it is dropped. A 0 that came back normally
    // is a real value and differs from nullopt.
    if (!call.returned()) return std::nullopt;
    return store;
}

std::optional<std::string> CJniBridge::getAppVersion() { return CallString(jni::kMainClass, "getAppVersion"); }
std::optional<std::string> CJniBridge::getPhoneNum() { return CallString(jni::kMainClass, "getPhoneNum"); }
std::optional<std::string> CJniBridge::getModel() { return CallString(jni::kMainClass, "getModel"); }
std::optional<std::string> CJniBridge::getGDMID() { return CallString(jni::kPushClass, "getGDMID"); }

// The source goes over as raw bytes because it is not UTF-8 yet; Java decodes it and the resulting
// string is read back as UTF-8.
bool CJniBridge::EUCKRToUTF8(std::string_view euckr, std::string& out) {
    JavaCall call(jni::kMainClass, "EUCKRToUTF8", "([B)Ljava/lang/String;");
    if (!call) return false;
    BytesArg bytes(call.env(), euckr);
    if (!bytes.value) return false;
    auto* text = static_cast<jstring>(call.env()->CallStaticObjectMethod(call.cls(), call.method(), bytes.value));
    if (!call.returned()) return false;
    std::optional<std::string> utf8 = jni::JavaStringUtf8(call.env(), text);
    if (text) call.env()->DeleteLocalRef(text);
    if (!utf8) return false;
    // The only write to out, made after every step has succeeded, so a false result leaves the
    // caller's text as it was.
    out = std::move(*utf8);
    return true;
}

// The reverse trip: a Java string goes in and a byte[] comes back. As above, out changes only on
// success.
bool CJniBridge::UTF8ToEUCKR(std::string_view utf8, std::string& out) {
    JavaCall call(jni::kMainClass, "UTF8ToEUCKR", "(Ljava/lang/String;)[B");
    if (!call) return false;
    StringArg text(call.env(), utf8);
    if (!text.value) return false;
    auto* bytes = static_cast<jbyteArray>(call.env()->CallStaticObjectMethod(call.cls(), call.method(), text.value));
    if (!call.returned()) return false;
    std::optional<std::string> euckr = jni::JavaEucKrBytes(call.env(), bytes);
    if (bytes) call.env()->DeleteLocalRef(bytes);
    if (!euckr) return false;
    out = std::move(*euckr);
    return true;
}

void CJniBridge::appUpdate() { CallVoid(jni::kMainClass, "appUpdate"); }

void CJniBridge::openURL(const std::string& url) {
    JavaCall call(jni::kMainClass, "openURL", "(Ljava/lang/String;)V");
    if (!call) return;
    StringArg link(call.env(), url);
    if (!link.value) return;
    call.env()->CallStaticVoidMethod(call.cls(), call.method(), link.value);
    call.returned();
}

void CJniBridge::sendEMail() { CallVoid(jni::kMainClass, "sendEMail"); }
void CJniBridge::openTNK() { CallVoid(jni::kMainClass, "openTNK"); }

void CJniBridge::getPicture(int tool, bool kind, int completionHandle) {
    JavaCall call(jni::kMainClass, "getPicture", "(IZI)V");
    if (!call) return;
    // Variadic JNI calls neither check nor convert their arguments, so these must match "(IZI)V"
    // in order and type.
    call.env()->CallStaticVoidMethod(call.cls(), call.method(), static_cast<jint>(tool),
                                     static_cast<jboolean>(kind ? JNI_TRUE : JNI_FALSE),
                                     static_cast<jint>(completionHandle));
    call.returned();
}

void CJniBridge::getContacts() { CallVoid(jni::kMainClass, "getContacts"); }
void CJniBridge::recvInviteGame() { CallVoid(jni::kMainClass, "recvInviteGame"); }

void CJniBridge::sendSMS(const std::string& number, std::string_view euckrText) {
    JavaCall call(jni::kMainClass, "sendSMS", "(Ljava/lang/String;[B)V");
    if (!call) return;
    // The number travels as a Java string and the message as EUC-KR bytes. Both are built before
    // the test; if one fails, the other is still released by its destructor.
    StringArg to(call.env(), number);
    BytesArg text(call.env(), euckrText);
    if (!to.value || !text.value) return;
    call.env()->CallStaticVoidMethod(call.cls(), call.method(), to.value, text.value);
    call.returned();
}

void CJniBridge::kakaolink(std::string_view euckrText) {
    JavaCall call(jni::kMainClass, "kakaolink", "([B)V");
    if (!call) return;
    BytesArg text(call.env(), euckrText);
    if (!text.value) return;
    call.env()->CallStaticVoidMethod(call.cls(), call.method(), text.value);
    call.returned();
}

void CJniBridge::Vibrate(int milliseconds) {
    JavaCall call(jni::kMainClass, "Vibrate", "(I)V");
    if (!call) return;
    call.env()->CallStaticVoidMethod(call.cls(), call.method(), static_cast<jint>(milliseconds));
    call.returned();
}

void CJniBridge::setUserID(long long userId) {
    JavaCall call(jni::kAnalyticsClass, "setUserID", "(J)V");
    if (!call) return;
    // "J" is a 64-bit Java long, so the id crosses in one piece.
    call.env()->CallStaticVoidMethod(call.cls(), call.method(), static_cast<jlong>(userId));
    call.returned();
}

void CJniBridge::logEvent(const char* category, const char* action, const char* label) {
    JavaCall call(jni::kAnalyticsClass, "logEvent", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V");
    if (!call) return;
    // A null pointer cannot become a string_view, so it is sent as an empty string: an event
    // without a label reaches Java with "" as its third argument.
    StringArg c(call.env(), category ? category : "");
    StringArg a(call.env(), action ? action : "");
    StringArg l(call.env(), label ? label : "");
    if (!c.value || !a.value || !l.value) return;
    call.env()->CallStaticVoidMethod(call.cls(), call.method(), c.value, a.value, l.value);
    call.returned();
}

// The shell shows its exit question itself and reports through the message-box entry points.
void CJniBridge::showExitQuestion() {}
