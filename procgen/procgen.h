// Procedural content made during the loading phase. Generators that draw random
// numbers use the program's sequence (random_seed / random_next, 0 .. 32767).
#pragma once
#include <GL/gl.h>

#include <cstdint>

#include "assets/assets.h"

// ---- Subdivision height maps ----------------------------------------------------
// 256 x 256 bytes, row-major: cell (x, y) is cell[(y & 255) * 256 + (x & 255)];
// coordinates wrap, so the map tiles seamlessly. The caller owns it.
struct HeightMap {
    uint8_t cell[256 * 256];
};
// Zeroes the map, seeds the sequence, draws a 16-cell seed grid (256 values) and
// subdivides between wrapped corners. Same seed and roughness, same bytes.
void make_height_map(HeightMap& map, uint32_t seed, int roughness);
// Midpoint of a and b displaced by random_next() / (32767 / r) - (r >> 1), with
// r = (roughness * span) >> 10 (no draw when r <= 0); clamped to 0 .. 255.
[[nodiscard]] int subdivide_value(int a, int b, int roughness, int span);
void subdivide_row(HeightMap& map, int roughness, int y, int x0, int x1);     // fills (x0, x1) of row y
void subdivide_column(HeightMap& map, int roughness, int x, int y0, int y1);  // fills (y0, y1) of column x
void subdivide_square(HeightMap& map, int roughness, int x0, int y0, int x1, int y1);  // inside the square

// ---- Rotational fur filter and alpha-weighted mipmaps ---------------------------------
// Pixels are 32-bit words: red bits 0-7, green 8-15, blue 16-23, alpha 24-31 (bytes
// R, G, B, A in memory). Strides are in bytes. The pair blend of P and Q (alphas a, b):
// colour = ((cP (a + 1) + cQ (b + 1)) * floor(65536 / (a + b + 2))) >> 16, alpha = (a + b + 1) >> 1.
[[nodiscard]] uint32_t blend_pixels(uint32_t p, uint32_t q);
// dst = pair blend of a and b, pixel by pixel; dst may be a or b.
void blend_images(uint32_t* dst, const uint32_t* a, const uint32_t* b, int width, int height, int stride);
void halve_rows(uint32_t* image, int width, int height, int stride);     // row r = blend(rows 2r, 2r + 1), in place
void halve_columns(uint32_t* image, int width, int height, int stride);  // column n = blend(2n, 2n + 1), in place
// dst = src turned by angle radians about (cx, cy), bilinear with 8-bit fractions and
// clamped borders; angle 0 copies exactly.
void rotate_image(uint32_t* dst, const uint32_t* src, int width, int height, int stride, float cx, float cy,
                  float angle);
// passes times: blend the picture with itself turned by angle about its centre, then double
// the angle. Returns the angle after the last doubling, or NaN (picture untouched) when the
// scratch buffer cannot be allocated.
[[nodiscard]] float fluff_image(HeadedImage& image, int passes, float angle);
// Uploads the picture with its own alpha-weighted mip chain (levels down to 1 x 1) into
// texture; 1 success, 0 for an odd stride, a failed copy or a pending GL error.
[[nodiscard]] int upload_filtered_mipmaps(GLuint texture, const HeadedImage& image);

// ---- Scene props (built by three loader steps; names live until the process ends) ----
// Loader step 1: chrome_texture, 256 x 256 RGBA grey bands (v = 191 + 64 cos(8i * 0.012271847),
// truncated) for sphere mapping. Always 1.
[[nodiscard]] int init_chrome_envmap();
// Loader step 3: glow_texture (white, alpha = cloud noise x radial falloff, 0 from radius
// 127.5 on), ring_disks_list and silo_wall_list. 0 when a quadric cannot be made.
[[nodiscard]] int init_glow_and_silo();
// Loader step 11: tower_texture, eye_texture and eyeball_list, slab_list and cube_list,
// bolt_list and shaft_list, and repeat wrap on the snow-layer screen images 2, 3, 4. Always 1.
[[nodiscard]] int init_scene_props();
// Compiles into display list `list` a chrome box of half-extents (x, y, z) centred at
// (0, centre_y, 0) with its twelve edges bevelled at 45 degrees from 3/4 of each extent.
void build_beveled_box_list(float x, float y, float z, float centre_y, GLuint list);
[[nodiscard]] GLuint chrome_texture();    // grey-band sphere map (0 before step 1)
[[nodiscard]] GLuint glow_texture();      // soft white glow sprite (0 before step 3)
[[nodiscard]] GLuint ring_disks_list();   // four concentric flat rings, radii 0-4, 8-12, 16-20, 24-28
[[nodiscard]] GLuint silo_wall_list();    // open octagonal tube, radius 128, length 256 along +z
[[nodiscard]] GLuint tower_texture();     // raw image 11, the leaning tower, 256 x 256 RGBA
[[nodiscard]] GLuint eye_texture();       // 8 x 8 luminance: white, a grey row, a black row
[[nodiscard]] GLuint eyeball_list();      // textured sphere of radius 1 looking along +z
[[nodiscard]] GLuint slab_list();         // bevelled chrome box, half-extents (1, 8, 8), centre y -3
[[nodiscard]] GLuint cube_list();         // bevelled chrome box, half-extents (6, 6, 6)
[[nodiscard]] GLuint bolt_list();         // chrome cylinder, radius 1, length 12 along +z
[[nodiscard]] GLuint shaft_list();        // chrome cylinder, radius 4, length 80 along +z

// ---- Planet content (loader step 9) ----------------------------------------------
// The sun sprite texture name (0 before init_earth); lives until the process ends.
[[nodiscard]] int sun_sprite_texture();
