// Host glue: the three calls the main loop makes, over the embedded module.
#include <cstdio>

#include "music/music.h"

static Song* host_song;   // written by music_init on the main thread; read by the getters

int music_init() {
    player_set_file_callbacks(memfile_open, memfile_close, memfile_read, memfile_seek, memfile_tell);
    if (!player_open_output(44100)) return 0;
    // The name only reaches memfile_open, which ignores it.
    host_song = player_load("bullshit", nullptr);
    if (!host_song) fprintf(stderr, "xmasdemo: the music module does not load: %s\n", player_load_error());
    return host_song ? 1 : 0;
}

int music_start() {
    player_play(host_song);
    return 1;
}

int music_shutdown() {
    player_free(host_song);
    host_song = nullptr;
    player_close_output();
    return 1;
}

void music_frame_poll() { player_poll_unthreaded(); }

int music_row() { return player_get_row(host_song); }

int music_order() { return player_get_order(host_song); }

void music_position(int* order, int* row) { player_get_position(host_song, order, row); }
