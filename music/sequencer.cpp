// Replay sequencer: one tick at a time, turns the patterns into voice parameters
// (notes, key-off, envelopes, fadeout, auto-vibrato, volume column, arpeggio, speed
// and BPM). Runs only on the thread that mixes.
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

void reset_replay(Song* song) {
    song->global_volume = song->initial_global_volume;
    // -1 means no move is waiting, so the first song_tick plays row 0 of order 0 as set below.
    song->pending_order = -1;
    song->pending_row = -1;
    song->pending_wrap = false;
    song->wrap_count = 0;
    song->speed = song->default_speed;
    song->row = 0;
    song->order_index = 0;
    song->tick_counter = 0;
    // Zero makes mix_block call the tick before it mixes the first sample.
    song->samples_until_tick = 0;
    set_bpm(song, song->default_bpm);
    // Voices may still point at samples of a song that has been freed.
    clear_voices();
    Voice* pool = voice_pool();
    for (int c = 0; c < song->channel_count && c < max_channels; c++) {
        channels[c] = Channel{};
        // Channel c starts on slot c. update_voice later swaps it between c and c + 32, so the
        // slot must be read through this pointer and not derived from the channel number.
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

// The note test must come before the keymap read, as the keymap has 96 entries. A failed lookup
// gives the shared null sample, so the result can be read without a check.
static const Sample* lookup_sample(const Instrument* ins, const Channel* ch) {
    if (ins == &zero_instrument || ch->note_index >= 96) return null_sample();
    uint8_t slot = ins->keymap[ch->note_index];
    return slot < 16 && ins->samples[slot] ? ins->samples[slot] : null_sample();
}

static void reset_channel_for_instrument(Channel* ch, const Sample* smp) {
    ch->volume = smp->volume;
    ch->panning = smp->panning;
    // 64 is full volume and 32 is the centre, so an instrument without envelopes plays unchanged.
    ch->volume_env.output = 64;
    ch->panning_env.output = 32;
    for (EnvelopeState* env : {&ch->volume_env, &ch->panning_env}) {
        env->counter = 0;
        env->point = 0;
        env->delta = 0;
        env->finished = 0;
    }
    ch->key_off = 0;
    ch->fadeout_volume = 65536;
    ch->vibrato_phase = 0;
    ch->vibrato_sweep = 0;
    ch->flags |= flag_volume | flag_panning;
}

// env->point is the next point to reach and env->counter the current x. On reaching a point the
// slope to the next is set up in 16.16 fixed point; between points it is added once per tick. From
// (0,64) to (10,44) the slope is -2 per tick: 64, 62, 60 and so on. Callers check the type's on
// bit and finished first.
void step_envelope(Channel* ch, EnvelopeState* env, const Instrument* ins, bool panning) {
    const EnvelopePoint* points = panning ? ins->panning_envelope : ins->volume_envelope;
    int count = panning ? ins->panning_points : ins->volume_points;
    int type = panning ? ins->panning_type : ins->volume_type;
    int loop_start = panning ? ins->panning_loop_start : ins->volume_loop_start;
    int loop_end = panning ? ins->panning_loop_end : ins->volume_loop_end;
    int sustain = panning ? ins->panning_sustain : ins->volume_sustain;
    uint8_t flag = panning ? flag_panning : flag_volume;
    if (count > 12) count = 12;
    if (env->point < count) {
        if (points[env->point].x == env->counter) {
            // The loop is tested before the last point, so an envelope whose loop ends on its last
            // point jumps back instead of finishing. Key-off does not end the loop.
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
            // Returning without advancing the counter makes the same point match again next tick,
            // which holds the value until key-off.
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

void apply_volume_column(Channel* ch, int v) {
    int x = v & 15;
    if (v >= 0x10 && v <= 0x50) {
        ch->volume = v - 16;
        ch->flags |= flag_volume;
    } else if ((v >= 0x60 && v <= 0x6F) || (v >= 0x80 && v <= 0x8F)) {
        ch->volume = ch->volume - x < 0 ? 0 : ch->volume - x;
        ch->flags |= flag_volume;
    } else if ((v >= 0x70 && v <= 0x7F) || (v >= 0x90 && v <= 0x9F)) {
        ch->volume = ch->volume + x > 64 ? 64 : ch->volume + x;
        ch->flags |= flag_volume;
    } else if (v >= 0xC0 && v <= 0xCF) {
        ch->panning = x * 16;
        ch->flags |= flag_panning;
    } else if (v >= 0xD0 && v <= 0xDF) {
        ch->panning -= x;
        ch->flags |= flag_panning;
    } else if (v >= 0xE0 && v <= 0xEF) {
        ch->panning += x;
        ch->flags |= flag_panning;
    } else if (v >= 0xF0) {
        // The new period still applies, but the voice keeps its sample and position instead of
        // starting over.
        ch->flags &= uint8_t(~flag_restart);
    }
}

static void fadeout_step(Channel* ch, const Instrument* ins) {
    // From 65536, a fadeout of 1024 reaches silence after 64 ticks.
    ch->fadeout_volume -= ins->fadeout;
    if (ch->fadeout_volume < 0) ch->fadeout_volume = 0;
    ch->flags |= flag_volume;
}

static void set_gains(Voice* v) {
    v->left_target = v->volume * (255 - v->panning) / 255;
    v->right_target = v->volume * v->panning / 255;
}

void update_voice(Channel* ch, const Sample* smp, const Song* song) {
    Voice* v = ch->voice;
    // A channel that has had no note yet has period 0, and its voice's frequency is left alone.
    if (ch->period + ch->period_offset == 0) ch->flags &= uint8_t(~flag_frequency);
    if (ch->flags & flag_restart) {
        if (v->sample) {
            Voice* pool = voice_pool();
            // The old note keeps its slot with gain targets of zero while the new one starts in
            // the partner slot, for example 5 and 37. Copying the whole voice first carries over
            // settings this update may not rewrite, such as the panning of a note without an
            // instrument.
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
        v->direction = 1;
        v->left_level = 0;
        v->right_level = 0;
        v->ramp_remaining = 0;
    }
    if (ch->flags & flag_volume) {
        // Up to 64 * 64 * 65 536 * 64 = 2^34 before scaling: kept in floating point.
        double product = double(ch->volume) * ch->volume_env.output * ch->fadeout_volume * song->global_volume;
        // Full scale is 2^34 * 255 / 2^35 = 127.5, cut to 127.
        int volume = int(product * (255.0 / 34359738368.0));
        v->volume = volume < 0 ? 0 : (volume > 127 ? 127 : volume);
        set_gains(v);
    }
    if (ch->flags & flag_panning) {
        int p = ch->panning;
        // The envelope's reach shrinks towards the sides so it stays near the range. At 128 the
        // factor is 4 and the swing -128 to 128; at 64 it is 2; below 32 the envelope has no
        // effect.
        int factor = (128 - std::abs(p - 128)) / 32;
        int final_panning = p + factor * (ch->panning_env.output - 32);
        v->panning = final_panning < 0 ? 0 : (final_panning > 255 ? 255 : final_panning);
        set_gains(v);
    }
    if (ch->flags & flag_frequency) set_voice_frequency(v, channel_frequency(song, ch->period, ch->period_offset));
}

static void process_row(Song* song) {
    song->pending_order = -1;
    song->pending_row = -1;
    for (int c = 0; c < song->channel_count; c++) {
        Channel* ch = &channels[c];
        const PatternCell* cell = cell_at(song, c);
        bool portamento = cell->effect == 3 || cell->effect == 5;
        // Notes 98..254 lie outside the format and are read as no note.
        bool new_note = cell->note >= 1 && cell->note <= 96 && !portamento;
        // The instrument and note must be stored before the lookups below, which read them from
        // the channel.
        if (cell->instrument && !portamento) ch->instrument_index = uint8_t(cell->instrument - 1);
        if (new_note) ch->note_index = uint8_t(cell->note - 1);
        const Instrument* ins = lookup_instrument(song, ch);
        const Sample* smp = lookup_sample(ins, ch);
        ch->flags = 0;
        if (new_note) {
            ch->real_note = ch->note_index + smp->relative_note;
            ch->note_period = note_period(song, ch->real_note, smp->finetune);
            ch->period = ch->note_period;
            ch->flags = flag_restart;
        }
        ch->period_offset = 0;
        ch->flags |= flag_frequency | flag_volume;
        // An instrument number without a note also resets volume, envelopes and fadeout, but the
        // sample plays on.
        if (cell->instrument) reset_channel_for_instrument(ch, smp);
        if (cell->volume) apply_volume_column(ch, cell->volume);
        // Comes after the reset, which clears key_off, and before the envelope step, so a sustain
        // is released on this same tick.
        if (cell->note == 255 || cell->effect == 0x14) ch->key_off = 1;
        if (ins->volume_type & 1) {
            if (!ch->volume_env.finished) step_envelope(ch, &ch->volume_env, ins, false);
        } else if (ch->key_off) {
            // Without a volume envelope, key-off silences the note at once.
            ch->volume_env.output = 0;
        }
        if ((ins->panning_type & 1) && !ch->panning_env.finished) step_envelope(ch, &ch->panning_env, ins, true);
        if (ch->key_off) fadeout_step(ch, ins);
        if (cell->effect == 15) {
            if (cell->param < 32) song->speed = cell->param;
            else set_bpm(song, cell->param);
        }
        step_auto_vibrato(ch, ins);
        update_voice(ch, smp, song);
    }
}

// The offset is the distance from the base note's period to the higher one's. For note 48 and 12
// semitones the table mode gives 1712 - 856 = 856, which doubles the frequency.
static int arpeggio_offset(const Song* song, const Channel* ch, const Sample* smp, int semitones) {
    if (semitones == 0) return 0;
    if (linear(song)) return semitones * 64;
    return note_period(song, ch->real_note, smp->finetune) - note_period(song, ch->real_note + semitones, smp->finetune);
}

static void process_effect_tick(Song* song) {
    for (int c = 0; c < song->channel_count; c++) {
        Channel* ch = &channels[c];
        const Instrument* ins = lookup_instrument(song, ch);
        const Sample* smp = lookup_sample(ins, ch);
        ch->period_offset = 0;
        // Cleared so that only changes made on this tick reach the voice; with no restart bit, the
        // note plays on.
        ch->flags = 0;
        if ((ins->volume_type & 1) && !ch->volume_env.finished) step_envelope(ch, &ch->volume_env, ins, false);
        if ((ins->panning_type & 1) && !ch->panning_env.finished) step_envelope(ch, &ch->panning_env, ins, true);
        if (ch->key_off) fadeout_step(ch, ins);
        const PatternCell* cell = cell_at(song, c);
        int x = cell->volume & 15;
        // These slides repeat on every later tick of the row; the 0x8 and 0x9 ranges act on the
        // first tick alone.
        switch (cell->volume >> 4) {
        case 6:
            ch->volume = ch->volume - x < 0 ? 0 : ch->volume - x;
            ch->flags |= flag_volume;
            break;
        case 7:
            ch->volume = ch->volume + x > 64 ? 64 : ch->volume + x;
            ch->flags |= flag_volume;
            break;
        case 13:
            ch->panning -= x;
            ch->flags |= flag_panning;
            break;
        case 14:
            ch->panning += x;
            ch->flags |= flag_panning;
            break;
        default: break;
        }
        if (cell->effect == 0 && cell->param != 0) {
            // Param 0x47 cycles through +0, +4 and +7 semitones, tick by tick.
            int t = song->tick_counter % 3;
            int semitones = t == 1 ? cell->param >> 4 : (t == 2 ? cell->param & 15 : 0);
            ch->period_offset = arpeggio_offset(song, ch, smp, semitones);
            ch->flags |= flag_frequency;
        }
        step_auto_vibrato(ch, ins);
        update_voice(ch, smp, song);
    }
}

static int pattern_rows(const Song* song, int order_index) {
    const Pattern* pattern = pattern_at(song, order_index);
    return pattern ? pattern->rows : 0;
}

// The next position is worked out right after a row is processed but taken up only when the
// counter is back at 0. Until then row and order_index name the row being played, which mix_block
// records. After row 63 of 64 the move is to row 0 of the next order.
void song_tick(Song* song) {
    if (song->tick_counter == 0) {
        if (song->pending_order >= 0) {
            song->order_index = song->pending_order;
            if (song->pending_wrap) song->wrap_count++;
        }
        if (song->pending_row >= 0) song->row = song->pending_row;
        song->pending_wrap = false;
        process_row(song);
        song->pending_row = song->row + 1;
        // A missing pattern counts as 0 rows, so it lasts one row and the song moves on.
        if (song->pending_row >= pattern_rows(song, song->order_index)) {
            song->pending_order = song->order_index + 1;
            if (song->pending_order >= song->song_length) {
                song->pending_order = song->restart_position;
                song->pending_wrap = true;
            }
            song->pending_row = 0;
        }
    } else {
        process_effect_tick(song);
    }
    song->tick_counter++;
    // Speed 6 gives one row tick and five effect ticks. A speed set by the row counts at once, and
    // a speed of 0 acts like 1.
    if (song->tick_counter >= song->speed) song->tick_counter = 0;
}
