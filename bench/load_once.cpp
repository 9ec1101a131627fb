// Loads the state named on the command line once and exits: 0 when it loaded. The benchmarks
// measure a load's peak memory on it, in a process of its own.
#include <cstdio>

#include "document/save_state.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: load_once STATE\n");
        return 2;
    }
    const auto loaded = tessaril::LoadSaveState(argv[1]);
    if (!loaded.ok())
        std::fprintf(stderr, "%s\n", loaded.error().c_str());
    return loaded.ok() ? 0 : 1;
}
