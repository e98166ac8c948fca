#pragma once
// The Java VM the library was loaded into, and the environment of the calling thread.
//
// A thread the VM started (the shell's threads, the main thread on the phone) has its own
// environment. A native thread (the sound preload, for example) is attached the first time it
// needs one, under its own thread name, and detached when it ends; it is never attached twice.
#include <jni.h>

#include <string>

namespace jni {

// From JNI_OnLoad: keeps the VM and the class loader that loaded the shell's main class (a
// native thread's own lookups only see the system's classes).
void SetJavaVM(JavaVM* vm, JNIEnv* env);
JavaVM* GetJavaVM();

// The calling thread's environment (attaching a native thread); null without a VM or when the
// VM refused to attach.
JNIEnv* CurrentEnv();

// Clears a pending exception; true when there was one.
bool ClearPendingException(JNIEnv* env);

// A class of the shell by its dotted name ("com.orvana.moonpine.moonpine"), as a local
// reference, or null (nothing pending) when it does not exist.
jclass FindShellClass(JNIEnv* env, const std::string& dottedName);

// Deletes a local reference when it goes out of scope.
class LocalRef {
public:
    LocalRef(JNIEnv* env, jobject object) : env_(env), object_(object) {}
    ~LocalRef() {
        if (object_) env_->DeleteLocalRef(object_);
    }
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;
    jobject get() const { return object_; }

private:
    JNIEnv* env_;
    jobject object_;
};

}  // namespace jni
