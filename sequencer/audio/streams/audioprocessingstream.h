// Streams whose frames are computed rather than stored: the fade, crossfade and volume streams of
// audio events and the consolidation stream derive from these two.
//
// The family:
// - `AudioProcessingStreamBase` fixes the format of every computed stream (32-bit float,
//   interleaved, little-endian) and refuses writing; a subclass answers the channel count, the
//   rate and the length and supplies the reading.
// - `AudioProcessingStream` computes its frames from a range of another stream: it reads that
//   range through an accessor converting to 32-bit float and hands every block to `process`
//   before the caller gets it.
//
// Both embed their one handle in the stream: opens share it. Reference counted; no lock: one
// thread at a time uses a stream and its handle.
#pragma once

#include "sequencer/audio/streams/audiostream.h"

class AudioAccessor;

class AudioProcessingStreamBase : public AudioStream {
public:
    FOBJECT_TYPE(AudioProcessingStreamBase, AudioStream)

    AudioProcessingStreamBase() = default;
    AudioProcessingStreamBase(const AudioProcessingStreamBase& other) : AudioStream(other) {}

    CmObject* clone() const override = 0;
    // Computed streams are never made anew: null.
    AudioStreamHandle* createDataStream(int32 mode) override;
    AudioStreamHandle* openDataStream(int32 mode) override = 0;

    int32 getFrameFormat() override { return kFrameFormatInterleaved; }
    // Four bytes a channel.
    int32 getFrameSize() override { return getChannelCount() * 4; }
    int32 getByteOrder() override { return kByteOrderLittleEndian; }
    int32 getSampleFormat() override { return kSampleFormatFloat; }
    int32 getSampleSize() override { return 32; }

protected:
    // The embedded handle passes its calls on to these. Writing answers kAudioResultNotSupported.
    virtual int32 readFrames(int32 frames, void* buffer) = 0;
    virtual int64 seekFrame(int64 frame) = 0;
    virtual int64 tellFrame() = 0;
    virtual bool closeHandle() { return true; }

    AudioStreamHandle* embeddedHandle() { return &handle; }

private:
    class Handle : public AudioStreamHandle {
    public:
        explicit Handle(AudioProcessingStreamBase* stream) : AudioStreamHandle(stream) {}
        int32 read(int32 frames, void* buffer) override { return base().readFrames(frames, buffer); }
        int32 write(int32, const void*) override { return kAudioResultNotSupported; }
        int64 seek(int64 frame) override { return base().seekFrame(frame); }
        int64 tell() override { return base().tellFrame(); }
        bool close() override { return base().closeHandle(); }
        void release() override {}

    private:
        AudioProcessingStreamBase& base() const { return *static_cast<AudioProcessingStreamBase*>(stream); }
    };

    Handle handle{this};
};

class AudioProcessingStream : public AudioProcessingStreamBase {
public:
    FOBJECT_TYPE(AudioProcessingStream, AudioProcessingStreamBase)

    // Frame 0 of this stream is frame sourceStart of source, of which it holds a reference.
    AudioProcessingStream(AudioStream* source, int64 sourceStart, int64 length);
    // The same range of the same source, not open.
    AudioProcessingStream(const AudioProcessingStream& other);
    AudioProcessingStream& operator=(const AudioProcessingStream&) = delete;
    // Destroys the accessor even while the stream is open, and releases the source.
    ~AudioProcessingStream() override;

    // A source and a start that is not negative.
    bool isValid() override;
    // Null for a write mode. The first open makes the accessor over the source (null when the
    // source does not open), standing at this stream's frame 0; every open counts one more
    // reference to it.
    AudioStreamHandle* openDataStream(int32 mode) override;
    // The source's arrangement.
    bool getSpeakerArrangement(ASpeakerArrangement& out) override;
    AudioStream* getSourceStream() override { return source; }

    int32 getChannelCount() override;
    float getSampleRate() override;
    int64 getFrameCount() override { return length; }

    int64 getSourceStart() const { return sourceStart; }
    // The accessor of the open stream, or null; for tests.
    AudioAccessor* getAccessor() const { return accessor; }

protected:
    // Changes frames in place; position is the frame of this stream the buffer starts at. False
    // turns the read into kAudioResultFailed.
    virtual bool process(float* buffer, int32 frames, int32 channels, int64 position) = 0;

    int32 readFrames(int32 frames, void* buffer) override;
    int64 seekFrame(int64 frame) override;
    int64 tellFrame() override;
    bool closeHandle() override;

private:
    AudioStream* source;
    int64 sourceStart;
    int64 length;
    // Its reference count counts the open handles.
    AudioAccessor* accessor = nullptr;
};
