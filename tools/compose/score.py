"""Score helpers: a song-long timeline of rows and channels that sections write
notes into, then cut into one pattern per order.

Pitches are written as names ("C4" is middle C, "F#5", "Bb3"); melodies as
"note:beats" tokens, "r:beats" for a rest; drum parts as step grids."""
import re

from xm import Cell, Pattern, KEY_OFF

NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def midi(name):
    m = re.fullmatch(r"([A-G])([#b]?)(-?\d)", name)
    if not m:
        raise ValueError(name)
    pc = NAMES[m.group(1)] + {"#": 1, "b": -1, "": 0}[m.group(2)]
    return 12 * (int(m.group(3)) + 1) + pc


def cell_note(m):
    """MIDI number to XM cell note (cell 49 = C-4 = middle C)."""
    n = m - 11
    assert 1 <= n <= 96, m
    return n


CHORD_SHAPES = {"": (0, 4, 7), "m": (0, 3, 7), "7": (0, 4, 7, 10), "maj7": (0, 4, 7, 11),
                "m7": (0, 3, 7, 10), "sus4": (0, 5, 7), "sus2": (0, 2, 7), "add9": (0, 4, 7, 14),
                "m9": (0, 3, 7, 14), "6": (0, 4, 7, 9)}


def chord(symbol):
    """'F#m7' -> (root pitch class, intervals)."""
    m = re.fullmatch(r"([A-G][#b]?)(.*)", symbol)
    root = NAMES[m.group(1)[0]] + {"#": 1, "b": -1}.get(m.group(1)[1:], 0)
    return root, CHORD_SHAPES[m.group(2)]


def vol(v):
    """Volume column: set volume 0..64."""
    return 0x10 + max(0, min(64, int(round(v))))


class Timeline:
    def __init__(self, lengths, channels):
        self.lengths = lengths
        self.channels = channels
        self.starts = [sum(lengths[:i]) for i in range(len(lengths))]
        self.total = sum(lengths)
        self.cells = [[Cell() for _ in range(channels)] for _ in range(self.total)]

    def row(self, order, row=0):
        return self.starts[order] + row

    def note(self, row, ch, pitch, ins, v=None, fx=0, param=0):
        """pitch: MIDI number or name."""
        if row < 0 or row >= self.total:
            return
        c = self.cells[row][ch]
        if isinstance(pitch, str):
            pitch = midi(pitch)
        c.note = cell_note(pitch)
        c.ins = ins
        c.vol = vol(v) if v is not None else 0
        if fx or param:
            c.fx, c.param = fx, param

    def off(self, row, ch):
        if 0 <= row < self.total and self.cells[row][ch].note == 0:
            self.cells[row][ch].note = KEY_OFF

    def effect(self, row, ch, fx, param):
        c = self.cells[row][ch]
        c.fx, c.param = fx, param

    def volume(self, row, ch, v):
        self.cells[row][ch].vol = vol(v)

    def free(self, row, ch):
        return self.cells[row][ch].note == 0

    def copy_order(self, src, dst):
        """Makes order dst play exactly what order src plays."""
        assert self.lengths[src] == self.lengths[dst]
        for r in range(self.lengths[src]):
            self.cells[self.starts[dst] + r] = [Cell(*c.key()) for c in self.cells[self.starts[src] + r]]

    def patterns(self):
        pats = []
        for o, n in enumerate(self.lengths):
            p = Pattern(n, self.channels)
            p.cells = self.cells[self.starts[o]: self.starts[o] + n]
            pats.append(p)
        return pats


ONE_SHOT = set()          # instruments without a volume envelope: a key-off would cut them


def melody(tl, start, rpb, ch, ins, text, v=None, transpose=0, gate=0.9, limit=None):
    """Writes 'E5:1 G5:.5 r:1' from row `start` at rpb rows per beat; returns the end row.
    A note followed by a rest is released after gate of its length (one-shot sounds ring on).
    Nothing is written at or after row `limit`."""
    toks = text.split()
    row = float(start)
    events = []
    for tok in toks:
        name, beats = tok.split(":")
        dur = float(beats) * rpb
        events.append((name, int(round(row)), dur))
        row += dur
    for i, (name, r, dur) in enumerate(events):
        if name == "r" or (limit is not None and r >= limit):
            continue
        nv = v(i) if callable(v) else v
        tl.note(r, ch, midi(name) + transpose, ins, nv)
        nxt = events[i + 1][0] if i + 1 < len(events) else "r"
        end = r + max(1, int(dur * gate))
        if nxt == "r" and ins not in ONE_SHOT and (limit is None or end < limit):
            tl.off(end, ch)
    return int(round(row))


def grid(tl, start, step, ch, ins, pattern, loud=48, soft=24, pitch="C4", bars=1, bar_rows=None):
    """Drum steps: 'x' loud, 'o' soft, '.' nothing; each step is `step` rows; repeated `bars` times."""
    span = bar_rows or len(pattern) * step
    for b in range(bars):
        for i, ch_ in enumerate(pattern):
            r = start + b * span + int(round(i * step))
            if ch_ == "x":
                tl.note(r, ch, pitch, ins, loud)
            elif ch_ == "o":
                tl.note(r, ch, pitch, ins, soft)
            elif ch_.isdigit():
                tl.note(r, ch, pitch, ins, loud * (int(ch_) + 1) / 10)


def voicing(symbol, low, high, prev=None, count=3):
    """Chord tones within [low, high] (MIDI), `count` of them, nearest to the previous voicing."""
    root, ivs = chord(symbol)
    pcs = [(root + i) % 12 for i in ivs]
    if len(pcs) > count:
        pcs = pcs[:2] + pcs[3:]                  # the fifth goes first
    pcs = pcs[:count]
    cands = []
    notes = [n for n in range(low, high + 1) if n % 12 in pcs]
    from itertools import combinations
    for combo in combinations(notes, len(pcs)):
        if {n % 12 for n in combo} == set(pcs):
            cands.append(combo)
    if not cands:
        raise ValueError(symbol)
    if prev is None:
        centre = (low + high) / 2
        return min(cands, key=lambda c: abs(sum(c) / len(c) - centre))
    return min(cands, key=lambda c: sum(abs(a - b) for a, b in zip(c, prev)) + (max(c) - min(c)) * 0.1)
