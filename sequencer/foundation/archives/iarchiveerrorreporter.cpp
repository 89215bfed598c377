#include "sequencer/foundation/archives/iarchiveerrorreporter.h"

#include <atomic>

namespace {

std::atomic<IArchiveErrorReporter*> errorReporter{nullptr};

} // namespace

IArchiveErrorReporter* setArchiveErrorReporter(IArchiveErrorReporter* reporter) {
    return errorReporter.exchange(reporter);
}

void restoreArchiveErrorReporter(IArchiveErrorReporter* previous) {
    errorReporter.store(previous);
}

void reportArchiveError(int32 code, const char8* text) {
    if (IArchiveErrorReporter* reporter = errorReporter.load()) reporter->report(code, text);
}
