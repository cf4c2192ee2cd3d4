// The show as data: the loader table, the scene script and the table of layer
// functions that script words refer to, plus the host entry that plays it. The
// built-in show derives all of them from the scene records and its timeline.
//
//   ShowContent show = builtin_show();
//   return demo_main(argc, argv, show);
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "core/arena.h"
#include "core/curves.h"
#include "core/quit.h"
#include "core/random.h"
#include "core/types.h"

// A warm-up of the loading phase, named for the record it comes from.
struct WarmUpRow {
    WarmUp run;
    const char* name;        // the record's name ("snowfield")
};

struct LoaderTable {
    uint32_t count;          // number of steps
    LoaderStep* steps;       // arena array, in execution order
    uint32_t warm_up_count;
    WarmUpRow* warm_ups;     // arena array, run in the frame of the last step; null when none
};

// A loader step and the name the scene list gives it.
struct LoaderStepRow {
    LoaderStep step;
    const char* name;        // "init_snowfield"
};

// One row of the timeline: from song position `start` on, its layers are called in
// order each frame, after its motion curves are sampled. The row without layers
// ends the show.
struct TimelineRow {
    uint32_t start;                          // song position
    const char* name;                        // the scene's name in lists and reports ("ring_tunnel")
    std::initializer_list<LayerFn> layers;   // each one a layer of a record
    std::initializer_list<int> curves;       // motion-curve ids
};

struct SceneEntry {
    uint32_t start;          // song position at which the entry becomes current
    uint32_t layer_count;    // 0 marks the end of the script
    int32_t curve_count;     // number of motion-curve ids
    LayerFn* layers;         // arena array, called in order each frame; null in the end marker
    int* curve_ids;          // arena array of curve ids; null when curve_count is 0
};

// Everything the host plays. Script words (32-bit): entry count, then per entry:
// start, layer count n, n indices into `layers`, curve count m, m curve ids; an
// entry with n = 0 ends the script.
struct ShowContent {
    const uint32_t* script_words;
    size_t script_word_count;
    const LayerFn* layers;           // layer functions by index
    size_t layer_count;
    const char* const* layer_names;  // for the benchmark report
    const LoaderStep* loader_steps;
    uint32_t loader_step_count;
    const WarmUpRow* warm_ups = nullptr;     // run in the frame of the last loader step
    uint32_t warm_up_count = 0;
    // What the scene list prints; empty for a show given as words alone.
    std::span<const TimelineRow> timeline = {};
    std::span<const SceneRecord* const> records = {};
    std::span<const LoaderStepRow> step_rows = {};
};

// The built-in show: tables derived from the records and the timeline on the first
// call (static storage, valid all run).
[[nodiscard]] ShowContent builtin_show();
// The built-in timeline and loader-step list, as written (host/timeline.cpp).
[[nodiscard]] std::span<const TimelineRow> builtin_timeline();
[[nodiscard]] std::span<const LoaderStepRow> builtin_loader_steps();
// The tables a show is derived into; the ShowContent made from them points here.
struct ShowTables {
    std::vector<uint32_t> script_words;
    std::vector<LayerFn> layers;            // every record's layers, records in order
    std::vector<const char*> layer_names;
    std::vector<LoaderStep> loader_steps;   // the step list's order
    std::vector<WarmUpRow> warm_ups;        // every record's warm-up, records in order
};
// Derives the tables from records (their order is the layer table's), the step list
// and the timeline into storage, which must outlive the result. No script words (so
// start-up fails) when a timeline row names a layer that no record holds.
[[nodiscard]] ShowContent derive_show(std::span<const SceneRecord* const> records,
                                      std::span<const LoaderStepRow> steps, std::span<const TimelineRow> timeline,
                                      ShowTables& storage);

// Builds the tables into the arena; null when an allocation fails.
[[nodiscard]] LoaderTable* build_loader_table(const ShowContent& show);
// Returns the first of the decoded entries (null when an allocation fails);
// entry_count receives the number of records decoded (including the end marker).
[[nodiscard]] SceneEntry* build_scene_table(const ShowContent& show, int* entry_count);

// Song position at which the script's end marker (its entry without layers)
// starts, read from the words alone; 0 when they hold none.
[[nodiscard]] uint32_t script_end_position(const ShowContent& show);

// Runs the loader table's warm-ups in order (the loading phase, after its last step).
void run_warm_ups(const LoaderTable& table);

// Prints the scene list of --list-scenes on stdout (tab-separated; see host/scene_list.cpp):
// the capture's frame rate and its first playback frame, the warm-ups, then one line a
// timeline row. song_seconds[i]: seconds of song at which row i starts. Returns 0, or 1
// when the show has no timeline.
int print_scene_list(const ShowContent& show, int fps, int first_playback_frame, const double* song_seconds);

// Shader programs the GL layer has made so far; -1 when the demo draws with the
// platform's GL, which has none of its own.
[[nodiscard]] int shader_program_count();

// Program entry: parses the command line, runs start-up, the loading phase, the
// timeline and shutdown. Returns the process exit code.
int demo_main(int argc, char** argv, const ShowContent& show);

// Name of layer function `fn` of the running show ("?" when unknown).
[[nodiscard]] const char* layer_name(LayerFn fn);
