// Streaming WAV writer: a 44-byte canonical header (RIFF, "fmt " of 16 bytes, "data"),
// then the frames. POSIX file calls so that every short write and every error number
// (ENOSPC, EFBIG, EIO) reaches the caller.
#include "tools/xmrender/wav_writer.h"
#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Writes all of count bytes at offset (or at the current end when offset < 0), retrying
// short writes and interruptions.
static bool write_all(WavWriter& w, const uint8_t* bytes, size_t count, off_t offset) {
    while (count > 0) {
        ssize_t n = offset < 0 ? ::write(w.fd, bytes, count) : ::pwrite(w.fd, bytes, count, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail(w, "write", n < 0 ? errno : ENOSPC);
        bytes += n;
        count -= size_t(n);
        if (offset >= 0) offset += n;
    }
    return true;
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
    struct stat info;
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return fail(w, "create", EISDIR);
    w.temp_path = path + "." + std::to_string(long(::getpid())) + ".part";
    w.fd = ::open(w.temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (w.fd < 0) return fail(w, "create", errno);
    w.buffer.reserve(wav_buffer_bytes);
    uint8_t header[44];
    make_header(header, rate, 0);
    w.buffer.assign(header, header + 44);
    return true;
}

bool wav_write(WavWriter& w, const int16_t* frames, int count) {
    if (w.fd < 0 || w.error) return false;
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
    if (w.fd < 0) return false;
    bool ok = w.error == 0 && flush(w);
    if (ok) {
        uint8_t header[44];
        make_header(header, w.rate, uint32_t(w.data_bytes));
        ok = write_all(w, header, sizeof header, 0);
    }
    if (::close(w.fd) != 0 && ok) ok = fail(w, "close", errno);   // delayed write errors show here
    w.fd = -1;
    if (ok && std::rename(w.temp_path.c_str(), w.path.c_str()) != 0) ok = fail(w, "rename", errno);
    if (!ok) ::unlink(w.temp_path.c_str());
    w.buffer = {};
    return ok;
}

void wav_abandon(WavWriter& w) {
    if (w.fd < 0) return;
    ::close(w.fd);
    w.fd = -1;
    ::unlink(w.temp_path.c_str());
    w.buffer = {};
}

std::string wav_error(const WavWriter& w) {
    if (w.error == 0) return "";
    if (std::strcmp(w.failed_step, "too long") == 0)
        return "cannot write " + w.path + ": more than a WAV file holds (4 GiB of sound data)";
    return "cannot write " + w.path + ": " + std::strerror(w.error);
}
