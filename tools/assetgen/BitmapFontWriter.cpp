/*
 * Turns a font spec into a text glyph table and one PNG page holding the glyph pictures. Each
 * character is rendered to its own canvas, the canvas sizes are packed, and the canvases are then
 * copied to the packed places. The glyph, item, position and character lists share one index, so
 * they must stay in the same order.
 */
#include "BitmapFontWriter.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "Formats.h"
#include "Packer.h"
#include "Utf8.h"

namespace assetgen {

// A path without a slash works too: rfind gives npos, and npos + 1 wraps to 0.
std::string pageFileName(const FontSpec& spec) {
    std::string stem = spec.file.substr(spec.file.rfind('/') + 1);
    return stem.substr(0, stem.rfind('.')) + ".png";
}

BitmapFontFiles makeBitmapFont(const FontSpec& spec, TextRenderer& text) {
    TextStyle style;
    style.face = spec.face == "regular" ? Face::Regular : spec.face == "bold" ? Face::Bold : Face::ExtraBold;
    style.size = spec.size;
    style.colour = *paletteColour(spec.colour);
    // Whole division: size 30 gives an outline of 2, and sizes below 24 give 1.
    style.outline = std::max(1, spec.size / 12);
    style.outlineColour = darken(style.colour, 0.75f);

    std::vector<Canvas> glyphs;
    std::vector<PackItem> items;
    for (char32_t ch : spec.characters) {
        auto it = spec.drawnAs.find(ch);
        // A replacement changes only the picture; the table below still lists the glyph under its
        // own character code.
        std::string drawn = it != spec.drawnAs.end() ? it->second : encodeUtf8(ch);
        // A blank renders as an empty line of the right height; keep a minimum width for it.
        Canvas g = text.render(drawn, style);
        if (ch == U' ') g = Canvas(std::max(spec.size / 3, 1), g.height);
        items.push_back({g.width, g.height});
        glyphs.push_back(std::move(g));
    }
    // The 2 is repeated as spacing=2,2 in the info line, so change both together.
    auto packed = packShelves(items, 2, 1024);
    if (!packed) throw std::runtime_error(spec.file + ": glyphs do not fit one 1024 page");
    Canvas page(packed->width, packed->height);
    int lineHeight = 0;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        page.copyFrom(glyphs[i], packed->x[i], packed->y[i]);
        lineHeight = std::max(lineHeight, glyphs[i].height);
    }

    BitmapFontFiles out;
    out.pageFileName = pageFileName(spec);
    std::string stem = out.pageFileName.substr(0, out.pageFileName.size() - 4);
    std::ostringstream f;
    f << "info face=\"" << stem << "\" size=" << spec.size << " bold=1 italic=0 charset=\"\" unicode=1 stretchH=100"
      << " smooth=1 aa=1 padding=0,0,0,0 spacing=2,2\n";
    f << "common lineHeight=" << lineHeight << " base=" << (spec.size * 4 / 5 + style.outline)
      << " scaleW=" << page.width << " scaleH=" << page.height << " pages=1 packed=0\n";
    f << "page id=0 file=\"" << out.pageFileName << "\"\n";
    f << "chars count=" << glyphs.size() << "\n";
    for (size_t i = 0; i < glyphs.size(); ++i) {
        // The advance is the width less one outline, so neighbouring outlines overlap: width 20
        // with outline 2 advances 18.
        f << "char id=" << static_cast<uint32_t>(spec.characters[i]) << " x=" << packed->x[i] << " y=" << packed->y[i]
          << " width=" << glyphs[i].width << " height=" << glyphs[i].height
          << " xoffset=0 yoffset=0 xadvance=" << std::max(1, glyphs[i].width - style.outline) << " page=0 chnl=15\n";
    }
    out.fnt = f.str();
    out.page = encodePng(page);
    return out;
}

}  // namespace assetgen
