// Software mixer: renders the voices into stereo float frames with linear
// interpolation, a linear gain ramp on every target change, and forward,
// ping-pong or no looping; loop ends are found by one division per span.
// Built with GCC's dynamic vectoriser cost model and unrolled (music/CMakeLists.txt): at its
// -O2 default the interpolation, gain and conversion loops stay scalar.
// Positions and steps are 32.32 fixed point frames held in uint64_t, so the
// arithmetic is modular and a backward step below frame 0 folds back exactly.
#include <bit>
#include <cmath>
#include <cstring>
#include "music/player_internal.h"

static Voice voices[voice_count];   // started by update_voice, advanced and stopped here

Voice* voice_pool() { return voices; }

void clear_voices() {
    std::memset(voices, 0, sizeof(voices));
    for (int i = 0; i < voice_count; i++) voices[i].index = i;
}

void set_voice_frequency(Voice* v, double hz) {
    uint32_t rate = output_format().mixing_rate;
    if (rate == 0) return;
    auto f = uint32_t(hz < 100.0 ? 100.0 : hz);
    v->step_int = f / rate;
    v->step_frac = uint32_t(((uint64_t(f % rate) << 32) | (f / rate)) / rate);
}

// Frames of a span are mixed in stretches of span_chunk, each in three passes laid out for
// the compiler: the scattered sample reads (scalar), the interpolation and the stereo gains
// (both vectorised). Every frame gets the arithmetic of a one-pass loop, in the same order,
// so the output is the same to the bit.
constexpr int span_chunk = 128;

// Interpolated values of m frames (m <= span_chunk) from pos on; returns the position after them.
static uint64_t interpolate(const int16_t* data, uint64_t pos, uint64_t step, float* value, int m) {
    // data[idx] and data[idx + 1] are read as one 32-bit word; which half holds the first
    // depends on the byte order. Halves come back out by shifts (arithmetic to the right).
    constexpr int first_up = std::endian::native == std::endian::little ? 16 : 0;
    uint32_t pair[span_chunk];                // the two sample values around each frame
    int32_t half_frac[span_chunk];            // fraction of each position, 0.31 fixed point
    for (int i = 0; i < m; i++) {
        auto idx = uint32_t(pos >> 32);
        half_frac[i] = int32_t(uint32_t(pos) >> 1);
        std::memcpy(&pair[i], data + idx, 4);
        pos += step;
    }
    for (int i = 0; i < m; i++) {
        float t = float(half_frac[i]) * (1.0f / 2147483648.0f);
        float s0 = float(int32_t(pair[i] << first_up) >> 16);
        float s1 = float(int32_t(pair[i] << (16 - first_up)) >> 16);
        value[i] = s0 + (s1 - s0) * t;
    }
    return pos;
}

// Adds n frames of one voice without a ramp; returns the position after them.
static uint64_t render_plain(const int16_t* data, uint64_t pos, uint64_t step, float* out, int n, float left,
                             float right) {
    float value[span_chunk];
    for (int done = 0; done < n; done += span_chunk) {
        int m = n - done < span_chunk ? n - done : span_chunk;
        pos = interpolate(data, pos, step, value, m);
        float* o = out + 2 * done;
        for (int i = 0; i < m; i++) {
            o[2 * i] += value[i] * left;
            o[2 * i + 1] += value[i] * right;
        }
    }
    return pos;
}

// Adds n frames with the gains moving by their deltas after every frame.
static uint64_t render_ramped(const int16_t* data, uint64_t pos, uint64_t step, float* out, int n, float& left,
                              float& right, float left_delta, float right_delta) {
    float value[span_chunk];
    for (int done = 0; done < n; done += span_chunk) {
        int m = n - done < span_chunk ? n - done : span_chunk;
        pos = interpolate(data, pos, step, value, m);
        float* o = out + 2 * done;
        for (int i = 0; i < m; i++) {
            o[2 * i] += value[i] * left;
            o[2 * i + 1] += value[i] * right;
            left += left_delta;
            right += right_delta;
        }
    }
    return pos;
}

// Brings a ping-pong position that has crossed an end back into the loop,
// however far it went (a loop shorter than a step is crossed several times).
static uint64_t fold_ping_pong(Voice& v, uint64_t pos, uint64_t start, uint64_t end) {
    uint64_t len = end - start;
    if (v.direction != direction_backward) {
        uint64_t over = (pos - end) % (2 * len);
        if (over < len) {
            v.direction = direction_backward;
            return end - over - 1;
        }
        return start + (over - len) + 1;
    }
    uint64_t under = (start - pos) % (2 * len);
    if (under < len) {
        v.direction = direction_forward;
        return start + under;
    }
    v.direction = direction_backward;
    return end - (under - len) - 1;
}

static void setup_ramp(Voice& v, const OutputFormat& fmt) {
    v.last_left_target = v.left_target;
    v.last_right_target = v.right_target;
    v.left_delta = 0.0f;
    v.right_delta = 0.0f;
    int left_now = v.left_level >> 8, right_now = v.right_level >> 8;
    bool any = false;
    if (v.left_target != left_now) {
        v.left_delta = float(v.left_target - left_now) / 255.0f * fmt.ramp_reciprocal;
        any = true;
    }
    if (v.right_target != right_now) {
        v.right_delta = float(v.right_target - right_now) / 255.0f * fmt.ramp_reciprocal;
        any = true;
    }
    v.ramp_remaining = any ? fmt.ramp_length : 0;
}

static void mix_voice(Voice& v, float* out, int remaining, const OutputFormat& fmt) {
    while (remaining > 0 && v.sample) {
        const Sample* s = v.sample;
        uint64_t start = uint64_t(uint32_t(s->loop_start)) << 32;
        uint64_t end = uint64_t(uint32_t(s->loop_start) + uint32_t(s->loop_length)) << 32;
        uint64_t pos = uint64_t(v.pos_int) << 32 | v.pos_frac;
        uint64_t step = uint64_t(v.step_int) << 32 | v.step_frac;
        bool forward = v.direction != direction_backward;

        // Frames until the position reaches the boundary in its direction.
        uint64_t distance = forward ? (pos < end ? end - pos : 0) : (pos > start ? pos - start : 0);
        int n = remaining;
        bool boundary = false;
        if (distance == 0) {
            n = 0;
            boundary = true;
        } else if (step != 0) {
            uint64_t frames = distance / step + (distance % step != 0);
            if (frames <= uint64_t(remaining)) {
                n = int(frames);
                boundary = true;
            }
        }

        if (!(v.ramp_remaining > 0 && v.left_target == v.last_left_target && v.right_target == v.last_right_target))
            setup_ramp(v, fmt);
        bool ramp = v.ramp_remaining > 0;
        if (ramp && n > v.ramp_remaining) {
            n = v.ramp_remaining;
            boundary = false;
        }

        uint64_t signed_step = forward ? step : 0 - step;
        if (n > 0) {
            if (ramp) {
                float left = float(v.left_level) / 256.0f / 255.0f;
                float right = float(v.right_level) / 256.0f / 255.0f;
                pos = render_ramped(s->data, pos, signed_step, out, n, left, right, v.left_delta, v.right_delta);
                v.left_level = int32_t(std::lround(left * 255.0f * 256.0f));
                v.right_level = int32_t(std::lround(right * 255.0f * 256.0f));
                v.ramp_remaining -= n;
                if (v.ramp_remaining <= 0) {
                    v.ramp_remaining = 0;
                    v.left_delta = 0.0f;
                    v.right_delta = 0.0f;
                    v.left_level = v.left_target * 256;
                    v.right_level = v.right_target * 256;
                }
            } else if (v.left_target == 0 && v.right_target == 0) {
                pos += signed_step * uint64_t(n);   // silent: only the position moves
            } else {
                pos = render_plain(s->data, pos, signed_step, out, n, float(v.left_target) / 255.0f,
                                   float(v.right_target) / 255.0f);
            }
            out += 2 * n;
            remaining -= n;
        }

        if (boundary) {
            uint64_t len = end - start;
            if (s->loop_mode == loop_forward && len) {
                pos = start + (pos - end) % len;   // as often as needed, fraction kept
            } else if (s->loop_mode == loop_ping_pong && len) {
                pos = fold_ping_pong(v, pos, start, end);
            } else {
                v.sample = nullptr;
                pos = 0;
            }
        }
        v.pos_int = uint32_t(pos >> 32);
        v.pos_frac = uint32_t(pos);
    }
}

void mix_voices(float* dest, int count) {
    if (count < 1 || !dest) return;
    const OutputFormat& fmt = output_format();
    for (Voice& v : voices)
        if (v.sample) mix_voice(v, dest, count, fmt);
}

// Rounding by the float unit instead of a call to lrintf, so that the loop vectorises:
// for |x| below 2^22, x + 1.5 * 2^23 lies in [2^23, 2^24), where the floats are exactly
// the integers, so the addition rounds x to the nearest integer, ties to even (1.5 * 2^23
// is even; default rounding mode), and the subtraction is exact. Larger values stay beyond
// the clamp, which rounding cannot move them across. Equal to clamping and lrintf for every
// float bit pattern, NaN included (it converts to 0).
void convert_to_pcm16(int16_t* dest, const float* source, int frames) {
    if (frames < 1 || !dest || !source) return;
    constexpr float round_shift = 12582912.0f;   // 1.5 * 2^23
    for (int i = 0; i < 2 * frames; i++) {
        float x = (source[i] + round_shift) - round_shift;
        if (x > 32767.0f) x = 32767.0f;
        if (x < -32768.0f) x = -32768.0f;
        dest[i] = int16_t(int32_t(x));
    }
}
