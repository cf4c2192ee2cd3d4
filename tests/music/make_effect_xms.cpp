// Writes the per-effect modules and their controls as XM files for the comparison with
// other players (bench/xmrender_vs_players.py --effects):
//   make_effect_xms DIR     writes DIR/NAME.xm and DIR/NAME.control.xm, one line per module
#include <cstdio>
#include <string>
#include "tests/music/effect_modules.h"

static bool write(const std::string& path, const XmSongSpec& spec) {
    std::vector<uint8_t> bytes = build_xm(spec);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f) ok = std::fclose(f) == 0 && ok;
    if (!ok) std::fprintf(stderr, "make_effect_xms: cannot write %s\n", path.c_str());
    return ok;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_effect_xms DIR\n");
        return 2;
    }
    for (const EffectModule& m : effect_modules()) {
        std::string base = std::string(argv[1]) + "/" + m.name;
        if (!write(base + ".xm", m.spec) || !write(base + ".control.xm", m.control)) return 1;
        std::printf("%s\t%s\n", m.name.c_str(), m.what.c_str());
    }
    return 0;
}
