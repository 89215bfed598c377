// `AudioAccessor`, the positioned reader and writer of audio frames that the rest of the program
// moves its audio through, and its interface `IAudioAccessor`.
//
// An accessor wraps one open `AudioStreamHandle`, keeps a frame position on the stream and
// presents the frames in a client format of its own (rate, sample format and size, frame size,
// channels, frame layout, byte order) with a gain. When the client format and gain equal the
// stream's, frames pass straight through the handle; otherwise every read and write goes
// through an `AudioConverter` made on first use, with temporary memory borrowed from the global
// `AudioBufferPool` for the call. Positions and lengths the accessor answers are in client
// frames (the client rate); the position it keeps is in stream frames.
//
// The accessor holds one reference to the handle's stream and, when it owns the handle, closes
// and releases it when it goes. Reference counted; no lock: one thread at a time uses an
// accessor. It never throws: failures are the audio result codes of `audiostreamtypes.h`.
#pragma once

#include "sequencer/audio/streams/audiostreamtypes.h"
#include "sequencer/base/objects/fobject.h"

class AudioConverter;
class AudioFormat;
class AudioStream;
class AudioStreamHandle;

// The accessor interface, also handed to plug-ins: its id and the order of its operations are
// part of the contract with them.
class IAudioAccessor : public FUnknown {
public:
    // {240B1C51-D83E-48E9-9E65-7DB2C8A5D205}
    static constexpr TUID iid = makeTUID(0x240B1C51, 0xD83E48E9, 0x9E657DB2, 0xC8A5D205);

    // The accessor holds a handle.
    virtual bool isValid() = 0;
    // Takes the client format from the stream, with byte order 0 and gain 1.0.
    virtual void updateFormat() = 0;
    // Copies the client format (not the gain) of another accessor; nothing for other objects.
    virtual void copyFormatOf(FUnknown* other) = 0;
    // Takes the client format (not the gain) from a stream, its byte order only when asked;
    // nothing for other objects.
    virtual void setFormatFromStream(FUnknown* other, bool withByteOrder) = 0;
    // The stream's length in client frames.
    virtual int64 getFrameCount() = 0;
    virtual float getSampleRate() = 0;
    virtual bool setSampleRate(float rate) = 0;
    virtual int32 getFrameFormat() = 0;
    virtual bool setFrameFormat(int32 format) = 0;
    virtual int16 getFrameSize() = 0;
    // Also brings the sample size in line (see setSampleSize).
    virtual bool setFrameSize(int16 bytes) = 0;
    virtual int16 getSampleSize() = 0;
    // Also brings the frame size to channels x bytes per sample when it is too small, or when it
    // is larger than the samples need and they are not 24-bit (which may sit in 4 bytes).
    virtual bool setSampleSize(int16 bits) = 0;
    virtual int32 getSampleFormat() = 0;
    virtual bool setSampleFormat(int32 format) = 0;
    virtual int16 getChannelCount() = 0;
    // Also brings the frame size in line (see setSampleSize).
    virtual bool setChannelCount(int16 channels) = 0;
    virtual int16 getByteOrder() = 0;
    virtual void setByteOrder(int16 order) = 0;
    virtual float getGain() = 0;
    virtual void setGain(float gain) = 0;
    // Frames delivered in the client format from the position on, or a result code.
    virtual int32 read(int32 frames, void* buffer) = 0;
    // Frames written from the position on, or a result code; flush marks the last block, so that
    // rate conversion gives out what it still holds.
    virtual int32 write(uint32 frames, const void* buffer, bool flush) = 0;
    // Moves to a client frame; the client frame reached, or the widened kAudioResultFailed.
    virtual int64 seek(int64 clientFrame) = 0;
    // The position in client frames, or the widened kAudioResultFailed without a handle.
    virtual int64 getPosition() = 0;
    // The client format or gain differ from the stream's.
    virtual bool needsConversion() = 0;

protected:
    ~IAudioAccessor() = default;
};

class AudioAccessor : public CmObject, public IAudioAccessor {
public:
    FOBJECT_TYPE(AudioAccessor, CmObject)

    // Over an open handle; a null handle gives an invalid accessor.
    AudioAccessor(AudioStreamHandle* handle, bool highQuality, bool ownsHandle);
    // Opens the stream with mode (unless it is invalid, or read-only and mode asks to write);
    // the accessor owns the handle. Invalid when any step fails.
    AudioAccessor(AudioStream* stream, int32 mode, bool highQuality);
    AudioAccessor(const AudioAccessor&) = delete;
    AudioAccessor& operator=(const AudioAccessor&) = delete;
    ~AudioAccessor() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return CmObject::addRef(); }
    uint32 release() override { return CmObject::release(); }

    // An accessor over the same handle at the same position with the same client format, gain
    // and quality. It holds a stream reference of its own, never owns the handle and makes its
    // own converter, so either accessor may go first (the owner of the handle must outlive it).
    CmObject* clone() const override;

    // Rate, frame size, sample size, sample format, frame format, channels and byte order of
    // another accessor (not the gain).
    void copyFormat(const AudioAccessor& other);
    // Rate, sample size and channels from format; frame size and sample format follow from
    // them; byte order 0; the gain stays.
    void setFormatFromAudioFormat(const AudioFormat& format, int32 frameFormat);
    // Puts the converter's rate conversion back to the start of a stream, and drops frames kept
    // from the last read.
    void resetConverter();

    AudioStreamHandle* getHandle() const { return handle; }
    AudioStream* getStream() const;

    bool isValid() override;
    void updateFormat() override;
    void copyFormatOf(FUnknown* other) override;
    void setFormatFromStream(FUnknown* other, bool withByteOrder) override;
    int64 getFrameCount() override;
    float getSampleRate() override { return rate; }
    bool setSampleRate(float value) override;
    int32 getFrameFormat() override { return frameFormat; }
    bool setFrameFormat(int32 format) override;
    int16 getFrameSize() override { return frameSize; }
    bool setFrameSize(int16 bytes) override;
    int16 getSampleSize() override { return sampleSize; }
    bool setSampleSize(int16 bits) override;
    int32 getSampleFormat() override { return sampleFormat; }
    bool setSampleFormat(int32 format) override;
    int16 getChannelCount() override { return channels; }
    bool setChannelCount(int16 count) override;
    int16 getByteOrder() override { return byteOrder; }
    void setByteOrder(int16 order) override { byteOrder = order; }
    float getGain() override { return gain; }
    void setGain(float value) override { gain = value; }
    int32 read(int32 frames, void* buffer) override;
    int32 write(uint32 frames, const void* buffer, bool flush) override;
    int64 seek(int64 clientFrame) override;
    int64 getPosition() override;
    bool needsConversion() override;

    // Client frames converted by the last read beyond what the caller asked for; the next read
    // at the same position delivers them first (for tests and diagnostics).
    int32 getPendingFrames() const { return pendingFrames; }

private:
    struct Pending;

    // Rate, frame size, sample size, sample format, frame format and channels of the stream, and
    // its byte order or 0.
    void takeStreamFormat(AudioStream& stream, bool withByteOrder);
    // The converter, made on first use; null when it cannot be made.
    AudioConverter* getConverter();
    // Stream frames per client frame, in single precision as the positions are kept.
    double positionRatio();
    int32 readConverted(int32 frames, void* buffer);
    int32 readResampled(int32 frames, void* buffer, int32 offset);
    int32 takePending(int32 frames, void* buffer);
    void dropPending();

    AudioConverter* converter = nullptr;
    AudioStreamHandle* handle = nullptr;
    int64 position = 0;
    float rate = 44100.0f;
    float gain = 1.0f;
    int32 sampleFormat = kSampleFormatSigned;
    int32 frameFormat = kFrameFormatInterleaved;
    int16 sampleSize = 1;
    int16 frameSize = 1;
    int16 channels = 1;
    int16 byteOrder = kByteOrderLittleEndian;
    bool ownsHandle = false;
    bool highQuality = false;
    // Converted client frames that did not fit the caller's buffer.
    Pending* pending = nullptr;
    int32 pendingFrames = 0;
};
