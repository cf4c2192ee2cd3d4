#!/usr/bin/python3
"""Runs the web build's page in headless Chromium and checks what it does.

    page_test.py shots BUILD_WEB NATIVE_PROGRAM POSITIONS [--size WxH] [--fps N]
        POSITIONS: comma-separated loading frames (L30) and scene positions
        (SCENE+ROWS: ROWS after the start of the scene of that name in the
        timeline NATIVE_PROGRAM --list-scenes prints). The page renders the show
        on its virtual clock (?shots=ORDER/ROW,...) and hands each shot back as a
        PNG data URL; the native program renders the same positions with --shots;
        tools/compare_frames.py applies the picture rule to each pair. With
        --size WxH both draw their shots at that size (the page's &render=WxH,
        the native program's --size). With --fps N both run their virtual clock
        at N frames a second (&fps=N, --fps N): the page presents one frame an
        animation frame, so 60 takes the show's own time and 20 a third of it.
    page_test.py audio BUILD_WEB XMRENDER
        The page plays the show for real (a synthetic click starts the sound);
        the song position it reports must advance with the AudioContext clock,
        the samples its worklet plays must carry the soundtrack as the native
        mixer renders it (XMRENDER: their energy over the same frames), with no
        gap and no jump in the frames it was handed, and a press of Escape must
        end the program with exit code 0. The same with the main thread blocked
        for 150 ms (&stall), with the page hidden for 2 s (&hide: the sound and
        the song position stand still, then go on), and with Space held for 2 s
        (&space). Then a page without Web Audio (?nowebaudio): the show must
        play silently with the song position following the page's clock.
    page_test.py nowebgl BUILD_WEB
        A page whose browser has no WebGL 2 (?nowebgl&shots=1/0): the program
        must end with exit code 1 and the page must say why.
    page_test.py record BUILD_WEB XMRENDER
        Not a test: the page's output recorded through a
        MediaStreamAudioDestinationNode (?record) with a 150 ms main-thread stall
        and with the page hidden for 15 s, compared block by block (128 frames)
        with the native mixer's render; prints each block that is missing,
        repeated, out of place or not in the render, and the silent runs.
    page_test.py bench BUILD_WEB
        Not a test: the page plays the whole show with --bench (one frame an
        animation frame, so no frame is shorter than the page's frame interval)
        and this prints what the program printed: each scene's mean and worst
        frame times in the browser.
    page_test.py visit BUILD_WEB
        The page as a visitor meets it, driven with trusted clicks and keys over
        the DevTools protocol, served by scripts/serve_web.py at 2 MB/s: the bar
        moves from the first second of the download; the files arrive compressed,
        under their gzipped size plus 5 %, and a reload transfers under 100 kB;
        the warning and both buttons are on the page before anything plays; the
        canvas is 4:3 and as large as fits, without scroll bars, at 1920 x 1080 and
        800 x 600 and after a resize (640 x 480 drawn on software WebGL, the device
        pixels with &render=native); Play starts the show with sound; F and Escape
        go into full screen and out, Escape then ends the show with the ending
        screen; F, F, Escape in any order leave the layout as it was; "Play again"
        starts the show from the beginning with sound and no second download; Escape
        while the calmer version loads stops it and says so; and nothing uncaught
        or in error reaches the console.
    page_test.py show BUILD_WEB
        Not in the CI (the whole show in real time): Play, then the show to its end
        marker, which must lead to the ending screen, with nothing uncaught or in
        error in the console.
    page_test.py load BUILD_WEB [RATE DELAY_MS]
        Not a test: the times from opening the page, with Play clicked at once
        (or, on a page without it, "click to start" clicked as soon as it shows),
        to the download done, to the program's first frame (its loading bar) and
        to the show's first frame after the loading phase, served by
        scripts/serve_web.py at RATE (10Mbit) with DELAY_MS before each answer (a
        folder without precompressed files goes out as python3 -m http.server
        sends it).

A small HTTP server (scripts/serve_web.py's, with the page's POSTs /shot/NAME,
/report, /done added) serves BUILD_WEB. Exits 1 with the reason on failure; the
shots and screenshots stay for a look when they differ, or always with
PAGE_TEST_KEEP=1 in the environment.
"""
import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import wave

import numpy as np

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools"))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
import scene_list  # noqa: E402
import serve_web  # noqa: E402
CHROMIUM_FLAGS = [
    "--headless=new", "--no-sandbox", "--no-first-run", "--mute-audio",
    "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
    "--autoplay-policy=no-user-gesture-required",
]


class PageServer(serve_web.WebServer):
    def __init__(self, folder, out, rate=None, delay_ms=0.0):
        self.out = out
        self.done = threading.Event()
        self.exit_code = None
        self.reports = []
        self.log = []  # lines the program printed, in the order they came
        self.recording = b""  # ?record: the page's output, 16-bit stereo frames
        self.unwritten = []  # shots that could not be written, with the reason
        super().__init__(folder, 0, rate, delay_ms, PageHandler, quiet=True)


class PageHandler(serve_web.WebHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        if self.path == "/record":
            self.server.recording = body
            body = b""
        body = body.decode()
        if self.path.startswith("/shot/"):
            name = os.path.basename(self.path)
            header, _, data = body.partition(",")
            if name.endswith(".png") and header == "data:image/png;base64":
                try:
                    with open(os.path.join(self.server.out, name), "wb") as f:
                        f.write(base64.b64decode(data))
                except OSError as error:  # the folder gone: something else emptied /tmp
                    self.server.unwritten.append("%s: %s" % (name, error))
        elif self.path == "/log":
            self.server.log.append(body)
        elif self.path == "/report":
            self.server.reports.append(json.loads(body))
        elif self.path == "/done":
            self.server.exit_code = int(body or -1)
            self.server.done.set()
        self.send_response(204)
        self.send_header("Content-Length", "0")
        self.end_headers()


def run_page(build_web, query, out, seconds):
    """Opens the page with query until it posts /done or seconds pass; returns the server."""
    server = PageServer(build_web, out)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    profile = tempfile.mkdtemp(prefix="page-test-profile-")
    url = "http://127.0.0.1:%d/index.html?%s" % (server.server_address[1], query)
    browser = subprocess.Popen(["chromium", *CHROMIUM_FLAGS, "--user-data-dir=" + profile, url],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        server.done.wait(seconds)
    finally:
        browser.terminate()
        try:
            browser.wait(20)
        except subprocess.TimeoutExpired:
            browser.kill()
            browser.wait()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
    return server


def shot_positions(native, items):
    """The --at list for items: Ln as it is, SCENE+ROWS from the native program's timeline."""
    starts = {s.name: s.position for s in scene_list.read(native).scenes}
    out = []
    for item in items.split(","):
        if item.startswith("L"):
            out.append(item)
            continue
        name, _, rows = item.partition("+")
        p = starts[name] + int(rows or 0)
        out.append(f"{p // scene_list.ROWS}/{p % scene_list.ROWS}")
    return ",".join(out)


def test_shots(build_web, native, scene_positions, size=None, fps=None):
    """size: WxH to draw both at (the page's &render, the native --size), or None for 640 x 480;
    fps: frames a second of both virtual clocks, or None for the programs' own 60."""
    positions = shot_positions(native, scene_positions)
    work = tempfile.mkdtemp(prefix="page-test-shots-")
    web_dir, native_dir = os.path.join(work, "web"), os.path.join(work, "native")
    os.makedirs(web_dir)
    started = time.monotonic()
    query = "shots=" + positions + ("&render=" + size if size else "") + ("&fps=" + fps if fps else "")
    server = run_page(build_web, query, web_dir, 1500)
    print("page: %.0f s for %s%s%s" % (time.monotonic() - started, positions, " at " + size if size else "",
                                       " at %s frames a second" % fps if fps else ""))
    if server.exit_code != 0:
        print("page-test: the page ended with %s" % server.exit_code)
        return 1
    if server.unwritten:
        print("page-test: the page's shots could not be kept:", "; ".join(server.unwritten))
        return 1
    subprocess.run([native, "--shots", native_dir, "--at", positions, "--name-seed", "1",
                    *(["--size", size] if size else []), *(["--fps", fps] if fps else [])],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    result = subprocess.run(["/usr/bin/python3", os.path.join(ROOT, "tools", "compare_frames.py"),
                             native_dir, web_dir])
    if result.returncode == 0 and not os.environ.get("PAGE_TEST_KEEP"):
        shutil.rmtree(work)
    else:
        print("page-test: shots kept in", work)
    return result.returncode


def native_energy(xmrender, first, last):
    """Sum of squares of the native mixer's samples (scaled to -1..1) over frames [first, last)."""
    work = tempfile.mkdtemp(prefix="page-test-audio-")
    try:
        wav = os.path.join(work, "soundtrack.wav")
        subprocess.run([xmrender, os.path.join(ROOT, "assets", "music", "soundtrack.xm"), wav,
                        "--seconds", str(last // 44100 + 2)], check=True, stdout=subprocess.DEVNULL)
        with wave.open(wav) as w:
            if w.getframerate() != 44100 or w.getnchannels() != 2 or w.getsampwidth() != 2:
                raise RuntimeError("xmrender wrote an unexpected format")
            w.setpos(first)
            samples = np.frombuffer(w.readframes(last - first), dtype="<i2").astype(np.float64) / 32768
        return float(np.sum(samples * samples))
    finally:
        shutil.rmtree(work)


def test_audio_once(build_web, query, with_sound, xmrender, held=0.0):
    """held: seconds of the run the sound is meant to stand still (hidden or paused)."""
    server = run_page(build_web, query, tempfile.gettempdir(), 180)
    reports = server.reports
    if server.exit_code != 0 or len(reports) < 2:
        print("page-test: the page reported %d positions and ended with %s" % (len(reports), server.exit_code))
        return 1
    if any(r["sound"] != with_sound for r in reports):
        print("page-test: the page played %s sound" % ("without" if with_sound else "with"))
        return 1
    first, last = reports[0], reports[-1]
    clock = last["clock"] - first["clock"]
    page = last["page"] - first["page"]
    song = last["heard"] - first["heard"]
    frames = last["frames"] - first["frames"]
    print("page (%s): %s %.2f s, page %.2f s, song position %.2f s, %d frames (%.1f ms a frame)"
          % (query, "AudioContext" if with_sound else "page clock", clock, page, song, frames,
             1000.0 * clock / max(frames, 1)))
    # A held page's clock stops too (the AudioContext is suspended); the page's own
    # time goes on. Without Web Audio the song follows the page's time less the hold.
    expected = clock if with_sound else page - held
    if expected < 3.0 or abs(song - expected) > 0.1 + 0.02 * expected:
        print("page-test: the song position does not follow the clock")
        return 1
    if abs(page - song - held) > 0.25 + 0.02 * page:
        print("page-test: the song position stood still for %.2f s, not %.2f s" % (page - song, held))
        return 1
    if with_sound:
        if last["gaps"] or last["jumps"]:
            print("page-test: the worklet played %d frames of silence for want of sound and met %d jumps"
                  % (last["gaps"], last["jumps"]))
            return 1
        energy = last["energy"] - first["energy"]
        expected = native_energy(xmrender, first["pulled"], last["pulled"])
        print("page: energy of frames %d to %d: %.3f played by the worklet, %.3f from the native mixer"
              % (first["pulled"], last["pulled"], energy, expected))
        if expected <= 0 or abs(energy - expected) > 1e-4 * expected:
            print("page-test: the page does not play the soundtrack as the native mixer renders it")
            return 1
    return 0


def test_audio(build_web, xmrender):
    return (test_audio_once(build_web, "audiotest", True, xmrender)
            or test_audio_once(build_web, "audiotest&stall=150@3", True, xmrender)
            or test_audio_once(build_web, "audiotest&hide=2000@3", True, xmrender, held=2.0)
            or test_audio_once(build_web, "audiotest&space=2000@3", True, xmrender, held=2.0)
            or test_audio_once(build_web, "audiotest&nowebaudio", False, xmrender)
            or test_audio_once(build_web, "audiotest&nowebaudio&hide=2000@3", False, xmrender, held=2.0))


def test_without_webgl(build_web):
    server = run_page(build_web, "nowebgl&shots=1/0", tempfile.gettempdir(), 120)
    said = [r["prompt"] for r in server.reports if "prompt" in r]
    print("page (nowebgl): exit code %s, the page says %r" % (server.exit_code, said[0] if said else None))
    if server.exit_code != 1 or not said or "WebGL 2" not in said[0]:
        print("page-test: without WebGL 2 the page must end with exit code 1 and say why")
        return 1
    return 0


def run_bench(build_web):
    started = time.monotonic()
    server = run_page(build_web, "bench", tempfile.gettempdir(), 3600)
    print("\n".join(server.log))
    print("page: %.0f s, exit code %s" % (time.monotonic() - started, server.exit_code))
    return 0 if server.exit_code == 0 else 1


VISITOR_FLAGS = [f for f in CHROMIUM_FLAGS if not f.startswith("--autoplay-policy")]
# What the layout test reads: the canvas's box and drawing buffer, the page's
# scroll extent and the window, full screen or not.
LAYOUT = """(function() {
  var c = document.getElementById("canvas"), r = c.getBoundingClientRect(), e = document.documentElement;
  return { x: r.x, y: r.y, w: r.width, h: r.height, buffer: [c.width, c.height], window: [innerWidth, innerHeight],
           scroll: [e.scrollWidth, e.scrollHeight], style: c.getAttribute("style") || "",
           full: !!document.fullscreenElement };
})()"""
STATE = "(Module && Module.demoAudio ? 'playing' : '') + '|' + lastState + '|' + running"


class Visit:
    """One visitor's browser on a page served at rate bytes per second; faults collects what went wrong."""

    def __init__(self, build_web, rate=None, delay_ms=0.0, flags=VISITOR_FLAGS):
        self.build_web = build_web
        self.server = PageServer(build_web, tempfile.gettempdir(), rate, delay_ms)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.url = "http://127.0.0.1:%d/" % self.server.server_address[1]
        self.browser = cdp.Browser(flags)
        self.faults = []
        self.shots = tempfile.mkdtemp(prefix="page-test-visit-")

    def close(self):
        self.browser.close()
        self.server.shutdown()
        if self.faults or os.environ.get("PAGE_TEST_KEEP"):
            print("page-test: screenshots kept in", self.shots)
        else:
            shutil.rmtree(self.shots)

    def check(self, ok, what):
        print("  %s %s" % ("ok  " if ok else "FAIL", what))
        if not ok:
            self.faults.append(what)
        return ok

    def screenshot(self, name):
        self.browser.screenshot(os.path.join(self.shots, name + ".png"))

    def js(self, expression):
        return self.browser.evaluate(expression)

    def layout(self):
        return self.js(LAYOUT)

    def gets(self, name):
        return sum(1 for path, status, _, _ in self.server.sent if path.split("?")[0] == "/" + name and status == 200)

    def playing_from_start(self, what):
        """Waits for the show's sound; checks it starts near the beginning and is heard."""
        if not self.check(self.browser.wait_for("Module && !!Module.demoAudio", 60), what + ": the show plays with sound"):
            return
        start = self.js("Module._audio_web_heard_seconds()")
        self.check(start < 1.5, "%s: from the beginning (%.2f s into the song)" % (what, start))
        time.sleep(3)
        report = self.js("[Module._audio_web_heard_seconds(), Module.demoAudio.report.played, Module.demoAudio.report.energy]")
        self.check(report[0] > start + 2 and report[1] > 2 * 44100 and report[2] > 0,
                   "%s: the song goes on (%.2f s) and the worklet plays sound (%d frames, energy %.1f)"
                   % (what, report[0], report[1], report[2]))

    def fits(self, layout, what):
        w, h = layout["window"]
        best = min(w, h * 4 / 3)
        ok = (abs(layout["w"] - best) <= 1 and abs(layout["w"] * 3 / 4 - layout["h"]) <= 1
              and abs(layout["x"] - (w - layout["w"]) / 2) <= 1 and abs(layout["y"] - (h - layout["h"]) / 2) <= 1
              and layout["scroll"][0] <= w and layout["scroll"][1] <= h)
        return self.check(ok, "%s: canvas %.0f x %.0f at (%.0f, %.0f) in %d x %d, page %d x %d (4:3, as large as fits, "
                          "centred, no scroll bars)" % (what, layout["w"], layout["h"], layout["x"], layout["y"], w, h,
                                                        *layout["scroll"]))

    def ended(self, text, what):
        shown = self.browser.wait_for("!running && !document.getElementById('ended').hidden && "
                                      "document.getElementById('ended-text').textContent", 30)
        buttons = self.js("[...document.querySelectorAll('#ended button')].filter(b => b.offsetParent)"
                          ".map(b => b.textContent)")
        return self.check(shown == text and buttons == ["Play again", "Play the calmer version"],
                          "%s: the ending screen says %r with %s" % (what, shown, buttons))


def gzipped_size(build_web, name):
    path = os.path.join(build_web, name)
    return os.path.getsize(path + ".gz") if os.path.exists(path + ".gz") else os.path.getsize(path)


def test_visit(build_web):
    visit = Visit(build_web, rate=2e6)
    b = visit.browser
    try:
        b.viewport(1920, 1080)
        # The download: the bar's width sampled as it comes, from the first second.
        opened = time.monotonic()
        events = b.event_count()
        b.navigate(visit.url)
        samples = []
        while time.monotonic() - opened < 60:
            at = time.monotonic() - opened
            value = b.evaluate("typeof download == 'object' ? [download.got, download.total, !!download.module "
                               "&& download.program, document.getElementById('bar').style.width] : null")
            if value:
                samples.append((at, *value))
                if value[2]:
                    break
                if len(samples) == 5:
                    visit.screenshot("1-progress")
            time.sleep(0.1)
        moving = [s for s in samples if not s[3] and s[1] > 0]
        widths = sorted(set(s[4] for s in moving if s[4] not in ("", "0%")))
        first = next((s[0] for s in samples if s[1] > 0), None)
        total = os.path.getsize(os.path.join(build_web, "xmasdemo.wasm"))
        visit.check(first is not None and first < 1.0 and len(widths) >= 3 and samples[-1][2]
                    and samples[-1][1] == samples[-1][2] == total,
                    "the bar moves during the download: bytes after %s s, %d widths before it is done, %s of %s bytes"
                    % ("%.2f" % first if first is not None else "-", len(widths), samples[-1][1] if samples else "-",
                       samples[-1][2] if samples else "-"))
        b.wait_for("document.readyState == 'complete'", 10)
        time.sleep(0.3)
        # The warning before anything plays.
        shown = b.evaluate("[!document.getElementById('warning').hidden, document.getElementById('warning').textContent"
                           ".includes('Photosensitivity warning'), [...document.querySelectorAll('#warning button')]"
                           ".filter(b => b.offsetParent).map(b => b.textContent), Module === null, "
                           "getComputedStyle(document.getElementById('canvas')).visibility]")
        visit.check(shown[0] and shown[1] and shown[2] == ["Play", "Play the calmer version"] and shown[3]
                    and shown[4] == "hidden",
                    "the warning and its buttons %s are on the page, and nothing plays" % shown[2])
        visit.screenshot("2-warning-1920x1080")
        b.viewport(800, 600)
        time.sleep(0.3)
        box = b.evaluate("(function(r, e) { return [r.x, r.y, r.right, r.bottom, e.scrollWidth, e.scrollHeight]; })"
                         "(document.getElementById('warning').getBoundingClientRect(), document.documentElement)")
        visit.check(box[0] >= 0 and box[1] >= 0 and box[2] <= 800 and box[3] <= 600 and box[4] <= 800 and box[5] <= 600,
                    "at 800 x 600 the warning fits, without scroll bars (%.0f, %.0f to %.0f, %.0f)" % tuple(box[:4]))
        visit.screenshot("2-warning-800x600")
        b.viewport(1920, 1080)
        # Compressed, and a reload that transfers almost nothing.
        wire = b.wire_bytes(events)
        names = ["index.html", "xmasdemo.js", "xmasdemo.wasm", "favicon.png"]
        gzipped = sum(gzipped_size(build_web, n) for n in names)
        encodings = {path: encoding for path, _, encoding, _ in visit.server.sent}
        visit.check(encodings.get("/xmasdemo.wasm") and encodings.get("/xmasdemo.js") and encodings.get("/")
                    and sum(wire.values()) < 1.05 * gzipped,
                    "the files arrive compressed (%s): %d bytes on the wire, gzipped %d"
                    % (", ".join("%s %s" % (p, e) for p, e in encodings.items() if e), sum(wire.values()), gzipped))
        events = b.event_count()
        b.command("Page.reload")
        b.wait_for("typeof download == 'object' && !!download.module && download.program", 60)
        time.sleep(0.5)
        reloaded = sum(b.wire_bytes(events).values())
        visit.check(reloaded < 100000, "a reload transfers %d bytes" % reloaded)
        # The canvas at two sizes and after a resize, while the show plays.
        wasm_gets = visit.gets("xmasdemo.wasm")
        b.click("#play")
        visit.playing_from_start("Play")
        visit.screenshot("3-show-1920x1080")
        before = visit.layout()
        visit.fits(before, "1920 x 1080")
        visit.check(before["buffer"] == [640, 480], "software WebGL draws at %d x %d, scaled by the page" % tuple(before["buffer"]))
        b.viewport(800, 600)
        time.sleep(0.5)
        visit.fits(visit.layout(), "800 x 600")
        visit.screenshot("4-show-800x600")
        b.viewport(1920, 1080)
        time.sleep(0.5)
        visit.check(visit.layout() == before, "back at 1920 x 1080 the layout is as it was")
        # Full screen: F in, Escape out, the show goes on; Escape again ends it.
        b.press("f")
        full = b.wait_for("!!document.fullscreenElement", 5)
        time.sleep(0.5)
        visit.screenshot("5-full-screen")
        visit.fits(visit.layout(), "full screen")
        b.press("Escape")
        left = b.wait_for("!document.fullscreenElement", 5)
        time.sleep(0.5)
        visit.check(full and left and b.evaluate("running") and visit.layout() == before,
                    "F goes into full screen, Escape leaves it, the show goes on and the layout is as it was")
        b.press("Escape")
        visit.ended("The show has ended.", "Escape")
        visit.screenshot("6-ending")
        # F, F and Escape in any order on the ending screen, then out of full screen.
        ending = visit.layout()
        for keys in (["f", "f", "Escape"], ["f", "Escape", "f"], ["Escape", "f", "f"]):
            for key in keys:
                b.press(key)
                time.sleep(0.4)
            if b.evaluate("!!document.fullscreenElement"):
                b.press("Escape")
                b.wait_for("!document.fullscreenElement", 5)
                time.sleep(0.4)
            visit.check(visit.layout() == ending and b.evaluate("!document.getElementById('ended').hidden"),
                        "%s leave the layout as it was" % ", ".join(k.upper() if k == "f" else k for k in keys))
        # Play again: from the beginning, with sound, nothing downloaded again.
        b.click("#again")
        visit.playing_from_start("Play again")
        visit.check(visit.gets("xmasdemo.wasm") == wasm_gets and visit.gets("xmasdemo.js") == 1,
                    "Play again downloads nothing again (xmasdemo.wasm fetched %d times in all, the reload's 304 aside)"
                    % visit.gets("xmasdemo.wasm"))
        b.press("Escape")
        visit.ended("The show has ended.", "Escape after Play again")
        # The calmer version, stopped while it loads.
        b.click("#again-calmer")
        loading = b.wait_for("lastState == 'loading' && Module.arguments.includes('--gentle')", 30)
        time.sleep(0.3)
        b.press("Escape")
        visit.ended("The show was stopped while it was loading.", "Escape while the calmer version loads")
        visit.check(loading and b.evaluate("lastState") == "loading",
                    "it stopped before any sound (its last state %r)" % b.evaluate("lastState"))
        # The drawing buffer at device pixels when asked, following a resize.
        b.viewport(800, 600, 2)
        b.navigate(visit.url + "?render=native")
        b.wait_for("typeof download == 'object' && !!download.module && download.program", 60)
        b.click("#play")
        b.wait_for("lastState == 'loading'", 30)
        sized = b.wait_for("(function(l) { return l.buffer[0] == Math.round(l.w * 2) && l.buffer[1] == Math.round(l.h * 2) "
                           "? l : null; })(%s)" % LAYOUT, 10)
        b.viewport(1024, 700, 2)
        resized = b.wait_for("(function(l) { return l.buffer[0] == Math.round(l.w * 2) && l.buffer[1] == Math.round(l.h * 2) "
                             "&& l.window[0] == 1024 ? l : null; })(%s)" % LAYOUT, 10)
        visit.check(bool(sized and resized), "&render=native draws at the device pixels: %s, after a resize %s"
                    % (sized and sized["buffer"], resized and resized["buffer"]))
        b.press("Escape")
        visit.ended("The show was stopped while it was loading.", "Escape on the device-pixel page")
        faults = b.console_faults()
        visit.check(not faults, "nothing uncaught or in error in the console%s" % (": " + "; ".join(faults[:5]) if faults else ""))
    finally:
        visit.close()
    return 1 if visit.faults else 0


def test_whole_show(build_web):
    visit = Visit(build_web)
    b = visit.browser
    try:
        b.viewport(1920, 1080)
        b.navigate(visit.url)
        b.wait_for("typeof download == 'object' && !!download.module && download.program", 60)
        started = time.monotonic()
        b.click("#play")
        visit.playing_from_start("Play")
        heard = 0.0
        while time.monotonic() - started < 900:
            now = b.evaluate("running ? Module._audio_web_heard_seconds() : -1")
            if now < 0:
                break
            heard = now
            time.sleep(1.0)
        print("page: the show ran %.0f s, the song heard to %.1f s" % (time.monotonic() - started, heard))
        visit.ended("The show has ended.", "the end marker")
        visit.screenshot("ending-after-the-end-marker")
        faults = b.console_faults()
        visit.check(not faults, "nothing uncaught or in error in the console over the whole show%s"
                    % (": " + "; ".join(faults[:5]) if faults else ""))
    finally:
        visit.close()
    return 1 if visit.faults else 0


def measure_load(build_web, rate=None, delay_ms=0.0):
    visit = Visit(build_web, rate, delay_ms)
    b = visit.browser
    try:
        b.viewport(1920, 1080)
        opened = time.monotonic()
        b.navigate(visit.url)
        times = {}
        clicked, clicked_at = False, 0.0
        while time.monotonic() - opened < 300 and "show" not in times:
            at = time.monotonic() - opened
            state = b.evaluate("[typeof download == 'object' ? !!download.module && download.program : null, "
                               "typeof Module == 'object' && Module ? Module.demoFrames || 0 : 0, "
                               "typeof Module == 'object' && Module ? !!Module.demoAudio : false]")
            if not clicked and state[0] is not None and b.click("#play"):
                clicked = True
            if state[0] is None and not state[2] and at - clicked_at > 0.3:
                # A page without Play: a click on the canvas whenever one is wanted (the card,
                # "click to start").
                b.click("#canvas")
                clicked_at = at
            if (state[0] or (state[0] is None and state[1])) and "download" not in times:
                times["download"] = at
            if state[1] and "program" not in times:
                times["program"] = at
            if state[2]:
                times["show"] = at
            time.sleep(0.02)
        sent = sum(size for _, _, _, size in visit.server.sent)
        print("page %s at %s, %g ms a request: %s; %d bytes sent" % (
            build_web, "%g bytes/s" % rate if rate else "full speed", delay_ms,
            ", ".join("%s %.2f s" % kv for kv in times.items()), sent))
    finally:
        visit.close()
    return 0 if "show" in times else 1


BLOCK = 128  # frames of a render quantum


def compare_blocks(recording, render):
    """Walks the recording block by block against the render (both 16-bit stereo
    bytes), from a second into the sound: where a block departs from the render,
    the frame it departs at, the silence there and where the sound goes on."""
    size = BLOCK * 4
    frames = len(recording) // 4
    first = next((i for i in range(0, frames * 4, 4) if recording[i:i + 4] != b"\0\0\0\0"), None)
    if first is None:
        return ["the recording is silent"], {}
    # From a second into the sound: the recorder's own start (the MediaStream
    # connected while the page already played) is not the page's output.
    p = first // 4 + 44100
    e = find_frames(render, recording[p * 4:p * 4 + size], 0, len(render) // 4)
    if e < 0:
        return ["the block a second into the sound is not in the render"], {}
    counts = {"blocks in place": 0, "silent frames": 0, "missing frames": 0, "repeated frames": 0,
              "blocks not in the render": 0}
    events, begin = [], e
    while p + BLOCK <= frames and e + BLOCK <= len(render) // 4:
        if recording[p * 4:p * 4 + size] == render[e * 4:e * 4 + size]:
            counts["blocks in place"] += 1
            p, e = p + BLOCK, e + BLOCK
            continue
        k = next(f for f in range(BLOCK) if recording[(p + f) * 4:(p + f + 1) * 4] != render[(e + f) * 4:(e + f + 1) * 4])
        p, e = p + k, e + k
        zeros = 0
        while p + zeros < frames and recording[(p + zeros) * 4:(p + zeros + 1) * 4] == b"\0\0\0\0":
            zeros += 1
        if p + zeros + BLOCK > frames:
            events.append("recording frame %d: %d silent frames to the end" % (p, zeros))
            break
        found = find_frames(render, recording[(p + zeros) * 4:(p + zeros) * 4 + size], e - 5 * 44100, e + 5 * 44100)
        if found < 0:
            counts["blocks not in the render"] += 1
            events.append("recording frame %d (render frame %d due): a block not in the render" % (p, e))
            p, e = p + BLOCK, e + BLOCK
            continue
        shift = found - e
        counts["silent frames"] += zeros
        counts["missing frames" if shift > 0 else "repeated frames"] += abs(shift)
        events.append("recording frame %d (render frame %d): %d silent frames (%.1f ms), then the sound goes on %s"
                      % (p, e, zeros, zeros * 1000 / 44100,
                         "where it was" if shift == 0 else "%+d frames away (%s)" % (shift, "skipped" if shift > 0
                                                                                    else "repeated")))
        p, e = p + zeros, found
    counts["render frames compared"] = "%d to %d" % (begin, e)
    return events, counts


def find_frames(haystack, needle, lo, hi):
    """Frame index of needle (16-bit stereo bytes) in haystack between frames lo and hi, or -1."""
    lo = max(0, lo)
    at = haystack.find(needle, lo * 4, hi * 4 + len(needle))
    while at >= 0 and at % 4:
        at = haystack.find(needle, at + 1, hi * 4 + len(needle))
    return at // 4 if at >= 0 else -1


def record_once(build_web, query, render):
    server = run_page(build_web, query, tempfile.gettempdir(), 240)
    recording = server.recording
    if os.environ.get("PAGE_TEST_KEEP"):
        with open(os.path.join(tempfile.gettempdir(), "page-record-%s.raw" % query.replace("&", "-")), "wb") as f:
            f.write(recording)
    print("page (%s): exit code %s, %.2f s recorded" % (query, server.exit_code, len(recording) / 4 / 44100))
    events, counts = compare_blocks(recording, render)
    for line in events[:40]:
        print("  " + line)
    if len(events) > 40:
        print("  ... %d more" % (len(events) - 40))
    print("  " + ", ".join("%s: %s" % kv for kv in counts.items()))
    return 0 if server.exit_code == 0 and recording else 1


def record_runs(build_web, xmrender):
    work = tempfile.mkdtemp(prefix="page-test-record-")
    try:
        wav = os.path.join(work, "soundtrack.wav")
        subprocess.run([xmrender, os.path.join(ROOT, "assets", "music", "soundtrack.xm"), wav, "--seconds", "60"],
                       check=True, stdout=subprocess.DEVNULL)
        with wave.open(wav) as w:
            render = w.readframes(w.getnframes())
    finally:
        shutil.rmtree(work)
    return (record_once(build_web, "record=20", render)
            | record_once(build_web, "record=20&stall=150@3", render)
            | record_once(build_web, "record=30&hide=15000@3", render))


def main(argv):
    if len(argv) in (5, 7, 9) and argv[1] == "shots":
        extra = dict(zip(argv[5::2], argv[6::2]))
        if set(extra) <= {"--size", "--fps"}:
            return test_shots(argv[2], argv[3], argv[4], extra.get("--size"), extra.get("--fps"))
    if len(argv) == 4 and argv[1] == "audio":
        return test_audio(argv[2], argv[3])
    if len(argv) == 3 and argv[1] == "nowebgl":
        return test_without_webgl(argv[2])
    if len(argv) == 4 and argv[1] == "record":
        return record_runs(argv[2], argv[3])
    if len(argv) == 3 and argv[1] == "bench":
        return run_bench(argv[2])
    if len(argv) == 3 and argv[1] == "visit":
        return test_visit(argv[2])
    if len(argv) == 3 and argv[1] == "show":
        return test_whole_show(argv[2])
    if len(argv) in (3, 5) and argv[1] == "load":
        return measure_load(argv[2], *([serve_web.parse_rate(argv[3]), float(argv[4])] if len(argv) == 5 else []))
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
