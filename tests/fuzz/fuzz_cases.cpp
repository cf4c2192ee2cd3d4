// Runs saved fuzz inputs (files, or every file of a folder) through the loader, its
// bound checks and the budgeted replay of the replay target, outside libFuzzer: the
// regression cases and the corpus in CTest, in the plain and the sanitizer builds.
//   fuzz_cases PATH...   (exit 0 when every input was handled; a fault aborts)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>
#include "tests/fuzz/fuzz_input.h"

static bool run_file(const std::filesystem::path& path, int& loaded) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "fuzz_cases: cannot read %s\n", path.c_str());
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() > fuzz_max_input) return true;   // the targets skip it as well
    if (fuzz_replay(bytes.data(), bytes.size())) loaded++;
    return true;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: fuzz_cases PATH...\n");
        return 2;
    }
    int files = 0, loaded = 0;
    for (int i = 1; i < argc; i++) {
        std::filesystem::path arg(argv[i]);
        std::vector<std::filesystem::path> paths;
        if (std::filesystem::is_directory(arg)) {
            for (const auto& entry : std::filesystem::directory_iterator(arg))
                if (entry.is_regular_file()) paths.push_back(entry.path());
        } else {
            paths.push_back(arg);
        }
        for (const auto& p : paths) {
            if (!run_file(p, loaded)) return 1;
            files++;
        }
    }
    if (files == 0 || loaded == 0) {
        std::fprintf(stderr, "fuzz_cases: %d inputs, %d loaded: nothing was replayed\n", files, loaded);
        return 1;
    }
    std::printf("fuzz_cases: %d inputs handled, %d loaded\n", files, loaded);
    return 0;
}
