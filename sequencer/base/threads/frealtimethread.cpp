#include "sequencer/base/threads/frealtimethread.h"

namespace {

// Constant-initialised, so reading it never allocates or runs an initialiser.
thread_local bool realtimeMark = false;

} // namespace

void FRealtimeThread::mark() {
    realtimeMark = true;
}

void FRealtimeThread::unmark() {
    realtimeMark = false;
}

bool FRealtimeThread::isMarked() {
    return realtimeMark;
}
