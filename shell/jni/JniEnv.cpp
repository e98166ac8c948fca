/*
 * Gives any thread a usable JNI environment and finds the shell's classes from it. SetJavaVM must
 * run first: it stores the VM and, where it can, a class loader with its loadClass method.
 * CurrentEnv then returns the thread's environment, attaching the thread if necessary, and a
 * thread-local object undoes that attachment when the thread ends. FindShellClass tries the
 * ordinary lookup before the stored loader.
 */
#include "shell/jni/JniEnv.h"

#include <pthread.h>

#include <atomic>

#include "app/shell/Utf16Text.h"
#include "engine/base/Log.h"

namespace jni {

namespace {

std::atomic<JavaVM*> g_pVM{nullptr};
jobject g_classLoader = nullptr;  // global reference, set once at load
jmethodID g_loadClass = nullptr;

// Detaches the thread it belongs to when that thread ends, if this library attached it.
struct AttachedThread {
    JavaVM* vm = nullptr;
    ~AttachedThread() {
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local AttachedThread t_attached;

// A jclass is itself a java.lang.Class object, so its own class supplies getClassLoader. The
// loader returned is a local reference the caller must delete.
jobject LoaderOfClass(JNIEnv* env, jclass cls) {
    LocalRef classClass(env, env->GetObjectClass(cls));
    jmethodID getClassLoader =
        env->GetMethodID(static_cast<jclass>(classClass.get()), "getClassLoader", "()Ljava/lang/ClassLoader;");
    if (!getClassLoader || ClearPendingException(env)) return nullptr;
    jobject loader = env->CallObjectMethod(cls, getClassLoader);
    if (ClearPendingException(env)) return nullptr;
    return loader;
}

// The fallback when the main class gives no loader: the one set on the current thread.
jobject ContextLoader(JNIEnv* env) {
    LocalRef threadClass(env, env->FindClass("java/lang/Thread"));
    if (!threadClass.get()) {
        ClearPendingException(env);
        return nullptr;
    }
    auto* cls = static_cast<jclass>(threadClass.get());
    jmethodID current = env->GetStaticMethodID(cls, "currentThread", "()Ljava/lang/Thread;");
    jmethodID getLoader = env->GetMethodID(cls, "getContextClassLoader", "()Ljava/lang/ClassLoader;");
    if (!current || !getLoader || ClearPendingException(env)) return nullptr;
    LocalRef thread(env, env->CallStaticObjectMethod(cls, current));
    if (ClearPendingException(env) || !thread.get()) return nullptr;
    jobject loader = env->CallObjectMethod(thread.get(), getLoader);
    if (ClearPendingException(env)) return nullptr;
    return loader;
}

}  // namespace

void SetJavaVM(JavaVM* vm, JNIEnv* env) {
    g_pVM = vm;
    // A repeated call updates the VM but keeps the first loader, so its global reference is not
    // replaced and leaked.
    if (g_classLoader) return;
    jobject loader = nullptr;
    if (LocalRef mainClass(env, env->FindClass("com/orvana/moonpine/moonpine")); mainClass.get()) {
        loader = LoaderOfClass(env, static_cast<jclass>(mainClass.get()));
    } else {
        ClearPendingException(env);
    }
    if (!loader) loader = ContextLoader(env);
    if (!loader) return;
    LocalRef loaderClass(env, env->FindClass("java/lang/ClassLoader"));
    if (loaderClass.get())
        g_loadClass = env->GetMethodID(static_cast<jclass>(loaderClass.get()), "loadClass",
                                       "(Ljava/lang/String;)Ljava/lang/Class;");
    ClearPendingException(env);
    // The local reference ends with the native call that made it, so a global one is kept. It is
    // stored only once loadClass is known: a non-null g_classLoader therefore means g_loadClass
    // can be used too.
    if (g_loadClass) g_classLoader = env->NewGlobalRef(loader);
    env->DeleteLocalRef(loader);
}

JavaVM* GetJavaVM() { return g_pVM.load(); }

JNIEnv* CurrentEnv() {
    JavaVM* vm = g_pVM.load();
    if (!vm) return nullptr;
    void* env = nullptr;
    const jint state = vm->GetEnv(&env, JNI_VERSION_1_4);
    if (state == JNI_OK) return static_cast<JNIEnv*>(env);
    // Only a detached thread can be helped by attaching; another failure, such as an unsupported
    // JNI version, gives null.
    if (state != JNI_EDETACHED) return nullptr;
    char name[16] = "native";
    pthread_getname_np(pthread_self(), name, sizeof name);
    JavaVMAttachArgs args{JNI_VERSION_1_4, name, nullptr};
    JNIEnv* attached = nullptr;
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&attached), &args) != JNI_OK) {
        mp::log("jni: thread %s could not be attached to the VM", name);
        return nullptr;
    }
    // Set only for threads attached here, so a thread the VM started is not detached by us. Later
    // calls on this thread get JNI_OK above and do not attach again.
    t_attached.vm = vm;
    return attached;
}

bool ClearPendingException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

jclass FindShellClass(JNIEnv* env, const std::string& dottedName) {
    std::string slashed = dottedName;
    // FindClass wants slashes, "com/orvana/moonpine/moonpine", while loadClass below wants the
    // dotted name, so both forms are kept.
    for (char& c : slashed)
        if (c == '.') c = '/';
    if (jclass found = env->FindClass(slashed.c_str())) return found;
    ClearPendingException(env);
    // A native thread's FindClass sees only the system's classes: ask the shell's loader.
    if (!g_classLoader) return nullptr;
    const std::u16string name = Utf8ToUtf16(dottedName);
    LocalRef javaName(env,
                      env->NewString(reinterpret_cast<const jchar*>(name.data()), static_cast<jsize>(name.size())));
    if (!javaName.get()) {
        ClearPendingException(env);
        return nullptr;
    }
    jobject found = env->CallObjectMethod(g_classLoader, g_loadClass, javaName.get());
    // loadClass reports an unknown class by throwing, which becomes a plain null here.
    if (ClearPendingException(env)) return nullptr;
    return static_cast<jclass>(found);
}

}  // namespace jni
