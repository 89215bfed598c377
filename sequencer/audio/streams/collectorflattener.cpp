// Installs at start-up how the play-slice collector splits segments on multi-file audio clusters
// into segments of the single files (its kFlattenClusters option): the segment flattener of the
// stream layer, whose clusters the model does not know.
#include "sequencer/audio/streams/paudiosegmentflattener.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/mixer/devices/peventqueue.h"
#include "sequencer/model/audio/maudiocollector.h"
#include "sequencer/model/audio/paudiosegment.h"

namespace {

void flattenCollectedSegments(PEventQueue& from, PEventQueue& into, double sampleRate) {
    PAudioSegmentFlattener flattener(from, sampleRate);
    while (PAudioSegment* segment = flattener.nextFlatSegment()) {
        into.insert(segment);
        segment->release();
    }
}

bool installCollectorFlattener() {
    MAudioCollector::setFlattener(&flattenCollectedSegments);
    return true;
}

const OneTimeProcedure collectorFlattenerStartup(true, &installCollectorFlattener, "CollectorFlattener", 50);

} // namespace
