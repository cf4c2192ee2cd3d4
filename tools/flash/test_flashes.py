#!/usr/bin/python3
"""Verdicts of the flash check on small synthetic clips, and one clip through ffmpeg.
The cases that tell the readings, fields and the broadcast rule apart also check
that they pass once the threshold they test is loosened, so each catches that
threshold broken.

    /usr/bin/python3 tools/flash/test_flashes.py
"""
import os
import subprocess
import sys
import tempfile
import unittest
from contextlib import contextmanager

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import flashes  # noqa: E402

FPS = 60
GEOMETRY = flashes.geometry_fields(*flashes.parse_geometry("16x9"))[0]   # the 168 x 126 rectangle
H, W = 480, 640


def grey_for_luminance(y):
    """8-bit sRGB grey level whose relative luminance is closest to y."""
    return int(np.argmin(np.abs(flashes.LINEAR - y)))


CELL = W // flashes.GRID_W


def to_grid(picture):
    """640 x 480 picture averaged to the analysis grid (as ffmpeg's area scaling does)."""
    sums = picture.reshape(flashes.GRID_H, CELL, flashes.GRID_W, CELL, 3).sum(axis=(1, 3), dtype=np.uint16)
    return ((sums + CELL * CELL // 2) // (CELL * CELL)).astype(np.uint8)


def square_wave(hz, a, b, seconds=2.0, box=None):
    """Frames alternating between colours a and b (RGB) hz times a second, over the box
    (x, y, w, h in picture pixels, multiples of a cell) or the whole picture, on black
    elsewhere."""
    x, y, w, h = (v // CELL for v in (box or (0, 0, W, H)))
    for i in range(int(seconds * FPS)):
        picture = np.zeros((flashes.GRID_H, flashes.GRID_W, 3), np.uint8)
        picture[y:y + h, x:x + w] = a if int(i * 2 * hz / FPS) % 2 == 0 else b
        yield picture


def scrolling_text(pixels_per_frame=4, seconds=2.0):
    """A line of white 8 x 16 glyph-like blocks moving left across black."""
    rng = np.random.default_rng(7)
    strip = (rng.random((16, W * 2)) < 0.45).astype(np.uint8) * 255
    strip[:, 7::9] = 0                       # gaps between characters
    for i in range(int(seconds * FPS)):
        picture = np.zeros((H, W, 3), np.uint8)
        offset = (i * pixels_per_frame) % W
        picture[232:248, :, :] = strip[:, offset:offset + W, None]
        yield to_grid(picture)


def sweeping_bars(periods_per_second, seconds=2.0):
    """White and black vertical bars 64 pixels wide sweeping right across the picture."""
    x = np.arange(flashes.GRID_W) * CELL
    for i in range(int(seconds * FPS)):
        shift = i * periods_per_second * 128.0 / FPS
        row = np.where(((x - shift) // 64) % 2 == 0, 255, 0).astype(np.uint8)
        yield np.repeat(np.broadcast_to(row, (flashes.GRID_H, flashes.GRID_W))[..., None], 3, axis=2)


def checkerboard(hz, seconds=2.0):
    """Squares of 80 pixels, every square flipping between white and black hz times a
    second, neighbours in opposite phase."""
    y, x = np.mgrid[0:flashes.GRID_H, 0:flashes.GRID_W] * CELL
    board = ((y // 80 + x // 80) % 2).astype(bool)
    for i in range(int(seconds * FPS)):
        on = board ^ (int(i * 2 * hz / FPS) % 2 == 1)
        yield np.repeat(np.where(on, 255, 0).astype(np.uint8)[..., None], 3, axis=2)


def worst(frames, field=GEOMETRY, reading="concurrency"):
    """Worst general and red flash counts (transitions / 2) over the clip."""
    results = flashes.analyse_one(frames, FPS, field, reading)
    return max(r[0] for r in results) / 2, max(r[2] for r in results) / 2


def moving_rings(hz, seconds=2.0):
    """Concentric black and white rings 32 pixels apart sweeping outwards hz times a
    second around a centre that drifts right at 40 pixels a second (a pad seen from a
    moving camera)."""
    y, x = np.mgrid[0:flashes.GRID_H, 0:flashes.GRID_W] * CELL + CELL / 2
    for i in range(int(seconds * FPS)):
        t = i / FPS
        r = np.hypot(x - (280 + 40 * t), y - 240)
        on = ((r / 32.0 - hz * t) % 1.0) < 0.5
        yield np.repeat(np.where(on, 255, 0).astype(np.uint8)[..., None], 3, axis=2)


def bars_in_turn(hz, width=32, seconds=2.0):
    """Three white bars side by side on black, full height, lit one at a time in turn,
    each hz times a second: every bar alone covers less than a quarter of a field, the
    three together more, and a field over them sees 3 * hz flashes a second."""
    x = np.arange(flashes.GRID_W) * CELL
    for i in range(int(seconds * FPS)):
        lit = int(i * 3 * hz / FPS) % 3
        row = np.where((x >= 272 + lit * width) & (x < 272 + (lit + 1) * width), 255, 0).astype(np.uint8)
        yield np.repeat(np.broadcast_to(row, (flashes.GRID_H, flashes.GRID_W))[..., None], 3, axis=2)


@contextmanager
def loosened(name, value):
    """flashes.<name> set to value for the block."""
    kept = getattr(flashes, name)
    setattr(flashes, name, value)
    try:
        yield
    finally:
        setattr(flashes, name, kept)


def every_field():
    return [f for g in flashes.GEOMETRIES for f in flashes.geometry_fields(*flashes.parse_geometry(g))]


WHITE, BLACK = (255, 255, 255), (0, 0, 0)
RED = (255, 0, 0)
GREY_AS_RED = (grey_for_luminance(0.2126),) * 3       # same luminance as full red
LIGHT = (grey_for_luminance(0.85),) * 3


class Verdicts(unittest.TestCase):
    # (what, frames, general fails, red fails)
    CASES = [
        ("full-screen 5 Hz black and white", lambda: square_wave(5, WHITE, BLACK), True, False),
        ("full-screen 2 Hz black and white", lambda: square_wave(2, WHITE, BLACK), False, False),
        ("full-screen 3 Hz black and white (at the limit)", lambda: square_wave(3, WHITE, BLACK), False, False),
        ("full-screen 4 Hz black and white", lambda: square_wave(4, WHITE, BLACK), True, False),
        ("5 Hz on 40 x 40 pixels", lambda: square_wave(5, WHITE, BLACK, box=(300, 220, 40, 40)), False, False),
        ("5 Hz on 80 x 80 pixels (over a quarter of a field)",
         lambda: square_wave(5, WHITE, BLACK, box=(300, 200, 80, 80)), True, False),
        ("10 Hz between light grey and white", lambda: square_wave(10, WHITE, LIGHT), False, False),
        ("scrolling line of text", scrolling_text, False, False),
        ("checkerboard flipping 5 times a second in opposite phases", lambda: checkerboard(5), True, False),
        ("bars sweeping past 12 times a second", lambda: sweeping_bars(12), True, False),
        ("bars sweeping past twice a second", lambda: sweeping_bars(2), False, False),
        ("5 Hz saturated red and grey of equal luminance", lambda: square_wave(5, RED, GREY_AS_RED), False, True),
        ("2 Hz saturated red and grey of equal luminance", lambda: square_wave(2, RED, GREY_AS_RED), False, False),
    ]

    def test_cases(self):
        for what, frames, general_fails, red_fails in self.CASES:
            with self.subTest(what):
                g, r = worst(frames())
                self.assertEqual(flashes.fails(2 * g), general_fails, f"general {g} flashes/s")
                self.assertEqual(flashes.fails(2 * r), red_fails, f"red {r} flashes/s")

    def test_text_passes_by_its_area(self):
        # The text's own cells change far more than three times a second: the line
        # passes only because it covers less than a quarter of any field.
        detector = flashes.Transitions((flashes.GRID_H, flashes.GRID_W))
        counts = sum(np.logical_or(*detector.luminance(flashes.LINEAR[f] @ np.float32([0.2126, 0.7152, 0.0722])))
                     .astype(int) for f in scrolling_text(seconds=1.0))
        self.assertGreater(int(counts.max()), 2 * flashes.MAX_FLASHES)

    def test_counts_the_rate(self):
        # Full-screen 5 Hz: five flashes in every second, wherever the field is.
        g, _ = worst(square_wave(5, WHITE, BLACK))
        self.assertEqual(g, 5.0)

    def test_locates_the_flash(self):
        results = flashes.analyse_one(square_wave(5, WHITE, BLACK, box=(480, 320, 96, 96)), FPS, GEOMETRY)
        g, at, _, _ = results[-1]
        self.assertTrue(flashes.fails(g))
        x, y = at[0] * GEOMETRY.cell_px, at[1] * GEOMETRY.cell_px
        # The field sits over the flashing box: it holds at least a quarter of it.
        w, h = GEOMETRY.w * CELL, GEOMETRY.h * CELL
        self.assertTrue(480 - w < x < 480 + 96 and 320 - h < y < 320 + 96, (x, y))


class ReadingsAndFields(unittest.TestCase):
    def test_rings_sweeping_at_11_hz_fail_every_field_per_pixel(self):
        for field in every_field() + [flashes.broadcast_field()]:
            with self.subTest(field.name):
                g, _ = worst(moving_rings(11), field, "per-pixel")
                self.assertTrue(flashes.fails(2 * g), f"{g} flashes/s")
                self.assertTrue(10 <= g <= 13, g)   # 11 Hz, and the drift of the centre
                with loosened("MAX_FLASHES", 13):
                    self.assertFalse(flashes.fails(2 * g), f"{g} flashes/s")

    def test_bars_lit_in_turn_fail_per_pixel_where_concurrency_undercounts(self):
        for field in every_field():
            with self.subTest(field.name):
                g, _ = worst(bars_in_turn(4), field, "per-pixel")
                self.assertEqual(g, 4.0)
                self.assertTrue(flashes.fails(2 * g))
                with loosened("MAX_FLASHES", 4):
                    self.assertFalse(flashes.fails(2 * g))
                g, _ = worst(bars_in_turn(4), field, "concurrency")
                self.assertFalse(flashes.fails(2 * g), f"{g} flashes/s")

    def test_flash_over_30_percent_of_the_screen_fails_the_broadcast_rule(self):
        def flash(w, h):
            return lambda: square_wave(5, WHITE, BLACK, box=(0, 0, w, h))
        for reading in flashes.READINGS:
            with self.subTest(reading):
                g, _ = worst(flash(384, 240)(), flashes.broadcast_field(), reading)    # 30 %
                self.assertTrue(flashes.fails(2 * g), f"{g} flashes/s")
                g, _ = worst(flash(256, 240)(), flashes.broadcast_field(), reading)    # 20 %
                self.assertFalse(flashes.fails(2 * g), f"{g} flashes/s")
                with loosened("BROADCAST_FRACTION", 0.35):
                    g, _ = worst(flash(384, 240)(), flashes.broadcast_field(), reading)
                    self.assertFalse(flashes.fails(2 * g), f"{g} flashes/s")

    def test_fields_of_the_named_geometries(self):
        # (geometry, rectangle and square in picture pixels, to the analysis cell)
        cases = [("wcag", (212, 160), (212, 212)), ("16x9", (168, 128), (168, 168)),
                 ("16x10", (156, 116), (156, 156)), ("custom:29.886:60", (168, 128), (168, 168))]
        for name, rectangle, square in cases:
            with self.subTest(name):
                r, q = flashes.geometry_fields(*flashes.parse_geometry(name))
                self.assertEqual((r.w * CELL, r.h * CELL), rectangle)
                self.assertEqual((q.w * CELL, q.h * CELL), square)
                self.assertEqual(r.quarter, r.w * r.h / 4)
        self.assertEqual(flashes.broadcast_field().quarter * CELL * CELL, 640 * 480 / 4)
        with self.assertRaises(ValueError):
            flashes.parse_geometry("custom:0:60")


class Report(unittest.TestCase):
    def test_names_the_scene_that_flashes(self):
        # 10 fps; frames 12 to 27 over the threshold; the scene list puts the cut at
        # 0.5 s of lead-in and 1 s of song: three frames before it (a window reaching
        # back past the cut) do not name the first scene.
        with tempfile.TemporaryDirectory() as work:
            listed = os.path.join(work, "scenes.txt")
            with open(listed, "w") as out:
                out.write("fps\t10\nfirst_playback_frame\t5\nwarm_ups\t-\n"
                          "index\tname\tstart\tposition\tsong_seconds\tlayers\tloader_steps\tcurves\tafterimage_ms\n"
                          "0\tcalm\t0/0\t0\t0.000\tlayer_calm\t-\t-\t-\n"
                          "1\tflashing\t1/0\t64\t1.000\tlayer_flashing,layer_text\t-\t-\t-\n"
                          "2\tend\t2/0\t128\t3.500\t-\t-\t-\t-\n")
            scenes = flashes.read_scenes(listed)
            results = [(8 if 12 <= i <= 27 else 0, (0, 0), 0, None) for i in range(35)]
            lines, failed = flashes.summary(flashes.per_second(results, 10, scenes), 10, GEOMETRY, scenes)
        self.assertTrue(failed)
        self.assertEqual(len(lines), 2, lines)
        self.assertIn("FAILS 1-3 s (1.6 s over the threshold): scene 1 flashing at 1/0 (layer_flashing, layer_text)",
                      lines[1])
        self.assertNotIn("layer_calm", lines[1])


class ThroughFfmpeg(unittest.TestCase):
    def test_video_verdict_and_report(self):
        with tempfile.TemporaryDirectory() as work:
            for hz, code in ((5, 1), (2, 0)):
                video = os.path.join(work, f"flash{hz}.mp4")
                encoder = subprocess.Popen(
                    ["ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", f"{W}x{H}",
                     "-r", str(FPS), "-i", "-", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                     video], stdin=subprocess.PIPE)
                for i in range(3 * FPS):
                    on = int(i * 2 * hz / FPS) % 2 == 0
                    encoder.stdin.write(bytes([255 if on else 0]) * (W * H * 3))
                encoder.stdin.close()
                self.assertEqual(encoder.wait(), 0)
                report = os.path.join(work, f"report{hz}.txt")
                run = subprocess.run([sys.executable, flashes.__file__, video, "--report", report],
                                     capture_output=True, text=True)
                self.assertEqual(run.returncode, code, run.stdout + run.stderr)
                with open(report) as text:
                    table = text.read().splitlines()
                seconds = [line for line in table if line[:6].strip().isdigit()]
                self.assertEqual(len(seconds), 3)
                if code:
                    self.assertIn("FAILS 0-3 s", run.stdout)
                    self.assertIn("up to 5.0 general", run.stdout)


if __name__ == "__main__":
    unittest.main(verbosity=2)
