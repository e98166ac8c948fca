// Sounds are real Ogg Vorbis of the stated length; the text assets hold what the client
// reads out of them.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>

#include "PackFixture.h"
#include "Utf8.h"

namespace assetstest {
namespace {

// Each sound passes three stages: the first four bytes, then the Vorbis headers for channels and
// length, then a full decode for the loudest sample. A failed ASSERT leaves the whole test, so the
// sounds after that one go unchecked.
TEST(Sounds, EverySoundIsOggVorbisOfItsLengthAndAudible) {
    // With an empty list the loop would pass without checking anything.
    ASSERT_FALSE(manifest().sounds.empty());
    for (const auto& spec : manifest().sounds) {
        SCOPED_TRACE(spec.file);
        std::string path = packPath(spec.file);
        std::vector<uint8_t> head = readFileBytes(path);
        // Has to be an ASSERT: begin() + 4 on a shorter buffer would run past its end.
        ASSERT_GE(head.size(), 4u);
        EXPECT_EQ(std::string(head.begin(), head.begin() + 4), "OggS");
        OggVorbis_File vf;
        ASSERT_EQ(ov_fopen(path.c_str(), &vf), 0) << "not a Vorbis stream";
        vorbis_info* info = ov_info(&vf, -1);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->channels, 1);
        double seconds = ov_time_total(&vf, -1);
        // The tolerance works both ways: a sound listed at 1.50 s may last from 1.45 to 1.55 s.
        EXPECT_NEAR(seconds, spec.seconds, 0.05);
        float peak = 0;
        int section = 0;
        while (true) {
            float** pcm = nullptr;
            long n = ov_read_float(&vf, &pcm, 4096, &section);
            // Zero is the end of the stream and a negative value a decode error; either one ends
            // the loop with the peak found so far.
            if (n <= 0) break;
            // Channel 0 is the whole sound, as the files are expected to be mono. The samples
            // belong to vorbisfile and hold only until the next read.
            for (long i = 0; i < n; ++i) peak = std::max(peak, std::fabs(pcm[0][i]));
        }
        // Also closes the file that ov_fopen opened.
        ov_clear(&vf);
        if (spec.style == "silence")
            EXPECT_LT(peak, 0.01f);
        else
            EXPECT_GT(peak, 0.05f) << "inaudible";
    }
}

// Read the way the log-in screen reads it: 28 lines of "%f %f".
TEST(TextAssets, CardPositionsHold28PointsOnTheScreen) {
    std::string text = readFileText(packPath("txt/MatgoPosition.txt"));
    ASSERT_FALSE(text.empty());
    std::vector<std::pair<float, float>> points;
    size_t at = 0;
    // A final newline leaves `at` equal to the size, so no empty last line is read.
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        float x = 0, y = 0;
        // sscanf returns the number of values it converted, so a blank line or a single number
        // counts as a failure.
        if (std::sscanf(line.c_str(), "%f %f", &x, &y) == 2)
            points.emplace_back(x, y);
        else
            ADD_FAILURE() << "line " << points.size() + 1 << " is not \"x y\": " << line;
        // Without this break npos + 1 would wrap to 0 and the text would be read again from the
        // top.
        if (end == std::string::npos) break;
        at = end + 1;
    }
    ASSERT_EQ(points.size(), 28u);
    for (const auto& [x, y] : points) {
        // The bounds lie evenly around 0: x may run from -288 to 288 and y from -512 to 512.
        EXPECT_LE(std::fabs(x), 288);
        EXPECT_LE(std::fabs(y), 512);
    }
    // Line 1 the deck, 2-13 the field, 19-20 the hand rows, 21-28 the captured rows.
    auto at_ = [&](int line) { return points[static_cast<size_t>(line - 1)]; };
    for (int i = 2; i <= 13; ++i)
        for (int j = 2; j < i; ++j) EXPECT_NE(at_(i), at_(j)) << "field positions " << i - 2 << " and " << j - 2;
    // y grows upwards, so a smaller second value is lower on the screen.
    EXPECT_LT(at_(19).second, at_(1).second) << "the hand lies below the deck";
    EXPECT_GT(at_(19).second, at_(20).second) << "hand row 0 above row 1";
    for (int k = 0; k < 4; ++k) {
        EXPECT_LT(at_(21 + k).second, at_(1).second) << "own captured rows at the bottom";
        EXPECT_GT(at_(25 + k).second, at_(1).second) << "the other's captured rows at the top";
    }
}

TEST(TextAssets, NineGameGuidePagesInKorean) {
    for (int page = 1; page <= 9; ++page) {
        char name[32];
        std::snprintf(name, sizeof name, "Tip/Tip%02d.txt", page);
        SCOPED_TRACE(name);
        std::string text = readFileText(packPath(name));
        ASSERT_GT(text.size(), 100u);
        std::u32string decoded = assetgen::decodeUtf8(text);
        // U+FFFD in the decoded text is taken as the sign of bytes that are not valid UTF-8.
        EXPECT_EQ(decoded.find(U'\uFFFD'), std::u32string::npos) << "not UTF-8";
        size_t hangul = 0;
        // Adds 1 for each precomposed Hangul syllable, so Latin letters, digits and spaces do not
        // count towards the 50.
        for (char32_t c : decoded) hangul += c >= 0xAC00 && c <= 0xD7A3;
        EXPECT_GT(hangul, 50u);
        EXPECT_EQ(text.find('\r'), std::string::npos);
    }
}

}  // namespace
}  // namespace assetstest
