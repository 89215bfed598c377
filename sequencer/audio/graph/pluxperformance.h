// The engine's performance measurement, in its least form: the per-unit timing records and the
// per-block measurement calls of the block entry exist, and record nothing yet.
//
// `PluxTimingRecord` is the labelled record every process unit keeps: a label of at most 31
// characters ("NO LABEL" for a unit without a name), set from the unit's name whenever that
// changes. `LoadMeter` is the load measurement the root brackets each realtime block with;
// `PerformanceAnalyser` the process-wide analyser that would collect start/end pairs while it
// measures. `LoadMeter::begin`, `LoadMeter::end` and `PerformanceAnalyser::record` run on the
// audio thread: they allocate nothing, take no lock and (for now) do nothing.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class String;

// One unit's labelled timing record.
class PluxTimingRecord {
public:
    static constexpr int32 kMaxLabelLength = 31;

    PluxTimingRecord();

    // Takes the first 31 characters of name (narrow text), or "NO LABEL" for an empty name.
    void setLabel(const String& name);
    const char8* getLabel() const { return label; }

private:
    uint8 timing[28];
    char8 label[kMaxLabelLength + 1];
    uint8 flag;
};

// The per-block load measurement of the root's block entry.
class LoadMeter {
public:
    // The block's start time in nanoseconds (0: not measured).
    static int64 begin();
    // The block's end time in nanoseconds (0: not measured).
    static int64 end(int32 blockSize, double sampleRate);
    // The load as a fraction of the block's duration (0 while nothing is measured).
    static double getLoad();
};

// The process-wide performance analyser.
class PerformanceAnalyser {
public:
    // Registers and removes a unit's record; nothing is kept yet.
    static void addRecord(PluxTimingRecord* record);
    static void removeRecord(PluxTimingRecord* record);

    // False: no measurement runs.
    static bool isMeasuring();
    // One block's start and end; records nothing yet.
    static void record(int64 start, int64 end);
};
