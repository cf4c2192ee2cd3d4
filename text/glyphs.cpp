// Glyph textures, the terminal's other textures, the generated name and the text
// drawer. Everything here is made once in the loading phase and lives for the run.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "assets/assets.h"
#include "core/arena.h"
#include "core/random.h"
#include "gfx/gfx.h"
#include "text/text.h"

namespace {

constexpr int glyph_bytes = 64;        // 8 x 8 alpha
constexpr int alphabet_glyphs = 75;    // the 76th alphabet character, the space, has none
constexpr int page_line_bytes = 34;    // arena buffer of one third-page line
constexpr int name_position = 17;      // first character of the name in line 9
constexpr int name_line = 9;

GlyphTable glyphs;

// Every glyph also sits in one 128 x 128 alpha atlas, so that a text draws with a
// single texture bound. Cell k is 10 x 10 texels with its top-left corner at
// (10 * (k % 12), 10 * (k / 12)): the 8 x 8 glyph inside and a border repeating its
// edge texels. The rasteriser snaps vertices to its sub-pixel grid, so a pixel
// centre just outside a glyph's quad may be covered; the glyph's own texture clamps
// there to its edge, and the border gives the atlas the same texel. The glyph's
// bounds are exact binary fractions, and with nearest filtering every pixel takes
// the texel it takes from the glyph's own texture.
constexpr int atlas_size = 128;
constexpr int atlas_pitch = 10;
constexpr int atlas_columns = atlas_size / atlas_pitch;
constexpr float atlas_texel = 1.0f / atlas_size;
static_assert(alphabet_glyphs <= atlas_columns * (atlas_size / atlas_pitch));
GLuint atlas = 0;
// The outline atlas: cell k is 12 x 12 texels with its top-left corner at
// (12 * (k % 10), 12 * (k / 10)): glyph k grown by one texel on every side (each texel
// the largest alpha of its 3 x 3 neighbourhood in the glyph), 10 x 10, inside a border
// repeating its edge texels as above.
constexpr int outline_pitch = 12;
constexpr int outline_columns = atlas_size / outline_pitch;
static_assert(alphabet_glyphs <= outline_columns * (atlas_size / outline_pitch));
GLuint outline_atlas = 0;
int8_t atlas_cell[128];   // cell of each 7-bit character; -1 where glyph_texture is -1
GLuint scan_bar = 0;
LogoTextures logo{};
NoiseTextures noise{};
char** page_three = nullptr;   // arena table of 13 slots

// Alpha of the scan bar's rows, top first: a bright line, a soft edge above it and a
// longer glow below.
constexpr uint8_t scan_bar_rows[8] = {0, 7, 31, 127, 63, 31, 15, 7};

GLuint alpha_texture(int width, int height, const uint8_t* pixels) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // Rows of one byte per texel are packed tightly (4 x 8 has 4-byte rows, but its
    // 2 x 4 mip level does not); the caller's pixel-store state comes back as it was.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_ALPHA8, width, height, GL_ALPHA, GL_UNSIGNED_BYTE, pixels);
    glPopClientAttrib();
    return id;
}

void make_glyph_textures() {
    const char* alphabet = font_alphabet();
    const uint8_t* bitmaps = font_glyphs().data();
    for (int c = 0; c < 128; ++c) {
        glyphs.texture[c] = -1;
        atlas_cell[c] = -1;
        const char* found = c != 0 ? std::strchr(alphabet, c) : nullptr;
        const int p = found ? int(found - alphabet) : -1;
        if (p < 0 || p >= alphabet_glyphs) continue;
        const GLuint id = alpha_texture(8, 8, bitmaps + p * glyph_bytes);
        set_texture_sampling(GL_CLAMP_TO_EDGE, GL_LINEAR_MIPMAP_LINEAR, GL_NEAREST);
        glyphs.texture[c] = int(id);
        atlas_cell[c] = int8_t(p);
    }
}

// The atlases' texels as first uploaded, kept for uploads at another zoom.
uint8_t glyph_atlas_pixels[atlas_size * atlas_size];   // rows of 128 bytes: any unpack alignment fits
uint8_t outline_atlas_pixels[atlas_size * atlas_size];
int atlas_zoom = 1;                  // texels a font pixel the atlases hold now
GLint atlas_filter = GL_NEAREST;     // and their magnification

void make_glyph_atlas() {
    uint8_t* pixels = glyph_atlas_pixels;
    const uint8_t* bitmaps = font_glyphs().data();
    for (int p = 0; p < alphabet_glyphs; ++p) {
        const int left = (p % atlas_columns) * atlas_pitch, top = (p / atlas_columns) * atlas_pitch;
        for (int y = 0; y < atlas_pitch; ++y)
            for (int x = 0; x < atlas_pitch; ++x) {
                const int gx = std::clamp(x - 1, 0, 7), gy = std::clamp(y - 1, 0, 7);
                pixels[(top + y) * atlas_size + left + x] = bitmaps[p * glyph_bytes + gy * 8 + gx];
            }
    }
    glGenTextures(1, &atlas);
    glBindTexture(GL_TEXTURE_2D, atlas);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA8, atlas_size, atlas_size, 0, GL_ALPHA, GL_UNSIGNED_BYTE, pixels);
    set_texture_sampling(GL_CLAMP_TO_EDGE, GL_NEAREST, GL_NEAREST);
}

// Alpha of the glyph grown by one texel at (x, y) of its 10 x 10 outline: x and y in
// -1 .. 10 read as clamped to 0 .. 9, the border of the cell.
uint8_t grown_texel(const uint8_t* glyph, int x, int y) {
    const int ox = std::clamp(x, 0, 9) - 1, oy = std::clamp(y, 0, 9) - 1;
    uint8_t alpha = 0;
    for (int gy = std::max(oy - 1, 0); gy <= std::min(oy + 1, 7); ++gy)
        for (int gx = std::max(ox - 1, 0); gx <= std::min(ox + 1, 7); ++gx)
            alpha = std::max(alpha, glyph[gy * 8 + gx]);
    return alpha;
}

void make_outline_atlas() {
    uint8_t* pixels = outline_atlas_pixels;
    const uint8_t* bitmaps = font_glyphs().data();
    for (int p = 0; p < alphabet_glyphs; ++p) {
        const int left = (p % outline_columns) * outline_pitch, top = (p / outline_columns) * outline_pitch;
        for (int y = 0; y < outline_pitch; ++y)
            for (int x = 0; x < outline_pitch; ++x)
                pixels[(top + y) * atlas_size + left + x] = grown_texel(bitmaps + p * glyph_bytes, x - 1, y - 1);
    }
    glGenTextures(1, &outline_atlas);
    glBindTexture(GL_TEXTURE_2D, outline_atlas);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA8, atlas_size, atlas_size, 0, GL_ALPHA, GL_UNSIGNED_BYTE, pixels);
    set_texture_sampling(GL_CLAMP_TO_EDGE, GL_NEAREST, GL_NEAREST);
}

void make_noise_texture(GLuint* id, uint8_t* pixels) {
    // White texels whose alpha is bits 8..14 of a draw: (r << 16) | 0xFFFFFF read as
    // little-endian R, G, B, A bytes.
    for (int i = 0; i < 128 * 128; ++i) {
        const uint32_t v = (uint32_t(random_next()) << 16) | 0x00FFFFFFu;
        uint8_t* texel = pixels + i * 4;
        texel[0] = uint8_t(v);
        texel[1] = uint8_t(v >> 8);
        texel[2] = uint8_t(v >> 16);
        texel[3] = uint8_t(v >> 24);
    }
    glGenTextures(1, id);
    glBindTexture(GL_TEXTURE_2D, *id);
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_ALPHA8, 128, 128, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    set_texture_sampling(GL_REPEAT, GL_LINEAR, GL_LINEAR);
}

// Writes the expansion of a consonant symbol at out[i]; returns the letters written.
int write_consonant(char* out, int i, char symbol) {
    const char* pair = nullptr;
    switch (symbol) {
        case '_': pair = "ch"; break;
        case '-': pair = "sh"; break;
        case '\\': pair = "sp"; break;
        case '+': pair = i == 0 ? "cr" : "nn"; break;
        case '=': pair = i == 0 ? "tr" : "mm"; break;
        case '|': pair = i == 0 ? "pr" : "ck"; break;
        default: out[i] = symbol; return 1;
    }
    out[i] = pair[0];
    out[i + 1] = pair[1];
    return 2;
}

int write_vowel(char* out, int i, char symbol) {
    const char* pair = nullptr;
    switch (symbol) {
        case '!': pair = "oo"; break;
        case '@': pair = "ee"; break;
        case '#': pair = "ea"; break;
        case '$': pair = "oi"; break;
        default: out[i] = symbol; return 1;
    }
    out[i] = pair[0];
    out[i + 1] = pair[1];
    return 2;
}

}  // namespace

char pick_consonant() {
    static const char symbols[] = "bcdfghjklmnprstvwyz_-+=|\\";   // 25 symbols
    char c = symbols[random_next() % 25];
    if (c == 'y') c = symbols[random_next() % 25];
    return c;
}

char pick_vowel() {
    static const char symbols[] = "aeiouy!@#$";
    char c = symbols[random_next() % 10];
    if (c == 'y') c = symbols[random_next() % 10];
    return c;
}

void generate_name(char* out) {
    random_seed(calendar_seed());
    bool consonant = true;
    // A pair starting at position 6 spills onto position 7, which the terminator
    // then overwrites: the name always has exactly 7 letters.
    for (int i = 0; i < 7; consonant = !consonant)
        i += consonant ? write_consonant(out, i, pick_consonant()) : write_vowel(out, i, pick_vowel());
    out[7] = 0;
    out[0] = char(out[0] - 32);
}

int init_terminal_textures() {
    glEnable(GL_TEXTURE_2D);
    make_glyph_textures();
    make_glyph_atlas();
    make_outline_atlas();

    uint8_t bar[4 * 8];
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x) bar[y * 4 + x] = scan_bar_rows[y];
    scan_bar = alpha_texture(4, 8, bar);
    set_texture_sampling(GL_CLAMP_TO_EDGE, GL_NEAREST, GL_NEAREST);

    const uint8_t* logo_pixels = raw_image(0);
    logo.left = alpha_texture(256, 32, logo_pixels);
    set_texture_sampling(GL_CLAMP_TO_EDGE, GL_NEAREST, GL_NEAREST);
    logo.right = alpha_texture(32, 32, logo_pixels + 256 * 32);
    set_texture_sampling(GL_CLAMP_TO_EDGE, GL_NEAREST, GL_NEAREST);
    glDisable(GL_TEXTURE_2D);

    char name[8];
    generate_name(name);

    page_three = static_cast<char**>(arena_alloc(13 * int(sizeof(char*))));
    if (!page_three) return 0;
    for (int line = 0; line < page_three_line_count; ++line) {
        char* buffer = static_cast<char*>(arena_alloc(page_line_bytes));
        if (!buffer) return 0;
        page_three[line] = buffer;
        const char* text = page_three_text(line);
        std::memcpy(buffer, text, std::strlen(text));
    }
    std::memcpy(page_three[name_line] + name_position, name, 7);
    return 1;
}

int init_noise_textures() {
    glEnable(GL_TEXTURE_2D);
    random_seed(0xDEADBEEFu);
    static uint8_t pixels[128 * 128 * 4];   // RGBA
    make_noise_texture(&noise.a, pixels);
    make_noise_texture(&noise.b, pixels);   // the next 16 384 draws, not reseeded
    glDisable(GL_TEXTURE_2D);
    return 1;
}

const GlyphTable& glyph_table() { return glyphs; }
void match_text_to_scale() {
    const int zoom = texture_zoom();
    const GLint filter = texture_mag_filter();
    if ((zoom == atlas_zoom && filter == atlas_filter) || !atlas || !outline_atlas) return;
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    std::vector<uint8_t> zoomed(size_t(atlas_size) * zoom * atlas_size * zoom);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (const auto& [texture, pixels] : {std::pair{atlas, glyph_atlas_pixels}, std::pair{outline_atlas, outline_atlas_pixels}}) {
        const int side = atlas_size * zoom;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) zoomed[size_t(y) * side + x] = pixels[(y / zoom) * atlas_size + x / zoom];
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA8, side, side, 0, GL_ALPHA, GL_UNSIGNED_BYTE, zoomed.data());
        set_texture_sampling(GL_CLAMP_TO_EDGE, GL_NEAREST, filter);
    }
    glPopClientAttrib();
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    atlas_zoom = zoom;
    atlas_filter = filter;
}

int glyph_texture(unsigned char code) { return code < 128 ? glyphs.texture[code] : -1; }
unsigned scan_bar_texture() { return scan_bar; }
LogoTextures logo_textures() { return logo; }
NoiseTextures noise_textures() { return noise; }
const char* const* page_three_lines() { return page_three; }

void draw_text(float x, float y, TextColour colour, const char* text, float scale, int cursor) {
    const float g = 8.0f * scale, a = 9.0f * scale;
    begin_screen_2d();
    glShadeModel(GL_FLAT);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    const GLubyte rgba[4] = {colour.r, colour.g, colour.b, colour.a};
    glColor4ubv(rgba);
    // One texture and one primitive for the whole text: the same quads in the same
    // order as one per glyph, so the driver keeps a single batch.
    glBindTexture(GL_TEXTURE_2D, atlas);
    glBegin(GL_QUADS);
    // Stops at the terminator, so an empty text draws nothing and reads nothing past it.
    for (const char* p = text; *p; ++p) {
        const unsigned char code = static_cast<unsigned char>(*p);
        const int cell = code < 128 ? atlas_cell[code] : -1;
        if (cell >= 0) {
            const float u0 = float((cell % atlas_columns) * atlas_pitch + 1) * atlas_texel;
            const float v0 = float((cell / atlas_columns) * atlas_pitch + 1) * atlas_texel;
            const float u1 = u0 + 8.0f * atlas_texel, v1 = v0 + 8.0f * atlas_texel;
            glTexCoord2f(u0, v0); glVertex2f(x, y);
            glTexCoord2f(u1, v0); glVertex2f(x + g, y);
            glTexCoord2f(u1, v1); glVertex2f(x + g, y + g);
            glTexCoord2f(u0, v1); glVertex2f(x, y + g);
        }
        x += a;
    }
    glEnd();
    glDisable(GL_TEXTURE_2D);
    if (cursor) {
        glBegin(GL_QUADS);
        glVertex2f(x, y);
        glVertex2f(x + g, y);
        glVertex2f(x + g, y + g);
        glVertex2f(x, y + g);
        glEnd();
    }
    glPopAttrib();
}

void draw_text_outline(float x, float y, TextColour colour, const char* text, float scale) {
    const float g = 8.0f * scale, a = 9.0f * scale;
    begin_screen_2d();
    glShadeModel(GL_FLAT);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    const GLubyte rgba[4] = {colour.r, colour.g, colour.b, colour.a};
    glColor4ubv(rgba);
    // Each grown glyph covers its glyph's cell and one texel (scale units) around it,
    // on the same texel grid as the glyph itself.
    glBindTexture(GL_TEXTURE_2D, outline_atlas);
    glBegin(GL_QUADS);
    for (const char* p = text; *p; ++p) {
        const unsigned char code = static_cast<unsigned char>(*p);
        const int cell = code < 128 ? atlas_cell[code] : -1;
        if (cell >= 0) {
            const float u0 = float((cell % outline_columns) * outline_pitch + 1) * atlas_texel;
            const float v0 = float((cell / outline_columns) * outline_pitch + 1) * atlas_texel;
            const float u1 = u0 + 10.0f * atlas_texel, v1 = v0 + 10.0f * atlas_texel;
            const float x0 = x - scale, y0 = y - scale, x1 = x + g + scale, y1 = y + g + scale;
            glTexCoord2f(u0, v0); glVertex2f(x0, y0);
            glTexCoord2f(u1, v0); glVertex2f(x1, y0);
            glTexCoord2f(u1, v1); glVertex2f(x1, y1);
            glTexCoord2f(u0, v1); glVertex2f(x0, y1);
        }
        x += a;
    }
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glPopAttrib();
}

void draw_loading_line(float y, const char* text) {
    if (atlas == 0) return;
    glPushAttrib(GL_TEXTURE_BIT);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    const int width = 9 * int(std::strlen(text)) - 1;   // the last cell has no gap after it
    draw_text(float((screen_width - width) / 2), y, terminal_green, text, 1.0f, 0);
    glPopAttrib();
}
