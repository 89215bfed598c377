#include "sequencer/model/project/mtransfertrack.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/events/meventlist.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/time/conversion/ttimedomain.h"

CMOBJECT_REGISTER(MTransferTrack, CmILink, 0)

MTransferTrack::MTransferTrack() : events(new MEventList), domain(new TTimeDomain) {
    events->setOwnership(CmContainer::kOwning);
}

MTransferTrack::MTransferTrack(MContext* context, int32 index, int32 flags) : MTransferTrack() {
    this->flags = flags;
    sourceIndex = index;
    destinationIndex = index;
    if (!context) return;
    MEvent* source = context->getObject();
    if (!source || !source->isTrack()) source = context->getTrack();
    sourceTrack = source;
    if (source) sourceClassName = source->getClassName();
    *domain = context->getTimeDomain();
}

MTransferTrack::MTransferTrack(const MTransferTrack& other)
    : CmILink(other), events(new MEventList), sourceTrack(other.sourceTrack),
      sourceClassName(other.sourceClassName), sourceIndex(other.sourceIndex),
      destinationIndex(other.destinationIndex), flags(other.flags), domain(new TTimeDomain(*other.domain)) {
    events->setOwnership(CmContainer::kOwning);
    for (CmIDLink* link = other.events->getHead(); link; link = link->getNext())
        if (MEvent* event = castToMEvent(link))
            if (MEvent* copy = event->duplicate(0)) add(copy);
}

MTransferTrack::~MTransferTrack() {
    events->release();
    delete domain;
}

bool MTransferTrack::add(MEvent* event) {
    if (!event || event->getList()) return false;
    return events->append(event);
}

int32 MTransferTrack::countEvents() const {
    return events->count();
}

MEvent* MTransferTrack::getFirstEvent() const {
    return castToMEvent(events->getHead());
}

const TTimeDomain& MTransferTrack::getTimeDomain() const {
    return *domain;
}

MTransferTrack* castToMTransferTrack(FObject* object) {
    return object && object->isTypeOf("MTransferTrack") ? static_cast<MTransferTrack*>(object) : nullptr;
}
