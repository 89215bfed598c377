// The realtime calls counted since the last reset, as a failure message: the count of each kind,
// the first call's function and its call stack, one frame a line.
#pragma once

#include "tests/mixer/realtime/realtimeinterpose.h"

#include <cstdlib>
#include <execinfo.h>
#include <string>

inline std::string describeRealtimeCalls() {
    std::string text = "allocations " + std::to_string(RealtimeCalls::count(RealtimeCalls::kAllocation)) +
                       ", locks " + std::to_string(RealtimeCalls::count(RealtimeCalls::kLock)) +
                       ", file calls " + std::to_string(RealtimeCalls::count(RealtimeCalls::kFileIO)) +
                       "; first: " + RealtimeCalls::firstName() + "\n";
    void* frames[48];
    const int depth = RealtimeCalls::firstStack(frames, 48);
    if (char** symbols = backtrace_symbols(frames, depth)) {
        for (int i = 0; i < depth; ++i) text += std::string("  ") + symbols[i] + "\n";
        std::free(symbols);
    }
    return text;
}
