/*
 * Formats a message of whatever length, then passes it under one lock to the installed sink or to
 * standard error.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace mp {
namespace {
std::mutex g_logMutex;
LogSink g_sink;
}  // namespace

void log(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    va_list copy;
    // Reading a va_list uses it up, so the measuring pass gets a copy and ap stays fresh for the
    // writing pass.
    va_copy(copy, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string line;
    if (n > 0) {
        std::vector<char> buf(static_cast<size_t>(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), fmt, ap);
        line.assign(buf.data(), static_cast<size_t>(n));
    }
    va_end(ap);
    // The sink runs with this lock held, so it must not call log() or setLogSink() itself.
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_sink) {
        g_sink(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

LogSink setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    LogSink old = std::move(g_sink);
    g_sink = std::move(sink);
    return old;
}

}  // namespace mp
