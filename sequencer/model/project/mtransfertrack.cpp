#include "sequencer/model/project/mtransfertrack.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/model/edit/events/meventlist.h"
#include "sequencer/model/project/mlanenode.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/time/conversion/ttimedomain.h"

CMOBJECT_REGISTER(MTransferAutoTrack, CmILink, 0)
CMOBJECT_REGISTER(MTransferTrack, CmILink, 0)
CMOBJECT_REGISTER(MTransferFolder, MTransferTrack, 0)

namespace {

// The class name a lane track's transfer records as its parent's: the track its lane belongs to.
const char8* transferLaneParentClass(MEvent* source) {
    if (!source || !source->isTrack()) return nullptr;
    auto* track = static_cast<MTrackEvent*>(source);
    if (!track->isLaneTrack() || !track->isTypeOf("MLaneTrackEvent")) return nullptr;
    // The track whose content the lane shows, found through that content, so a lane that is
    // not (yet) held in its track's lane node is answered too.
    MTrackEvent* parent = getDataNodeTrack(track);
    if (parent == track) parent = nullptr;
    return parent ? parent->getClassName() : nullptr;
}

CmILinkedList* newOwningTransferList() {
    auto* list = new CmILinkedList;
    list->setOwnership(CmContainer::kOwning);
    return list;
}

} // namespace

// --- automation entries ---

MTransferAutoTrack::MTransferAutoTrack(const MTransferAutoTrack& other)
    : CmILink(other), target(other.target), value(other.value), tag(other.tag), name(other.name) {
    setData(other.data);
}

MTransferAutoTrack::~MTransferAutoTrack() {
    setData(nullptr);
}

void MTransferAutoTrack::setData(MTransferAutoData* material) {
    if (material == data) return;
    if (material) material->addRef();
    if (data) data->release();
    data = material;
}

// --- transfer tracks ---

MTransferTrack::MTransferTrack()
    : events(new MEventList), autoTracks(newOwningTransferList()), domain(new TTimeDomain) {
    events->setOwnership(CmContainer::kOwning);
}

MTransferTrack::MTransferTrack(MContext* context, int32 index, bool makePrototype) : MTransferTrack() {
    sourceIndex = index;
    if (!context) return;
    MEvent* source = context->getObject();
    if (!source || !source->isTrack()) source = context->getTrack();
    sourceTrack = source;
    *domain = context->getTimeDomain();
    if (!source) return;
    sourceClassName = source->getClassName();
    name = source->getName();
    if (makePrototype)
        if (MTrackEvent* copy = makePrototypeOf(source)) {
            setPrototype(copy);
            copy->release();
        }
    if (const char8* parent = transferLaneParentClass(source)) parentClassName = parent;
}

MTrackEvent* MTransferTrack::makePrototypeOf(MEvent* source) {
    if (!source || !source->isTrack()) return nullptr;
    MEvent* copy = source->duplicate(1);
    if (copy && copy->isTypeOf("MTrackEvent")) return static_cast<MTrackEvent*>(copy);
    if (copy) copy->release();
    return nullptr;
}

MTransferTrack::MTransferTrack(const MTransferTrack& other)
    : CmILink(other), events(new MEventList), autoTracks(newOwningTransferList()),
      sourceClassName(other.sourceClassName), parentClassName(other.parentClassName), name(other.name),
      sourceTrack(other.sourceTrack), sourceIndex(other.sourceIndex), reserved(other.reserved),
      destinationIndex(other.destinationIndex), domain(new TTimeDomain(*other.domain)) {
    events->setOwnership(CmContainer::kOwning);
    setPrototype(other.prototype);
    for (CmIDLink* link = other.events->getHead(); link; link = link->getNext())
        if (MEvent* event = castToMEvent(link))
            if (MEvent* copy = event->duplicate(0)) {
                if (!add(copy)) copy->release();
            }
    for (CmILink* link = other.autoTracks->getHead(); link; link = link->getNext())
        if (link->isTypeOf("MTransferAutoTrack"))
            addAutoTrack(new MTransferAutoTrack(*static_cast<MTransferAutoTrack*>(link)));
}

MTransferTrack::~MTransferTrack() {
    events->release();
    autoTracks->release();
    setPrototype(nullptr);
    delete domain;
}

MTransferTrack* MTransferTrack::copyFields() const {
    auto* copy = new MTransferTrack;
    copyFieldsInto(*copy);
    return copy;
}

void MTransferTrack::copyFieldsInto(MTransferTrack& copy) const {
    copy.sourceClassName = sourceClassName;
    copy.parentClassName = parentClassName;
    copy.name = name;
    copy.sourceTrack = sourceTrack;
    copy.sourceIndex = sourceIndex;
    copy.reserved = reserved;
    copy.destinationIndex = destinationIndex;
    *copy.domain = *domain;
    copy.setPrototype(prototype);
}

bool MTransferTrack::merge(MTransferTrack* other) {
    if (!other || other == this) return false;
    const TTimeDomain& mine = *domain;
    const TTimeDomain& theirs = other->getTimeDomain();
    if (mine.type != theirs.type || mine.period != theirs.period) return false;
    MEventList& incoming = other->getEvents();
    if (events->count() == 0 || incoming.count() == 0) {
        events->appendList(incoming);
    } else {
        const double firstMine = castToMEvent(events->getHead())->getStart();
        const double lastMine = castToMEvent(events->getTail())->getStart();
        const double firstTheirs = castToMEvent(incoming.getHead())->getStart();
        const double lastTheirs = castToMEvent(incoming.getTail())->getStart();
        if (lastMine > firstTheirs && lastTheirs > firstMine) return false;
        if (firstTheirs > firstMine)
            events->appendList(incoming);
        else
            events->prependList(incoming);
    }
    CmILink* a = autoTracks->getHead();
    CmILink* b = other->getAutoTracks().getHead();
    for (; a && b; a = a->getNext(), b = b->getNext()) {
        auto* mineEntry = static_cast<MTransferAutoTrack*>(a);
        auto* theirEntry = static_cast<MTransferAutoTrack*>(b);
        if (mineEntry->getData() && theirEntry->getData())
            mineEntry->getData()->mergeTransfer(theirEntry->getData());
    }
    return true;
}

void MTransferTrack::prepareForInsert() {
    for (CmIDLink* link = events->getHead(); link; link = link->getNext())
        if (MEvent* event = castToMEvent(link)) event->removeAttribute(EventAttributes::kCopySource);
    for (CmILink* link = autoTracks->getHead(); link; link = link->getNext())
        if (MTransferAutoData* data = static_cast<MTransferAutoTrack*>(link)->getData())
            data->prepareTransfer();
}

bool MTransferTrack::shift(double seconds, double quarterNotes) {
    const bool ticks = domain->type == TTimeDomain::kMusicalTicks;
    for (CmIDLink* link = events->getHead(); link; link = link->getNext()) {
        MEvent* event = castToMEvent(link);
        if (!event) continue;
        double start = event->getStart();
        if (ticks) {
            start += quarterNotes * TTimeDomain::getTicksPerQuarter();
        } else {
            const double at = TTimeDomain::convert(*domain, gSecondsDomain, start) + seconds;
            start = TTimeDomain::convert(gSecondsDomain, *domain, at);
        }
        event->setStart(start);
    }
    for (CmILink* link = autoTracks->getHead(); link; link = link->getNext())
        if (MTransferAutoData* data = static_cast<MTransferAutoTrack*>(link)->getData())
            data->shiftTransfer(seconds, quarterNotes);
    return true;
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

bool MTransferTrack::addAutoTrack(MTransferAutoTrack* entry) {
    if (!entry || entry->getList()) return false;
    return autoTracks->append(entry);
}

void MTransferTrack::setPrototype(MTrackEvent* track) {
    if (track == prototype) return;
    if (track) track->addRef();
    if (prototype) prototype->release();
    prototype = track;
}

const TTimeDomain& MTransferTrack::getTimeDomain() const {
    return *domain;
}

void MTransferTrack::setTimeDomain(const TTimeDomain& value) {
    *domain = value;
}

// --- transfer folders ---

MTransferFolder::MTransferFolder() : children(newOwningTransferList()) {}

MTransferFolder::MTransferFolder(MContext* context, int32 index)
    : MTransferTrack(context, index, true), children(newOwningTransferList()) {}

MTransferFolder::MTransferFolder(const MTransferFolder& other)
    : MTransferTrack(other), children(newOwningTransferList()) {
    for (CmILink* link = other.children->getHead(); link; link = link->getNext())
        if (MTransferTrack* child = castToMTransferTrack(link))
            if (auto* copy = static_cast<MTransferTrack*>(child->clone())) addChild(copy);
}

MTransferFolder::~MTransferFolder() {
    children->release();
}

MTransferTrack* MTransferFolder::copyFields() const {
    auto* copy = new MTransferFolder;
    copyFieldsInto(*copy);
    return copy;
}

bool MTransferFolder::merge(MTransferTrack* other) {
    MTransferFolder* folder = castToMTransferFolder(other);
    if (!folder || folder == this) return false;
    CmILink* a = children->getHead();
    CmILink* b = folder->children->getHead();
    for (; a && b; a = a->getNext(), b = b->getNext())
        static_cast<MTransferTrack*>(a)->merge(static_cast<MTransferTrack*>(b));
    return true;
}

void MTransferFolder::prepareForInsert() {
    for (CmILink* link = children->getHead(); link; link = link->getNext())
        static_cast<MTransferTrack*>(link)->prepareForInsert();
}

bool MTransferFolder::shift(double seconds, double quarterNotes) {
    for (CmILink* link = children->getHead(); link; link = link->getNext())
        static_cast<MTransferTrack*>(link)->shift(seconds, quarterNotes);
    return true;
}

bool MTransferFolder::addChild(MTransferTrack* child) {
    if (!child || child == this || child->getList()) return false;
    return children->append(child);
}

int32 MTransferFolder::countChildren() const {
    return children->count();
}

MTransferTrack* castToMTransferTrack(FObject* object) {
    return object && object->isTypeOf("MTransferTrack") ? static_cast<MTransferTrack*>(object) : nullptr;
}

MTransferFolder* castToMTransferFolder(FObject* object) {
    return object && object->isTypeOf("MTransferFolder") ? static_cast<MTransferFolder*>(object) : nullptr;
}
