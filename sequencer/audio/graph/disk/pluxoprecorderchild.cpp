/*
 * Serves the recorder interface for a bus that stores no samples. Queries and take-reader calls
 * look up the parent node and, when it is a recorder, hand the call on; without one, queries
 * answer false and reader calls are dropped. readRecorded adds a step of its own: it translates
 * this bus's speakers into parent channel indexes before the parent copies the samples.
 */
#include "sequencer/audio/graph/disk/pluxoprecorderchild.h"

#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/metaclass.h"

#include <algorithm>
#include <vector>

CMOBJECT_REGISTER(PluxOpRecorderChild, PluxOpRecorder, 0)

PluxOpRecorderChild::PluxOpRecorderChild(const String& name, int32 busType)
    : PluxOpRecorder(name, busType, true) {}

bool PluxOpRecorderChild::process() {
    return true;
}

bool PluxOpRecorderChild::connectBuffers() {
    shareBuffers();
    return true;
}

void PluxOpRecorderChild::shareBuffers() {
    shareParentBuffers();
}

PluxOpRecorder* PluxOpRecorderChild::getParentRecorder() const {
    PluxProcessNode* node = getParent();
    // The type test must precede the cast. The lookup runs on every call, so a changed parent
    // takes effect at once.
    return node && node->isTypeOf("PluxOpRecorder") ? static_cast<PluxOpRecorder*>(node) : nullptr;
}

bool PluxOpRecorderChild::getRecordedRange(int64& first, int32& count) {
    PluxOpRecorder* recorder = getParentRecorder();
    return recorder && recorder->getRecordedRange(first, count);
}

bool PluxOpRecorderChild::getClockOffset(int64& offset) {
    PluxOpRecorder* recorder = getParentRecorder();
    return recorder && recorder->getClockOffset(offset);
}

void PluxOpRecorderChild::addTakeReader(ITakeReader* reader) {
    if (PluxOpRecorder* recorder = getParentRecorder()) recorder->addTakeReader(reader);
}

void PluxOpRecorderChild::removeTakeReader(ITakeReader* reader) {
    if (PluxOpRecorder* recorder = getParentRecorder()) recorder->removeTakeReader(reader);
}

bool PluxOpRecorderChild::getRecordedGap(int64& gapStart, int64& gapEnd) {
    PluxOpRecorder* recorder = getParentRecorder();
    return recorder && recorder->getRecordedGap(gapStart, gapEnd);
}

bool PluxOpRecorderChild::readRecorded(int64 position, int32 frames, float* destination) {
    PluxOpRecorder* recorder = getParentRecorder();
    if (!recorder) return false;
    // The map comes from both arrangements: neither may change while it is made and used.
    const ReadScope ownRead(*this);
    const ReadScope parentRead(*recorder);
    if (!ownRead.isAdmitted() || !parentRead.isAdmitted()) return false;
    const ASpeakerArrangement* own = getOutputArrangement(0);
    const ASpeakerArrangement* parents = recorder->getOutputArrangement(0);
    std::vector<int32> map;
    if (own && parents) {
        for (int32 i = 0; i < own->getSpeakerCount(); ++i) {
            // A pair found at the parent's channels 2 and 3 gives {2, 3}. A speaker the parent
            // lacks adds no entry, so the map can be shorter than this bus's channel count.
            const int32 index = parents->indexOfSpeaker(own->getSpeakerTypeAt(i));
            if (index >= 0) map.push_back(index);
        }
    }
    // unique removes neighbouring repeats, so the sort has to come first: {3, 2, 3} becomes {2,
    // 3}.
    std::sort(map.begin(), map.end());
    map.erase(std::unique(map.begin(), map.end()), map.end());
    // An empty map still is a map: it reads no channel.
    const int32 none = 0;
    // data() of an empty vector may be null, so none lends a valid address for a count of 0.
    return recorder->copyRecorded(position, frames, destination, map.empty() ? &none : map.data(),
                                  static_cast<int32>(map.size()));
}

void PluxOpRecorderChild::allocateRing() {}
