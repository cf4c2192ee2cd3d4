#!/usr/bin/python3
"""The page's own frame times in real time: not a test, a measurement.

    frame_times.py BUILD_WEB NATIVE_PROGRAM [--cores LIST] [--seconds S] [--calls] [--flag F]...

Serves BUILD_WEB, opens its page in headless Chromium pinned with taskset to the
cores in LIST (default 0-3), clicks as soon as the page says "click to start" and
lets the show play in real time to its end (or for S seconds after the click).
Each animation frame after the click is timed in the page: its interval (from the
animation-frame time before it), and its main-thread work (from the start of the
animation-frame callback until the program asks for the next frame, which is
where it hands its frame over). NATIVE_PROGRAM's --list-scenes gives the song
time each scene starts at; each frame belongs to the scene the song position
heard at its start lies in. Prints per scene: frames, the interval's mean and
worst, the work's mean and worst, and the frames whose interval is above 33 ms
and above 50 ms; then the whole show, and the loading phase (from the page's
navigation to the end of the loading bar: "click to start" less the warning
card's 5 s and the 0.5 s pause after it), with its animation frames and the
longest of them. With --calls every WebGL 2 call is counted too
(the wrapper costs time of its own, so its frame times read high): the calls a
frame per scene, and the five most frequent calls of the scene. --flag adds a
Chromium flag to the test pages' own (to see what the browser's settings cost).
"""
import argparse
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import page_test  # noqa: E402  (its server, flags and the tools path)
import scene_list  # noqa: E402

# Runs before the program's script: times each animation frame after the click,
# optionally counts WebGL calls, clicks at "click to start" and posts the record.
PROBE = r"""
<script>
(function() {
  var rec = { origin: performance.timeOrigin, ready: -1, click: -1, start: [], stamp: [], work: [], song: [],
              calls: [], names: [],
              load_start: [], load_work: [] };
  var counting = %(calls)s, limit = %(seconds)s;
  var calls = 0, names = {};
  if (counting) {
    var proto = WebGL2RenderingContext.prototype;
    Object.getOwnPropertyNames(proto).forEach(function(name) {
      var d = Object.getOwnPropertyDescriptor(proto, name);
      if (!d || typeof d.value != "function" || name == "constructor") return;
      var f = d.value;
      proto[name] = function() { ++calls; names[name] = (names[name] || 0) + 1; return f.apply(this, arguments); };
    });
  }
  var raf = window.requestAnimationFrame.bind(window);
  var open = -1;  // index of the frame whose work is under way
  var loading = -1;  // the same for a frame of the loading phase
  var finished = false;
  function finish() {
    if (finished) return;
    finished = true;
    fetch("/frames", { method: "POST", body: JSON.stringify(rec) }).finally(function() {
      fetch("/done", { method: "POST", body: "0" });
    });
  }
  window.requestAnimationFrame = function(callback) {
    var now = performance.now();
    if (open >= 0) { rec.work[open] = now - rec.start[open]; open = -1; }
    if (loading >= 0) { rec.load_work[loading] = now - rec.load_start[loading]; loading = -1; }
    return raf(function(stamp) {
      if (rec.ready < 0) {  // a frame of the loading phase
        loading = rec.load_start.length;
        rec.load_start.push(performance.now());
        rec.load_work.push(0);
      }
      if (rec.click >= 0 && !finished) {
        var heard = Module._audio_web_heard_seconds ? Module._audio_web_heard_seconds() : -1;
        open = rec.start.length;
        rec.start.push(performance.now());
        rec.stamp.push(stamp);
        rec.work.push(0);
        rec.song.push(heard);
        rec.calls.push(calls);
        rec.names.push(counting ? names : null);
        calls = 0;
        names = {};
        if (limit > 0 && performance.now() - rec.click > limit * 1000) finish();
      }
      callback(stamp);
    });
  };
  // Hooks one instance's module: its prompt is clicked at once, its end posts the record.
  function hook(module) {
    var state = module.onDemoState, exit = module.onExit;
    rec.warned = !!module.demoWarned;
    module.onDemoState = function(s) {
      if (state) state(s);
      if (s == "click to start" && rec.ready < 0) {
        rec.ready = performance.now();
        setTimeout(function() { rec.click = performance.now(); window.dispatchEvent(new Event("click")); }, 50);
      } else if (s.indexOf("playing") == 0 && rec.ready < 0) {  // started without a prompt
        rec.ready = rec.click = performance.now();
      }
    };
    module.onExit = function(code) { if (exit) exit(code); finish(); };
  }
  // A page that loads the program with its own script tag and one global Module.
  window.frameTimesStart = function() { hook(Module); };
  // A page that makes an instance per play (createXmasdemo(module)) from a Play button:
  // the factory is wrapped as it is defined, and Play is pressed once the page is up.
  var factory = null;
  Object.defineProperty(window, "createXmasdemo", {
    configurable: true,
    get: function() { return factory && function(module) { hook(module); return factory(module); }; },
    set: function(f) { factory = f; },
  });
  window.addEventListener("DOMContentLoaded", function() {
    var play = document.getElementById("play");
    if (play) play.click();
  });
})();
</script>
"""


CARD_AND_PAUSE = 5.5  # seconds: the warning card (5 s, untouched) and the pause before the sound
PAUSE = 0.5  # seconds: the pause alone, where the page warned before the show


class TimedServer(page_test.PageServer):
    def __init__(self, folder, probe):
        self.probe = probe
        self.frames = None
        super().__init__(folder, tempfile.gettempdir())
        self.RequestHandlerClass = TimedHandler


class TimedHandler(page_test.PageHandler):
    def do_GET(self):
        if self.path.split("?")[0] not in ("/", "/index.html"):
            return super().do_GET()
        with open(os.path.join(self.server.folder, "index.html")) as f:
            page = f.read()
        hook = '<script src="xmasdemo.js"></script>'
        if "<head>" not in page or (hook not in page and 'id="play"' not in page):
            self.send_error(500, "index.html neither loads xmasdemo.js nor has a Play button as expected")
            return
        # The probe goes first (it wraps requestAnimationFrame before anything asks
        # for a frame); on a page with a script tag its hooks go on the page's Module
        # once that is defined, on a page with Play on each instance's module.
        page = page.replace("<head>", "<head>" + self.server.probe, 1)
        page = page.replace(hook, "<script>frameTimesStart();</script>\n" + hook, 1)
        body = page.encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        if self.path != "/frames":
            return super().do_POST()
        self.server.frames = json.loads(self.rfile.read(int(self.headers.get("Content-Length", 0))))
        self.send_response(204)
        self.end_headers()


def run(build_web, cores, seconds, calls, flags=()):
    probe = PROBE % {"calls": "true" if calls else "false", "seconds": seconds}
    server = TimedServer(build_web, probe)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    profile = tempfile.mkdtemp(prefix="frame-times-profile-")
    url = "http://127.0.0.1:%d/index.html" % server.server_address[1]
    browser = subprocess.Popen(["taskset", "-c", cores, "chromium", *page_test.CHROMIUM_FLAGS, *flags,
                                "--user-data-dir=" + profile, url],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    cpu, samples = {}, []  # samples: (epoch ms, {kind: CPU seconds so far})
    try:
        deadline = time.monotonic() + (seconds or 300) + 120
        while not server.done.wait(0.25) and time.monotonic() < deadline:
            samples.append((time.time() * 1000.0, process_cpu_seconds(browser.pid)))
        cpu = process_cpu_seconds(browser.pid)
    finally:
        browser.terminate()
        try:
            browser.wait(20)
        except subprocess.TimeoutExpired:
            browser.kill()
            browser.wait()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
    if server.frames is not None:
        server.frames["cpu"] = cpu
        server.frames["samples"] = samples
    return server.frames


def cpu_between(samples, kind, t0, t1):
    """CPU seconds the processes of kind used between epoch ms t0 and t1 (the
    samples' cumulative counts, interpolated)."""
    def at(t):
        before = [(ts, c.get(kind, 0.0)) for ts, c in samples if ts <= t]
        after = [(ts, c.get(kind, 0.0)) for ts, c in samples if ts > t]
        if not before or not after:
            return None
        (ta, ca), (tb, cb) = before[-1], after[0]
        return ca + (cb - ca) * (t - ta) / (tb - ta)
    a, b = at(t0), at(t1)
    return None if a is None or b is None else b - a


def process_cpu_seconds(root):
    """CPU seconds (user + system) each kind of Chromium process under root (the
    launcher) has used so far, by their --type= (the browser itself as "browser")."""
    tick = os.sysconf("SC_CLK_TCK")
    children = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            children.setdefault(int(fields[1]), []).append(int(name))
        except OSError:
            continue
    totals, todo = {}, [root]
    while todo:
        pid = todo.pop()
        todo += children.get(pid, [])
        try:
            with open("/proc/%d/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            with open("/proc/%d/cmdline" % pid) as f:
                args = f.read().replace("\0", " ").split()  # Chromium rewrites its title with spaces
        except OSError:
            continue
        kind = next((a[7:] for a in args if a.startswith("--type=")),
                    "browser" if args[0].endswith("/chromium") else "other")
        totals[kind] = totals.get(kind, 0.0) + (int(fields[11]) + int(fields[12])) / tick
    return totals


def scene_of(starts, song):
    index = 0
    for i, start in enumerate(starts):
        if song >= start:
            index = i
    return index


def report(rec, show):
    scenes = show.scenes[:-1]  # the last entry is the end of the show
    starts = [s.song_seconds for s in scenes]
    rows = {}
    for i in range(len(rec["start"])):
        if rec["song"][i] < 0:
            continue
        interval = rec["stamp"][i] - rec["stamp"][i - 1] if i > 0 else None
        k = scene_of(starts, rec["song"][i])
        r = rows.setdefault(k, {"intervals": [], "work": [], "calls": [], "names": {}, "first": None, "last": None})
        at = rec["origin"] + rec["start"][i]
        r["first"] = at if r["first"] is None else r["first"]
        r["last"] = at
        if interval is not None:
            r["intervals"].append(interval)
        r["work"].append(rec["work"][i])
        # The calls counted up to a frame's start were made by the frame before it.
        if i + 1 < len(rec["calls"]):
            r["calls"].append(rec["calls"][i + 1])
            for name, n in (rec["names"][i + 1] or {}).items():
                r["names"][name] = r["names"].get(name, 0) + n
    counting = any(rec["names"])
    head = "%-3s %-24s %6s %9s %9s %9s %9s %5s %5s" % ("#", "scene", "frames", "mean ms", "worst ms", "work ms",
                                                       "work max", ">33", ">50")
    samples = rec.get("samples") or []
    print(head + "  gpu ms  rend ms" + ("  calls/frame  top calls" if counting else ""))
    everything = {"intervals": [], "work": []}
    for k in sorted(rows):
        r = rows[k]
        iv, wk = r["intervals"] or [0], r["work"] or [0]
        everything["intervals"] += r["intervals"]
        everything["work"] += r["work"]
        line = "%-3d %-24s %6d %9.2f %9.1f %9.2f %9.1f %5d %5d" % (
            scenes[k].index, scenes[k].name[:24], len(r["work"]), sum(iv) / len(iv), max(iv), sum(wk) / len(wk),
            max(wk), sum(1 for x in iv if x > 33.4), sum(1 for x in iv if x > 50))
        # The GPU process's and the renderer's CPU over the scene, a frame's share.
        for kind in ("gpu-process", "renderer"):
            used = cpu_between(samples, kind, r["first"], r["last"]) if len(r["work"]) > 1 else None
            line += "  %6s" % ("-" if used is None else "%.1f" % (1000.0 * used / (len(r["work"]) - 1)))
        if counting and r["calls"]:
            frames = len(r["calls"])
            top = sorted(r["names"].items(), key=lambda kv: -kv[1])[:5]
            line += "  %8.0f  %s" % (sum(r["calls"]) / frames,
                                     " ".join("%s %.0f" % (name, n / frames) for name, n in top))
        print(line)
    iv, wk = everything["intervals"] or [0], everything["work"] or [0]
    print("%-3s %-24s %6d %9.2f %9.1f %9.2f %9.1f %5d %5d" % (
        "", "whole show", len(wk), sum(iv) / len(iv), max(iv), sum(wk) / len(wk), max(wk),
        sum(1 for x in iv if x > 33.4), sum(1 for x in iv if x > 50)))
    # Between the loading bar's last frame and the prompt the program shows the
    # photosensitivity card for its fixed 5 s and pauses 0.5 s: not loading.
    if rec.get("cpu"):
        print("CPU seconds by Chromium process over the run: " +
              ", ".join("%s %.1f" % kv for kv in sorted(rec["cpu"].items(), key=lambda kv: -kv[1])))
    # A page that warned with its own screen has the program show no card: only the pause.
    held = PAUSE if rec.get("warned") else CARD_AND_PAUSE
    print("loading phase: %.2f s from the page's navigation to the end of the loading bar "
          "(the show ready at %.2f s, after the %.1f s %s)"
          % (rec["ready"] / 1000.0 - held, rec["ready"] / 1000.0, held, "pause" if rec.get("warned") else "card and pause"))
    starts, works = rec["load_start"], rec["load_work"]
    if starts:
        longest = sorted(range(len(works)), key=lambda i: -works[i])[:8]
        print("  first animation frame asked for at %.2f s; %d frames, %.2f s of work in them; longest: %s"
              % (starts[0] / 1000.0, len(starts), sum(works) / 1000.0,
                 ", ".join("#%d at %.2f s %.0f ms" % (i, starts[i] / 1000.0, works[i]) for i in sorted(longest))))


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_web")
    parser.add_argument("native_program")
    parser.add_argument("--cores", default="0-3", help="taskset core list for Chromium (default 0-3)")
    parser.add_argument("--seconds", type=float, default=0, help="stop this long after the click (0: the whole show)")
    parser.add_argument("--calls", action="store_true", help="count WebGL calls (slows the page)")
    parser.add_argument("--flag", action="append", default=[], help="one more Chromium flag (repeatable)")
    args = parser.parse_args(argv[1:])
    show = scene_list.read(args.native_program)
    started = time.monotonic()
    rec = run(args.build_web, args.cores, args.seconds, args.calls, args.flag)
    if not rec or rec["click"] < 0:
        print("frame-times: the page never reached \"click to start\" and played")
        return 1
    load = subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip()
    print("frame-times: %s on cores %s, %.0f s; %s" % (args.build_web, args.cores, time.monotonic() - started, load))
    report(rec, show)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
