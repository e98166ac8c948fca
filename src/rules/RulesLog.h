#pragma once
// The rules core writes a few diagnostic lines (the single-mode score count, the
// computer's dealt hand). It cannot reach the platform log itself (no engine here),
// so the application installs a line writer; without one the lines are dropped.
#include <string>

using RulesLogWriter = void (*)(const std::string& line);

void setRulesLogWriter(RulesLogWriter writer);
RulesLogWriter rulesLogWriter();
bool rulesLogEnabled();
void rulesLog(const std::string& line);
