// The green terminal: backdrop with the climbing scan bar, the five typed
// transmission pages, the blinking header and closing lines, and the static laid
// over them. Typing follows the song position (one character per row); blinking
// follows frame_ms.
#include <GL/gl.h>

#include <algorithm>
#include <cstring>

#include "gfx/gfx.h"
#include "core/random.h"
#include "text/text.h"

namespace {

constexpr int page_x = 33;
constexpr int blink_period_ms = 250;

const char* const page_one_text[] = {
    "To whom it may concern,",
    "We are in the market for a new",
    "planet as ours has become",
    "otherwise uninhabitable.",
    "We will consider offers of both",
    "new and second-hand planets.",
    "You can find us in the inner",
    "asteroid belt of the solar",
    "system known to us as Sol.",
    "Visuals detailing our situation",
    "and current position follow...",
};
const char* const page_two_text[] = {
    "06.12.2003",
    "E-mail terminal, glimmerhaven laboratory, Earth.",
};
// Line 9 holds a seven-letter stand-in that the generated name overwrites at load.
const char* const page_three_stored[page_three_line_count] = {
    "We were worried that the old fat",
    "geezer in red pyjamas might be",
    "planning something, so we asked",
    "our american contacts what we",
    "should do.",
    "We were advised to perform a",
    "\"pre-emptive strike.\"",
    "Thus, we prepared to bomb",
    "lapland.",
    "(some guy called someone told",
    "us that santa lived there,",
    "and not the north pole)",
};
const char* const page_four_text[] = {
    "24.12.2003",
    "glimmerhaven orbital space station",
};
const char* const page_five_text[] = {
    "Any help would be appreciated.",
    "Thank you for your time.",
};

constexpr int page_one_y[] = {18, 54, 72, 90, 126, 144, 180, 198, 216, 252, 270};
constexpr int page_two_y[] = {432, 450};
constexpr int page_three_y[] = {18, 36, 54, 72, 90, 126, 144, 180, 198, 234, 252, 270};
constexpr int page_four_y[] = {0, 16};
constexpr int page_five_y[] = {133, 169};

char typing_one[40], typing_two[60], typing_three[40], typing_four[40], typing_five[40];

TransmissionPage pages[5] = {
    {1, 11, page_one_y, 80, 2.0f, page_one_text, 0, 0, typing_one, sizeof typing_one},
    {13, 2, page_two_y, 0, 1.0f, page_two_text, 0, 0, typing_two, sizeof typing_two},
    {18, 12, page_three_y, 80, 2.0f, nullptr, 0, 0, typing_three, sizeof typing_three},
    {31, 2, page_four_y, 80, 1.0f, page_four_text, 0, 0, typing_four, sizeof typing_four},
    {74, 2, page_five_y, 80, 2.0f, page_five_text, 0, 0, typing_five, sizeof typing_five},
};

// A single blinking line; the flag starts clear, so the line first shows after
// a little more than 250 ms.
struct BlinkLine {
    const char* text;
    float x, y;
    int blink_ms;
    int visible;
};
BlinkLine incoming{"Incoming hyperspace transmission", 33, 231, 0, 0};
BlinkLine transmission_ends{"Transmission Ends", 167, 231, 0, 0};

int scan_bar_y = 488;   // top of the scan bar, screen units

// Pages toggle on reaching the period, the single lines only past it.
void blink_step(int* accumulator, int* flag, int frame_ms, bool strictly_past) {
    *accumulator += frame_ms;
    if (strictly_past ? *accumulator > blink_period_ms : *accumulator >= blink_period_ms) {
        *accumulator -= blink_period_ms;
        *flag = !*flag;
    }
}

void blink_line(BlinkLine* line, int frame_ms) {
    blink_step(&line->blink_ms, &line->visible, frame_ms, true);
    if (line->visible) draw_text(line->x, line->y, terminal_green, line->text, 2.0f, 0);
}

void textured_quad(float x0, float y0, float x1, float y1, float u, float v, float du, float dv) {
    glBegin(GL_QUADS);
    glTexCoord2f(u, v); glVertex2f(x0, y0);
    glTexCoord2f(u + du, v); glVertex2f(x1, y0);
    glTexCoord2f(u + du, v + dv); glVertex2f(x1, y1);
    glTexCoord2f(u, v + dv); glVertex2f(x0, y1);
    glEnd();
}

}  // namespace

const char* page_three_text(int line) {
    return line >= 0 && line < page_three_line_count ? page_three_stored[line] : nullptr;
}

TransmissionPage* transmission_page(int number) {
    return number >= 1 && number <= 5 ? &pages[number - 1] : nullptr;
}

void type_page(TransmissionPage* page, int order, int row, int frame_ms) {
    blink_step(&page->blink_ms, &page->cursor, frame_ms, false);
    const int k = order - page->first_order;   // the line being typed
    if (k < 0) return;   // before the page's first order: nothing typed yet
    int lines_done = page->line_count;
    if (k < page->line_count) {
        const char* line = page->lines[k];
        const int n = std::min<int>(row + 1, int(std::strlen(line)));
        std::memcpy(page->typing, line, size_t(n));
        page->typing[n] = 0;
        draw_text(page_x, float(page->line_y[k] + page->y_offset), terminal_green, page->typing,
                  page->scale, page->cursor);
        lines_done = k;
    }
    for (int i = 0; i < lines_done; ++i)
        draw_text(page_x, float(page->line_y[i] + page->y_offset), terminal_green, page->lines[i],
                  page->scale, 0);
}

int layer_transmission_page_1(int order, int row, int, int, int frame_ms) {
    type_page(&pages[0], order, row, frame_ms);
    return 0;
}
int layer_transmission_page_2(int order, int row, int, int, int frame_ms) {
    type_page(&pages[1], order, row, frame_ms);
    return 0;
}
int layer_transmission_page_3(int order, int row, int, int, int frame_ms) {
    pages[2].lines = page_three_lines();   // the arena copy with the generated name
    type_page(&pages[2], order, row, frame_ms);
    return 0;
}
int layer_transmission_page_4(int order, int row, int, int, int frame_ms) {
    type_page(&pages[3], order, row, frame_ms);
    return 0;
}
int layer_transmission_page_5(int order, int row, int, int, int frame_ms) {
    type_page(&pages[4], order, row, frame_ms);
    return 0;
}

int layer_incoming_transmission(int, int, int, int, int frame_ms) {
    blink_line(&incoming, frame_ms);
    return 0;
}
int layer_transmission_ends(int, int, int, int, int frame_ms) {
    blink_line(&transmission_ends, frame_ms);
    return 0;
}

namespace {

void draw_backdrop(int bar_y) {
    begin_screen_2d();
    // Opaque dark green over the whole screen. A colour clear writes the same pixels
    // as a screen-sized quad (no depth, same rounding) without shading every one of them.
    glClearColor(0.0f, 0.26f, 0.0f, 1.0f);
    clear_picture(GL_COLOR_BUFFER_BIT);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, scan_bar_texture());
    textured_quad(0, float(bar_y), screen_width, float(bar_y + 8), 0, 0, 1, 1);
    glDisable(GL_TEXTURE_2D);
    glPopAttrib();
}

// u, v: the static's offset in texture repeats.
void draw_noise(float u, float v) {
    begin_screen_2d(320, 240);   // half-resolution units; the noise repeats twice across the quad
    glShadeModel(GL_FLAT);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    const NoiseTextures noise = noise_textures();
    glBindTexture(GL_TEXTURE_2D, noise.a);
    textured_quad(0, 0, 320, 240, u, v, 2, 2);
    glBindTexture(GL_TEXTURE_2D, noise.b);
    textured_quad(0, 0, 320, 240, u, v, 2, 2);
    glDisable(GL_TEXTURE_2D);
    glPopAttrib();
}

}  // namespace

int layer_terminal_backdrop(int, int, int, int, int) {
    // One pixel up per frame; once fully above the top it starts again below the bottom.
    if (--scan_bar_y <= -8) scan_bar_y = 488;
    draw_backdrop(scan_bar_y);
    return 0;
}

int layer_noise_overlay(int, int, int, int, int) {
    const float u = float(random_next()) / 32767.0f;
    const float v = float(random_next()) / 32767.0f;
    draw_noise(u, v);
    return 0;
}

void warm_terminal_pages() {
    draw_backdrop(scan_bar_y);
    draw_text(page_x, 0, terminal_green, "Aa", 2.0f, 1);
    draw_noise(0.0f, 0.0f);
}
