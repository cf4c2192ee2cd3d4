#!/usr/bin/env python3
"""Measures the lead of the picture over the sound at every hard-cut scene change
of a windowed run: Xvfb plus a PulseAudio server of its own with a null sink, one
ffmpeg recording the screen (x11grab, 60 Hz) and the sink's monitor with shared
wall-clock timestamps. The recorded sound is located against xmrender's render of
the soundtrack exactly to the frame (the recording is bit-identical to the render,
so the peak of the cross-correlation is an exact match of the render's bytes);
each scene's first sound frame then has a time in the recording. The picture's
switch is the frame-difference jump near it.

    av_sync.py record --demo BIN --out DIR [--display N]
    av_sync.py analyse --out DIR --render WAV --rows ROWS --bench BENCH

ROWS comes from row_starts.cpp, BENCH from `xmasdemo --bench --fps 1` (the scene
table's starts), WAV from `xmrender soundtrack.xm WAV --seconds 300`:

    g++ -std=c++20 -O2 -I. -Ibuild -o row_starts tools/av_sync/row_starts.cpp \
        tools/xmrender/offline_device.cpp build/music/libmusic_core.a
    ./row_starts assets/music/soundtrack.xm 290 > ROWS

Lead > 0: the picture changes before its sound is heard. The picture's time is
x11grab's grab time, up to one grab (16.7 ms) after the frame was shown. A scene
change counts when one frame difference stands well above the scene's motion with
no other of its size within 250 ms (fades and flashing scenes are left out).
Measuring aid only; needs Xvfb, pulseaudio, ffmpeg.
"""
import argparse, os, signal, statistics, struct, subprocess, sys, time, wave

RATE = 44100
W, H = 160, 120   # the recorded picture, scaled down and grey


def record(args):
    os.makedirs(args.out, exist_ok=True)
    env = dict(os.environ)
    runtime = os.path.join(args.out, "pulse")
    os.makedirs(runtime, exist_ok=True)
    env.update(PULSE_RUNTIME_PATH=runtime, PULSE_STATE_PATH=runtime, XDG_RUNTIME_DIR=runtime,
               DISPLAY=":%d" % args.display, PULSE_SERVER="unix:" + os.path.join(runtime, "native"))
    procs = []
    try:
        xvfb = subprocess.Popen(["Xvfb", ":%d" % args.display, "-screen", "0", "640x480x24", "-nolisten", "tcp"],
                                stderr=subprocess.DEVNULL)
        procs.append(xvfb)
        pulse = subprocess.Popen(["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--system=false",
                                  "--disallow-exit", "-L", "module-native-protocol-unix socket=" +
                                  os.path.join(runtime, "native") + " auth-anonymous=1",
                                  "-L", "module-null-sink sink_name=avsync rate=44100 format=s16le channels=2",
                                  "--log-target=stderr"], env=env, stderr=open(os.path.join(args.out, "pulse.log"), "w"))
        procs.append(pulse)
        time.sleep(2)
        subprocess.run(["pactl", "set-default-sink", "avsync"], env=env, check=True)
        ff = subprocess.Popen(["ffmpeg", "-y", "-loglevel", "warning", "-thread_queue_size", "1024",
                               "-f", "x11grab", "-framerate", "60", "-video_size", "640x480", "-i", ":%d" % args.display,
                               "-thread_queue_size", "1024", "-f", "pulse", "-sample_rate", "44100", "-channels", "2",
                               "-i", "avsync.monitor", "-copyts", "-fps_mode", "passthrough",
                               "-vf", "scale=%d:%d,format=gray" % (W, H), "-c:v", "ffv1", "-c:a", "pcm_s16le",
                               "-f", "nut", os.path.join(args.out, "rec.nut")],
                              env=env, stdin=subprocess.PIPE, stderr=open(os.path.join(args.out, "ffmpeg.log"), "w"))
        procs.append(ff)
        time.sleep(3)
        started = time.time()
        demo = subprocess.run([args.demo, "--windowed"], env=dict(env, SDL_AUDIODRIVER="pulseaudio"),
                              stdout=subprocess.DEVNULL, stderr=open(os.path.join(args.out, "demo.log"), "w"))
        print("demo exit %d after %.2f s" % (demo.returncode, time.time() - started))
        time.sleep(1)
        ff.communicate(b"q", timeout=60)
    finally:
        for p in reversed(procs):
            if p.poll() is None:
                p.send_signal(signal.SIGTERM)
                try:
                    p.wait(10)
                except subprocess.TimeoutExpired:
                    p.kill()


def probe_lines(path, stream, entries):
    return subprocess.run(["ffprobe", "-v", "error", "-select_streams", stream, "-show_entries", entries,
                           "-of", "csv=p=0", path], capture_output=True, text=True, check=True).stdout.split()


def find_frame(haystack, needle, lo, hi):
    """Frame index of needle (16-bit stereo bytes) in haystack between frames lo and hi, or -1."""
    lo = max(0, lo)
    at = haystack.find(needle, lo * 4, hi * 4 + len(needle))
    while at >= 0 and at % 4:
        at = haystack.find(needle, at + 1, hi * 4 + len(needle))
    return at // 4 if at >= 0 else -1


def analyse(args):
    rec = os.path.join(args.out, "rec.nut")
    audio = subprocess.run(["ffmpeg", "-v", "error", "-i", rec, "-map", "0:a", "-f", "s16le", "-"],
                           capture_output=True, check=True).stdout
    # The null sink plays on the system clock at 44 100 Hz: recording frame i was
    # heard at t0 + i / 44 100. t0 from the packets' wall-clock stamps (median, after
    # the first second, whose stamps the capture still smooths).
    packets = [line.split(",") for line in probe_lines(rec, "a", "packet=pts_time,size")]
    offsets, frames_before = [], 0
    for stamp, size in packets:
        if frames_before > RATE:
            offsets.append(float(stamp) - frames_before / RATE)
        frames_before += int(size) // 4
    t0 = statistics.median(offsets)
    spread = (statistics.quantiles(offsets, n=20)[0], statistics.quantiles(offsets, n=20)[-1])
    pts = [float(x) for x in probe_lines(rec, "v", "frame=pts_time")]
    video = subprocess.run(["ffmpeg", "-v", "error", "-i", rec, "-map", "0:v", "-fps_mode", "passthrough",
                            "-f", "rawvideo", "-pix_fmt", "gray", "-"], capture_output=True, check=True).stdout
    frames = len(video) // (W * H)
    pts = pts[:frames]
    with wave.open(args.render) as w:
        render = w.readframes(w.getnframes())
    probe_at = 10 * RATE
    offset = find_frame(audio, render[probe_at * 4:(probe_at + 4096) * 4], 0, len(audio) // 4) - probe_at
    if offset + probe_at < 0:
        sys.exit("the render is not found in the recorded sound")
    print("t0 spread (5-95 %%) %.1f ms; render frame 0 at recording frame %d"
          % ((spread[1] - spread[0]) * 1000, offset))
    rows = {}
    for line in open(args.rows):
        o, r, f = line.split()
        rows[(int(o), int(r))] = int(f)
    starts = []
    for line in open(args.bench):
        parts = line.split()
        if len(parts) >= 2 and parts[0].isdigit() and "/" in parts[1]:
            o, r = parts[1].split("/")
            starts.append((int(parts[0]), (int(o), int(r))))

    def diff(j):
        a, b = video[(j - 1) * W * H:j * W * H], video[j * W * H:(j + 1) * W * H]
        return sum(abs(x - y) for x, y in zip(a, b)) / (W * H)

    leads = []
    print("scene start  shift_ms  sound_s   jump  motion  lead_ms  cut")
    shift = 0   # frames the recording has drifted from the render (underruns insert silence)
    for scene, start in starts[1:]:
        if start not in rows:
            continue
        s = rows[start]
        # The render's frames from the scene's first one, found exactly near where expected.
        where = find_frame(audio, render[s * 4:(s + 2048) * 4], offset + shift + s - 3 * RATE,
                           offset + shift + s + 3 * RATE)
        if where < 0:
            print("%5d %5s  the scene's first sound is not in the recording" % (scene, "%d/%d" % start))
            continue
        shift = where - offset - s
        t_sound = t0 + where / RATE
        window = [j for j in range(1, frames) if abs(pts[j] - t_sound) <= 0.25]
        if len(window) < 10:
            continue
        d = {j: diff(j) for j in window}
        best = max(d, key=d.get)
        motion = statistics.median(d.values())
        lead = (t_sound - pts[best]) * 1000
        others = [v for j, v in d.items() if abs(j - best) > 1]
        # A hard cut: one jump well above the scene's motion, and no other jump of its
        # size in the window (the ring tunnel's and the fireworks' flashes are not cuts).
        cut = d[best] >= 10 and d[best] >= 4 * max(motion, 1.0) and max(others) <= d[best] / 2
        print("%5d %5s %9.1f %8.3f %6.1f %7.1f %8.1f  %s" % (scene, "%d/%d" % start, shift * 1000 / RATE,
                                                            t_sound - t0, d[best], motion, lead,
                                                            "yes" if cut else "no"))
        if args.verbose:
            print("      " + " ".join("%.0f" % d[j] for j in window))
        if cut:
            leads.append((scene, lead))
    if leads:
        values = [l for _, l in leads]
        print("hard cuts %d: median lead %.1f ms, mean %.1f, min %.1f, max %.1f (grab time; the picture appeared "
              "0-16.7 ms before its grab)" % (len(values), statistics.median(values), statistics.mean(values),
                                              min(values), max(values)))
        print("cuts:", " ".join(str(s) for s, _ in leads))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("mode", choices=["record", "analyse"])
    ap.add_argument("--demo")
    ap.add_argument("--out", required=True)
    ap.add_argument("--display", type=int, default=71)
    ap.add_argument("--render")
    ap.add_argument("--rows")
    ap.add_argument("--bench")
    ap.add_argument("--verbose", action="store_true")
    args = ap.parse_args()
    record(args) if args.mode == "record" else analyse(args)


if __name__ == "__main__":
    main()
