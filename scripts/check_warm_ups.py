#!/usr/bin/python3
"""The loading phase's warm-ups cover the whole show.

    check_warm_ups.py [PROGRAM]

PROGRAM (default build-fixedgl/xmasdemo) must be a build on the GL layer
(-DXMASDEMO_GL=fixedgl, ./scripts/build_fixedgl.sh), whose --bench reports how many
shader programs the layer had made when the loading phase ended and when the show
ended. Runs the whole show headless four times side by side, the default and the
calmer show each with --sprite-buffer on and off, and exits 1 naming every run in
which playback made a program the warm-ups had not (a first frame that would
compile state while the show plays).
"""
import re
import subprocess
import sys

RUNS = [[], ["--gentle"]]
SPRITE_BUFFER = ["on", "off"]
LINE = re.compile(r"^shader programs (\d+) after the loading phase, (\d+) at the end$", re.M)


def main(argv):
    program = argv[0] if argv else "build-fixedgl/xmasdemo"
    runs = [(extra + ["--sprite-buffer", buffer],
             subprocess.Popen([program, "--bench", "--sprite-buffer", buffer] + extra,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True))
            for extra in RUNS for buffer in SPRITE_BUFFER]
    failed = False
    for extra, run in runs:
        out, _ = run.communicate()
        name = " ".join(["--bench"] + extra)
        found = LINE.search(out)
        if run.returncode != 0 or not found:
            print(f"check-warm-ups: {name}: no program counts (exit {run.returncode}; a build on the GL layer?)")
            failed = True
            continue
        loading, end = int(found.group(1)), int(found.group(2))
        print(f"{name}: {loading} shader programs after the loading phase, {end} at the end")
        if end != loading:
            made = end - loading
            print(f"check-warm-ups: {name}: playback made {made} program{'s' if made != 1 else ''} "
                  "the warm-ups did not")
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
