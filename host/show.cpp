// The built-in show: its tables derived from the scene records (scenes/records.cpp),
// the step list and the timeline (host/timeline.cpp).
#include "host/show.h"
#include "scenes/scenes.h"

ShowContent builtin_show() {
    static ShowTables tables;
    static const ShowContent show = derive_show(show_records(), builtin_loader_steps(), builtin_timeline(), tables);
    return show;
}
