// The module player: reads an XM module through installable file callbacks,
// replays it tick by tick, mixes its voices in software and streams the result
// to the audio device as one looping ring, publishing the song position of the
// block that is being heard.
//
//   music_init();   // callbacks over the embedded module, device at 44 100 Hz, load
//   music_start();  // pre-mix 2 s, start the device and the streaming thread
//   int row = music_row(), order = music_order();   // once per frame
//   music_shutdown();
//
// Threads: everything here runs on the main thread except `player_stream_poll`,
// `mix_block` and the sequencer, which run on the streaming thread once playback
// has started (on the virtual audio clock the main thread polls instead).
#pragma once
#include <cstdint>
#include <span>

// ---- Module data (C heap, owned by the Song from player_load to player_free) ----

struct PatternCell {
    uint8_t note;          // 0 none, 1..96 note (1 = lowest C), 255 key-off, other values as read
    uint8_t instrument;    // 0 none, 1..128
    uint8_t volume;        // volume column as in the file
    uint8_t effect;        // effect type as in the file
    uint8_t param;         // effect parameter as in the file
};

struct Pattern {
    int32_t rows;          // 0..256; a pattern of 0 rows plays as one empty row
    PatternCell* cells;    // rows * channel_count cells, row after row; null when rows is 0
};

// Sample loop modes (Sample::loop_mode).
enum LoopMode : uint8_t { loop_none = 1, loop_forward = 2, loop_ping_pong = 4 };

struct EnvelopePoint {
    uint16_t x;            // tick; strictly increasing over the points in use
    uint16_t y;            // value 0..64 (panning: 32 = centre)
};

struct Sample {
    int16_t* data;         // length + 8 values (zero padded, guard value after the loop); null when length is 0
    int32_t length;        // frames
    int32_t loop_start;    // frames; loop_start + loop_length <= length
    int32_t loop_length;   // frames; equals length when not looping (0 only for an empty sample)
    uint8_t volume;        // 0..64
    int8_t finetune;       // 1/128 semitone
    int32_t panning;       // 0..255, 0 = left
    uint8_t bits;          // 16 after loading (an empty sample keeps the file's 8 or 16)
    uint8_t loop_mode;     // 1 no loop, 2 forward, 4 ping-pong (0 only for the null sample)
    int8_t relative_note;  // semitones added to the cell's note
};

struct Instrument {
    int32_t sample_count;             // 0..16; the first sample_count slots belong to the instrument
    Sample* samples[16];              // slots past sample_count point at the shared null sample
    uint8_t keymap[96];               // sample slot per note 0..95 (16 and above select the null sample)
    EnvelopePoint volume_envelope[12];
    EnvelopePoint panning_envelope[12];
    uint8_t volume_points;            // 0..12
    uint8_t panning_points;           // 0..12
    uint8_t volume_sustain;           // point index below volume_points
    uint8_t volume_loop_start;        // point index below volume_points
    uint8_t volume_loop_end;          // point index below volume_points
    uint8_t panning_sustain;
    uint8_t panning_loop_start;
    uint8_t panning_loop_end;
    uint8_t volume_type;              // bit 0 on, bit 1 sustain, bit 2 loop; 0 without points
    uint8_t panning_type;             // same bits
    uint8_t vibrato_type;             // 0 sine, 1 square, 2 ramp down, 3 ramp up (others: no vibrato)
    uint8_t vibrato_sweep;            // ticks to reach full depth
    uint8_t vibrato_depth;
    uint8_t vibrato_rate;             // phase step per tick, 1/256 cycle
    uint16_t fadeout;                 // subtracted from 65 536 per tick after key-off (twice the file's value)
};

// Fills `buffer` (byte_count bytes used, zero-filled, length * 2 + 16 bytes) with the plain
// sample data itself and returns non-zero, or returns 0 to let the loader read it.
using SampleProvider = int (*)(void* buffer, int byte_count, int bits, int instrument, int sample);

struct Song;
using TickRoutine = void (*)(Song* song);

struct Song {
    Pattern* patterns;                // allocated_patterns entries
    Instrument* instruments;          // instrument_count entries
    int32_t samples_until_tick;       // output frames left in the current tick (mixer)
    int32_t samples_per_tick;         // output frames per tick, >= 1 (set_bpm)
    int16_t song_length;              // order entries played, 0..256
    int16_t restart_position;         // below song_length (0 when the song is empty)
    int16_t channel_count;            // 0..32
    int32_t referenced_patterns;      // 1 + highest pattern named by the played orders
    int32_t allocated_patterns;       // max(file pattern count, referenced_patterns)
    int16_t instrument_count;         // 0..128
    int16_t flags;                    // bit 0: linear frequency table (else Amiga periods)
    int16_t default_speed;            // ticks per row
    int16_t default_bpm;
    uint8_t order_table[256];         // pattern number per order index
    uint8_t initial_global_volume;    // 64
    int32_t global_volume;            // 0..64 (replay)
    int32_t tick_counter;             // ticks into the row (replay)
    int32_t speed;                    // ticks per row (replay); 0 acts as 1
    int32_t bpm;                      // 32..255 (replay)
    int32_t row;                      // row being played (replay)
    int32_t order_index;              // order entry being played (replay)
    int32_t pending_row;              // -1 or the row the next row tick takes
    int32_t pending_order;            // -1 or the order index the next row tick takes
    TickRoutine tick;                 // song_tick, installed by xm_load
    SampleProvider sample_provider;   // from player_load, may be null
    bool pending_wrap;                // pending_order came from the restart position
    int32_t wrap_count;               // times the song ended: playback ran past the last order entry or
                                      // came back to an order and row already played (same loop state)
    // Pattern flow of the row being played (replay; set by Bxx, Dxx, E6x, EEx).
    int32_t jump_order;               // -1 or the order Bxx names
    int32_t break_row;                // -1 or the row Dxx (or Bxx, 0) names in the next order
    int32_t loop_row;                 // -1 or the row E6x jumps back to in this order
    int32_t pattern_delay;            // row repeats EEx asked for on this row
    int32_t delay_left;               // row repeats still to play
    int32_t global_slide_memory;      // Hxy's last non-zero parameter
    uint8_t visited[256 * 256 / 8];   // (order, row) played in this pass, one bit each
};

// ---- File callbacks (the player never opens files itself) ---------------------

using FileOpen = void* (*)(const char* name);                      // handle or null
using FileClose = void (*)(void* handle);
using FileRead = int32_t (*)(void* dest, int32_t count, void* handle);  // bytes copied
using FileSeek = void (*)(void* handle, int32_t offset, uint8_t mode);  // 0 start, 1 current, 2 end
using FileTell = int32_t (*)(void* handle);                        // position in bytes

// Read/seek/tell view over the embedded module; the record lives in the arena.
struct MemoryModuleFile {
    int32_t size;           // bytes of the module
    int32_t position;       // next byte to read, 0..size
    const uint8_t* base;    // first byte of the module (embedded, not owned)
};

[[nodiscard]] void* memfile_open(const char* name);  // arena record over the embedded module; null when the arena is full
void memfile_close(void* handle);                    // nothing: the record stays in the arena
int32_t memfile_read(void* dest, int32_t count, void* handle);  // copies min(count, left) bytes; 0 for count <= 0
void memfile_seek(void* handle, int32_t offset, uint8_t mode);  // result clamped to 0..size; unknown modes do nothing
int32_t memfile_tell(void* handle);                  // current position in bytes

// ---- Player control (main thread) --------------------------------------------

// Installs all five callbacks, or clears all five when any is null.
void player_set_file_callbacks(FileOpen open, FileClose close, FileRead read, FileSeek seek, FileTell tell);
// Opens the audio device at rate Hz (16-bit stereo) and sets the mixing format; false without callbacks or device.
[[nodiscard]] bool player_open_output(uint32_t rate);
// Sets the mixing format for rate Hz without any device (offline rendering); clears the voices.
void player_set_output_format(uint32_t rate);
// Opens `name` through the callbacks and loads it; the Song (owned by the caller until player_free) or null.
[[nodiscard]] Song* player_load(const char* name, SampleProvider provider);
// The reason the last player_load failed ("" after a success); static text.
[[nodiscard]] const char* player_load_error();
// What the last successful player_load had to make up for. The loader stays
// lenient (a module cut short loads with the missing data as zeros), so tools can
// tell the user.
struct LoadReport {
    bool cut_short;        // the file ended before the module's data did
    bool has_sample_data;  // at least one sample holds a frame or more
};
[[nodiscard]] LoadReport player_load_report();
// Resets the replay, pre-mixes the whole ring, starts the device and the streaming thread; false for null.
bool player_play(Song* song);
// Resets the replay and creates the rings without device or thread, for rendering with player_render_block.
bool player_render_start(Song* song);
// Mixes the next block (block_length frames) and copies it to out (block_length * 2 int16); returns the frame count.
int player_render_block(int16_t* out);
// Scales the mix by `gain` (linear, 1 by default) before the 16-bit conversion.
void player_set_output_gain(float gain);
// Left and right values the 16-bit conversion clamped since playback or rendering started.
[[nodiscard]] uint64_t player_clipped_samples();
[[nodiscard]] int player_get_row(const Song* song);    // row of the heard block's mark; 0 for null or when stopped
[[nodiscard]] int player_get_order(const Song* song);  // order of the heard block's mark; 0 for null or when stopped
// Ends the streaming thread and releases the mixing and position rings; false for null.
bool player_stop(Song* song);
// Stops playback and releases the Song and all its module data; false for null.
bool player_free(Song* song);
// Stops the device, closes it and releases the 16-bit ring.
void player_close_output();
// One poll of the streaming loop: mixes every block the device has finished and publishes the heard block.
void player_stream_poll();
// Main thread, once a frame: one poll when a real device plays without the streaming
// thread (where threads cannot start, as in a web page); otherwise nothing.
void player_poll_unthreaded();

// Output format set by player_open_output / player_set_output_format.
struct OutputFormat {
    uint32_t mixing_rate;     // Hz
    int32_t block_length;     // frames: 20 ms rounded up to a multiple of 4 (884 at 44 100 Hz)
    int32_t ring_length;      // frames: 100 blocks
    int32_t ramp_length;      // frames of a gain ramp (128 at 44 100 Hz)
    float ramp_reciprocal;    // 1 / ramp_length
};
[[nodiscard]] const OutputFormat& output_format();

// ---- Stages ------------------------------------------------------------------

// Minimal view of an open module source: the handle from the open callback.
struct ModuleFile {
    void* handle;
};
// Reads an XM module into a zero-filled song; false (with a reason in player_load_error) when it cannot.
[[nodiscard]] bool xm_load(Song* song, ModuleFile* file);
// One sequencer tick (installed in Song::tick and called by the block mixer).
void song_tick(Song* song);
// Stores the BPM (clamped to 32..255) and sets samples_per_tick for the mixing rate.
void set_bpm(Song* song, int bpm);
// Fills the next block of the ring: ticks and voices interleaved, position mark, 16-bit conversion.
void mix_block();
// Adds every sounding voice into count stereo frames of dest (16-bit sample units).
void mix_voices(float* dest, int count);
// Rounds (ties to even) and clamps 2 * frames floats to int16; nothing for frames < 1 or null pointers.
void convert_to_pcm16(int16_t* dest, const float* source, int frames);

// ---- Host glue (main thread) -------------------------------------------------

[[nodiscard]] int music_init();      // 1 when the embedded module is loaded and the device open
int music_start();                   // starts playback; always 1
int music_shutdown();                // frees the song and closes the device; always 1
[[nodiscard]] int music_row();       // row of the block being heard
[[nodiscard]] int music_order();     // order index of the block being heard
