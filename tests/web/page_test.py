#!/usr/bin/python3
"""Runs the web build's page in headless Chromium and checks what it does.

    page_test.py shots BUILD_WEB NATIVE_PROGRAM POSITIONS
        The page renders the show on its virtual clock (?shots=POSITIONS) and
        hands each shot back as a PNG data URL; the native program renders the
        same positions with --shots; tools/compare_frames.py applies the picture
        rule to each pair.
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
    page_test.py bench BUILD_WEB
        Not a test: the page plays the whole show with --bench (one frame an
        animation frame, so no frame is shorter than the page's frame interval)
        and this prints what the program printed: each scene's mean and worst
        frame times in the browser.

A small HTTP server serves BUILD_WEB and takes the page's POSTs (/shot/NAME,
/report, /done). Exits 1 with the reason on failure; the shots stay for a look
when they differ, or always with PAGE_TEST_KEEP=1 in the environment.
"""
import base64
import http.server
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
CHROMIUM_FLAGS = [
    "--headless=new", "--no-sandbox", "--no-first-run", "--mute-audio",
    "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
    "--autoplay-policy=no-user-gesture-required",
]


class PageServer(http.server.ThreadingHTTPServer):
    def __init__(self, folder, out):
        self.folder, self.out = folder, out
        self.done = threading.Event()
        self.exit_code = None
        self.reports = []
        self.log = []  # lines the program printed, in the order they came
        super().__init__(("127.0.0.1", 0), PageHandler)


class PageHandler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=self.server_folder(args), **kwargs)

    @staticmethod
    def server_folder(args):
        return args[2].folder

    def log_message(self, *args):
        pass

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", 0))).decode()
        if self.path.startswith("/shot/"):
            name = os.path.basename(self.path)
            header, _, data = body.partition(",")
            if name.endswith(".png") and header == "data:image/png;base64":
                with open(os.path.join(self.server.out, name), "wb") as f:
                    f.write(base64.b64decode(data))
        elif self.path == "/log":
            self.server.log.append(body)
        elif self.path == "/report":
            self.server.reports.append(json.loads(body))
        elif self.path == "/done":
            self.server.exit_code = int(body or -1)
            self.server.done.set()
        self.send_response(204)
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


def test_shots(build_web, native, positions):
    work = tempfile.mkdtemp(prefix="page-test-shots-")
    web_dir, native_dir = os.path.join(work, "web"), os.path.join(work, "native")
    os.makedirs(web_dir)
    started = time.monotonic()
    server = run_page(build_web, "shots=" + positions, web_dir, 1500)
    print("page: %.0f s for %s" % (time.monotonic() - started, positions))
    if server.exit_code != 0:
        print("page-test: the page ended with %s" % server.exit_code)
        return 1
    subprocess.run([native, "--shots", native_dir, "--at", positions, "--name-seed", "1"],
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


def main(argv):
    if len(argv) == 5 and argv[1] == "shots":
        return test_shots(argv[2], argv[3], argv[4])
    if len(argv) == 4 and argv[1] == "audio":
        return test_audio(argv[2], argv[3])
    if len(argv) == 3 and argv[1] == "nowebgl":
        return test_without_webgl(argv[2])
    if len(argv) == 3 and argv[1] == "bench":
        return run_bench(argv[2])
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
