// What the host calls in the other subsystems, in start-up and shutdown order.
// (Tests link fakes of these to run the host without sound or pictures.)
#pragma once
#include <cstdint>

int music_init();          // music subsystem: loads the module, opens the audio output
int music_start();         // pre-mixes and starts playback
int music_shutdown();      // frees the song, closes the output
int music_row();           // row of the block being heard
int music_order();         // order of the block being heard
void music_position(int* order, int* row);  // both from one read of the heard block's mark
// Seconds of song at which each of the count positions (order * 64 + row) is first
// reached, by a silent replay of the module from its start (-1 for one never reached);
// before music_init. 1 on success, 0 when the module does not load.
int music_position_seconds(const uint32_t* positions, int count, double* seconds);
void player_stream_poll(); // one poll of the streaming loop (virtual clock: main thread)
void music_frame_poll();   // once a frame: mixes on the main thread where no streaming thread runs

void audio_use_virtual_clock(bool on);                 // before music_init
void audio_set_verbose(bool on);                       // before music_init: the sound libraries' own noise
void audio_advance(uint32_t frames, int16_t* out);     // virtual clock: frames played
bool audio_silent();                                   // no sound device, or it was lost: silent, on time
const char* audio_silent_reason();                     // why (static text)
void audio_pause(bool on);                             // sound and position stop and go on from the same frame

// Text drawer: one centred terminal-green line with its top at y (640 x 480 screen
// units); nothing before the loading step that makes the glyphs.
void draw_loading_line(float y, const char* text);
// The photosensitivity card (clears to black) and its lines for the terminal (null-terminated).
void draw_flash_warning_card();
const char* const* flash_warning_lines();

// The picture rectangle: once a frame, fits the 4:3 picture to the drawable (pixels),
// sets the viewport to it and clears the bars black; clears confined to it (GL bits).
void place_picture(int width, int height);
void clear_picture(unsigned int mask);
// Drawing at a size other than the drawable's: an off-screen target of that size whose
// picture is magnified into the drawable's at presentation (false: the driver has none).
bool begin_render_target(int width, int height);
bool render_target_drawing();
void present_render_target(int drawable_width, int drawable_height);
bool software_rasteriser(const char* renderer);
// After the picture is placed: the pictures' and the font's textures made sharp for its scale.
void match_picture_scale();   // llvmpipe, softpipe, SwiftShader... by GL_RENDERER
int init_gl_helpers();     // shared GL helpers (quadric, ramp texture)
int release_gl_helpers();
void use_sprite_buffer(int on);  // soft sprites at reduced resolution: 1, 0, or -1 by driver
