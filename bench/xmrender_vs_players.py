"""Compares xmrender with Debian's XM players, xmp and openmpt123, as black boxes: how
closely it plays the per-effect modules, and how fast it renders. A player that is not
installed is skipped (scripts/setup.sh installs both).

    /usr/bin/python3 bench/xmrender_vs_players.py [--build DIR] [--runs N] [--no-speed] [--work DIR] [MORE.xm ...]

Sound. Every per-effect module (written with its control, the same module with its effect
stripped, by DIR/music/make_effect_xms) is rendered by the three players; the measure is the
correlation of two renders' RMS envelopes over 10 ms windows (441 frames), of the mono mix
and of left minus right (the stereo image), over the shorter render's length. A module is
within the spread when xmrender's correlation with each player is at least the xmp-openmpt
correlation minus 0.02, mono and left minus right; its control is outside when the
stripped module's render by xmrender fails that test. Modules the two players disagree
on (their correlation below 0.9) say little either way and are marked so.

Speed. Whole-process wall and CPU times of rendering 16-bit stereo 44.1 kHz WAV files, for
the soundtrack, every per-effect module and any given module, each N times (default 5) by
every tool in turn; the shortest times count, which keeps out most of the noise of a shared
machine. Each player's time divided by xmrender's (above 1: xmrender is faster; the target
is at least 1.5 against xmp, summed over the per-effect modules and the soundtrack).

Peers, with linear interpolation:
    xmp -q --nocmd -f 44100 -b 16 -i linear -o OUT.wav MODULE
    openmpt123 -q --batch --samplerate 44100 --no-float --filter 2 --force -o OUT.wav MODULE
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
import wave

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

PEERS = {
    "xmp": lambda module, out: ["xmp", "-q", "--nocmd", "-f", "44100", "-b", "16", "-i", "linear", "-o", out,
                                module],
    "openmpt123": lambda module, out: ["openmpt123", "-q", "--batch", "--samplerate", "44100", "--no-float",
                                       "--filter", "2", "--force", "-o", out, module],
}
WINDOW = 441        # 10 ms at 44.1 kHz
MARGIN = 0.02       # allowed shortfall below the players' own correlation
AGREE = 0.9         # below this the players disagree on a module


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


def envelopes(path):
    """RMS envelopes over 10 ms windows of the mono mix and of left minus right."""
    import numpy as np
    with wave.open(path) as w:
        if w.getnchannels() != 2 or w.getsampwidth() != 2 or w.getframerate() != 44100:
            sys.exit(f"{path}: not 16-bit stereo at 44.1 kHz")
        data = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64).reshape(-1, 2)
    result = []
    for signal in (data.mean(axis=1), data[:, 0] - data[:, 1]):
        n = len(signal) // WINDOW
        result.append(np.sqrt((signal[:n * WINDOW].reshape(n, WINDOW) ** 2).mean(axis=1)))
    return result


def correlation(a, b):
    import numpy as np
    n = min(len(a), len(b))
    a, b = a[:n], b[:n]
    if n < 2 or a.std() == 0 or b.std() == 0:
        return 1.0 if n >= 2 and a.std() == b.std() == 0 else float("nan")
    return float(np.corrcoef(a, b)[0, 1])


def compare(xmrender, effect_dir, names, peers):
    """Prints the comparison table; returns (modules within the spread, controls outside, count)."""
    if len(peers) < 2:
        print("the comparison needs both xmp and openmpt123: skipped")
        return None
    try:
        import numpy  # noqa: F401
    except ImportError:
        print("the comparison needs numpy (Debian's python3-numpy): skipped")
        return None
    print("Envelope correlation (RMS over 10 ms) with xmp and openmpt123, of xmrender and of its control")
    print(f"{'':30s} {'mono':^29s}   {'left - right':^29s}")
    print(f"{'module':30s} " + " ".join(f"{h:>5s}" for h in ("peers", "xmp", "mpt", "c.xmp", "c.mpt")) + "   "
          + " ".join(f"{h:>5s}" for h in ("peers", "xmp", "mpt", "c.xmp", "c.mpt")) + "  within  control")
    within = outside = 0
    for name in names:
        module = os.path.join(effect_dir, name + ".xm")
        control = os.path.join(effect_dir, name + ".control.xm")
        wav = {tag: os.path.join(effect_dir, f"{name}.{tag}.wav") for tag in ("own", "control", *peers)}
        run([xmrender, module, wav["own"]])
        run([xmrender, control, wav["control"]])
        for p in peers:
            run(PEERS[p](module, wav[p]))
        env = {tag: envelopes(path) for tag, path in wav.items()}
        cells, ok, control_in, agree = [], True, True, True
        for k in (0, 1):
            ref = correlation(env["xmp"][k], env["openmpt123"][k])
            row = [ref] + [correlation(env[tag][k], env[p][k]) for tag in ("own", "control") for p in peers]
            cells.append(row)
            if not all(r >= ref - MARGIN for r in row[1:3]):
                ok = False
            if not all(r >= ref - MARGIN for r in row[3:5]):
                control_in = False
            if not ref >= AGREE:
                agree = False
        within += ok
        outside += not control_in
        note = "" if agree else "  (the players disagree)"
        print(f"{name:30s} " + " ".join(f"{v:5.3f}" for v in cells[0]) + "   "
              + " ".join(f"{v:5.3f}" for v in cells[1])
              + f"  {'yes' if ok else 'NO':6s}  {'outside' if not control_in else 'INSIDE'}{note}", flush=True)
        for path in wav.values():
            os.remove(path)
    print(f"{within} of {len(names)} modules within the players' spread; "
          f"{outside} of {len(names)} controls outside it")
    return within, outside, len(names)


def speed(xmrender, modules, peers, runs, work):
    """Prints the speed table; the total row sums every module given."""
    tools = {"xmrender": lambda module, out: [xmrender, module, out]}
    tools.update({p: PEERS[p] for p in peers})
    head = f"{'module':30s} {'audio s':>8s} {'xmrender wall/cpu s':>20s}"
    for p in peers:
        head += f" {p + ' wall/cpu s':>22s} {'ratio wall/cpu':>15s}"
    print(head)
    totals = {p: [0.0, 0.0] for p in tools}
    for module in modules:
        best = {t: [float("inf"), float("inf")] for t in tools}
        for _ in range(runs):
            for name, command in tools.items():
                wall, cpu = run(command(module, os.path.join(work, name + ".wav")))
                best[name] = [min(best[name][0], wall), min(best[name][1], cpu)]
        seconds = (os.path.getsize(os.path.join(work, "xmrender.wav")) - 44) / 176400
        own = best["xmrender"]
        line = f"{os.path.basename(module)[:30]:30s} {seconds:8.1f} {own[0]:11.3f} / {own[1]:.3f}"
        for p in peers:
            line += (f" {best[p][0]:13.3f} / {best[p][1]:.3f}"
                     f" {best[p][0] / own[0]:6.2f}x / {best[p][1] / own[1]:.2f}x")
        print(line, flush=True)
        for t in tools:
            totals[t][0] += best[t][0]
            totals[t][1] += best[t][1]
    own = totals["xmrender"]
    line = f"{'all':30s} {'':8s} {own[0]:11.3f} / {own[1]:.3f}"
    for p in peers:
        line += (f" {totals[p][0]:13.3f} / {totals[p][1]:.3f}"
                 f" {totals[p][0] / own[0]:6.2f}x / {totals[p][1] / own[1]:.2f}x")
    print(line)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--no-speed", action="store_true", help="only the comparison of the sound")
    ap.add_argument("--work", default="/dev/shm" if os.path.isdir("/dev/shm") else None,
                    help="folder for the renders (default: RAM-backed /dev/shm where there is one, so that "
                         "the flushes of a busy disk, which xmrender waits for and the others do not, do not "
                         "decide a 2-second module's time)")
    ap.add_argument("modules", nargs="*")
    args = ap.parse_args()
    xmrender = os.path.join(args.build, "xmrender")
    make_effects = os.path.join(args.build, "music", "make_effect_xms")
    for tool in (xmrender, make_effects):
        if not os.access(tool, os.X_OK):
            sys.exit(f"{tool} is missing: build first (cmake --build {args.build})")

    peers = [p for p in PEERS if shutil.which(p)]
    for p in PEERS:
        if p not in peers:
            print(f"{p} is not installed: skipped (apt-get install {p})")
    with tempfile.TemporaryDirectory(dir=args.work) as work:
        effect_dir = os.path.join(work, "effects")
        os.mkdir(effect_dir)
        listing = subprocess.run([make_effects, effect_dir], check=True, capture_output=True, text=True).stdout
        names = [line.split("\t")[0] for line in listing.splitlines() if line]
        compare(xmrender, effect_dir, names, peers)
        if not args.no_speed:
            print()
            modules = [os.path.join(ROOT, "assets", "music", "soundtrack.xm")]
            modules += [os.path.join(effect_dir, n + ".xm") for n in names] + args.modules
            speed(xmrender, modules, peers, args.runs, work)


if __name__ == "__main__":
    main()
