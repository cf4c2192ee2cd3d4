#!/usr/bin/python3
"""Liveness of a headless capture: how much of the picture changes every half second.

Stand in for the encoder, so that the frames are measured losslessly:

    mkdir -p /tmp/tap && ln -sf "$PWD/tools/liveness.py" /tmp/tap/ffmpeg
    LIVENESS_OUT=changes.txt PATH=/tmp/tap:$PATH ./build/xmasdemo --capture x.mp4 --name-seed 1

Called as `ffmpeg` with the picture pipe (rawvideo on pipe:0), it reads every frame
and writes to LIVENESS_OUT one line per frame: its index and the percentage of pixels
whose largest colour change against the frame LAG frames earlier (LIVENESS_LAG, 30:
half a second at 60 fps) is LEVELS or more (8). Every other call (the sound mux)
writes an empty output and succeeds, so the capture ends normally.

Then name the scenes and check them:

    /usr/bin/python3 tools/liveness.py report changes.txt --scenes bench.txt --check 4,6

--scenes is the table `xmasdemo --bench` prints (its frame counts place each scene;
--lead-in-frames are the frames before the first: at 60 fps 407 in the default show,
76 of loading, 301 of the warning card and 30 of pause, and 106 in the calmer show,
which has no card; `xmasdemo --list-scenes [--gentle]` prints it as first_playback_frame).
A pair counts for a scene when both frames lie in it. Prints each checked scene's
pair count, the pairs below --percent (2) and the worst pair; exits 1 when any pair
of a checked scene is below it.
"""
import argparse
import os
import sys

LEVELS = 8


def stand_in(args):
    out = args[-1]
    if "rawvideo" in args and "pipe:0" in args:
        import numpy as np
        w, h = map(int, args[args.index("-s") + 1].split("x"))
        lag = int(os.environ.get("LIVENESS_LAG", "30"))
        size = w * h * 3
        ring = []
        with open(os.environ.get("LIVENESS_OUT", "liveness.txt"), "w") as report:
            index = 0
            while True:
                buf = sys.stdin.buffer.read(size)
                if len(buf) < size:
                    break
                frame = np.frombuffer(buf, np.uint8).reshape(h, w, 3).astype(np.int16)
                ring.append(frame)
                if len(ring) > lag:
                    before = ring.pop(0)
                    changed = (np.abs(frame - before).max(axis=2) >= LEVELS).mean() * 100.0
                    report.write("%d %.4f\n" % (index, changed))
                index += 1
    open(out, "wb").close()
    return 0


def read_scenes(path, lead_in_frames):
    """(scene number, first frame, end frame, label) from the `--bench` table."""
    scenes, frame = [], lead_in_frames
    with open(path) as text:
        for line in text:
            parts = line.split()
            if len(parts) >= 6 and parts[0].isdigit() and "/" in parts[1]:
                count = int(parts[2])
                scenes.append((int(parts[0]), frame, frame + count, f"{parts[1]} {' '.join(parts[6:])}"))
                frame += count
    return scenes


def report(argv):
    parser = argparse.ArgumentParser(prog="liveness.py report")
    parser.add_argument("changes", help="the file the stand-in wrote")
    parser.add_argument("--scenes", required=True, help="`xmasdemo --bench` output")
    parser.add_argument("--check", required=True, help="comma-separated scene numbers")
    parser.add_argument("--lead-in-frames", type=int, default=407)
    parser.add_argument("--lag", type=int, default=30, help="frames between the two of a pair")
    parser.add_argument("--percent", type=float, default=2.0)
    args = parser.parse_args(argv)
    changes = {}
    with open(args.changes) as text:
        for line in text:
            i, p = line.split()
            changes[int(i)] = float(p)
    wanted = {int(s) for s in args.check.split(",")}
    failed = False
    for number, first, end, label in read_scenes(args.scenes, args.lead_in_frames):
        if number not in wanted:
            continue
        pairs = [(i, changes[i]) for i in range(first + args.lag, end) if i in changes]
        if not pairs:
            print(f"scene {number} ({label}): no pairs")
            failed = True
            continue
        low = [(i, p) for i, p in pairs if p < args.percent]
        worst = min(pairs, key=lambda x: x[1])
        print(f"scene {number} ({label}), frames {first}-{end - 1}: {len(pairs)} pairs, {len(low)} below "
              f"{args.percent:g} %; worst {worst[1]:.2f} % (frame {worst[0] - args.lag} against "
              f"{worst[0]}, {(worst[0] - args.lag - first) / 60.0:.2f} s into the scene at 60 fps)")
        for i, p in low[:20]:
            print(f"  frame {i - args.lag} -> {i}: {p:.2f} %")
        failed = failed or bool(low)
    return 1 if failed else 0


def main():
    if os.path.basename(sys.argv[0]) == "ffmpeg":
        return stand_in(sys.argv[1:])
    if len(sys.argv) > 1 and sys.argv[1] == "report":
        return report(sys.argv[2:])
    print(__doc__.strip(), file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
