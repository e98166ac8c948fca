/*
 * Installs a log sink that appends lines to a vector under a mutex, and puts the previous sink
 * back on destruction, so nested captures must end in the reverse order of their start.
 */
#pragma once
// Collects the log lines written while it lives.
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Log.h"

class LogCapture {
public:
    LogCapture() {
        m_previous = mp::setLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lines.push_back(line);
        });
    }
    ~LogCapture() { mp::setLogSink(std::move(m_previous)); }

    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    size_t count() const { return lines().size(); }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
    mp::LogSink m_previous;
};
