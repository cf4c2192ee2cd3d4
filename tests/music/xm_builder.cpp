/*
 * Turns a song description into the bytes of an XM module, and hands such bytes to the player
 * through file callbacks that read from memory. A description, hand-made or from demo_song, goes
 * through build_xm, which appends the header, patterns and instruments in file order; the result
 * goes to load_xm_bytes. Header counts can be overridden apart from the data, so a module may
 * claim more or less than it holds. The callbacks share one static buffer record, which
 * load_xm_bytes points at the bytes before the player opens it.
 */
#include "tests/music/xm_builder.h"
#include <cmath>
#include <cstring>

static void put8(std::vector<uint8_t>& b, int v) { b.push_back(uint8_t(v)); }
// Little-endian, as XM stores its numbers: 0x0104 goes out as 04 01, and -1 as FF FF.
static void put16(std::vector<uint8_t>& b, int v) {
    put8(b, v & 0xFF);
    put8(b, (v >> 8) & 0xFF);
}
static void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, int(v & 0xFFFF));
    put16(b, int(v >> 16));
}

PatternCell cell(int note, int instrument, int volume, int effect, int param) {
    return PatternCell{uint8_t(note), uint8_t(instrument), uint8_t(volume), uint8_t(effect), uint8_t(param)};
}

// Packs each cell as a mask byte followed by its nonzero fields. In hex, cell(37, 1, 0x40) becomes
// 87 25 01 40, and an empty cell is the single byte 80.
static std::vector<uint8_t> pack_cells(const XmPatternSpec& p, int channels) {
    std::vector<uint8_t> out;
    int count = p.rows * channels;
    for (int i = 0; i < count; i++) {
        // A short cell list is padded with empty cells, so the packed data still covers rows *
        // channels.
        PatternCell c = i < int(p.cells.size()) ? p.cells[i] : PatternCell{};
        uint8_t fields[5] = {c.note, c.instrument, c.volume, c.effect, c.param};
        // Bit 7 tells the reader that this is a mask; without it the byte would be taken as a
        // plain note followed by the four other fields.
        uint8_t mask = 0x80;
        for (int k = 0; k < 5; k++)
            if (fields[k]) mask |= uint8_t(1 << k);
        put8(out, mask);
        for (int k = 0; k < 5; k++)
            if (fields[k]) put8(out, fields[k]);
    }
    return out;
}

// The format reserves 12 points per envelope, so 48 bytes go out however many points are given;
// points past the twelfth are dropped.
static void put_envelope(std::vector<uint8_t>& b, const XmEnvelopeSpec& e) {
    for (int i = 0; i < 12; i++) {
        EnvelopePoint p = i < int(e.points.size()) ? e.points[i] : EnvelopePoint{};
        put16(b, p.x);
        put16(b, p.y);
    }
}

static std::vector<uint8_t> sample_bytes(const XmSampleSpec& s) {
    if (!s.raw_data.empty()) return s.raw_data;
    std::vector<uint8_t> out;
    int previous = 0;
    for (int v : s.values) {
        // XM stores samples as differences. The mask lets a large step wrap: 20000 to -20000 is
        // -40000, stored as 25536, and the reader's 16-bit addition wraps it back to -20000.
        int delta = v - previous;
        previous = v;
        if (s.sixteen_bit) put16(out, delta & 0xFFFF);
        else put8(out, delta & 0xFF);
    }
    return out;
}

std::vector<uint8_t> build_xm(const XmSongSpec& spec) {
    std::vector<uint8_t> b;
    for (const char* c = "Extended Module: "; *c; c++) put8(b, *c);
    // The 17-byte signature plus a 20-byte song name, left zero, ends at 37.
    b.resize(37, 0);
    put8(b, 0x1A);
    for (const char* c = "fixture builder     "; *c; c++) put8(b, *c);
    put16(b, 0x0104);
    // The header size counts from this field at offset 60: 4 + 8 * 2 + 256 = 276, so the patterns
    // start at 336.
    put32(b, 276);
    int song_length = spec.song_length >= 0 ? spec.song_length : int(spec.orders.size());
    int pattern_count = spec.pattern_count_override >= 0 ? spec.pattern_count_override : int(spec.patterns.size());
    put16(b, song_length);
    put16(b, spec.restart);
    put16(b, spec.channels);
    put16(b, pattern_count);
    put16(b, int(spec.instruments.size()));
    put16(b, spec.flags);
    put16(b, spec.speed);
    put16(b, spec.bpm);
    for (int i = 0; i < 256; i++) put8(b, i < int(spec.orders.size()) ? spec.orders[i] : 0);
    for (const XmPatternSpec& p : spec.patterns) {
        // The empty flag wins over raw data, and raw data over cells.
        std::vector<uint8_t> packed = p.empty ? std::vector<uint8_t>{} : (!p.raw.empty() ? p.raw : pack_cells(p, spec.channels));
        put32(b, 9);
        put8(b, 0);
        put16(b, p.rows);
        put16(b, int(packed.size()));
        b.insert(b.end(), packed.begin(), packed.end());
    }
    for (const XmInstrumentSpec& ins : spec.instruments) {
        int count = ins.sample_count_override >= 0 ? ins.sample_count_override : int(ins.samples.size());
        size_t start = b.size();
        // The size includes this field: 4 + 22 name + 1 type + 2 count = 29 without samples, 263
        // with them.
        put32(b, count ? 263 : 29);
        b.resize(b.size() + 23, 0);
        put16(b, count);
        // A count overridden to 0 ends the instrument here, even when samples are listed.
        if (count == 0) continue;
        put32(b, 40);
        for (int k = 0; k < 96; k++) put8(b, k < int(ins.keymap.size()) ? ins.keymap[k] : 0);
        put_envelope(b, ins.volume_envelope);
        put_envelope(b, ins.panning_envelope);
        auto count_of = [](const XmEnvelopeSpec& e) { return e.point_count >= 0 ? e.point_count : int(e.points.size()); };
        put8(b, count_of(ins.volume_envelope));
        put8(b, count_of(ins.panning_envelope));
        put8(b, ins.volume_envelope.sustain);
        put8(b, ins.volume_envelope.loop_start);
        put8(b, ins.volume_envelope.loop_end);
        put8(b, ins.panning_envelope.sustain);
        put8(b, ins.panning_envelope.loop_start);
        put8(b, ins.panning_envelope.loop_end);
        put8(b, ins.volume_envelope.type);
        put8(b, ins.panning_envelope.type);
        put8(b, ins.vibrato_type);
        put8(b, ins.vibrato_sweep);
        put8(b, ins.vibrato_depth);
        put8(b, ins.vibrato_rate);
        put16(b, ins.fadeout);
        b.resize(start + 263, 0);   // 22 reserved bytes after the fadeout
        // The format puts an instrument's sample headers before its sample data, so the data waits
        // here until the headers are out.
        std::vector<std::vector<uint8_t>> data;
        for (const XmSampleSpec& s : ins.samples) {
            data.push_back(sample_bytes(s));
            int scale = s.sixteen_bit ? 2 : 1;
            uint32_t length = s.raw_length >= 0 ? uint32_t(s.raw_length) : uint32_t(data.back().size());
            put32(b, length);
            // Loop points are given in frames but stored in bytes: 256 frames of 16-bit data
            // become 512.
            put32(b, s.loop_start * scale);
            put32(b, s.loop_length * scale);
            put8(b, s.volume);
            put8(b, uint8_t(s.finetune));
            put8(b, s.loop_type | (s.sixteen_bit ? 16 : 0));
            put8(b, s.panning);
            put8(b, uint8_t(s.relative_note));
            b.resize(b.size() + 23, 0);
        }
        for (const auto& d : data) b.insert(b.end(), d.begin(), d.end());
    }
    return b;
}

// ---- Loading from a byte buffer -------------------------------------------------

struct BufferFile {
    // Borrowed, not owned: the vector must stay alive and unchanged while the callbacks read from
    // it.
    const std::vector<uint8_t>* bytes;
    int32_t position;
};
static BufferFile buffer_file;

// Ignores the path and does not rewind; the start position comes from load_xm_bytes.
static void* buffer_open(const char*) { return &buffer_file; }
static void buffer_close(void*) {}
static int32_t buffer_read(void* dest, int32_t count, void* handle) {
    auto* f = static_cast<BufferFile*>(handle);
    auto size = int32_t(f->bytes->size());
    if (count <= 0) return 0;
    // A read across the end is cut short: 5 bytes asked for at position 8 of 10 give 2.
    if (count > size - f->position) count = size - f->position;
    if (count <= 0) return 0;   // at or past the end (an empty buffer has no data pointer)
    std::memcpy(dest, f->bytes->data() + f->position, size_t(count));
    f->position += count;
    return count;
}
static void buffer_seek(void* handle, int32_t offset, uint8_t mode) {
    auto* f = static_cast<BufferFile*>(handle);
    auto size = int64_t(f->bytes->size());
    // The sum is 64-bit so that position plus offset cannot overflow before the clamp to 0..size.
    // Mode 2 ignores the offset.
    int64_t p = f->position;
    if (mode == 0) p = offset;
    else if (mode == 1) p += offset;
    else if (mode == 2) p = size;
    f->position = int32_t(p < 0 ? 0 : (p > size ? size : p));
}
static int32_t buffer_tell(void* handle) { return static_cast<BufferFile*>(handle)->position; }

// The callbacks and the pointer to bytes stay in place after the return.
Song* load_xm_bytes(const std::vector<uint8_t>& bytes) {
    buffer_file = {&bytes, 0};
    player_set_file_callbacks(buffer_open, buffer_close, buffer_read, buffer_seek, buffer_tell);
    return player_load("buffer", nullptr);
}

// ---- Synthetic instruments and a demo piece ---------------------------------------

XmInstrumentSpec synth_instrument(int kind) {
    XmInstrumentSpec ins;
    XmSampleSpec s;
    s.sixteen_bit = true;
    if (kind == 3) {
        uint32_t seed = 12345;
        for (int i = 0; i < 6000; i++) {
            // The fixed seed and unsigned wrap-around give the same noise on each run.
            seed = seed * 1103515245u + 12345u;
            double decay = std::exp(-i / 900.0);
            // 15 random bits less 16384, times 1.6, stay within about 26214 either way, inside 16
            // bits. The decay has fallen to about 0.1 % by the last frame.
            s.values.push_back(int(((int(seed >> 16) & 0x7FFF) - 16384) * 1.6 * decay));
        }
        s.relative_note = 0;
    } else {
        const int period = 64;   // frames per cycle: C-4 at 8363 Hz plays 130.7 Hz
        for (int i = 0; i < period * 4; i++) {
            double ph = double(i % period) / period;
            double v = kind == 0 ? 2.0 * ph - 1.0 : kind == 1 ? (ph < 0.5 ? 0.8 : -0.8) : std::sin(2 * M_PI * ph);
            s.values.push_back(int(v * 20000));
        }
        s.loop_type = 1;
        s.loop_start = 0;
        // The loop spans 256 frames, four whole cycles, so the wave joins up with itself at the
        // loop point.
        s.loop_length = uint32_t(s.values.size());
        s.relative_note = 12;
        // Type 1 | 2 means enabled with sustain: the volume falls to point 2 (32 of 64), holds
        // until key-off, then fades to 0 at tick 120.
        ins.volume_envelope = {{{0, 64}, {8, 48}, {40, 32}, {120, 0}}, -1, 2, 0, 0, 1 | 2};
        ins.fadeout = 800;
        ins.vibrato_type = 0;
        ins.vibrato_depth = kind == 2 ? 4 : 0;
        ins.vibrato_rate = 12;
        ins.vibrato_sweep = 20;
    }
    ins.samples.push_back(s);
    ins.keymap.assign(96, 0);
    return ins;
}

// Needs at least 4 channels, because the row loop writes channels 0 to 3 whatever the count.
XmSongSpec demo_song(int channels) {
    XmSongSpec spec;
    spec.channels = channels;
    spec.speed = 4;
    spec.bpm = 140;
    spec.instruments = {synth_instrument(0), synth_instrument(1), synth_instrument(2), synth_instrument(3)};
    const int roots[4] = {37, 34, 30, 32};   // C#3 A#2 F#2 G#2 (cell notes)
    for (int p = 0; p < 4; p++) {
        XmPatternSpec pat;
        pat.rows = 32;
        pat.cells.assign(size_t(pat.rows * channels), PatternCell{});
        auto at = [&](int row, int ch) -> PatternCell& { return pat.cells[size_t(row * channels + ch)]; };
        int root = roots[p];
        for (int r = 0; r < pat.rows; r++) {
            if (r % 4 == 0) at(r, 0) = cell(root, 1, 0x40);
            if (r % 4 == 2) at(r, 0) = cell(root + 12, 1, 0x30);
            // Effect 0 with a nonzero parameter is an arpeggio: 0x47 cycles through the note, +4
            // and +7 semitones, a major chord.
            if (r % 8 == 0) at(r, 1) = cell(root + 24, 2, 0x28, 0, 0x47);
            if (r % 8 == 0) at(r, 2) = cell(4 * 12 + 1 + (root % 12), 4, 0x40);
            if (r % 8 == 4) at(r, 2) = cell(5 * 12 + 1 + (root % 12), 4, 0x30);
            if (r % 16 == 0) at(r, 3) = cell(root + 36, 3, 0x38);
            if (r % 16 == 6) at(r, 3) = cell(root + 39, 3, 0x38);
            if (r % 16 == 10) at(r, 3) = cell(root + 43, 3, 0x38);
            // Note 97 is key-off: it releases the sustain point set in synth_instrument.
            if (r % 16 == 14) at(r, 3) = cell(97);
            // Extra channels enter on staggered rows: channel 4 on rows 4, 12, 20 and 28, channel
            // 5 on rows 3, 11, 19 and 27.
            for (int c = 4; c < channels; c++)
                if ((r + c) % 8 == 0) at(r, c) = cell(root + 24 + (c % 3) * 4, 1 + (c % 3), 0x18, 0, c % 2 ? 0x37 : 0);
        }
        // Set after the row loop, which assigns the whole cell and would erase the effect. Effect
        // F with a parameter below 0x20 sets the ticks per row, here the song's own 4 again.
        if (p == 0) at(0, 0).effect = 0x0F, at(0, 0).param = 4;
        spec.patterns.push_back(pat);
    }
    spec.orders = {0, 1, 2, 3, 0, 1, 2, 3};
    return spec;
}
