"""XM module writer: header, packed patterns, instruments with envelopes and
16-bit delta-coded samples, in the layout of FastTracker 2 version 0x0104."""
import math
import struct

import numpy as np

KEY_OFF = 97


class Cell:
    __slots__ = ("note", "ins", "vol", "fx", "param")

    def __init__(self, note=0, ins=0, vol=0, fx=0, param=0):
        self.note, self.ins, self.vol, self.fx, self.param = note, ins, vol, fx, param

    def key(self):
        return (self.note, self.ins, self.vol, self.fx, self.param)


class Pattern:
    def __init__(self, rows, channels):
        assert 1 <= rows <= 64
        self.rows = rows
        self.cells = [[Cell() for _ in range(channels)] for _ in range(rows)]

    def key(self):
        return (self.rows, tuple(c.key() for row in self.cells for c in row))

    def pack(self):
        out = bytearray()
        for row in self.cells:
            for c in row:
                fields = c.key()
                mask = sum(1 << i for i, v in enumerate(fields) if v)
                if mask == 0x1F:
                    out += bytes(fields)
                else:
                    out.append(0x80 | mask)
                    out += bytes(v for v in fields if v)
        return struct.pack("<IBHH", 9, 0, self.rows, len(out)) + bytes(out)


class Envelope:
    """Points as (tick, value 0..64); optional sustain point and loop (start, end) indices."""

    def __init__(self, points, sustain=None, loop=None):
        assert 2 <= len(points) <= 12
        self.points, self.sustain, self.loop = points, sustain, loop

    def type_bits(self):
        return 1 | (2 if self.sustain is not None else 0) | (4 if self.loop is not None else 0)


class Instrument:
    """One sample per instrument (or none). Panning 0..255 places it in the stereo field."""

    def __init__(self, name, voice=None, volume=64, panning=128, vol_env=None, pan_env=None,
                 fadeout=0, vibrato=(0, 0, 0, 0), base_note=None, compact=False):
        self.name, self.voice, self.volume, self.panning = name, voice, volume, panning
        self.compact = compact                 # without a voice: the 29-byte header, not 263
        self.vol_env, self.pan_env, self.fadeout, self.vibrato = vol_env, pan_env, fadeout, vibrato

    def tuning(self):
        """Relative note and finetune so that cell note 58 (A-4) sounds at 440 Hz, or so that
        an unpitched sample plays at its own rate at C-4 (cell note 49)."""
        v = self.voice
        if v.pitch_hz is None:
            x = 12 * math.log2(v.rate / 8363.0)
        else:
            x = 12 * math.log2(440.0 * v.rate / (8363.0 * v.pitch_hz)) - 9
        rel = math.floor(x)
        ft = round((x - rel) * 128)
        if ft >= 128:
            rel, ft = rel + 1, ft - 128
        return rel, ft

    def pcm16(self):
        return np.clip(np.round(self.voice.data * 32767), -32768, 32767).astype(np.int16)

    def encode(self):
        name = self.name.encode()[:22].ljust(22, b"\0")
        if self.voice is None:
            size = 29 if self.compact else 263
            return (struct.pack("<I", size) + name + struct.pack("<BH", 0, 0)).ljust(size, b"\0")
        head = struct.pack("<I", 263) + name + struct.pack("<BH", 0, 1) + struct.pack("<I", 40)
        head += bytes(96)                             # every note plays sample 0

        def env_bytes(env):
            pts = env.points if env else []
            b = b"".join(struct.pack("<HH", x, y) for x, y in pts)
            return b.ljust(48, b"\0")
        head += env_bytes(self.vol_env) + env_bytes(self.pan_env)
        def env_fields(env):
            if env is None:
                return [0, 0, 0, 0]
            loop = env.loop or (0, 0)
            return [len(env.points), env.sustain or 0, loop[0], loop[1]]
        ve, pe = env_fields(self.vol_env), env_fields(self.pan_env)
        head += bytes([ve[0], pe[0], ve[1], ve[2], ve[3], pe[1], pe[2], pe[3],
                       self.vol_env.type_bits() if self.vol_env else 0,
                       self.pan_env.type_bits() if self.pan_env else 0])
        head += bytes(self.vibrato) + struct.pack("<H", self.fadeout)
        head = head.ljust(263, b"\0")
        assert len(head) == 263

        pcm = self.pcm16()
        length = len(pcm)
        loop_type, ls, ll = 0, 0, 0
        if self.voice.loop:
            ls, ll = self.voice.loop
            loop_type = 1
        rel, ft = self.tuning()
        sh = struct.pack("<IIIBbBBbB", length * 2, ls * 2, ll * 2, self.volume, ft,
                         loop_type | 0x10, self.panning, rel, 0)
        sh += self.name.encode()[:22].ljust(22, b"\0")
        assert len(sh) == 40
        delta = np.diff(pcm.astype(np.int32), prepend=0).astype(np.int16)
        return head + sh + delta.astype("<i2").tobytes()


def write_module(path, orders, patterns, instruments, channels, speed, bpm):
    head = b"Extended Module: " + bytes(20) + b"\x1a" + b"FastTracker v2.00   " + struct.pack("<H", 0x0104)
    head += struct.pack("<IHHHHHHHH", 276, len(orders), 0, channels, len(patterns),
                        len(instruments), 1, speed, bpm)
    head += bytes(orders) + bytes(256 - len(orders))
    assert len(head) == 60 + 276
    body = b"".join(p.pack() for p in patterns) + b"".join(i.encode() for i in instruments)
    with open(path, "wb") as f:
        f.write(head + body)
    return len(head) + len(body)


def read_samples(path):
    """The samples of a module in this writer's layout (one 16-bit sample per instrument):
    a list of (instrument name, int16 array, (loop start, loop length) in frames or None)."""
    b = open(path, "rb").read()
    header_size = struct.unpack_from("<I", b, 60)[0]
    pattern_count, instrument_count = struct.unpack_from("<HH", b, 70)
    at = 60 + header_size
    for _ in range(pattern_count):
        head, _, _, packed = struct.unpack_from("<IBHH", b, at)
        at += head + packed
    out = []
    for _ in range(instrument_count):
        size = struct.unpack_from("<I", b, at)[0]
        name = b[at + 4: at + 26].rstrip(b"\0").decode()
        if struct.unpack_from("<H", b, at + 27)[0] == 0:
            at += size
            continue
        at += size
        length, ls, ll, _, _, kind = struct.unpack_from("<IIIBbB", b, at)
        assert kind & 0x10, f"{name}: 8-bit sample"
        delta = np.frombuffer(b, "<i2", length // 2, at + 40)
        pcm = np.cumsum(delta, dtype=np.int16)       # wraps modulo 2^16 as the deltas were made
        out.append((name, pcm, (ls // 2, ll // 2) if kind & 3 and ll else None))
        at += 40 + length
    return out
