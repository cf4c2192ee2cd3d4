// Player control: file callbacks, output format and device, loading and freeing.
#include <cstdlib>
#include "music/player_internal.h"
#include "platform/audio.h"

// Keeps the callback set, the output format and the last load error as shared state for loading,
// output and freeing. Callbacks must be installed first, since both opening the output and loading
// refuse to run without them. During a load, the module functions pass the loader's requests to
// the callbacks on a handle that is closed before player_load returns.
struct FileCallbacks {
    FileOpen open;
    FileClose close;
    FileRead read;
    FileSeek seek;
    FileTell tell;
};

static FileCallbacks callbacks;    // all set or all null; main thread
static OutputFormat format;        // written by the main thread before playback starts
static const char* load_error = "";

void player_set_file_callbacks(FileOpen open, FileClose close, FileRead read, FileSeek seek, FileTell tell) {
    if (open && close && read && seek && tell) callbacks = {open, close, read, seek, tell};
    else callbacks = {};
}

const OutputFormat& output_format() { return format; }

void player_set_output_format(uint32_t rate) {
    format.mixing_rate = rate;
    // Adding 3 and clearing the low two bits rounds up: 44 100 Hz gives 882, then 885, then 884.
    format.block_length = int32_t((rate * 20 / 1000 + 3) & ~3u);
    format.ring_length = (1000 / 20) * format.block_length * 2;
    format.ramp_length = int32_t(uint64_t(rate) * 128 / 44100);
    // Rates below 345 Hz divide to 0 above; one frame keeps the reciprocal finite.
    if (format.ramp_length < 1) format.ramp_length = 1;
    format.ramp_reciprocal = 1.0f / float(format.ramp_length);
    // Voice steps and ramps were computed for the previous rate, so none may carry over.
    clear_voices();
}

bool player_open_output(uint32_t rate) {
    if (!callbacks.open) return false;
    player_close_output();
    if (rate == 0 || !audio_open(rate)) return false;
    player_set_output_format(rate);
    return true;
}

void player_close_output() {
    // The ring goes last, because the device must have stopped before its memory is freed.
    audio_reset();
    audio_close();
    release_output_ring();
}

void set_load_error(const char* reason) { load_error = reason; }

const char* player_load_error() { return load_error; }

// The loader reads through these; a null file reads nothing.
int32_t module_read(ModuleFile* file, void* dest, int32_t count) {
    if (!file || !callbacks.read || count <= 0) return 0;
    int32_t got = callbacks.read(dest, count, file->handle);
    // Keeps the result within 0..count whatever the installed callback returns.
    return got < 0 ? 0 : (got > count ? count : got);
}

void module_seek(ModuleFile* file, int64_t offset, uint8_t mode) {
    if (!file || !callbacks.seek) return;
    if (offset > INT32_MAX) offset = INT32_MAX;
    if (offset < INT32_MIN) offset = INT32_MIN;
    callbacks.seek(file->handle, int32_t(offset), mode);
}

int32_t module_tell(ModuleFile* file) {
    if (!file || !callbacks.tell) return 0;
    return callbacks.tell(file->handle);
}

Song* player_load(const char* name, SampleProvider provider) {
    set_load_error("");
    if (!callbacks.open) {
        set_load_error("no file callbacks installed");
        return nullptr;
    }
    auto* song = static_cast<Song*>(std::calloc(1, sizeof(Song)));
    if (!song) {
        set_load_error("out of memory");
        return nullptr;
    }
    ModuleFile file{callbacks.open(name)};
    if (!file.handle) {
        std::free(song);
        set_load_error("cannot open the file");
        return nullptr;
    }
    song->sample_provider = provider;
    bool loaded = xm_load(song, &file);
    // Closed before the result is checked, so success and failure both release the handle.
    callbacks.close(file.handle);
    if (!loaded) {
        player_free(song);
        return nullptr;
    }
    return song;
}

bool player_free(Song* song) {
    if (!song) return false;
    // Playback has to end first, since the streaming thread works on this song's data.
    player_stop(song);
    free_song(song);
    return true;
}
