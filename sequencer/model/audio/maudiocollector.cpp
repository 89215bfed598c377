#include "sequencer/model/audio/maudiocollector.h"

#include "sequencer/mixer/devices/peventqueue.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/audio/paudiosegment.h"
#include "sequencer/model/audio/pclipaudio.h"
#include "sequencer/model/edit/events/meventfilter.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/time/conversion/ttimedomain.h"

#include <algorithm>
#include <vector>

bool MAudioCollector::collectTrack(MTrackEvent* track, PEventQueue& out, double shift) {
    MDataNode* node = track ? track->getDataNode() : nullptr;
    if (!node) return false;
    std::vector<MAudioEvent*> events;
    if (MAccessor* accessor = node->newAccessor(MDataNode::kUnlocked)) {
        for (accessor->first(); MEvent* event = accessor->next();) {
            MAudioEvent* audio = castToMAudioEvent(event);
            if (!audio) continue;
            if (audio->isMuted() && !(flags & kPlayMuted)) continue;
            // A take still being recorded plays once it ends (the recorder's finish rebuilds the
            // play data): its file is still being written.
            if (audio->isRecording()) continue;
            if (filter && !filter->accepts(event)) continue;
            events.push_back(audio);
        }
        accessor->release();
    }
    std::stable_sort(events.begin(), events.end(), [](const MAudioEvent* a, const MAudioEvent* b) {
        return a->getStart() < b->getStart();
    });

    const TTimeDomain seconds;
    bool queued = false;
    for (MAudioEvent* event : events) {
        PAudioClip* clip = event->getClip();
        PClipAudio* audio = clip ? clip->getAudio() : nullptr;
        FObject* stream = audio ? audio->getSource() : nullptr;
        if (!stream) continue;
        // Length and offset count in the clip's units.
        const TTimeDomain& units = clip->getClipDomain();
        const double length = TTimeDomain::convert(units, seconds, event->getLength());
        const double offset = TTimeDomain::convert(units, seconds, event->getOffset());
        auto* segment = new PAudioSegment(stream);
        segment->setStart(event->getStart() + shift);
        segment->setEnd(event->getStart() + shift + std::max(0.0, length));
        segment->setOffset(offset);
        segment->setGain(std::max(0.0f, event->getVolume()));
        segment->setOwner(static_cast<FObject*>(event));
        queued = out.insert(segment) || queued;
        segment->release();
    }
    return queued;
}
