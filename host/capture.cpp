// Headless output. The video is piped raw to an ffmpeg child (started with an
// argument vector, no shell) and the sound to a second one as it is played, so
// that both are encoded while the show renders; at the end a third puts the two
// streams into the video file as they are.
#include "host/capture.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/quit.h"
#include "core/types.h"
#include "platform/output.h"
#include "platform/platform.h"

// Turns a headless run into a video or a set of PNG pictures, with one shared state, cap, behind
// the calls. The host first calls capture_check, which validates the request without touching cap,
// then capture_start, which copies the options and, for a video, spawns the encoder. Completed
// frames then go down the encoder's pipe or, when a requested position is reached, into a picture,
// while the sound piles up in memory. capture_finish comes last: it ends the encoder and joins
// sound and picture, or reports the shots that are missing. In the other run modes the frame and
// sound calls change next to nothing.
extern char** environ;

namespace {

constexpr uint32_t audio_rate = audio_output_rate;

// Containers that hold H.264 video with AAC sound, by the extension ffmpeg goes by.
const char* const video_extensions[] = {".mp4", ".m4v", ".mov", ".mkv"};

// Frames on their way to the encoder. The main thread copies each frame it reads
// into a free buffer and queues it; the writer thread pipes the queued frames to
// ffmpeg in order, so that rendering goes on while the pipe waits for the
// encoder. At most queue_depth frames wait: then the main thread waits for the
// writer. Everything but the buffers' bytes is guarded by lock; a buffer belongs
// to the main thread while it is free and to the writer while it is queued.
constexpr int queue_depth = 4;
struct FrameQueue {
    std::mutex lock;
    std::condition_variable changed;       // a frame queued or written, or the end asked for
    std::vector<std::vector<uint8_t>> buffers;
    std::vector<int> free;                 // buffers the main thread may fill
    std::deque<int> ready;                 // buffers queued for the pipe, oldest first
    bool closing = false;                  // no more frames: the writer ends once ready is empty
    bool failed = false;                   // a write failed: the encoder no longer reads
    uint64_t written = 0;                  // frames the encoder took
    std::thread writer;
};

struct CaptureState {
    RunMode mode = RunMode::interactive;
    int fps = 60;
    int width = screen_width, height = screen_height;  // pixels of every frame (--size)
    std::string output;                 // video file or shot directory, as the user named it
    std::string video_temp, audio_temp;
    ChildProcess encoder;               // ffmpeg writing the picture-only video, fed through its input
    bool encoder_failed = false;
    ChildProcess sound_encoder;         // ffmpeg writing the sound alone (AAC), fed through its input
    bool sound_failed = false;
    uint64_t sound_frames = 0;          // stereo frames handed to it
    uint64_t frames_encoded = 0;
    FrameQueue queue;
    std::vector<uint8_t> frame;         // last frame read, RGB, top row first
    bool have_frame = false;
    std::vector<ShotRequest> shots;     // in order
    std::vector<bool> shot_written;     // per entry of shots
    size_t next_shot = 0;
};
CaptureState cap;

// Empty when a new file can be made in `folder`; otherwise why not.
std::string folder_refuses_files(const std::string& folder) {
    std::error_code error;
    // The overload with an error code reports a missing or unreachable path through the status
    // instead of throwing.
    const auto status = std::filesystem::status(folder, error);
    if (!std::filesystem::exists(status)) return "the folder " + folder + " does not exist";
    if (!std::filesystem::is_directory(status)) return folder + " is not a folder";
    if (const int refused = platform_folder_accepts_files(folder.c_str()))
        return "cannot create files in " + folder + " (" + strerror(refused) + ")";
    return "";
}

std::string lower(std::string text) {
    // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes,
    // hence the cast.
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// name.mp4 -> name<tag>.mp4
std::string with_tag(const std::string& path, const char* tag, const char* extension = nullptr) {
    std::filesystem::path p(path);
    // Taken before replace_extension strips it from p. With the tag ".partial", out/show.mp4
    // becomes out/show.partial.mp4.
    const std::string ext = extension ? extension : p.extension().string();
    return p.replace_extension().string() + tag + ext;
}

// Hands the exit code back so that a check can report and return in one statement. The checks use
// 2 for a request that cannot be met as worded and 1 for a problem with the folder, the file or
// ffmpeg.
int refuse(int exit_code, const std::string& line) {
    fprintf(stderr, "xmasdemo: %s\n", line.c_str());
    return exit_code;
}

int check_video_output(const std::string& path) {
    const std::string what = "cannot write the video to " + path + ": ";
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) return refuse(2, what + "it is a folder");
    const std::string ext = lower(std::filesystem::path(path).extension().string());
    if (std::find(std::begin(video_extensions), std::end(video_extensions), ext) == std::end(video_extensions))
        return refuse(2, what + "the name must end in .mp4, .m4v, .mov or .mkv");
    // A bare name such as show.mp4 has no parent path, so the current folder is tested instead.
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty()) folder = ".";
    const std::string refusal = folder_refuses_files(folder);
    if (!refusal.empty()) return refuse(1, what + refusal);
    if (std::filesystem::exists(path, error))
        if (const int refused = platform_file_writable(path.c_str())) return refuse(1, what + strerror(refused));
    if (!platform_program_on_path("ffmpeg"))
        return refuse(1, "--capture needs ffmpeg, which is not on PATH: install it (apt install ffmpeg)");
    return 0;
}

int check_shots(const DemoOptions& options, uint32_t end_position, int loading_frames) {
    for (const ShotRequest& shot : options.shots) {
        // Loading frames count from 0: with 94 of them, L93 is the last one accepted.
        if (shot.loading && shot.frame >= loading_frames)
            return refuse(2, "--at " + shot.label + ": the loading phase has " + std::to_string(loading_frames) +
                                 " frames (L0 to L" + std::to_string(loading_frames - 1) + ")");
        // The end position itself is still accepted. Positions are order * 64 + row, so 1290 is
        // printed as 20/10.
        if (!shot.loading && shot.position > end_position)
            return refuse(2, "--at " + shot.label + ": the show ends at " + std::to_string(end_position / 64) + "/" +
                                 std::to_string(end_position % 64));
    }
    // The folder is made only after the positions have passed, so a refused position leaves no new
    // folder behind.
    std::error_code error;
    std::filesystem::create_directories(options.output, error);
    // The error is tested rather than the result, because create_directories also returns false
    // when the folder already exists.
    if (error) return refuse(1, "cannot create the folder " + options.output + ": " + error.message());
    const std::string refusal = folder_refuses_files(options.output);
    if (!refusal.empty()) return refuse(1, "cannot write pictures to " + options.output + ": " + refusal);
    return 0;
}

void read_frame() {
    cap.frame.resize(size_t(cap.width) * size_t(cap.height) * 3);
    platform_read_frame(cap.frame.data(), cap.width, cap.height);
    cap.have_frame = true;
}

// The writer thread: pipes queued frames until the queue is closed and empty.
// After a failed write the frames still queued are dropped, so the main thread
// never waits on an encoder that has gone.
void write_frames() {
    FrameQueue& q = cap.queue;
    const size_t bytes = size_t(cap.width) * size_t(cap.height) * 3;
    std::unique_lock<std::mutex> held(q.lock);
    for (;;) {
        q.changed.wait(held, [&q] { return !q.ready.empty() || q.closing; });
        if (q.ready.empty()) return;
        const int index = q.ready.front();
        const bool write = !q.failed;
        held.unlock();
        const bool ok = write && platform_write_child(cap.encoder, q.buffers[size_t(index)].data(), bytes);
        held.lock();
        q.ready.pop_front();
        q.free.push_back(index);
        if (ok) ++q.written;
        else q.failed = true;
        q.changed.notify_all();
    }
}

void start_writer() {
    FrameQueue& q = cap.queue;
    q.buffers.assign(queue_depth, std::vector<uint8_t>(size_t(cap.width) * size_t(cap.height) * 3));
    for (int i = 0; i < queue_depth; ++i) q.free.push_back(i);
    q.writer = std::thread(write_frames);
}

// Waits until every queued frame is written (or dropped after a failure) and the
// writer has ended; true when every write succeeded.
bool stop_writer() {
    FrameQueue& q = cap.queue;
    if (!q.writer.joinable()) return !q.failed;
    {
        std::lock_guard<std::mutex> held(q.lock);
        q.closing = true;
    }
    q.changed.notify_all();
    q.writer.join();
    cap.frames_encoded = q.written;
    return !q.failed;
}

void encode_frame() {
    if (cap.encoder.input < 0 || cap.encoder_failed) return;
    if (!cap.have_frame) read_frame();
    FrameQueue& q = cap.queue;
    bool failed;
    {
        std::unique_lock<std::mutex> held(q.lock);
        q.changed.wait(held, [&q] { return !q.free.empty() || q.failed; });
        failed = q.failed;
        if (!failed) {
            const int index = q.free.back();
            q.free.pop_back();
            held.unlock();
            std::memcpy(q.buffers[size_t(index)].data(), cap.frame.data(), cap.frame.size());
            held.lock();
            q.ready.push_back(index);
        }
    }
    if (!failed) {
        q.changed.notify_all();
        return;
    }
    // The encoder has gone (a write to a pipe without reader fails at once): the run
    // stops here instead of rendering a show nobody records.
    stop_writer();
    cap.encoder_failed = true;
    platform_close_child_input(&cap.encoder);
    const int code = platform_wait_child(&cap.encoder);
    const std::string reason = "ffmpeg stopped (exit code " + std::to_string(code) + ") while encoding " +
                               cap.output + ": nothing was written";
    if (!run_failed()) fail_run(reason.c_str());
}

void write_shot(size_t index) {
    const ShotRequest& shot = cap.shots[index];
    std::string label = shot.label;
    for (char& c : label)
        if (c == '/') c = '-';
    const std::string path = cap.output + "/shot-" + label + ".png";
    if (!platform_write_png(path.c_str(), cap.frame.data(), cap.width, cap.height)) return;
    cap.shot_written[index] = true;
    fprintf(stderr, "xmasdemo: wrote %s\n", path.c_str());
}

// Lets the sound encoder finish what it was given; true when it ended well (a
// failure has been reported).
bool finish_sound() {
    if (cap.sound_failed) return false;
    platform_close_child_input(&cap.sound_encoder);
    const int code = platform_wait_child(&cap.sound_encoder);
    if (code == 0) return true;
    cap.sound_failed = true;
    fprintf(stderr, "xmasdemo: ffmpeg failed (exit code %d) encoding the sound of %s\n", code, cap.output.c_str());
    return false;
}

// Sound and picture so far into `path` (both encoders finished); false (with a
// message) on failure.
bool mux(const std::string& path) {
    ChildProcess muxer;
    const bool started = platform_spawn({"ffmpeg", "-nostdin", "-y", "-loglevel", "error", "-i", cap.video_temp, "-i",
                                         cap.audio_temp, "-c", "copy", "-movflags", "+faststart", path},
                                        false, &muxer) == 0;
    const int code = started ? platform_wait_child(&muxer) : -1;
    if (code != 0) fprintf(stderr, "xmasdemo: ffmpeg could not put the sound into %s (exit code %d)\n", path.c_str(), code);
    return code == 0;
}

bool finish_shots(bool complete) {
    std::string missing;
    for (size_t i = 0; i < cap.shots.size(); ++i)
        if (!cap.shot_written[i]) missing += (missing.empty() ? "" : ", ") + cap.shots[i].label;
    if (missing.empty()) return true;
    // A stop request outranks the other reasons, since it explains the gap whatever the value of
    // complete.
    const char* stop = platform_stop_request();
    const std::string why = stop      ? std::string("interrupted by ") + stop
                            : complete  ? std::string("the show never showed them")
                                        : std::string("the run stopped before them");
    fprintf(stderr, "xmasdemo: no picture for %s (%s)\n", missing.c_str(), why.c_str());
    return false;
}

}  // namespace

int capture_check(const DemoOptions& options, uint32_t end_position, int loading_frames) {
    int refused = 0;
    if (options.mode == RunMode::capture) refused = check_video_output(options.output);
    else if (options.mode == RunMode::shots) refused = check_shots(options, end_position, loading_frames);
    else return 0;
    // Stop requests are caught only for an accepted video or shot run; the other modes have
    // returned above.
    if (!refused) platform_catch_stop_requests(request_quit);
    return refused;
}

bool capture_start(const DemoOptions& options) {
    cap.mode = options.mode;
    cap.fps = options.fps;
    cap.width = options.width;
    cap.height = options.height;
    cap.output = options.output;
    cap.shots = options.shots;
    cap.shot_written.assign(cap.shots.size(), false);
    if (cap.mode != RunMode::capture) return true;
    if (const char* missing = platform_child_processes_missing()) {
        fprintf(stderr, "xmasdemo: --capture is not available: %s\n", missing);
        return false;
    }
    // Until the sound is muxed in, the parts carry names that say they are partial.
    cap.video_temp = with_tag(cap.output, ".partial-video", ".mp4");
    cap.audio_temp = with_tag(cap.output, ".partial-audio", ".m4a");
    const std::string size = std::to_string(cap.width) + "x" + std::to_string(cap.height);
    int refused = platform_spawn({"ffmpeg", "-y", "-loglevel", "error", "-f", "rawvideo", "-pix_fmt", "rgb24",
                                  "-s", size, "-r", std::to_string(cap.fps), "-i", "pipe:0", "-c:v", "libx264",
                                  "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p", cap.video_temp},
                                 true, &cap.encoder);
    if (refused) {
        fprintf(stderr, "xmasdemo: cannot start ffmpeg for %s: %s\n", cap.output.c_str(), strerror(refused));
        return false;
    }
    // The sound as the mixer hands it over: 16-bit stereo, little-endian as this machine holds it.
    refused = platform_spawn({"ffmpeg", "-y", "-loglevel", "error", "-f", "s16le", "-ar", std::to_string(audio_rate),
                              "-ac", "2", "-i", "pipe:0", "-c:a", "aac", "-b:a", "192k", cap.audio_temp},
                             true, &cap.sound_encoder);
    if (refused) {
        fprintf(stderr, "xmasdemo: cannot start ffmpeg for the sound of %s: %s\n", cap.output.c_str(), strerror(refused));
        platform_close_child_input(&cap.encoder);
        (void)platform_wait_child(&cap.encoder);
        std::error_code ignored;
        std::filesystem::remove(cap.video_temp, ignored);
        return false;
    }
    start_writer();
    return true;
}

void capture_loading_frame(int frame_index) {
    cap.have_frame = false;
    if (cap.mode == RunMode::capture) encode_frame();
    // Relies on the requests being sorted with the loading ones first: a playback request at the
    // head ends the loop. It is a loop because several requests can fall on one frame.
    while (cap.mode == RunMode::shots && cap.next_shot < cap.shots.size() && cap.shots[cap.next_shot].loading &&
           cap.shots[cap.next_shot].frame <= frame_index) {
        if (!cap.have_frame) read_frame();
        write_shot(cap.next_shot++);
    }
}

void capture_card_frame() {
    cap.have_frame = false;
    if (cap.mode == RunMode::capture) encode_frame();
}

void capture_playback_frame(uint32_t position) {
    cap.have_frame = false;
    if (cap.mode == RunMode::capture) encode_frame();
    // Loading-phase requests that were never reached (the phase was shorter) are skipped.
    while (cap.mode == RunMode::shots && cap.next_shot < cap.shots.size() &&
           (cap.shots[cap.next_shot].loading || cap.shots[cap.next_shot].position <= position)) {
        // The entry stays unwritten in shot_written, so finish_shots still names it at the end.
        if (cap.shots[cap.next_shot].loading) {
            ++cap.next_shot;
            continue;
        }
        // Reached at the first frame at or past the request: if the song goes from 1289 to 1291
        // between two frames, a shot asked for at 1290 shows 1291.
        if (!cap.have_frame) read_frame();
        write_shot(cap.next_shot++);
    }
}

void capture_repeat_frame() {
    // have_frame is deliberately left set, so the encoder gets the previous pixels again and the
    // picture keeps pace with the sound.
    if (cap.mode == RunMode::capture) encode_frame();
}

void capture_audio(const int16_t* stereo, uint32_t frames) {
    if (cap.mode != RunMode::capture || cap.sound_failed || cap.encoder_failed || frames == 0) return;
    if (platform_write_child(cap.sound_encoder, reinterpret_cast<const uint8_t*>(stereo), size_t(frames) * 4)) {
        cap.sound_frames += frames;
        return;
    }
    // As with the picture: an encoder that has gone ends the run.
    cap.sound_failed = true;
    platform_close_child_input(&cap.sound_encoder);
    const int code = platform_wait_child(&cap.sound_encoder);
    // Either encoder stopping loses the same file: one message says so.
    const std::string reason = "ffmpeg stopped (exit code " + std::to_string(code) + ") while encoding " +
                               cap.output + ": nothing was written";
    if (!run_failed()) fail_run(reason.c_str());
}

bool capture_wants_more() {
    // Only a shot run can end the show early; the other modes play on to the end marker or a quit.
    return cap.mode != RunMode::shots || cap.next_shot < cap.shots.size();
}

bool capture_finish(bool complete) {
    if (cap.mode == RunMode::shots) return finish_shots(complete);
    if (cap.mode != RunMode::capture) return true;
    if (!cap.encoder_failed && !stop_writer()) {
        // The last frames met an encoder that had gone.
        cap.encoder_failed = true;
        platform_close_child_input(&cap.encoder);
        const int code = platform_wait_child(&cap.encoder);
        fprintf(stderr, "xmasdemo: ffmpeg stopped (exit code %d) while encoding %s: nothing was written\n", code,
                cap.output.c_str());
    }
    platform_close_child_input(&cap.encoder);
    // A failed encoder has been reported (and waited for) when it failed.
    const int code = cap.encoder_failed ? -1 : platform_wait_child(&cap.encoder);
    const bool encoded = !cap.encoder_failed && code == 0 && cap.frames_encoded > 0;
    const bool sound_failed_in_run = cap.sound_failed;  // reported when it failed
    const bool sound = finish_sound();
    const double seconds = double(cap.sound_frames) / double(audio_rate);
    bool ok = false;
    if (complete) {
        if (encoded && sound) ok = mux(cap.output);
        else if (!cap.encoder_failed && !encoded)
            fprintf(stderr, "xmasdemo: ffmpeg failed (exit code %d) encoding %s\n", code, cap.output.c_str());
        if (ok) fprintf(stderr, "xmasdemo: wrote %s\n", cap.output.c_str());
    } else if (!cap.encoder_failed && !sound_failed_in_run) {
        // What was rendered before the run was cut short is the user's too, but never
        // under the name of the finished video.
        const std::string partial = with_tag(cap.output, ".partial");
        const char* stop = platform_stop_request();
        const std::string how = stop ? std::string("interrupted by ") + stop : "stopped";
        if (encoded && sound && mux(partial))
            fprintf(stderr, "xmasdemo: capture %s after %.1f s of the show: %s was not written, the part rendered is in %s\n",
                    how.c_str(), seconds, cap.output.c_str(), partial.c_str());
        else
            fprintf(stderr, "xmasdemo: capture %s: %s was not written\n", how.c_str(), cap.output.c_str());
    }
    std::error_code ignored;
    std::filesystem::remove(cap.video_temp, ignored);
    std::filesystem::remove(cap.audio_temp, ignored);
    return ok;
}
