// The readers of a waveform overview: the interface `IAudioImageAccessor` that the project window
// pulls peak entries through while it draws, the buffered file reader `AudioImageAccessor`, the
// in-memory coarse level `AudioImageCache` (one entry per 8,192 frames) and its reader for a live
// build, `AudioImageCacheAccessor`; and the process-wide pool that recycles their buffers.
//
// Entries are those of the overview file: index = block x channel count + channel, each a pair of
// little-endian floats. Readers are made by `AudioImageFile` for one drawing pass on the main
// thread and released at once. Readers of a live build share the builder's stream and coarse
// level and take the builder's lock only for the moment they touch them, so the recording path
// never waits for a drawing pass to end.
#pragma once

#include "sequencer/audio/files/overview/audioimageheader.h"
#include "sequencer/base/containers/cmbuffer.h"
#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/objects/foperationlists.h"
#include "sequencer/base/objects/fuid.h"

class AudioImageFile;
class CmBufferPool;
class FLockObject;
class FStream;

// Peak entries of one overview at one resolution.
class IAudioImageAccessor : public FUnknown {
public:
    // {83F3BF8A-1601-474C-B71E-A8F3FD7378DC}
    static constexpr TUID iid = makeTUID(0x83F3BF8A, 0x1601474C, 0xB71EA8F3, 0xFD7378DC);

    // Frames covered by one entry of this reader.
    virtual uint32 getFramesPerPeak() = 0;
    // Copies entry index into pair; false when it cannot be read.
    virtual bool getPeak(uint32 index, AudioImagePeak& pair) = 0;
    // The channel-wise maximum over the entries first, first + step, ... up to and including last,
    // from (0, 0); entries that cannot be read count as (0, 0). A step below 1 is taken as 1.
    virtual void getPeakRange(uint32 first, uint32 last, uint32 step, AudioImagePeak& pair) = 0;

protected:
    ~IAudioImageAccessor() = default;
};

// The operations of `IAudioImageAccessor` as one list (return type, name, parameters), so that a
// reader that implements all three out of line declares them in one line,
// `AUDIO_IMAGE_ACCESSOR_OPS(FDECLARE_OVERRIDE)`.
#define AUDIO_IMAGE_ACCESSOR_OPS(X)                                                                          \
    X(uint32, getFramesPerPeak, ())                                                                          \
    X(bool, getPeak, (uint32 index, AudioImagePeak&))                                                        \
    X(void, getPeakRange, (uint32 first, uint32 last, uint32 step, AudioImagePeak&))

// The spare buffers of overview readers, coarse levels and builders' buffered streams.
CmBufferPool& audioImageBufferPool();

// A buffered reader over an overview stream: a whole-file reader refills 4,096 entries around the
// index asked for; a range reader holds the entries first to last in one buffer. Repeated and
// neighbouring indexes are served from memory without the lock.
class AudioImageAccessor : public FObject, public IAudioImageAccessor {
public:
    FOBJECT_TYPE(AudioImageAccessor, FObject)

    static constexpr uint32 kWholeFileBufferSize = 32768;

    // Takes references on image, stream and lock (which may be null).
    AudioImageAccessor(AudioImageFile* image, FStream* stream, FLockObject* lock);
    AudioImageAccessor(AudioImageFile* image, FStream* stream, FLockObject* lock, uint32 first, uint32 last);
    ~AudioImageAccessor() override;

    tresult queryInterface(const TUID& id, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    AUDIO_IMAGE_ACCESSOR_OPS(FDECLARE_OVERRIDE)

    // Bytes a refill reads at most (a pooled buffer may be larger).
    uint32 getBufferCapacity() const { return capacity; }
    // The first entry held and the bytes held; for tests of the refill policy.
    uint32 getFirstIndex() const { return firstIndex; }
    uint32 getBufferLength() const { return buffer.getFillSize(); }

private:
    bool refill(uint32 index);

    uint32 firstIndex = 0xFFFFFFFFu;
    Buffer buffer;
    uint32 capacity = 0;
    AudioImageFile* image;
    FStream* stream;
    FLockObject* lock;
    bool rangeMode = false;
    uint32 rangeFirst = 0;
    uint32 rangeLast = 0;
};

// The coarse level: the entries of the overview at `resolution` frames each, in the file's
// format and order; the bytes in use (the fill size) are the entries computed so far.
class AudioImageCache : public CmBuffer, public IAudioImageAccessor {
public:
    FOBJECT_TYPE(AudioImageCache, CmBuffer)

    // size bytes from the pool, none computed yet.
    explicit AudioImageCache(uint32 size = 0);
    AudioImageCache(const AudioImageCache& other);
    ~AudioImageCache() override;

    tresult queryInterface(const TUID& id, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    CmObject* clone() const override { return new AudioImageCache(*this); }

    uint32 getFramesPerPeak() override { return static_cast<uint32>(resolution); }
    // False for an entry not computed yet.
    bool getPeak(uint32 index, AudioImagePeak& pair) override;
    void getPeakRange(uint32 first, uint32 last, uint32 step, AudioImagePeak& pair) override;

    // Stores entry index, growing the buffer when needed; false without memory.
    bool setPeak(uint32 index, const AudioImagePeak& pair);
    uint32 countEntries() const { return getFillSize() / AudioImageHeader::kBytesPerEntry; }

    int32 resolution = AudioImageHeader::kFramesPerCoarseEntry;
};

// The reader of a live build's coarse level, which the builder extends while it records: each
// call takes the builder's lock for its own duration only.
class AudioImageCacheAccessor : public FObject, public IAudioImageAccessor {
public:
    FOBJECT_TYPE(AudioImageCacheAccessor, FObject)

    // Takes references on both.
    AudioImageCacheAccessor(AudioImageCache* cache, FLockObject* lock);
    ~AudioImageCacheAccessor() override;

    tresult queryInterface(const TUID& id, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    AUDIO_IMAGE_ACCESSOR_OPS(FDECLARE_OVERRIDE)

private:
    AudioImageCache* cache;
    FLockObject* lock;
};
