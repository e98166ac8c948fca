/*
 * Turns the text of the position file into the globals the table reads. A list of pointers to
 * those globals decides which line fills which point, and the reader walks lines and pointers
 * together until either runs out or a line does not parse.
 */
#include "account/MatgoPosition.h"

#include <array>
#include <cstdio>
#include <string>

mp::Vec2 g_STR_MatgoBackCard;
mp::Vec2 g_STR_MatgoPosition[12];
mp::Vec2 g_STR_SunCard[3];
mp::Vec2 g_STR_SunGetCardPos[2];
mp::Vec2 g_STR_MyCard[2];
mp::Vec2 g_STR_MyBadakCard[4];
mp::Vec2 g_STR_YourBadakCard[4];

namespace {

// The 28 points in file order.
std::array<mp::Vec2*, 28> pointsInFileOrder() {
    std::array<mp::Vec2*, 28> points{};
    size_t n = 0;
    points[n++] = &g_STR_MatgoBackCard;
    for (auto& p : g_STR_MatgoPosition) points[n++] = &p;
    for (auto& p : g_STR_SunCard) points[n++] = &p;
    for (auto& p : g_STR_SunGetCardPos) points[n++] = &p;
    for (auto& p : g_STR_MyCard) points[n++] = &p;
    for (auto& p : g_STR_MyBadakCard) points[n++] = &p;
    for (auto& p : g_STR_YourBadakCard) points[n++] = &p;
    return points;
}

}  // namespace

int ReadMatgoPositions(const std::string& text) {
    const auto points = pointsInFileOrder();
    // Zeroing first keeps points of an earlier read from surviving a shorter text.
    for (mp::Vec2* p : points) *p = mp::Vec2();
    size_t lineStart = 0;
    int read = 0;
    for (mp::Vec2* point : points) {
        if (lineStart >= text.size()) break;
        const size_t lineEnd = text.find('\n', lineStart);
        const std::string line =
            text.substr(lineStart, lineEnd == std::string::npos ? std::string::npos : lineEnd - lineStart);
        float x = 0, y = 0;
        // An empty line also ends the read, since skipping it would shift later points. Text after
        // the second number is ignored.
        if (std::sscanf(line.c_str(), "%f %f", &x, &y) != 2) break;
        *point = mp::Vec2(x, y);
        ++read;
        if (lineEnd == std::string::npos) break;
        lineStart = lineEnd + 1;
    }
    return read;
}
