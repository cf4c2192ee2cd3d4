#!/usr/bin/python3
"""Photosensitivity check of a video: general and red flashes against the three-flash
threshold, measured the way broadcast and game certification measures them.

    /usr/bin/python3 tools/flash/flashes.py VIDEO [--report FILE] [--scenes SCENES.txt]
        [--field-px N]

Prints a summary (every span of seconds over the threshold, how long and by how much)
and, with --report, a table with one line per second of the video: the worst flash
count of a 10-degree field in the one-second windows centred in that second, and
where.
--scenes names each span by the scene it falls in, from the timeline that
`xmasdemo --list-scenes` prints: a scene starts at the capture's first playback
frame plus the seconds of song at which its start is reached.
Exits 0 when the video stays below the threshold everywhere, 1 when it does not,
2 on a usage or decoding error.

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
- Flashes count over an area only when they happen together: a cell's transition
  counts when, within 1/30 s of it (2 frames at 60 fps, one frame of the 30 fps
  video that broadcast checks read), at least a quarter of some 10-degree field
  holding the cell makes a transition the same way. A coarse pattern flashing in
  opposite phases counts in full (each phase is a quarter or more); an object moving
  across the picture darkens the picture ahead of it and brightens it behind, and
  neither edge sweeps a quarter of a field in that time unless it moves very fast;
  a line of scrolling text changes too little of any field at one time.
- A cell fails a one-second window when more than three flashes (more than six
  counted transitions) fall in it. A moment fails when the failing cells cover at
  least a quarter of some 10-degree field. The flash count reported for a moment is
  the highest count that a quarter of some field reaches.

Viewing geometry: the 640 x 480 picture shown full screen at the full height of a
24-inch 16:9 desktop monitor (29.9 cm tall) seen from 60 cm: one picture pixel is
0.62 mm or 0.060 degrees, and a 10-degree field is a circle 10.5 cm or 168 pixels
across. It is taken as the square of the same area, 148 x 148 picture pixels (37 x 37
cells), and a quarter of it is 342 cells (5 476 pixels, 1.8 % of the picture). The
usual web estimate (a third of the screen's width and height, 213 x 160 pixels here)
is larger and so more lenient; a bigger monitor or a closer seat makes the field
smaller, and --field-px checks such a set-up.
"""
import argparse
import os
import subprocess
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import scene_list  # noqa: E402

GRID_W, GRID_H = 160, 120          # analysis cells
SOURCE_W = 640                     # picture pixels across
LUMINANCE_STEP = 0.1               # a general transition: at least this change
DARKER_BELOW = 0.8                 # ... with the darker state below this
CHROMA_STEP = 0.2                  # a red transition: more than this u'v' distance
RED_RATIO = 0.8                    # saturated red: R / (R + G + B) at least this
RED_EXCESS = 20.0 / 320.0          # ... and R - G - B above this (linear, 0..1)
MAX_FLASHES = 3                    # allowed flashes in any one second
CONCURRENT_FRAMES = 2              # transitions within 2 frames of 60 fps (1/30 s) happen at once
WHITE_UV = (0.1978, 0.4683)        # D65


def srgb_to_linear_table():
    c = np.arange(256) / 255.0
    return np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4).astype(np.float32)


LINEAR = srgb_to_linear_table()


class Geometry:
    """Field of view in analysis cells."""

    def __init__(self, field_px=148, grid_w=GRID_W, grid_h=GRID_H):
        self.grid_w, self.grid_h = grid_w, grid_h
        cell_px = SOURCE_W / grid_w
        self.field = max(1, int(round(field_px / cell_px)))
        self.quarter = self.field * self.field / 4.0   # cells that must flash
        self.cell_px = cell_px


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


def field_reaches(count, k, geometry):
    """Top-left cell of a field in which at least a quarter of the cells have count >= k,
    or None."""
    mask = count >= k
    if np.count_nonzero(mask) < geometry.quarter:
        return None
    sums = box_sums(mask, *field_size(count.shape, geometry))
    best = np.unravel_index(np.argmax(sums), sums.shape)
    return (int(best[1]), int(best[0])) if sums[best] >= geometry.quarter else None


def worst_field(count, geometry):
    """Highest transition count k that a quarter of some field reaches, and where
    (top-left cell); (0, None) when no field has a quarter of its cells changing."""
    lo, hi, where = 0, int(count.max()), None
    while lo < hi:                    # the property is monotone in k
        mid = (lo + hi + 1) // 2
        at = field_reaches(count, mid, geometry)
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


def field_size(shape, geometry):
    return min(geometry.field, shape[0]), min(geometry.field, shape[1])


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
    a quarter of some 10-degree field that holds the cell changes too. A flash over an
    area passes this; a small object moving across a still picture, or a line of text
    scrolling by, changes too little of any field at one time."""

    def __init__(self, shape, frames, geometry):
        self.shape = shape
        self.frames = frames
        self.fh, self.fw = field_size(shape, geometry)
        self.quarter = geometry.quarter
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
    """One kind of flash: transitions in both directions, kept when concurrent, counted
    per cell over the last second."""

    def __init__(self, shape, fps, geometry):
        span = max(1, int(round(CONCURRENT_FRAMES * fps / 60.0)))
        self.up, self.down = Concurrency(shape, span, geometry), Concurrency(shape, span, geometry)
        self.window = Window(shape, fps)

    def push(self, rising, falling):
        self.window.push(self.up.push(rising) | self.down.push(falling))
        return self.window.count


def analyse(frames, fps, geometry):
    """frames: iterable of (h, w, 3) uint8 sRGB pictures on the analysis grid.
    Returns one record per frame: (general transitions, where, red transitions, where),
    each the worst that a quarter of some field reaches in the second ending there
    (counting only concurrent transitions, judged CONCURRENT_FRAMES - 1 frames late)."""
    results = []
    general = red = None
    for picture in frames:
        rgb = LINEAR[picture]
        y = rgb @ np.array([0.2126, 0.7152, 0.0722], np.float32)
        if general is None:
            general, red = Transitions(y.shape), RedTransitions()
            count_g, count_r = Counter(y.shape, fps, geometry), Counter(y.shape, fps, geometry)
        g, g_at = worst_field(count_g.push(*general.luminance(y)), geometry)
        r, r_at = worst_field(count_r.push(*red.colour(rgb)), geometry)
        results.append((g, g_at, r, r_at))
    return results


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


def place(at, geometry):
    if at is None:
        return "-"
    x, y = at
    return f"x {x * geometry.cell_px:.0f} y {y * geometry.cell_px:.0f}"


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


def summary(rows, fps, geometry, scenes):
    lines = [f"flash check: 10-degree field {geometry.field} x {geometry.field} cells "
             f"({geometry.field * geometry.cell_px:.0f} x {geometry.field * geometry.cell_px:.0f} picture pixels), "
             f"a quarter of it {geometry.quarter:.0f} cells; at most {MAX_FLASHES} flashes in any second"]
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
        lines.append(f"FAILS {span[0][0]}-{span[-1][0] + 1} s ({frames / fps:.1f} s over the threshold)"
                     f"{': ' + where if where else ''}: up to {g / 2:.1f} general and {r / 2:.1f} red "
                     f"flashes a second (limit {MAX_FLASHES}), worst at {worst[0]} s, {kind}, field at "
                     f"{place(at, geometry)}")
    if not found:
        worst = max(rows, key=lambda row: max(row[1], row[3])) if rows else None
        peak = f"; worst {max(worst[1], worst[3]) / 2:.1f} flashes a second at {worst[0]} s" if worst else ""
        lines.append(f"passes: no second over the threshold{peak}")
    return lines, bool(found)


def main(argv):
    parser = argparse.ArgumentParser(description="Flash check of a video (general and red flashes).")
    parser.add_argument("video")
    parser.add_argument("--report", help="write the per-second table to this file")
    parser.add_argument("--scenes", help="`xmasdemo --list-scenes` output, to name the scenes")
    parser.add_argument("--field-px", type=int, default=148,
                        help="side of the 10-degree field in picture pixels (default 148)")
    args = parser.parse_args(argv)
    geometry = Geometry(args.field_px)
    try:
        fps = video_fps(args.video)
        results = analyse(decode(args.video), fps, geometry)
    except (RuntimeError, subprocess.CalledProcessError, ValueError) as error:
        print(f"flashes.py: {error}", file=sys.stderr)
        return 2
    if not results:
        print(f"flashes.py: {args.video} has no frames", file=sys.stderr)
        return 2
    scenes = read_scenes(args.scenes) if args.scenes else None
    rows = per_second(centred(results, fps), fps, scenes)
    lines, failed = summary(rows, fps, geometry, scenes)
    print("\n".join(lines))
    if args.report:
        with open(args.report, "w") as out:
            out.write("\n".join(lines) + "\n\n")
            out.write("second  general flashes  where                red flashes  where                "
                      "failing frames  scene\n")
            for s, g, g_at, r, r_at, failing, _ in rows:
                scene = scene_at(scenes, s + 0.5) if scenes else ""
                out.write(f"{s:6d}  {g / 2:15.1f}  {place(g_at, geometry):19s}  {r / 2:11.1f}  "
                          f"{place(r_at, geometry):19s}  {failing:14d}  {scene}\n")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
