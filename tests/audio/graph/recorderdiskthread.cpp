/*
 * Copies what a recorder holds into a WAV take on a separate thread, and reads such a take back
 * for comparison. start launches run, which calls writeTake and then raises finished;
 * waitUntilFinished polls that flag and joins. No lock guards the take: the disk thread fills it,
 * and the release store to finished, paired with the acquire load, publishes it. stopRequested
 * goes the other way and ends both loops of writeTake.
 */
#include "tests/audio/graph/recorderdiskthread.h"

#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/graph/disk/pluxoprecorder.h"
#include "sequencer/audio/streams/audioaccessor.h"
#include "sequencer/audio/streams/audiostreamtypes.h"
#include "tests/audio/wavetesting.h"

#include <algorithm>
#include <chrono>

namespace {

void sleepMilliseconds(int32 milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace

RecorderDiskThread::RecorderDiskThread(PluxOpRecorder& recorder, std::string nativePath, int32 sampleRate,
                                       int64 frames)
    : recorder(recorder), path(std::move(nativePath)), sampleRate(sampleRate), wantedFrames(frames) {
    useWaveFiles();
    take.channels = recorder.getOutputChannelCount();
}

// The join is needed twice over: destroying a joinable std::thread terminates the program, and the
// running loop still uses this object's members.
RecorderDiskThread::~RecorderDiskThread() {
    stopRequested.store(true, std::memory_order_release);
    if (thread.joinable()) thread.join();
}

void RecorderDiskThread::start() {
    thread = std::thread([this] { run(); });
}

// finished is tested before the deadline, so a take that has already ended gives true even for
// zero seconds.
bool RecorderDiskThread::waitUntilFinished(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!finished.load(std::memory_order_acquire)) {
        if (std::chrono::steady_clock::now() > deadline) {
            // Once this join returns the take no longer changes, but it may be short with neither
            // overrun nor error set.
            stopRequested.store(true, std::memory_order_release);
            if (thread.joinable()) thread.join();
            return false;
        }
        sleepMilliseconds(5);
    }
    if (thread.joinable()) thread.join();
    return true;
}

void RecorderDiskThread::run() {
    writeTake();
    finished.store(true, std::memory_order_release);
}

void RecorderDiskThread::writeTake() {
    const int32 channels = take.channels;
    if (channels <= 0) {
        take.error = "the recorder has no channels";
        return;
    }
    auto file = waveFileAt(path, true);
    WaveSpec spec;
    spec.channels = channels;
    spec.bits = 24;
    spec.rate = sampleRate;
    applySpec(*file, spec);
    auto writer = SharedPtr<IAudioAccessor>::adopt(file->createWriter());
    if (!writer || !writer->isValid()) {
        take.error = "the take's file cannot be created";
        return;
    }
    writer->setFrameFormat(kFrameFormatInterleaved);
    writer->setSampleFormat(kSampleFormatFloat);
    writer->setSampleSize(32);

    std::vector<float> buffer(static_cast<size_t>(kChunkFrames) * channels);
    int64 next = startPosition;
    bool stalled = false;
    while (take.frames < wantedFrames && !stopRequested.load(std::memory_order_acquire)) {
        int64 first = 0;
        int32 count = 0;
        if (!recorder.getRecordedRange(first, count)) {
            sleepMilliseconds(kIdleMilliseconds);
            continue;
        }
        if (next < 0) {
            // A take begins with the current run: what lies before a gap (the set-up that built
            // the graph, the silence the gap reads as) is no part of the signal under test.
            int64 gapStart = 0;
            int64 gapEnd = 0;
            next = recorder.getRecordedGap(gapStart, gapEnd) ? std::max(first, gapEnd) : first;
        }
        if (take.startPosition < 0) take.startPosition = next;
        // The stall happens once and before a read, while take.frames grows by whole reads: with
        // stallFrames 1000 and a first read of 4096 frames it begins at 4096.
        if (!stalled && stallFrames >= 0 && take.frames >= stallFrames) {
            // The disk stalls until the audio thread has written over the next position: the
            // ring reaches one block before the readable range.
            stalled = true;
            const int64 block = recorder.getBlockSize();
            while (!stopRequested.load(std::memory_order_acquire) &&
                   (!recorder.getRecordedRange(first, count) || first - block <= next)) {
                sleepMilliseconds(1);
            }
            // next stays where it was, so the following pass fetches the range anew and tries to
            // read the position that was written over.
            continue;
        }
        const int64 end = first + count;
        if (next >= end) {
            sleepMilliseconds(kIdleMilliseconds);
            continue;
        }
        // With next 1000, end 9000 and 500 frames still wanted, n is 500. It is above zero here
        // because next lies before end and the take is not yet full.
        const int32 n =
            static_cast<int32>(std::min<int64>({end - next, kChunkFrames, wantedFrames - take.frames}));
        if (!recorder.readRecorded(next, n, buffer.data())) {
            // Overrun: the samples written so far stay a whole take.
            take.overrun = true;
            break;
        }
        // True only for the write that completes wantedFrames; a take ended by a stop or an
        // overrun never passes it.
        const bool last = take.frames + n == wantedFrames;
        if (writer->write(static_cast<uint32>(n), buffer.data(), last) != n) {
            take.error = "writing the take failed";
            break;
        }
        next += n;
        take.frames += n;
    }
    writer = nullptr;
}

std::vector<float> readWaveTake(const std::string& nativePath) {
    const std::string bytes = readFrames(nativePath);
    std::vector<float> samples;
    samples.reserve(bytes.size() / 3);
    for (size_t at = 0; at + 3 <= bytes.size(); at += 3) {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        int32 value = static_cast<int32>(b[0] | (b[1] << 8) | (b[2] << 16));
        // Extends the sign of 24 bits: bytes 00 00 80 make 8388608, less 16777216 is -8388608,
        // which becomes -1.0; bytes 00 00 40 become 0.5.
        if (value & 0x800000) value -= 0x1000000;
        samples.push_back(static_cast<float>(value) / static_cast<float>(1 << 23));
    }
    return samples;
}

// When ok is false, first and count say nothing about readable frames, so look at ok before using
// them.
RecordedRange recordedRangeOf(PluxOpRecorder& recorder) {
    RecordedRange range;
    range.ok = recorder.getRecordedRange(range.first, range.count);
    return range;
}
