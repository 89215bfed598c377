// The engine's performance measurement: how long the engine takes for each audio block, as a
// plain-text report, and the lightweight load meter beside it.
//
// `PluxTimingRecord` is the labelled record every process unit keeps: a label of at most 31
// characters ("NO LABEL" for a unit without a name), set from the unit's name whenever that
// changes.
//
// `LoadMeter` is the load measurement the root brackets each realtime block with: every eighth
// block the mean block time over the last eight, as a fraction of the block's duration (0..1.1).
//
// `PerformanceAnalyser` is the process-wide analyser. A measurement starts on the main thread
// (`start`, the command "TriggerExport" of the category "PerformanceValidation"); the root hands
// it one start/end pair in nanoseconds per realtime block (`record`, audio thread); when the
// frames count is exceeded the audio thread only marks the measurement as ended and the report
// as due, and the main thread's idle (`idle`, called from the root's pass over the pending
// resumes) writes the file "<name>.txt". The audio thread thus never opens or writes a file.
// A second instance, "PerformanceAnalyserExport", has the same fields and does nothing.
//
// Threads: `record`, `LoadMeter::begin` and `LoadMeter::end` on the audio thread (no allocation,
// lock or I/O: two stores and an increment); everything else on the main thread. The measuring
// flag, the count, the frames count and the due flag are atomics: `start` resets the count
// before it sets the flag, the audio thread publishes the pairs with the due flag.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <atomic>
#include <string>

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
    // Audio thread: the block's start time in nanoseconds.
    static int64 begin();
    // Audio thread: the block's end time in nanoseconds; every eighth block the load becomes the
    // mean of the last eight block times over the block's duration, clamped to 0..1.1.
    static int64 end(int32 blockSize, double sampleRate);
    // The load as a fraction of the block's duration (0 before the first eight blocks).
    static double getLoad();
    // Tests: the clock the meter reads (null restores the high-resolution clock), and a fresh
    // meter.
    static void setClockForTests(int64 (*clock)());
    static void resetForTests();
};

// What the report tells besides the measured pairs, gathered on the main thread.
struct PerformanceReportFacts {
    // The application object exists: its version and build (empty when missing).
    bool hasApplication = false;
    std::string version;
    std::string build;
    // The audio device manager's first device node is a device: its name.
    bool hasDriverDevice = false;
    std::string driverDeviceName;
    // The multitrack audio device's audio-boost setting.
    bool audioBoost = false;
    // The audio thread's scheduling as the device layer read it on its first block (unknown
    // before), and what the process's limits give realtime scheduling (for a thread that does
    // not have it).
    bool schedulingKnown = false;
    int32 schedulingPolicy = 0;
    int32 schedulingPriority = 0;
    std::string realtimeLimits;
    // What the driver's audio thread asked of the system, where the driver tells it: the
    // SCHED_FIFO priority asked for (0: none) and the one refused (0: none).
    bool realtimeRequestKnown = false;
    int32 realtimeAsked = 0;
    int32 realtimeRefused = 0;
    // The root keeps the processor's energy saving disabled.
    bool energySavingDisabled = false;
    // Realtime audio threads (slaves + 1).
    int32 threadCount = 1;
    int32 blockSize = 0;
    double sampleRate = 0.0;
};

// The process-wide performance analyser.
class PerformanceAnalyser {
public:
    static constexpr int32 kMaxPairs = 1024;
    static constexpr int32 kDefaultFramesCount = 1000;
    // Labels of the report are padded with blanks to this width.
    static constexpr int32 kLabelWidth = 27;
    // The application's commands of the analyser: "TriggerExport" starts a measurement,
    // "ExportSettings" runs the settings dialog.
    static constexpr const char8* kCommandCategory = "PerformanceValidation";
    static constexpr const char8* kTriggerExportCommand = "TriggerExport";
    static constexpr const char8* kExportSettingsCommand = "ExportSettings";
    // The settings dialog's template.
    static constexpr const char8* kSettingsDialog = "PerformanceValidationDialog";

    PerformanceAnalyser();
    virtual ~PerformanceAnalyser() = default;
    PerformanceAnalyser(const PerformanceAnalyser&) = delete;
    PerformanceAnalyser& operator=(const PerformanceAnalyser&) = delete;

    // The analyser, and the export's instance whose three operations do nothing.
    static PerformanceAnalyser& instance();
    static PerformanceAnalyser& exportInstance();

    // Registers and removes a unit's record; nothing is kept yet.
    static void addRecord(PluxTimingRecord* record);
    static void removeRecord(PluxTimingRecord* record);

    // --- the three operations, in slot order ---

    // Audio thread: stores the pair while measuring and below 1024 pairs; when the frames count
    // is above 0 and the pairs exceed it, ends the measurement and marks the report as due.
    virtual void record(int64 start, int64 end);
    // Main thread: the dialog "PerformanceValidationDialog" with a string "fileName" (preset
    // with the name when not empty) and an integer "framesCount" (0..1024, preset with the frames
    // count); on confirmation a non-empty "fileName" becomes the name and the frames count
    // min(framesCount, 1024). True when confirmed.
    virtual bool configure();
    // Main thread: writes "<name>.txt" from the facts of the running engine (nothing when the
    // frames count is 0 or less or the file cannot be opened), then ends the measurement.
    virtual void writeReport();

    // --- main thread ---

    // False while measuring; else writes a report still due (idle), count 0, then measuring;
    // true.
    bool start();
    // Writes the report the audio thread marked as due. The root's pass over the pending resumes
    // calls it for the process-wide instance.
    void idle();
    bool isReportDue() const { return reportDue.load(std::memory_order_acquire); }

    // Any thread.
    bool isMeasuring() const { return measuring.load(std::memory_order_acquire); }
    int32 getCount() const { return count.load(std::memory_order_acquire); }
    int32 getFramesCount() const { return framesCount.load(std::memory_order_acquire); }
    // Main thread: 0..1024 (clamped).
    void setFramesCount(int32 frames);
    // The report's base file name (UTF-8); "performance" after construction.
    const std::string& getName() const { return name; }
    void setName(const String& newName);
    void setName(const std::string& newName) { name = newName; }

    // The report's text for n pairs (start, end) and the facts; empty for n <= 0.
    static std::string formatReport(const int64 (*pairs)[2], int32 n, const PerformanceReportFacts& facts);
    // The facts of the running program (the process root, the application, the devices).
    static PerformanceReportFacts gatherFacts();
    // Writes the report for these facts to "<name>.txt"; false when nothing was written.
    bool writeReportWith(const PerformanceReportFacts& facts);

private:
    std::string name;
    int64 samples[kMaxPairs][2] = {};
    std::atomic<int32> count{0};
    std::atomic<int32> framesCount{kDefaultFramesCount};
    std::atomic<bool> measuring{false};
    std::atomic<bool> reportDue{false};
};
