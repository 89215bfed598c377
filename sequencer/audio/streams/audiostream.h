// `AudioStream`, the common base of every source and sink of audio frames (audio files, memory,
// plug-in and processing streams, clusters, the fade and volume streams of events, the stream
// player), its format interface `IAudioStreamFormat` and the open stream `AudioStreamHandle`.
//
// A stream describes its data through `IAudioStreamFormat` (rate, channels, sample format,
// frame layout, length); hands out a handle through `openDataStream` or `createDataStream`, which
// moves frames in the stream's own format; and answers file questions (its file, validity,
// write protection, whether it is still being written, removal of its file) where it stands for a
// file. Clients normally wrap a handle in an accessor, which keeps a position and converts to a
// client format.
//
// Streams are reference counted. They and their handles have no lock and are used by one thread
// at a time, except the flag word, which the recording thread sets while the disk threads read it.
#pragma once

#include "sequencer/audio/streams/audiostreamtypes.h"
#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/objects/foperationlists.h"

#include <atomic>

class AudioFile;
class AudioStream;
class ASpeakerArrangement;
class FFileType;
class FNPathMapper;
class FPath;
class IAudioAccessor;
class IPath;

// The format interface of a stream, also handed to plug-ins: its id and the order of its
// operations are part of the contract with them.
class IAudioStreamFormat : public FUnknown {
public:
    // {0251DA1B-82F7-43B1-9017-504B587B0623}
    static constexpr TUID iid = makeTUID(0x0251DA1B, 0x82F743B1, 0x9017504B, 0x587B0623);

    // The plug-in interface of the stream's file with one reference for the caller, or null.
    virtual IPath* getPathInterface() = 0;
    virtual int32 getFrameFormat() = 0;
    // Bytes per frame, all channels together.
    virtual int32 getFrameSize() = 0;
    virtual int32 getByteOrder() = 0;
    virtual int32 getChannelCount() = 0;
    virtual float getSampleRate() = 0;
    virtual int64 getFrameCount() = 0;
    virtual int32 getSampleFormat() = 0;
    // Significant bits of one sample: 8, 16, 24 or 32 (24 may sit in a 4-byte container).
    virtual int32 getSampleSize() = 0;
    // Bits per second.
    virtual float getBitRate() = 0;
    // A new accessor over the stream (read, shared for reading) with one reference for the
    // caller; null only when none can be made. It is handed out even when opening failed; it then
    // reports itself invalid.
    virtual IAudioAccessor* createAccessor() = 0;

protected:
    ~IAudioStreamFormat() = default;
};

// The format queries of `IAudioStreamFormat` from the frame format to the sample size as one list
// (type, name, parameters), so that a stream that answers all of them itself declares them in one
// line, `AUDIO_STREAM_FORMAT_QUERIES(FDECLARE_OVERRIDE)`, its comment above saying how.
#define AUDIO_STREAM_FORMAT_QUERIES(X)                                                                       \
    X(int32, getFrameFormat, ())                                                                             \
    X(int32, getFrameSize, ())                                                                               \
    X(int32, getByteOrder, ())                                                                               \
    X(int32, getChannelCount, ())                                                                            \
    X(float, getSampleRate, ())                                                                              \
    X(int64, getFrameCount, ())                                                                              \
    X(int32, getSampleFormat, ())                                                                            \
    X(int32, getSampleSize, ())

// An open stream. It points back to its stream without a reference of its own: whoever holds
// the handle holds one on the stream. Positions and frame counts are in the stream's own frames;
// buffers follow the stream's frame format. A handle without storage answers kAudioResultFailed
// (widened for positions), which is what this base does.
class AudioStreamHandle {
public:
    explicit AudioStreamHandle(AudioStream* stream) : stream(stream) {}
    AudioStreamHandle(const AudioStreamHandle&) = delete;
    AudioStreamHandle& operator=(const AudioStreamHandle&) = delete;
    virtual ~AudioStreamHandle() = default;

    // The frames read or a result code.
    virtual int32 read(int32 frames, void* buffer);
    // The frames written or a result code.
    virtual int32 write(int32 frames, const void* buffer);
    // The frame reached or a widened result code.
    virtual int64 seek(int64 frame);
    // The current frame or a widened result code.
    virtual int64 tell();
    virtual bool close();
    // Ends the handle after `close`: a handle made on its own deletes itself (this base); one
    // embedded in its stream overrides this to do nothing.
    virtual void release();

    AudioStream* getStream() const { return stream; }

protected:
    AudioStream* stream;
};

// The data stream base of the audio file layer, under the name that layer uses.
using AudioDataStreamBase = AudioStreamHandle;

class AudioStream : public CmObject, public IAudioStreamFormat {
public:
    CMOBJECT_CLASS(AudioStream, CmObject)

    // The flag word.
    enum Flags : int32 {
        // Frames are still being written to the stream, as while recording.
        kStreamFlagWriting = 1 << 0,
        // The stream's file must not be opened for writing; the file layer sets it.
        kStreamFlagReadOnly = 1 << 2,
    };

    // The open-mode bit that asks for write access; the mode's other bits are the file layer's
    // and are passed on to it (read 1, share for reading 4 and writing 8, write-through 0x20,
    // sequential 0x40).
    static constexpr int32 kOpenWrite = 2;
    // The mode of `createAccessor`: read, shared for reading.
    static constexpr int32 kAccessorOpenMode = 5;
    // The key of the channel count in a stream's attribute form.
    static constexpr const char8* kChannelsKey = "Channels";

    AudioStream() = default;
    AudioStream(const AudioStream& other);
    AudioStream& operator=(const AudioStream&) = delete;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return CmObject::addRef(); }
    uint32 release() override { return CmObject::release(); }

    // True only for two streams that both have a file, when the files are equal.
    bool isEqual(const CmObject* other) const override;
    // The order of the two files under the same conditions, else 0.
    int32 compare(const CmObject* other) const override;
    // The base stores nothing; loading succeeds when the archive reports no error.
    CMOBJECT_DECLARE_STORAGE_OPS
    CmObject* clone() const override = 0;

    // The stream can deliver data.
    virtual bool isValid();
    // The path of the stream's file (no reference added), or null. Streams over another stream
    // answer that one's.
    virtual FPath* getFile() const;
    // Makes the stream refer to another file; the base has none and answers false.
    virtual bool setFile(FPath* path);
    // Finds the stream's file anew through the mapper when it is missing (or always with force);
    // true when a replacement was installed.
    virtual bool relocate(FNPathMapper* mapper, bool force);
    // Makes the stream's storage anew for writing and opens it; null when it cannot.
    virtual AudioStreamHandle* createDataStream(int32 mode) = 0;
    // Opens the existing data; null when it cannot (a file refuses kOpenWrite while read-only).
    virtual AudioStreamHandle* openDataStream(int32 mode) = 0;
    virtual void setWriting(bool writing);
    virtual bool isWriting() const;
    // Removes the stream's file (to the recycle bin or for good); true when it is gone.
    virtual bool removeFile(bool toRecycleBin);
    virtual bool isReadOnly() const;
    // Fills out with the stream's channel layout; the base derives it from the channel count.
    virtual bool getSpeakerArrangement(ASpeakerArrangement& out);
    // The arrangement a stream of channels channels has when it names none.
    static void getDefaultArrangement(int32 channels, ASpeakerArrangement& out);
    // The audio file behind the stream, or null; no reference added.
    virtual AudioFile* getAudioFile();
    // The stream this one computes its frames from, or null; no reference added.
    virtual AudioStream* getSourceStream();

    // The file type of `getFile`, or null without a file.
    const FFileType* getFileType() const;

    // Defaults of a stream that answers none of the queries itself: 16-bit signed little-endian
    // interleaved mono at 44100 Hz without frames. The sample size is frame size / channels x 8,
    // 0 when the channel count is not positive.
    IPath* getPathInterface() override;
    AUDIO_STREAM_FORMAT_QUERIES(FDECLARE_OVERRIDE)
    // Frame size x rate x 8.
    float getBitRate() override;
    IAudioAccessor* createAccessor() override;

    int32 getStreamFlags() const { return streamFlags.load(std::memory_order_acquire); }

protected:
    void setStreamFlag(int32 flag, bool on);

private:
    std::atomic<int32> streamFlags{0};
};
