// `PAudioSegment`, the playback segment of an audio event: one audio stream played over a
// stretch of project time. It is a `PEvent`, so segments travel in the playback queues of the
// tracks (`PEventQueue`) and the recording takes of the mixer channels are segments too.
//
// It holds a reference to its stream (the source), which stays alive as long as the segment
// does; the stream is any counted object here, so that the model does not depend on the audio
// streams above it, and the stream code that reads segments asks it for its own interface. A
// second source (not counted) is reported in place of the source when set, so a segment cut out
// of a cluster still names the stream it came from. The attachment is an object the segment
// owns for whoever plays it (the engine keeps its reader there).
//
// Times are in project seconds: the start and end on the timeline and the source offset, where
// in the stream playback begins. The owner is the object the segment plays for (an event or a
// track's playback owner; not counted). The stream code builds segments on disk threads and the
// main thread; one thread at a time.
#pragma once

#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/mixer/devices/pevent.h"

class PAudioSegment : public PEvent {
public:
    FOBJECT_TYPE(PAudioSegment, PEvent)

    // The `PEvent` flag of crossfade segments.
    static constexpr uint16 kCrossfade = 0x80;

    // stream may be null (a segment that plays nothing); a reference to it is taken. Start,
    // offset and end 0, gain 1, no second source, no attachment.
    explicit PAudioSegment(FObject* stream);
    // The `PEvent` part, the stream, the gain and the second source; no attachment.
    PAudioSegment(const PAudioSegment& other);
    PAudioSegment& operator=(const PAudioSegment&) = delete;
    // Releases the attachment and the stream.
    ~PAudioSegment() override;

    CmObject* clone() const override { return new PAudioSegment(*this); }

    // The second source when set, else the stream.
    FObject* getSource() const override { return secondSource ? secondSource : stream.get(); }
    // The stream itself, whatever the second source.
    FObject* getStream() const { return stream.get(); }
    // Takes a reference to the new stream and releases the old one; nothing for the same one.
    void setSource(FObject* newStream);
    // Not counted; null clears.
    void setSecondSource(FObject* source) { secondSource = source; }
    FObject* getSecondSource() const { return secondSource; }

    float getGain() const { return gain; }
    void setGain(float value) { gain = value; }

    // Releases the previous attachment and keeps object (the caller's reference is taken over).
    void setAttachment(FObject* object);
    FObject* getAttachment() const { return attachment; }

    // The object the segment plays for; not counted.
    void setOwner(FUnknown* owner) { PEvent::setSource(owner); }
    FUnknown* getOwner() const { return getSourceObject(); }

    // Kind 0: the segment has no stream. Kind 1: it is a crossfade segment. Others: false.
    bool queryEventTime(int32 kind) const;

private:
    SharedPtr<FObject> stream;
    FObject* secondSource = nullptr;
    FObject* attachment = nullptr;
    float gain = 1.0f;
};
