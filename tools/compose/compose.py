"""Composes the demo's soundtrack and writes assets/music/soundtrack.xm.

    /usr/bin/python3 tools/compose/compose.py [OUT.xm]
    /usr/bin/python3 tools/compose/compose.py --excerpt ORDERS OUT.xm   # the first orders, samples cut short

Sections of the song, in order (one tempo, 140 BPM, throughout):
  orders  0-32  speed 4, 6 rows a beat   the terminal: pulse, pads, typing blips, slow build
  orders 33-37  speed 6, 4 rows a beat   the Earth rises, the button, the launch, the ring tunnel
  orders 38-61  speed 3, 8 rows a beat   the main theme: sleigh ride medley
  orders 62-73  speed 3                  explosion, then the credits groove
  orders 74-78  speed 3                  closing pages, calm outro ending by order 78 row 60
"""
import os
import sys

import seams
import synth
import score
from score import Timeline, melody, grid, voicing, midi, chord
from xm import Instrument, Envelope, KEY_OFF, write_module

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
CHANNELS = 12
PATTERN_COUNT = 61
INSTRUMENT_COUNT = 44

# Channels and what plays on them.
KICK, SNARE, HAT, PERC, BASS, LEAD, BELL, PAD_A, PAD_B, ARP, CHOIR, FX = range(12)

# ---------------------------------------------------------------- rows ------
# Row counts of the terminal orders: a typing order needs its line's characters plus
# time to read it; all are whole beats (6 rows) so the pulse runs on unbroken.
PAGE_ONE = ["To whom it may concern,", "We are in the market for a new", "planet as ours has become",
            "otherwise uninhabitable.", "We will consider offers of both", "new and second-hand planets.",
            "You can find us in the inner", "asteroid belt of the solar", "system known to us as Sol.",
            "Visuals detailing our situation", "and current position follow..."]
PAGE_TWO = ["06.12.2003", "E-mail terminal, glimmerhaven laboratory, Earth."]
PAGE_THREE = ["We were worried that the old fat", "geezer in red pyjamas might be",
              "planning something, so we asked", "our american contacts what we", "should do.",
              "We were advised to perform a", '"pre-emptive strike."', "Thus, we prepared to bomb",
              "lapland.", "(some guy called Nobodys told", "us that santa lived there,",
              "and not the north pole)"]
PAGE_FOUR = ["24.12.2003", "glimmerhaven orbital space station"]
PAGE_FIVE = ["Any help would be appreciated.", "Thank you for your time."]

TYPING = {}                                   # order -> line typed during it
for k, line in enumerate(PAGE_ONE):
    TYPING[1 + k] = line
TYPING[13], TYPING[14] = PAGE_TWO
for k, line in enumerate(PAGE_THREE):
    TYPING[18 + k] = line
TYPING[31], TYPING[32] = PAGE_FOUR
TYPING[74], TYPING[75] = PAGE_FIVE

INTRO_ROWS = ([48] + [48] * 11 + [48]          # 0 incoming; 1-11 page one; 12 page one read
              + [24, 60, 36, 48, 48]           # 13-17 page two and the mail client
              + [48, 48, 48, 48, 24, 48, 48, 48, 24, 48, 48, 48]   # 18-29 page three
              + [48]                           # 30 page three read
              + [48, 48])                      # 31-32 page four, the Earth rises
LENGTHS = INTRO_ROWS + [64] * (79 - len(INTRO_ROWS))
assert len(LENGTHS) == 79


# --------------------------------------------------------- instruments ------

def instruments():
    """The 27 sampled instruments (1-based numbers in the order listed) and 17 empty slots."""
    S = synth
    pad_env = Envelope([(0, 0), (18, 64), (70, 52)], sustain=2)
    slow_env = Envelope([(0, 0), (50, 64), (120, 58)], sustain=2)
    lead_env = Envelope([(0, 0), (2, 64), (24, 50)], sustain=2)
    bass_env = Envelope([(0, 64), (8, 54), (50, 40)], sustain=2)
    pulse_env = Envelope([(0, 64), (5, 36), (16, 12), (34, 0)])
    pluck_env = Envelope([(0, 64), (8, 34), (26, 12), (60, 0)])
    choir_env = Envelope([(0, 0), (26, 64), (90, 56)], sustain=2)
    vib_soft = (0, 40, 5, 22)                  # sine, sweep, depth, rate
    lst = [
        Instrument("kick", S.kick(), 64),
        Instrument("snare", S.snare(), 56),
        Instrument("clap", S.clap(), 52, 140),
        Instrument("closed hat", S.hat(0.04), 40, 176),
        Instrument("open hat", S.hat(0.22, 6000), 34, 176),
        Instrument("sleigh bells", S.sleigh_bells(), 40, 86),
        Instrument("tambourine", S.tambourine(), 36, 170),
        Instrument("crash", S.crash(), 44, 110),
        Instrument("tom", S.tom(), 52, 150),
        Instrument("bass", S.bass(), 56, 128, bass_env, fadeout=3000),
        Instrument("pulse bass", S.sub_pulse(), 56, 128, pulse_env),
        Instrument("pad left", S.pad(), 40, 64, pad_env, fadeout=700),
        Instrument("pad right", S.pad(), 40, 192, pad_env, fadeout=700),
        Instrument("strings", S.strings(), 44, 150, Envelope([(0, 0), (10, 64), (60, 58)], sustain=2),
                   fadeout=1200, vibrato=(0, 50, 3, 20)),
        Instrument("choir", S.choir(), 48, 120, choir_env, fadeout=600, vibrato=(0, 60, 5, 19)),
        Instrument("lead", S.lead(), 44, 118, lead_env, fadeout=2500, vibrato=vib_soft),
        Instrument("pluck", S.pluck(), 50, 180),
        Instrument("celesta", S.celesta(), 50, 84),
        Instrument("glockenspiel", S.glockenspiel(), 40, 168),
        Instrument("bell", S.tubular_bell(), 44, 100),
        Instrument("e-piano", S.epiano(), 48, 110),
        Instrument("arp", S.square_pluck(), 34, 176, pluck_env),
        Instrument("blip", S.blip(), 30, 150),
        Instrument("drone", S.drone(), 44, 128, slow_env, fadeout=200),
        Instrument("riser", S.riser(), 44, 128),
        Instrument("impact", S.impact(), 60, 128),
        Instrument("reverse cymbal", S.reverse_cymbal(), 40, 128),
    ]
    return lst


ENVELOPED = {"bass", "pulse bass", "pad left", "pad right", "strings", "choir", "lead", "arp", "drone"}
INS_NAMES = ["kick", "snare", "clap", "closed hat", "open hat", "sleigh bells", "tambourine", "crash",
             "tom", "bass", "pulse bass", "pad left", "pad right", "strings", "choir", "lead", "pluck",
             "celesta", "glockenspiel", "bell", "e-piano", "arp", "blip", "drone", "riser",
             "impact", "reverse cymbal"]
I = {name: i + 1 for i, name in enumerate(INS_NAMES)}


# ------------------------------------------------------------- parts --------

def chord_tones(symbol, octave_low):
    root, ivs = chord(symbol)
    base = 12 * (octave_low + 1) + root
    return [base + i for i in ivs]


def pads(tl, start, rows_per_chord, symbols, low=55, high=74, v=40, ins_a="pad left", ins_b="pad right",
         third=None, third_ins=None, third_v=None):
    """Held chords on the two pad channels (and a third voice when `third` names a channel);
    each change restarts the voices so every chord swells in."""
    prev = None
    count = 3 if third is not None else 2
    for i, sym in enumerate(symbols):
        if sym is None:
            continue
        r = start + i * rows_per_chord
        vo = voicing(sym, low, high, prev, count=count if len(chord(sym)[1]) >= count else 2)
        prev = vo
        tl.note(r, PAD_A, vo[0], I[ins_a], v)
        tl.note(r, PAD_B, vo[-1] if count == 2 else vo[1], I[ins_b], v)
        if third is not None and len(vo) > 2:
            tl.note(r, third, vo[2], I[third_ins or ins_a], third_v or v)


def bass_line(tl, start, rows_per_chord, symbols, rpb, shape, ins="bass", octave=1, v=44):
    """Bass under a chord list. shape: per-beat steps as (offset in beats, interval, volume scale)."""
    for i, sym in enumerate(symbols):
        if sym is None:
            continue
        root = chord_tones(sym, octave)[0]
        if root < midi("D2"):
            root += 12
        beats = rows_per_chord // rpb
        for b in range(beats):
            for off, iv, sc in shape:
                r = start + i * rows_per_chord + b * rpb + int(off * rpb)
                tl.note(r, BASS, root + iv, I[ins], v * sc)


def arpeggio(tl, start, rows_per_chord, symbols, step, ch, ins, octave, v, order=(0, 1, 2, 3, 2, 1)):
    """Broken chords: chord tones in the given order, one every `step` rows."""
    for i, sym in enumerate(symbols):
        if sym is None:
            continue
        tones = chord_tones(sym, octave)
        tones = tones + [t + 12 for t in tones]
        n = rows_per_chord // step
        for k in range(n):
            idx = order[k % len(order)]
            tl.note(start + i * rows_per_chord + k * step, ch, tones[idx % len(tones)], I[ins], v)


def typing_blips(tl, order, symbol, v=16):
    """One soft blip per typed character, on the row it appears; spaces stay silent."""
    line = TYPING[order]
    tones = chord_tones(symbol, 5) + chord_tones(symbol, 6)[:2]
    for k, ch in enumerate(line):
        if ch == " ":
            continue
        pitch = tones[(ord(ch) * 7 + k) % len(tones)]
        tl.note(tl.row(order, k), PERC, pitch, I["blip"], v + (4 if ch.isupper() else 0))


# --------------------------------------------------------- the sections ------

def terminal(tl):
    """Orders 0-32: the green terminal. 6 rows a beat, 24 a bar."""
    BAR = 24
    cycle = ["Em9", "Em9", "Cmaj7", "Cmaj7", "Am7", "Am7", "Bsus4", "B7"]
    bars = tl.row(33) // BAR                   # 63 bars
    chords_by_bar = [cycle[b % 8] for b in range(bars)]

    def chord_at(row):
        return chords_by_bar[min(row // BAR, bars - 1)]

    # order 0: the beacon of the incoming transmission over a low drone
    tl.note(0, FX, "E2", I["drone"], 40)
    for beat in range(0, 8, 2):
        tl.note(beat * 6, PERC, "B6" if beat % 4 == 0 else "E7", I["blip"], 26)
        tl.note(beat * 6 + 3, PERC, "B6" if beat % 4 == 0 else "E7", I["blip"], 12)
    tl.note(48 - 25, SNARE, "C4", I["reverse cymbal"], 30)

    # pads from bar 2 on: two voices through page one, three from page two
    start = 2 * BAR
    for b in range(2, bars - 4, 2):
        sym = chords_by_bar[b]
        third = CHOIR if b >= 26 else None
        pads(tl, b * BAR, 2 * BAR, [sym], v=30 + min(10, b // 4), third=third, third_ins="pad left",
             third_v=24)
    tl.off(tl.row(12), FX)

    # the pulse: soft low eighths on the root, the first of each beat a little stronger
    for b in range(2, bars - 4):
        root = chord_tones(chords_by_bar[b], 1)[0]
        if root < midi("D2"):
            root += 12
        lift = min(14, b // 3)
        for e in range(8):
            tl.note(b * BAR + e * 3, BASS, root, I["pulse bass"], (30 if e % 2 == 0 else 20) + lift)

    # typing blips on every typed line of the terminal
    for order in TYPING:
        if order < 33:
            typing_blips(tl, order, chord_at(tl.row(order)))

    # a celesta motif answers every other phrase from page one's middle on
    motif = {"Em9": "B5:.5 G5:.5 E5:.5 F#5:1.5 r:1", "Cmaj7": "G5:.5 E5:.5 B4:.5 C5:1.5 r:1",
             "Am7": "E5:.5 C5:.5 A4:.5 G5:1.5 r:1", "Bsus4": "F#5:.5 E5:.5 B4:.5 D#5:1.5 r:1"}
    for b in range(10, 51, 4):
        melody(tl, b * BAR + 2 * 6, 6, BELL, I["celesta"], motif[chords_by_bar[b]], v=30)

    # page two and the mail client: hats on the off-beats and a slow arpeggio
    for b in range(26, bars - 4):
        grid(tl, b * BAR, 3, HAT, I["closed hat"], "..o...o...o...o." if b < 43 else ".o.o.o.o", 30, 18)
    for b in range(26, bars - 4, 2):
        arpeggio(tl, b * BAR, 2 * BAR, [chords_by_bar[b]], 3, ARP, "arp", 4, 22 + min(8, (b - 26) // 4))

    # page three: a soft kick on one and three, then a clap on two and four
    for b in range(43, bars - 4):
        grid(tl, b * BAR, 6, KICK, I["kick"], "x.x.", 40, 30)
    for b in range(51, bars - 4):
        grid(tl, b * BAR, 6, SNARE, I["clap"], ".o.o", 36, 22)

    # the carol's first line, hinted on the celesta while page three ends
    god_rest = ("E5:1 E5:1 B5:1 B5:1 A5:1 G5:1 F#5:1 E5:1 D5:1 E5:1 F#5:1 G5:1 A5:1 B5:3")
    melody(tl, 51 * BAR + 3 * 6, 6, BELL, I["glockenspiel"], god_rest, v=30)

    # orders 31-32: the Earth rises, the first full beat
    s = tl.row(31)
    swell = ["Em", "C", "Am", "B7"]
    pads(tl, s, BAR, swell, v=36, ins_a="strings", ins_b="strings", third=CHOIR, third_ins="choir", third_v=30)
    bass_line(tl, s, BAR, swell, 6, [(0, 0, 1.0), (0.5, 12, 0.7)], v=40)
    for b in range(4):
        grid(tl, s + b * BAR, 6, KICK, I["kick"], "xxxx", 50)
        grid(tl, s + b * BAR, 6, SNARE, I["clap"], ".x.x", 44)
        grid(tl, s + b * BAR, 3, HAT, I["open hat"], ".x.x.x.x", 30)
    tl.note(tl.row(31), HAT, "C4", I["crash"], 40)
    tl.note(tl.row(32), FX, "C5", I["riser"], 40)       # an octave up: 3.4 s, ends on order 33
    melody(tl, tl.row(32) + 42, 6, LEAD, I["lead"], "E5:1", v=40)


def launch(tl):
    """Orders 33-37 at speed 6: 4 rows a beat, 16 a bar, a pattern is four bars."""
    BAR, RPB = 16, 4
    s33 = tl.row(33)
    tl.effect(s33, KICK, 0x0F, 6)

    # 33: the carol's first line on the lead over the full beat
    prog = ["Em", "D", "C", "B7"]
    melody(tl, s33, RPB, LEAD, I["lead"],
           "E5:1 B5:1 B5:1 A5:1 G5:1 F#5:1 E5:1 D5:1 E5:1 F#5:1 G5:1 A5:1 B5:3 r:1", v=46)
    pads(tl, s33, BAR, prog, v=34, ins_a="strings", ins_b="strings", third=CHOIR, third_ins="choir", third_v=32)
    bass_line(tl, s33, BAR, prog, RPB, [(0, 0, 1.0), (0.5, 12, 0.6)], v=46)
    for b in range(4):
        grid(tl, s33 + b * BAR, RPB, KICK, I["kick"], "xxxx", 54)
        grid(tl, s33 + b * BAR, RPB, SNARE, I["clap"], ".x.x", 46)
        grid(tl, s33 + b * BAR, 1, HAT, I["closed hat"], "o.x.o.x.o.x.o.xo", 36, 20)
        grid(tl, s33 + b * BAR, 2, PERC, I["tambourine"], ".x.x.x.x", 26)

    # 34-35: the button, the sofa, the launcher: a low ostinato, toms and a pedal
    for order in (34, 35):
        s = tl.row(order)
        prog = ["Em", "C", "Am", "B7"]
        pads(tl, s, BAR, prog, v=30, ins_a="strings", ins_b="strings")
        for b in range(4):
            root = chord_tones(prog[b], 2)[0]
            melody(tl, s + b * BAR, RPB, ARP, I["pluck"],
                   " ".join(f"{n}:.5" for n in ["E3", "E3", "G3", "E3", "F#3", "E3", "D#3", "E3"]),
                   v=40, transpose=(root - midi("E3")) % 12 if b else 0)
            for k in range(16):
                tl.note(s + b * BAR + k, BASS, root - 12, I["bass"], 40 if k % 4 == 0 else 26)
            grid(tl, s + b * BAR, RPB, KICK, I["kick"], "x.x.", 50)
            grid(tl, s + b * BAR, 1, SNARE, I["tom"], "...x..x...x..x.x", 40, 26)
            grid(tl, s + b * BAR, 2, HAT, I["closed hat"], "oxoxoxox", 30, 16)
        melody(tl, s + 2 * BAR, RPB, LEAD, I["lead"], "B5:1 C6:1 A5:1 B5:1 C6:1 D6:1 E6:1 B5:1", v=38)

    # 36: the silo launch: an impact, then a roll into the ring tunnel
    s = tl.row(36)
    tl.note(s, FX, "C4", I["impact"], 64)
    tl.note(s, HAT, "C4", I["crash"], 50)
    tl.note(s, KICK, "C4", I["kick"], 64)
    tl.note(s, BASS, "E1", I["bass"], 56)
    pads(tl, s, 2 * BAR, ["Em", "C"], v=34, ins_a="strings", ins_b="strings", third=CHOIR, third_ins="choir",
         third_v=36)
    grid(tl, s + BAR, 2, SNARE, I["snare"], "12345678", 40)
    for b in range(2, 4):                          # the ring tunnel: a running arpeggio over the beat
        grid(tl, s + b * BAR, RPB, KICK, I["kick"], "xxxx", 52)
        grid(tl, s + b * BAR, 1, HAT, I["closed hat"], "xoooxoooxoooxooo", 34, 18)
    arpeggio(tl, s + 2 * BAR, BAR, ["Em", "Cmaj7"], 1, ARP, "arp", 4, 32, order=(0, 1, 2, 3, 4, 5, 6, 5))
    bass_line(tl, s + 2 * BAR, BAR, ["Em", "C"], RPB, [(0, 0, 1.0), (0.5, 0, 0.7)], v=44)
    grid(tl, s + 3 * BAR, 1, SNARE, I["snare"], "1122334455667788", 36)

    # 37: lift-off: a rising line, a roll growing from a whisper, a riser, a fill
    s = tl.row(37)
    tl.note(s, FX, "C4", I["riser"], 52)
    scale = ["E3", "F#3", "G3", "A3", "B3", "C4", "D4", "D#4", "E4", "F#4", "G4", "A4", "B4", "C5", "D5", "D#5"]
    for k, n in enumerate(scale):
        tl.note(s + k * 4, LEAD, midi(n) + 12, I["strings"], 28 + k * 2)
    for k, sym in enumerate(["Em", "C", "Am", "B7"]):
        pads(tl, s + k * BAR, BAR, [sym], v=30 + 3 * k, ins_a="strings", ins_b="strings", third=CHOIR,
             third_ins="choir", third_v=30 + 3 * k)
    for k in range(48):
        tl.note(s + k, SNARE, "C4", I["snare"], 12 + k * 0.9)
    grid(tl, s + 48, 1, SNARE, I["tom"], "xxxx..xx.xx.xxxx", 56)
    for b in range(3):
        grid(tl, s + b * BAR, RPB, KICK, I["kick"], "xxxx", 48 + 4 * b)
    tl.note(s + 64 - 17, HAT, "C4", I["reverse cymbal"], 44)
    for k in range(4):
        tl.note(s + k * BAR, BASS, chord_tones(["Em", "C", "Am", "B7"][k], 1)[0], I["bass"], 48)


# The sleigh ride medley, in beats. Chords are written per half bar.
JINGLE_CHORUS_A = ("B4:1 B4:1 B4:2 B4:1 B4:1 B4:2 B4:1 D5:1 G4:1.5 A4:.5 B4:4 "
                   "C5:1 C5:1 C5:1.5 C5:.5 C5:1 B4:1 B4:1 B4:.5 B4:.5 B4:1 A4:1 A4:1 B4:1 A4:2 D5:2")
JINGLE_CHORUS_B = ("B4:1 B4:1 B4:2 B4:1 B4:1 B4:2 B4:1 D5:1 G4:1.5 A4:.5 B4:4 "
                   "C5:1 C5:1 C5:1.5 C5:.5 C5:1 B4:1 B4:1 B4:.5 B4:.5 D5:1 D5:1 C5:1 A4:1 G4:3 r:1")
CHORUS_A_CHORDS = ["G", "G", "G", "G", "C", "G", "G", "G", "C", "C", "G", "G", "A7", "A7", "D7", "D7"]
CHORUS_B_CHORDS = ["G", "G", "G", "G", "C", "G", "G", "G", "C", "C", "G", "G", "D7", "D7", "G", "G"]
JINGLE_VERSE = ("D4:1 B4:1 A4:1 G4:1 D4:3 D4:.5 D4:.5 D4:1 B4:1 A4:1 G4:1 E4:4 "
                "E4:1 C5:1 B4:1 A4:1 F#4:4 D5:1 D5:1 C5:1 A4:1 B4:4")
VERSE_CHORDS = ["G", "G", "G", "G", "G", "G", "C", "C", "Am", "Am", "D", "D", "D7", "D7", "G", "G"]
DECK = "D5:1.5 C5:.5 B4:1 A4:1 G4:1 A4:1 B4:1 G4:1 A4:.5 B4:.5 C5:.5 A4:.5 B4:1.5 A4:.5 G4:1 F#4:1 G4:2"
DECK_CHORDS = ["G", "G", "G", "D", "D7", "G", "D7", "G"]


def beat(tl, s, bars, kind, v=1.0):
    """Drum kits of the main theme, one bar is 32 rows (8 a beat)."""
    for b in range(bars):
        r = s + b * 32
        if kind == "full":
            grid(tl, r, 8, KICK, I["kick"], "xxxx", 58 * v)
            grid(tl, r, 8, SNARE, I["clap"], ".x.x", 48 * v)
            grid(tl, r, 4, HAT, I["closed hat"], ".x.x.x.x", 34 * v)
            grid(tl, r, 2, PERC, I["sleigh bells"], "xoxoxoxoxoxoxoxo", 36 * v, 20 * v)
        elif kind == "light":
            grid(tl, r, 8, KICK, I["kick"], "x.x.", 52 * v)
            grid(tl, r, 8, SNARE, I["snare"], ".o.o", 40 * v, 30 * v)
            grid(tl, r, 4, PERC, I["sleigh bells"], "xoxoxoxo", 32 * v, 20 * v)
        elif kind == "deck":
            grid(tl, r, 8, KICK, I["kick"], "x.xx", 54 * v)
            grid(tl, r, 8, SNARE, I["snare"], ".x.x", 42 * v)
            grid(tl, r, 4, HAT, I["closed hat"], "xoxoxoxo", 30 * v, 18 * v)
            grid(tl, r, 8, PERC, I["tambourine"], ".x.x", 30 * v)
        elif kind == "groove":
            grid(tl, r, 8, KICK, I["kick"], "xxxx", 56 * v)
            grid(tl, r, 8, SNARE, I["clap"], ".x.x", 46 * v)
            grid(tl, r, 2, HAT, I["closed hat"], "xoxoxoxoxoxoxoxo", 30 * v, 16 * v)
            grid(tl, r, 4, PERC, I["tambourine"], ".x.x.x.x", 26 * v)


def pumping_bass(tl, s, half_bar_chords, transpose=0, v=46):
    for i, sym in enumerate(half_bar_chords):
        root = chord_tones(sym, 1)[0] + transpose
        if root < midi("E1"):
            root += 12
        for k in range(4):                               # eighths: root, octave, fifth, octave
            iv = (0, 12, 7, 12)[k]
            tl.note(s + i * 16 + k * 4, BASS, root + iv, I["bass"], v if k % 2 == 0 else v * 0.75)


def transpose_chords(chords, semis):
    names = ["C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"]
    out = []
    for sym in chords:
        root, _ = chord(sym)
        rest = sym[2:] if len(sym) > 1 and sym[1] in "#b" else sym[1:]
        out.append(names[(root + semis) % 12] + rest)
    return out


def chorus(tl, s, chords, tune, semis=0, big=False, crash=True):
    """Sixteen bars of the jingle chorus (eight patterns) from row s."""
    chords = transpose_chords(chords, semis) if semis else chords
    melody(tl, s, 8, LEAD, I["lead"], tune, v=48, transpose=semis, gate=0.85)
    # the bells ring the melody's long notes an octave up
    beat(tl, s, 8, "full")
    pumping_bass(tl, s, chords)
    for bar in range(8):
        pads(tl, s + bar * 32, 32, [chords[2 * bar]], v=30, third=CHOIR if big else None, third_ins="choir",
             third_v=34)
        arpeggio(tl, s + bar * 32, 16, chords[2 * bar: 2 * bar + 2], 4, ARP, "celesta", 5, 22,
                 order=(0, 1, 2, 4, 2, 1, 0, 1))
    if crash:
        tl.note(s, HAT, "C4", I["crash"], 44)
    if big:                                              # the bells ring along an octave up
        melody(tl, s, 8, BELL, I["bell"], tune, v=24, transpose=semis + 12)


def main_theme(tl):
    """Orders 38-61 at speed 3: 8 rows a beat, a pattern is two bars."""
    s = tl.row(38)
    tl.effect(s, KICK, 0x0F, 3)
    # 38-41: chorus first half; 42-45: second half (eight bars each, both in G)
    chorus(tl, s, CHORUS_A_CHORDS, JINGLE_CHORUS_A)
    s42 = tl.row(42)
    chorus(tl, s42, CHORUS_B_CHORDS, JINGLE_CHORUS_B, crash=False)
    for b in (0, 6):                                     # bells answer the second half
        tl.note(s42 + b * 32 + 16, BELL, midi("G5") if b % 4 == 0 else midi("D5"), I["bell"], 34)

    # 46-49: the verse, lighter: a plucked melody doubled by the celesta an octave up
    s = tl.row(46)
    melody(tl, s, 8, LEAD, I["pluck"], JINGLE_VERSE, v=54)
    melody(tl, s, 8, BELL, I["celesta"], JINGLE_VERSE, v=34, transpose=12)
    beat(tl, s, 8, "light")
    pumping_bass(tl, s, VERSE_CHORDS, v=42)
    for bar in range(8):
        pads(tl, s + bar * 32, 32, [VERSE_CHORDS[2 * bar]], v=32)

    # 50-53: deck the halls, twice the same four bars: e-piano and glockenspiel
    for rep in range(2):
        s = tl.row(50 + 2 * rep)
        melody(tl, s, 8, LEAD, I["e-piano"], DECK, v=56)
        melody(tl, s, 8, BELL, I["glockenspiel"], DECK, v=34, transpose=12)
        beat(tl, s, 4, "deck")
        pumping_bass(tl, s, DECK_CHORDS, v=44)
        for bar in range(4):
            pads(tl, s + bar * 32, 32, [DECK_CHORDS[2 * bar]], v=30)
            arpeggio(tl, s + bar * 32, 16, DECK_CHORDS[2 * bar: 2 * bar + 2], 4, ARP, "pluck", 4, 26,
                     order=(0, 2, 1, 2))

    # 54-61: the chorus again, a tone higher, with the choir
    chorus(tl, tl.row(54), CHORUS_A_CHORDS, JINGLE_CHORUS_A, semis=2, big=True)
    chorus(tl, tl.row(58), CHORUS_B_CHORDS, JINGLE_CHORUS_B, semis=2, big=True)


GROOVE_CHORDS = ["A", "A", "A", "A", "F#m", "F#m", "F#m", "F#m", "D", "D", "D", "D", "E", "E", "E7", "E7"]
GROOVE_TUNE = ("E5:1.5 C#5:.5 E5:1 F#5:1 E5:1.5 C#5:.5 A4:2 "
               "C#5:1.5 A4:.5 C#5:1 E5:1 F#5:2 E5:2 "
               "D5:1 F#5:1 A5:1 F#5:1 E5:1.5 D5:.5 C#5:1 D5:1 "
               "B4:1 C#5:1 D5:1 E5:1 G#5:1.5 B5:.5 A5:2")


def finale(tl):
    """Orders 62-73: the Earth explodes, then eight bars of groove under the credits, looped."""
    s = tl.row(62)
    tl.note(s, FX, "C4", I["impact"], 64)
    tl.note(s, HAT, "C4", I["crash"], 56)
    tl.note(s, KICK, "C4", I["kick"], 64)
    # the last line of the chorus, wide, over a held chord
    melody(tl, s, 8, LEAD, I["lead"], "E5:2 D5:2 B4:2 A4:2", v=50, gate=0.9)
    melody(tl, s, 8, BELL, I["bell"], "E6:2 D6:2 B5:2 A5:2", v=32)
    pads(tl, s, 32, ["D", "E"], v=40, ins_a="strings", ins_b="strings", third=CHOIR, third_ins="choir",
         third_v=44)
    grid(tl, s, 8, KICK, I["kick"], "x...x.x.", 60)
    grid(tl, s, 8, SNARE, I["tom"], "..x...x.", 44)
    grid(tl, s + 48, 2, SNARE, I["snare"], "12345678", 44)
    tl.note(s, BASS, "D1", I["bass"], 52)
    tl.note(s + 32, BASS, "E1", I["bass"], 52)

    # the groove, eight bars from order 63 on, then again; the host's logo flashes on every beat
    s = tl.row(63)
    beat(tl, s, 8, "groove")
    for i in range(16):
        sym = GROOVE_CHORDS[i]
        root = chord_tones(sym, 1)[0]
        for off, iv, sc in [(0, 0, 1.0), (3, 12, 0.6), (6, 7, 0.8), (10, 0, 0.7), (12, 12, 0.6)]:
            tl.note(s + i * 16 + off, BASS, root + iv, I["bass"], 46 * sc)
        # e-piano chords on the off-beats, with a glockenspiel sparkle
        vo = voicing(sym, 57, 72, None, 3)
        tl.note(s + i * 16 + 4, PAD_A, vo[0], I["e-piano"], 30)
        tl.note(s + i * 16 + 4, PAD_B, vo[1], I["e-piano"], 28)
        tl.note(s + i * 16 + 4, CHOIR, vo[2], I["e-piano"], 28)
        tl.note(s + i * 16 + 12, ARP, vo[2] + 12, I["glockenspiel"], 18)
    melody(tl, s, 8, LEAD, I["celesta"], GROOVE_TUNE, v=52)
    melody(tl, s, 8, BELL, I["pluck"], GROOVE_TUNE, v=30, transpose=-12)


GROOVE_REPEATS = {67: 63, 68: 64, 69: 65, 70: 66, 71: 63, 72: 64, 73: 65}


def outro(tl):
    """Orders 74-78: the closing pages, calm, everything at rest by order 78 row 60."""
    s = tl.row(74)
    pads(tl, s, 32, ["Amaj7", "Dmaj7", "F#m7", "Esus4"], v=34, third=CHOIR, third_ins="choir", third_v=26)
    tl.note(s, BASS, "A1", I["pulse bass"], 40)
    for k, sym in enumerate(["Amaj7", "Dmaj7", "F#m7", "Esus4"]):
        root = chord_tones(sym, 1)[0]
        if root < midi("D2"):
            root += 12
        for e in range(4):
            tl.note(s + k * 32 + e * 8, BASS, root, I["pulse bass"], 34 if e % 2 == 0 else 24)
    typing_blips(tl, 74, "Amaj7")
    typing_blips(tl, 75, "F#m7")
    arpeggio(tl, s, 32, ["Amaj7", "Dmaj7", "F#m7", "Esus4"], 8, ARP, "celesta", 5, 22, order=(0, 1, 2, 3))

    # 76 and 77 alike: "Transmission Ends", the chorus opening on the celesta, slowly
    for order in (76, 77):
        s = tl.row(order)
        pads(tl, s, 32, ["A", "D"], v=32, third=CHOIR, third_ins="choir", third_v=24)
        melody(tl, s, 8, BELL, I["celesta"], "C#6:2 C#6:2 C#6:4", v=34)
        for k, sym in enumerate(["A", "D"]):
            root = chord_tones(sym, 2)[0]
            for e in range(4):
                tl.note(s + k * 32 + e * 8, BASS, root - 12 if root > midi("E2") else root,
                        I["pulse bass"], 30 if e % 2 == 0 else 20)

    # 78: "jingle all the way", a last bell and a held chord that fades by row 60
    s = tl.row(78)
    melody(tl, s, 8, BELL, I["celesta"], "C#6:1 E6:1 A5:1.5 B5:.5 C#6:3 r:1", v=36)
    pads(tl, s, 32, ["Aadd9"], v=34, third=CHOIR, third_ins="choir", third_v=24)
    tl.note(s, BASS, "A1", I["bass"], 36)
    tl.note(s + 16, FX, "A4", I["bell"], 30)
    tl.note(s + 32, FX, "A5", I["bell"], 18)
    for ch in (PAD_A, PAD_B, CHOIR, BASS):
        tl.off(s + 36, ch)


# -------------------------------------------------------------- build --------

# Orders that replay another order's pattern outright.
REPEATS = {17: 16, 42: 38}


def build():
    score.ONE_SHOT.update(n for k, n in I.items() if k not in ENVELOPED)
    tl = Timeline(LENGTHS, CHANNELS)
    terminal(tl)
    launch(tl)
    main_theme(tl)
    finale(tl)
    outro(tl)
    for dst, src in GROOVE_REPEATS.items():
        tl.copy_order(src, dst)
    for dst, src in REPEATS.items():
        tl.copy_order(src, dst)
    tl.effect(0, KICK, 0x0F, 4)                          # the first row sets speed 4
    pats = tl.patterns()
    # identical orders share one pattern
    unique, orders = [], []
    index = {}
    for p in pats:
        k = p.key()
        if k not in index:
            index[k] = len(unique)
            unique.append(p)
        orders.append(index[k])
    return orders, unique


# Frames each sample keeps in an excerpt: enough for a loop and a few steps of the mixer.
EXCERPT_FRAMES = 48


def excerpt(orders, pats, ins, count):
    """The first `count` orders with only the patterns they play and the instruments up to the
    highest one they name (those they do not play left empty), every sample cut to EXCERPT_FRAMES
    frames (loops kept inside): a module of a few kilobytes in the soundtrack's own layout, for
    the fuzzers' seed corpus."""
    orders = orders[:count]
    kept = sorted(set(orders))
    renumber = {p: k for k, p in enumerate(kept)}
    pats = [pats[p] for p in kept]
    used = {c.ins for p in pats for row in p.cells for c in row}
    short = []
    for n, i in enumerate(ins[:max(used)]):
        v = i.voice
        if n + 1 not in used:
            short.append(Instrument(i.name, compact=True))
            continue
        if v is not None:
            loop = None
            if v.loop:
                start = min(v.loop[0], EXCERPT_FRAMES // 2)
                loop = (start, min(v.loop[1], EXCERPT_FRAMES - start))
            v = synth.Voice(v.data[:EXCERPT_FRAMES], v.rate, v.pitch_hz, loop)
        short.append(Instrument(i.name, v, i.volume, i.panning, i.vol_env, i.pan_env, i.fadeout, i.vibrato))
    return [renumber[p] for p in orders], pats, short


def main():
    args = sys.argv[1:]
    count = None
    if args[:1] == ["--excerpt"]:
        if len(args) != 3 or not args[1].isdigit() or int(args[1]) < 1:
            sys.exit("usage: compose.py --excerpt ORDERS OUT.xm")
        count, args = int(args[1]), args[2:]
    out = args[0] if args else os.path.join(ROOT, "assets", "music", "soundtrack.xm")
    orders, pats = build()
    print(f"{len(pats)} distinct patterns for {len(orders)} orders")
    ins = instruments()
    if count is not None:
        # Cut-short samples click at their ends; an excerpt is for the fuzzers, not for listening.
        orders, pats, ins = excerpt(orders, pats, ins, count)
    else:
        print("seams of the samples (loop joins, one-shot ends):")
        if not seams.check([(i.name, i.pcm16(), i.voice.loop) for i in ins]):
            sys.exit(f"compose: a sample jumps at its seam by more than {seams.LIMIT:g} times its median step; "
                     f"{out} not written")
        ins += [Instrument(f"unused {k}") for k in range(INSTRUMENT_COUNT - len(ins))]
    size = write_module(out, orders, pats, ins, CHANNELS, 3, 140)
    print(f"wrote {out}: {size} bytes, {len(pats)} patterns, {len(ins)} instruments")


if __name__ == "__main__":
    main()
