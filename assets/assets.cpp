// Accessors over the symbols that assets/*.S define.
#include "assets/assets.h"

extern "C" {
// An array of unknown bound, so the name itself is the address of the first byte. Declared as a
// pointer, it would take the first bytes of the data for an address.
extern const uint8_t asset_soundtrack[];
// Holds the size as a stored value, unlike the _end symbols below, where the address carries it.
extern const uint32_t asset_soundtrack_length;
extern const uint32_t asset_curve_count;
extern const int16_t* const asset_curve_table[];
// Each _end symbol marks the byte just past its image. Only its address is used; its contents
// belong to whatever is linked next.
extern const uint8_t asset_raw_00[], asset_raw_00_end[], asset_raw_01[], asset_raw_01_end[],
    asset_raw_02[], asset_raw_02_end[], asset_raw_03[], asset_raw_03_end[], asset_raw_04[],
    asset_raw_04_end[], asset_raw_05[], asset_raw_05_end[], asset_raw_06[], asset_raw_06_end[],
    asset_raw_07[], asset_raw_07_end[], asset_raw_08[], asset_raw_08_end[], asset_raw_09[],
    asset_raw_09_end[], asset_raw_10[], asset_raw_10_end[], asset_raw_11[], asset_raw_11_end[],
    asset_raw_12[], asset_raw_12_end[], asset_raw_13[], asset_raw_13_end[], asset_raw_14[],
    asset_raw_14_end[], asset_raw_15[], asset_raw_15_end[], asset_raw_16[], asset_raw_16_end[],
    asset_raw_17[], asset_raw_17_end[], asset_raw_18[], asset_raw_18_end[], asset_raw_19[],
    asset_raw_19_end[], asset_raw_20[], asset_raw_20_end[], asset_raw_21[], asset_raw_21_end[],
    asset_raw_22[], asset_raw_22_end[], asset_raw_23[], asset_raw_23_end[], asset_raw_24[],
    asset_raw_24_end[], asset_raw_25[], asset_raw_25_end[], asset_raw_26[], asset_raw_26_end[],
    asset_raw_27[], asset_raw_27_end[];
// Not const, because fur_image() hands out a pointer through which the pixels may be changed.
extern HeadedImage asset_fur_image;
extern const HeadedImage asset_day_map, asset_cloud_map, asset_sun_sprite;
}

namespace {
struct RawSpan { const uint8_t* begin; const uint8_t* end; };
// The position in this table is the index callers pass, so the order must not change. A missing
// entry would still compile and leave a null pair, giving a null pointer and size 0.
const RawSpan raw_images[raw_image_count] = {
    {asset_raw_00, asset_raw_00_end}, {asset_raw_01, asset_raw_01_end},
    {asset_raw_02, asset_raw_02_end}, {asset_raw_03, asset_raw_03_end},
    {asset_raw_04, asset_raw_04_end}, {asset_raw_05, asset_raw_05_end},
    {asset_raw_06, asset_raw_06_end}, {asset_raw_07, asset_raw_07_end},
    {asset_raw_08, asset_raw_08_end}, {asset_raw_09, asset_raw_09_end},
    {asset_raw_10, asset_raw_10_end}, {asset_raw_11, asset_raw_11_end},
    {asset_raw_12, asset_raw_12_end}, {asset_raw_13, asset_raw_13_end},
    {asset_raw_14, asset_raw_14_end}, {asset_raw_15, asset_raw_15_end},
    {asset_raw_16, asset_raw_16_end}, {asset_raw_17, asset_raw_17_end},
    {asset_raw_18, asset_raw_18_end}, {asset_raw_19, asset_raw_19_end},
    {asset_raw_20, asset_raw_20_end}, {asset_raw_21, asset_raw_21_end},
    {asset_raw_22, asset_raw_22_end}, {asset_raw_23, asset_raw_23_end},
    {asset_raw_24, asset_raw_24_end}, {asset_raw_25, asset_raw_25_end},
    {asset_raw_26, asset_raw_26_end}, {asset_raw_27, asset_raw_27_end},
};
}  // namespace

std::span<const uint8_t> soundtrack_module() { return {asset_soundtrack, asset_soundtrack_length}; }

CurveTable embedded_curves() { return {asset_curve_count, asset_curve_table}; }

// Valid indices are 0 to 27; -1 or 28 gives null.
const uint8_t* raw_image(int index) {
    return index >= 0 && index < raw_image_count ? raw_images[index].begin : nullptr;
}

// Uses the same bounds as raw_image, so an index that gives null there gives 0 here.
uint32_t raw_image_size(int index) {
    if (index < 0 || index >= raw_image_count) return 0;
    return uint32_t(raw_images[index].end - raw_images[index].begin);
}

HeadedImage* fur_image() { return &asset_fur_image; }
const HeadedImage* day_map_image() { return &asset_day_map; }
const HeadedImage* cloud_map_image() { return &asset_cloud_map; }
const HeadedImage* sun_sprite_image() { return &asset_sun_sprite; }

// This symbol is a pointer variable holding the root's address, so its value is returned. The
// debris and rocket symbols are the mesh data themselves, and there the array name gives the
// address.
extern "C" const void* const asset_ornament_mesh;
const void* ornament_mesh() { return asset_ornament_mesh; }
extern "C" const uint8_t asset_debris_mesh[];
const void* debris_mesh() { return asset_debris_mesh; }

extern "C" const uint8_t asset_font_glyphs[], asset_font_glyphs_end[];
// A character's position here is its glyph number, so the order must match the glyph data: 'A' is
// at 35 and its glyph starts at byte 35 * 64 = 2240.
const char* font_alphabet() {
    return "abcdefghijklmnopqrstuvwxyz().:,?!@_ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\\-/\" ";
}
std::span<const uint8_t> font_glyphs() {
    return {asset_font_glyphs, size_t(asset_font_glyphs_end - asset_font_glyphs)};
}

extern "C" const uint8_t asset_rocket_mesh[];
const void* rocket_mesh() { return asset_rocket_mesh; }
