// `RecorderDiskThread`: a test stand-in for the disk side of a recording channel. On a thread of
// its own it follows one recorder operator (`getRecordedRange`, then `readRecorded` for stretches
// inside the range), from a start position (or the start of the readable range) on, and writes
// what it reads as a 24-bit WAV take through `AudioFile`'s writer, as the recording side does; it
// sleeps 2 ms whenever nothing new is readable. When a read fails (the audio thread overtook the
// disk side) it closes the take with what it had written and reports the overrun.
//
// A test knob stalls it after a number of frames until the ring has moved past its position, so
// that a disk stall can be shown. `readWaveTake` reads a 24-bit take back as float samples.
//
// The object is made, started and read on the test's thread; the take's file and writer belong
// to the disk thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

class PluxOpRecorder;

struct RecorderTake {
    int64 startPosition = -1; // recorder position of the take's first frame
    int64 frames = 0;         // frames written
    int32 channels = 0;
    bool overrun = false; // a read failed and the take was closed early
    std::string error;    // what failed on the file side; empty when nothing did
};

// What a recorder answers for its readable range, as one value.
struct RecordedRange {
    bool ok = false;
    int64 first = 0;
    int32 count = 0;
};
RecordedRange recordedRangeOf(PluxOpRecorder& recorder);

class RecorderDiskThread {
public:
    static constexpr int32 kChunkFrames = 4096;
    static constexpr int32 kIdleMilliseconds = 2;

    // A take of frames frames of every channel of recorder at sampleRate into nativePath.
    RecorderDiskThread(PluxOpRecorder& recorder, std::string nativePath, int32 sampleRate, int64 frames);
    // Asks the thread to stop and joins it.
    ~RecorderDiskThread();
    RecorderDiskThread(const RecorderDiskThread&) = delete;
    RecorderDiskThread& operator=(const RecorderDiskThread&) = delete;

    // Before start: the take begins at position (default: the first readable position).
    void setStartPosition(int64 position) { startPosition = position; }
    // Before start: after frames frames, wait until the ring no longer holds the next position.
    void stallAfter(int64 frames) { stallFrames = frames; }

    void start();
    // Waits up to seconds for the take to end (all frames, an overrun or an error); false on
    // time-out, after which the thread is stopped.
    bool waitUntilFinished(double seconds);
    // True once the take ended; getTake may then be read after waitUntilFinished.
    bool isFinished() const { return finished.load(std::memory_order_acquire); }
    // The take, once finished.
    const RecorderTake& getTake() const { return take; }

private:
    void run();
    void writeTake();

    PluxOpRecorder& recorder;
    const std::string path;
    const int32 sampleRate;
    const int64 wantedFrames;
    int64 startPosition = -1;
    int64 stallFrames = -1;
    RecorderTake take;
    std::thread thread;
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> finished{false};
};

// The samples of a 24-bit PCM WAV take, interleaved, as floats; empty when it does not read.
std::vector<float> readWaveTake(const std::string& nativePath);
