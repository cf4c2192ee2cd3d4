// Replay sequencer: one tick at a time, turns the patterns into voice parameters:
// notes, key-off, envelopes, fadeout, auto-vibrato, FastTracker 2's effect set in the
// main and the volume column with its first-tick and parameter-memory rules, for the
// linear and the Amiga frequency tables, and the pattern flow (Bxx, Dxx, E6x, EEx,
// the restart position). Runs only on the thread that mixes.
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include "music/player_internal.h"

// Works out the sound of each channel tick by tick and passes it to the voices. song_tick runs
// process_row on the first tick of a row and process_effect_tick on the others. Both walk the
// channels, step envelopes, fadeout and vibrato, and end in update_voice. Channel::flags links
// these steps: each one sets bits for what it changed, and update_voice writes just those parts to
// the voice. reset_replay must run first, since it ties channels to voices.
static Channel channels[max_channels];   // the first channel_count entries are in use
static const Instrument zero_instrument{};   // stands for every instrument index beyond the count
static const PatternCell empty_cell{};

// Amiga periods of one octave in eighths of a semitone, from C with finetune -8/8
// up to A# with finetune +7/8; entries 96 and above are the first ones halved.
static const uint16_t amiga_periods[96] = {
    907, 900, 894, 887, 881, 875, 868, 862, 856, 850, 844, 838, 832, 826, 820, 814,
    808, 802, 796, 791, 785, 779, 774, 768, 762, 757, 752, 746, 741, 736, 730, 725,
    720, 715, 709, 704, 699, 694, 689, 684, 678, 675, 670, 665, 660, 655, 651, 646,
    640, 636, 632, 628, 623, 619, 614, 610, 604, 601, 597, 592, 588, 584, 580, 575,
    570, 567, 563, 559, 555, 551, 547, 543, 538, 535, 532, 528, 524, 520, 516, 513,
    508, 505, 502, 498, 494, 491, 487, 484, 480, 477, 474, 470, 467, 463, 460, 457,
};
constexpr double amiga_clock = 8363.0 * 1712.0;   // Hz * period: period 1712 plays at 8363 Hz

Channel* channel_table() { return channels; }

// Reaches one octave past the table, so note_period can read entry pos + 1 = 104, which is entry 8
// halved.
static double amiga_eighth(int i) { return i < 96 ? amiga_periods[i] : amiga_periods[i - 96] * 0.5; }

static bool linear(const Song* song) { return (song->flags & 1) != 0; }

// Linear periods fall by 64 per semitone, so real note 48 gives 7680 - 3072 = 4608. The other mode
// reads the table: note 48 has pos 8, entry 856, and 856 * 32 / 16 = 1712. Both play at 8363 Hz in
// channel_frequency.
int note_period(const Song* song, int real_note, int finetune) {
    if (linear(song)) return 7680 - real_note * 64 - finetune / 2;
    if (real_note < 0) real_note = 0;
    if (real_note > 119) real_note = 119;
    int pos = (real_note % 12) * 8 + 8 + (finetune >> 4);   // 0..103
    // The shift above rounds down and this remainder is never negative, so negative finetunes
    // interpolate too: -8 gives step -1 and fraction 0.5, halfway to step 0.
    double frac = double(finetune & 15) / 16.0;
    double p = amiga_eighth(pos) + (amiga_eighth(pos + 1) - amiga_eighth(pos)) * frac;
    double period = p * 32.0 / double(1 << (real_note / 12));
    int rounded = int(std::lround(period));
    return rounded < 1 ? 1 : rounded;
}

// A positive period_offset raises the pitch in both modes. Linear periods span 768 units per
// octave: 4608 gives 8363 Hz and 3840 gives 16726 Hz.
double channel_frequency(const Song* song, int period, int period_offset) {
    double rate = output_format().mixing_rate;
    double hz;
    if (linear(song)) {
        hz = 8363.0 * std::exp2(double(4608 - period + period_offset) * double(1.0f / 768.0f));
    } else {
        int effective = period - period_offset;
        hz = effective > 0 ? amiga_clock / double(effective) : 255.0 * rate;
    }
    // Written as a negated test so that a NaN also ends up at 100 Hz.
    if (!(hz >= 100.0)) hz = 100.0;
    if (hz > 255.0 * rate) hz = 255.0 * rate;
    return hz;
}

// A tick lasts 2500 / bpm milliseconds: 125 BPM gives 20 ms, or 960 samples at 48000 Hz. The lower
// clamp also keeps the division away from zero.
void set_bpm(Song* song, int bpm) {
    if (bpm < 32) bpm = 32;
    if (bpm > 255) bpm = 255;
    song->bpm = bpm;
    double rate = output_format().mixing_rate;
    int spt = int(1000.0 / (bpm * double(0.4f)) * rate * double(0.001f));
    song->samples_per_tick = spt < 1 ? 1 : spt;
}


// Periods that slides keep to: above 0 and below FastTracker 2's ceiling.
constexpr int min_period = 1;
constexpr int max_period = 31999;

// The quarter sine of the vibrato and tremolo, 32 steps to half a cycle (peak 255).
static const uint8_t vibrato_sine[32] = {0,   24,  49,  74,  97,  120, 141, 161, 180, 197, 212,
                                         224, 235, 244, 250, 253, 255, 253, 250, 244, 235, 224,
                                         212, 197, 180, 161, 141, 120, 97,  74,  49,  24};

void reset_replay(Song* song) {
    song->global_volume = song->initial_global_volume;
    song->pending_order = -1;
    song->pending_row = -1;
    song->pending_wrap = false;
    song->wrap_count = 0;
    song->speed = song->default_speed;
    song->row = 0;
    song->order_index = 0;
    song->tick_counter = 0;
    song->samples_until_tick = 0;
    song->jump_order = -1;
    song->break_row = -1;
    song->loop_row = -1;
    song->pattern_delay = 0;
    song->delay_left = 0;
    song->global_slide_memory = 0;
    std::memset(song->visited, 0, sizeof(song->visited));
    set_bpm(song, song->default_bpm);
    // Voices may still point at samples of a song that has been freed.
    clear_voices();
    Voice* pool = voice_pool();
    for (int c = 0; c < song->channel_count && c < max_channels; c++) {
        channels[c] = Channel{};
        channels[c].voice = &pool[c];
    }
}

static const Pattern* pattern_at(const Song* song, int order_index) {
    int p = song->order_table[order_index & 255];
    return p < song->allocated_patterns ? &song->patterns[p] : nullptr;
}

// Positions outside the pattern, or a pattern without cells, read as an empty cell, so callers
// need no null check. Cells are stored row by row, one per channel.
static const PatternCell* cell_at(const Song* song, int channel) {
    const Pattern* pattern = pattern_at(song, song->order_index);
    if (!pattern || !pattern->cells || song->row < 0 || song->row >= pattern->rows) return &empty_cell;
    return &pattern->cells[song->row * song->channel_count + channel];
}

static const Instrument* lookup_instrument(const Song* song, const Channel* ch) {
    return ch->instrument_index < song->instrument_count ? &song->instruments[ch->instrument_index] : &zero_instrument;
}

static const Sample* sample_for_note(const Instrument* ins, int note_index) {
    if (ins == &zero_instrument || note_index < 0 || note_index >= 96) return null_sample();
    uint8_t slot = ins->keymap[note_index];
    return slot < 16 && ins->samples[slot] ? ins->samples[slot] : null_sample();
}

static const Sample* lookup_sample(const Instrument* ins, const Channel* ch) {
    return sample_for_note(ins, ch->note_index);
}

static void reset_envelope(EnvelopeState* env) {
    env->counter = 0;
    env->point = 0;
    env->delta = 0;
    env->finished = 0;
}

static void reset_channel_for_instrument(Channel* ch, const Sample* smp) {
    ch->volume = smp->volume;
    ch->panning = smp->panning;
    ch->volume_env.output = 64;
    ch->panning_env.output = 32;
    reset_envelope(&ch->volume_env);
    reset_envelope(&ch->panning_env);
    ch->key_off = 0;
    ch->fadeout_volume = 65536;
    ch->vibrato_phase = 0;
    ch->vibrato_sweep = 0;
    ch->tremor_mute = 0;
    ch->flags |= flag_volume | flag_panning;
}

void step_envelope(Channel* ch, EnvelopeState* env, const Instrument* ins, bool panning) {
    const EnvelopePoint* points = panning ? ins->panning_envelope : ins->volume_envelope;
    int count = panning ? ins->panning_points : ins->volume_points;
    int type = panning ? ins->panning_type : ins->volume_type;
    int loop_start = panning ? ins->panning_loop_start : ins->volume_loop_start;
    int loop_end = panning ? ins->panning_loop_end : ins->volume_loop_end;
    int sustain = panning ? ins->panning_sustain : ins->volume_sustain;
    uint8_t flag = panning ? flag_panning : flag_volume;
    if (count > 12) count = 12;
    if (count == 1) {
        // One point: its value for the whole note (FastTracker 2), whatever its tick.
        env->output = points[0].y;
        env->finished = 1;
        ch->flags |= flag;
        return;
    }
    if (env->point < count) {
        if (points[env->point].x == env->counter) {
            if ((type & 4) && env->point == loop_end && loop_start < count) {
                env->point = loop_start;
                env->counter = points[loop_start].x;
            }
            int i = env->point;
            // The last point is tested before the next one is read.
            if (i >= count - 1) {
                env->output = points[i].y;
                env->finished = 1;
                ch->flags |= flag;
                return;
            }
            if ((type & 2) && i == sustain && !ch->key_off) {
                env->output = points[i].y;
                ch->flags |= flag;
                return;
            }
            int x0 = points[i].x, y0 = points[i].y, x1 = points[i + 1].x, y1 = points[i + 1].y;
            env->delta = x1 == x0 ? 0 : (y1 - y0) * 65536 / (x1 - x0);
            env->value = y0 * 65536;
            env->point = i + 1;
        } else {
            env->value += env->delta;
        }
    }
    env->output = env->value >> 16;
    env->counter++;
    ch->flags |= flag;
}

// Lxx: puts an envelope at tick `tick`, as if it had run there (the next step moves on from it).
static void seek_envelope(Channel* ch, EnvelopeState* env, const EnvelopePoint* points, int count, int tick,
                          uint8_t flag) {
    if (count > 12) count = 12;
    if (count < 1) return;
    int i = 0;
    while (i < count - 1 && points[i + 1].x <= tick) i++;
    env->finished = 0;
    if (i >= count - 1) {
        env->point = count - 1;
        env->counter = points[count - 1].x;
        env->value = points[count - 1].y * 65536;
        env->output = points[count - 1].y;
    } else {
        int x0 = points[i].x, y0 = points[i].y, x1 = points[i + 1].x, y1 = points[i + 1].y;
        if (tick < x0) tick = x0;
        env->delta = (y1 - y0) * 65536 / (x1 - x0);
        env->value = y0 * 65536 + env->delta * (tick - x0);
        env->point = i + 1;
        env->counter = tick + 1;
        env->output = env->value >> 16;
    }
    ch->flags |= flag;
}

// Each wave spans -64 to 64 over 256 phases, so a depth of 8 moves the period by at most 8 units.
// While the sweep grows the amount scales up from zero. It adds to period_offset, so an arpeggio
// must be stored before this call and update_voice must come after it.
static void step_auto_vibrato(Channel* ch, const Instrument* ins) {
    int phase = ch->vibrato_phase;
    int wave = 0;
    switch (ins->vibrato_type) {
    case 0: wave = int(std::sin(double(float(phase) * 0.024543688f)) * 64.0); break;
    case 1: wave = phase < 128 ? 64 : -64; break;
    case 2: wave = (128 - ((phase + 128) % 256)) >> 1; break;
    case 3: wave = (128 - ((384 - phase) % 256)) >> 1; break;
    default: break;
    }
    int amount = wave * ins->vibrato_depth;
    if (ins->vibrato_sweep) amount = amount * ch->vibrato_sweep / ins->vibrato_sweep;
    ch->period_offset += amount >> 6;
    if (ch->vibrato_sweep < ins->vibrato_sweep) ch->vibrato_sweep++;
    ch->vibrato_phase += ins->vibrato_rate;
    // Rates come from one byte, so a single subtraction brings the phase back to 0..255.
    if (ch->vibrato_phase > 255) ch->vibrato_phase -= 256;
    ch->flags |= flag_frequency;
}

static int clamp_volume(int v) { return v < 0 ? 0 : (v > 64 ? 64 : v); }
static int clamp_panning(int p) { return p < 0 ? 0 : (p > 255 ? 255 : p); }
static int clamp_period(int p) { return p < min_period ? min_period : (p > max_period ? max_period : p); }

// Every volume change ends the silence a tremor left (FastTracker 2 keeps it until then).
static void slide_volume(Channel* ch, int by) {
    ch->volume = clamp_volume(ch->volume + by);
    ch->tremor_mute = 0;
    ch->flags |= flag_volume;
}

static void slide_panning(Channel* ch, int by) {
    ch->panning = clamp_panning(ch->panning + by);
    ch->flags |= flag_panning;
}

static void slide_period(Channel* ch, int by) {
    ch->period = clamp_period(ch->period + by);
    ch->flags |= flag_frequency;
}

// Vibrato and tremolo waves, -255..255, at a position of 64 steps per cycle (in units of 4).
static int wave_value(uint8_t wave, uint8_t position) {
    int index = (position >> 2) & 31;
    bool second_half = (position & 0x80) != 0;
    int value;
    switch (wave & 3) {
    case 0: value = vibrato_sine[index]; break;
    case 1: value = second_half ? 255 - index * 8 : index * 8; break;   // ramp down in pitch
    default: value = 255; break;                                       // square (3: FT2 plays it square)
    }
    return second_half ? -value : value;
}

// The vibrato's offset at its position; the first half of the cycle lowers the pitch.
static void vibrato_now(Channel* ch) {
    int w = wave_value(ch->vibrato_wave, ch->vibrato_position);
    int delta = (std::abs(w) * ch->vibrato_depth) >> 5;   // period units (4 per ProTracker unit)
    ch->vibrato_offset = w < 0 ? delta : -delta;
    ch->flags |= flag_frequency;
}

// On the ticks after the first: the offset, then the position moves on.
static void run_vibrato(Channel* ch) {
    vibrato_now(ch);
    ch->vibrato_position = uint8_t(ch->vibrato_position + ch->vibrato_speed * 4);
}

static void tremolo_now(Channel* ch) {
    int w = wave_value(ch->tremolo_wave, ch->tremolo_position);
    int delta = (std::abs(w) * ch->tremolo_depth) >> 6;
    ch->tremolo_delta = w < 0 ? -delta : delta;
    ch->flags |= flag_volume;
}

static void run_tremolo(Channel* ch) {
    tremolo_now(ch);
    ch->tremolo_position = uint8_t(ch->tremolo_position + ch->tremolo_speed * 4);
}

// The semitone nearest to a period, for glissando (E31): returned as a period.
static int nearest_semitone(const Song* song, const Channel* ch, int period) {
    if (linear(song)) {
        int base = 7680 - ch->finetune / 2;   // period of note 0 with this finetune
        int steps = (base - period + 32) >> 6;
        return base - steps * 64;
    }
    int best = period, best_distance = INT32_MAX;
    for (int n = 0; n < 120; n++) {
        int p = note_period(song, n, ch->finetune);
        int d = std::abs(p - period);
        if (d < best_distance) {
            best_distance = d;
            best = p;
        }
    }
    return best;
}

static void run_tone_porta(const Song* song, Channel* ch) {
    if (ch->porta_target <= 0 || ch->porta_speed == 0) return;
    if (ch->period < ch->porta_target) {
        ch->period = ch->period + ch->porta_speed > ch->porta_target ? ch->porta_target : ch->period + ch->porta_speed;
    } else if (ch->period > ch->porta_target) {
        ch->period = ch->period - ch->porta_speed < ch->porta_target ? ch->porta_target : ch->period - ch->porta_speed;
    }
    ch->flags |= flag_frequency;
    if (ch->glissando) ch->period_offset += ch->period - nearest_semitone(song, ch, ch->period);
}

// Axy (and the slide half of 5xy and 6xy) from its memory: up when x is set, else down.
static void run_volume_slide(Channel* ch) {
    int up = ch->volume_slide_memory >> 4, down = ch->volume_slide_memory & 15;
    slide_volume(ch, up ? up : -down);
}

void apply_volume_column(Channel* ch, int v, bool tick0) {
    int x = v & 15;
    if (v >= 0x10 && v <= 0x50) {
        if (tick0) {
            ch->volume = v - 16;
            ch->tremor_mute = 0;
            ch->flags |= flag_volume;
        }
        return;
    }
    switch (v >> 4) {
    case volume_slide_down:
        if (!tick0) slide_volume(ch, -x);
        break;
    case volume_slide_up:
        if (!tick0) slide_volume(ch, x);
        break;
    case volume_fine_down:
        if (tick0) slide_volume(ch, -x);
        break;
    case volume_fine_up:
        if (tick0) slide_volume(ch, x);
        break;
    case volume_vibrato_speed:
        if (tick0 && x) ch->vibrato_speed = uint8_t(x);
        break;
    case volume_vibrato:
        if (tick0) {
            if (x) ch->vibrato_depth = uint8_t(x);
        } else {
            run_vibrato(ch);
        }
        break;
    case volume_set_panning:
        if (tick0) {
            ch->panning = x * 16;
            ch->flags |= flag_panning;
        }
        break;
    case volume_panning_left:
        if (!tick0) slide_panning(ch, -x);
        break;
    case volume_panning_right:
        if (!tick0) slide_panning(ch, x);
        break;
    case volume_tone_porta:
        if (tick0 && x) ch->porta_speed = x * 16 * 4;
        break;
    default: break;
    }
}

static void fadeout_step(Channel* ch, const Instrument* ins) {
    // From 65536, a fadeout of 1024 reaches silence after 64 ticks.
    ch->fadeout_volume -= ins->fadeout;
    if (ch->fadeout_volume < 0) ch->fadeout_volume = 0;
    ch->flags |= flag_volume;
}

// Note 97 and Kxx: releases the envelopes; without a volume envelope the note stops at once.
static void key_off_channel(Channel* ch, const Instrument* ins) {
    ch->key_off = 1;
    if (!(ins->volume_type & 1)) ch->volume = 0;
    ch->flags |= flag_volume;
}

// E9x and Rxy: the note again from its start, envelopes too, at the volume it has.
static void retrigger(Channel* ch) {
    ch->flags |= flag_restart;
    ch->start_offset = 0;
    reset_envelope(&ch->volume_env);
    reset_envelope(&ch->panning_env);
    ch->volume_env.output = 64;
    ch->panning_env.output = 32;
    ch->fadeout_volume = 65536;
    ch->key_off = 0;
}

static void multi_retrig(Channel* ch) {
    int interval = ch->retrig_memory & 15;
    if (interval == 0) return;
    if (++ch->retrig_counter < interval) return;
    ch->retrig_counter = 0;
    int v = ch->volume;
    switch (ch->retrig_memory >> 4) {
    case 0x1: v -= 1; break;
    case 0x2: v -= 2; break;
    case 0x3: v -= 4; break;
    case 0x4: v -= 8; break;
    case 0x5: v -= 16; break;
    case 0x6: v = v * 2 / 3; break;
    case 0x7: v >>= 1; break;
    case 0x9: v += 1; break;
    case 0xA: v += 2; break;
    case 0xB: v += 4; break;
    case 0xC: v += 8; break;
    case 0xD: v += 16; break;
    case 0xE: v = v * 3 / 2; break;
    case 0xF: v <<= 1; break;
    default: break;   // 0 and 8: the volume stays
    }
    ch->volume = clamp_volume(v);
    ch->flags |= flag_volume | flag_restart;   // the sample again; the envelopes go on
    ch->start_offset = 0;
}

// Txy: on for x + 1 ticks, off for y + 1, counted on every tick but the first; the
// first tick keeps the phase it is in.
static void run_tremor(Channel* ch) {
    if (ch->tremor_counter == 0) {
        ch->tremor_on = !ch->tremor_on;
        ch->tremor_counter = uint8_t((ch->tremor_on ? ch->tremor_memory >> 4 : ch->tremor_memory & 15) + 1);
    }
    ch->tremor_counter--;
    ch->tremor_mute = !ch->tremor_on;
    ch->flags |= flag_volume;
}

static void set_gains(Voice* v) {
    v->left_target = v->volume * (255 - v->panning) / 255;
    v->right_target = v->volume * v->panning / 255;
}

void update_voice(Channel* ch, const Sample* smp, const Song* song) {
    Voice* v = ch->voice;
    if (ch->period + ch->period_offset == 0) ch->flags &= uint8_t(~flag_frequency);
    if (ch->flags & flag_restart) {
        if (v->sample) {
            Voice* pool = voice_pool();
            int partner = v->index < 32 ? v->index + 32 : v->index - 32;
            pool[partner] = *v;
            pool[partner].index = partner;
            v->volume = 0;
            v->left_target = 0;
            v->right_target = 0;
            v = &pool[partner];
            ch->voice = v;
        }
        v->sample = smp;
        v->pos_int = 0;
        v->pos_frac = 0;
        v->direction = direction_forward;
        v->left_level = 0;
        v->right_level = 0;
        v->ramp_remaining = 0;
        if (ch->start_offset) {
            // 9xx: past the end the note does not sound; past a loop's end it starts inside the loop.
            uint32_t offset = ch->start_offset;
            uint32_t end = uint32_t(smp->loop_start) + uint32_t(smp->loop_length);
            if (offset >= uint32_t(smp->length)) {
                v->sample = nullptr;
            } else if (offset >= end && smp->loop_length > 0) {
                v->pos_int = uint32_t(smp->loop_start) + (offset - end) % uint32_t(smp->loop_length);
            } else {
                v->pos_int = offset;
            }
        }
    }
    if (ch->flags & flag_volume) {
        int volume_now = ch->volume + ch->tremolo_delta;
        volume_now = clamp_volume(volume_now);
        if (ch->tremor_mute) volume_now = 0;
        // Up to 64 * 64 * 65 536 * 64 = 2^34 before scaling: kept in floating point.
        double product = double(volume_now) * ch->volume_env.output * ch->fadeout_volume * song->global_volume;
        int volume = int(product * (255.0 / 34359738368.0));
        v->volume = volume < 0 ? 0 : (volume > 127 ? 127 : volume);
        set_gains(v);
    }
    if (ch->flags & flag_panning) {
        int p = ch->panning;
        int factor = (128 - std::abs(p - 128)) / 32;
        int final_panning = p + factor * (ch->panning_env.output - 32);
        v->panning = final_panning < 0 ? 0 : (final_panning > 255 ? 255 : final_panning);
        set_gains(v);
    }
    if (ch->flags & flag_frequency) set_voice_frequency(v, channel_frequency(song, ch->period, ch->period_offset));
}

static bool is_tone_porta(const PatternCell* cell) {
    return cell->effect == effect_tone_porta || cell->effect == effect_tone_porta_volume ||
           (cell->volume >> 4) == volume_tone_porta;
}

static bool continues_vibrato(const PatternCell* cell) {
    return cell->effect == effect_vibrato || cell->effect == effect_vibrato_volume ||
           (cell->volume >> 4) == volume_vibrato;
}

// The cell's note, instrument, volume column and key-off: on the row's first tick, or on
// tick x of EDx. Returns the sample the channel now plays.
static const Sample* trigger_cell(Song* song, Channel* ch, const PatternCell* cell) {
    const int fx = cell->effect, param = cell->param;
    const bool has_note = cell->note >= 1 && cell->note <= 96;   // 98..254 are read as no note
    bool porta = is_tone_porta(cell);
    // A tone portamento with nothing sounding plays its note.
    if (porta && has_note && ch->period == 0) porta = false;
    if (cell->instrument && !porta) ch->instrument_index = uint8_t(cell->instrument - 1);
    if (has_note && !porta) ch->note_index = uint8_t(cell->note - 1);
    const Instrument* ins = lookup_instrument(song, ch);
    const Sample* smp = lookup_sample(ins, ch);
    if (has_note && !porta) {
        ch->finetune = smp->finetune;
        if (fx == effect_extended && (param >> 4) == extended_finetune) ch->finetune = int8_t((param & 15) * 16 - 128);
        ch->real_note = ch->note_index + smp->relative_note;
        ch->note_period = note_period(song, ch->real_note, ch->finetune);
        ch->period = ch->note_period;
        ch->flags = flag_restart;
        ch->start_offset = 0;
        if (fx == effect_sample_offset) {
            if (param) ch->offset_memory = uint8_t(param);
            ch->start_offset = uint32_t(ch->offset_memory) * 256;
        }
        if (!(ch->vibrato_wave & 4)) ch->vibrato_position = 0;
        if (!(ch->tremolo_wave & 4)) ch->tremolo_position = 0;
        ch->retrig_counter = 0;
        ch->tremor_mute = 0;
    } else if (has_note) {
        const Sample* target = sample_for_note(ins, cell->note - 1);
        ch->porta_target = note_period(song, cell->note - 1 + target->relative_note, target->finetune);
    }
    ch->period_offset = 0;
    ch->flags |= flag_frequency | flag_volume;
    if (cell->instrument) reset_channel_for_instrument(ch, smp);
    if (cell->volume) apply_volume_column(ch, cell->volume, true);
    if (cell->note == 255 || (fx == effect_key_off && param == 0)) key_off_channel(ch, ins);
    return smp;
}

// The effect column on a row's first tick: parameters, memories and the one-time effects.
static void first_tick_effects(Song* song, Channel* ch, const PatternCell* cell, const Instrument* ins) {
    const int param = cell->param, x = param >> 4, y = param & 15;
    switch (cell->effect) {
    case effect_porta_up:
        if (param) ch->porta_up_memory = uint8_t(param);
        break;
    case effect_porta_down:
        if (param) ch->porta_down_memory = uint8_t(param);
        break;
    case effect_tone_porta:
        if (param) ch->porta_speed = param * 4;
        break;
    case effect_vibrato:
        if (x) ch->vibrato_speed = uint8_t(x);
        if (y) ch->vibrato_depth = uint8_t(y);
        break;
    case effect_tone_porta_volume:
    case effect_vibrato_volume:
    case effect_volume_slide:
        if (param) ch->volume_slide_memory = uint8_t(param);
        break;
    case effect_tremolo:
        if (x) ch->tremolo_speed = uint8_t(x);
        if (y) ch->tremolo_depth = uint8_t(y);
        break;
    case effect_set_panning:
        ch->panning = param;
        ch->flags |= flag_panning;
        break;
    case effect_sample_offset:
        if (param) ch->offset_memory = uint8_t(param);
        break;
    case effect_position_jump:
        song->jump_order = param;
        song->break_row = 0;
        break;
    case effect_set_volume:
        ch->volume = clamp_volume(param);
        ch->tremor_mute = 0;
        ch->flags |= flag_volume;
        break;
    case effect_pattern_break:
        song->break_row = x * 10 + y;
        break;
    case effect_extended:
        switch (x) {
        case extended_fine_porta_up:
            if (y) ch->fine_up_memory = uint8_t(y);
            slide_period(ch, -ch->fine_up_memory * 4);
            break;
        case extended_fine_porta_down:
            if (y) ch->fine_down_memory = uint8_t(y);
            slide_period(ch, ch->fine_down_memory * 4);
            break;
        case extended_glissando: ch->glissando = uint8_t(y); break;
        case extended_vibrato_wave: ch->vibrato_wave = uint8_t(y); break;
        case extended_pattern_loop:
            if (y == 0) {
                ch->loop_row = uint8_t(song->row);
            } else if (ch->loop_count == 0) {
                ch->loop_count = uint8_t(y);
                song->loop_row = ch->loop_row;
            } else if (--ch->loop_count) {
                song->loop_row = ch->loop_row;
            }
            break;
        case extended_tremolo_wave: ch->tremolo_wave = uint8_t(y); break;
        case extended_panning:
            ch->panning = y * 17;
            ch->flags |= flag_panning;
            break;
        case extended_fine_volume_up:
            if (y) ch->fine_volume_up_memory = uint8_t(y);
            slide_volume(ch, ch->fine_volume_up_memory);
            break;
        case extended_fine_volume_down:
            if (y) ch->fine_volume_down_memory = uint8_t(y);
            slide_volume(ch, -ch->fine_volume_down_memory);
            break;
        case extended_note_cut:
            if (y == 0) slide_volume(ch, -64);
            break;
        case extended_pattern_delay:
            if (song->pattern_delay == 0) song->pattern_delay = y;
            break;
        default: break;   // E5x acts with the note, EDx by its tick, E9x on later ticks
        }
        break;
    case effect_speed_bpm:
        if (param < 32) song->speed = param;
        else set_bpm(song, param);
        break;
    case effect_global_volume:
        song->global_volume = clamp_volume(param);
        break;
    case effect_global_volume_slide:
        if (param) song->global_slide_memory = param;
        break;
    case effect_envelope_position:
        if (ins->volume_type & 1)
            seek_envelope(ch, &ch->volume_env, ins->volume_envelope, ins->volume_points, param, flag_volume);
        // FastTracker 2 moves the panning envelope only when the volume envelope has a sustain point.
        if ((ins->panning_type & 1) && (ins->volume_type & 2))
            seek_envelope(ch, &ch->panning_env, ins->panning_envelope, ins->panning_points, param, flag_panning);
        break;
    case effect_panning_slide:
        if (param) ch->panning_slide_memory = uint8_t(param);
        break;
    case effect_multi_retrig:
        if (x) ch->retrig_memory = uint8_t((ch->retrig_memory & 15) | (x << 4));
        if (y) ch->retrig_memory = uint8_t((ch->retrig_memory & 0xF0) | y);
        break;
    case effect_tremor:
        if (param) ch->tremor_memory = uint8_t(param);
        break;
    case effect_extra_fine_porta:
        if (x == 1) {
            if (y) ch->extra_fine_up_memory = uint8_t(y);
            slide_period(ch, -ch->extra_fine_up_memory);
        } else if (x == 2) {
            if (y) ch->extra_fine_down_memory = uint8_t(y);
            slide_period(ch, ch->extra_fine_down_memory);
        }
        break;
    default: break;   // 0xy acts on later ticks; Kxx with its tick; other types are not XM effects
    }
}

// FastTracker 2's arpeggio: the tick counts down from the speed, so the order of base
// note, + x and + y depends on the speed (tick 0 is always the base note).
static int arpeggio_step(const Song* song) {
    int speed = song->speed < 1 ? 1 : song->speed;
    return (speed - song->tick_counter) % 3;   // 0 base, 1 + x, 2 + y
}

static int arpeggio_offset(const Song* song, const Channel* ch, int semitones) {
    if (semitones == 0) return 0;
    if (linear(song)) return semitones * 64;
    return note_period(song, ch->real_note, ch->finetune) - note_period(song, ch->real_note + semitones, ch->finetune);
}

// The effect column on every tick but the row's first (and on the first ticks of rows
// that EEx repeats).
static void later_tick_effects(Song* song, Channel* ch, const PatternCell* cell, const Instrument* ins) {
    const int param = cell->param, x = param >> 4, y = param & 15, tick = song->tick_counter;
    switch (cell->effect) {
    case effect_arpeggio:
        if (param) {
            int step = arpeggio_step(song);
            ch->period_offset += arpeggio_offset(song, ch, step == 1 ? x : (step == 2 ? y : 0));
            ch->flags |= flag_frequency;
        }
        break;
    case effect_porta_up: slide_period(ch, -ch->porta_up_memory * 4); break;
    case effect_porta_down: slide_period(ch, ch->porta_down_memory * 4); break;
    case effect_tone_porta: run_tone_porta(song, ch); break;
    case effect_vibrato: run_vibrato(ch); break;
    case effect_tone_porta_volume:
        run_tone_porta(song, ch);
        run_volume_slide(ch);
        break;
    case effect_vibrato_volume:
        run_vibrato(ch);
        run_volume_slide(ch);
        break;
    case effect_tremolo: run_tremolo(ch); break;
    case effect_volume_slide: run_volume_slide(ch); break;
    case effect_extended:
        if (x == extended_retrig && y && tick % y == 0) retrigger(ch);
        if (x == extended_note_cut && tick == y) slide_volume(ch, -64);
        break;
    case effect_global_volume_slide: {
        int up = song->global_slide_memory >> 4, down = song->global_slide_memory & 15;
        song->global_volume = clamp_volume(song->global_volume + (up ? up : -down));
        break;
    }
    case effect_key_off:
        if (tick == param) key_off_channel(ch, ins);
        break;
    case effect_panning_slide: {
        int right = ch->panning_slide_memory >> 4, left = ch->panning_slide_memory & 15;
        slide_panning(ch, right ? right : -left);
        break;
    }
    case effect_multi_retrig: multi_retrig(ch); break;
    case effect_tremor: run_tremor(ch); break;
    default: break;
    }
    // The tone portamento of the volume column runs beside the effect column's own.
    if ((cell->volume >> 4) == volume_tone_porta && cell->effect != effect_tone_porta &&
        cell->effect != effect_tone_porta_volume)
        run_tone_porta(song, ch);
}

static void process_row(Song* song) {
    song->jump_order = -1;
    song->break_row = -1;
    song->loop_row = -1;
    song->pattern_delay = 0;
    for (int c = 0; c < song->channel_count; c++) {
        Channel* ch = &channels[c];
        const PatternCell* cell = cell_at(song, c);
        ch->cell = *cell;
        ch->delayed = cell->effect == effect_extended && (cell->param >> 4) == extended_note_delay &&
                      (cell->param & 15) != 0;
        // Vibrato and tremolo end with the rows that have them.
        ch->vibrato_offset = 0;
        ch->tremolo_delta = 0;
        ch->flags = 0;
        ch->period_offset = 0;
        const Sample* smp;
        if (!ch->delayed) {
            smp = trigger_cell(song, ch, cell);
        } else {
            smp = lookup_sample(lookup_instrument(song, ch), ch);
            ch->flags |= flag_frequency | flag_volume;
        }
        const Instrument* ins = lookup_instrument(song, ch);
        first_tick_effects(song, ch, cell, ins);
        // Rxy counts the first tick too, unless the row starts a note.
        if (cell->effect == effect_multi_retrig && !(cell->note >= 1 && cell->note <= 96)) multi_retrig(ch);
        // A row that goes on with the vibrato or tremolo sounds it at its position on the first tick.
        if (continues_vibrato(cell)) vibrato_now(ch);
        if (cell->effect == effect_tremolo) tremolo_now(ch);
        if (ch->glissando && is_tone_porta(cell) && ch->period > 0)
            ch->period_offset += ch->period - nearest_semitone(song, ch, ch->period);
        if ((ins->volume_type & 1) && !ch->volume_env.finished) step_envelope(ch, &ch->volume_env, ins, false);
        if ((ins->panning_type & 1) && !ch->panning_env.finished) step_envelope(ch, &ch->panning_env, ins, true);
        if (ch->key_off) fadeout_step(ch, ins);
        ch->flags |= flag_volume | flag_panning;
        ch->period_offset += ch->vibrato_offset;
        step_auto_vibrato(ch, ins);
        update_voice(ch, smp, song);
    }
}

static void process_effect_tick(Song* song) {
    for (int c = 0; c < song->channel_count; c++) {
        Channel* ch = &channels[c];
        const PatternCell* cell = &ch->cell;
        ch->period_offset = 0;
        ch->flags = 0;
        if (ch->delayed && song->tick_counter == (cell->param & 15)) {
            ch->delayed = 0;
            PatternCell delayed = *cell;
            // A delay without a note plays the channel's note again (FastTracker 2).
            if (delayed.note == 0 && ch->voice->sample) {
                ch->flags |= flag_restart;
                ch->start_offset = 0;
            }
            (void)trigger_cell(song, ch, &delayed);
        }
        const Instrument* ins = lookup_instrument(song, ch);
        const Sample* smp = lookup_sample(ins, ch);
        if (cell->volume) apply_volume_column(ch, cell->volume, false);
        later_tick_effects(song, ch, cell, ins);
        if ((ins->volume_type & 1) && !ch->volume_env.finished) step_envelope(ch, &ch->volume_env, ins, false);
        if ((ins->panning_type & 1) && !ch->panning_env.finished) step_envelope(ch, &ch->panning_env, ins, true);
        if (ch->key_off) fadeout_step(ch, ins);
        // Global volume and the other channels' effects reach every voice on every tick.
        ch->flags |= flag_volume | flag_panning;
        ch->period_offset += ch->vibrato_offset;
        step_auto_vibrato(ch, ins);
        update_voice(ch, smp, song);
    }
}

static int pattern_rows(const Song* song, int order_index) {
    const Pattern* pattern = pattern_at(song, order_index);
    return pattern ? pattern->rows : 0;
}

static bool visited(const Song* song, int order, int row) {
    int bit = (order & 255) * 256 + (row & 255);
    return (song->visited[bit >> 3] >> (bit & 7)) & 1;
}

static void mark_visited(Song* song, int order, int row, bool on) {
    int bit = (order & 255) * 256 + (row & 255);
    if (on) song->visited[bit >> 3] |= uint8_t(1 << (bit & 7));
    else song->visited[bit >> 3] &= uint8_t(~(1 << (bit & 7)));
}

// Where the row after this one (and its repeats) is: pattern loop, position jump,
// pattern break, or the next row; past the order list, the restart position.
static void plan_next_row(Song* song) {
    int order = song->order_index, row;
    if (song->loop_row >= 0) {
        row = song->loop_row;
        // Looping back is no return to a row already played: its rows play again.
        for (int r = row; r <= song->row; r++) mark_visited(song, order, r, false);
    } else if (song->jump_order >= 0 || song->break_row >= 0) {
        order = song->jump_order >= 0 ? song->jump_order : order + 1;
        row = song->break_row >= 0 ? song->break_row : 0;
    } else {
        row = song->row + 1;
        if (row >= pattern_rows(song, order)) {
            order++;
            row = 0;
        }
    }
    if (order >= song->song_length) {
        order = song->restart_position < song->song_length ? song->restart_position : 0;
        song->pending_wrap = true;
    }
    if (row >= pattern_rows(song, order)) row = 0;
    song->pending_order = order;
    song->pending_row = row;
}

void song_tick(Song* song) {
    if (song->tick_counter == 0 && song->delay_left > 0) {
        song->delay_left--;   // EEx: the row again, without its notes
        process_effect_tick(song);
    } else if (song->tick_counter == 0) {
        if (song->pending_order >= 0) song->order_index = song->pending_order;
        if (song->pending_row >= 0) song->row = song->pending_row;
        // Once through: the song ends when it runs past the order list or comes back to
        // an order and row it has already played; the next pass counts afresh.
        if (song->pending_wrap || visited(song, song->order_index, song->row)) {
            song->wrap_count++;
            std::memset(song->visited, 0, sizeof(song->visited));
        }
        song->pending_wrap = false;
        mark_visited(song, song->order_index, song->row, true);
        process_row(song);
        song->delay_left = song->pattern_delay;
        plan_next_row(song);
    } else {
        process_effect_tick(song);
    }
    song->tick_counter++;
    if (song->tick_counter >= song->speed) song->tick_counter = 0;
}
