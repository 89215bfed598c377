// `AClusterSegment`, one piece of an audio cluster's time line: a range of frames of another
// stream, or a gap of silence when it has no stream.
//
// A segment covers the cluster positions `start` ... `start` + `length` - 1 and plays the frames
// `offset` ... `offset` + `length` - 1 of its stream. It holds no reference to the stream: the
// cluster's substream list keeps it alive, so a segment is only ever used inside the cluster
// that owns it (or a copy of that cluster's segments). The comparison and cutting operations are
// the building blocks of the cluster's edits. No lock: one thread at a time.
#pragma once

#include "sequencer/base/objects/fobject.h"

class AudioStream;

class AClusterSegment : public CmObject {
public:
    CMOBJECT_CLASS(AClusterSegment, CmObject)

    AClusterSegment() = default;
    AClusterSegment(AudioStream* stream, int64 offset, int64 length, int64 start)
        : stream(stream), offset(offset), length(length), start(start) {}
    AClusterSegment(const AClusterSegment& other)
        : CmObject(other), stream(other.stream), offset(other.offset), length(other.length),
          start(other.start) {}
    AClusterSegment& operator=(const AClusterSegment& other);

    CmObject* clone() const override { return new AClusterSegment(*this); }
    // "Stream" (not owned, left out for a gap), "Offset", "Length" and "Start".
    bool storeAttributes(FAttributes& attributes) override;
    // Fails when "Offset", "Length" or "Start" is missing, or when a value is negative or the
    // segment would end beyond the largest frame position. The stream is taken without a
    // reference: the cluster that restores the segment checks that it is one of its substreams.
    bool restoreAttributes(FAttributes& attributes) override;
    // The stream object, then offset, length and start as 64-bit integers.
    bool save(CmArchive& archive) override;
    // As restoreAttributes, for the binary form.
    bool load(CmArchive& archive) override;

    AudioStream* getStream() const { return stream; }
    int64 getOffset() const { return offset; }
    int64 getLength() const { return length; }
    int64 getStart() const { return start; }
    int64 getEnd() const { return start + length; }
    bool isGap() const { return stream == nullptr; }

    void setStream(AudioStream* value) { stream = value; }
    void setOffset(int64 value) { offset = value; }
    void setLength(int64 value) { length = value; }
    void setStart(int64 value) { start = value; }

    // Both start at the same position with positive lengths, or the two ranges intersect.
    bool overlaps(const AClusterSegment& other) const;
    // other starts at or after this start and its last frame lies before this end.
    bool contains(const AClusterSegment& other) const;
    // other starts within this segment.
    bool containsStartOf(const AClusterSegment& other) const;
    // This segment starts within other.
    bool startsWithin(const AClusterSegment& other) const;
    // other starts before this segment and ends after it.
    bool liesStrictlyInside(const AClusterSegment& other) const;
    bool isFollowedBy(const AClusterSegment& other) const { return getEnd() == other.start; }
    bool follows(const AClusterSegment& other) const { return other.getEnd() == start; }
    // Makes other begin at this segment's end (its offset advances as its length shrinks).
    void cutFrontOf(AClusterSegment& other) const;
    // Makes other end at this segment's start.
    void cutBackOf(AClusterSegment& other) const;
    // A new segment for the part of other before this segment's start.
    AClusterSegment* partBefore(const AClusterSegment& other) const;
    // A new segment for the part of other after this segment's end.
    AClusterSegment* partAfter(const AClusterSegment& other) const;

    // The stored values are usable: none negative and both ends within the int64 range.
    bool hasUsableRange() const;

private:
    AudioStream* stream = nullptr;
    int64 offset = 0;
    int64 length = 0;
    int64 start = 0;
};
