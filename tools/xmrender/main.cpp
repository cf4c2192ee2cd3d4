// xmrender: renders an XM module to a 16-bit stereo WAV file with the player's own
// loader, sequencer and mixer, without an audio device.
//   xmrender IN.xm OUT.wav [--seconds S] [--rate HZ] [--gain DB]     (--help, --version)
// Without --seconds the song is rendered once through: until it runs past its order
// list or comes back to an order and row it has already played (at most one hour).
// The summary line counts the left and right values that clipped. Ctrl-C or SIGTERM
// stops the render, removes the partial file and exits with 1.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>
#include "music/music.h"
#include "platform/file.h"
#include "platform/stop.h"
#include "version.h"
#include "tools/xmrender/wav_writer.h"

// Turns the command line into one offline render. Options are checked before the player is
// touched; then the player is configured, the module is probed and loaded, and blocks go from
// player_render_block to wav_write until a frame limit, a wrap of the song, a stop request or a
// failed write ends the loop. The small stdio adapters below are what the player reads the module
// through, so they are registered before player_load. Bad arguments exit with 2, failures and
// interruptions with 1.
static void* file_open(const char* name) { return std::fopen(name, "rb"); }
static void file_close(void* handle) { std::fclose(static_cast<std::FILE*>(handle)); }
// A negative count would become a huge size_t, so it reads nothing. At the end of the file the
// result is smaller than count.
static int32_t file_read(void* dest, int32_t count, void* handle) {
    if (count <= 0) return 0;
    return int32_t(std::fread(dest, 1, size_t(count), static_cast<std::FILE*>(handle)));
}
// Mode 0 clamps a negative offset to the start, mode 2 ignores the offset and goes to the end, and
// an unknown mode leaves the position alone.
static void file_seek(void* handle, int32_t offset, uint8_t mode) {
    auto* f = static_cast<std::FILE*>(handle);
    if (mode == 0) std::fseek(f, offset < 0 ? 0 : offset, SEEK_SET);
    else if (mode == 1) std::fseek(f, offset, SEEK_CUR);
    else if (mode == 2) std::fseek(f, 0, SEEK_END);
}
static int32_t file_tell(void* handle) { return int32_t(std::ftell(static_cast<std::FILE*>(handle))); }

// A regular file that can be opened, or one line saying why not.
static bool input_readable(const char* path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error) {
        std::fprintf(stderr, "xmrender: cannot read %s: %s\n", path, error.message().c_str());
        return false;
    }
    // Checked before fopen because some systems open a folder for reading and fail only at the
    // first read.
    if (std::filesystem::is_directory(status)) {
        std::fprintf(stderr, "xmrender: cannot read %s: it is a folder, not an XM module\n", path);
        return false;
    }
    // Opening tests the permission, which the status alone does not show.
    std::FILE* probe = std::fopen(path, "rb");
    if (!probe) {
        std::fprintf(stderr, "xmrender: cannot read %s: %s\n", path, std::strerror(errno));
        return false;
    }
    std::fclose(probe);
    // Only a regular file has a meaningful size; a pipe or device passes. If the size query itself
    // fails, the file passes too and the loader decides.
    if (std::filesystem::is_regular_file(status) && std::filesystem::file_size(path, error) == 0 && !error) {
        std::fprintf(stderr, "xmrender: cannot read %s: the file is empty, not an XM module\n", path);
        return false;
    }
    return true;
}

static const char* const usage_line = "usage: xmrender IN.xm OUT.wav [--seconds S] [--rate HZ] [--gain DB]\n";

// Starts with an indented second synopsis line because it is printed straight after usage_line.
static const char* const help_text =
    "       xmrender --help | --version\n"
    "\n"
    "Renders an XM module to a 16-bit stereo WAV file with the demo's own player,\n"
    "without a sound card. Without --seconds the song plays once through, until it\n"
    "runs past its order list or comes back to a row it has played (at most one hour).\n"
    "\n"
    "  --seconds S   render S seconds (above 0, at most 36000)\n"
    "  --rate HZ     mixing rate, 8000 to 192000 Hz (default 44100)\n"
    "  --gain DB     scale the mix by DB decibels, -60 to 24 (default 0), before the\n"
    "                16-bit conversion; the summary line counts the values that clipped\n"
    "  --help        this text\n"
    "  --version     print the name, version and source commit\n"
    "\n"
    "The sound streams to OUT.wav.PID.part beside OUT.wav, which is flushed to disk\n"
    "and renamed to OUT.wav only when complete. A failure, Ctrl-C or SIGTERM removes\n"
    "the partial file, leaves an older OUT.wav as it was and exits with 1.\n";

static int usage() {
    std::fputs(usage_line, stderr);
    return 2;
}

int main(int argc, char** argv) {
    // This pass covers the whole line first, so --help or --version works without file names and
    // wins over a bad option before it.
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("xmrender %s (%s)\n\n%s%s", build_version, build_commit, usage_line, help_text);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("xmrender %s (%s)\n", build_version, build_commit);
            return 0;
        }
    }
    if (argc < 3) return usage();
    // Negative means that no --seconds was given; later tests use seconds > 0 to tell the two
    // modes apart.
    double seconds = -1.0;
    long rate = 44100;
    double gain_db = 0.0;
    // Options follow the two paths. One that lacks its value fails the i + 1 < argc test and ends
    // in usage().
    for (int i = 3; i < argc; i++) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            char* end = nullptr;
            seconds = std::strtod(argv[++i], &end);
            // Written as !(seconds > 0.0) so that NaN is refused as well; infinity fails the upper
            // bound.
            if (*end || !(seconds > 0.0) || seconds > 36000.0) {
                std::fprintf(stderr, "xmrender: --seconds must be a number above 0 and at most 36000\n");
                return 2;
            }
        } else if (std::strcmp(argv[i], "--rate") == 0 && i + 1 < argc) {
            char* end = nullptr;
            rate = std::strtol(argv[++i], &end, 10);
            if (*end || rate < 8000 || rate > 192000) {
                std::fprintf(stderr, "xmrender: --rate must be between 8000 and 192000 Hz\n");
                return 2;
            }
        } else if (std::strcmp(argv[i], "--gain") == 0 && i + 1 < argc) {
            char* end = nullptr;
            gain_db = std::strtod(argv[++i], &end);
            // An empty argument parses as 0, which is a valid gain, so end == argv[i] must catch
            // it; the other two options refuse 0 by range.
            if (*end || end == argv[i] || !(gain_db >= -60.0 && gain_db <= 24.0)) {
                std::fprintf(stderr, "xmrender: --gain must be a number of decibels from -60 to 24\n");
                return 2;
            }
        } else {
            return usage();
        }
    }

    // A frame takes 4 bytes: at 192000 Hz that is 768000 bytes a second, so the longest render is
    // 5592 s. The default hour needs no test, being about 2.76 GB even at that rate.
    if (seconds > 0.0 && seconds * double(rate) * 4.0 > double(wav_max_data_bytes)) {
        std::fprintf(stderr, "xmrender: --seconds %g at %ld Hz is more than a WAV file holds (at most %.0f s)\n",
                     seconds, rate, std::floor(double(wav_max_data_bytes) / 4.0 / double(rate)));
        return 2;
    }
    platform_file_limit_as_error();   // past a file size limit a write fails with EFBIG, reported like a full disk
    platform_catch_stop_requests(nullptr);   // the render loop polls platform_stop_request
    player_set_file_callbacks(file_open, file_close, file_read, file_seek, file_tell);
    player_set_output_format(uint32_t(rate));
    // Decibels become an amplitude factor: 20 dB gives 10, -60 dB gives 0.001.
    player_set_output_gain(gain_db == 0.0 ? 1.0f : float(std::pow(10.0, gain_db / 20.0)));
    if (!input_readable(argv[1])) return 1;
    Song* song = player_load(argv[1], nullptr);
    if (!song) {
        std::fprintf(stderr, "xmrender: cannot load %s: %s\n", argv[1], player_load_error());
        return 1;
    }
    // The loader fills what a file lacks with zeros, as players do; say so once.
    const LoadReport report = player_load_report();
    // Missing sample data takes precedence in the wording, since the whole render is then silent.
    // Either case only warns and the render goes on.
    if (report.cut_short || !report.has_sample_data)
        std::fprintf(stderr, "xmrender: warning: %s %s\n", argv[1],
                     !report.has_sample_data ? (report.cut_short ? "is cut short and holds no sample data: the render is silent"
                                                                 : "holds no sample data: the render is silent")
                                             : "is cut short: the missing part plays as silence");
    std::printf("%s: song length %d (restart %d), %d channels, %d instruments, %d patterns, %s frequencies, "
                "speed %d, BPM %d\n",
                argv[1], song->song_length, song->restart_position, song->channel_count, song->instrument_count,
                song->allocated_patterns, (song->flags & 1) ? "linear" : "Amiga", song->default_speed,
                song->default_bpm);

    // Done before wav_begin, so a failure here has no partial file to remove. From player_load on,
    // each exit must free the song.
    if (!player_render_start(song)) {
        std::fprintf(stderr, "xmrender: out of memory\n");
        player_free(song);
        return 1;
    }
    int block = output_format().block_length;
    // The limit is in frames: 2.5 s at 8000 Hz gives 20000. Without --seconds it is the one-hour
    // cap.
    uint64_t limit_frames = uint64_t((seconds > 0.0 ? seconds : 3600.0) * double(rate));
    // Blocks go straight to the file: memory stays the same whatever the length.
    WavWriter wav;
    if (!wav_begin(wav, argv[2], uint32_t(rate))) {
        std::fprintf(stderr, "xmrender: %s\n", wav_error(wav).c_str());
        player_free(song);
        return 1;
    }
    // Two values per frame, left and right, for one full block.
    std::vector<int16_t> buffer(size_t(block) * 2);
    uint64_t frames = 0;
    bool written = true;
    // A stop request is noticed between blocks, so the block in progress is completed first.
    while (written && frames < limit_frames && !platform_stop_request()) {
        int n = player_render_block(buffer.data());
        if (n <= 0) break;
        uint64_t take = n;
        // Trims the last block to the exact length: with 19456 of 20000 frames written and a block
        // of 1024, only 544 are taken.
        if (frames + take > limit_frames) take = limit_frames - frames;
        written = wav_write(wav, buffer.data(), int(take));
        frames += take;
        // Tested after the write, so the block in which the song wraps is kept whole. With
        // --seconds the song keeps looping until the limit.
        if (seconds <= 0.0 && song->wrap_count > 0) break;
    }
    const uint64_t clipped = player_clipped_samples();
    player_free(song);
    // Comes before wav_finish, so an interrupted render is never renamed to the destination.
    if (const char* stop = platform_stop_request()) {
        wav_abandon(wav);
        std::fprintf(stderr, "xmrender: interrupted by %s: %s was not written\n", stop, argv[2]);
        return 1;
    }
    // After a failed write wav_finish is skipped and wav_abandon removes the partial file. The
    // abandon leaves the recorded error in place, so wav_error can still report it.
    if (!written || !wav_finish(wav)) {
        wav_abandon(wav);
        std::fprintf(stderr, "xmrender: %s\n", wav_error(wav).c_str());
        return 1;
    }
    std::printf("%s: %.2f s at %ld Hz, %llu samples clipped\n", argv[2], double(frames) / double(rate), rate,
                static_cast<unsigned long long>(clipped));
    return 0;
}
