#include "rules/RulesLog.h"

namespace {
RulesLogWriter g_writer = nullptr;
}

void setRulesLogWriter(RulesLogWriter writer) { g_writer = writer; }
bool rulesLogEnabled() { return g_writer != nullptr; }
void rulesLog(const std::string& line) {
    if (g_writer) g_writer(line);
}
