/*
 * Manages what a playback segment holds: the stream through a shared pointer, the attachment
 * through a reference released by hand.
 */
#include "sequencer/model/audio/paudiosegment.h"

PAudioSegment::PAudioSegment(FObject* source) : stream(source) {
    start = 0.0;
}

// The attachment must stay behind: with the pointer copied, both destructors would release the
// same single reference.
PAudioSegment::PAudioSegment(const PAudioSegment& other)
    : PEvent(other), stream(other.stream.get()), secondSource(other.secondSource), gain(other.gain) {}

PAudioSegment::~PAudioSegment() {
    // Passing null releases whatever is still attached.
    setAttachment(nullptr);
}

void PAudioSegment::setSource(FObject* newStream) {
    if (newStream == stream.get()) return;
    stream = newStream;
}

void PAudioSegment::setAttachment(FObject* object) {
    FObject* old = attachment;
    attachment = object;
    if (old && old != object) old->release();
}

bool PAudioSegment::queryEventTime(int32 kind) const {
    switch (kind) {
    case 0:
        return stream.get() == nullptr;
    case 1:
        return hasFlag(kCrossfade);
    default:
        return false;
    }
}
