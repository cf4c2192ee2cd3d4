// Midpoint displacement over a wrapping 256 x 256 square: rows and columns are
// split between their end values, squares get the plain average of their corners.
// A valley can then be pressed into a finished map without touching the sequence.
#include <algorithm>
#include <cstdint>

#include "core/random.h"
#include "procgen/procgen.h"

namespace {

// Builds the map by repeated midpoint splitting: row 0 and column 0 first, then the square inside
// them, quadrant by quadrant. Masking sends coordinate 256 to 0, so opposite edges are the same
// cells. Displacements come from one shared random sequence, so the order of calls shapes the
// result.
uint8_t& at(HeightMap& map, int x, int y) { return map.cell[(y & 255) * 256 + (x & 255)]; }

}  // namespace

int subdivide_value(int a, int b, int roughness, int span) {
    // 64-bit so that any roughness is safe; a displacement wider than the random
    // range divides by 1 instead of 0.
    const int64_t r = (int64_t(roughness) * span) >> 10;
    int64_t v = (a + b) >> 1;
    if (r > 0) {
        const int64_t q = 32767 / r > 0 ? 32767 / r : 1;
        // With roughness 4096 and span 16, r is 64 and q is 511: a draw of 0 to 32767 becomes 0 to
        // 64, then -32 to 32.
        v = v + random_next() / q - (r >> 1);
    }
    return v < 0 ? 0 : v > 255 ? 255 : int(v);
}

void subdivide_row(HeightMap& map, int roughness, int y, int x0, int x1) {
    while (x1 - x0 > 1) {
        const int v = subdivide_value(at(map, x0, y), at(map, x1, y), roughness, x1 - x0);
        const int m = (x0 + x1) >> 1;
        at(map, m, y) = uint8_t(v);
        // The left half recurses while the loop continues on the right; swapping them would give
        // the draws to other cells.
        subdivide_row(map, roughness, y, x0, m);
        x0 = m;
    }
}

void subdivide_column(HeightMap& map, int roughness, int x, int y0, int y1) {
    while (y1 - y0 > 1) {
        const int v = subdivide_value(at(map, x, y0), at(map, x, y1), roughness, y1 - y0);
        const int m = (y0 + y1) >> 1;
        at(map, x, m) = uint8_t(v);
        subdivide_column(map, roughness, x, y0, m);
        y0 = m;
    }
}

void subdivide_square(HeightMap& map, int roughness, int x0, int y0, int x1, int y1) {
    while (y1 - y0 > 1 && x1 - x0 > 1) {
        const int xm = (x0 + x1) >> 1, ym = (y0 + y1) >> 1;
        // The centre is set first because the four lines below end on it, and they in turn border
        // the quadrants.
        at(map, xm, ym) = uint8_t((at(map, x1, y1) + at(map, x1, y0) + at(map, x0, y1) + at(map, x0, y0)) >> 2);
        subdivide_row(map, roughness, ym, x0, xm);
        subdivide_row(map, roughness, ym, xm, x1);
        subdivide_column(map, roughness, xm, y0, ym);
        subdivide_column(map, roughness, xm, ym, y1);
        subdivide_square(map, roughness, x0, y0, xm, ym);
        subdivide_square(map, roughness, xm, y0, x1, ym);
        subdivide_square(map, roughness, x0, ym, xm, y1);
        x0 = xm;
        y0 = ym;
    }
}

void make_height_map(HeightMap& map, uint32_t seed, int roughness) {
    for (uint8_t& c : map.cell) c = 0;
    random_seed(seed);
    for (int y = 0; y < 256; y += 16)
        for (int x = 0; x < 256; x += 16) at(map, x, y) = uint8_t(random_next() & 255);
    subdivide_row(map, roughness, 0, 0, 256);
    subdivide_column(map, roughness, 0, 0, 256);
    // Needs row 0 and column 0 finished, since a square reads its border but never writes it.
    subdivide_square(map, roughness, 0, 0, 256, 256);
}

void shape_valley(HeightMap& map, const Valley& valley) {
    for (int c = 0; c < 256; ++c) {
        // Wrapped distance in columns, 0 .. 128.
        const int around = (c - valley.column) & 255;
        const int d = around > 128 ? 256 - around : around;
        const int64_t beyond = d > valley.half_width ? d - valley.half_width : 0;
        const int64_t knee = std::max<int64_t>(0, valley.knee + int64_t(valley.slope) * beyond);
        if (knee >= 255 || valley.give <= 0) continue;
        for (int y = 0; y < 256; ++y) {
            uint8_t& h = at(map, c, y);
            const int64_t over = int64_t(h) - knee;
            if (over > 0) h = uint8_t(knee + over * valley.give / (over + valley.give));
        }
    }
}
