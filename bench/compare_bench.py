#!/usr/bin/python3
"""Runs two builds' --bench side by side and prints their per-scene tables together.

    compare_bench.py BEFORE_BIN AFTER_BIN [--runs N] [--cores LIST] [--threads N]

Runs BEFORE and AFTER alternately N times each (default 3), each pinned with
taskset to LIST (default 0,1) and with LP_NUM_THREADS=N (default 2), as a 2-core
machine without a GPU runs the show. Prints, per scene, each build's mean frame
time (the median over the runs, and their spread) and its worst frame (the median
over the runs of each run's worst frame, and the largest), then the whole show's
mean, the loading phase and the peak memory, and the load average before each run.
The machine's other work moves the figures: compare the two builds, not one run.
"""
import os
import re
import statistics
import subprocess
import sys

# index, start, frames, mean, worst, [99.9th percentile: newer builds], cpu, layers
ROW = re.compile(r"^\s*(\d+)\s+(\d+/\d+)\s+(\d+)\s+([\d.]+)\s+([\d.]+)\s+(?:([\d.]+)\s+)?([\d.]+)\s+(.*)$")
TOTALS = {
    "mean": re.compile(r"^all\s+\d+ frames, mean ([\d.]+) ms"),
    "loading": re.compile(r"^loading phase (\d+) ms"),
    "memory": re.compile(r"^peak resident memory (\d+) MB"),
}


def parse(text):
    """{scene: (start, mean, worst, layers)} and {total: value} from one --bench table."""
    scenes, totals = {}, {}
    for line in text.splitlines():
        m = ROW.match(line)
        if m:
            scenes[int(m.group(1))] = (m.group(2), float(m.group(4)), float(m.group(5)), m.group(8))
            continue
        for name, pattern in TOTALS.items():
            m = pattern.match(line)
            if m:
                totals[name] = float(m.group(1))
    return scenes, totals


def run(program, cores, threads):
    load = os.getloadavg()[0]
    env = dict(os.environ, LP_NUM_THREADS=str(threads))
    done = subprocess.run(["taskset", "-c", cores, program, "--bench"], env=env, capture_output=True, text=True)
    if done.returncode != 0:
        raise RuntimeError(f"{program} --bench failed (exit {done.returncode}): {done.stderr.strip()[-300:]}")
    scenes, totals = parse(done.stdout)
    if not scenes or "mean" not in totals:
        raise RuntimeError(f"{program} --bench printed no table")
    return scenes, totals, load


def main(argv):
    args = list(argv)
    options = {"--runs": "3", "--cores": "0,1", "--threads": "2"}
    for name in options:
        if name in args:
            i = args.index(name)
            if i + 1 >= len(args):
                print(f"compare_bench: {name} needs a value", file=sys.stderr)
                return 2
            options[name] = args[i + 1]
            del args[i:i + 2]
    if len(args) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        runs = int(options["--runs"])
        threads = int(options["--threads"])
    except ValueError:
        print("compare_bench: --runs and --threads take whole numbers", file=sys.stderr)
        return 2
    if runs < 1:
        print("compare_bench: --runs must be at least 1", file=sys.stderr)
        return 2
    results = {0: [], 1: []}
    try:
        for _ in range(runs):
            for side, program in enumerate(args):
                results[side].append(run(program, options["--cores"], threads))
    except (OSError, RuntimeError) as error:
        print(f"compare_bench: {error}", file=sys.stderr)
        return 1

    def figures(side, scene):
        means = [r[0][scene][1] for r in results[side] if scene in r[0]]
        worsts = [r[0][scene][2] for r in results[side] if scene in r[0]]
        return means, worsts

    print("| scene | start | before mean ms | after mean ms | before worst ms (median, max) | after worst ms (median, max) |")
    print("|---|---|---|---|---|---|")
    for scene in sorted(results[0][0][0]):
        start, _, _, layers = results[0][0][0][scene]
        cells = []
        for side in (0, 1):
            means, _ = figures(side, scene)
            cells.append(f"{statistics.median(means):.2f} ({min(means):.2f}-{max(means):.2f})" if means else "-")
        for side in (0, 1):
            _, worsts = figures(side, scene)
            cells.append(f"{statistics.median(worsts):.1f} ({max(worsts):.1f})" if worsts else "-")
        print(f"| {scene} {layers.split(',')[-1].strip()} | {start} | " + " | ".join(cells) + " |")
    for name, unit in (("mean", "ms"), ("loading", "ms"), ("memory", "MB")):
        cells = [" ".join(f"{r[1].get(name, float('nan')):g}" for r in results[side]) for side in (0, 1)]
        print(f"{name} ({unit}): before {cells[0]}; after {cells[1]}")
    for side, label in ((0, "before"), (1, "after")):
        print(f"load average at each {label} run: " + " ".join(f"{r[2]:.1f}" for r in results[side]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
