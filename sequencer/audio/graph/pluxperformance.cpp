/*
 * Keeps each timing record's label in a fixed buffer that is never empty, while the measurement
 * calls ignore their arguments and return constants.
 */
#include "sequencer/audio/graph/pluxperformance.h"

#include "sequencer/base/strings/fstring.h"

#include <cstring>

PluxTimingRecord::PluxTimingRecord() : timing{}, label{}, flag(0) {
    setLabel(String());
}

void PluxTimingRecord::setLabel(const String& name) {
    const char8* text = name.isEmpty() ? nullptr : name.text8();
    // Also catches a non-empty name whose narrow text comes out null or blank.
    if (!text || !*text) text = "NO LABEL";
    std::strncpy(label, text, kMaxLabelLength);
    // strncpy adds no terminator once the text fills the limit: a 40-character name keeps
    // characters 0 to 30 and ends here, at index 31.
    label[kMaxLabelLength] = 0;
}

int64 LoadMeter::begin() {
    return 0;
}

int64 LoadMeter::end(int32 blockSize, double sampleRate) {
    (void)blockSize;
    (void)sampleRate;
    return 0;
}

double LoadMeter::getLoad() {
    return 0.0;
}

void PerformanceAnalyser::addRecord(PluxTimingRecord* record) {
    (void)record;
}

void PerformanceAnalyser::removeRecord(PluxTimingRecord* record) {
    (void)record;
}

bool PerformanceAnalyser::isMeasuring() {
    return false;
}

void PerformanceAnalyser::record(int64 start, int64 end) {
    (void)start;
    (void)end;
}
