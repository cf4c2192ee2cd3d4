// Streaming WAV writer for 16-bit stereo PCM: frames go to a temporary file beside the
// destination through one buffer, the header's sizes are patched in at the end, and only
// a finished file is renamed to the destination, so memory stays constant whatever the
// length and a failed or interrupted write never leaves a file that looks complete.
//
//   WavWriter w;
//   if (!wav_begin(w, "out.wav", 44100)) fail(wav_error(w));
//   while (...) if (!wav_write(w, frames, count)) break;
//   if (!wav_finish(w)) fail(wav_error(w));   // removes the temporary file on failure
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file.h"

struct WavWriter {
    PlatformFile file;               // temporary file, open from wav_begin to wav_finish/wav_abandon
    std::string path;                // destination, written only by the final rename
    std::string temp_path;           // "<path>.<pid>.part", created exclusively
    uint32_t rate = 0;               // frames per second
    uint64_t data_bytes = 0;         // sound data accepted so far (4 bytes a frame)
    std::vector<uint8_t> buffer;     // little-endian bytes not yet written, below buffer_bytes
    int error = 0;                   // errno of the first failure, 0 while all is well
    const char* failed_step = "";    // what failed: "create", "write", "sync", "close", "rename", "sync folder",
                                     // "too long"
};

constexpr size_t wav_buffer_bytes = 256 * 1024;       // bytes gathered before each write
constexpr uint64_t wav_max_data_bytes = 0xFFFFFFFFull - 36;  // the RIFF size field is 32 bits

// Creates the temporary file (on POSIX systems mode 0666 less the umask) and writes a header with zero sizes;
// false when it cannot (wav_error says why; nothing is left behind).
[[nodiscard]] bool wav_begin(WavWriter& w, const std::string& path, uint32_t rate);
// Appends count interleaved stereo frames (left first); false once any write has failed or
// the data would outgrow the 32-bit sizes of the format (then nothing of this call is kept).
[[nodiscard]] bool wav_write(WavWriter& w, const int16_t* frames, int count);
// Writes what is buffered, patches the RIFF and data sizes, flushes the file to disk, closes
// and renames it to its destination, then syncs the folder; on any failure before the rename
// removes the temporary file and returns false.
[[nodiscard]] bool wav_finish(WavWriter& w);
// Closes and removes the temporary file without finishing it; does nothing when none is open.
void wav_abandon(WavWriter& w);
// One line for the user about the first failure, e.g. "cannot write out.wav: No space left on device".
[[nodiscard]] std::string wav_error(const WavWriter& w);
