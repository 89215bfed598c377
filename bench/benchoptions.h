// Options the benchmark programs take before Google Benchmark sees the command line.
#pragma once

#include <cstring>

namespace benchoptions {

// Removes the first `flag` from argv (argc shrinks by one); true when it was there.
inline bool takeFlag(int& argc, char** argv, const char* flag) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], flag) != 0) continue;
        for (int k = i; k + 1 < argc; ++k) argv[k] = argv[k + 1];
        --argc;
        return true;
    }
    return false;
}

} // namespace benchoptions
