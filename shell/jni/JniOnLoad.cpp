// The library's load: the VM and the shell's class loader are kept, and the JNI bridge becomes
// the client's platform bridge.
#include <jni.h>

#include "shell/jni/JniBridge.h"
#include "shell/jni/JniEnv.h"

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    void* env = nullptr;
    if (vm->GetEnv(&env, JNI_VERSION_1_4) != JNI_OK) return JNI_ERR;
    jni::SetJavaVM(vm, static_cast<JNIEnv*>(env));
    static CJniBridge bridge;
    SetPlatformBridge(&bridge);
    return JNI_VERSION_1_4;
}
