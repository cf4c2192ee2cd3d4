"""Writes assets/music/soundtrack.xm as a silent stand-in with the song structure the
show is timed to (79 orders, 12 channels, speed 4 / 6 / 3 at orders 0 / 33 / 38,
tempo 140, 64-row patterns), for builds made before the real soundtrack exists.
Run: /usr/bin/python3 tools/make_standin_xm.py"""
import os
import struct

CHANNELS = 12
ORDERS = 79
ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), ".."))


def pattern(rows, speed=None):
    data = bytearray()
    for r in range(rows):
        for c in range(CHANNELS):
            if r == 0 and c == 0 and speed is not None:
                data += bytes([0x80 | 0x08 | 0x10, 0x0F, speed])  # effect F: set speed
            else:
                data += b"\x80"
    return struct.pack("<IBHH", 9, 0, rows, len(data)) + data


patterns = [pattern(64, 4), pattern(64), pattern(64, 6), pattern(64, 3), pattern(64)]
orders = [0] + [1] * 32 + [2] + [1] * 4 + [3] + [4] * 40
assert len(orders) == ORDERS
head = b"Extended Module: " + b" " * 20 + b"\x1a" + b"FastTracker v2.00   " + struct.pack("<H", 0x0104)
head += struct.pack("<IHHHHHHHH", 276, ORDERS, 0, CHANNELS, len(patterns), 0, 1, 3, 140)
head += bytes(orders) + bytes(256 - ORDERS)
with open(os.path.join(ROOT, "assets", "music", "soundtrack.xm"), "wb") as f:
    f.write(head + b"".join(patterns))
