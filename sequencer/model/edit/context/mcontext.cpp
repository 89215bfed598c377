/*
 * Places an event or data node in the project and converts positions and spans between project
 * seconds, the context's domain and an event's own units. bind sets up the state the conversions
 * read: object, node, domain, transform, track delay, start and end. A local position goes through
 * the transform, gets the origin added and is then converted to seconds; the way back runs in
 * reverse. Spans are measured at a place, because tempo makes their duration depend on it. The
 * editing methods build on these conversions. The node functions climb to the root and bind
 * contexts on the way down.
 */
#include "sequencer/model/edit/context/mcontext.h"

#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/model/edit/context/mrange.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/events/meventfilter.h"
#include "sequencer/model/edit/events/meventhandler.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/edit/nodes/mnodepath.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrack.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/time/signature/tsignaturetrack.h"
#include "sequencer/model/time/tempo/ttempotrack.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// A domain counts as seconds by its type alone, whatever its period.
bool isSecondsType(const TTimeDomain& domain) {
    return domain.type == TTimeDomain::kSeconds;
}

MRoot* asRoot(MEvent* event) {
    return event && event->isTypeOf("MRoot") ? static_cast<MRoot*>(event) : nullptr;
}

MTrackEvent* contextTrackOf(MEvent* event) {
    return event && event->isTrack() && event->isTypeOf("MTrackEvent") ? static_cast<MTrackEvent*>(event)
                                                                       : nullptr;
}

MEvent* asEvent(CmIDLink* link) {
    return link ? castToMEvent(link) : nullptr;
}

// Tolerances of the coverage search, in seconds.
constexpr double kCoverageMargin = 0.005;
constexpr double kRangeJoin = 0.00001;

// Holds one reference to the provider, or is null; bind then leaves contexts without a transform
// and local values pass unchanged.
IContextTransformProvider* contextTransformProvider = nullptr;

bool releaseContextTransformProvider() {
    MContext::setTransformProvider(nullptr);
    return true;
}

const OneTimeProcedure contextShutDown(false, &releaseContextTransformProvider, "MContext", 50);

// Switches a transform into a domain for one mapping and back into the context's afterwards.
class TransformDomainSwitch {
public:
    // A null transform is allowed; both switches then do nothing. The context's domain is kept by
    // reference, so the context must outlive this object.
    TransformDomainSwitch(IContextTransform* transform, const TTimeDomain& mapping, const TTimeDomain& own)
        : transform(transform), own(own) {
        if (transform && !transform->getDomain().isSameAs(mapping)) transform->setDomain(mapping);
    }
    ~TransformDomainSwitch() {
        if (transform && !transform->getDomain().isSameAs(own)) transform->setDomain(own);
    }
    TransformDomainSwitch(const TransformDomainSwitch&) = delete;
    TransformDomainSwitch& operator=(const TransformDomainSwitch&) = delete;

private:
    IContextTransform* transform;
    const TTimeDomain& own;
};

} // namespace

void MContext::setTransformProvider(IContextTransformProvider* provider) {
    // The new reference is taken before the old one is dropped, so setting the same provider again
    // cannot destroy it. Existing contexts keep their transform until their next bind.
    if (provider) provider->addRef();
    if (contextTransformProvider) contextTransformProvider->release();
    contextTransformProvider = provider;
}

IContextTransformProvider* MContext::getTransformProvider() {
    return contextTransformProvider;
}

IContextTransform* MContext::transformInDomain() const {
    // Copies of a context share one transform object, and setTimeDomain does not touch it. It may
    // therefore still stand in another domain and is brought back here before it is used.
    if (transform && !transform->getDomain().isSameAs(domain)) transform->setDomain(domain);
    return transform;
}

double MContext::forwardLocal(double local) const {
    IContextTransform* mapping = transformInDomain();
    return mapping ? mapping->forward(local) : local;
}

// Maps both ends of the span and takes the difference, as the mapping may shift or bend. With
// forward(x) = 2x + 1, a start of 3 and a span of 4, the result is 15 - 7 = 8, whereas forward(4)
// would give 9.
double MContext::forwardSpan(MEvent* event, double span) const {
    IContextTransform* mapping = transformInDomain();
    if (!mapping) return span;
    const double at = event->getStart();
    return mapping->forward(at + span) - mapping->forward(at);
}

double MContext::inverseSpan(MEvent* event, double span) const {
    IContextTransform* mapping = transformInDomain();
    if (!mapping) return span;
    const double at = event->getStart();
    return mapping->inverse(at + span) - mapping->inverse(at);
}

// Only a root object gets a placement this way. For another object the root stays null, and bind
// leaves start and end as they were constructed.
MContext::MContext(MEvent* object) {
    root = asRoot(object);
    bind(nullptr, object, nullptr);
}

MContext::MContext(MEvent* object, MDataNode* node) {
    root = asRoot(object);
    bind(nullptr, object, node);
}

// Copies the parent's values and keeps no pointer to the parent, so the parent may be released as
// soon as the child exists.
MContext::MContext(MContext* parent, MEvent* object) {
    if (parent) {
        root = parent->root;
        track = parent->track;
        trackLink = parent->trackLink;
        trackNode = parent->trackNode;
        part = parent->part;
        domain = parent->domain;
        start = parent->start;
        end = parent->end;
        trackDelay = parent->trackDelay;
        chainDelay = parent->trackDelay;
    }
    bind(parent, object, nullptr);
}

MContext::MContext(const MContext& other)
    : CmObject(), root(other.root), object(other.object), dataNode(other.dataNode), track(other.track),
      trackLink(other.trackLink), trackNode(other.trackNode), part(other.part), domain(other.domain),
      start(other.start), end(other.end), trackDelay(other.trackDelay), transform(other.transform),
      chainDelay(other.chainDelay) {
    // The object and the transform are the two members that are counted; node, track and root are
    // plain pointers that must stay alive by other means.
    if (object) object->addRef();
    if (transform) transform->addRef();
}

MContext::~MContext() {
    if (transform) transform->release();
    if (object) object->release();
}

CmObject* MContext::clone() const {
    return new MContext(*this);
}

bool MContext::isEqual(const CmObject* other) const {
    if (other == this) return true;
    if (!other || !other->isTypeOf("MContext")) return false;
    const auto* context = static_cast<const MContext*>(other);
    // Two contexts of the same object are equal. Contexts of different objects are equal only when
    // both objects are tracks showing the same data node and at least one of them is a lane track.
    if (object && context->object == object) return true;
    if (!dataNode || context->dataNode != dataNode) return false;
    if (!track || object != track || !context->track || context->object != context->track) return false;
    return track->isLaneTrack() || context->track->isLaneTrack();
}

double MContext::setEnd(const TTime& time) {
    return end.setTime(time);
}

void MContext::setStart(const TTime& time) {
    start.setTime(time);
    if (!transform) return;
    void* found = nullptr;
    // The transform may offer this second interface to hear of a moved start. A successful query
    // hands over a reference, hence the release below.
    if (transform->queryInterface(IContextTransformStart::iid, &found) == kResultOk && found) {
        auto* listener = static_cast<IContextTransformStart*>(found);
        listener->startChanged(start);
        listener->release();
    }
}

// Start and end are converted, so they keep their place in time while their units change.
void MContext::setTimeDomain(const TTimeDomain& newDomain) {
    if (newDomain.isSameAs(domain)) return;
    start.setDomain(newDomain);
    end.setDomain(newDomain);
    domain = newDomain;
}

bool MContext::bind(MContext* parent, MEvent* newObject, MDataNode* node) {
    if (newObject != object) {
        // The reference to the new object comes first, since releasing the old one could otherwise
        // take the new one with it.
        if (newObject) newObject->addRef();
        if (object) object->release();
        object = newObject;
    }
    dataNode = node ? node : (object ? object->getDataNode() : nullptr);
    // Must come before the transform is fetched and before start and end are set, as both use the
    // domain. Without parent and node the context keeps the domain it has.
    if ((parent || node) && dataNode) setTimeDomain(dataNode->getTimeDomain());
    if (transform) {
        transform->release();
        transform = nullptr;
    }
    if (IContextTransformProvider* provider = contextTransformProvider) {
        // The object is asked for first; the node's transform is only the fallback.
        if (object) transform = provider->transformForObject(object);
        if (!transform && dataNode) transform = provider->transformForNode(dataNode);
        if (transform) transform->setDomain(domain);
    }
    if (!object) return true;

    // Taken afresh from the parent on each bind, so binding twice does not count a track's delay
    // twice. With a parent delay of 10 and a track delay of 5, trackDelay is 15 after the first
    // bind and after the second.
    if (parent) chainDelay = parent->trackDelay;
    if (MTrackEvent* objectTrack = contextTrackOf(object)) {
        track = objectTrack;
        // The track's device link is its connection to the mixer (none for a track without one).
        trackLink = objectTrack->getTrack();
        trackNode = objectTrack->getDataNode();
        trackDelay = chainDelay + objectTrack->getEffectiveDelay();
    } else {
        if (parent) {
            track = parent->track;
            trackLink = parent->trackLink;
            trackNode = parent->trackNode;
            trackDelay = parent->trackDelay;
        }
        // An object that is no part leaves the field alone, so events inside a part still know the
        // part their parent context passed down.
        if (object->isPart()) part = object;
    }

    TTime seconds;
    if (parent) {
        // The start is where the content begins, not where the event does, while the end is the
        // event's end. An event at 10 s with offset 2 s and length 4 s gives a context from 8 s to
        // 14 s, and local position 2 falls on the event's start.
        seconds.value = parent->getContentOrigin(object);
        setStart(seconds);
        seconds.value = parent->getEventLength(object) + parent->getEventStart(object);
        setEnd(seconds);
    } else {
        if (!root) return true;
        seconds.value = root->getStart();
        setStart(seconds);
        seconds.value = root->getEnd();
        setEnd(seconds);
    }
    return true;
}

void MContext::notifyTrackLink(bool, bool) {
    // The device links of tracks arrive with the track connections; none is held yet.
}

MEventHandler* MContext::getDomainProvider() const {
    return object ? object->getHandler() : nullptr;
}

// An event may count in other units than the context; its handler decides. Without a handler the
// context's domain applies.
const TTimeDomain& MContext::getEventTimeDomain(MEvent* event) const {
    MEventHandler* handler = getDomainProvider();
    if (!handler) return domain;
    return handler->getEventTimeDomain(const_cast<MContext*>(this), event);
}

// Event positions to project seconds.

double MContext::getEventStart(MEvent* event) const {
    // In a seconds domain with origin 4 and no transform, an event start of 1.5 gives 5.5 s.
    return TTimeDomain::convert(domain, gSecondsDomain, origin() + forwardLocal(event->getStart()));
}

// Accepts negative spans, which reach back before the event's start; the offset methods depend on
// that.
double MContext::eventSpanToSeconds(MEvent* event, double span) const {
    if (span == 0.0) return 0.0;
    span = forwardSpan(event, span);
    const TTimeDomain& d = getEventTimeDomain(event);
    if (isSecondsType(d)) return span;
    if (!d.isMusical()) return TTimeDomain::convert(d, gSecondsDomain, span);
    // A musical span has no fixed duration, so it is laid out from the event's start and the
    // difference taken. One quarter note lasts 0.5 s where the tempo is 120 and 1 s where it is
    // 60.
    const double b = getEventStart(event);
    return TTimeDomain::convert(d, gSecondsDomain, TTimeDomain::convert(gSecondsDomain, d, b) + span) - b;
}

double MContext::getEventLength(MEvent* event) const {
    return eventSpanToSeconds(event, event->getLength());
}

double MContext::getEventEnd(MEvent* event) const {
    return getEventStart(event) + getEventLength(event);
}

double MContext::getEventOffset(MEvent* event) const {
    // The double negation measures the stretch before the start, where the hidden content lies.
    // With tempo 120 before the start and 60 from it on, an offset of one quarter note is 0.5 s,
    // not 1 s.
    return -eventSpanToSeconds(event, -event->getOffset());
}

double MContext::getContentOrigin(MEvent* event) const {
    return getEventStart(event) + eventSpanToSeconds(event, -event->getOffset());
}

double MContext::getEventExtraLength(MEvent* event) const {
    const double extra = event->getExtraLength();
    if (extra == 0.0) return 0.0;
    // Measured as a difference so that the extra length is timed with the tempo behind the event's
    // end and not with the tempo at its start.
    return eventSpanToSeconds(event, event->getLength() + extra) - getEventLength(event);
}

double MContext::getEventEndWithExtra(MEvent* event) const {
    return getEventLength(event) + getEventStart(event) + getEventExtraLength(event);
}

double MContext::eventPositionToSeconds(MEvent* event, double x) const {
    const TTimeDomain& d = getEventTimeDomain(event);
    // With equal units x goes through the transform together with the start; otherwise it is added
    // in the event's own units to the converted start.
    if (d.isSameAs(domain))
        return TTimeDomain::convert(domain, gSecondsDomain, origin() + forwardLocal(event->getStart() + x));
    const double base = TTimeDomain::convert(gSecondsDomain, d, getEventStart(event));
    return TTimeDomain::convert(d, gSecondsDomain, base + x);
}

// Here x counts from the start of the content. In plain seconds with origin 0, start 10, offset 2
// and x = 3 give 11 s.
double MContext::contentPositionToSeconds(MEvent* event, double x) const {
    const TTimeDomain& d = getEventTimeDomain(event);
    if (d.isSameAs(domain))
        return TTimeDomain::convert(domain, gSecondsDomain,
                                    origin() + forwardLocal(event->getStart() - event->getOffset() + x));
    const double base = TTimeDomain::convert(gSecondsDomain, d, getContentOrigin(event));
    return TTimeDomain::convert(d, gSecondsDomain, base + x);
}

// Here x counts backwards from the end. In plain seconds with origin 0, start 10, length 4 and x =
// 1 give 13 s.
double MContext::positionBeforeEndToSeconds(MEvent* event, double x) const {
    const TTimeDomain& d = getEventTimeDomain(event);
    if (d.isSameAs(domain))
        return TTimeDomain::convert(domain, gSecondsDomain,
                                    origin() + forwardLocal(event->getStart() + event->getLength() - x));
    const double base = TTimeDomain::convert(gSecondsDomain, d, getEventEnd(event));
    return TTimeDomain::convert(d, gSecondsDomain, base - x);
}

double MContext::spanBeforeEndToSeconds(MEvent* event, double x) const {
    return getEventEnd(event) - positionBeforeEndToSeconds(event, x);
}

// Event positions to local units.

double MContext::getEventEndLocal(MEvent* event) const {
    if (getEventTimeDomain(event).isSameAs(domain)) return event->getStart() + event->getLength();
    return TTimeDomain::convert(gSecondsDomain, domain, getEventEnd(event)) - origin();
}

double MContext::eventSpanToContextUnits(MEvent* event, double x) const {
    const TTimeDomain& d = getEventTimeDomain(event);
    if (d.isSameAs(domain)) return x;
    // Without a musical side the conversion does not depend on the place. Otherwise the span is
    // laid out from the event's start: 1 s is two quarter notes at tempo 120 but one at tempo 60.
    if (!d.isMusical() && !domain.isMusical()) return TTimeDomain::convert(d, domain, x);
    const double s = getEventStart(event);
    return TTimeDomain::convert(d, domain, TTimeDomain::convert(gSecondsDomain, d, s) + x) -
           TTimeDomain::convert(gSecondsDomain, domain, s);
}

double MContext::getEventLengthLocal(MEvent* event) const {
    return eventSpanToContextUnits(event, event->getLength());
}

// Project seconds to event units.

double MContext::secondsToEventSpan(MEvent* event, double seconds) const {
    if (seconds == 0.0) return 0.0;
    const TTimeDomain& d = getEventTimeDomain(event);
    double span = seconds;
    // The result depends on the event's current start, so a caller that moves the event must set
    // the start before it computes lengths or offsets.
    if (d.isMusical()) {
        const double b = getEventStart(event);
        span =
            TTimeDomain::convert(gSecondsDomain, d, b + seconds) - TTimeDomain::convert(gSecondsDomain, d, b);
    } else if (!isSecondsType(d)) {
        span = TTimeDomain::convert(gSecondsDomain, d, seconds);
    }
    return inverseSpan(event, span);
}

double MContext::secondsToEventOffset(MEvent* event, double seconds) const {
    // Mirrors getEventOffset: the seconds are measured back from the start, through the tempo that
    // holds there.
    return -secondsToEventSpan(event, -seconds);
}

double MContext::secondsAfterEndToEventSpan(MEvent* event, double seconds) const {
    const double length = getEventLength(event);
    // Converts the stretch behind the end by subtracting the length from the longer span, so a
    // tempo change at the end is respected.
    return secondsToEventSpan(event, length + seconds) - secondsToEventSpan(event, length);
}

double MContext::secondsToEventPosition(MEvent* event, double seconds) const {
    const TTimeDomain& d = getEventTimeDomain(event);
    return TTimeDomain::convert(gSecondsDomain, d, seconds) -
           TTimeDomain::convert(gSecondsDomain, d, getEventStart(event));
}

// Seconds before the content origin give a negative position. With the content origin at 8 s,
// second 11 is position 3 in a seconds domain.
double MContext::secondsToContentPosition(MEvent* event, double seconds) const {
    const TTimeDomain& d = getEventTimeDomain(event);
    return TTimeDomain::convert(gSecondsDomain, d, seconds) -
           TTimeDomain::convert(gSecondsDomain, d, getContentOrigin(event));
}

// The sign is turned round against the other position methods: for an end at 14 s, second 13 gives
// 1 and second 15 gives -1.
double MContext::secondsToDistanceFromEnd(MEvent* event, double seconds) const {
    const TTimeDomain& d = getEventTimeDomain(event);
    return TTimeDomain::convert(gSecondsDomain, d, getEventEnd(event)) -
           TTimeDomain::convert(gSecondsDomain, d, seconds);
}

// Local values and times.

double MContext::secondsToLocal(double seconds) const {
    // The origin is taken off before the inverse mapping, because localToSeconds adds it after the
    // forward mapping.
    const double local = TTimeDomain::convert(gSecondsDomain, domain, seconds) - origin();
    IContextTransform* mapping = transformInDomain();
    return mapping ? mapping->inverse(local) : local;
}

// The event has no influence: an event's start is counted in the context's units, whatever units
// its length has.
double MContext::secondsToLocal(MEvent*, double seconds) const {
    return secondsToLocal(seconds);
}

double MContext::localToSeconds(double local) const {
    return TTimeDomain::convert(domain, gSecondsDomain, forwardLocal(local) + origin());
}

double MContext::localToContextDomain(double local) const {
    return local + origin();
}

double MContext::contextDomainToLocal(double value) const {
    return value - origin();
}

double MContext::localToTime(double local, TTime& out) const {
    // The domain already in out is an input: it chooses the units of the result, and only the
    // value is written.
    return out.value = TTimeDomain::convert(domain, out.domain, forwardLocal(local) + origin());
}

// The units of the result are those out already has, and both times are converted to them before
// the subtraction.
double MContext::toContextTime(const TTime& absolute, TTime& out) const {
    const double local = absolute.convertTo(out.domain) - start.convertTo(out.domain);
    if (!transform) return out.value = local;
    // The difference is in out's units, so the transform must work in them for this one call; the
    // destructor puts the context's domain back after the result is stored.
    TransformDomainSwitch inOut(transform, out.domain, domain);
    return out.value = transform->inverse(local);
}

double MContext::localTimeToAbsolute(const TTime& local, TTime& out) const {
    // Works on a copy because the transform applies to the local value alone, before the context's
    // start is added.
    TTime sum(local);
    if (transform) {
        TransformDomainSwitch inLocal(transform, local.domain, domain);
        sum.value = transform->forward(local.value);
    }
    sum += start;
    return out.setTime(sum);
}

// Musical time of the project.

double MContext::secondsToTicks(double seconds) const {
    TTempoTrack* tempo = root ? root->getTempoTrack() : nullptr;
    return tempo ? tempo->timeToPosition(seconds) : 0.0;
}

double MContext::ticksToSeconds(double ticks) const {
    TTempoTrack* tempo = root ? root->getTempoTrack() : nullptr;
    return tempo ? tempo->positionToTime(ticks) : 0.0;
}

// In a seconds domain with origin 4, a tick that falls on second 6 gives 2.
double MContext::ticksToLocal(double ticks) const {
    if (!root) return 0.0;
    const TTime time(TTimeDomain(root->getTempoTrack(), root->getSignatureTrack()), ticks);
    return time.convertTo(domain) - origin();
}

double MContext::localToTicks(double local) const {
    if (!root) return 0.0;
    const TTimeDomain musical(root->getTempoTrack(), root->getSignatureTrack());
    return TTimeDomain::convert(domain, musical, local + origin());
}

int64 MContext::ticksToBars(double ticks) const {
    TSignatureTrack* signature = root ? root->getSignatureTrack() : nullptr;
    if (!signature) return 0;
    TBarInfo info;
    // Rounding keeps a tiny conversion error from selecting the tick before: 3839.9998 is looked
    // up as 3840. A failed lookup gives 0, as does a project without a signature track.
    if (!signature->getBarInfo(std::round(ticks), info)) return 0;
    return info.bar;
}

// Editing through the context.

void MContext::setEventStartSeconds(MEvent* event, double seconds) const {
    // Only the start changes. Length and offset keep their own units, so a musical length may last
    // a different time at the new place.
    event->setStart(secondsToLocal(event, seconds));
}

void MContext::setEventEndSeconds(MEvent* event, double seconds) const {
    event->setLength(secondsToEventSpan(event, seconds - getEventStart(event)));
}

void MContext::setEventLengthSeconds(MEvent* event, double seconds) const {
    event->setLength(secondsToEventSpan(event, seconds));
}

void MContext::setEventOffsetSeconds(MEvent* event, double seconds) const {
    event->setOffset(secondsToEventOffset(event, seconds));
}

void MContext::trimEventEnd(MEvent* event, double seconds) const {
    // A trim longer than the event leaves length 0, and a negative one lengthens it: 4 s trimmed
    // by 6 gives 0, trimmed by -1 gives 5 s.
    event->setLength(secondsToEventSpan(event, std::max(0.0, getEventLength(event) - seconds)));
}

void MContext::trimEventStart(MEvent* event, double seconds) const {
    // All three values are read before the start moves, since each is computed from it. With start
    // 10, length 4 and offset 2, a trim by 1 gives start 11, length 3 and offset 3, so the content
    // origin stays at 8 s.
    const double s = getEventStart(event);
    const double length = getEventLength(event);
    const double toOrigin = eventSpanToSeconds(event, -event->getOffset());
    // The spans below are measured from the moved start.
    setEventStartSeconds(event, s + seconds);
    event->setLength(secondsToEventSpan(event, length - seconds));
    event->setOffset(-secondsToEventSpan(event, toOrigin - seconds));
}

void MContext::setEventStartKeepEnd(MEvent* event, double seconds) const {
    // Takes an absolute second and holds both the end and the content in place. Moving start 10,
    // length 4, offset 2 to second 9 gives length 5 and offset 1; the end stays at 14 s and the
    // content origin at 8 s.
    const double length = getEventLength(event);
    const double s = getEventStart(event);
    const double contentOrigin = getContentOrigin(event);
    setEventStartSeconds(event, seconds);
    event->setLength(secondsToEventSpan(event, length + s - seconds));
    event->setOffset(-secondsToEventSpan(event, contentOrigin - seconds));
}

// Overlaps.

double MContext::getOverlap(MEvent* a, MEvent* b) const {
    const double overlap =
        std::min(getEventEnd(a), getEventEnd(b)) - std::max(getEventStart(a), getEventStart(b));
    // Events that do not meet give a negative difference, which becomes 0; 10 to 14 s against 12
    // to 20 s gives 2.
    return std::max(0.0, overlap);
}

bool MContext::isAdjacentWithin(MEvent* a, MEvent* b, double tolerance) const {
    const double startA = getEventStart(a), endA = getEventEnd(a);
    const double startB = getEventStart(b), endB = getEventEnd(b);
    // Overlapping events are never adjacent. Events that just touch pass this test with a gap of 0
    // and count as adjacent even at tolerance 0. The order of a and b does not matter.
    if (startB < endA && startA < endB) return false;
    const double gap = startB < startA ? startA - endB : startB - endA;
    return gap >= 0.0 && gap <= tolerance;
}

bool MContext::overlapsNeighbourBy(MEvent* event, double tolerance) const {
    const double s = getEventStart(event);
    const double e = getEventEnd(event);
    // Relies on a list ordered by start: if the next event starts late enough, those after it do
    // too.
    if (MEvent* next = asEvent(event->getNext()))
        if (getEventStart(next) < e - tolerance) return true;
    // Ends are not ordered, so every earlier event is looked at: one from 0 to 20 s still reaches
    // an event at 10 s past a short one between them.
    for (MEvent* p = asEvent(event->getPrevious()); p; p = asEvent(p->getPrevious()))
        if (getEventEnd(p) > s + tolerance) return true;
    return false;
}

// Ranges is added to and not emptied here, so what it already holds counts as coverage. Without it
// the search stops at the first covering event and can answer only partly or not covered.
int32 MContext::findCoverage(MEvent* event, MEventFilter* filter, MRanges* ranges) const {
    const double a = getEventStart(event);
    const double b = getEventEnd(event);
    for (MEvent* p = asEvent(event->getNext()); p; p = asEvent(p->getNext())) {
        const double ps = getEventStart(p);
        // Later events start no earlier than this one, so the walk can end. An overlap of 5 ms or
        // less at the end is ignored.
        if (ps >= b - kCoverageMargin) break;
        if (filter && !filter->accepts(p)) continue;
        // A later event covers when on top or at the same rank (neither above the other).
        if (!MEvent::isEventAbove(p, event) && MEvent::isEventAbove(event, p)) continue;
        if (!ranges) return kPartlyCovered;
        ranges->addRange(ps, std::min(getEventEnd(p), b), kRangeJoin);
        // Several events can cover together: for an event from 10 to 14 s, one from 12 to 14 s
        // found here and one from 10 to 12 s found in the second walk make it fully covered.
        if (ranges->containsRange(a, b, kCoverageMargin)) return kFullyCovered;
    }
    for (MEvent* p = asEvent(event->getPrevious()); p; p = asEvent(p->getPrevious())) {
        const double pe = getEventEnd(p);
        // Skips instead of stopping, because an event further back may be longer and still reach
        // in.
        if (!(a < pe - kCoverageMargin)) continue;
        if (filter && !filter->accepts(p)) continue;
        // Stricter than the forward walk: an earlier event of the same rank does not cover, it has
        // to be above.
        if (!MEvent::isEventAbove(p, event)) continue;
        if (!ranges) return kPartlyCovered;
        ranges->addRange(a, std::min(pe, b), kRangeJoin);
        if (ranges->containsRange(a, b, kCoverageMargin)) return kFullyCovered;
    }
    return ranges && !ranges->isEmpty() ? kPartlyCovered : kNotCovered;
}

// Contexts of a data node.

namespace {

// The walk of a climb from a node towards the root. A tree whose holders lead back to a node
// already passed on this thread (a loop, as a forged file or a part placed into its own content
// can make) has no placement: the climb ends there instead of without end.
struct ContextClimbWalk;

} // namespace

// Follows only the primary user at each level and so yields a single placement. The caller owns
// the returned context; null means that the climb did not reach the root.
MContext* MContext::createForNode(MDataNode* node) {
    if (!node) return nullptr;
    MNodePathStep<ContextClimbWalk> step(node);
    if (!step.isNew()) return nullptr;
    MEvent* owner = node->getPrimaryUser();
    if (!owner) return nullptr;
    if (owner == static_cast<MEvent*>(node->getRoot())) {
        // The root context itself, measuring in the node's domain. A child of the root context
        // bound to the root would add the root's start to itself and place every event of the
        // project that much late.
        return new MContext(owner, node);
    }
    MDataNode* holder = owner->getParentNode();
    if (!holder) return nullptr;
    MContext* parent = createForNode(holder);
    if (!parent) return nullptr;
    MContext* child = new MContext(parent, owner);
    // The owner may name another data node as its own. Binding again shows the requested node and
    // measures in that node's domain.
    if (child->getDataNode() != node) child->bind(parent, owner, node);
    parent->release();
    return child;
}

// Follows every writable user instead of the primary one, so a shared node yields one context per
// placement: two parts in a list that itself has three placements give six contexts.
bool MContext::collectNodeContexts(MDataNode* node, CmLinkedList& out) {
    out.setOwnership(CmContainer::kOwning);
    if (!node) return false;
    MNodePathStep<ContextClimbWalk> step(node);
    if (!step.isNew()) return false;
    bool found = false;
    MEvent* nodeRoot = node->getRoot();
    std::unique_ptr<CmIterator> users(node->getUsers().newIterator());
    while (!users->isDone()) {
        MEvent* user = castToMEvent(users->next());
        if (!user || user->isReadOnly()) continue;
        if (nodeRoot && user == nodeRoot) {
            out.add(new MContext(user));
            return true;
        }
        MDataNode* holder = user->getParentNode();
        if (!holder) continue;
        CmLinkedList parents;
        // The contexts of the holder live only in this local list; children copy what they need
        // from them before the list goes.
        if (!collectNodeContexts(holder, parents)) continue;
        std::unique_ptr<CmIterator> parent(parents.newIterator());
        while (!parent->isDone()) out.add(new MContext(static_cast<MContext*>(parent->next()), user));
        found = true;
    }
    return found;
}

bool MContext::getNodeContexts(MDataNode* node, CmLinkedList& out) {
    CmLinkedList all;
    // The contexts in this list belong to it and go with it, so those passed on need a reference
    // that outlasts it.
    if (!collectNodeContexts(node, all)) return false;
    std::unique_ptr<CmIterator> it(all.newIterator());
    while (!it->isDone()) {
        auto* context = static_cast<MContext*>(it->next());
        // A user can name another data node than the one it was found through; such contexts are
        // left out. The result is true even if none remains.
        if (context->getDataNode() != node) continue;
        // A sharing list takes its own reference.
        if (out.getOwnership() != CmContainer::kSharing) context->addRef();
        out.add(context);
    }
    return true;
}

// Forwarding to the object's handler.

bool MContext::handlesObject(FObject* candidate) {
    // Without an object or a handler, the forwarding methods answer false or null.
    MEventHandler* handler = getDomainProvider();
    return handler && handler->handlesObject(candidate, this);
}

MEvent* MContext::eventForObject(FObject* candidate, double seconds) {
    MEventHandler* handler = getDomainProvider();
    return handler ? handler->eventForObject(this, candidate, seconds) : nullptr;
}

bool MContext::copyEvents(CmContainer* source, CmIDLinkedList* destination, int32 mode) {
    MEventHandler* handler = getDomainProvider();
    return handler && handler->copyEvents(getRoot(), source, destination, mode, false);
}

MEvent* MContext::createEvent(bool flag) {
    MEventHandler* handler = getDomainProvider();
    return handler ? handler->createEvent(this, flag) : nullptr;
}
