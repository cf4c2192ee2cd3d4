// The audio device in a web page: an AudioWorklet of the page's own
// (audio_worklet.js) plays frames that the main thread posts to it from the ring,
// keeping feed_ahead_seconds of sound queued in it, so that a main
// thread busy for a while (a shader link, a slow frame) leaves no gap. The first
// audio_start_loop waits for a click or key on the page: browsers start sound
// only after a user's gesture. All on the browser's main thread; the shared play
// clock (platform/audio_clock.h) hands the frames out and holds the pause.
//   key_paused, hidden - audio_pause (Space) and the page's visibilitychange
// The play position is what the listener hears: the frames the worklet has
// played, plus the context time since its last report, less the context's output
// and base latencies. A page without Web Audio (or whose AudioContext will not
// start) plays silently on the page's clock instead.
#include "platform/audio.h"
#include "platform/audio_clock.h"

#include <emscripten.h>

#include <vector>

namespace {

constexpr double feed_ahead_seconds = 0.4;   // queued in the worklet: more than a 150 ms stall
constexpr uint32_t chunk_frames = 2048;       // frames per message to the worklet at most

bool is_open;
bool device_started;              // the AudioContext runs (after the first gesture)
bool tried_device;                // the gesture has been waited for once
bool key_paused;                  // Space
bool hidden;                      // the page is hidden
std::vector<int16_t> chunk;       // frames on their way to the worklet

uint64_t now_us() { return uint64_t(emscripten_get_now() * 1000.0); }

// Unless the visitor has already clicked or pressed a key on the page (its Play
// button), shows "click to start" and waits for the gesture; then starts an
// AudioContext at rate with the worklet; false (and the page told why) when
// there is no sound to be had.
EM_ASYNC_JS(int, start_device_after_gesture, (uint32_t rate), {
    var active = navigator.userActivation && navigator.userActivation.hasBeenActive;
    if (!active && Module.onDemoState) Module.onDemoState("click to start");
    Module.demoAwaitingGesture = !active;
    if (!active) await new Promise(function(resume) {
        function go() {
            window.removeEventListener("click", go);
            window.removeEventListener("keydown", go);
            resume();
        }
        window.addEventListener("click", go);
        window.addEventListener("keydown", go);
    });
    Module.demoAwaitingGesture = false;
    function without(why) {
        console.log("xmasdemo: " + why + "; the show plays without sound");
        if (Module.onDemoState) Module.onDemoState("playing without sound");
        return 0;
    }
    var Context = window.AudioContext || window.webkitAudioContext;
    var context = null;
    try {
        if (Context) context = new Context({ sampleRate: rate });
    } catch (e) {
        context = null;
    }
    if (!context) return without("no Web Audio in this page");
    if (!context.audioWorklet || typeof AudioWorkletNode == "undefined") {
        context.close();
        return without("no AudioWorklet (the page must come from https or localhost)");
    }
    var node = null;
    try {
        await context.audioWorklet.addModule("audio_worklet.js");
        node = new AudioWorkletNode(context, "xmasdemo-ring-player",
                                    { numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2] });
    } catch (e) {
        context.close();
        return without("the page's audio_worklet.js does not load (" + e + ")");
    }
    var audio = { context: context, node: node,
                  report: { played: 0, frame: 0, queued: 0, gaps: 0, jumps: 0, energy: 0 } };
    node.port.onmessage = function(event) { audio.report = event.data; };
    node.connect(context.destination);
    try {
        await context.resume();
    } catch (e) {
    }
    if (context.state != "running") {  // its clock would stand still: the show plays silently instead
        node.disconnect();
        context.close();
        return without("the AudioContext does not start");
    }
    Module.demoAudio = audio;
    if (Module.onDemoState) Module.onDemoState("playing");
    return 1;
});

// The page's visibility: hidden suspends the sound at once (the program's own
// loop stands still in a hidden page) and tells the program; shown tells it again.
EM_JS(void, watch_visibility, (), {
    document.addEventListener("visibilitychange", function() {
        if (Module.demoClosed) return;
        if (document.hidden && Module.demoAudio) Module.demoAudio.context.suspend();
        Module._audio_web_set_hidden(document.hidden ? 1 : 0);
    });
});

// out[0..4]: frames played by the worklet, frames queued in it, frames of context
// time since its report, the output's latency in frames; out[4]: 1 when the
// context has ended on its own (the device is gone).
EM_JS(void, read_device, (double* out, uint32_t rate), {
    var audio = Module.demoAudio;
    var at = out >> 3;
    if (!audio) {
        for (var i = 0; i < 5; ++i) HEAPF64[at + i] = 0;
        return;
    }
    var c = audio.context, r = audio.report;
    HEAPF64[at] = r.played;
    HEAPF64[at + 1] = r.queued;
    HEAPF64[at + 2] = Math.max(0, Math.floor(c.currentTime * rate - r.frame));
    HEAPF64[at + 3] = Math.round(((c.outputLatency || 0) + (c.baseLatency || 0)) * rate);
    HEAPF64[at + 4] = c.state == "closed" || c.state == "interrupted" ? 1 : 0;
});

EM_JS(void, post_frames, (const int16_t* samples, uint32_t frames, double start), {
    var audio = Module.demoAudio;
    if (!audio) return;
    var copy = HEAP16.slice(samples >> 1, (samples >> 1) + frames * 2);
    audio.node.port.postMessage({ start: start, samples: copy }, [copy.buffer]);
});

EM_JS(void, run_device, (int on), {
    var audio = Module.demoAudio;
    if (!audio) return;
    if (on) audio.context.resume();
    else audio.context.suspend();
});

EM_JS(void, stop_device, (), {
    var audio = Module.demoAudio;
    if (!audio) return;
    audio.node.disconnect();
    audio.context.close();
    Module.demoAudio = null;
});

// Where the worklet stands, from its last report: frames output and frames heard
// (those less the output's latency).
struct DeviceState {
    uint64_t output = 0;
    uint64_t heard = 0;
};

DeviceState read_state() {
    double report[5];
    read_device(report, clock_rate());
    const auto played = uint64_t(report[0]), queued = uint64_t(report[1]), since = uint64_t(report[2]);
    DeviceState state;
    state.output = heard_frames(played + queued, queued, since, 0);
    state.heard = heard_frames(played + queued, queued, since, uint64_t(report[3]));
    if (report[4] != 0) clock_lose_device(now_us(), state.heard, "the sound device was lost");
    return state;
}

uint64_t device_heard() { return read_state().heard; }

// Posts the ring's next frames until feed_ahead_seconds lie queued ahead of the
// worklet's output (whatever the output's latency beyond it).
void feed(uint64_t output) {
    if (!device_started || clock_paused() || clock_source() != ClockSource::device) return;
    const uint64_t target = output + uint64_t(feed_ahead_seconds * double(clock_rate()));
    while (clock_handed() < target) {
        const uint64_t start = clock_handed();
        const auto frames = uint32_t(target - start < chunk_frames ? target - start : chunk_frames);
        chunk.resize(size_t(frames) * 2);
        clock_pull(chunk.data(), frames);
        post_frames(chunk.data(), frames, double(start));
    }
}

void apply_pause() {
    const bool hold = key_paused || hidden;
    if (hold == clock_paused()) return;
    clock_pause(hold, now_us(), device_started ? device_heard() : 0);
    if (device_started) run_device(hold ? 0 : 1);
}

}  // namespace

// The page was hidden (1) or shown again (0).
extern "C" EMSCRIPTEN_KEEPALIVE void audio_web_set_hidden(int on) {
    hidden = on != 0;
    apply_pause();
}

// For the page's test: the play position in seconds.
extern "C" EMSCRIPTEN_KEEPALIVE double audio_web_heard_seconds() {
    return double(audio_position_bytes() / 4) / double(clock_rate());
}

void audio_set_verbose(bool) {}  // the browser's console keeps its own diagnostics

bool audio_open(uint32_t rate) {
    audio_close();
    if (rate == 0) return false;
    clock_open(rate, audio_virtual_clock() ? ClockSource::virtual_frames : ClockSource::device, nullptr);
    is_open = true;  // the device itself starts with the first loop, after a gesture
    return true;
}

void audio_start_loop(const int16_t* ring, uint32_t frames) {
    if (!is_open) return;
    if (!audio_virtual_clock() && !tried_device) {
        tried_device = true;
        // Escape during the loading phase: no show follows, so no sound is started.
        const bool stopping = EM_ASM_INT({ return Module.demoQuitting ? 1 : 0; }) != 0;
        device_started = !stopping && start_device_after_gesture(clock_rate()) != 0;
        if (!device_started) clock_open(clock_rate(), ClockSource::silent, "no Web Audio in this page");
        watch_visibility();
    }
    clock_start_loop(ring, frames, now_us());
    key_paused = false;
    if (hidden) apply_pause();
    feed(0);
}

void audio_ring_updated() {}  // the frames go out from this thread, in feed

uint64_t audio_position_bytes() {
    if (!clock_playing()) return 0;
    if (clock_source() != ClockSource::device || !device_started) return clock_position(now_us(), 0) * 4;
    const DeviceState state = read_state();
    feed(state.output);
    return clock_position(now_us(), state.heard) * 4;
}

void audio_pause(bool on) {
    key_paused = on;
    apply_pause();
}

void audio_reset() { clock_stop(); }

void audio_close() {
    audio_reset();
    if (device_started) stop_device();
    device_started = false;
    tried_device = false;
    is_open = false;
}
