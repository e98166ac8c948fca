/*
 * Holds one process-wide writer; installing nullptr turns logging off, and rulesLog then drops its
 * lines.
 */
#include "rules/RulesLog.h"

namespace {
RulesLogWriter g_writer = nullptr;
}

void setRulesLogWriter(RulesLogWriter writer) { g_writer = writer; }
RulesLogWriter rulesLogWriter() { return g_writer; }
bool rulesLogEnabled() { return g_writer != nullptr; }
void rulesLog(const std::string& line) {
    if (g_writer) g_writer(line);
}
