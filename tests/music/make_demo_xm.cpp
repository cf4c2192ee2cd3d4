// Writes the synthetic demo piece used by the tests as an XM file, for listening
// and for checking the offline renderer: make_demo_xm OUT.xm [CHANNELS]
#include <cstdio>
#include <cstdlib>
#include "tests/music/xm_builder.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_demo_xm OUT.xm [CHANNELS 4..12]\n");
        return 2;
    }
    int channels = argc > 2 ? std::atoi(argv[2]) : 8;
    if (channels < 4 || channels > 12) channels = 8;
    std::vector<uint8_t> bytes = build_xm(demo_song(channels));
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        std::fprintf(stderr, "make_demo_xm: cannot write %s\n", argv[1]);
        return 1;
    }
    std::fclose(f);
    return 0;
}
