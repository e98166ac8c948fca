#include "engine/text/TextLayout.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>

#include "engine/text/BitmapFont.h"
#include "engine/text/TtfFonts.h"
#include "engine/text/Utf8.h"

namespace mp {

namespace {

// What layout needs from a font.
struct Metrics {
    std::function<float(std::string_view)> width;
    float lineHeight = 0;
};

Metrics ttfMetrics(const FontSpec& spec) {
    TTF_Font* font = openTtfFont(spec.file, static_cast<int>(std::lround(spec.size)));
    Metrics metrics;
    if (!font) {
        metrics.width = [](std::string_view) { return 0.0f; };
        return metrics;
    }
    metrics.lineHeight = static_cast<float>(TTF_FontLineSkip(font));
    metrics.width = [font](std::string_view text) {
        if (text.empty()) return 0.0f;
        std::string copy(text);
        int w = 0, h = 0;
        if (TTF_SizeUTF8(font, copy.c_str(), &w, &h) != 0) return 0.0f;
        return static_cast<float>(w);
    };
    return metrics;
}

bool isBitmapFontFile(const std::string& file) {
    return file.size() > 4 && file.compare(file.size() - 4, 4, ".fnt") == 0;
}

// A bitmap font is drawn at the size its sheet was made for; spec.size does not scale it.
Metrics metricsFor(const FontSpec& spec) {
    if (isBitmapFontFile(spec.file)) {
        if (const BitmapFont* font = loadBitmapFont(spec.file)) {
            Metrics metrics;
            metrics.lineHeight = font->lineHeight;
            metrics.width = [font](std::string_view text) { return font->measure(text); };
            return metrics;
        }
        // Missing or bad: already logged; the text still shows, in the default face.
        return ttfMetrics(FontSpec{kDefaultFontFile, spec.size});
    }
    return ttfMetrics(spec);
}

// Spaces, tabs and ideographic spaces (U+3000) at the end.
std::string_view trimTrailingSpaces(std::string_view text) {
    for (;;) {
        if (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
            text.remove_suffix(1);
        } else if (text.size() >= 3 && text.substr(text.size() - 3) == "\xE3\x80\x80") {
            text.remove_suffix(3);
        } else {
            return text;
        }
    }
}

// Pieces of a paragraph that wrapping never splits: a Latin word with the spaces after
// it, or one syllable of a script that breaks anywhere. Closing punctuation stays with the
// syllable before it and opening punctuation with the one after, so no line starts with
// "." or ends with "(".
std::vector<std::string_view> breakUnits(std::string_view paragraph) {
    std::vector<std::string_view> units;
    size_t start = 0, pos = 0;
    bool inTrailingSpace = false;
    bool afterSyllable = false;  // the last unit is a syllable ending right at `start`
    auto onlyOpening = [&](size_t from, size_t to) {
        for (size_t p = from; p < to;) {
            char32_t c = 0;
            p += utf8::decode(paragraph, p, &c);
            if (!utf8::isOpeningPunctuation(c)) return false;
        }
        return true;
    };
    while (pos < paragraph.size()) {
        char32_t c = 0;
        size_t len = utf8::decode(paragraph, pos, &c);
        if (afterSyllable && start == pos && utf8::isClosingPunctuation(c)) {
            std::string_view& last = units.back();
            last = std::string_view(last.data(), last.size() + len);
            start = pos + len;
        } else if (utf8::breaksAnywhere(c) && !utf8::isOpeningPunctuation(c)) {
            if (pos > start && !onlyOpening(start, pos)) {
                units.push_back(paragraph.substr(start, pos - start));
                start = pos;
            }
            units.push_back(paragraph.substr(start, pos + len - start));
            start = pos + len;
            inTrailingSpace = false;
            afterSyllable = true;
        } else if (utf8::isSpace(c)) {
            inTrailingSpace = true;
            afterSyllable = false;
        } else {
            if (inTrailingSpace) {
                units.push_back(paragraph.substr(start, pos - start));
                start = pos;
                inTrailingSpace = false;
            }
            afterSyllable = false;
        }
        pos += len;
    }
    if (pos > start) units.push_back(paragraph.substr(start, pos - start));
    // A run of spaces after a syllable joins that syllable so lines do not start with it.
    std::vector<std::string_view> merged;
    for (std::string_view unit : units) {
        if (!merged.empty() && trimTrailingSpaces(unit).empty()) {
            std::string_view& last = merged.back();
            last = std::string_view(last.data(), last.size() + unit.size());
        } else {
            merged.push_back(unit);
        }
    }
    return merged;
}

void addLine(TextLayout& layout, const Metrics& metrics, std::string_view text) {
    std::string_view shown = trimTrailingSpaces(text);
    layout.lines.push_back(TextLine{std::string(shown), metrics.width(shown)});
}

// Splits one over-wide unit by code points.
void wrapByCharacters(TextLayout& layout, const Metrics& metrics, std::string_view unit, float wrapWidth,
                      std::string_view* rest) {
    size_t lineStart = 0, pos = 0;
    while (pos < unit.size()) {
        char32_t c = 0;
        size_t len = utf8::decode(unit, pos, &c);
        std::string_view candidate = unit.substr(lineStart, pos + len - lineStart);
        if (pos > lineStart && metrics.width(trimTrailingSpaces(candidate)) > wrapWidth) {
            addLine(layout, metrics, unit.substr(lineStart, pos - lineStart));
            lineStart = pos;
        }
        pos += len;
    }
    *rest = unit.substr(lineStart);
}

void layoutParagraph(TextLayout& layout, const Metrics& metrics, std::string_view paragraph, float wrapWidth) {
    if (wrapWidth <= 0) {
        addLine(layout, metrics, paragraph);
        return;
    }
    std::string_view line;  // always a prefix window into paragraph
    for (std::string_view unit : breakUnits(paragraph)) {
        std::string_view candidate =
            line.empty() ? unit : std::string_view(line.data(), size_t(unit.data() + unit.size() - line.data()));
        if (metrics.width(trimTrailingSpaces(candidate)) <= wrapWidth) {
            line = candidate;
            continue;
        }
        if (!line.empty()) addLine(layout, metrics, line);
        if (metrics.width(trimTrailingSpaces(unit)) > wrapWidth) {
            wrapByCharacters(layout, metrics, unit, wrapWidth, &line);
        } else {
            line = unit;
        }
    }
    addLine(layout, metrics, line);
}

}  // namespace

TextLayout layoutText(const FontSpec& font, const std::string& utf8Text, float wrapWidth) {
    TextLayout layout;
    Metrics metrics = metricsFor(font);
    layout.lineHeight = metrics.lineHeight;
    if (utf8Text.empty()) return layout;
    std::string_view text(utf8Text);
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        std::string_view paragraph =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
        layoutParagraph(layout, metrics, paragraph, wrapWidth);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    float widest = 0;
    for (const TextLine& line : layout.lines) widest = std::max(widest, line.width);
    layout.size = Size(widest, layout.lineHeight * static_cast<float>(layout.lines.size()));
    return layout;
}

float measureTextWidth(const FontSpec& font, const std::string& utf8Text) { return metricsFor(font).width(utf8Text); }

}  // namespace mp
