/*
 * Stores and restores one segment of a cluster, as attributes or in an archive, and does the
 * interval arithmetic for cutting segments around each other. Both loading paths fill a temporary,
 * check its range and only then assign it, so a failed load leaves the segment as it was. The
 * cutting methods change or copy the other segment, not this one, and check nothing, so the caller
 * must first test how the two ranges lie.
 */
#include "sequencer/audio/streams/aclustersegment.h"

#include "sequencer/audio/streams/audiostream.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fstream.h"

#include <limits>

CMOBJECT_REGISTER(AClusterSegment, CmObject, 0)

AClusterSegment& AClusterSegment::operator=(const AClusterSegment& other) {
    stream = other.stream;
    offset = other.offset;
    length = other.length;
    start = other.start;
    return *this;
}

bool AClusterSegment::storeAttributes(FAttributes& attributes) {
    if (stream) attributes.setObject("Stream", stream, false);
    attributes.setInt("Offset", offset);
    attributes.setInt("Length", length);
    attributes.setInt("Start", start);
    return true;
}

bool AClusterSegment::hasUsableRange() const {
    constexpr int64 largest = std::numeric_limits<int64>::max();
    // Subtracting from the largest value avoids the overflow that offset + length could cause;
    // length >= 0 is tested first, so the subtraction cannot overflow either.
    return offset >= 0 && length >= 0 && start >= 0 && offset <= largest - length &&
           start <= largest - length;
}

bool AClusterSegment::restoreAttributes(FAttributes& attributes) {
    AClusterSegment restored;
    if (!attributes.getInt("Offset", restored.offset) || !attributes.getInt("Length", restored.length) ||
        !attributes.getInt("Start", restored.start) || !restored.hasUsableRange())
        return false;
    if (attributes.contains("Stream")) {
        CmObject* object = attributes.getObject("Stream", "AudioStream");
        if (!object) return false;
        restored.stream = static_cast<AudioStream*>(object);
        // The attribute tree and the cluster's substreams hold the stream; the segment does not.
        object->release();
    }
    *this = restored;
    return true;
}

bool AClusterSegment::save(CmArchive& archive) {
    FStream* data = archive.getStream();
    if (!data || !archive.writeObject(stream)) return false;
    data->writeInt64(offset);
    data->writeInt64(length);
    data->writeInt64(start);
    return archive.checkStream() == 0;
}

bool AClusterSegment::load(CmArchive& archive) {
    FStream* data = archive.getStream();
    if (!data) return false;
    AClusterSegment restored;
    CmObject* object = archive.readObject("AudioStream");
    // A gap is saved as a null object, so a null result counts as a failure only when the status
    // says so.
    if (archive.getStatus() != 0) {
        if (object) object->release();
        return false;
    }
    if (object) {
        restored.stream = static_cast<AudioStream*>(object);
        // The archive keeps the object while it is being read; the cluster's substreams after.
        object->release();
    }
    if (!data->readInt64(restored.offset) || !data->readInt64(restored.length) ||
        !data->readInt64(restored.start))
        return false;
    if (archive.checkStream() != 0 || !restored.hasUsableRange()) return false;
    *this = restored;
    return true;
}

bool AClusterSegment::overlaps(const AClusterSegment& other) const {
    if (other.start == start && other.length > 0 && length > 0) return true;
    // Ends are exclusive: a segment covering 0 ... 99 ends at 100 and does not overlap one that
    // starts at 100.
    if (other.start < start) return other.getEnd() > start;
    return getEnd() > other.start;
}

bool AClusterSegment::contains(const AClusterSegment& other) const {
    return other.start >= start && other.getEnd() - 1 < getEnd();
}

bool AClusterSegment::containsStartOf(const AClusterSegment& other) const {
    return other.start >= start && other.start < getEnd();
}

bool AClusterSegment::startsWithin(const AClusterSegment& other) const {
    return start >= other.start && start < other.getEnd();
}

bool AClusterSegment::liesStrictlyInside(const AClusterSegment& other) const {
    return other.start < start && other.getEnd() > getEnd();
}

// This end must lie within other, or other's length grows or turns negative. With this at start
// 100, length 50, and other at start 120, length 80, offset 1000, the cut is 30: other gets start
// 150, length 50 and offset 1030, and still ends at 200.
void AClusterSegment::cutFrontOf(AClusterSegment& other) const {
    int64 cut = getEnd() - other.start;
    other.offset += cut;
    other.length -= cut;
    other.start = getEnd();
}

void AClusterSegment::cutBackOf(AClusterSegment& other) const {
    other.length = start - other.start;
}

AClusterSegment* AClusterSegment::partBefore(const AClusterSegment& other) const {
    return new AClusterSegment(other.stream, other.offset, start - other.start, other.start);
}

// Reads other's end, so it must run before cutBackOf shortens other. If other has offset 1000,
// length 200 and start 0, and this covers 50 ... 79, the part has 120 frames from offset 1080 at
// start 80.
AClusterSegment* AClusterSegment::partAfter(const AClusterSegment& other) const {
    int64 partLength = other.getEnd() - getEnd();
    return new AClusterSegment(other.stream, other.offset + other.length - partLength, partLength, getEnd());
}
