// The scene list of --list-scenes, for scripts: tab-separated, first "key<TAB>value"
// lines, then a header line and one line a timeline row. "-" stands for an empty list.
//
//   fps                   60
//   first_playback_frame  106      (the capture's frame index of the first playback frame)
//   warm_ups              rocket,afterimage,terminal,...
//   index name start position song_seconds layers loader_steps curves afterimage_ms
#include <cstdio>
#include <string>
#include <vector>

#include "host/show.h"

namespace {

// The record that holds layer fn; null when none does.
const SceneRecord* record_of(const ShowContent& show, LayerFn fn, const LayerRecord** layer) {
    for (const SceneRecord* record : show.records)
        for (const LayerRecord& l : record->layers)
            if (l.fn == fn) {
                *layer = &l;
                return record;
            }
    return nullptr;
}

// Marks the steps record needs, its own and those of the records it uses (each once).
void mark_steps(const ShowContent& show, const SceneRecord* record, std::vector<bool>& needed,
                std::vector<const SceneRecord*>& seen) {
    for (const SceneRecord* s : seen)
        if (s == record) return;
    seen.push_back(record);
    for (LoaderStep step : record->steps)
        for (size_t i = 0; i < show.step_rows.size(); ++i)
            if (show.step_rows[i].step == step) needed[i] = true;
    for (const SceneRecord* used : record->uses) mark_steps(show, used, needed, seen);
}

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : ",") + item;
    return out.empty() ? "-" : out;
}

}  // namespace

int print_scene_list(const ShowContent& show, int fps, int first_playback_frame, const double* song_seconds) {
    if (show.timeline.empty()) {
        fprintf(stderr, "xmasdemo: --list-scenes: this show has no timeline, only script words\n");
        return 1;
    }
    std::vector<std::string> warm_ups;
    for (uint32_t i = 0; i < show.warm_up_count; ++i) warm_ups.push_back(show.warm_ups[i].name);
    printf("fps\t%d\nfirst_playback_frame\t%d\nwarm_ups\t%s\n", fps, first_playback_frame, joined(warm_ups).c_str());
    printf("index\tname\tstart\tposition\tsong_seconds\tlayers\tloader_steps\tcurves\tafterimage_ms\n");
    for (size_t i = 0; i < show.timeline.size(); ++i) {
        const TimelineRow& row = show.timeline[i];
        std::vector<std::string> layers, steps, curves, afterimages;
        std::vector<bool> needed(show.step_rows.size(), false);
        std::vector<const SceneRecord*> seen;
        for (LayerFn fn : row.layers) {
            const LayerRecord* layer = nullptr;
            const SceneRecord* record = record_of(show, fn, &layer);
            if (!record) {
                fprintf(stderr, "xmasdemo: --list-scenes: row %zu names a layer of no record\n", i);
                return 1;
            }
            layers.push_back(layer->name);
            mark_steps(show, record, needed, seen);
            if (layer->afterimage_ms > 0) afterimages.push_back(std::to_string(int(layer->afterimage_ms)));
        }
        for (size_t s = 0; s < needed.size(); ++s)
            if (needed[s]) steps.push_back(show.step_rows[s].name);
        for (int id : row.curves) curves.push_back(std::to_string(id));
        printf("%zu\t%s\t%u/%u\t%u\t%.3f\t%s\t%s\t%s\t%s\n", i, row.name, row.start / 64, row.start % 64, row.start,
               song_seconds[i], joined(layers).c_str(), joined(steps).c_str(), joined(curves).c_str(),
               joined(afterimages).c_str());
    }
    return 0;
}
