/*
 * Times audio blocks in two separate ways: a running load figure and an on-demand measurement that
 * ends in a text report. For the load, begin stores a start time and end adds the difference to a
 * shared sum, so the two must be called in pairs. For the report, start opens the measurement,
 * record collects pairs until the frames count is exceeded, and idle later does the slow part:
 * gatherFacts queries the engine, formatReport builds the text and writeReportWith puts it in a
 * file. The hand-over between the threads rests on the atomics for the count, the measuring flag
 * and the due flag, so the order of their stores matters.
 */
#include "sequencer/audio/graph/scheduling/pluxperformance.h"

#include "sequencer/audio/graph/scheduling/pluxprocesstimer.h"
#include "sequencer/audio/graph/tree/ienginesides.h"
#include "sequencer/audio/graph/tree/imultitrackdeviceside.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/values/controllers/fcontroller.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/window/core/idialogs.h"
#include "sequencer/win/iapplicationside.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <linux/capability.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

//------------------------------------------------------------------------------------------------
// Timing records

PluxTimingRecord::PluxTimingRecord() : timing{}, label{}, flag(0) {
    // An empty name gives the record the placeholder label, so getLabel returns readable text even
    // before a unit sets its name.
    setLabel(String());
}

void PluxTimingRecord::setLabel(const String& name) {
    const char8* text = name.isEmpty() ? nullptr : name.text8();
    // Covers both a null pointer and an empty narrow text, so strncpy below gets a real string.
    if (!text || !*text) text = "NO LABEL";
    std::strncpy(label, text, kMaxLabelLength);
    // strncpy writes no terminator when the text has 31 characters or more, so the last of the 32
    // bytes is set here. A 40-character name keeps its first 31.
    label[kMaxLabelLength] = 0;
}

//------------------------------------------------------------------------------------------------
// The load meter

namespace {

// What the process's limits give realtime scheduling, for the report's priority line:
// "RLIMIT_RTPRIO <n>" (its soft limit, "unlimited"), then ", CAP_SYS_NICE" or ", no CAP_SYS_NICE".
std::string describeRealtimeLimits() {
    // Reads two separate permissions: the resource limit first, then the capability. A failed
    // query still gives text ("unknown" or "no CAP_SYS_NICE"), so the report line stays complete.
    std::string text = "RLIMIT_RTPRIO ";
    rlimit limit{};
    if (getrlimit(RLIMIT_RTPRIO, &limit) != 0)
        text += "unknown";
    else if (limit.rlim_cur == RLIM_INFINITY)
        text += "unlimited";
    else
        text += std::to_string(static_cast<unsigned long long>(limit.rlim_cur));
    // The second field is the thread id; 0 asks about the calling thread. Version 3 of the
    // interface returns the capability sets as two 32-bit words, hence the array below and the
    // index and mask macros that pick word and bit.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    const bool nice = syscall(SYS_capget, &header, data) == 0 &&
                      (data[CAP_TO_INDEX(CAP_SYS_NICE)].effective & CAP_TO_MASK(CAP_SYS_NICE)) != 0;
    text += nice ? ", CAP_SYS_NICE" : ", no CAP_SYS_NICE";
    return text;
}

} // namespace

namespace {

// Audio thread only, but kept as atomics: tests and several engines may share the meter.
std::atomic<int64> meterLastStart{0};
// Blocks and nanoseconds gathered since the load was last computed. end clears both together,
// because the mean is only right when they cover the same blocks.
std::atomic<int32> meterBlocks{0};
std::atomic<int64> meterAccumulated{0};
std::atomic<double> meterLoad{0.0};
std::atomic<int64 (*)()> meterClock{nullptr};

// begin and end both read the time through here, so their difference comes from one clock.
// Changing the clock between the two would subtract unrelated times.
int64 meterNow() {
    int64 (*clock)() = meterClock.load(std::memory_order_acquire);
    return clock ? clock() : PluxProcessTimer::nowNanoseconds();
}

} // namespace

int64 LoadMeter::begin() {
    const int64 now = meterNow();
    meterLastStart.store(now, std::memory_order_relaxed);
    return now;
}

// Adds this block's time to the sum and publishes a new load on the eighth block. Until then
// getLoad keeps returning the previous figure.
int64 LoadMeter::end(int32 blockSize, double sampleRate) {
    const int64 now = meterNow();
    const int32 blocks = meterBlocks.load(std::memory_order_relaxed) + 1;
    const int64 accumulated = meterAccumulated.load(std::memory_order_relaxed) +
                              (now - meterLastStart.load(std::memory_order_relaxed));
    meterBlocks.store(blocks, std::memory_order_relaxed);
    meterAccumulated.store(accumulated, std::memory_order_relaxed);
    if (blocks > 7 && sampleRate > 0.0) {
        // The block's length in nanoseconds; the double sample rate keeps the division from being
        // an integer one. 480 samples at 48000 Hz give 10,000,000 ns, so eight blocks totalling
        // 40,000,000 ns have a mean of 5,000,000 ns and a load of 0.5.
        const double duration = blockSize / sampleRate * 1e9;
        if (duration > 0.0) {
            meterBlocks.store(0, std::memory_order_relaxed);
            const double load = static_cast<double>(accumulated / 8) / duration;
            // The upper bound lies above 1.0 so that an overrun stays distinguishable from a full
            // load: a mean of 12 ms for a 10 ms block is 1.2 and is stored as 1.1.
            meterLoad.store(std::clamp(load, 0.0, 1.1), std::memory_order_release);
            meterAccumulated.store(0, std::memory_order_relaxed);
        }
    }
    return now;
}

double LoadMeter::getLoad() {
    return meterLoad.load(std::memory_order_acquire);
}

void LoadMeter::setClockForTests(int64 (*clock)()) {
    meterClock.store(clock, std::memory_order_release);
}

// Clears the figures but leaves a clock set by setClockForTests in place; passing null there
// brings the normal one back.
void LoadMeter::resetForTests() {
    meterLastStart.store(0);
    meterBlocks.store(0);
    meterAccumulated.store(0);
    meterLoad.store(0.0);
}

//------------------------------------------------------------------------------------------------
// The analyser

namespace {

// The export's analyser: the same fields, its operations do nothing.
class ExportPerformanceAnalyser : public PerformanceAnalyser {
public:
    // Since nothing is stored and no report is marked as due, the inherited start and idle can
    // still be called on this instance without ever producing a file.
    void record(int64, int64) override {}
    bool configure() override { return false; }
    void writeReport() override {}
};

// The settings dialog's values.
class PerformanceSettingsController : public FController {
public:
    PerformanceSettingsController(const std::string& name, int32 frames)
        : fileName(new UStringValue), framesCount(new UIntValue(0, PerformanceAnalyser::kMaxPairs)) {
        if (!name.empty()) fileName->setString(String(name.c_str()).text16());
        framesCount->setValue(frames);
    }
    ~PerformanceSettingsController() override {
        fileName->release();
        framesCount->release();
    }

    // The two names must match those the dialog uses for its values. Any other name, or null, goes
    // on to the base class.
    UValue* findValue(const char8* valueName) override {
        if (valueName && std::strcmp(valueName, "fileName") == 0) return fileName;
        if (valueName && std::strcmp(valueName, "framesCount") == 0) return framesCount;
        return FController::findValue(valueName);
    }

    UStringValue* fileName;
    UIntValue* framesCount;
};

// "label" padded with blanks to the report's label width.
std::string label(const char* text) {
    // "ZULO Driver:" has 12 characters and gets 15 blanks to reach 27. A text of 27 characters or
    // more is returned unpadded.
    std::string padded(text);
    if (padded.size() < static_cast<size_t>(PerformanceAnalyser::kLabelWidth))
        padded.append(static_cast<size_t>(PerformanceAnalyser::kLabelWidth) - padded.size(), ' ');
    return padded;
}

// The attribute lets the compiler check the arguments against the format string, which a plain
// variadic function would not get.
void append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

void append(std::string& out, const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    // vsnprintf returns the length the full text would have had, not what fitted. For a
    // 600-character result only the 511 characters in the buffer are appended; an encoding error
    // returns a negative value and appends nothing.
    if (written > 0) out.append(buffer, std::min(static_cast<size_t>(written), sizeof(buffer) - 1));
}

} // namespace

PerformanceAnalyser::PerformanceAnalyser() : name("performance") {}

namespace {

// Made before main, so the audio thread's first use constructs (and locks) nothing.
PerformanceAnalyser processAnalyser;
ExportPerformanceAnalyser exportAnalyser;

} // namespace

PerformanceAnalyser& PerformanceAnalyser::instance() {
    return processAnalyser;
}

PerformanceAnalyser& PerformanceAnalyser::exportInstance() {
    return exportAnalyser;
}

void PerformanceAnalyser::addRecord(PluxTimingRecord* record) {
    (void)record;
}

void PerformanceAnalyser::removeRecord(PluxTimingRecord* record) {
    (void)record;
}

void PerformanceAnalyser::setName(const String& newName) {
    const char8* text = newName.text8();
    name = text ? text : "";
}

void PerformanceAnalyser::setFramesCount(int32 frames) {
    framesCount.store(std::clamp(frames, 0, kMaxPairs), std::memory_order_release);
}

bool PerformanceAnalyser::start() {
    if (measuring.load(std::memory_order_acquire)) return false;
    // A measurement the audio thread ended but the idle has not written yet is written now,
    // before the new one reuses its pairs.
    idle();
    // The count is reset before the flag is set with release order, so an audio thread that sees
    // the measurement running also sees the count at 0 and starts with the first pair.
    count.store(0, std::memory_order_relaxed);
    measuring.store(true, std::memory_order_release);
    return true;
}

void PerformanceAnalyser::record(int64 start, int64 end) {
    if (!measuring.load(std::memory_order_acquire)) return;
    const int32 index = count.load(std::memory_order_relaxed);
    if (index > kMaxPairs - 1) return;
    samples[index][0] = start;
    samples[index][1] = end;
    // Published after both times are stored, so a reader that gets a count of n through getCount
    // finds n complete pairs.
    count.store(index + 1, std::memory_order_release);
    const int32 frames = framesCount.load(std::memory_order_relaxed);
    // One pair more than asked for ends the measurement: with 1000 frames the 1001st pair does it,
    // and the report then uses the first 1000. A frames count of 0 switches this automatic end
    // off.
    if (frames > 0 && index + 1 > frames) {
        // Only the end is marked here; the main thread's idle writes the file.
        measuring.store(false, std::memory_order_release);
        reportDue.store(true, std::memory_order_release);
    }
}

void PerformanceAnalyser::idle() {
    // The exchange takes the mark and clears it in one step, so each mark leads to one attempt at
    // writing. A failed attempt is not repeated.
    if (reportDue.exchange(false, std::memory_order_acq_rel)) writeReport();
}

bool PerformanceAnalyser::configure() {
    auto* controller = new PerformanceSettingsController(name, getFramesCount());
    IDialogs* dialogs = IDialogs::instance();
    const bool confirmed =
        dialogs && dialogs->runDialog(kSettingsDialog, controller, 0, u"Performance Validation");
    // Cancelling changes nothing. On confirmation an empty file name keeps the old one while the
    // frames count is still taken over.
    if (confirmed) {
        const char8* text = controller->fileName->getString().text8();
        if (text && *text) name = text;
        setFramesCount(std::min(controller->framesCount->getValue(), kMaxPairs));
    }
    // Comes after both values have been read, because the controller's destructor releases them.
    controller->release();
    return confirmed;
}

void PerformanceAnalyser::writeReport() {
    writeReportWith(gatherFacts());
    // Done whether or not a file was written, as the result of writeReportWith is not looked at
    // here.
    measuring.store(false, std::memory_order_release);
}

bool PerformanceAnalyser::writeReportWith(const PerformanceReportFacts& facts) {
    // The pairs of a measurement that ended (or of one still running, by a direct call).
    const int32 n = std::min(getFramesCount(), getCount());
    if (getFramesCount() <= 0 || n <= 0) return false;
    const std::string text = formatReport(samples, n, facts);
    const std::string path = name + ".txt";
    // Mode "w" replaces an earlier report of the same name.
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose is called first so the file is closed even after a short write. Its result counts
    // too, because buffered text may only reach the disk, and fail, at this point.
    return std::fclose(file) == 0 && written;
}

// Each source is optional: where one is missing or gives no answer, its facts keep their defaults
// and the has or known flags tell formatReport to leave out or shorten that part.
PerformanceReportFacts PerformanceAnalyser::gatherFacts() {
    PerformanceReportFacts facts;
    if (IApplicationSide* application = IApplicationSide::instance()) {
        facts.hasApplication = true;
        const char8* version = application->getVersion().text8();
        const char8* build = application->getBuild().text8();
        facts.version = version ? version : "";
        facts.build = build ? build : "";
    }
    String device;
    if (engineDeviceSide()->getFirstDeviceName(device)) {
        facts.hasDriverDevice = true;
        const char8* text = device.text8();
        facts.driverDeviceName = text ? text : "";
    }
    if (IMultitrackDeviceSide* deck = multitrackDeviceSide()) facts.audioBoost = deck->isAudioBoost();
    int32 policy = 0;
    int32 priority = 0;
    if (engineDeviceSide()->getProcessThreadScheduling(&policy, &priority) == kResultOk) {
        facts.schedulingKnown = true;
        facts.schedulingPolicy = policy;
        facts.schedulingPriority = priority;
        // The limits are only looked up for a thread without a realtime policy, where they help
        // explain why it has none.
        if (policy != SCHED_FIFO && policy != SCHED_RR) facts.realtimeLimits = describeRealtimeLimits();
    }
    int32 asked = 0;
    int32 refused = 0;
    if (engineDeviceSide()->getRealtimeRequest(&asked, &refused) == kResultOk) {
        facts.realtimeRequestKnown = true;
        facts.realtimeAsked = asked;
        facts.realtimeRefused = refused;
    }
    // Without a root the block size and sample rate stay 0, which formatReport turns into a block
    // length of 0 ms.
    if (PluxProcessRoot* root = PluxProcessRoot::instance()) {
        facts.energySavingDisabled = root->getDisableCpuEnergySaving();
        facts.threadCount = root->countThreads();
        facts.blockSize = root->getBlockSize();
        facts.sampleRate = root->getSampleRate();
    }
    return facts;
}

std::string PerformanceAnalyser::formatReport(const int64 (*pairs)[2], int32 n,
                                              const PerformanceReportFacts& facts) {
    std::string out;
    if (!pairs || n <= 0) return out;
    int64 sum = 0;
    int64 maximum = 0;
    for (int32 i = 0; i < n; ++i) {
        const int64 d = pairs[i][1] - pairs[i][0];
        sum += d;
        maximum = std::max(maximum, d);
    }
    // Whole nanoseconds, rounded towards zero; the deviation below is taken from this rounded
    // mean.
    const int64 mean = sum / n;
    double deviation = 0.0;
    // The sample deviation divides by n - 1, so a single pair would divide by zero; it reports 0
    // instead. Blocks of 2 ms and 4 ms have a mean of 3 ms and a deviation of about 1.41 ms.
    if (n >= 2) {
        double squares = 0.0;
        for (int32 i = 0; i < n; ++i) {
            const double d = static_cast<double>(pairs[i][1] - pairs[i][0] - mean);
            squares += d * d;
        }
        deviation = std::sqrt(squares / (n - 1));
    }
    const double blockMs = facts.sampleRate > 0.0 ? facts.blockSize / facts.sampleRate * 1000.0 : 0.0;
    // Expresses a time as a share of the block: 3 ms of a 10 ms block is 30 percent. An unknown
    // block length gives 0 rather than a division by zero.
    auto percent = [blockMs](double ms) { return blockMs > 0.0 ? ms / blockMs * 100.0 : 0.0; };
    const double meanMs = static_cast<double>(mean) / 1e6;
    const double deviationMs = deviation / 1e6;
    const double maximumMs = static_cast<double>(maximum) / 1e6;

    out += "Performance Validation Results:\n\n";
    if (facts.hasApplication)
        append(out, "%s%s (Build %s)\n", label("Sequencer Version:").c_str(), facts.version.c_str(),
               facts.build.c_str());
    out += label("ZULO Driver:");
    if (facts.hasDriverDevice) append(out, "%s", facts.driverDeviceName.c_str());
    out += "\n\n" + label("Audio Priority:") + (facts.audioBoost ? "Boost" : "Normal");
    // The priority the audio thread has, once the device layer knows it: the boost setting only
    // says what was asked for.
    if (facts.schedulingKnown) {
        // The order of the cases matters: a realtime policy is shown with its priority, then come
        // a thread that did not ask, a refused request, and last the bare statement with the
        // limits if there are any. A refused 80 reads "not realtime (SCHED_FIFO 80 refused:
        // RLIMIT_RTPRIO 0, no CAP_SYS_NICE)" under such limits.
        if (facts.schedulingPolicy == SCHED_FIFO || facts.schedulingPolicy == SCHED_RR)
            append(out, ", realtime (%s %d)",
                   facts.schedulingPolicy == SCHED_FIFO ? "SCHED_FIFO" : "SCHED_RR",
                   facts.schedulingPriority);
        else if (facts.realtimeRequestKnown && facts.realtimeAsked <= 0)
            // A thread that never asked (the free-running dummy) was not refused anything.
            out += ", not realtime (not asked)";
        else if (facts.realtimeRequestKnown && facts.realtimeRefused > 0)
            append(out, ", not realtime (SCHED_FIFO %d refused%s%s)", facts.realtimeRefused,
                   facts.realtimeLimits.empty() ? "" : ": ", facts.realtimeLimits.c_str());
        else
            out += ", not realtime" + (facts.realtimeLimits.empty() ? "" : " (" + facts.realtimeLimits + ")");
    }
    out += "\n";
    out += label("CPU Energy Saving:") + (facts.energySavingDisabled ? "disabled\n" : "enabled (!)\n");
    out += label("Control Room:") + "disabled\n";
    append(out, "\n%s%d\n\n", label("Frames measured:").c_str(), n);
    append(out, "%s%d\n", label("Audio Thread Count:").c_str(), facts.threadCount);
    append(out, "%s%d Samples (%.2f ms)\n\n", label("ZULO Block Size:").c_str(), facts.blockSize, blockMs);
    append(out, "%s%.2f ms (%.2f%%)\n", label("Mean Processing Time:").c_str(), meanMs, percent(meanMs));
    append(out, "%s%.2f ms (%.2f%%)\n\n", label("Sample Standard Deviation:").c_str(), deviationMs,
           percent(deviationMs));
    append(out, "%s%.2f ms (%.2f%%)\n", label("Maximum Processing Time:").c_str(), maximumMs,
           percent(maximumMs));
    // Judged by the single slowest block, not the mean: one block of 10.5 ms among 10 ms blocks is
    // enough, while exactly 10 ms is not.
    if (maximumMs > blockMs) out += "\nDROPOUTS DETECTED!\n";
    return out;
}
