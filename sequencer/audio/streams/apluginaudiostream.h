// Audio streams exchanged with plug-ins through interfaces rather than classes.
//
// A plug-in offers audio as an `IPluginAudioStream` (which may also answer the stream format
// interface `IAudioStreamFormat`) and moves it through the `IPluginAudioStreamHandle` its `open`
// returns. `APluginAudioStream` turns such an object into an ordinary `AudioStream`, so that
// host code reads it, opens it for writing and wraps it in accessors like any file or memory
// stream; the component registry makes one from a plug-in object through the adapter registered
// at start-up. Created by class id it serves plug-ins the other way round: through
// `IPluginAudioAccess` a plug-in hands over its own stream object and gets an accessor that
// writes into it with the host's sample-format conversion.
//
// The stream takes over one reference to the plug-in object and releases it when it goes; its
// handles hold one reference each to the plug-in handle they wrap. A plug-in handle answering
// more frames than were asked counts as a failure, so no caller trusts a count beyond its
// buffer. Nothing is persistent: the stream is never written into a project. No lock: the
// plug-in's objects are called on the thread that uses the host stream.
#pragma once

#include "sequencer/audio/streams/audiostream.h"

class CmDelegatingUnknown;
class FComponentRegistry;
class IAudioAccessor;

// A plug-in's open stream. Frame counts, positions and buffers are in the stream's own format.
class IPluginAudioStreamHandle : public FUnknown {
public:
    virtual int32 read(int32 frames, void* buffer) = 0;
    virtual int32 write(int32 frames, const void* buffer) = 0;
    virtual int64 seek(int64 frame) = 0;
    virtual int64 getPosition() = 0;
    // 0 is success.
    virtual tresult close() = 0;

protected:
    ~IPluginAudioStreamHandle() = default;
};

// A plug-in's audio stream.
class IPluginAudioStream : public FUnknown {
public:
    // {C2B7896B-69A8-44D5-8F06-E93733A35FF7}
    static constexpr TUID iid = makeTUID(0xC2B7896B, 0x69A844D5, 0x8F06E937, 0x33A35FF7);

    // forWrite 1 or 0; a handle with one reference for the caller, or null.
    virtual IPluginAudioStreamHandle* open(int32 forWrite) = 0;

protected:
    ~IPluginAudioStream() = default;
};

// What the host offers plug-ins for writing into their own streams; also the class id under
// which they create the host object that answers it.
class IPluginAudioAccess : public FUnknown {
public:
    // {33AB6D02-66DD-441D-907A-A9660381DAE2}
    static constexpr TUID iid = makeTUID(0x33AB6D02, 0x66DD441D, 0x907AA966, 0x0381DAE2);

    // Takes over the caller's reference to stream (releasing a stream handed over before) and
    // answers a new accessor that writes into it, with one reference for the caller; null when
    // the stream gives no write handle.
    virtual IAudioAccessor* createWriteAccessor(IPluginAudioStream* stream) = 0;

protected:
    ~IPluginAudioAccess() = default;
};

class APluginAudioStream : public AudioStream, public IPluginAudioAccess {
public:
    CMOBJECT_CLASS(APluginAudioStream, AudioStream)

    // Takes over the caller's reference to stream (which may be null).
    explicit APluginAudioStream(IPluginAudioStream* stream = nullptr);
    // The same plug-in object, with a reference of its own.
    APluginAudioStream(const APluginAudioStream& other);
    APluginAudioStream& operator=(const APluginAudioStream&) = delete;
    ~APluginAudioStream() override;

    // The access interface, the stream format interface, and what `FObject` answers.
    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return AudioStream::addRef(); }
    uint32 release() override { return AudioStream::release(); }

    // Never persistent: all four answer false.
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    CmObject* clone() const override { return new APluginAudioStream(*this); }

    // A plug-in stream is never made anew: null.
    AudioStreamHandle* createDataStream(int32 mode) override;
    // A new handle around the plug-in's handle, opened for writing when the mode asks to write or
    // to share writing; null without a plug-in object or when it gives no handle.
    AudioStreamHandle* openDataStream(int32 mode) override;

    // The plug-in object's answers, asked anew each time; without them 16-bit signed mono at a
    // rate of 1 Hz without frames.
    AUDIO_STREAM_FORMAT_QUERIES(FDECLARE_OVERRIDE)

    IAudioAccessor* createWriteAccessor(IPluginAudioStream* stream) override;

    IPluginAudioStream* getPluginStream() const { return pluginStream; }

    // The registry's adapter for objects that answer `IPluginAudioStream`: a new stream around
    // the object with one reference, or null.
    static FUnknown* adaptPluginStream(CmDelegatingUnknown* holder);
    // Puts the adapter into registry (start-up does so for the process-wide one).
    static void registerAdapter(FComponentRegistry& registry);

private:
    class Handle;

    // The plug-in object's format interface with one reference, or null.
    IAudioStreamFormat* pluginFormat() const;

    IPluginAudioStream* pluginStream = nullptr;
};
