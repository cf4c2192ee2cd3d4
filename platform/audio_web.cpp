// The audio device in a web page: Web Audio's ScriptProcessor (the page has one
// thread and Debian's emscripten no audio worklets) pulls the ring through
// audio_web_pull in its callback, between animation frames. The first
// audio_start_loop waits for a click or key on the page: browsers start sound only
// after a user's gesture. All on the browser's main thread.
//   ring, ring_frames, playing - audio_start_loop / audio_reset
//   pulled_frames              - audio_web_pull (or audio_advance on the virtual clock)
// The play position is what the listener hears: the frames pulled before the
// buffer now playing plus the AudioContext time since that buffer began. A page
// without Web Audio (or whose AudioContext will not start) plays silently on the
// page's clock instead: the position is the time since the gesture.
#include "platform/audio.h"
#include "platform/ring_copy.h"

#include <emscripten.h>

#include <cstring>
#include <vector>

namespace {

bool use_virtual_clock;
bool is_open;
bool device_started;              // the AudioContext runs (after the first gesture)
bool silent;                      // no AudioContext: the position follows the page clock
double silent_start_ms;           // performance.now() when the silent clock started
uint32_t device_rate;             // frames per second
const int16_t* ring;
uint32_t ring_frames;
bool playing;
uint64_t pulled_frames;           // handed to the browser since audio_start_loop
std::vector<int16_t> pull_buffer; // the callback's frames, interleaved left/right
uint64_t heard_frames;            // the last position reported: it never goes back

// Copies frames from the ring at the pull position into out, then moves the position.
void play_frames(int16_t* out, uint32_t frames) {
    if (!playing || !ring || ring_frames == 0) {
        if (out) std::memset(out, 0, size_t(frames) * 4);
        return;
    }
    if (out) copy_ring_frames(ring, ring_frames, pulled_frames, out, frames);
    pulled_frames += frames;
}

// Shows "click to start" on the page, waits for the gesture, then starts an
// AudioContext at rate whose ScriptProcessor pulls frames_per_callback at a time.
EM_ASYNC_JS(int, start_device_after_gesture, (uint32_t rate, uint32_t frames_per_callback), {
    if (Module.onDemoState) Module.onDemoState("click to start");
    await new Promise(function(resume) {
        function go() {
            window.removeEventListener("click", go);
            window.removeEventListener("keydown", go);
            resume();
        }
        window.addEventListener("click", go);
        window.addEventListener("keydown", go);
    });
    var Context = window.AudioContext || window.webkitAudioContext;
    var context = null;
    try {
        if (Context) context = new Context({ sampleRate: rate });
    } catch (e) {
        context = null;
    }
    if (!context) {
        if (Module.onDemoState) Module.onDemoState("playing without sound");
        return 0;
    }
    var node = context.createScriptProcessor(frames_per_callback, 0, 2);
    // energy: the sum of squares of every sample handed to the browser (the page's
    // test compares it with the native mixer's over the same frames).
    var clock = { frames: 0, time: 0, energy: 0 };
    node.onaudioprocess = function(e) {
        var count = e.outputBuffer.length;
        clock.frames = Module._audio_web_pulled();
        clock.time = e.playbackTime;
        var at = Module._audio_web_pull(count) >> 1;
        var left = e.outputBuffer.getChannelData(0);
        var right = e.outputBuffer.getChannelData(1);
        var energy = 0;
        for (var i = 0; i < count; ++i) {
            var l = HEAP16[at + 2 * i] / 32768, r = HEAP16[at + 2 * i + 1] / 32768;
            left[i] = l;
            right[i] = r;
            energy += l * l + r * r;
        }
        clock.energy += energy;
    };
    node.connect(context.destination);
    try {
        await context.resume();
    } catch (e) {
    }
    if (context.state != "running") {  // its clock would stand still: the show plays silently instead
        node.disconnect();
        context.close();
        if (Module.onDemoState) Module.onDemoState("playing without sound");
        return 0;
    }
    Module.demoAudio = { context: context, node: node, clock: clock };
    if (Module.onDemoState) Module.onDemoState("playing");
    return 1;
});

// Frames heard so far by the AudioContext clock (may be fractional); 0 before start.
EM_JS(double, device_heard_frames, (uint32_t rate), {
    var audio = Module.demoAudio;
    if (!audio || audio.clock.time == 0) return 0;
    var since = (audio.context.currentTime - audio.clock.time) * rate;
    return Math.max(0, audio.clock.frames + since);
});

EM_JS(void, stop_device, (), {
    var audio = Module.demoAudio;
    if (!audio) return;
    audio.node.disconnect();
    audio.context.close();
    Module.demoAudio = null;
});

}  // namespace

// Called by the ScriptProcessor: frames from the ring; returns where they lie in memory.
extern "C" EMSCRIPTEN_KEEPALIVE int16_t* audio_web_pull(uint32_t frames) {
    pull_buffer.resize(size_t(frames) * 2);
    play_frames(pull_buffer.data(), frames);
    return pull_buffer.data();
}

// Called by the ScriptProcessor: frames pulled since audio_start_loop (below 2^53).
extern "C" EMSCRIPTEN_KEEPALIVE double audio_web_pulled() { return double(pulled_frames); }

// For the page's test: the play position in seconds.
extern "C" EMSCRIPTEN_KEEPALIVE double audio_web_heard_seconds() {
    return double(audio_position_bytes() / 4) / double(device_rate ? device_rate : 1);
}

void audio_use_virtual_clock(bool on) { use_virtual_clock = on; }
bool audio_virtual_clock() { return use_virtual_clock; }

bool audio_open(uint32_t rate) {
    audio_close();
    device_rate = rate;
    is_open = true;  // the device itself starts with the first loop, after a gesture
    return true;
}

void audio_start_loop(const int16_t* new_ring, uint32_t frames) {
    if (!is_open) return;
    ring = new_ring;
    ring_frames = frames;
    pulled_frames = 0;
    heard_frames = 0;
    playing = true;
    if (use_virtual_clock) return;
    if (!device_started && !silent) {
        device_started = start_device_after_gesture(device_rate, 2048) != 0;
        silent = !device_started;
        if (silent) emscripten_log(EM_LOG_CONSOLE, "xmasdemo: no Web Audio in this page; the show plays without sound");
    }
    if (silent) silent_start_ms = emscripten_get_now();
}

void audio_ring_updated() {}  // the callback runs between frames on this thread

uint64_t audio_position_bytes() {
    if (!playing) return 0;
    if (use_virtual_clock) return pulled_frames * 4;
    if (silent) {
        // Nobody pulls: the frames of the time since the gesture count as handed over.
        const double elapsed = (emscripten_get_now() - silent_start_ms) / 1000.0 * double(device_rate);
        if (elapsed > double(pulled_frames)) pulled_frames = uint64_t(elapsed);
        return pulled_frames * 4;
    }
    // Never past what was handed over, never backwards.
    double heard = device_heard_frames(device_rate);
    if (heard > double(pulled_frames)) heard = double(pulled_frames);
    if (uint64_t(heard) > heard_frames) heard_frames = uint64_t(heard);
    return heard_frames * 4;
}

void audio_reset() {
    playing = false;
    ring = nullptr;
    ring_frames = 0;
    pulled_frames = 0;
    heard_frames = 0;
}

void audio_close() {
    audio_reset();
    if (device_started) stop_device();
    device_started = false;
    silent = false;
    is_open = false;
}

void audio_advance(uint32_t frames, int16_t* out) {
    if (!use_virtual_clock) return;
    play_frames(out, frames);
}
