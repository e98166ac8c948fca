#pragma once
// printf-style text into a std::string of whatever length it needs. The format is checked
// against the arguments at every call (pass the format as a literal, not through a variable).
#include <cstdarg>
#include <string>

namespace mp {

std::string formatText(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The same for a caller that is itself printf-style and hands on its own arguments.
std::string formatTextV(const char* fmt, va_list args) __attribute__((format(printf, 1, 0)));

}  // namespace mp
