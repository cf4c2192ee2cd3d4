// Text terminal: the bitmap font as glyph textures, the text drawer, the terminal
// and noise textures, the generated name, and the layers that type the green
// transmission pages, blink their header and closing lines, lay static over them,
// flash the logo and run the white closing scroll.
//
//   init_terminal_textures();  init_noise_textures();          // loading phase
//   draw_text(33, 98, terminal_green, "To whom", 2, 1);         // any later frame
#pragma once
#include <cstdint>

// ---- Glyph textures and text drawer -----------------------------------------------
// GL texture id of each 7-bit character's glyph; -1 for the space, control codes
// and every character outside the font's alphabet.
struct GlyphTable { int texture[128]; };

struct TextColour { uint8_t r, g, b, a; };
constexpr TextColour terminal_green{0, 255, 0, 255};
constexpr TextColour scroll_white{255, 255, 255, 255};

// Loader step: glyph textures, scan bar, logo textures, the generated name and the
// third page's lines (arena). 1 on success, 0 when an arena allocation fails.
[[nodiscard]] int init_terminal_textures();
// Loader step: the two 128 x 128 noise textures from seed 0xDEADBEEF (32 768 draws). Always 1.
[[nodiscard]] int init_noise_textures();
// Draw what the terminal layers (backdrop, text, static) and the closing layers (logo,
// scroll text) draw, with fixed values, into the back buffer, so that the driver
// builds its code for each of their GL states while loading rather than in the
// first frame that needs it. They move no layer state and draw no random numbers;
// the loading phase clears the picture before it shows. The loading phase's warm-ups
// (their records' in scenes/records.cpp), after every loader step.
void warm_terminal_pages();
void warm_closing_layers();

[[nodiscard]] const GlyphTable& glyph_table();          // filled by init_terminal_textures
// Uploads the glyph atlases again when gfx's texture_zoom or texture_mag_filter changed
// since they were uploaded (nothing before init_terminal_textures): text stays sharp at
// any picture size. Every state but the bound texture kept.
void match_text_to_scale();
[[nodiscard]] int glyph_texture(unsigned char code);    // table entry; -1 for codes >= 128
[[nodiscard]] unsigned scan_bar_texture();              // 4 x 8 alpha
struct LogoTextures { unsigned left, right; };          // 256 x 32 and 32 x 32 alpha
[[nodiscard]] LogoTextures logo_textures();
struct NoiseTextures { unsigned a, b; };                // 128 x 128 alpha, repeating
[[nodiscard]] NoiseTextures noise_textures();
// The third page's 12 lines (arena buffers of 34 bytes) and a null 13th slot; null
// before init_terminal_textures. Line 9 holds the generated name at characters 17-23.
[[nodiscard]] const char* const* page_three_lines();

// Writes a 7-letter name (capital first, consonant and vowel groups alternating) and
// a terminating zero into out (at least 8 bytes). Reseeds the random source from
// calendar_seed(), so the name changes from run to run.
void generate_name(char* out);
[[nodiscard]] char pick_consonant();   // one of "bcdfghjklmnprstvwyz_-+=|\\"; markers expand in generate_name
[[nodiscard]] char pick_vowel();       // one of "aeiouy!@#$"; markers expand in generate_name

// Draws text in 640 x 480 screen units with the top-left corner of its first glyph
// cell at (x, y): cells 8 * scale square, the pen advancing 9 * scale per character
// (also for characters without a glyph). With cursor non-zero a solid block follows
// the last character. Relies on the modulate texture environment. The glyphs come
// from one atlas texture (nearest filtering) in one batch per call; at scale 1 or
// more every pixel equals what the glyph's own texture gives.
void draw_text(float x, float y, TextColour colour, const char* text, float scale, int cursor);
// The rim of the same text: every glyph grown by scale units on each side (its 8
// neighbours at one texel), in colour, as one batch. Drawn before draw_text at the same
// (x, y) and scale it rings each glyph pixel with colour; covers what it draws over.
void draw_text_outline(float x, float y, TextColour colour, const char* text, float scale);

// One line of terminal-green text at scale 1, centred across the screen with its top
// at y; draws nothing before init_terminal_textures has made the glyphs (the loading
// phase calls it from its first frame). Sets the modulate environment it needs.
void draw_loading_line(float y, const char* text);

// ---- Photosensitivity warning card -------------------------------------------------
// The card shown before the default show: clears the screen to black and draws the
// warning centred in 640 x 480 screen units; draws nothing before the glyphs exist.
// Leaves every attribute and matrix as found.
void draw_flash_warning_card();
// The card's lines, null-terminated (static strings), for the terminal.
[[nodiscard]] const char* const* flash_warning_lines();

// ---- Transmission pages -------------------------------------------------------------
// One typed page: during order first_order + k line k grows by one character per row
// with a blinking cursor after it, the lines above it complete.
struct TransmissionPage {
    int first_order;
    int line_count;
    const int* line_y;          // top of each line before y_offset, screen units
    int y_offset;
    float scale;
    const char* const* lines;   // line_count texts
    int blink_ms;               // blink accumulator
    int cursor;                 // cursor flag, toggled every 250 ms
    char* typing;               // buffer for the line being typed
    int typing_size;            // bytes in typing
};
// Advances the page's blink by frame_ms and draws it for the song position.
void type_page(TransmissionPage* page, int order, int row, int frame_ms);
// The records of layer_transmission_page_1 .. _5 (number 1 .. 5); their state is never reset.
[[nodiscard]] TransmissionPage* transmission_page(int number);

// ---- Layers (order, row, scene_start, time_ms, frame_ms); results are ignored ------
int layer_terminal_backdrop(int order, int row, int scene_start, int time_ms, int frame_ms);
int layer_incoming_transmission(int order, int row, int scene_start, int time_ms, int frame_ms);
int layer_transmission_page_1(int order, int row, int scene_start, int time_ms, int frame_ms);
int layer_transmission_page_2(int order, int row, int scene_start, int time_ms, int frame_ms);
int layer_transmission_page_3(int order, int row, int scene_start, int time_ms, int frame_ms);
int layer_transmission_page_4(int order, int row, int scene_start, int time_ms, int frame_ms);
int layer_transmission_page_5(int order, int row, int scene_start, int time_ms, int frame_ms);
int layer_transmission_ends(int order, int row, int scene_start, int time_ms, int frame_ms);
int layer_noise_overlay(int order, int row, int scene_start, int time_ms, int frame_ms);
int layer_logo_flash(int order, int row, int scene_start, int time_ms, int frame_ms);
int layer_closing_scroll(int order, int row, int scene_start, int time_ms, int frame_ms);

// ---- Texts ------------------------------------------------------------------------------
constexpr int page_three_line_count = 12;
// The third page as stored in the program, before the name is copied in.
[[nodiscard]] const char* page_three_text(int line);   // line 0 .. 11
constexpr int closing_scroll_slots = 113;
[[nodiscard]] const char* closing_scroll_text(int slot);  // slot 0 .. 112; null when empty
