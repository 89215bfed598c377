/*
 * Moves a slice list between its object form and a file's attributes, in both directions. Reading
 * walks a linked list of attribute sets and passes each position through floatOf and then
 * framesOf, so missing or odd values become usable numbers. Writing builds a fresh owning list of
 * such sets and hands it to the file together with the tempo and the PPQ base.
 */
#include "sequencer/audio/files/audiofileslices.h"

#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/files/wave/wavefilehandler.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/model/audio/paudioslices.h"
#include "sequencer/model/media/pattributes.h"

#include <cmath>
#include <limits>

namespace {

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

// The bounds are tested before the cast, because casting an out-of-range double to int32 is
// undefined. Fractions are cut toward zero: 12.9 gives 12.
int32 framesOf(double value) {
    constexpr double kLow = double(std::numeric_limits<int32>::min());
    constexpr double kHigh = double(std::numeric_limits<int32>::max());
    // The negated comparison is also true for a NaN, which is then told apart and gives 0.
    if (!(value > kLow)) return std::isnan(value) ? 0 : std::numeric_limits<int32>::min();
    if (!(value < kHigh)) return std::numeric_limits<int32>::max();
    return int32(value);
}

} // namespace

PAudioSlices* readSlicesFromFile(AudioFile& file) {
    auto* list = dynamic_cast<CmLinkedList*>(file.getObjectAttribute(PAudioSlices::kSliceListKey));
    if (!list || list->count() < 1) return nullptr;
    IMediaAttributes& own = file.getMediaAttributes();
    auto* slices = new PAudioSlices(list->count());
    slices->tempo = floatOf(own, WaveFileHandler::kMusicalTempo);
    int64 base = 0;
    slices->ppqBase = file.getIntAttribute(kSlicePPQBaseKey, base) ? framesOf(double(base)) : 0;
    for (const CmLink* link = list->getHead(); link; link = link->next) {
        auto* entry = dynamic_cast<TolMedia::PAttributes*>(link->object);
        // An entry of another type is skipped, so the result can hold fewer slices than the list
        // has entries.
        if (!entry) continue;
        PAudioSlices::Slice slice;
        slice.position = framesOf(floatOf(*entry, WaveFileHandler::kAudioMarkerStart));
        slice.second = framesOf(floatOf(*entry, WaveFileHandler::kAudioMarkerEnd));
        slice.ppq = floatOf(*entry, kSliceRefTimeKey);
        slices->slices.push_back(slice);
    }
    return slices;
}

bool writeSlicesToFile(AudioFile& file, const PAudioSlices& slices) {
    auto* list = new CmLinkedList;
    // The entries are not released below, since the list is made their owner before the first one
    // is appended.
    list->setOwnership(CmContainer::kOwning);
    for (const PAudioSlices::Slice& slice : slices.slices) {
        auto* entry = new TolMedia::PAttributes;
        // A double holds every int32 exactly, so positions come back unchanged when read.
        entry->setAttribute(WaveFileHandler::kAudioMarkerStart, FTaggedValue(double(slice.position)), 0);
        entry->setAttribute(WaveFileHandler::kAudioMarkerEnd, FTaggedValue(double(slice.second)), 0);
        entry->setAttribute(kSliceRefTimeKey, FTaggedValue(slice.ppq), 0);
        list->append(entry);
    }
    file.setObjectAttribute(PAudioSlices::kSliceListKey, list, false);
    list->release();
    file.setFloatAttribute(WaveFileHandler::kMusicalTempo, slices.tempo, false);
    file.setIntAttribute(kSlicePPQBaseKey, slices.ppqBase, false);
    return true;
}
