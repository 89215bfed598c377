// `PAudioSegmentFlattener` turns playback segments whose stream is an audio cluster (pieces of
// several files on one time line) into segments that each play one piece of one stream, for the
// code that renders or consolidates segments file by file.
//
// It takes the segments off a queue in order. A segment on any other stream comes back as it is;
// a segment on a cluster gives one new segment per piece it covers, in timeline order: each
// starts where its piece begins (or where the segment starts) and ends where the piece ends (or
// where the segment ends); gaps of the cluster give nothing. Pieces whose stream is a cluster
// again are followed down to the stream that holds the audio. A new segment plays that stream
// from the piece's place, at the segment's gain, names the segment's source as its second source
// and its owner as owner. Positions are frames at the flattener's rate (seconds rounded to the
// nearest frame). One thread at a time.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class PAudioSegment;
class PEventQueue;

class PAudioSegmentFlattener {
public:
    // queue is not owned and must outlive the flattener; segments leave it as they are taken.
    PAudioSegmentFlattener(PEventQueue& queue, double sampleRate);
    PAudioSegmentFlattener(const PAudioSegmentFlattener&) = delete;
    PAudioSegmentFlattener& operator=(const PAudioSegmentFlattener&) = delete;
    // Releases the segment being flattened.
    ~PAudioSegmentFlattener();

    // The next flat segment, with one reference for the caller; null when the queue is exhausted
    // or the rate is not above 0.
    PAudioSegment* nextFlatSegment();

private:
    void dropCurrent();

    PEventQueue& queue;
    PAudioSegment* current = nullptr;
    // The position in the current segment's stream, frames.
    int64 next = 0;
    double sampleRate;
};
