// `AudioMemoryStream`: a complete piece of audio held in one byte buffer with a format of its
// own. It is created by name, filled through its handle (fade segments are rendered into one),
// read back through accessors, compared by content, and stores its data and format both in
// binary archives and in attribute trees.
//
// The buffer starts with an int32 0 and then holds the frames, interleaved. Every byte of it is
// defined: bytes no frame was written to (the gap a write leaves behind the old end, the spare
// capacity) hold silence, so a save never carries stale memory into a project. Offsets are
// 64-bit and the buffer holds at most 2147483647 bytes; a write or reservation beyond fails.
// Reads fail only for a negative count or a missing buffer: what lies outside the frames reads as
// silence, and no read reaches past the buffer, also after the format was changed under the data.
// A write without a buffer writes silence.
//
// The stream embeds its one handle: every `openDataStream` answers it, so all opens share one
// position, and its `release` does nothing. Reference counted; no lock: one thread at a time.
#pragma once

#include "sequencer/audio/streams/audiostream.h"
#include "sequencer/base/containers/cmbuffer.h"

#include <cstdint>

class AudioMemoryStream : public AudioStream {
public:
    CMOBJECT_CLASS(AudioMemoryStream, AudioStream)

    // The largest buffer, header included.
    static constexpr int64 kMaxDataBytes = INT32_MAX;
    // Bytes in front of the frames.
    static constexpr int64 kHeaderBytes = 4;

    // Empty: 16-bit signed mono at 44100 Hz without frames.
    AudioMemoryStream();
    // Every field, the data included; the copy's handle is its own, at the same position.
    AudioMemoryStream(const AudioMemoryStream& other);
    AudioMemoryStream& operator=(const AudioMemoryStream&) = delete;

    // Another memory stream whose buffer has the same capacity and the same bytes over it; the
    // formats are not compared.
    bool isEqual(const CmObject* other) const override;
    // Binary form: the buffer's own form (capacity, used size, capacity bytes), int64 frame count,
    // float rate, int16 sample size, int16 channels, int32 sample format, int32 0. A record whose
    // format is unusable or whose frames do not fit its data fails and changes nothing.
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    // Attribute form: "Data" (the whole buffer), "FrameCount", "Sample Size", "Channels", "Format",
    // "Rate". Restoring fails and changes nothing without "Data", when a value is unusable, or
    // when the frames do not fit the data; a missing key other than "Data" keeps its field.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    CmObject* clone() const override { return new AudioMemoryStream(*this); }

    // A memory stream is filled through `openDataStream`, never made anew: null.
    AudioStreamHandle* createDataStream(int32 mode) override;
    // The embedded handle, whatever the mode.
    AudioStreamHandle* openDataStream(int32 mode) override;

    // Sets the length and makes room for its frames (frames that were not there read as
    // silence). False, changing nothing, for a negative count or one past the size limit.
    virtual bool setFrameCount(int64 frames);

    // These change the format only; the data is not converted.
    bool setChannelCount(int16 count);
    bool setSampleRate(float rate);
    bool setSampleFormat(int32 format);
    bool setSampleSize(int16 bits);

    // Interleaved little-endian frames of channels x (sample size / 8) bytes.
    int32 getFrameFormat() override { return kFrameFormatInterleaved; }
    int32 getFrameSize() override;
    int32 getByteOrder() override { return kByteOrderLittleEndian; }
    int32 getChannelCount() override { return channels; }
    float getSampleRate() override { return sampleRate; }
    int64 getFrameCount() override { return frameCount; }
    int32 getSampleFormat() override { return sampleFormat; }
    int32 getSampleSize() override { return sampleSize; }

    // The buffer: the header, the frames and the spare capacity.
    const CmBuffer& getData() const { return data; }

private:
    class Handle : public AudioStreamHandle {
    public:
        explicit Handle(AudioMemoryStream* stream) : AudioStreamHandle(stream) {}
        int32 read(int32 frames, void* buffer) override;
        int32 write(int32 frames, const void* buffer) override;
        int64 seek(int64 frame) override;
        int64 tell() override;
        void release() override {}

    private:
        AudioMemoryStream& memory() const { return *static_cast<AudioMemoryStream*>(stream); }
    };

    // The format fields a restore takes, checked together before any is installed.
    struct StoredFormat;

    int64 frameBytes() const;
    uint8 silenceByte() const;
    // Grows the buffer to at least bytes; new bytes hold silence.
    bool reserve(int64 bytes);
    void fillSilence(int64 from, int64 to);
    void clearHeader();
    int32 readFrames(int32 frames, void* buffer);
    int32 writeFrames(int32 frames, const void* buffer);
    // A usable format whose frames fit dataBytes of data.
    static bool fits(const StoredFormat& format, int64 dataBytes);
    void install(const StoredFormat& format);

    Handle handle{this};
    CmBuffer data;
    int64 frameCount = 0;
    int64 position = 0;
    float sampleRate = 44100.0f;
    int16 sampleSize = 16;
    int32 sampleFormat = kSampleFormatSigned;
    int16 channels = 1;
};
