#pragma once
// The reasons a player can give when reporting another player's home page.
constexpr int REPORT_REASON_COUNT = 5;
extern const char* const g_strReportReason[REPORT_REASON_COUNT];
