#include "shell/jni/JavaCall.h"

#include <mutex>
#include <set>

#include "app/shell/ShellEntries.h"
#include "engine/base/Log.h"
#include "shell/jni/JniEnv.h"

namespace jni {

namespace {

// Room for the class, the arguments and the result of one call.
constexpr jint kCallFrameCapacity = 16;

// One log line per missing method, not one per call (conversions are called many times).
void LogOnce(const std::string& what, const char* why) {
    static std::mutex mutex;
    static std::set<std::string> logged;
    std::lock_guard<std::mutex> lock(mutex);
    if (logged.insert(what + why).second) mp::log("shell: %s %s; the call is skipped", what.c_str(), why);
}

}  // namespace

std::string ShellClassName(const char* pattern) {
    // Every pattern is the package name followed by the class's own part ("%s.moonpine").
    std::string name = pattern;
    if (const size_t at = name.find("%s"); at != std::string::npos) name.replace(at, 2, gPackageName);
    return name;
}

JavaCall::JavaCall(const char* classPattern, const char* name, const char* signature) {
    const std::string className = ShellClassName(classPattern);
    what_ = className + "." + name + signature;
    env_ = CurrentEnv();
    if (!env_) {
        LogOnce(what_, "has no Java VM");
        return;
    }
    if (env_->PushLocalFrame(kCallFrameCapacity) != 0) {
        ClearPendingException(env_);
        LogOnce(what_, "has no room for local references");
        return;
    }
    framePushed_ = true;
    class_ = FindShellClass(env_, className);
    if (!class_) {
        LogOnce(what_, "is missing (no class)");
        return;
    }
    method_ = env_->GetStaticMethodID(class_, name, signature);
    if (!method_) {
        ClearPendingException(env_);
        LogOnce(what_, "is missing");
    }
}

JavaCall::~JavaCall() {
    if (!framePushed_) return;
    if (class_) env_->DeleteLocalRef(class_);
    env_->PopLocalFrame(nullptr);
}

bool JavaCall::returned() {
    if (!ClearPendingException(env_)) return true;
    mp::log("shell: %s threw; cleared, the call counts as missing", what_.c_str());
    return false;
}

}  // namespace jni
