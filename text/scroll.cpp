// The closing scroll over the exploding Earth, its white lines rimmed in black, and
// the logo that flashes on every eighth row of the music.
#include <GL/gl.h>

#include <cstring>

#include "text/text.h"
#include "core/gentle.h"
#include "gfx/gfx.h"

namespace {

// The scroll's texts by slot; empty slots are blank lines.
const char* const greetings[68] = {
    "alsa project",
    "apt and dpkg",
    "bash",
    "binutils",
    "cairo",
    "ccache",
    "clang and llvm",
    "cmake",
    "coreutils",
    "debian",
    "dejavu fonts",
    "demoparty organisers everywhere",
    "elves of the north pole",
    "everyone at the compo",
    "fairy lights",
    "ffmpeg",
    "free software foundation",
    "freedesktop.org",
    "gcc",
    "gdb",
    "gimp",
    "git",
    "glibc",
    "gnu make",
    "gnu project",
    "google benchmark",
    "googletest",
    "inkscape",
    "kbd console fonts",
    "khronos group",
    "libjpeg",
    "libpng",
    "librsvg",
    "linux kernel hackers",
    "mesa 3d",
    "mince pies",
    "mulled wine",
    "nasa visible earth",
    "natural earth",
    "ninja",
    "numpy",
    "opengl",
    "oranges in stockings",
    "our mums",
    "pillow",
    "pkg-config",
    "python",
    "reindeer everywhere",
    "sdl",
    "snowplough drivers",
    "the cocoa cup on the table",
    "the frog on the lily pad",
    "the gl utility library",
    "the gnu assembler",
    "the leaning tower (stay upright)",
    "the man who invented tinsel",
    "the mesa llvmpipe rasteriser",
    "the people who still use text mode mail",
    "the snowmen of the hills",
    "the tracker scene",
    "topojson world atlas",
    "turnips everywhere",
    "unicode? no, plain ascii",
    "valgrind",
    "vim and emacs (equally)",
    "x.org",
    "xz utils",
    "zlib",
};

// A slot is a line number of the scroll. A number found neither here nor among the greetings is a
// blank line, so the gaps set the spacing: slots 0 and 2 have one empty line between them.
struct ScrollSlot { int slot; const char* text; };
const ScrollSlot scroll_lines[] = {
    {0, "You have been watching"},
    {2, "Ved A daze zev Adid av od urerodovaro rozod"},
    {4, "by"},
    {6, "glimmerhaven"},
    {9, "in the year 2003!"},
    {14, "featuring the whacky funsters:"},
    {16, "quasar kettle: code, 3-d models"},
    {17, "pixelmoth: graphics, 3-d models"},
    {18, "dr. fizzwick: music, samples"},
    {20, "we would like to send xmas cards to the following people"},
    {21, "(but we wont because the postage would be horrendous!)"},
    {91, "santa claus (well, whatever his nick happens to be)"},
    {93, "and last, but not least,"},
    {95, "you and your pet turnip named barry who can drink like a fish"},
    {96, "and smoke cigars while playing the tambourine."},
    {98, "ALL AT THE SAME TIME!"},
    {102, "if we somehow forgot you, then we are very sorry!"},
    {103, "however, we wont be offended if you send nuclear missiles our way."},
    {108, "whatever you do, dont forget to vote in the xmas demo competition!"},
    {110, "further information can be found near:"},
    {112, "https://glimmerhaven.example/"},
};
// The 68 greetings fill slots 23 to 90, which is why the fixed lines go on at 91. If the list
// grows, the later slot numbers and closing_scroll_slots must move with it.
constexpr int first_greeting_slot = 23;

constexpr int window_slots = 55;
constexpr float line_height = 9.0f;       // screen units, one text line at scale 1
constexpr float scroll_speed = 0.04f;     // screen units per millisecond
constexpr TextColour scroll_rim{0, 0, 0, 255};   // the dark ring round every glyph
// The calmer show's afterimage over the closing scene: 4.4 dense lines a second pass
// every point of the scroll.
constexpr float gentle_scroll_afterimage_ms = 50.0f;

const char* window[window_slots] = {};
// At -55 the whole window is blank; the first step makes it -54, which puts slot 0 in the bottom
// row.
int window_first = -window_slots;   // table index shown in window slot 0
float scroll_offset = 0.0f;         // y of window slot 0, in (-9, 0]

// A float, so that the fractions of short frames add up: 1 ms takes off 0.75.
float logo_alpha = 255.0f;
int logo_last_row = -1;
constexpr float logo_fade_per_ms = 0.75f;   // a full flash fades out in 340 ms

void logo_quad(float x0, float x1) {
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0); glVertex2f(x0, 208);
    glTexCoord2f(1, 0); glVertex2f(x1, 208);
    glTexCoord2f(1, 1); glVertex2f(x1, 272);
    glTexCoord2f(0, 1); glVertex2f(x0, 272);
    glEnd();
}

// The 288 x 32 logo at twice its size, centred: 43 .. 619 across, 208 .. 272 down.
void draw_logo(GLubyte alpha) {
    begin_screen_2d();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glColor4ub(255, 255, 255, alpha);
    glEnable(GL_TEXTURE_2D);
    const LogoTextures logo = logo_textures();
    glBindTexture(GL_TEXTURE_2D, logo.left);
    logo_quad(43, 555);
    glBindTexture(GL_TEXTURE_2D, logo.right);
    logo_quad(555, 619);
    glDisable(GL_TEXTURE_2D);
    glPopAttrib();
}

}  // namespace

const char* closing_scroll_text(int slot) {
    // Tested before the table, so an entry of scroll_lines numbered 23 to 90 would never be found.
    if (slot >= first_greeting_slot && slot < first_greeting_slot + 68) return greetings[slot - first_greeting_slot];
    for (const ScrollSlot& line : scroll_lines)
        if (line.slot == slot) return line.text;
    return nullptr;
}

int layer_closing_scroll(int, int, int, int time_ms, int frame_ms) {
    scroll_offset -= float(frame_ms) * scroll_speed;
    while (scroll_offset < -line_height) {
        scroll_offset += line_height;
        // After the last line a long blank pause, longer than the scene.
        if (++window_first > closing_scroll_slots) window_first = -400;
        for (int s = 0; s < window_slots; ++s) {
            const int slot = window_first + s;
            window[s] = slot >= 0 && slot < closing_scroll_slots ? closing_scroll_text(slot) : nullptr;
        }
    }
    // Every line is rimmed in black first, all rims before any text, so that no rim
    // covers a neighbouring line's glyphs: the white reads over the white fireball and
    // the flashing logo band as well as over space.
    for (int pass = 0; pass < 2; ++pass) {
        float y = scroll_offset;
        for (int s = 0; s < window_slots; ++s, y += line_height) {
            if (!window[s] || !window[s][0]) continue;
            const int length = int(std::strlen(window[s]));
            const float x = float(320 - ((length * 9) >> 1));
            if (pass == 0) draw_text_outline(x, y, scroll_rim, window[s], 1.0f);
            else draw_text(x, y, scroll_white, window[s], 1.0f, 0);
        }
    }
    if (gentle_mode()) blend_with_last_frame(time_ms, frame_ms, gentle_scroll_afterimage_ms);
    return 0;
}

int layer_logo_flash(int, int row, int, int, int frame_ms) {
    // Only a change of row can start a flash; without this test a row such as 8 would reset the
    // alpha in every frame it lasts and hold off the fade.
    if (row != logo_last_row) {
        logo_last_row = row;
        if (row % 8 == 0) logo_alpha = 255.0f;
    }
    logo_alpha -= float(frame_ms) * logo_fade_per_ms;
    // Clamped before the narrowing to a byte, where -5 would turn into 251, an almost full flash.
    if (logo_alpha < 0.0f) logo_alpha = 0.0f;

    draw_logo(GLubyte(int(logo_alpha)));
    return 0;
}

void warm_closing_layers() {
    draw_logo(0);
    draw_text_outline(0, 0, scroll_rim, "Aa", 1.0f);
    draw_text(0, 0, scroll_white, "Aa", 1.0f, 0);
}
