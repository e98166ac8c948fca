/*
 * Formats in two passes, one to measure and one to write; formatText only wraps its arguments for
 * formatTextV.
 */
#include "engine/base/StringFormat.h"

#include <cstdio>

namespace mp {

std::string formatText(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = formatTextV(fmt, args);
    va_end(args);
    return text;
}

std::string formatTextV(const char* fmt, va_list args) {
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, fmt, measure);
    va_end(measure);
    if (length <= 0) return {};
    // The extra char is room for vsnprintf's terminating NUL: "abc" needs 4, and the resize below
    // cuts it back to 3.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), fmt, args);
    text.resize(static_cast<size_t>(length));
    return text;
}

}  // namespace mp
