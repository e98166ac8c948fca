#pragma once
// Collects the log lines written while it lives, from any thread, and puts the previous
// sink back when it ends (also when a test stops early on a failed ASSERT).
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace mp::test {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // A copy: other threads may still be logging.
    std::vector<std::string> lines() const;
    size_t count() const;
    // The lines that start with `prefix`, for tests that share the log with other threads of
    // the program (the heartbeat writes its own lines whenever its thread runs).
    std::vector<std::string> linesStartingWith(const std::string& prefix) const;
    // Whether any line holds `text`.
    bool contains(const std::string& text) const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    LogSink previous_;
};

}  // namespace mp::test
