// Streaming WAV writer: a 44-byte canonical header (RIFF, "fmt " of 16 bytes, "data"),
// then the frames. The platform's file calls retry short writes and hand every error
// number (ENOSPC, EFBIG, EIO) to the caller.
#include "tools/xmrender/wav_writer.h"
#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/file.h"

static void put16(uint8_t* at, uint32_t v) {
    at[0] = uint8_t(v);
    at[1] = uint8_t(v >> 8);
}
static void put32(uint8_t* at, uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
}

// The 44 header bytes for data_bytes of 16-bit stereo sound at rate Hz.
static void make_header(uint8_t* h, uint32_t rate, uint32_t data_bytes) {
    std::memcpy(h, "RIFF", 4);
    put32(h + 4, 36 + data_bytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);         // size of the fmt chunk
    put16(h + 20, 1);          // PCM
    put16(h + 22, 2);          // stereo
    put32(h + 24, rate);
    put32(h + 28, rate * 4);   // bytes per second
    put16(h + 32, 4);          // bytes per frame
    put16(h + 34, 16);         // bits per sample
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, data_bytes);
}

static bool fail(WavWriter& w, const char* step, int error) {
    if (w.error == 0) {
        w.error = error;
        w.failed_step = step;
    }
    return false;
}

// Writes all of count bytes at offset, or at the current end when offset < 0.
static bool write_all(WavWriter& w, const uint8_t* bytes, size_t count, int64_t offset) {
    const int error = platform_file_write(w.file, bytes, count, offset);
    return error == 0 || fail(w, "write", error);
}

static bool flush(WavWriter& w) {
    bool ok = write_all(w, w.buffer.data(), w.buffer.size(), -1);
    w.buffer.clear();
    return ok;
}

bool wav_begin(WavWriter& w, const std::string& path, uint32_t rate) {
    w = WavWriter{};
    w.path = path;
    w.rate = rate;
    if (platform_is_directory(path.c_str())) return fail(w, "create", EISDIR);
    w.temp_path = path + "." + std::to_string(platform_process_id()) + ".part";
    if (const int error = platform_file_create_new(w.temp_path.c_str(), &w.file)) return fail(w, "create", error);
    w.buffer.reserve(wav_buffer_bytes);
    uint8_t header[44];
    make_header(header, rate, 0);
    w.buffer.assign(header, header + 44);
    return true;
}

bool wav_write(WavWriter& w, const int16_t* frames, int count) {
    if (w.file.handle == -1 || w.error) return false;
    if (count <= 0) return true;
    uint64_t bytes = uint64_t(count) * 4;
    if (w.data_bytes + bytes > wav_max_data_bytes) return fail(w, "too long", EFBIG);
    w.data_bytes += bytes;
    size_t values = size_t(count) * 2;
    while (values > 0) {
        if (w.buffer.size() + 2 > wav_buffer_bytes && !flush(w)) return false;
        size_t take = std::min(values, (wav_buffer_bytes - w.buffer.size()) / 2);
        size_t at = w.buffer.size();
        w.buffer.resize(at + 2 * take);
        uint8_t* out = w.buffer.data() + at;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(out, frames, 2 * take);   // already in the file's byte order
        } else {
            for (size_t i = 0; i < take; i++) put16(out + 2 * i, uint16_t(frames[i]));
        }
        frames += take;
        values -= take;
    }
    return true;
}

bool wav_finish(WavWriter& w) {
    if (w.file.handle == -1) return false;
    bool ok = w.error == 0 && flush(w);
    if (ok) {
        uint8_t header[44];
        make_header(header, w.rate, uint32_t(w.data_bytes));
        ok = write_all(w, header, sizeof header, 0);
    }
    // The data reaches the disk before the rename, so that after a power loss the
    // destination holds either its old contents or the whole new file, never an
    // empty or short one; the folder is synced after it, so that the rename lasts.
    if (ok) {
        const int error = platform_file_sync(w.file);
        if (error) ok = fail(w, "sync", error);
    }
    const int close_error = platform_file_close(&w.file);   // delayed write errors show here
    if (close_error && ok) ok = fail(w, "close", close_error);
    if (ok) {
        const int error = platform_file_replace(w.temp_path.c_str(), w.path.c_str());
        if (error) ok = fail(w, "rename", error);
    }
    if (!ok) {
        platform_file_remove(w.temp_path.c_str());
    } else if (const int error = platform_sync_folder_of(w.path.c_str())) {
        ok = fail(w, "sync folder", error);   // the file is complete, but its new name may not last
    }
    w.buffer = {};
    return ok;
}

void wav_abandon(WavWriter& w) {
    if (w.file.handle == -1) return;
    (void)platform_file_close(&w.file);
    platform_file_remove(w.temp_path.c_str());
    w.buffer = {};
}

std::string wav_error(const WavWriter& w) {
    if (w.error == 0) return "";
    if (std::strcmp(w.failed_step, "too long") == 0)
        return "cannot write " + w.path + ": more than a WAV file holds (4 GiB of sound data)";
    return "cannot write " + w.path + ": " + std::strerror(w.error);
}
