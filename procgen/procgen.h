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
// A valley along one column: a cell d columns from `column` (wrapping) has the knee
// k = knee + slope * max(0, d - half_width); a height h above it becomes
// k + (h - k) * give / (h - k + give), smooth and order-keeping, below k + give. No draw.
struct Valley {
    int column, half_width;  // map columns
    int knee, slope, give;   // map heights (bytes), slope per column
};
void shape_valley(HeightMap& map, const Valley& valley);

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
// Turns on 2-D texturing and sphere-map generation of S and T, and binds chrome_texture
// (state left on for the caller's attribute push to restore).
void use_chrome_sphere_map();
// Compiles and returns a display list of a white chrome cylinder (radius, length along
// +z, slices around it) with normals facing GLU_OUTSIDE or GLU_INSIDE; texturing off at its end.
[[nodiscard]] GLuint build_chrome_cylinder_list(double radius, double length, int slices, GLenum orientation);
[[nodiscard]] GLuint glow_texture();      // soft white glow sprite (0 before step 3)
// The glow without mipmaps at glow_small_size texels square, bilinear, clamped to its
// transparent edge: for sprites at least that many pixels wide (0 before step 3).
constexpr int glow_small_size = 64;
[[nodiscard]] GLuint glow_texture_small();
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
// Everything the Earth scenes draw, built once by init_earth; lengths in metres.
//
//   init_earth();                                   // loader step 9
//   glInterleavedArrays(GL_T2F_N3F_V3F, 0, planet_vertices());
//   for (r < planet_range_count()) glDrawArrays(planet_ranges()[r]...);
[[nodiscard]] int init_earth();   // 1 success, 0 on a GL error or failed allocation (what was built stays)

// One planet vertex in GL_T2F_N3F_V3F order: texture s, t; unit normal; position (m).
struct PlanetVertex {
    float s, t;
    float nx, ny, nz;
    float x, y, z;
};
// One glDrawArrays call over the planet vertices: GL primitive mode, first vertex, count.
struct PlanetDrawRange {
    int32_t mode;
    int32_t first;
    int32_t count;
};
// round(2N sin(i pi / N)) + 1: distinct vertices on ring i of a sphere of N bands (poles 1).
[[nodiscard]] int ring_points(int i, int bands);
// Replaces the planet mesh with a sphere of radius (m) and bands rings (7 056 vertices
// in one GL_TRIANGLES range for 30 bands). 1 success, 0 when an allocation fails.
[[nodiscard]] int build_planet_mesh(float radius, int bands);
// The A + B triangles between rings c and c + 1 (A, B their ring_points), merged with an
// error accumulator starting at error; returns the pointer past the last vertex written.
PlanetVertex* emit_planet_band(PlanetVertex* out, double radius, int error, int c, int bands);
// Vertex k of ring c (k = ring_points(c) is the seam: position of k = 0, s = 1).
void planet_vertex(PlanetVertex& out, double radius, int k, int c, int bands);
// Appends count vertices to the planet mesh, extending its last range when the mode
// matches. 1, or 0 when growing the array fails.
[[nodiscard]] int append_planet_triangles(const PlanetVertex* vertices, int mode, int count);
[[nodiscard]] const PlanetVertex* planet_vertices();     // owned here; valid until the next build
[[nodiscard]] int planet_vertex_count();
[[nodiscard]] const PlanetDrawRange* planet_ranges();
[[nodiscard]] int planet_range_count();

// Uploads image as a mipmapped 2-D texture into name (trilinear, clamped, the driver's
// maximum anisotropy where offered). 1 when GL reports no error afterwards.
[[nodiscard]] int upload_planet_texture(GLuint name, const HeadedImage& image);
// 1 GL_LUMINANCE, 2 GL_LUMINANCE_ALPHA, 3 GL_RGB, 4 GL_RGBA; 0 for any other count.
[[nodiscard]] GLenum gl_format_for_components(int components);
[[nodiscard]] GLuint day_texture();      // day map, alpha = water mask (0 before init_earth)
[[nodiscard]] GLuint cloud_texture();    // cloud cover, RGB on black (0 before init_earth)

// A piece of the exploded planet; the explosion scene moves it.
struct DebrisPiece {
    double x, y, z;          // position (m)
    double scale;            // uniform scale of the debris mesh part
    double vx, vy, vz;       // velocity (m/s)
    double ax, ay, az;       // rotation axis (unit)
    double angle;            // rotation about the axis (degrees)
    double spin;             // angular speed (degrees/s)
    int32_t part;            // part of the debris mesh to draw (0 or 1)
};
// A spark of the exploded planet: a glow sprite.
struct Spark {
    float x, y, z;           // centre (m)
    float half_size;         // m
    float r, g, b, a;
};
// A point of the fireball halo: a glow sprite on a sphere.
struct HaloPoint {
    float x, y, z;           // m
    float size;              // sprite half-size (m)
};
constexpr int debris_piece_count = 60;
constexpr int spark_count = 128;
constexpr int halo_bands = 15;
// Scatters the 60 pieces and 128 sparks from the program's random sequence without
// reseeding it: exactly 1 052 draws. Always 1.
[[nodiscard]] int scatter_debris_and_sparks();
// Points on rings 0 .. bands of a sphere of radius (m), seams not repeated: 302 for 15
// bands. Stores a malloc'd array in *out (lives until exit). 1 success, 0 allocation failure.
[[nodiscard]] int build_halo_points(HaloPoint** out, int bands, double radius);
[[nodiscard]] DebrisPiece* debris_pieces();      // 60 records, written by the explosion scene
[[nodiscard]] const Spark* sparks();             // 128 records
[[nodiscard]] const HaloPoint* halo_points();    // 302 records for 15 bands; null before init_earth
[[nodiscard]] int halo_point_count(int bands);   // sum of ring_points(i, bands) for i = 0 .. bands
