#pragma once
// Texts and bytes across JNI. Strings go as UTF-16 through our own conversion (NewString,
// GetStringRegion), never through the modified UTF-8 of NewStringUTF / GetStringUTFChars.
// EUC-KR texts cross only as byte[]. Every copy out of Java is bounded and keeps whole
// characters. Each function leaves no exception pending (null / empty on failure).
#include <jni.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace jni {

// The most UTF-16 units taken from a Java string, and the most bytes from a byte[].
constexpr size_t kMaxStringUnits = 4096;
constexpr size_t kMaxTextBytes = 64 * 1024;

// A new local Java string, or null.
jstring NewJavaString(JNIEnv* env, std::string_view utf8);
// The UTF-8 of a Java string, cut to `maxUnits` UTF-16 units (never inside a surrogate pair)
// and at its first U+0000; nullopt for a null string.
std::optional<std::string> JavaStringUtf8(JNIEnv* env, jstring text, size_t maxUnits = kMaxStringUnits);
// A new local byte[] of the bytes, or null.
jbyteArray NewJavaBytes(JNIEnv* env, std::string_view bytes);
// The bytes of an EUC-KR byte[], cut to `maxBytes` without splitting a character; nullopt
// for a null array.
std::optional<std::string> JavaEucKrBytes(JNIEnv* env, jbyteArray bytes, size_t maxBytes = kMaxTextBytes);

}  // namespace jni
