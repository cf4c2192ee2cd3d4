// Embedded content: everything the program shows and plays is linked into the
// executable (see assets/*.S); nothing is read from disk. All of it lives for the
// whole run. Multi-byte numbers are little-endian.
#pragma once
#include <cstdint>
#include <span>

// The XM module; its byte count is the length word stored right after it.
[[nodiscard]] std::span<const uint8_t> soundtrack_module();

// Motion curves: count word (17), then that many pointers to 500 (int16 x, int16 y) points.
struct CurveTable { uint32_t count; const int16_t* const* curves; };
[[nodiscard]] CurveTable embedded_curves();

// Raw images 0..27 (no header; sizes are fixed by the code that uses them).
constexpr int raw_image_count = 28;
[[nodiscard]] const uint8_t* raw_image(int index);
[[nodiscard]] uint32_t raw_image_size(int index);   // byte count as embedded

// Images that carry their own header: width, height, pixel pointer, byte size, bytes per pixel.
struct HeadedImage {
    uint32_t width;              // pixels
    uint32_t height;             // pixels
    uint8_t* pixels;             // follows the header directly
    uint32_t byte_size;          // width * height * bytes_per_pixel
    uint32_t bytes_per_pixel;    // 1, 3 or 4
};
[[nodiscard]] HeadedImage* fur_image();     // 256 x 256 RGBA, writable: changed in place at load
[[nodiscard]] const HeadedImage* day_map_image();    // 512 x 256 RGBA, alpha = land
[[nodiscard]] const HeadedImage* cloud_map_image();  // 512 x 256 RGB
[[nodiscard]] const HeadedImage* sun_sprite_image(); // 128 x 128, 1 byte (brightness)

// The ornament mesh (a picture square and its stalk): the root of its chunk tree.
[[nodiscard]] const void* ornament_mesh();

// The debris mesh object: root chunk of a mesh chunk tree (read it as a MeshChunk):
// 1 170 T2F_N3F_V3F vertices, two rock parts of 576 and 594 vertices.
[[nodiscard]] const void* debris_mesh();

// The terminal font: the 76-character alphabet (zero-terminated; its last character,
// the space, has no glyph) and 75 glyphs of 8 x 8 alpha bytes (64 each, rows top
// first) in alphabet order.
[[nodiscard]] const char* font_alphabet();
[[nodiscard]] std::span<const uint8_t> font_glyphs();   // 4800 bytes

// The rocket mesh's root chunk (".vnu"): 1 788 T2F_N3F_V3F vertices, one triangle part.
[[nodiscard]] const void* rocket_mesh();
