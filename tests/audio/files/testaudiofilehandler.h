// A small format for the tests of the audio file object and the handler registry, with its
// handler and registry entries.
//
// A file is a 32-byte header followed by interleaved samples:
//   0 "TSTA", 4 int16 channels, 6 int16 bits, 8 float rate, 12 int32 sample format,
//   16 int64 frames, 24 int32 reserved, 28 int32 reserved, 32 samples.
// A header that claims more frames than the file holds reads with the frames really there and
// asks for a repair (the parser sets kModified), as a recording cut short does.
//
// `registerTestAudioFormats` registers, once per process:
//   "tsta"  front, readable and writable (served by TestAudioFileHandler);
//   "tsta"  at the end, readable and writable, made by another handler kind (never wins);
//   "tstr"  readable only;
//   "tste"  readable, writable, encoded;
//   "tstd"  readable and writable, recognised by its detector only (names starting "detect");
// and a content detector that recognises "TSTA" data as "tsta". Hooks count the handler's work.
#pragma once

#include "sequencer/audio/files/audiofilehandler.h"

#include <atomic>
#include <functional>
#include <string>

class FFileType;

class TestAudioFileHandler : public AudioFileHandler {
public:
    // The two handler kinds registered for "tsta".
    enum Kind { kFront = 1, kLater = 2 };

    static constexpr int64 kHeaderSize = 32;
    // Creating a file with this channel count fails the header write.
    static constexpr int32 kFailingChannelCount = 99;
    // finishHeader fails while the file has this attribute.
    static constexpr const char8* kFailFinishKey = "TestFailFinish";

    TestAudioFileHandler(AudioFile* file, Kind kind) : AudioFileHandler(file), kind(kind) {}

    bool parseHeader(FStream& stream) override;
    bool canStoreMetadata() override { return true; }
    bool writeHeader(FStream& stream) override;
    bool finishHeader(FStream& stream) override;
    bool isSeekable() override;
    int64 getDataOffset() override { return kHeaderSize; }
    void sampleRateChanged(double oldRate, double newRate) override;
    int64 getMaxFrameCount() override;

    const Kind kind;
};

// What the handlers did, for the tests to check; reset by `reset`.
struct TestAudioHooks {
    std::atomic<int32> headersRead{0};
    std::atomic<int32> headersFinished{0};
    std::atomic<int32> rateChanges{0};
    std::atomic<bool> seekable{true};
    // Called inside parseHeader before it reads (on the reading thread), when set.
    std::function<void()> duringParse;

    void reset();
};

TestAudioHooks& testAudioHooks();

void registerTestAudioFormats();
FFileType& testAudioFileType();

// The bytes of a test file: the header with declaredFrames, then dataFrames frames of 16-bit-or-
// wider samples whose bytes count up from 0.
std::string makeTestAudioFile(int16 channels, int16 bits, float rate, int64 declaredFrames, int64 dataFrames);
