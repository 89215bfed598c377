#include "sequencer/base/objects/diaglog.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

std::mutex& sinkLock() {
    static std::mutex lock;
    return lock;
}

DiagLogSink currentSink = nullptr;
void* currentContext = nullptr;

} // namespace

void setDiagLogSink(DiagLogSink sink, void* context) {
    std::lock_guard<std::mutex> guard(sinkLock());
    currentSink = sink;
    currentContext = context;
}

void diagLog(const char8* area, const char8* format, ...) {
    char8 line[1024];
    int used = snprintf(line, sizeof line, "%s: ", area ? area : "");
    if (used < 0) return;
    if (size_t(used) < sizeof line) {
        va_list arguments;
        va_start(arguments, format);
        vsnprintf(line + used, sizeof line - size_t(used), format, arguments);
        va_end(arguments);
    }
    // One lock for the whole line, so lines from two threads never interleave and a sink being
    // replaced never sees a line after it was removed.
    std::lock_guard<std::mutex> guard(sinkLock());
    if (currentSink)
        currentSink(currentContext, line);
    else
        fprintf(stderr, "%s\n", line);
}
