// Output services in a web page: a picture goes to the page as a PNG data URL
// (Module.onPicture(path, url)); there are no child processes and no terminal.
#include "platform/output.h"

#include <emscripten.h>

#include <cerrno>
#include <cstdio>

namespace {

// Draws the RGB rows on a 2-D canvas of the page and hands its PNG to the page.
EM_JS(int, hand_picture_to_page, (const char* path, const uint8_t* rgb, int width, int height), {
    if (!Module.onPicture) return 0;
    var canvas = document.createElement("canvas");
    canvas.width = width;
    canvas.height = height;
    var context = canvas.getContext("2d");
    var image = context.createImageData(width, height);
    var pixels = width * height;
    for (var i = 0; i < pixels; ++i) {
        image.data[4 * i] = HEAPU8[rgb + 3 * i];
        image.data[4 * i + 1] = HEAPU8[rgb + 3 * i + 1];
        image.data[4 * i + 2] = HEAPU8[rgb + 3 * i + 2];
        image.data[4 * i + 3] = 255;
    }
    context.putImageData(image, 0, 0);
    Module.onPicture(UTF8ToString(path), canvas.toDataURL("image/png"));
    return 1;
});

}  // namespace

bool platform_write_png(const char* path, const uint8_t* rgb, int width, int height) {
    if (hand_picture_to_page(path, rgb, width, height)) return true;
    fprintf(stderr, "xmasdemo: cannot write %s: the page takes no pictures\n", path);
    return false;
}

const char* platform_child_processes_missing() { return "a web page starts no processes"; }
bool platform_program_on_path(const char*) { return false; }
int platform_spawn(const std::vector<std::string>&, bool, ChildProcess*) { return ENOSYS; }
bool platform_write_child(const ChildProcess&, const uint8_t*, size_t) { return false; }
void platform_close_child_input(ChildProcess* child) { child->input = -1; }
int platform_wait_child(ChildProcess* child) {
    child->id = -1;
    return -1;
}
// Pictures go to the page, whatever folder they name.
int platform_folder_accepts_files(const char*) { return 0; }
int platform_file_writable(const char*) { return 0; }
const char* platform_headless_note() { return nullptr; }
bool platform_stderr_is_terminal() { return false; }
