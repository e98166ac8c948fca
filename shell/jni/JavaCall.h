#pragma once
// One call of a static method of the shell, looked up by class, name and signature each time.
// The class name comes from its pattern and the package name ("%s.moonpine" ->
// "com.orvana.moonpine.moonpine"). A missing class or method is a call that did not happen:
// the exception it left is cleared, one log line says so (once per method), and the caller
// keeps its default. So is a method that throws. The local references of the call live in
// their own frame, released when the call ends.
#include <jni.h>

#include <string>

namespace jni {

// Class patterns of the shell.
constexpr const char* kMainClass = "%s.moonpine";
constexpr const char* kPushClass = "%s.GCM.GCMCommonData";
constexpr const char* kAnalyticsClass = "%s.Flurry";
constexpr const char* kStoreClass = "%s.Store";

// The dotted class name of a pattern.
std::string ShellClassName(const char* pattern);

class JavaCall {
public:
    JavaCall(const char* classPattern, const char* name, const char* signature);
    ~JavaCall();
    JavaCall(const JavaCall&) = delete;
    JavaCall& operator=(const JavaCall&) = delete;

    // Whether the method was found (the call may be made).
    explicit operator bool() const { return method_ != nullptr; }
    JNIEnv* env() const { return env_; }
    jclass cls() const { return class_; }
    jmethodID method() const { return method_; }

    // After the call: true when it returned normally; a thrown exception is cleared and
    // logged, and the call counts as missing.
    bool returned();

private:
    JNIEnv* env_ = nullptr;
    jclass class_ = nullptr;
    jmethodID method_ = nullptr;
    bool framePushed_ = false;
    std::string what_;
};

}  // namespace jni
