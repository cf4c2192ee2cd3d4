"""Instrument synthesis: every sample of the soundtrack is computed here.

Each instrument is a small function that states its parameters and returns a
`Voice`: mono float data in -1..1, the rate it was made at, the pitch it holds
(or None for unpitched hits), and where it loops. Pitched sustaining sounds are
built additively on an exact integer period so their loops close without a seam.
"""
import numpy as np

SR = 44100                    # every sample is made at CD rate
rng = np.random.default_rng(20031224)


class Voice:
    def __init__(self, data, rate=SR, pitch_hz=None, loop=None, bits=16):
        self.data = np.asarray(data, dtype=np.float64)
        self.rate = rate
        self.pitch_hz = pitch_hz      # frequency the sample holds (None: plays at its rate at C-4)
        self.loop = loop              # (start, length) in frames, forward loop, or None
        self.bits = bits


# ---------------------------------------------------------------- helpers ----

def t_axis(n, rate=SR):
    return np.arange(n) / rate


def normalize(x, peak=0.95):
    m = np.max(np.abs(x))
    return x * (peak / m) if m > 0 else x


def fade_out(x, n):
    n = min(n, len(x))
    x[-n:] *= np.linspace(1.0, 0.0, n)
    return x


def fft_filter(x, gain_of_hz, rate=SR):
    """Zero-phase filter through the spectrum: gain_of_hz maps frequencies to gains."""
    spectrum = np.fft.rfft(x)
    freqs = np.fft.rfftfreq(len(x), 1 / rate)
    return np.fft.irfft(spectrum * gain_of_hz(freqs), len(x))


def bandpass(x, lo, hi, rate=SR):
    return fft_filter(x, lambda f: 1 / np.sqrt(1 + (lo / np.maximum(f, 1)) ** 4) / np.sqrt(1 + (f / hi) ** 4), rate)


def highpass(x, lo, rate=SR):
    return fft_filter(x, lambda f: 1 / np.sqrt(1 + (lo / np.maximum(f, 1)) ** 4), rate)


def lowpass(x, hi, rate=SR):
    return fft_filter(x, lambda f: 1 / np.sqrt(1 + (f / hi) ** 4), rate)


def noise(n):
    return rng.uniform(-1, 1, n)


def room(x, seconds=0.35, mix=0.18, rate=SR):
    """A short diffuse tail baked into a hit: decaying filtered noise convolved in."""
    n = int(seconds * rate)
    ir = noise(n) * np.exp(-t_axis(n, rate) * 6.9 / seconds)
    ir = lowpass(ir, 5000, rate)
    ir /= np.sqrt(np.sum(ir ** 2))
    wet = np.concatenate([np.convolve(x, ir), [0.0]])[: len(x) + n]
    dry = np.concatenate([x, np.zeros(n)])
    return dry + mix * wet * np.max(np.abs(x)) / max(np.max(np.abs(wet)), 1e-9)


def additive(period, seconds, harmonic_amp, loop_periods=None, detunes=(0,), phases=None, rate=SR,
             max_hz=8000):
    """Harmonic tone on an exact period of `period` frames.

    harmonic_amp(k, t) -> amplitude of harmonic k over time t (array).
    detunes: extra voices whose loop holds a whole number of cycles: a voice with
    detune d plays (cycles + d) cycles in the loop of `loop_periods` periods.
    The result loops over its last `loop_periods` periods. Harmonics stop at max_hz so
    that notes played up to an octave and a half above the sample stay free of aliasing."""
    n_loop = period * loop_periods if loop_periods else 0
    # a voice that closes a fraction of a cycle in the loop would jump at every pass
    assert not loop_periods or all(float(d).is_integer() for d in detunes), detunes
    n = int(seconds * rate)
    if n_loop:
        n = max(n_loop, (n // n_loop + 1) * n_loop)
    t = t_axis(n, rate)
    f0 = rate / period
    out = np.zeros(n)
    for v, d in enumerate(detunes):
        f = f0 * (1 + (d / loop_periods if loop_periods else d))
        k = 1
        while k * f < min(rate * 0.45, max_hz):
            a = harmonic_amp(k, t)
            if np.isscalar(a) and a == 0:
                k += 1
                continue
            ph = rng.uniform(0, 2 * np.pi) if phases is None else phases
            out += a * np.sin(2 * np.pi * k * f * t + ph)
            k += 1
    loop = (n - n_loop, n_loop) if n_loop else None
    return out, f0, loop


# -------------------------------------------------------------- drums --------

def kick(body_hz=48, start_hz=160, sweep_s=0.045, decay_s=0.42, click=0.5):
    """Round electronic kick: a sine swept from start_hz down to body_hz, plus a click."""
    n = int((decay_s * 1.6) * SR)
    t = t_axis(n)
    freq = body_hz + (start_hz - body_hz) * np.exp(-t / sweep_s)
    phase = 2 * np.pi * np.cumsum(freq) / SR
    body = np.sin(phase) * np.exp(-t / decay_s * 2.2)
    body = np.tanh(body * 1.6)
    clk = highpass(noise(n), 1500) * np.exp(-t / 0.004) * click
    return Voice(normalize(fade_out(body + clk, 400)))


def snare(tone_hz=185, decay_s=0.2, snap=0.8):
    """Snare: two damped drum-head tones and a band of bright noise, with a little room."""
    n = int(0.35 * SR)
    t = t_axis(n)
    head = (np.sin(2 * np.pi * tone_hz * t) + 0.5 * np.sin(2 * np.pi * tone_hz * 1.77 * t)) * np.exp(-t / 0.05)
    wires = bandpass(noise(n), 1800, 9000) * np.exp(-t / (decay_s / 2.5)) * snap * 2
    return Voice(normalize(fade_out(room(0.7 * head + wires, 0.3, 0.25), 800)))


def clap(bursts=4, spacing_s=0.011, tail_s=0.16):
    """Hand clap: a few quick noise bursts then a diffuse tail, band-limited around 1.3 kHz."""
    n = int(0.4 * SR)
    t = t_axis(n)
    env = np.zeros(n)
    for b in range(bursts):
        t0 = b * spacing_s
        env += (t >= t0) * np.exp(-np.maximum(t - t0, 0) / 0.006) * (0.8 if b < bursts - 1 else 1.0)
    env += (t >= bursts * spacing_s) * np.exp(-np.maximum(t - bursts * spacing_s, 0) / (tail_s / 3)) * 0.5
    x = bandpass(noise(n), 900, 3500) * env
    return Voice(normalize(fade_out(room(x, 0.25, 0.3), 600)))


def hat(decay_s=0.045, brightness=7000):
    """Hi-hat: metallic square partials plus high noise, with a short or long decay."""
    n = int((decay_s * 6 + 0.02) * SR)
    t = t_axis(n)
    metal = sum(np.sign(np.sin(2 * np.pi * f * t)) for f in (205.3, 304.4, 369.6, 522.7, 540.0, 800.0))
    x = highpass(0.5 * metal / 6 + noise(n), brightness)
    x *= np.exp(-t / decay_s)
    return Voice(normalize(fade_out(x, 300)))


def crash(decay_s=1.6):
    """Crash cymbal: dense inharmonic partials and noise with a long shimmering decay."""
    n = int(decay_s * 2.2 * SR)
    t = t_axis(n)
    x = highpass(noise(n), 3000) * 0.8
    for f in rng.uniform(3000, 11000, 60):
        x += 0.05 * np.sin(2 * np.pi * f * t + rng.uniform(0, 6.3)) * np.exp(-t / rng.uniform(0.3, decay_s))
    x *= np.exp(-t / decay_s * 1.4) * (1 - np.exp(-t / 0.002))
    return Voice(normalize(fade_out(x, 4000)))


def tom(start_hz=140, end_hz=95, decay_s=0.3):
    """Floor tom for rolls: a falling sine with a touch of stick noise."""
    n = int(decay_s * 1.8 * SR)
    t = t_axis(n)
    freq = end_hz + (start_hz - end_hz) * np.exp(-t / 0.08)
    x = np.sin(2 * np.pi * np.cumsum(freq) / SR) * np.exp(-t / decay_s * 2.5)
    x += bandpass(noise(n), 500, 4000) * np.exp(-t / 0.015) * 0.3
    return Voice(normalize(fade_out(room(x, 0.3, 0.2), 600)))


def jingles(count, band=(4000, 10500), spread_s=0.05, decay_s=0.16, seconds=0.45):
    """Little metal bells shaken together: each jingle a cluster of inharmonic partials
    struck at a random moment within spread_s."""
    n = int(seconds * SR)
    t = t_axis(n)
    x = np.zeros(n)
    for _ in range(count):
        t0 = abs(rng.normal(0, spread_s))
        base = rng.uniform(*band)
        local = np.maximum(t - t0, 0)
        env = (t >= t0) * np.exp(-local / (decay_s * rng.uniform(0.5, 1.2)))
        for r in (1.0, 1.47, 2.09):
            if base * r < SR * 0.45:
                x += env * np.sin(2 * np.pi * base * r * local) / r
    return x


def sleigh_bells():
    """Sleigh bells: a shake of some twenty jingles with a soft rattle of noise."""
    n = int(0.45 * SR)
    t = t_axis(n)
    x = jingles(22) + 0.6 * highpass(noise(n), 6000) * np.exp(-t / 0.05)
    return Voice(normalize(fade_out(x, 2000)))


def tambourine():
    """Tambourine: a skin slap and fewer, brighter jingles."""
    n = int(0.45 * SR)
    t = t_axis(n)
    slap = bandpass(noise(n), 300, 2000) * np.exp(-t / 0.01)
    x = jingles(10, band=(5500, 11000), spread_s=0.012, decay_s=0.12) + slap
    return Voice(normalize(fade_out(x, 2000)))


# ------------------------------------------------------------ pitched -------

def saw_amp(rolloff_hz, f0):
    """Sawtooth spectrum (1/k) softened above rolloff_hz."""
    return lambda k, t: (1.0 / k) / (1 + (k * f0 / rolloff_hz) ** 2)


def pad(period=168, detune_cycles=(-1, 0, 1), rolloff_hz=1800, loop_periods=240):
    """Warm pad: three band-limited saws, detuned so each closes a whole number of
    cycles within the loop; the slow beating is the loop itself."""
    f0 = SR / period
    data, f, loop = additive(period, 0, saw_amp(rolloff_hz, f0), loop_periods, detune_cycles)
    return Voice(normalize(data, 0.9), pitch_hz=f, loop=loop)


def strings(period=168, loop_periods=240):
    """String ensemble: five detuned, brighter saws."""
    return pad(period, (-2, -1, 0, 1, 2), 3500, loop_periods)


def formant_amp(f0, formants):
    """Spectrum of a sung vowel: harmonics weighted by resonances (centre Hz, width Hz, gain)."""
    def amp(k, t):
        f = k * f0
        g = sum(gain / (1 + ((f - c) / w) ** 2) for c, w, gain in formants)
        return g / np.sqrt(k)
    return amp


def choir(period=168, vowel="ah", loop_periods=480):
    """Choir: an ensemble of four voices on an 'ah' (or 'oo') vowel, spread by +-1.5 and
    +-0.5 cycles in 240 periods; the loop holds 480 periods so that every voice closes on a
    whole number of cycles."""
    f0 = SR / period
    formants = {"ah": [(750, 120, 1.0), (1200, 150, 0.5), (2600, 250, 0.18)],
                "oo": [(320, 80, 1.0), (800, 120, 0.25), (2400, 250, 0.05)]}[vowel]
    spread = loop_periods / 240
    data, f, loop = additive(period, 0, formant_amp(f0, formants), loop_periods,
                             tuple(d * spread for d in (-1.5, -0.5, 0.5, 1.5)), max_hz=6000)
    return Voice(normalize(data, 0.9), pitch_hz=f, loop=loop)


def lead(period=84, loop_periods=200, square_mix=0.55):
    """Lead: a saw and a square (odd harmonics) a hair apart, bright but rounded off."""
    f0 = SR / period

    def amp(k, t):
        saw = 1.0 / k
        sq = (1.0 / k) if k % 2 else 0.0
        return ((1 - square_mix) * saw + square_mix * sq) / (1 + (k * f0 / 4500) ** 2)
    data, f, loop = additive(period, 0, amp, loop_periods, (0, 1), max_hz=7000)
    return Voice(normalize(data, 0.9), pitch_hz=f, loop=loop)


def bass(period=336, seconds=0.6, loop_periods=24):
    """Synth bass: a saw whose upper harmonics die away quickly (a closing filter),
    over a sine sub; loops on its settled tone."""
    f0 = SR / period

    def amp(k, t):
        if k == 1:
            return 1.3
        bright = np.exp(-t / 0.08) * 0.8 + 0.2
        return (1.0 / k) * np.minimum(1.0, bright * 12 / k ** 1.3) / (1 + (k * f0 / 3000) ** 2)
    data, f, loop = additive(period, seconds, amp, loop_periods, phases=0.0)
    return Voice(normalize(data, 0.9), pitch_hz=f, loop=loop)


def sub_pulse(period=336, loop_periods=24):
    """Soft pulse bass for the opening: sine with a little second and third harmonic."""
    data, f, loop = additive(period, 0.2, lambda k, t: {1: 1.0, 2: 0.25, 3: 0.1}.get(k, 0), loop_periods, phases=0.0)
    return Voice(normalize(data, 0.9), pitch_hz=f, loop=loop)


def pluck(hz=261.63, seconds=1.2, damping=0.996, brightness=0.5):
    """Plucked string by Karplus-Strong: a noise burst circulating in a delay line."""
    period = SR / hz
    p = int(period)
    frac = period - p
    n = int(seconds * SR)
    buf = np.zeros(n + p + 2)
    burst = lowpass(noise(p + 1), 2000 + 8000 * brightness)
    buf[: p + 1] = burst
    for i in range(p + 1, n + p + 1):
        a = buf[i - p] * (1 - frac) + buf[i - p - 1] * frac
        b = buf[i - p - 1] * (1 - frac) + buf[i - p - 2] * frac
        buf[i] = damping * 0.5 * (a + b)
    x = highpass(buf[p + 1: n + p + 1], 60)
    x *= 1 - np.exp(-t_axis(n) / 0.001)
    return Voice(normalize(fade_out(x, 3000)), pitch_hz=hz)


def struck(hz, partials, seconds, attack_s=0.001):
    """Struck metal or glass: partials as (ratio, amplitude, decay seconds)."""
    n = int(seconds * SR)
    t = t_axis(n)
    x = np.zeros(n)
    for ratio, a, d in partials:
        if hz * ratio < SR * 0.45:
            x += a * np.sin(2 * np.pi * hz * ratio * t + rng.uniform(0, 6.3)) * np.exp(-t / d)
    x *= 1 - np.exp(-t / attack_s)
    return Voice(normalize(fade_out(x, 4000)), pitch_hz=hz)


def celesta(hz=523.25):
    """Celesta / music box: a pure tone with a brief bright upper partial."""
    return struck(hz, [(1, 1.0, 0.9), (2, 0.15, 0.3), (4.0, 0.35, 0.08), (6.8, 0.1, 0.04)], 2.2)


def glockenspiel(hz=1046.5):
    """Glockenspiel bars: clear fundamental, inharmonic 2.76 and 5.4 overtones."""
    return struck(hz, [(1, 1.0, 1.0), (2.76, 0.4, 0.25), (5.40, 0.25, 0.1), (8.93, 0.1, 0.05)], 2.0)


def tubular_bell(hz=523.25):
    """Bright festive bell for the theme: quick sparkle over a ringing fundamental."""
    return struck(hz, [(1.0, 1.0, 1.4), (2.0, 0.5, 0.8), (3.01, 0.3, 0.4), (4.17, 0.25, 0.25),
                       (5.43, 0.15, 0.12), (6.8, 0.08, 0.07)], 2.6)


def epiano(hz=261.63, seconds=2.2):
    """Electric piano: a two-operator FM tone whose brightness fades, plus a tine click."""
    n = int(seconds * SR)
    t = t_axis(n)
    index = 1.8 * np.exp(-t / 0.25) + 0.25
    x = np.sin(2 * np.pi * hz * t + index * np.sin(2 * np.pi * hz * t))
    x *= np.exp(-t / 1.1)
    x += 0.15 * np.sin(2 * np.pi * hz * 14 * t) * np.exp(-t / 0.02) if hz * 14 < SR * 0.45 else 0
    x *= 1 - np.exp(-t / 0.002)
    return Voice(normalize(fade_out(x, 4000)), pitch_hz=hz)


def square_pluck(period=168, loop_periods=40):
    """Arpeggio pluck: a square wave whose brightness closes fast, looping its soft tail."""
    f0 = SR / period

    def amp(k, t):
        if k % 2 == 0:
            return 0.0
        return (1.0 / k) * np.minimum(1.0, (np.exp(-t / 0.05) * 0.9 + 0.1) * 8 / k)
    data, f, loop = additive(period, 0.35, amp, loop_periods, phases=0.0)
    return Voice(normalize(data, 0.9), pitch_hz=f, loop=loop)


def blip(hz=1046.5):
    """Typing blip: a short rounded square chirp."""
    n = int(0.06 * SR)
    t = t_axis(n)
    x = np.tanh(3 * np.sin(2 * np.pi * hz * t)) * np.exp(-t / 0.012) * (1 - np.exp(-t / 0.0007))
    return Voice(normalize(fade_out(x, 200), 0.8), pitch_hz=hz)


def drone(period=336, loop_periods=120):
    """Dark drone: low hollow harmonics, two voices beating slowly."""
    f0 = SR / period
    data, f, loop = additive(period, 0, lambda k, t: (1.0 / k ** 1.5) if k % 2 or k < 4 else 0.2 / k ** 2,
                             loop_periods, (0, 1))
    return Voice(normalize(data, 0.9), pitch_hz=f, loop=loop)


def riser(seconds=6.9, rate=22050):
    """Riser: noise through a band that sweeps up, under a rising sine, swelling to the end."""
    n = int(seconds * rate)
    t = t_axis(n, rate)
    pos = t / seconds
    x = noise(n)
    # sweep a resonant band from 300 Hz to 7 kHz, block by block
    out = np.zeros(n)
    block = 2048
    for s in range(0, n, block // 2):
        seg = x[s:s + block]
        if len(seg) < 16:
            continue
        centre = 300 * (7000 / 300) ** (s / n)
        w = np.hanning(len(seg))
        f = fft_filter(seg * w, lambda fr: 1 / (1 + ((fr - centre) / (centre * 0.25)) ** 2), rate)
        out[s:s + len(seg)] += f
    sweep = np.sin(2 * np.pi * np.cumsum(200 * (8 ** pos)) / rate) * 0.25
    y = (out / np.max(np.abs(out)) + sweep) * pos ** 2.2
    return Voice(normalize(fade_out(y, 300)), rate=rate)


def impact(seconds=3.0):
    """Launch impact: a deep falling boom, a noise blast and a long dark tail."""
    n = int(seconds * SR)
    t = t_axis(n)
    freq = 28 + 90 * np.exp(-t / 0.12)
    boom = np.sin(2 * np.pi * np.cumsum(freq) / SR) * np.exp(-t / 0.9)
    blast = lowpass(noise(n), 2500) * np.exp(-t / 0.25)
    x = np.tanh(1.5 * boom) + 0.5 * blast
    x = room(x, 1.2, 0.4)[:n]
    return Voice(normalize(fade_out(x, 8000)))


def reverse_cymbal(seconds=1.8):
    """Swell into a downbeat: a cymbal played backwards."""
    c = crash(seconds * 0.7).data
    n = int(seconds * SR)
    x = np.zeros(n)
    x[-len(c):] = c[::-1][-n:] if len(c) >= n else c[::-1]
    x *= np.linspace(0, 1, n) ** 1.5
    return Voice(normalize(fade_out(x, 100)))
