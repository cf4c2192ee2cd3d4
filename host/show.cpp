// The built-in show: its tables derived from the scene records (scenes/records.cpp),
// the step list and the timeline (host/timeline.cpp).
#include "gfx/gfx.h"
#include "host/conducted.h"
#include "host/show.h"
#include "scenes/scenes.h"
#include "text/text.h"

ShowContent builtin_show() {
    static ShowTables tables;
    static const ShowContent show = derive_show(show_records(), builtin_loader_steps(), builtin_timeline(), tables);
    return show;
}

void match_picture_scale() {
    match_screen_images_to_scale();
    match_text_to_scale();
}
