// `AudioManipStream`: a window of written frames laid over another stream without changing it.
// Frames written through it stay in memory; reads answer the written frames where they were
// written and the other stream's frames elsewhere. It describes itself as the stream below
// (format, length, file) and moves through that stream's handle, so its positions are that
// handle's.
//
// The window is one run of frames from its first to its last written frame. Writes are meant to
// be adjacent to or overlap what was written; a write that leaves a hole in the window fills the
// hole with the frames below, so the hole reads as if nothing had been written there. Only
// interleaved streams can be overlaid: writing over another layout answers
// kAudioResultNotSupported, and reads then pass straight through.
//
// The stream embeds its one handle: every open answers it and counts one open of the stream
// below, which stays open from the first open to the matching last close. Reference counted;
// holds one reference to the stream below; no lock: one thread at a time.
#pragma once

#include "sequencer/audio/streams/audiostream.h"
#include "sequencer/base/containers/cmbuffer.h"

class AudioManipStream : public AudioStream {
public:
    FOBJECT_TYPE(AudioManipStream, AudioStream)

    // The largest window in bytes.
    static constexpr int64 kMaxOverlayBytes = INT32_MAX;

    // Takes a reference to source (which must not be null).
    explicit AudioManipStream(AudioStream* source);
    // Over the same stream with a copy of the window, not open.
    AudioManipStream(const AudioManipStream& other);
    AudioManipStream& operator=(const AudioManipStream&) = delete;
    // Closes the stream below when it is still open and releases it.
    ~AudioManipStream() override;

    CmObject* clone() const override { return new AudioManipStream(*this); }

    FPath* getFile() const override;
    // An overlay is never made anew: null.
    AudioStreamHandle* createDataStream(int32 mode) override;
    // Opens the stream below with mode on the first open (null when that fails); the embedded
    // handle.
    AudioStreamHandle* openDataStream(int32 mode) override;
    bool isWriting() const override { return false; }

    // The format of the stream below.
    AUDIO_STREAM_FORMAT_QUERIES(FDECLARE_OVERRIDE)

    AudioStream* getSource() const { return source; }
    // The first and last frame of the window; both -1 while nothing has been written.
    int64 getOverlayStart() const { return overlayStart; }
    int64 getOverlayEnd() const { return overlayEnd; }

private:
    class Handle : public AudioStreamHandle {
    public:
        explicit Handle(AudioManipStream* stream) : AudioStreamHandle(stream) {}
        int32 read(int32 frames, void* buffer) override;
        int32 write(int32 frames, const void* buffer) override;
        int64 seek(int64 frame) override;
        int64 tell() override;
        // Counts one open down; the last closes the stream below.
        bool close() override;
        void release() override {}

    private:
        AudioManipStream& manip() const { return *static_cast<AudioManipStream*>(stream); }
    };

    int32 readFrames(int32 frames, void* buffer);
    int32 writeFrames(int32 frames, const void* buffer);
    bool closeOnce();
    // count frames from the stream below at frame into out; what it cannot give is silence.
    void fillFromSource(int64 frame, int64 count, uint8* out, int64 bytesPerFrame);
    // Reads count frames from the stream below into out; false when fewer came.
    bool readSource(int32 count, uint8* out);
    uint8 silenceByte();

    Handle handle{this};
    AudioStream* source;
    AudioStreamHandle* sourceHandle = nullptr;
    CmBuffer overlay;
    int64 overlayStart = -1;
    int64 overlayEnd = -1;
    int32 openCount = 0;
};
