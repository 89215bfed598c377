// `MAudioPlaybackIterator`, the segments of a container event as a renderer walks them: it owns a
// queue of playback segments (filled by the play-slice collector) and a cursor over it. Made by
// `MAudioCollector::createPlaybackIterator`. Main thread, or one thread at a time.
#pragma once

#include "sequencer/base/objects/fobject.h"

class PAudioSegment;
class PEvent;
class PEventQueue;

class MAudioPlaybackIterator : public CmObject {
public:
    FOBJECT_TYPE(MAudioPlaybackIterator, CmObject)

    MAudioPlaybackIterator();
    MAudioPlaybackIterator(const MAudioPlaybackIterator&) = delete;
    MAudioPlaybackIterator& operator=(const MAudioPlaybackIterator&) = delete;
    // Releases the segments.
    ~MAudioPlaybackIterator() override;

    // The segment at the cursor (no reference), and the cursor moves on; null past the end.
    PAudioSegment* next();
    bool isDone() const { return cursor == nullptr; }
    // The cursor goes to the first segment.
    void reset();
    // The first segment whose end is at or after seconds (no reference), the cursor on it; null
    // when there is none.
    PAudioSegment* seek(double seconds);

    PEventQueue& getQueue() { return *queue; }

private:
    PEventQueue* queue;
    PEvent* cursor = nullptr;
};
