// XM loader: header, order table, packed patterns, instruments with envelopes and
// auto-vibrato, and delta-coded samples widened to 16 bits with a guard value.
// Any input either loads into a playable Song or fails with a short reason; all
// sizes taken from the file are bounded before anything is allocated.
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include "music/player_internal.h"

static_assert(std::endian::native == std::endian::little, "sample data is read in place as little-endian int16");

static Sample shared_null_sample;   // every field zero; never released

Sample* null_sample() { return &shared_null_sample; }

// Bytes a module's samples may extend past the end of the file in total (cut-short
// files load with the missing data as zeros; more than this is not a module).
constexpr int64_t max_missing_sample_bytes = 1 << 20;

static LoadReport report;   // of the module being loaded (main thread)

LoadReport player_load_report() { return report; }

// Reads count bytes; what the file does not hold reads as zeros and is noted.
static void read_bytes(ModuleFile* f, void* dest, int32_t count) {
    if (module_read(f, dest, count) < count) report.cut_short = true;
}

static uint8_t read_u8(ModuleFile* f) {
    uint8_t v = 0;
    read_bytes(f, &v, 1);
    return v;
}

static uint16_t read_u16(ModuleFile* f) {
    uint8_t b[2] = {};
    read_bytes(f, b, 2);
    return uint16_t(b[0] | b[1] << 8);
}

static uint32_t read_u32(ModuleFile* f) {
    uint8_t b[4] = {};
    read_bytes(f, b, 4);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

static bool fail(const char* reason) {
    set_load_error(reason);
    return false;
}

static void read_envelope(ModuleFile* f, EnvelopePoint* points) {
    for (int i = 0; i < 12; i++) {
        points[i].x = read_u16(f);
        points[i].y = read_u16(f);
    }
}

// Keeps the envelope inside its 12 points: values 0..64, x strictly increasing
// (a point that does not move forward ends the envelope), indices below the count.
static void clean_envelope(EnvelopePoint* points, uint8_t& count, uint8_t& sustain, uint8_t& loop_start,
                           uint8_t& loop_end, uint8_t& type) {
    if (count > 12) count = 12;
    for (int i = 0; i < count; i++)
        if (points[i].y > 64) points[i].y = 64;
    for (int i = 1; i < count; i++)
        if (points[i].x <= points[i - 1].x) {
            count = uint8_t(i);
            break;
        }
    if (count < 1) type = 0;   // one point holds its value (FastTracker 2); none is no envelope
    uint8_t last = count ? uint8_t(count - 1) : 0;
    if (sustain > last) sustain = last;
    if (loop_start > last) loop_start = last;
    if (loop_end > last) loop_end = last;
}

static bool load_patterns(Song* song, ModuleFile* f, int file_patterns, int64_t file_size) {
    int channels = song->channel_count;
    int referenced = 0;
    for (int i = 0; i < song->song_length; i++)
        if (song->order_table[i] + 1 > referenced) referenced = song->order_table[i] + 1;
    int allocated = file_patterns > referenced ? file_patterns : referenced;
    if (allocated > 0) {
        song->patterns = static_cast<Pattern*>(std::calloc(size_t(allocated), sizeof(Pattern)));
        if (!song->patterns) return fail("out of memory");
    }
    song->referenced_patterns = referenced;
    song->allocated_patterns = allocated;

    for (int p = 0; p < file_patterns; p++) {
        (void)read_u32(f);   // header length: always taken as 9
        (void)read_u8(f);    // packing type
        int rows = read_u16(f);
        int packed = read_u16(f);
        if (rows > 256) return fail("pattern with more than 256 rows");
        Pattern& pattern = song->patterns[p];
        pattern.rows = rows;
        int cell_count = rows * channels;
        if (cell_count > 0) {
            pattern.cells = static_cast<PatternCell*>(std::calloc(size_t(cell_count), sizeof(PatternCell)));
            if (!pattern.cells) return fail("out of memory");
        }
        if (packed == 0) continue;
        for (int i = 0; i < cell_count; i++) {
            // Past the end every read gives zero, which decodes to empty cells.
            if (i % channels == 0 && module_tell(f) >= file_size) {
                report.cut_short = true;
                break;
            }
            PatternCell c{};
            uint8_t b = read_u8(f);
            if (b & 0x80) {
                if (b & 1) c.note = read_u8(f);
                if (b & 2) c.instrument = read_u8(f);
                if (b & 4) c.volume = read_u8(f);
                if (b & 8) c.effect = read_u8(f);
                if (b & 16) c.param = read_u8(f);
            } else {
                c.note = b;
                c.instrument = read_u8(f);
                c.volume = read_u8(f);
                c.effect = read_u8(f);
                c.param = read_u8(f);
            }
            if (c.note == 97) c.note = 255;
            if (c.instrument > 128) c.instrument = 0;
            pattern.cells[i] = c;
        }
    }
    // Patterns named by the order table but absent from the file: 64 empty rows.
    for (int p = file_patterns; p < referenced; p++) {
        song->patterns[p].rows = 64;
        if (channels > 0) {
            song->patterns[p].cells = static_cast<PatternCell*>(std::calloc(size_t(64 * channels), sizeof(PatternCell)));
            if (!song->patterns[p].cells) return fail("out of memory");
        }
    }
    return true;
}

static bool read_sample_headers(ModuleFile* f, Instrument* ins, int count, uint32_t* file_bytes, int64_t file_size) {
    for (int s = 0; s < count; s++) {
        ins->samples[s] = static_cast<Sample*>(std::calloc(1, sizeof(Sample)));
        if (!ins->samples[s]) {
            for (int k = s; k < 16; k++) ins->samples[k] = null_sample();
            ins->sample_count = s;
            return fail("out of memory");
        }
    }
    ins->sample_count = count;
    for (int s = 0; s < count; s++) {
        Sample* smp = ins->samples[s];
        uint32_t length = read_u32(f);
        uint32_t loop_start = read_u32(f);
        uint32_t loop_length = read_u32(f);
        uint8_t volume = read_u8(f);
        smp->finetune = int8_t(read_u8(f));
        uint8_t type = read_u8(f);
        smp->panning = read_u8(f);
        smp->relative_note = int8_t(read_u8(f));
        module_seek(f, 23, 1);   // reserved byte and name

        if (int64_t(length) > file_size + max_missing_sample_bytes) return fail("sample larger than the file");
        file_bytes[s] = length;
        smp->loop_mode = loop_none;
        smp->bits = 8;
        if (type & 1) smp->loop_mode = loop_forward;
        if (type & 2) smp->loop_mode = loop_ping_pong;
        if (type & 16) smp->bits = 16;
        if (smp->loop_mode == loop_none) {
            loop_start = 0;
            loop_length = length;
        }
        if (smp->bits == 16) {
            length /= 2;
            loop_start /= 2;
            loop_length /= 2;
        }
        if (loop_start > length) loop_start = length;
        if (loop_length > length - loop_start) loop_length = length - loop_start;
        if (loop_length == 0) {
            loop_start = 0;
            loop_length = length;
            smp->loop_mode = loop_none;
        }
        smp->length = int32_t(length);
        smp->loop_start = int32_t(loop_start);
        smp->loop_length = int32_t(loop_length);
        smp->volume = volume > 64 ? 64 : volume;
    }
    return true;
}

// Delta-decodes the sample's data from the file into smp->data (zero-filled, length + 8
// values, 16-bit units). Only what the file holds is read and decoded: past its end the
// deltas are zeros, so the last value holds to the end of the sample, and the buffer is
// written there only when that value is not zero (a long sample cut short costs the data
// the file has, not its declared length).
static void decode_from_file(ModuleFile* f, Sample* smp, int32_t byte_count, int bits) {
    int32_t length = smp->length;
    int32_t decoded = 0;
    uint16_t last = 0;
    if (bits == 16) {
        int32_t got = module_read(f, smp->data, byte_count);
        decoded = (got + 1) / 2;   // a value cut after its low byte counts, its high byte zero
        for (int32_t k = 0; k < decoded; k++) {
            last = uint16_t(last + uint16_t(smp->data[k]));
            smp->data[k] = int16_t(last);
        }
    } else {
        // 8-bit deltas, summed modulo 256 and widened as they are read.
        uint8_t chunk[4096];
        uint8_t sum = 0;
        while (decoded < length) {
            int32_t want = length - decoded < 4096 ? length - decoded : 4096;
            int32_t got = module_read(f, chunk, want);
            for (int32_t k = 0; k < got; k++) {
                sum = uint8_t(sum + chunk[k]);
                smp->data[decoded + k] = int16_t(uint16_t(sum << 8));
            }
            decoded += got;
            if (got < want) break;
        }
        last = uint16_t(sum << 8);
    }
    if (last != 0) std::fill(smp->data + decoded, smp->data + length, int16_t(last));
}

static bool read_sample_data(Song* song, ModuleFile* f, int instrument, Instrument* ins, const uint32_t* file_bytes,
                             int64_t file_size, int64_t& missing_budget) {
    for (int s = 0; s < ins->sample_count; s++) {
        Sample* smp = ins->samples[s];
        if (smp->length <= 0) continue;
        int64_t in_file = file_size - module_tell(f);
        int64_t shortfall = int64_t(file_bytes[s]) - (in_file > 0 ? in_file : 0);
        if (shortfall > 0) {
            report.cut_short = true;
            missing_budget -= shortfall;
            if (missing_budget < 0) return fail("sample data missing beyond the end of the file");
        }
        int32_t length = smp->length;
        int32_t byte_count = length * (smp->bits / 8);
        size_t buffer_bytes = size_t(length) * 2 + 16;
        smp->data = static_cast<int16_t*>(std::calloc(buffer_bytes, 1));
        if (!smp->data) return fail("out of memory");
        report.has_sample_data = true;

        if (smp->bits == 16) {
            if (song->sample_provider && song->sample_provider(smp->data, byte_count, 16, instrument, s) != 0)
                module_seek(f, byte_count, 1);
            else
                decode_from_file(f, smp, byte_count, 16);
            if (file_bytes[s] & 1) module_seek(f, 1, 1);   // the odd byte of a 16-bit sample
        } else {
            bool provided = false;
            if (song->sample_provider) {
                // The provider fills a byte buffer of the 16-bit buffer's size with plain values.
                auto* bytes = static_cast<uint8_t*>(std::calloc(buffer_bytes, 1));
                if (!bytes) return fail("out of memory");
                provided = song->sample_provider(bytes, byte_count, 8, instrument, s) != 0;
                if (provided) {
                    module_seek(f, byte_count, 1);
                    for (int32_t k = 0; k < length; k++) smp->data[k] = int16_t(uint16_t(bytes[k]) << 8);
                }
                std::free(bytes);
            }
            if (!provided) decode_from_file(f, smp, byte_count, 8);
            smp->bits = 16;
        }
        int32_t end = smp->loop_start + smp->loop_length;
        if (smp->loop_mode == loop_forward) smp->data[end] = smp->data[smp->loop_start];
        else if (smp->loop_mode == loop_ping_pong) smp->data[end] = smp->data[end - 1];
    }
    return true;
}

static bool load_instruments(Song* song, ModuleFile* f, int64_t file_size) {
    int count = song->instrument_count;
    if (count > 0) {
        song->instruments = static_cast<Instrument*>(std::calloc(size_t(count), sizeof(Instrument)));
        if (!song->instruments) return fail("out of memory");
    }
    for (int i = 0; i < count; i++)
        for (Sample*& slot : song->instruments[i].samples) slot = null_sample();

    int64_t missing_budget = max_missing_sample_bytes;
    for (int i = 0; i < count; i++) {
        Instrument* ins = &song->instruments[i];
        int64_t start = module_tell(f);
        uint32_t size = read_u32(f);
        module_seek(f, 23, 1);   // name and type
        int samples = read_u16(f);
        if (samples > 16) return fail("instrument with more than 16 samples");
        if (samples == 0) {
            module_seek(f, start + size, 0);
            continue;
        }
        (void)read_u32(f);   // sample header size: always taken as 40
        read_bytes(f, ins->keymap, 96);
        read_envelope(f, ins->volume_envelope);
        read_envelope(f, ins->panning_envelope);
        ins->volume_points = read_u8(f);
        ins->panning_points = read_u8(f);
        ins->volume_sustain = read_u8(f);
        ins->volume_loop_start = read_u8(f);
        ins->volume_loop_end = read_u8(f);
        ins->panning_sustain = read_u8(f);
        ins->panning_loop_start = read_u8(f);
        ins->panning_loop_end = read_u8(f);
        ins->volume_type = read_u8(f);
        ins->panning_type = read_u8(f);
        ins->vibrato_type = read_u8(f);
        ins->vibrato_sweep = read_u8(f);
        ins->vibrato_depth = read_u8(f);
        ins->vibrato_rate = read_u8(f);
        uint16_t fadeout = read_u16(f);
        ins->fadeout = uint16_t((fadeout > 0x7FFF ? 0x7FFF : fadeout) * 2);
        clean_envelope(ins->volume_envelope, ins->volume_points, ins->volume_sustain, ins->volume_loop_start,
                       ins->volume_loop_end, ins->volume_type);
        clean_envelope(ins->panning_envelope, ins->panning_points, ins->panning_sustain, ins->panning_loop_start,
                       ins->panning_loop_end, ins->panning_type);
        module_seek(f, start + size, 0);

        uint32_t file_bytes[16] = {};
        if (!read_sample_headers(f, ins, samples, file_bytes, file_size)) return false;
        if (!read_sample_data(song, f, i, ins, file_bytes, file_size, missing_budget)) return false;
    }
    return true;
}

bool xm_load(Song* song, ModuleFile* f) {
    set_load_error("");
    report = {};
    module_seek(f, 0, 2);
    int64_t file_size = module_tell(f);
    module_seek(f, 0, 0);
    char signature[17] = {};
    (void)module_read(f, signature, 17);
    if (std::memcmp(signature, "Extended Module: ", 17) != 0) return fail("not an XM module (wrong signature)");

    song->tick = song_tick;
    song->initial_global_volume = 64;
    module_seek(f, 60, 0);
    uint32_t header_size = read_u32(f);
    int song_length = read_u16(f);
    int restart = read_u16(f);
    int channels = read_u16(f);
    int file_patterns = read_u16(f);
    int instruments = read_u16(f);
    song->flags = int16_t(read_u16(f));
    int speed = read_u16(f);
    int bpm = read_u16(f);
    read_bytes(f, song->order_table, 256);

    if (channels > max_channels) return fail("more than 32 channels");
    if (file_patterns > 256) return fail("more than 256 patterns");
    if (instruments > 128) return fail("more than 128 instruments");
    if (song_length > 256) song_length = 256;
    if (restart >= song_length) restart = 0;
    song->song_length = int16_t(song_length);
    song->restart_position = int16_t(restart);
    song->channel_count = int16_t(channels);
    song->instrument_count = int16_t(instruments);
    song->default_speed = int16_t(speed > 255 ? 255 : speed);
    song->default_bpm = int16_t(bpm > 255 ? 255 : bpm);

    module_seek(f, 60 + int64_t(header_size), 0);
    if (!load_patterns(song, f, file_patterns, file_size)) return false;
    return load_instruments(song, f, file_size);
}

void free_song(Song* song) {
    if (!song) return;
    if (song->instruments) {
        for (int i = 0; i < song->instrument_count; i++) {
            Instrument& ins = song->instruments[i];
            for (int s = 0; s < ins.sample_count && s < 16; s++) {
                if (!ins.samples[s] || ins.samples[s] == null_sample()) continue;
                std::free(ins.samples[s]->data);
                std::free(ins.samples[s]);
            }
        }
        std::free(song->instruments);
    }
    if (song->patterns) {
        for (int p = 0; p < song->allocated_patterns; p++) std::free(song->patterns[p].cells);
        std::free(song->patterns);
    }
    std::free(song);
}
