// `TestFrameStream`, a small in-memory stream for the cluster tests: interleaved frames of any
// sample width in a byte vector (its handle's buffers interleaved, in channel blocks or through
// channel pointers), a handle with its own position that reads what is there (short
// at the end) and writes anywhere, and switches for validity, write protection and the answers
// of an audio file. `rampStream` fills 16-bit mono frames with base + frame index, so a read
// shows which stream and frame every sample came from. Registered by name, so that archives can
// make it; it stores its format and bytes.
#pragma once

#include "sequencer/audio/streams/audiostream.h"

#include <vector>

class TestFrameStream : public AudioStream {
public:
    // The registration members of CMOBJECT_CLASS, with a type test of its own below.
    const char8* getClassName() const override { return "TestFrameStream"; }
    bool isA(const char8* name) const override { return FObject::classNameIs(name, "TestFrameStream"); }
    const MetaClass* getMetaClass() const override;
    static MetaClass metaClass;
    static FUnknown* newInstance();

    TestFrameStream() = default;
    TestFrameStream(int32 channels, int32 sampleSize, int32 sampleFormat, float rate);
    TestFrameStream(const TestFrameStream& other);
    ~TestFrameStream() override;

    CmObject* clone() const override { return new TestFrameStream(*this); }
    // An audio file when made so: the cluster's file questions go to such streams only.
    bool isTypeOf(const char8* name, bool checkBases = true) const override;
    bool save(CmArchive& archive) override;
    bool load(CmArchive& archive) override;

    AudioStreamHandle* createDataStream(int32 mode) override;
    AudioStreamHandle* openDataStream(int32 mode) override;
    bool isValid() override { return valid; }
    bool isReadOnly() const override { return readOnly; }
    FPath* getFile() const override { return path; }
    bool setFile(FPath* value) override;
    bool removeFile(bool toRecycleBin) override;

    int32 getFrameFormat() override { return frameFormat; }
    int32 getFrameSize() override { return channels * ((sampleSize + 7) / 8); }
    int32 getByteOrder() override { return kByteOrderLittleEndian; }
    int32 getChannelCount() override { return channels; }
    float getSampleRate() override { return rate; }
    int64 getFrameCount() override;
    int32 getSampleFormat() override { return sampleFormat; }
    int32 getSampleSize() override { return sampleSize; }

    // 16-bit samples of every frame, all channels (for 16-bit streams).
    std::vector<int16> samples() const;

    std::vector<uint8> bytes;
    int32 channels = 1;
    int32 sampleSize = 16;
    int32 sampleFormat = kSampleFormatSigned;
    float rate = 44100.0f;
    // The layout of the handle's buffers; the bytes are kept interleaved.
    int32 frameFormat = kFrameFormatInterleaved;
    bool valid = true;
    bool readOnly = false;
    bool audioFile = false;
    // Opens fail while set.
    bool refuseOpen = false;
    // Every removeFile answers this.
    bool removable = true;
    int32 removeCalls = 0;
    // When not negative, setFile makes the stream valid with this many frames (a file found
    // again).
    int32 foundFrames = -1;
    // Held with a reference (setFile).
    FPath* path = nullptr;
};

// 16-bit mono at 44100 Hz: frame i holds base + i.
TestFrameStream* rampStream(int32 base, int32 frames, bool audioFile = false);
