#include "sequencer/audio/files/audiofileslices.h"

#include "sequencer/audio/files/audiofile.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/model/audio/paudioslices.h"
#include "sequencer/model/media/pattributes.h"

#include <cmath>
#include <limits>

namespace {

constexpr const char8* kSliceList = "AudioREXSliceList";
constexpr const char8* kTempo = "MusicalTempo";
constexpr const char8* kPPQBase = "MusicalPPQBase";
constexpr const char8* kStart = "AudioMarkerStart";
constexpr const char8* kEnd = "AudioMarkerEnd";
constexpr const char8* kRefTime = "AudioMarkerRefTime";

// A value read as a float: floats as they are, integers converted; 0 when missing or of another
// kind.
double floatOf(IMediaAttributes& set, const char8* name) {
    FTaggedValue value;
    if (set.getAttribute(name, value) != kResultOk) return 0.0;
    if (value.getKind() == FTaggedValue::kFloat)
        return std::isfinite(value.value.floatValue) ? value.value.floatValue : 0.0;
    if (value.getKind() == FTaggedValue::kInteger) return double(value.value.intValue);
    return 0.0;
}

int32 framesOf(double value) {
    constexpr double kLow = double(std::numeric_limits<int32>::min());
    constexpr double kHigh = double(std::numeric_limits<int32>::max());
    if (!(value > kLow)) return std::isnan(value) ? 0 : std::numeric_limits<int32>::min();
    if (!(value < kHigh)) return std::numeric_limits<int32>::max();
    return int32(value);
}

} // namespace

PAudioSlices* readSlicesFromFile(AudioFile& file) {
    auto* list = dynamic_cast<CmLinkedList*>(file.getObjectAttribute(kSliceList));
    if (!list || list->count() < 1) return nullptr;
    IMediaAttributes& own = file.getMediaAttributes();
    auto* slices = new PAudioSlices(list->count());
    slices->tempo = floatOf(own, kTempo);
    int64 base = 0;
    slices->ppqBase = file.getIntAttribute(kPPQBase, base) ? framesOf(double(base)) : 0;
    for (const CmLink* link = list->getHead(); link; link = link->next) {
        auto* entry = dynamic_cast<TolMedia::PAttributes*>(link->object);
        if (!entry) continue;
        PAudioSlices::Slice slice;
        slice.position = framesOf(floatOf(*entry, kStart));
        slice.second = framesOf(floatOf(*entry, kEnd));
        slice.ppq = floatOf(*entry, kRefTime);
        slices->slices.push_back(slice);
    }
    return slices;
}

bool writeSlicesToFile(AudioFile& file, const PAudioSlices& slices) {
    auto* list = new CmLinkedList;
    list->setOwnership(CmContainer::kOwning);
    for (const PAudioSlices::Slice& slice : slices.slices) {
        auto* entry = new TolMedia::PAttributes;
        entry->setAttribute(kStart, FTaggedValue(double(slice.position)), 0);
        entry->setAttribute(kEnd, FTaggedValue(double(slice.second)), 0);
        entry->setAttribute(kRefTime, FTaggedValue(slice.ppq), 0);
        list->append(entry);
    }
    file.setObjectAttribute(kSliceList, list, false);
    list->release();
    file.setFloatAttribute(kTempo, slices.tempo, false);
    file.setIntAttribute(kPPQBase, slices.ppqBase, false);
    return true;
}
