#pragma once
// The platform log: plain lines. On the desktop they go to standard error; tests can
// install a sink to read them.
#include <functional>
#include <string>

namespace mp {

// printf-style; a trailing newline is added by the sink, not by callers.
void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

using LogSink = std::function<void(const std::string& line)>;
// Replaces the sink (an empty function restores standard error). Returns the previous one.
LogSink setLogSink(LogSink sink);

}  // namespace mp
