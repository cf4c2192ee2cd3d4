// The show's tables derived from the scene records, the step list and the timeline:
// the layer table is every record's layers with the records in order, a layer's
// number in the script words is its place there, and the warm-ups are the records'
// warm-ups in the same order.
#include "host/show.h"
#include "scenes/scenes.h"

namespace {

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

ShowContent builtin_show() {
    static ShowTables tables;
    static const ShowContent show = derive_show(show_records(), builtin_loader_steps(), builtin_timeline(), tables);
    return show;
}
