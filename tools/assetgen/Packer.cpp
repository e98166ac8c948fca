/*
 * Places rectangles in rows, trying sheet widths that double from 64. packShelves fixes the order
 * once, packAtWidth lays that order out for a given width, and the first result no taller than
 * wide wins.
 */
#include "Packer.h"

#include <algorithm>
#include <numeric>

namespace assetgen {

namespace {
std::optional<PackResult> packAtWidth(const std::vector<PackItem>& items, const std::vector<size_t>& order, int width,
                                      int padding) {
    PackResult r;
    r.width = width;
    r.x.assign(items.size(), 0);
    r.y.assign(items.size(), 0);
    int x = 0, y = 0, shelfHeight = 0;
    // With width 64 and padding 2, items of 40x10 and 30x10 do not share a row: 42 + 30 exceeds
    // 64, so the second goes to x 0, y 12.
    for (size_t i : order) {
        const PackItem& it = items[i];
        if (it.width > width) return std::nullopt;
        if (x > 0 && x + it.width > width) {
            y += shelfHeight + padding;
            x = 0;
            shelfHeight = 0;
        }
        r.x[i] = x;
        r.y[i] = y;
        x += it.width + padding;
        shelfHeight = std::max(shelfHeight, it.height);
    }
    // At least 1, so an empty list still yields a usable size.
    r.height = std::max(y + shelfHeight, 1);
    return r;
}
}  // namespace

std::optional<PackResult> packShelves(const std::vector<PackItem>& items, int padding, int maxSide) {
    std::vector<size_t> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    // Tallest first wastes little row height; the stable sort keeps equal sizes in input order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (items[a].height != items[b].height) return items[a].height > items[b].height;
        return items[a].width > items[b].width;
    });
    std::optional<PackResult> best;
    for (int width = 64; width <= maxSide; width *= 2) {
        auto r = packAtWidth(items, order, width, padding);
        if (!r || r->height > maxSide) continue;
        best = r;
        if (r->height <= width) break;
    }
    return best;
}

}  // namespace assetgen
