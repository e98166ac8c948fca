/*
 * Copies texts and bytes between C++ and Java, so neither side keeps a pointer into the other's
 * memory. Copies out of Java are sized first, limited to the caller's maximum, and trimmed at the
 * end if the limit cut them.
 */
#include "shell/jni/JniText.h"

#include <algorithm>

#include "app/shell/Utf16Text.h"
#include "shell/jni/JniEnv.h"

namespace jni {

jstring NewJavaString(JNIEnv* env, std::string_view utf8) {
    const std::u16string utf16 = Utf8ToUtf16(utf8);
    jstring text = env->NewString(reinterpret_cast<const jchar*>(utf16.data()), static_cast<jsize>(utf16.size()));
    if (ClearPendingException(env)) return nullptr;
    return text;
}

std::optional<std::string> JavaStringUtf8(JNIEnv* env, jstring text, size_t maxUnits) {
    if (!text) return std::nullopt;
    const jsize length = env->GetStringLength(text);
    // With 300 units and a limit of 256, 256 are copied; if the last is 0xD83D, the first half of
    // a pair, it is dropped and 255 remain.
    size_t units = std::min(static_cast<size_t>(length < 0 ? 0 : length), maxUnits);
    std::u16string utf16(units, u'\0');
    env->GetStringRegion(text, 0, static_cast<jsize>(units), reinterpret_cast<jchar*>(utf16.data()));
    if (ClearPendingException(env)) return std::nullopt;
    // A cut must not leave the first half of a surrogate pair behind.
    if (units < static_cast<size_t>(length) && units > 0 && utf16[units - 1] >= 0xD800 && utf16[units - 1] <= 0xDBFF)
        utf16.pop_back();
    return Utf16ToUtf8(utf16);
}

// Empty input gives an array of length 0, not null, so null means failure only.
jbyteArray NewJavaBytes(JNIEnv* env, std::string_view bytes) {
    jbyteArray array = env->NewByteArray(static_cast<jsize>(bytes.size()));
    if (!array || ClearPendingException(env)) return nullptr;
    env->SetByteArrayRegion(array, 0, static_cast<jsize>(bytes.size()), reinterpret_cast<const jbyte*>(bytes.data()));
    if (ClearPendingException(env)) {
        env->DeleteLocalRef(array);
        return nullptr;
    }
    return array;
}

std::optional<std::string> JavaEucKrBytes(JNIEnv* env, jbyteArray bytes, size_t maxBytes) {
    if (!bytes) return std::nullopt;
    const jsize length = env->GetArrayLength(bytes);
    const size_t taken = std::min(static_cast<size_t>(length < 0 ? 0 : length), maxBytes);
    std::string out(taken, '\0');
    env->GetByteArrayRegion(bytes, 0, static_cast<jsize>(taken), reinterpret_cast<jbyte*>(out.data()));
    if (ClearPendingException(env)) return std::nullopt;
    // Trimmed only after a cut: 70000 bytes under the default limit become 65536, then fewer if
    // the last character was split. A shorter array is returned unchanged.
    if (taken < static_cast<size_t>(length)) out.resize(EucKrWholePrefix(out, taken));
    return out;
}

}  // namespace jni
