/*
 * Reason texts looked up by index, so their order matters.
 */
#include "app/popup/ReportReasons.h"

const char* const g_strReportReason[REPORT_REASON_COUNT] = {
    "무의미한 담벼락 도배",   "불법 광고, 홍보 유도", "성적인 사진 및 게시글 작성",
    "욕설, 비방 게시글 작성", "불법적인 게임 플레이",
};
