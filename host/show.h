// The show as data: the loader table, the scene script and the table of layer
// functions that script words refer to, plus the host entry that plays it.
//
//   ShowContent show = builtin_show();
//   return demo_main(argc, argv, show);
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/arena.h"
#include "core/curves.h"
#include "core/quit.h"
#include "core/random.h"
#include "core/types.h"

struct LoaderTable {
    uint32_t count;          // number of steps
    LoaderStep* steps;       // arena array, in execution order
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
};

[[nodiscard]] ShowContent builtin_show();   // the built-in 27-entry script and 13 steps

// Builds the tables into the arena; null when an allocation fails.
[[nodiscard]] LoaderTable* build_loader_table(const ShowContent& show);
// Returns the first of the decoded entries (null when an allocation fails);
// entry_count receives the number of records decoded (including the end marker).
[[nodiscard]] SceneEntry* build_scene_table(const ShowContent& show, int* entry_count);

// Song position at which the script's end marker (its entry without layers)
// starts, read from the words alone; 0 when they hold none.
[[nodiscard]] uint32_t script_end_position(const ShowContent& show);

// Program entry: parses the command line, runs start-up, the loading phase, the
// timeline and shutdown. Returns the process exit code.
int demo_main(int argc, char** argv, const ShowContent& show);

// Index of the scene entry currently played (0 before playback), for diagnostics.
[[nodiscard]] int current_scene_index();

// Name of layer function `fn` of the running show ("?" when unknown).
[[nodiscard]] const char* layer_name(LayerFn fn);
