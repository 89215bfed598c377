#include "sequencer/audio/streams/paudiosegmentflattener.h"

#include "sequencer/audio/streams/aclustersegment.h"
#include "sequencer/audio/streams/audiocluster.h"
#include "sequencer/mixer/devices/peventqueue.h"
#include "sequencer/model/audio/paudiosegment.h"
#include "sequencer/model/edit/context/mnumerichelpers.h"

#include <algorithm>

namespace {

// The stretch of a cluster's time line that one stream plays without a break, followed down
// through clusters inside the cluster: positions in frames of the outer cluster.
struct Piece {
    AudioStream* stream = nullptr;
    int64 start = 0;
    int64 end = 0;
    // The stream's frame at start.
    int64 offset = 0;
};

bool findPiece(AudioCluster& cluster, int64 position, Piece& out) {
    AClusterSegment* segment = cluster.findSegment(position);
    if (!segment) return false;
    out = {segment->getStream(), segment->getStart(), segment->getEnd(), segment->getOffset()};
    // A bounded descent: a cluster never holds itself, but a forged one must not loop.
    for (int32 depth = 0; depth < 64; depth++) {
        AudioCluster* inner = castToAudioCluster(out.stream);
        if (!inner) break;
        const int64 from = std::max(position, out.start);
        AClusterSegment* deeper = inner->findSegment(out.offset + (from - out.start));
        if (!deeper) break;
        // The deeper segment on the outer time line, cut to the piece.
        const int64 deeperStart = out.start + (deeper->getStart() - out.offset);
        const int64 deeperEnd = out.start + (deeper->getEnd() - out.offset);
        const int64 start = std::max(out.start, deeperStart);
        const int64 end = std::min(out.end, deeperEnd);
        if (end <= start) break;
        out = {deeper->getStream(), start, end, deeper->getOffset() + (start - deeperStart)};
    }
    return out.end > out.start;
}

} // namespace

PAudioSegmentFlattener::PAudioSegmentFlattener(PEventQueue& queue, double sampleRate)
    : queue(queue), sampleRate(sampleRate) {}

PAudioSegmentFlattener::~PAudioSegmentFlattener() {
    dropCurrent();
}

void PAudioSegmentFlattener::dropCurrent() {
    if (current) current->release();
    current = nullptr;
}

PAudioSegment* PAudioSegmentFlattener::nextFlatSegment() {
    if (!(sampleRate > 0.0)) return nullptr;
    for (;;) {
        if (!current) {
            PEvent* event = queue.popFront();
            if (!event) return nullptr;
            if (!event->isTypeOf("PAudioSegment")) {
                event->release();
                continue;
            }
            current = static_cast<PAudioSegment*>(event);
            next = int64(roundToInteger(current->getOffset() * sampleRate));
        }
        // Where the stream's frame 0 lies on the timeline, and where the segment ends.
        const double zero = current->getStart() - current->getOffset();
        const double end = current->getEnd();
        AudioCluster* cluster = castToAudioCluster(current->getStream());
        if (!cluster) {
            PAudioSegment* whole = current;
            current = nullptr;
            return whole;
        }

        Piece piece;
        if (!findPiece(*cluster, next, piece)) {
            dropCurrent();
            continue;
        }
        // A gap of the cluster before the piece plays nothing: the flat segment begins with it.
        const int64 from = std::max(next, piece.start);
        const double start = zero + double(from) / sampleRate;
        if (start >= end) {
            dropCurrent();
            continue;
        }
        auto* flat = new PAudioSegment(piece.stream);
        flat->setGain(current->getGain());
        flat->setSecondSource(current->getSource());
        flat->setOwner(current->getOwner());
        flat->setStart(start);
        flat->setOffset(double(piece.offset + (from - piece.start)) / sampleRate);

        next = piece.end;
        const double pieceEnd = zero + double(piece.end) / sampleRate;
        if (pieceEnd < end) {
            // The segment goes on past this piece: the next call looks for the following one.
            flat->setEnd(pieceEnd);
        } else {
            flat->setEnd(end);
            dropCurrent();
        }
        return flat;
    }
}
