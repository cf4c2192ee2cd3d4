#!/usr/bin/python3
"""Photosensitivity check of a video: general and red flashes against the three-flash
threshold, under every common viewing geometry and two readings of "at the same time".

    /usr/bin/python3 tools/flash/flashes.py VIDEO [--report FILE] [--scenes SCENES.txt]
        [--geometry NAME ...] [--field-px N] [--reading NAME ...]

Prints one line per check (a field of one geometry under one reading) that passes,
and one per span of seconds over the threshold of a check that fails, with its
scene, how long and how many flashes a second; with --report, also a table with
one line per second of the video: the worst flash count of every check in the
one-second windows centred in that second.
--scenes names each span by the scene it falls in, from the timeline that
`xmasdemo --list-scenes` prints (with --gentle for the calmer show, whose capture has
no warning card): a scene starts at the capture's first playback frame plus the
seconds of song at which its start is reached.
Exits 0 when the video stays below the threshold in every check, 1 when it does
not, 2 on a usage or decoding error.

What is measured
- The picture is averaged to a grid of 160 x 120 cells (4 x 4 pixels of the
  640 x 480 picture each) by ffmpeg, then each cell's colour is turned into linear
  light and relative luminance.
- General flash: a transition is a change of relative luminance of at least 0.1
  between a peak and a valley of the cell's luminance over time, where the darker of
  the two is below 0.8; a flash is a pair of opposing transitions.
- Red flash: a transition is a change of more than 0.2 in CIE 1976 u'v' chromaticity
  to or from a saturated red (linear R / (R + G + B) >= 0.8 with red excess
  R - G - B above 20/320, i.e. a red bright enough to be seen; near-black has the
  white point's chromaticity).
- A cell fails a one-second window when more than three flashes (more than six
  counted transitions) fall in it. A moment fails when the failing cells cover at
  least a quarter of some field. The flash count reported for a moment is the
  highest count that a quarter of some field reaches.

Which transitions count (--reading; both by default)
- concurrency: a cell's transition counts only when, within 1/30 s of it (2 frames
  at 60 fps), at least a quarter of some field holding the cell makes a transition
  the same way. A coarse pattern flashing in opposite phases counts in full; an
  object moving across the picture, or a line of scrolling text, changes too little
  of any field at one time. It undercounts patterns that move on in steps smaller
  than a quarter of a field (bars lit in turn, rings sweeping outwards).
- per-pixel: every transition of every cell counts: the cells that flash more than
  three times in the same second fail wherever they cover a quarter of a field,
  whether they flashed together or one after the other.

Fields (--geometry; all by default), each checked as the 10 x 7.5-degree rectangle
(the 4:3 field of the web guidance) and as the 10-degree square:
- wcag: the web guidance's estimate, 341 x 256 pixels of a 1024 x 768 screen,
  scaled to this picture: 213 x 160 picture pixels (square 213 x 213).
- 16x9: the picture full screen at the full height of a 24-inch 16:9 monitor
  (29.9 cm tall) seen from 60 cm: one picture pixel is 0.062 cm, 10 degrees
  (10.5 cm) are 169 pixels and 7.5 degrees 126.
- 16x10: the same on a 24-inch 16:10 monitor (32.3 cm tall): 156 x 117 pixels.
- custom:HEIGHT_CM:DISTANCE_CM: the picture at the full height of a screen HEIGHT_CM
  tall seen from DISTANCE_CM; --field-px N gives the 10-degree width in picture
  pixels directly.
Besides the fields, the broadcast rule: flashes fail when the cells that flash (as
above) cover a quarter of the whole screen at once, however far it is seen from.
"""
import argparse
import os
import subprocess
import sys

import numpy as np

import math

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import scene_list  # noqa: E402

GRID_W, GRID_H = 160, 120          # analysis cells
SOURCE_W, SOURCE_H = 640, 480      # picture pixels
LUMINANCE_STEP = 0.1               # a general transition: at least this change
DARKER_BELOW = 0.8                 # ... with the darker state below this
CHROMA_STEP = 0.2                  # a red transition: more than this u'v' distance
RED_RATIO = 0.8                    # saturated red: R / (R + G + B) at least this
RED_EXCESS = 20.0 / 320.0          # ... and R - G - B above this (linear, 0..1)
MAX_FLASHES = 3                    # allowed flashes in any one second
FIELD_FRACTION = 0.25              # of a field: flashing over this much of it fails
BROADCAST_FRACTION = 0.25          # of the whole screen, at any distance
CONCURRENT_FRAMES = 2              # transitions within 2 frames of 60 fps (1/30 s) happen at once
WHITE_UV = (0.1978, 0.4683)        # D65


def srgb_to_linear_table():
    c = np.arange(256) / 255.0
    return np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4).astype(np.float32)


LINEAR = srgb_to_linear_table()


def screen_field(height_cm, distance_cm):
    """Picture pixels of 10 and 7.5 degrees with the picture at the full height of a
    screen height_cm tall seen from distance_cm."""
    per_cm = SOURCE_H / height_cm
    return tuple(2 * distance_cm * math.tan(math.radians(deg / 2)) * per_cm for deg in (10.0, 7.5))


def diagonal_height_cm(inches, w, h):
    return inches * 2.54 * h / math.hypot(w, h)


# name: (what it is, 10 degrees and 7.5 degrees in picture pixels)
GEOMETRIES = {
    "wcag": ("341 x 256 of 1024 x 768, scaled", 341 * SOURCE_W / 1024, 256 * SOURCE_H / 768),
    "16x9": ("24-inch 16:9 monitor at 60 cm", *screen_field(diagonal_height_cm(24, 16, 9), 60)),
    "16x10": ("24-inch 16:10 monitor at 60 cm", *screen_field(diagonal_height_cm(24, 16, 10), 60)),
}
READINGS = ("concurrency", "per-pixel")


class Field:
    """An area that fails when a share of it flashes: a 10-degree field, or the whole
    screen for the broadcast rule, in analysis cells."""

    def __init__(self, name, w_px, h_px, fraction=FIELD_FRACTION, grid_w=GRID_W, grid_h=GRID_H):
        self.name = name
        self.cell_px = SOURCE_W / grid_w
        self.w = min(grid_w, max(1, int(round(w_px / self.cell_px))))
        self.h = min(grid_h, max(1, int(round(h_px / self.cell_px))))
        self.fraction = fraction
        self.quarter = fraction * self.w * self.h   # cells that must flash

    def describe(self):
        return (f"{self.w * self.cell_px:.0f} x {self.h * self.cell_px:.0f} picture pixels, "
                f"{self.fraction:.0%} of it {self.quarter * self.cell_px ** 2:.0f} pixels")


def geometry_fields(name, degrees10, degrees7_5):
    """The 10 x 7.5-degree rectangle and the 10-degree square of one geometry."""
    return [Field(f"{name} rectangle", degrees10, degrees7_5), Field(f"{name} square", degrees10, degrees10)]


def broadcast_field():
    return Field("broadcast", SOURCE_W, SOURCE_H, BROADCAST_FRACTION)


def parse_geometry(text):
    """(name, 10 degrees, 7.5 degrees in pixels) of a --geometry argument."""
    if text in GEOMETRIES:
        return (text,) + GEOMETRIES[text][1:]
    parts = text.split(":")
    if len(parts) == 3 and parts[0] == "custom":
        height, distance = float(parts[1]), float(parts[2])
        if height > 0 and distance > 0:
            return (text,) + screen_field(height, distance)
    raise ValueError(f"unknown geometry {text!r} (wcag, 16x9, 16x10 or custom:HEIGHT_CM:DISTANCE_CM)")


class Transitions:
    """Per-cell transition detectors for one kind of flash (state between frames)."""

    def __init__(self, shape):
        self.direction = np.zeros(shape, np.int8)      # +1 last rose, -1 last fell, 0 none yet
        self.extreme = np.zeros(shape, np.float32)     # peak (rising) or valley (falling) since
        self.low = np.full(shape, np.inf, np.float32)  # before the first transition: range seen
        self.high = np.full(shape, -np.inf, np.float32)

    def luminance(self, y):
        """Returns the cells that complete a rising and a falling general transition
        with luminance y (two masks)."""
        d = self.direction
        self.low = np.where(d == 0, np.minimum(self.low, y), self.low)
        self.high = np.where(d == 0, np.maximum(self.high, y), self.high)
        self.extreme = np.where(d > 0, np.maximum(self.extreme, y), self.extreme)
        self.extreme = np.where(d < 0, np.minimum(self.extreme, y), self.extreme)
        start_rise = (d == 0) & (y - self.low >= LUMINANCE_STEP) & (self.low < DARKER_BELOW)
        start_fall = (d == 0) & (self.high - y >= LUMINANCE_STEP) & (y < DARKER_BELOW) & ~start_rise
        fall = (d > 0) & (self.extreme - y >= LUMINANCE_STEP) & (y < DARKER_BELOW)
        rise = (d < 0) & (y - self.extreme >= LUMINANCE_STEP) & (self.extreme < DARKER_BELOW)
        rising, falling = start_rise | rise, start_fall | fall
        self.direction = np.where(rising, 1, np.where(falling, -1, d)).astype(np.int8)
        self.extreme = np.where(rising | falling, y, self.extreme)
        return rising, falling


class RedTransitions:
    """Per-cell red transitions: chromaticity jumps to or from a saturated red."""

    def __init__(self):
        self.ref_uv = None
        self.ref_red = None

    def colour(self, rgb):
        """rgb: linear light, (h, w, 3). Returns the cells completing a red transition
        to a saturated red and from one (two masks)."""
        r, g, b = rgb[..., 0], rgb[..., 1], rgb[..., 2]
        total = r + g + b
        red = (r >= RED_RATIO * total) & (r - g - b > RED_EXCESS)
        x = 0.4124 * r + 0.3576 * g + 0.1805 * b
        y = 0.2126 * r + 0.7152 * g + 0.0722 * b
        z = 0.0193 * r + 0.1192 * g + 0.9505 * b
        den = x + 15 * y + 3 * z
        dark = den < 1e-4
        safe = np.where(dark, 1.0, den)
        u = np.where(dark, WHITE_UV[0], 4 * x / safe)
        v = np.where(dark, WHITE_UV[1], 9 * y / safe)
        if self.ref_uv is None:
            self.ref_uv, self.ref_red = (u, v), red
            return np.zeros(red.shape, bool), np.zeros(red.shape, bool)
        dist = np.hypot(u - self.ref_uv[0], v - self.ref_uv[1])
        hit = (dist > CHROMA_STEP) & (red | self.ref_red)
        self.ref_uv = (np.where(hit, u, self.ref_uv[0]), np.where(hit, v, self.ref_uv[1]))
        self.ref_red = np.where(hit, red, self.ref_red)
        return hit & red, hit & ~red


class Window:
    """Transitions per cell in the last second (a ring of per-frame masks)."""

    def __init__(self, shape, frames):
        self.masks = np.zeros((frames,) + shape, np.uint8)
        self.count = np.zeros(shape, np.int16)
        self.index = 0

    def push(self, mask):
        self.count -= self.masks[self.index]
        self.masks[self.index] = mask
        self.count += self.masks[self.index]
        self.index = (self.index + 1) % len(self.masks)


def field_reaches(count, k, field):
    """Top-left cell of a field in which at least a quarter of the cells have count >= k,
    or None."""
    mask = count >= k
    if np.count_nonzero(mask) < field.quarter:
        return None
    sums = box_sums(mask, *field_size(count.shape, field))
    best = np.unravel_index(np.argmax(sums), sums.shape)
    return (int(best[1]), int(best[0])) if sums[best] >= field.quarter else None


def worst_field(count, field):
    """Highest transition count k that a quarter of some field reaches, and where
    (top-left cell); (0, None) when no field has a quarter of its cells changing."""
    lo, hi, where = 0, int(count.max()), None
    while lo < hi:                    # the property is monotone in k
        mid = (lo + hi + 1) // 2
        at = field_reaches(count, mid, field)
        if at is not None:
            lo, where = mid, at
        else:
            hi = mid - 1
    return lo, where


def box_sums(mask, fh, fw):
    """Sum of mask over every fh x fw box, indexed by the box's top-left cell."""
    s = np.zeros((mask.shape[0] + 1, mask.shape[1] + 1), np.int32)
    s[1:, 1:] = mask.cumsum(0, dtype=np.int32).cumsum(1)
    return s[fh:, fw:] - s[:-fh, fw:] - s[fh:, :-fw] + s[:-fh, :-fw]


def field_size(shape, field):
    return min(field.h, shape[0]), min(field.w, shape[1])


def cells_of_fields(fields, shape, fh, fw):
    """Cells that lie in at least one marked field (fields: a mask by top-left cell)."""
    h, w = shape
    # Cell (y, x) lies in the fields whose top-left cell is in [y - fh + 1, y] x [x - fw + 1, x].
    marked = np.zeros((h + fh - 1, w + fw - 1), np.int32)
    marked[fh - 1:fh - 1 + fields.shape[0], fw - 1:fw - 1 + fields.shape[1]] = fields
    return box_sums(marked, fh, fw) > 0


class Concurrency:
    """Keeps only the transitions that happen together with others over a quarter of a
    field: a cell's transition counts when, within `frames` frames around it, at least
    a quarter of some field that holds the cell changes too."""

    def __init__(self, shape, frames, field):
        self.shape = shape
        self.frames = frames
        self.fh, self.fw = field_size(shape, field)
        self.quarter = field.quarter
        self.masks, self.covered = [], []   # of the last frames, oldest first

    def push(self, transitions):
        """Takes this frame's transitions; returns those of `frames - 1` frames ago that
        count (none until that many frames have been seen)."""
        self.masks.append(transitions)
        seen = np.logical_or.reduce(self.masks[-self.frames:])
        fields = box_sums(seen, self.fh, self.fw) >= self.quarter
        self.covered.append(cells_of_fields(fields, self.shape, self.fh, self.fw) if fields.any()
                            else np.zeros(self.shape, bool))
        if len(self.masks) < self.frames:
            return np.zeros(self.shape, bool)
        # Every window that holds the oldest frame has been seen: the windows ending at it
        # and at each later frame.
        oldest = self.masks.pop(0) & np.logical_or.reduce(self.covered)
        self.covered.pop(0)
        return oldest


class Counter:
    """One kind of flash under one reading: transitions in both directions (under the
    concurrency reading only those concurrent over a quarter of the field), counted
    per cell over the last second."""

    def __init__(self, shape, fps, field=None):
        span = max(1, int(round(CONCURRENT_FRAMES * fps / 60.0)))
        self.concurrent = field is not None
        if self.concurrent:
            self.up, self.down = Concurrency(shape, span, field), Concurrency(shape, span, field)
        self.window = Window(shape, fps)

    def push(self, rising, falling):
        if self.concurrent:
            self.window.push(self.up.push(rising) | self.down.push(falling))
        else:
            self.window.push(rising | falling)
        return self.window.count


def analyse(frames, fps, fields, readings=READINGS):
    """frames: iterable of (h, w, 3) uint8 sRGB pictures on the analysis grid.
    Returns {(field name, reading): one record per frame}, a record being (general
    transitions, where, red transitions, where), each the worst that a quarter of some
    field reaches in the second ending there (under the concurrency reading judged
    CONCURRENT_FRAMES - 1 frames late)."""
    results = {(f.name, reading): [] for f in fields for reading in readings}
    general = None
    for picture in frames:
        rgb = LINEAR[picture]
        y = rgb @ np.array([0.2126, 0.7152, 0.0722], np.float32)
        if general is None:
            general, red = Transitions(y.shape), RedTransitions()
            counters = {}
            for reading in readings:
                if reading == "per-pixel":   # one count serves every field
                    shared = (Counter(y.shape, fps), Counter(y.shape, fps))
                for f in fields:
                    counters[(f.name, reading)] = (f, shared if reading == "per-pixel" else
                                                   (Counter(y.shape, fps, f), Counter(y.shape, fps, f)))
        g_edges, r_edges = general.luminance(y), red.colour(rgb)
        counted = {}
        for key, (f, pair) in counters.items():
            if id(pair) not in counted:
                counted[id(pair)] = (pair[0].push(*g_edges), pair[1].push(*r_edges))
            count_g, count_r = counted[id(pair)]
            results[key].append(worst_field(count_g, f) + worst_field(count_r, f))
    return results


def analyse_one(frames, fps, field, reading="concurrency"):
    """The records of one field under one reading."""
    return analyse(frames, fps, [field], (reading,))[(field.name, reading)]


def fails(transitions):
    """More than three flashes: a flash is two opposing transitions, so a seventh
    transition in one second starts the fourth flash."""
    return transitions > 2 * MAX_FLASHES


def decode(path, grid_w=GRID_W, grid_h=GRID_H):
    """Yields the video's frames averaged to the analysis grid, through ffmpeg."""
    command = ["ffmpeg", "-v", "error", "-nostdin", "-i", path, "-vf",
               f"scale={grid_w}:{grid_h}:flags=area", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"]
    size = grid_w * grid_h * 3
    with subprocess.Popen(command, stdout=subprocess.PIPE) as child:
        while True:
            data = child.stdout.read(size)
            if len(data) < size:
                break
            yield np.frombuffer(data, np.uint8).reshape(grid_h, grid_w, 3)
        child.stdout.close()
        if child.wait() != 0:
            raise RuntimeError(f"ffmpeg could not decode {path}")


def video_fps(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                          "stream=r_frame_rate", "-of", "csv=p=0", path],
                         capture_output=True, text=True, check=True).stdout.strip()
    num, _, den = out.partition("/")
    return int(round(float(num) / float(den or 1)))


def read_scenes(path):
    """(start second of the video, label) per scene from the timeline that
    `xmasdemo --list-scenes` prints."""
    with open(path) as text:
        show = scene_list.parse(text.read())
    lead_in = show.first_playback_frame / show.fps
    return [(0.0, "loading")] + [
        (lead_in + s.song_seconds, f"scene {s.index} {s.name} at {s.order}/{s.row} ({', '.join(s.layers)})")
        for s in show.scenes]


def scene_at(scenes, second):
    label = ""
    for start, name in scenes:
        if start <= second + 1e-9:
            label = name
    return label


def place(at, field):
    if at is None:
        return "-"
    x, y = at
    return f"x {x * field.cell_px:.0f} y {y * field.cell_px:.0f}"


def centred(results, fps):
    """The records re-timed to the middle of their one-second window: record i then
    judges the second from i - fps/2 to i + fps/2, so a span over the threshold lines
    up with the pictures that flash (windows reaching past the end are empty)."""
    half = fps // 2
    return results[half:] + [(0, None, 0, None)] * min(half, len(results))


def per_second(results, fps, scenes=None):
    """Worst record of each second of the video: (second, g, g_at, r, r_at, failing
    frames, {scene: failing frames})."""
    rows = []
    for start in range(0, len(results), fps):
        chunk = results[start:start + fps]
        g = max(chunk, key=lambda rec: rec[0])
        r = max(chunk, key=lambda rec: rec[2])
        failing = [i for i, rec in enumerate(chunk) if fails(rec[0]) or fails(rec[2])]
        by_scene = {}
        for i in failing:
            name = scene_at(scenes, (start + i) / fps) if scenes else ""
            by_scene[name] = by_scene.get(name, 0) + 1
        rows.append((start // fps, g[0], g[1], r[2], r[3], len(failing), by_scene))
    return rows


def spans(rows):
    """Runs of consecutive seconds with failing frames."""
    out, current = [], None
    for row in rows:
        if row[5]:
            if current and current[-1][0] == row[0] - 1:
                current.append(row)
            else:
                current = [row]
                out.append(current)
    return out


def summary(rows, fps, field, scenes, reading="concurrency"):
    """Lines of one check: its name, then a line per failing span or one that says it
    passes; and whether it fails."""
    lines = [f"{field.name} ({field.describe()}), {reading} reading:"]
    found = spans(rows)
    for span in found:
        frames = sum(row[5] for row in span)
        g = max(row[1] for row in span)
        r = max(row[3] for row in span)
        worst = max(span, key=lambda row: max(row[1], row[3]))
        kind = "general" if worst[1] >= worst[3] else "red"
        at = worst[2] if kind == "general" else worst[4]
        # Scenes with at least half a second over the threshold (a window that ends
        # just past a cut still holds flashes from before it).
        frames_in = {}
        for row in span:
            for name, count in row[6].items():
                frames_in[name] = frames_in.get(name, 0) + count
        where = "; ".join(name for name, count in frames_in.items() if name and count >= fps // 2)
        lines.append(f"  FAILS {span[0][0]}-{span[-1][0] + 1} s ({frames / fps:.1f} s over the threshold)"
                     f"{': ' + where if where else ''}: up to {g / 2:.1f} general and {r / 2:.1f} red "
                     f"flashes a second (limit {MAX_FLASHES}), worst at {worst[0]} s, {kind}, field at "
                     f"{place(at, field)}")
    if not found:
        worst = max(rows, key=lambda row: max(row[1], row[3])) if rows else None
        peak = f"; worst {max(worst[1], worst[3]) / 2:.1f} flashes a second at {worst[0]} s" if worst else ""
        lines.append(f"  passes: no second over the threshold{peak}")
    return lines, bool(found)


def chosen_fields(geometries, field_px):
    fields = []
    for text in geometries or ([] if field_px else list(GEOMETRIES)):
        fields += geometry_fields(*parse_geometry(text))
    if field_px:
        fields += geometry_fields(f"{field_px}-pixel field", field_px, field_px * 0.75)
    return fields + [broadcast_field()]


def main(argv):
    parser = argparse.ArgumentParser(description="Flash check of a video (general and red flashes).")
    parser.add_argument("video")
    parser.add_argument("--report", help="write the per-second table to this file")
    parser.add_argument("--scenes", help="`xmasdemo --list-scenes` output, to name the scenes")
    parser.add_argument("--geometry", action="append",
                        help="wcag, 16x9, 16x10 or custom:HEIGHT_CM:DISTANCE_CM (repeatable; default: the three named)")
    parser.add_argument("--field-px", type=int, help="a field 10 degrees wide in picture pixels, checked too")
    parser.add_argument("--reading", action="append", choices=READINGS,
                        help="concurrency or per-pixel (repeatable; default both)")
    args = parser.parse_args(argv)
    try:
        fields = chosen_fields(args.geometry, args.field_px)
        readings = tuple(args.reading or READINGS)
        fps = video_fps(args.video)
        results = analyse(decode(args.video), fps, fields, readings)
    except (RuntimeError, subprocess.CalledProcessError, ValueError) as error:
        print(f"flashes.py: {error}", file=sys.stderr)
        return 2
    if not next(iter(results.values())):
        print(f"flashes.py: {args.video} has no frames", file=sys.stderr)
        return 2
    scenes = read_scenes(args.scenes) if args.scenes else None
    lines = [f"flash check: at most {MAX_FLASHES} flashes in any second over {FIELD_FRACTION:.0%} of a field "
             f"(broadcast: {BROADCAST_FRACTION:.0%} of the screen)"]
    failed, tables = False, []
    for f in fields:
        for reading in readings:
            rows = per_second(centred(results[(f.name, reading)], fps), fps, scenes)
            check, bad = summary(rows, fps, f, scenes, reading)
            lines += check
            failed |= bad
            tables.append((f"{f.name} {reading}", rows))
    lines.append("FAILS" if failed else "passes every check")
    print("\n".join(lines))
    if args.report:
        with open(args.report, "w") as out:
            out.write("\n".join(lines) + "\n\n")
            out.write("worst flashes a second (general or red) by check:\n")
            for i, (name, _) in enumerate(tables):
                out.write(f"  [{i}] {name}\n")
            out.write("second" + "".join(f"  [{i:d}]".rjust(7) for i in range(len(tables))) + "  scene\n")
            for k, row in enumerate(tables[0][1]):
                worst = [max(rows[k][1], rows[k][3]) / 2 for _, rows in tables]
                scene = scene_at(scenes, row[0] + 0.5) if scenes else ""
                out.write(f"{row[0]:6d}" + "".join(f"{w:7.1f}" for w in worst) + f"  {scene}\n")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
