"""Times the whole xmrender process against Debian's XM players rendering the same modules
to 16-bit stereo 44.1 kHz WAV files, side by side in one run, and prints each player's time
divided by xmrender's (above 1: xmrender is faster; the target is at least 1.5 against xmp).
A player that is not installed is skipped.

    /usr/bin/python3 bench/xmrender_vs_players.py [--build DIR] [--runs N] [MORE.xm ...]

Modules: the soundtrack, the synthetic demo piece at 4, 8 and 12 channels (written by
DIR/music/make_demo_xm) and any given. Each module is rendered N times (default 9) by every
tool in turn; the shortest wall time and the shortest CPU time (user + system) of each tool
count, which keeps out most of the noise of a shared machine. Peers run as black boxes:
    xmp -q --nocmd -f 44100 -b 16 -i linear -o OUT.wav MODULE
    openmpt123 -q --batch --samplerate 44100 --no-float --force -o OUT.wav MODULE
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

PEERS = {
    "xmp": lambda module, out: ["xmp", "-q", "--nocmd", "-f", "44100", "-b", "16", "-i", "linear", "-o", out,
                                module],
    "openmpt123": lambda module, out: ["openmpt123", "-q", "--batch", "--samplerate", "44100", "--no-float",
                                       "--force", "-o", out, module],
}


def run(command):
    """(wall seconds, CPU seconds) of one process; fails loudly when the process fails."""
    start = time.perf_counter()
    proc = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    err = proc.stderr.read().decode(errors="replace").strip()
    proc.stderr.close()
    if proc.returncode != 0:
        sys.exit(f"{' '.join(command)} failed ({proc.returncode}): {err}")
    return wall, usage.ru_utime + usage.ru_stime


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--runs", type=int, default=9)
    ap.add_argument("modules", nargs="*")
    args = ap.parse_args()
    xmrender = os.path.join(args.build, "xmrender")
    make_demo = os.path.join(args.build, "music", "make_demo_xm")
    for tool in (xmrender, make_demo):
        if not os.access(tool, os.X_OK):
            sys.exit(f"{tool} is missing: build first (cmake --build {args.build})")

    peers = [p for p in PEERS if shutil.which(p)]
    for p in PEERS:
        if p not in peers:
            print(f"{p} is not installed: skipped (apt-get install {p})")
    with tempfile.TemporaryDirectory() as work:
        modules = [os.path.join(ROOT, "assets", "music", "soundtrack.xm")]
        for channels in (4, 8, 12):
            path = os.path.join(work, f"demo{channels}.xm")
            subprocess.run([make_demo, path, str(channels)], check=True)
            modules.append(path)
        modules += args.modules

        tools = {"xmrender": lambda module, out: [xmrender, module, out]}
        tools.update({p: PEERS[p] for p in peers})
        head = f"{'module':16s} {'audio s':>8s} {'xmrender wall/cpu s':>20s}"
        for p in peers:
            head += f" {p + ' wall/cpu s':>22s} {'ratio wall/cpu':>15s}"
        print(head)
        totals = {p: [0.0, 0.0] for p in tools}
        for module in modules:
            best = {t: [float("inf"), float("inf")] for t in tools}
            for _ in range(args.runs):
                for name, command in tools.items():
                    wall, cpu = run(command(module, os.path.join(work, name + ".wav")))
                    best[name] = [min(best[name][0], wall), min(best[name][1], cpu)]
            seconds = (os.path.getsize(os.path.join(work, "xmrender.wav")) - 44) / 176400
            own = best["xmrender"]
            line = f"{os.path.basename(module):16s} {seconds:8.1f} {own[0]:11.3f} / {own[1]:.3f}"
            for p in peers:
                line += (f" {best[p][0]:13.3f} / {best[p][1]:.3f}"
                         f" {best[p][0] / own[0]:6.2f}x / {best[p][1] / own[1]:.2f}x")
            print(line, flush=True)
            for t in tools:
                totals[t][0] += best[t][0]
                totals[t][1] += best[t][1]
        own = totals["xmrender"]
        line = f"{'all':16s} {'':8s} {own[0]:11.3f} / {own[1]:.3f}"
        for p in peers:
            line += (f" {totals[p][0]:13.3f} / {totals[p][1]:.3f}"
                     f" {totals[p][0] / own[0]:6.2f}x / {totals[p][1] / own[1]:.2f}x")
        print(line)


if __name__ == "__main__":
    main()
