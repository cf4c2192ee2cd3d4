// Graphics utilities: embedded meshes as chunk trees, images of any size as
// power-of-two tiles, the shared GL helpers (quadric, ramp texture, sphere
// capture), the fifteen screen images and the camera-facing billboard quad.
// Main thread only; GL functions need the context current.
//
//   mesh_bind_vertices(root);  for (i < mesh_part_count(root)) mesh_draw_part(root, i);
//   draw_screen_image(5);      // top-left pixel at the origin, one unit per pixel
#pragma once
#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdint>

#include "core/types.h"

// ---- Mesh chunks -----------------------------------------------------------------
// A chunk: 4-byte tag (little-endian word) and total size in bytes, header included;
// the payload follows at the header size of its tag. Trees lie flat in memory.
struct MeshChunk {
    uint32_t tag;
    uint32_t size;
};
constexpr uint32_t chunk_tag_container = 0x756E762E;  // ".vnu": children fill the rest
constexpr uint32_t chunk_tag_vertices = 0x74726576;   // "vert": u32 format, then vertices
constexpr uint32_t chunk_tag_part = 0x6873656D;       // "mesh": u32 mode, first, count
constexpr uint32_t chunk_tag_opaque = 0x706D6574;     // "temp": never looked into
constexpr uint32_t format_t2f_n3f_v3f = 0x2A2B;       // GL_T2F_N3F_V3F: 32 bytes a vertex

[[nodiscard]] int chunk_header_size(const MeshChunk* chunk);     // 8, 12, 20, 8 by tag; 0 otherwise or null
[[nodiscard]] const MeshChunk* chunk_payload(const MeshChunk* chunk);  // chunk + header size
[[nodiscard]] const MeshChunk* chunk_end(const MeshChunk* chunk);      // chunk + size
// Next chunk in pre-order: a container's first child, any other chunk's end; null for null.
[[nodiscard]] const MeshChunk* chunk_step(const MeshChunk* chunk);
// First chunk after start (after root when start is null) that passes test, or null.
// Never reads outside the root: a chunk whose header or claimed size does not fit
// inside the root, or whose size is below its header size (or 8), ends the walk.
[[nodiscard]] const MeshChunk* chunk_find_next(const MeshChunk* root, const MeshChunk* start,
                                               bool (*test)(const MeshChunk* chunk));
[[nodiscard]] uint32_t interleaved_stride(uint32_t format);  // 32 for 0x2A2B, else 0xFFFFFFFF

// Whole vertices in the first "vert" chunk: (size - 12) / stride; 0 for an unknown
// format or when there is no vertex chunk.
[[nodiscard]] uint32_t mesh_vertex_count(const MeshChunk* root);
void mesh_bind_vertices(const MeshChunk* root);    // glInterleavedArrays over the embedded vertices
void mesh_lock_vertices(const MeshChunk* root);    // glLockArraysEXT(0, mesh_vertex_count)
void mesh_unlock_vertices(const MeshChunk* root);  // glUnlockArraysEXT
[[nodiscard]] int mesh_part_count(const MeshChunk* root);  // number of "mesh" chunks
void mesh_draw_part(const MeshChunk* root, int index);     // glDrawArrays of part index; none past the end

// ---- Power-of-two tiles ------------------------------------------------------------
// A side of s pixels is cut into bit_count(s) tiles, largest first: tile n is
// nth_largest_bit(s, n) wide and starts at tile_offset(s, n). A tile set is a
// malloc'd array of texture ids, tile (row i, column j) at j + i * columns; it and
// its textures live until the process ends.
[[nodiscard]] unsigned bit_count(uint32_t value);                  // set bits; 0 for 0
[[nodiscard]] uint32_t nth_largest_bit(uint32_t value, unsigned n);  // 0x80000000 past the last bit
// value & (-2 * nth_largest_bit(value, n)) in 32-bit arithmetic while n < bit_count(value), else value.
[[nodiscard]] uint32_t tile_offset(uint32_t value, unsigned n);
[[nodiscard]] int bytes_per_pixel(GLenum format);  // ALPHA, LUMINANCE 1; LUMINANCE_ALPHA 2; RGB 3; RGBA 4; else 0
// Uploads pixels (rows top first, no padding) as RGBA tiles with nearest filtering and
// clamped edges, straight from the source. Null when the id array cannot be allocated.
[[nodiscard]] GLuint* upload_image_tiles(const uint8_t* pixels, uint32_t width, uint32_t height, GLenum format);
// Fills the tiles of an upload_image_tiles set again from the same pixels, each pixel a
// zoom x zoom block (zoom 1: as uploaded), magnified with mag_filter; wrap modes stay.
void reupload_image_tiles(const GLuint* tiles, const uint8_t* pixels, uint32_t width, uint32_t height, GLenum format,
                          int zoom, GLint mag_filter);
// Draws the tiles one unit a pixel, top-left pixel at the origin, first row at the
// smaller y, in the caller's colour and blending. Disables culling, lighting and 3-D
// texturing and enables 2-D texturing (not undone). Returns the tile rows drawn.
int draw_image_tiles(const GLuint* tiles, uint32_t width, uint32_t height);

// ---- Shared GL helpers ---------------------------------------------------------------
[[nodiscard]] int init_gl_helpers();     // quadric and ramp texture; 1 success, 0 failure (start-up)
int release_gl_helpers();                // deletes the quadric; always 1
[[nodiscard]] GLUquadric* shared_quadric();  // GLU_OUTSIDE; null before init
[[nodiscard]] GLuint ramp_texture();         // 1-D 256 texels, (luminance i, alpha i)
[[nodiscard]] int make_ramp_texture(GLuint texture);  // fills it; 1 when no GL error is pending
// True when the context's extension string lists name as a whole token.
[[nodiscard]] bool gl_has_extension(const char* name);
// Plain substring search for "GL_EXT_texture_filter_anisotropic" in an extension string.
[[nodiscard]] bool offers_anisotropic_filtering(const char* extensions);
// True on drivers whose anisotropic sampler crashes or stalls (llvmpipe): textures keep
// isotropic filtering there.
[[nodiscard]] bool anisotropic_filtering_breaks_driver();
// When the driver offers anisotropic filtering, sets the bound texture of target to its maximum.
void set_max_anisotropy(GLenum target);
// The bound 2-D texture: wrap (S and T alike), minification and magnification filters.
void set_texture_sampling(GLint wrap, GLint min_filter, GLint mag_filter);
// Sets light's position (transformed by the current modelview), diffuse and ambient
// colours (RGBA) and enables it.
void enable_light(GLenum light, const float* position, const float* diffuse, const float* ambient);
void draw_unit_sphere();                 // radius 1, 50 x 50, back faces culled, no depth test
// Unit sphere through the ramp: incoming colour where the ramp is 1, (r, g, b, a) where 0;
// reflection-mapped S and T. State changes are not undone.
void draw_ramp_sphere(float r, float g, float b, float a);
void draw_reflection_sphere();           // the bound 2-D texture, modulated, reflection-mapped
// Capture bracket: begin draws into a width x height area through a 90-degree camera
// that the unit sphere fills exactly; end copies it into texture (RGBA, level 0) and
// restores all attributes (matrices excepted). Drawing goes to an off-screen
// framebuffer where the driver offers one, else to the back buffer's lower left.
void begin_sphere_capture(int width, int height);
void end_sphere_capture(GLuint texture);
// Off-screen capture on (default) or off (back buffer). Off-screen also needs the driver's support.
void use_offscreen_capture(bool on);

// ---- Afterimage ----------------------------------------------------------------------------
// Mixes the viewport drawn so far with the mix kept by the previous call: now * a +
// before * (1 - a), a = 1 - e^(-frame_ms / time_constant_ms), shows it rounded to the
// viewport and keeps it at 16 bits a channel (an off-screen target; where the driver
// has none, the 8-bit result in a texture) for the next call. A call that does not
// follow the last one by one frame (time_ms - frame_ms differs from its time_ms, in the
// layer's whole milliseconds) or sees another viewport size only keeps the picture. Blurs over time
// what changes faster than the time constant. Restores every attribute and matrix;
// leaves the depth buffer as it is.
void blend_with_last_frame(int time_ms, int frame_ms, float time_constant_ms);
// Makes the afterimage's target and textures for the viewport and runs its drawing once
// without changing a pixel (a loading-phase warm-up): the next blend_with_last_frame
// still starts afresh, and every attribute and matrix is left as found.
void warm_frame_blend();
void release_frame_blend();   // deletes the target and textures; the next call starts afresh

// ---- Reduced-resolution sprite buffer --------------------------------------------------------
// Soft sprites drawn between begin and end go to an off-screen buffer scale (0 .. 1) of
// the viewport each way (rounded) (colour cleared to 0, its own depth cleared to 1, the viewport set to
// it); end blends it, stretched bilinearly, over the frame as premultiplied colour and
// coverage, and puts back the framebuffer, viewport and blend factors begin found. Used
// where wanted (use_sprite_buffer; by default on software rasterisers) and the driver
// offers framebuffer objects and separate blend factors; otherwise begin returns false,
// changes nothing, and the caller draws directly. Occluders drawn into it (colour masked)
// hide sprites behind them.
[[nodiscard]] bool software_rasteriser(const char* renderer);  // llvmpipe, softpipe, swrast, GDI Generic, SwiftShader...
void use_sprite_buffer(int on);            // 1 buffered, 0 direct, -1 from the driver's name (default)
[[nodiscard]] bool sprite_buffer_wanted();  // what begin would use (needs the context)
[[nodiscard]] bool begin_sprite_buffer(float scale);
// Blending of the sprites that follow, right for the buffer or the frame: over (SRC_ALPHA,
// ONE_MINUS_SRC_ALPHA) or additive (SRC_ALPHA, ONE) colour; enables blending.
void sprite_blend(bool additive);
void end_sprite_buffer();  // the composite (not depth-tested); nothing when begin returned false
// A rectangle of window pixels: lower left corner and size.
struct PixelRect {
    int x, y, width, height;
};
// The same composite over rect_count window rectangles only, at normalised depth ndc_z
// (-1 .. 1) and depth-tested as the caller has the test (never written): the frame's
// nearer pixels keep their colour at full resolution. rects: caller's, read during the call.
void end_sprite_buffer_in(const PixelRect* rects, int rect_count, float ndc_z);
// The buffer kept to the part under rect (window pixels): begin_sprite_buffer, then a
// scissor in the buffer round rect's texels and the two beyond each edge that the
// composite's stretch reads, so sprites elsewhere cost no fill. The caller's scissor box
// and test come back at end.
[[nodiscard]] bool begin_sprite_buffer_under(float scale, const PixelRect& rect);
// Keeps the frame's pixels under rect (window pixels, clipped to the viewport) at full
// resolution in a texture of its own (grown as needed, kept for the run), replacing the
// previous copy: the frame as it was for end_sprite_buffer_over_copy.
void copy_frame_under(const PixelRect& rect);
// end_sprite_buffer_in over rects (may be null), and over restored (rectangles inside the
// copy, not overlapping each other) the copied frame first, texel for pixel, then the
// buffer: where the test at ndc_z passes there, the pixel becomes the buffer over the
// frame as it was at the copy, whatever was composited there since; where it fails the
// pixel keeps its colour. Depth is tested, never written.
void end_sprite_buffer_over_copy(const PixelRect* rects, int rect_count, const PixelRect* restored,
                                 int restored_count, float ndc_z);

// ---- The picture rectangle -----------------------------------------------------------------
// The show's screen units (screen_width x screen_height) fill a 4:3 rectangle of window
// pixels, the largest that fits in the drawable, centred; the bars around it are black.
// Pixel measures of the show (line widths, sprite sizes, copies) follow its scale.
// The largest 4:3 rectangle in a width x height drawable, centred (0 x 0 for an empty one).
[[nodiscard]] PixelRect fit_picture(int width, int height);
// Once a frame, before drawing: fits the picture to the drawable (pixels), sets the viewport
// to it and clears the bars black (nothing is cleared when the picture fills the drawable).
void place_picture(int width, int height);
[[nodiscard]] PixelRect picture_rect();    // as placed last (640 x 480 at 0, 0 until then)
[[nodiscard]] float picture_scale();       // picture pixels per screen unit (1 at 640 x 480)
[[nodiscard]] int picture_zoom();          // the whole part of the scale, at least 1
[[nodiscard]] bool picture_zoom_exact();   // the scale is a whole number
// glClear(mask) confined to the picture rectangle (a plain clear when it fills the drawable).
void clear_picture(GLbitfield mask);
// How pictures and text magnified with the picture keep their pixels sharp: at a whole
// scale their textures are sampled nearest (each texel an exact block); otherwise they
// are held at texture_zoom() texels a pixel (nearest, on the CPU) and sampled linearly,
// so only the last fraction of the scale blends (sharp bilinear). Capped at 2, which
// keeps the 640 x 480 pictures under 60 MB at any size.
[[nodiscard]] int texture_zoom();                // 1 .. 2
[[nodiscard]] GLint texture_mag_filter();        // GL_NEAREST at a whole scale, else GL_LINEAR
// Uploads the screen images again when texture_zoom or texture_mag_filter changed since
// they were uploaded (nothing before init_screen_images); every state but the bound
// texture kept.
void match_screen_images_to_scale();
// glLineWidth of width screen units: width * picture_scale() pixels.
void set_line_width(float width);

// ---- Drawing at another size than the drawable's ------------------------------------------
// The frame drawn into an off-screen target of its own size (colour and 24-bit depth),
// then scaled into the drawable's picture rectangle at presentation, nearest (each
// target pixel a block of whole pixels: the cheapest copy, and the edges stay hard).
[[nodiscard]] bool render_target_supported();  // the driver offers framebuffer objects
// Binds the width x height target (made on first use or a new size) and places the
// picture in it; false (nothing changed) where the driver cannot make one.
[[nodiscard]] bool begin_render_target(int width, int height);
[[nodiscard]] bool render_target_drawing();  // between a successful begin and present
// Puts back the framebuffer begin found, places the picture in the drawable (pixels, black
// bars) and draws the target's picture over it; every attribute and matrix left as found.
void present_render_target(int drawable_width, int drawable_height);
void release_render_target();   // deletes the target

// ---- Screen images -----------------------------------------------------------------------
struct ScreenImage {
    GLuint* tiles;    // tile set; null until loaded
    uint32_t width;   // pixels
    uint32_t height;  // pixels
    uint32_t format;  // GL_RGBA or GL_RGB; 0 ends the table
};
constexpr int screen_image_count = 15;   // rows 0..14 draw raw images 12..26
[[nodiscard]] int init_screen_images();  // loader step: uploads every row; 0 when a tile set fails
int draw_screen_image(int row);          // draw_image_tiles of the row
[[nodiscard]] const GLuint* screen_image_tiles(int row);  // first id: the top-left tile
[[nodiscard]] const ScreenImage& screen_image(int row);  // the row's record

// ---- Billboard ------------------------------------------------------------------------------
// One quad facing the eye: modelview m (16 floats, column-major as glGetFloatv gives),
// centre (x, y, z), half-size h, colour (r, g, b, a). Corners centre - h(right + up)
// with texture (0, 0), + h(right - up) (1, 0), + h(right + up) (1, 1), + h(up - right)
// (0, 1), where right = (m0, m4, m8) and up = (m1, m5, m9). Texture and blending are the caller's.
// Pushes every attribute group, turns culling and depth testing off, enables colour
// material (front and back, ambient and diffuse) and loads a width x height view
// with the origin top left, y downwards, and an identity model-view. The caller
// pops the attributes.
void begin_screen_2d(double width, double height);
void begin_screen_2d();  // the same over the show's screen units (screen_width x screen_height)
// Pushes the texture, projection and model-view matrices and loads identities, with an
// orthographic width x height pixel view (origin bottom left) when width > 0, else the
// normalised device coordinates; leaves the model-view current. pop_pixel_space undoes it.
void push_pixel_space(int width, int height);
void pop_pixel_space();
// Loads the projection with a perspective of fovy degrees over near..far at aspect (the
// show's 4:3 unless told), then makes the model-view matrix current (not reset).
void load_perspective(double fovy_degrees, double near_plane, double far_plane, double aspect = screen_aspect);

void draw_billboard_quad(const float* m, float x, float y, float z, float h, float r, float g, float b,
                         float a);
// The same quads sent as one vertex array: billboard_corners writes the four corners
// draw_billboard_quad would send, in its order and with the same values; a batch of
// them drawn with draw_billboard_batch gives the same pixels as one call per quad.
struct BillboardCorner {
    float s, t;        // texture coordinates
    float r, g, b, a;  // colour
    float x, y, z;     // object coordinates
};
void billboard_corners(const float* m, float x, float y, float z, float h, float r, float g, float b, float a,
                       BillboardCorner* out);  // out[0 .. 3]
// Draws quads * 4 corners as GL_QUADS; leaves the client arrays as it found them.
void draw_billboard_batch(const BillboardCorner* corners, int quads);
// Round glow sprites (textures transparent outside the disc the sprite's square encloses)
// as octagons: the square with its four corners cut along the disc's tangents, 17 % fewer
// fragments for the same texels. Corner k of 8 (counter-clockwise from the bottom edge's
// left end) lies at centre + h(u right + v up) with texture ((u + 1) / 2, (v + 1) / 2),
// exactly where the billboard quad has that texture coordinate.
void glow_corners(const float* m, float x, float y, float z, float h, float r, float g, float b, float a,
                  BillboardCorner* out);  // out[0 .. 7]
void draw_glow_sprite(const float* m, float x, float y, float z, float h, float r, float g, float b,
                      float a);  // one octagon, immediate mode, in its colour
// Draws sprites * 8 corners as octagons (indexed triangles); leaves the client arrays as found.
void draw_glow_batch(const BillboardCorner* corners, int sprites);
// The on-screen width in pixels of a sprite (arguments as draw_billboard_quad's) under
// a perspective projection (16 floats as glGetFloatv gives) in a
// viewport viewport_width pixels wide; 1e30 for a centre at or behind the eye plane.
[[nodiscard]] float billboard_pixel_width(const float* m, const float* projection, float viewport_width, float x,
                                          float y, float z, float h);
// Picks a glow texture per sprite: the small one (small_size texels square, no mipmaps)
// for sprites at least small_size screen units wide (small_size * picture_scale() pixels),
// where it is magnified and looks like the large one, else the large mipmapped one. Begin reads the projection and viewport and
// binds large; each draw binds only on a change of texture and draws draw_glow_sprite.
struct GlowSampler {
    float projection[16];
    float viewport_width;  // pixels
    GLuint large, small;
    float small_size;      // pixels: texels across the small texture times the picture's scale
    GLuint bound;          // the texture bound last
};
void begin_glow_sampler(GlowSampler& sampler, GLuint large, GLuint small, int small_size);
void draw_sampled_glow(GlowSampler& sampler, const float* m, float x, float y, float z, float h, float r, float g,
                       float b, float a);
// Near-eye fade of a soft sprite (arguments as draw_billboard_quad's): 0 when the eye
// lies within the sprite's half-size of its centre, 1 from six half-sizes away, a
// smoothstep between, so a sprite never fills the view as the eye passes through it.
// Distance and half-size are measured in eye units (the modelview's scale applied).
[[nodiscard]] float billboard_eye_fade(const float* m, float x, float y, float z, float h);
// How much of a soft sprite (arguments as draw_billboard_quad's) shows past a sphere that
// stands in front of it: sphere = centre x, y, z in eye coordinates and radius (eye units;
// radius 0: nothing in the way, 1). 1 off the silhouette or in front of the near surface,
// 0 behind it, a smoothstep over one half-size around the limb and the surface, so a glow
// is hidden without the hard edge a depth test cuts through a flat sprite.
[[nodiscard]] float billboard_sphere_visibility(const float* m, float x, float y, float z, float h,
                                                const float* sphere);
