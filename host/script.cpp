// Deriving a show's tables from its records, step list and timeline, and decoding
// the loader table and the scene script into the arena. The layer table is every
// record's layers with the records in order, a layer's number in the script words is
// its place there, and the warm-ups are the records' warm-ups in the same order.
#include "host/show.h"

namespace {

const ShowContent* running_show = nullptr;  // the show whose tables were built last

// Place of fn in the layer table; -1 when no record holds it.
int layer_index(const ShowTables& tables, LayerFn fn) {
    for (size_t i = 0; i < tables.layers.size(); ++i)
        if (tables.layers[i] == fn) return int(i);
    return -1;
}

}  // namespace

ShowContent derive_show(std::span<const SceneRecord* const> records, std::span<const LoaderStepRow> steps,
                        std::span<const TimelineRow> timeline, ShowTables& storage) {
    storage = {};
    for (const SceneRecord* record : records) {
        for (const LayerRecord& layer : record->layers) {
            storage.layers.push_back(layer.fn);
            storage.layer_names.push_back(layer.name);
        }
        if (record->warm_up) storage.warm_ups.push_back({record->warm_up, record->name});
    }
    for (const LoaderStepRow& row : steps) storage.loader_steps.push_back(row.step);
    // Script words: entry count, then per entry: start, layer count, layer numbers,
    // curve count, curve ids.
    storage.script_words.push_back(uint32_t(timeline.size()));
    bool complete = true;
    for (const TimelineRow& row : timeline) {
        storage.script_words.push_back(row.start);
        storage.script_words.push_back(uint32_t(row.layers.size()));
        if (row.layers.size() == 0) continue;   // the end: nothing follows its layer count
        for (LayerFn fn : row.layers) {
            const int index = layer_index(storage, fn);
            if (index < 0) complete = false;
            storage.script_words.push_back(uint32_t(index));
        }
        storage.script_words.push_back(uint32_t(row.curves.size()));
        for (int id : row.curves) storage.script_words.push_back(uint32_t(id));
    }
    if (!complete) storage.script_words.clear();
    return {storage.script_words.data(), storage.script_words.size(),
            storage.layers.data(),       storage.layers.size(),
            storage.layer_names.data(),  storage.loader_steps.data(),
            uint32_t(storage.loader_steps.size()),
            storage.warm_ups.data(),     uint32_t(storage.warm_ups.size()),
            timeline,                    records,
            steps};
}

LoaderTable* build_loader_table(const ShowContent& show) {
    running_show = &show;
    auto* table = static_cast<LoaderTable*>(arena_alloc(int(sizeof(LoaderTable))));
    if (!table) return nullptr;
    table->count = show.loader_step_count;
    table->steps = static_cast<LoaderStep*>(arena_alloc(int(table->count * sizeof(LoaderStep))));
    if (!table->steps && table->count) return nullptr;
    for (uint32_t i = 0; i < table->count; ++i) table->steps[i] = show.loader_steps[i];
    table->warm_up_count = show.warm_up_count;
    if (table->warm_up_count) {
        table->warm_ups = static_cast<WarmUpRow*>(arena_alloc(int(table->warm_up_count * sizeof(WarmUpRow))));
        if (!table->warm_ups) return nullptr;
        for (uint32_t i = 0; i < table->warm_up_count; ++i) table->warm_ups[i] = show.warm_ups[i];
    }
    return table;
}

void run_warm_ups(const LoaderTable& table) {
    for (uint32_t i = 0; i < table.warm_up_count; ++i) table.warm_ups[i].run();
}

// Null means an empty script, a full arena or a malformed entry; test the pointer, since
// *entry_count may already be above zero.
SceneEntry* build_scene_table(const ShowContent& show, int* entry_count) {
    running_show = &show;
    const uint32_t* w = show.script_words;
    const uint32_t* end = w + show.script_word_count;
    *entry_count = 0;
    if (w == end) return nullptr;
    const uint32_t count = *w++;
    auto* entries = static_cast<SceneEntry*>(arena_alloc(int(count * sizeof(SceneEntry))));
    if (!entries) return nullptr;
    // Every read is checked against the end of the words: a short script ends the
    // decoding as if its last entry were complete.
    for (uint32_t e = 0; e < count && end - w >= 2; ++e) {
        SceneEntry& entry = entries[e];
        entry.start = *w++;
        entry.layer_count = *w++;
        *entry_count = int(e) + 1;
        // The entry without layers is counted too, so its start stays available to the caller.
        if (entry.layer_count == 0) return entries;
        if (uint64_t(end - w) < entry.layer_count + 1) return nullptr;
        entry.layers = static_cast<LayerFn*>(arena_alloc(int(entry.layer_count * sizeof(LayerFn))));
        if (!entry.layers) return nullptr;
        for (uint32_t l = 0; l < entry.layer_count; ++l) {
            const uint32_t index = *w++;
            if (index >= show.layer_count) return nullptr;  // a word that names no layer
            entry.layers[l] = show.layers[index];
        }
        entry.curve_count = int32_t(*w++);
        if (entry.curve_count > 0) {
            if (end - w < entry.curve_count) return nullptr;
            entry.curve_ids = static_cast<int*>(arena_alloc(int(entry.curve_count * sizeof(int))));
            if (!entry.curve_ids) return nullptr;
            for (int c = 0; c < entry.curve_count; ++c) entry.curve_ids[c] = int(*w++);
        } else {
            // Zero or negative counts both end up as no curves with a null list.
            entry.curve_count = 0;
            entry.curve_ids = nullptr;
        }
    }
    return entries;
}

// Returns the start of the entry without layers, or 0 if the script is empty, cut short or lacks
// one. For the built-in script that is 78 * 64 + 60 = 5052.
uint32_t script_end_position(const ShowContent& show) {
    const uint32_t* w = show.script_words;
    const uint32_t* end = w + show.script_word_count;
    if (w == end) return 0;
    const uint32_t count = *w++;
    for (uint32_t e = 0; e < count && end - w >= 2; ++e) {
        const uint32_t start = *w++;
        const uint32_t layers = *w++;
        if (layers == 0) return start;
        // The extra word is the curve count after the layer ids; widening first keeps the sum from
        // wrapping.
        if (uint64_t(end - w) < uint64_t(layers) + 1) return 0;
        w += layers;
        const uint32_t curves = *w++;
        if (uint64_t(end - w) < curves) return 0;
        w += curves;
    }
    return 0;
}

// Gives "?" before any table is built, for a show without names and for an unlisted function.
const char* layer_name(LayerFn fn) {
    if (!running_show || !running_show->layer_names) return "?";
    for (size_t i = 0; i < running_show->layer_count; ++i)
        if (running_show->layers[i] == fn) return running_show->layer_names[i];
    return "?";
}
