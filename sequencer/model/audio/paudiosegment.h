// `PAudioSegment`, the playback segment of an audio event: one audio stream played over a
// stretch of project time. It holds a reference to its stream (the source), which stays alive
// as long as the segment does; the stream is any counted object here, so that the model does
// not depend on the audio streams above it, and the stream code that reads segments asks it
// for its own interface. Times are in project seconds: the start and end on the timeline and
// the source offset, where in the stream playback begins. The stream code builds segments on
// disk threads and the main thread; one thread at a time.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/objects/sharedptr.h"

class PAudioSegment : public CmObject {
public:
    FOBJECT_TYPE(PAudioSegment, CmObject)

    // stream may be null (a segment that plays nothing); a reference to it is taken.
    explicit PAudioSegment(FObject* stream) : source(stream) {}
    PAudioSegment(const PAudioSegment&) = delete;
    PAudioSegment& operator=(const PAudioSegment&) = delete;

    FObject* getSource() const { return source.get(); }

    void setStart(double seconds) { start = seconds; }
    double getStart() const { return start; }
    // Where in the source playback begins.
    void setOffset(double seconds) { offset = seconds; }
    double getOffset() const { return offset; }
    void setEnd(double seconds) { end = seconds; }
    double getEnd() const { return end; }

private:
    SharedPtr<FObject> source;
    double start = 0.0;
    double offset = 0.0;
    double end = 0.0;
};
