// Headless output. The video is piped raw to an ffmpeg child (started with an
// argument vector, no shell); the sound is collected and muxed in afterwards.
#include "host/capture.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/output.h"
#include "platform/platform.h"

namespace {

constexpr int frame_width = 640;
constexpr int frame_height = 480;
constexpr uint32_t audio_rate = 44100;

struct CaptureState {
    RunMode mode = RunMode::interactive;
    int fps = 60;
    std::string output;                 // video file or shot directory
    std::string video_temp, audio_temp;
    ChildProcess encoder;               // ffmpeg writing the picture-only video, fed through its input
    bool encoder_failed = false;
    std::vector<uint8_t> frame;         // last frame read, RGB, top row first
    bool have_frame = false;
    std::vector<int16_t> audio;         // interleaved stereo, the whole show
    std::vector<ShotRequest> shots;     // still to take, in order
    size_t next_shot = 0;
};
CaptureState cap;

void put_le(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

bool write_wav(const std::string& path, const std::vector<int16_t>& stereo) {
    std::vector<uint8_t> head;
    const uint32_t data_bytes = uint32_t(stereo.size() * 2);
    head.insert(head.end(), {'R', 'I', 'F', 'F'});
    put_le(head, 36 + data_bytes, 4);
    head.insert(head.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put_le(head, 16, 4);
    put_le(head, 1, 2);                 // PCM
    put_le(head, 2, 2);                 // stereo
    put_le(head, audio_rate, 4);
    put_le(head, audio_rate * 4, 4);    // bytes per second
    put_le(head, 4, 2);                 // bytes per frame
    put_le(head, 16, 2);                // bits per sample
    head.insert(head.end(), {'d', 'a', 't', 'a'});
    put_le(head, data_bytes, 4);
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(head.data(), 1, head.size(), f) == head.size();
    // Samples are stored little-endian, as this machine holds them.
    ok = ok && fwrite(stereo.data(), 2, stereo.size(), f) == stereo.size();
    return fclose(f) == 0 && ok;
}

void read_frame() {
    cap.frame.resize(size_t(frame_width) * frame_height * 3);
    platform_read_frame(cap.frame.data(), frame_width, frame_height);
    cap.have_frame = true;
}

void encode_frame() {
    if (cap.encoder.input < 0 || cap.encoder_failed) return;
    if (!cap.have_frame) read_frame();
    if (!platform_write_child(cap.encoder, cap.frame.data(), cap.frame.size())) cap.encoder_failed = true;
}

void write_shot(const ShotRequest& shot) {
    std::string label = shot.label;
    for (char& c : label)
        if (c == '/') c = '-';
    const std::string path = cap.output + "/shot-" + label + ".png";
    if (platform_write_png(path.c_str(), cap.frame.data(), frame_width, frame_height))
        fprintf(stderr, "xmasdemo: wrote %s\n", path.c_str());
}

}  // namespace

bool capture_start(const DemoOptions& options) {
    cap.mode = options.mode;
    cap.fps = options.fps;
    cap.output = options.output;
    cap.shots = options.shots;
    if (cap.mode == RunMode::shots) {
        std::error_code error;
        std::filesystem::create_directories(cap.output, error);
        if (error) {
            fprintf(stderr, "xmasdemo: cannot create %s: %s\n", cap.output.c_str(), error.message().c_str());
            return false;
        }
        return true;
    }
    if (cap.mode != RunMode::capture) return true;
    if (const char* missing = platform_child_processes_missing()) {
        fprintf(stderr, "xmasdemo: --capture is not available: %s\n", missing);
        return false;
    }
    cap.video_temp = cap.output + ".video.mp4";
    cap.audio_temp = cap.output + ".audio.wav";
    const std::string size = std::to_string(frame_width) + "x" + std::to_string(frame_height);
    const bool started =
        platform_spawn({"ffmpeg", "-y", "-loglevel", "error", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", size, "-r",
                        std::to_string(cap.fps), "-i", "pipe:0", "-c:v", "libx264", "-preset", "veryfast", "-crf",
                        "18", "-pix_fmt", "yuv420p", cap.video_temp},
                       true, &cap.encoder);
    if (!started) {
        fprintf(stderr, "xmasdemo: cannot start ffmpeg (is it installed?)\n");
        return false;
    }
    // About four minutes of stereo at 44.1 kHz.
    cap.audio.reserve(size_t(audio_rate) * 2 * 260);
    return true;
}

void capture_loading_frame(int frame_index) {
    cap.have_frame = false;
    if (cap.mode == RunMode::capture) encode_frame();
    while (cap.mode == RunMode::shots && cap.next_shot < cap.shots.size() && cap.shots[cap.next_shot].loading &&
           cap.shots[cap.next_shot].frame <= frame_index) {
        if (!cap.have_frame) read_frame();
        write_shot(cap.shots[cap.next_shot++]);
    }
}

void capture_playback_frame(uint32_t position) {
    cap.have_frame = false;
    if (cap.mode == RunMode::capture) encode_frame();
    // Loading-phase requests that were never reached (the phase was shorter) are skipped.
    while (cap.mode == RunMode::shots && cap.next_shot < cap.shots.size() &&
           (cap.shots[cap.next_shot].loading || cap.shots[cap.next_shot].position <= position)) {
        if (cap.shots[cap.next_shot].loading) {
            ++cap.next_shot;
            continue;
        }
        if (!cap.have_frame) read_frame();
        write_shot(cap.shots[cap.next_shot++]);
    }
}

void capture_repeat_frame() {
    if (cap.mode == RunMode::capture) encode_frame();
}

void capture_audio(const int16_t* stereo, uint32_t frames) {
    if (cap.mode == RunMode::capture) cap.audio.insert(cap.audio.end(), stereo, stereo + size_t(frames) * 2);
}

bool capture_wants_more() {
    return cap.mode != RunMode::shots || cap.next_shot < cap.shots.size();
}

bool capture_finish() {
    if (cap.mode != RunMode::capture) return true;
    platform_close_child_input(&cap.encoder);
    bool ok = platform_wait_child(&cap.encoder) && !cap.encoder_failed;
    if (!ok) fprintf(stderr, "xmasdemo: the video encoder failed\n");
    if (ok && !write_wav(cap.audio_temp, cap.audio)) {
        fprintf(stderr, "xmasdemo: cannot write %s\n", cap.audio_temp.c_str());
        ok = false;
    }
    if (ok) {
        ChildProcess mux;
        ok = platform_spawn({"ffmpeg", "-y", "-loglevel", "error", "-i", cap.video_temp, "-i", cap.audio_temp, "-c:v",
                             "copy", "-c:a", "aac", "-b:a", "192k", "-movflags", "+faststart", cap.output},
                            false, &mux) &&
             platform_wait_child(&mux);
        if (!ok) fprintf(stderr, "xmasdemo: muxing the sound into %s failed\n", cap.output.c_str());
    }
    std::error_code ignored;
    std::filesystem::remove(cap.video_temp, ignored);
    std::filesystem::remove(cap.audio_temp, ignored);
    if (ok) fprintf(stderr, "xmasdemo: wrote %s\n", cap.output.c_str());
    return ok;
}
