/*
 * Implements an event that holds a node of audio events and edits the two as one. Splitting,
 * gluing and snapping open an inner context on the part event, through which contained events are
 * read and placed in the same project seconds as the part itself. New content is always made as
 * copies that are handed to a part node, so a failed edit only has to release its results and
 * leaves the original untouched. The stored forms keep lane and Z-order apart, and reading also
 * takes forms that carry only a generic lane.
 */
#include "sequencer/model/audio/maudiopart.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/model/audio/functions/mfadeupkeep.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/ui/commands/gaction.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <strings.h>
#include <vector>

CMOBJECT_REGISTER(MAudioPart, MPartNode, 0)
CMOBJECT_REGISTER(MAudioPartEvent, MPartEvent, 0)

namespace {

// Positions closer than this count as on the split position.
constexpr double kPartSplitTolerance = 1e-5;

FUnknown* newAudioPartCreation() {
    // The cast selects the interface's own sub-object as the one handed out. The new event carries
    // a single reference, which passes to the caller.
    return static_cast<IAudioPartCreation*>(new MAudioPartEvent);
}

MetaClass audioPartEventById(nullptr, &newAudioPartCreation, &MAudioPartEvent::kClassId, nullptr);

// Values outside 32 bits stop at the nearest limit instead of wrapping: 2147483648 becomes
// 2147483647.
int32 clampToInt32(int64 value) {
    return int32(
        std::clamp<int64>(value, std::numeric_limits<int32>::min(), std::numeric_limits<int32>::max()));
}

// zOrder raised by lane steps, without wrapping round.
int32 raisedByLane(int32 zOrder, int64 lane) {
    // |lane| <= 2^31 and the step is 2^16, so the product and the sum stay far inside 64 bits.
    return clampToInt32(int64(zOrder) + lane * MAudioPartEvent::kLaneStep);
}

// The events of a node in their order, read through an accessor the caller keeps meanwhile.
std::vector<MEvent*> eventsOf(MAccessor* accessor) {
    std::vector<MEvent*> events;
    // A null accessor counts as an empty part. The listed events are borrowed, not referenced, so
    // the caller must not release them.
    if (!accessor) return events;
    accessor->first();
    while (MEvent* event = accessor->next()) events.push_back(event);
    return events;
}

// Places event (the caller's reference is handed over) at a project start in the half's part.
bool placeInHalf(MContext* outer, MAudioPartEvent* half, MEvent* event, double seconds) {
    // The inner context converts project seconds into the half's own content positions. The half
    // must therefore have its final start and offset before anything is placed in it.
    MContext inner(outer, half);
    inner.setEventStartSeconds(event, seconds);
    if (half->getContentNode() && half->getContentNode()->addEvent(event)) return true;
    // The reference is used up on failure too, so callers must not touch the event after either
    // result.
    event->release();
    return false;
}

// A copy of every event of the list, with the crossfade links between events of the list kept
// between their copies. Null entries where an event gives no copy.
std::vector<MEvent*> copyKeepingLinks(const std::vector<MEvent*>& events,
                                      std::map<MEvent*, MEvent*>& copies) {
    std::vector<MEvent*> made;
    for (MEvent* event : events) {
        MEvent* copy = event->duplicate(0);
        // Pushed even when null, so that entry i of the result belongs to entry i of events; split
        // relies on this pairing.
        made.push_back(copy);
        if (copy) copies[event] = copy;
    }
    // Links need a second pass, since a successor can come later in the list and has no copy
    // during the first. A partner outside the list is not found and its link is dropped.
    for (MEvent* event : events) {
        MAudioEvent* audio = castToMAudioEvent(event);
        MAudioEvent* next = audio ? audio->getNextPartner() : nullptr;
        if (!next) continue;
        auto from = copies.find(event);
        auto to = copies.find(next);
        if (from == copies.end() || to == copies.end()) continue;
        MAudioEvent* left = castToMAudioEvent(from->second);
        MAudioEvent* right = castToMAudioEvent(to->second);
        if (left && right) MAudioEvent::linkCrossfade(left, right);
    }
    return made;
}

} // namespace

MAudioPartEditMethods& MAudioPartEditMethods::instance() {
    static MAudioPartEditMethods methods;
    return methods;
}

bool MAudioPartEditMethods::acceptsObject(FObject* object, FObject*, int32) {
    if (!object) return false;
    return object->isTypeOf("PAudioClip") || object->isTypeOf("PRegionClip", false) ||
           object->isTypeOf("MAudioEvent");
}

MAudioPartEvent* castToMAudioPartEvent(FObject* object) {
    return object && object->isTypeOf("MAudioPartEvent") ? static_cast<MAudioPartEvent*>(object) : nullptr;
}

MAudioPartEvent::MAudioPartEvent() = default;

MAudioPartEvent::MAudioPartEvent(const char16* name, const TTimeDomain& domain) {
    attachNewPart(name, domain);
}

MAudioPartEvent::MAudioPartEvent(const MAudioPartEvent& other, int32 kind)
    : MPartEvent(other), IAudioPartCreation(), offset(other.offset), zOrder(other.zOrder) {
    // The base copy starts out with the other event's content node. Without content the offset has
    // nothing to refer to and goes back to 0, while the Z-order stays.
    if (kind == kNoPart) {
        setContentNode(nullptr);
        offset = 0.0;
    } else if (kind == kCopyPart) {
        MDataNode* shared = getContentNode();
        // The node is still shared with the source at this point, so edits in one event would show
        // in the other until the clone replaces it. kSharePart stops here on purpose of its kind
        // and keeps the shared node.
        if (shared && shared->isTypeOf("MPartNode")) {
            // The part node's copy: a node of the same class with copies of its events.
            auto* copy = static_cast<MDataNode*>(shared->clone());
            setContentNode(copy);
            // setContentNode holds its own reference, so the one from clone is given up.
            copy->release();
        }
    }
}

MAudioPartEvent::~MAudioPartEvent() = default;

tresult MAudioPartEvent::queryInterface(const TUID& iid, void** obj) {
    if (iid == IAudioPartCreation::iid) {
        addRef();
        *obj = static_cast<IAudioPartCreation*>(this);
        return kResultOk;
    }
    return MPartEvent::queryInterface(iid, obj);
}

MEvent* MAudioPartEvent::duplicate(int32 mode) {
    // The test leans on the copy kinds running from 0 to 2 without gaps; a new kind has to extend
    // the range.
    if (mode < kCopyPart || mode > kSharePart) return nullptr;
    return copyEvent(mode);
}

void MAudioPartEvent::attachNewPart(const char16* name, const TTimeDomain& domain) {
    auto* part = new MAudioPart(name);
    part->setTimeDomain(domain);
    setContentNode(part);
    // The event's content reference keeps the part alive after this; the creation reference would
    // otherwise leak.
    part->release();
}

tresult MAudioPartEvent::createPart(const char16* name, FUnknown* event) {
    // Tested first, so an event that already has a part answers kUnexpected even when the argument
    // is unusable too.
    if (getContentNode()) return kUnexpected;
    CmObject* object = event ? castToCmObject(event) : nullptr;
    MEvent* source = castToMEvent(object);
    if (!source) return kInvalidArgument;
    attachNewPart(name, source->getTimeDomain());
    return kResultOk;
}

int32 MAudioPartEvent::handleMessage(FMessage* message) {
    if (message && message->isMessage(MTrackEvent::kTestConstraints)) {
        CmObject* object = message->getObject(GAction::kActionAttribute);
        MDataNode* node = getContentNode();
        if (object && object->isTypeOf("GAction") && node) {
            if (MContext* context = MContext::createForNode(node)) {
                AudioEditFunctions::checkFadeConstraints(context, static_cast<GAction*>(object), node);
                context->release();
            }
            // The message counts as handled even when no context could be made. A message without
            // an action, or a part event without content, goes to the generic part instead.
            return 1;
        }
    }
    return MPartEvent::handleMessage(message);
}

MEditMethods* MAudioPartEvent::getEditMethods() const {
    return &MAudioPartEditMethods::instance();
}

bool MAudioPartEvent::hasKindName(const char8* kind) const {
    return kind && strcasecmp(kind, "audio") == 0;
}

// ---- stored forms ----

bool MAudioPartEvent::storeAttributes(FAttributes& attributes) {
    const int32 lane = getVertical();
    attributes.setInt(kLaneAttribute, lane);
    // The generic form must see lane 0, because on reading, a nonzero generic lane without the
    // separate key is turned into Z-order.
    setVertical(0);
    const bool stored = MPartEvent::storeAttributes(attributes);
    // Put back before the result is looked at, so a failed store does not leave the live event on
    // lane 0.
    setVertical(lane);
    attributes.setInt(kZOrderAttribute, zOrder);
    return stored;
}

bool MAudioPartEvent::restoreAttributes(FAttributes& attributes) {
    MPartEvent::restoreAttributes(attributes);
    int64 value = 0;
    // The Z-order has to be read before the lane, because the fallback below adds to it.
    if (attributes.getInt(kZOrderAttribute, value)) zOrder = clampToInt32(value);
    if (attributes.getInt(kLaneAttribute, value)) {
        setVertical(clampToInt32(value));
    } else if (const int32 lane = getVertical(); lane != 0) {
        // With the default Z-order -1 and a generic lane of 2 the result is -1 + 2 x 65536 =
        // 131071. The lane itself stays 2.
        zOrder = raisedByLane(zOrder, lane);
    }
    return true;
}

bool MAudioPartEvent::save(CmArchive& archive) {
    const int32 lane = getVertical();
    // The keyed entry exists only while the base class writes its keyed list. It is removed
    // afterwards, on failure as well, so the live event does not keep a copy of the lane that
    // could go stale.
    setAttributeInt(kLaneKey, lane);
    setVertical(0);
    const bool saved = MPartEvent::save(archive);
    setVertical(lane);
    removeAttribute(kLaneKey);
    if (!saved) return false;
    FStream* stream = archive.getStream();
    if (!stream) return false;
    // Written after everything the base class writes; load reads in the same order, so neither
    // side can be moved alone.
    stream->writeInt32(zOrder);
    return archive.checkStream() == 0;
}

bool MAudioPartEvent::load(CmArchive& archive) {
    if (!MPartEvent::load(archive)) return false;
    FStream* stream = archive.getStream();
    int32 stored = 0;
    if (!stream || !stream->readInt32(stored)) {
        archive.setError(CmArchive::kStreamError, "MAudioPartEvent");
        return false;
    }
    zOrder = stored;
    if (const FIntIDAttribute* entry = findAttribute(kLaneKey)) {
        // An entry that is not an integer leaves the lane as the base class read it, but still
        // counts as present, so the Z-order is not raised.
        if (entry->isInteger()) setVertical(clampToInt32(entry->getInt()));
        // Removed last, since entry points into the event's own attributes and must not be used
        // afterwards.
        removeAttribute(kLaneKey);
    } else if (const int32 lane = getVertical(); lane != 0) {
        zOrder = raisedByLane(zOrder, lane);
    }
    return archive.getStatus() == 0;
}

// ---- editing ----

bool MAudioPartEvent::split(MContext* context, double seconds, MEvent** left, MEvent** right) {
    // Cleared before any test, so a caller finds null after every failure and not an old pointer.
    if (left) *left = nullptr;
    if (right) *right = nullptr;
    if (!context || !left || !right) return false;
    MDataNode* node = getContentNode();
    if (!node) return splitEvent(this, context, seconds, left, right);
    const double a = context->getEventStart(this);
    const double b = context->getEventEnd(this);
    // Written as a negated condition so that a NaN position is refused as well. Positions on
    // either edge are refused, as one half would be empty.
    if (!(seconds > a && seconds < b)) return false;

    // Each half: a copy without part (flags less selection, recording and group membership,
    // the Z-order, the lane and the keyed attributes), with a new part of its own.
    MAudioPartEvent* halves[2] = {copyEvent(kNoPart), copyEvent(kNoPart)};
    const String name(getName() ? getName() : u"");
    for (MAudioPartEvent* half : halves) {
        half->setFlags(getFlags() & ~uint32(kNotCopiedFlags));
        half->attachNewPart(name.text16(), getTimeDomain());
    }
    // For an event from 10 to 20 split at 14, the left half gets start 10 and length 4, the right
    // half start 14 and end 20. This comes before any content is placed, because placing depends
    // on the halves' positions.
    context->setEventStartSeconds(halves[0], a);
    context->setEventLengthSeconds(halves[0], seconds - a);
    context->setEventStartSeconds(halves[1], seconds);
    context->setEventEndSeconds(halves[1], b);

    MContext inner(context, this);
    MAccessor* accessor = node->newAccessor(MAccessor::kRead);
    std::vector<MEvent*> leftList, rightList, straddling;
    for (MEvent* event : eventsOf(accessor)) {
        const double s = inner.getEventStart(event);
        const double e = inner.getEventEnd(event);
        // The start is tested first, so a very short event at the split goes right. For a split at
        // 14, an event from 13.999995 to 16 goes right whole, one from 12 to 14.000005 goes left
        // whole, and one from 13 to 15 is split.
        if (s >= seconds - kPartSplitTolerance)
            rightList.push_back(event);
        else if (e <= seconds + kPartSplitTolerance)
            leftList.push_back(event);
        else
            straddling.push_back(event);
    }

    bool ok = true;
    std::map<MEvent*, MEvent*> leftCopies, rightCopies;
    const std::vector<MEvent*> madeLeft = copyKeepingLinks(leftList, leftCopies);
    const std::vector<MEvent*> madeRight = copyKeepingLinks(rightList, rightCopies);
    for (size_t i = 0; i < leftList.size(); ++i) {
        if (!madeLeft[i]) {
            ok = false;
            continue;
        }
        // The call stands before && ok so that it runs even after an earlier failure. Otherwise
        // the remaining copies would be neither placed nor released.
        ok = placeInHalf(context, halves[0], madeLeft[i], inner.getEventStart(leftList[i])) && ok;
    }
    for (size_t i = 0; i < rightList.size(); ++i) {
        if (!madeRight[i]) {
            ok = false;
            continue;
        }
        ok = placeInHalf(context, halves[1], madeRight[i], inner.getEventStart(rightList[i])) && ok;
    }
    for (MEvent* event : straddling) {
        MEvent* l = nullptr;
        MEvent* r = nullptr;
        if (!event->split(&inner, seconds, &l, &r)) {
            ok = false;
            continue;
        }
        MAudioEvent* audio = castToMAudioEvent(event);
        if (audio && l) {
            // Only a predecessor that went left as a whole has an entry here. A missing partner is
            // null, which is never a key, so the lookup simply finds nothing.
            auto found = leftCopies.find(audio->getPrevPartner());
            MAudioEvent* partnerCopy = found != leftCopies.end() ? castToMAudioEvent(found->second) : nullptr;
            if (MAudioEvent* half = castToMAudioEvent(l); partnerCopy && half)
                MAudioEvent::linkCrossfade(partnerCopy, half);
        }
        if (audio && r) {
            // The mirror case: the right piece takes over the link to a successor that was copied
            // whole into the right half.
            auto found = rightCopies.find(audio->getNextPartner());
            MAudioEvent* partnerCopy =
                found != rightCopies.end() ? castToMAudioEvent(found->second) : nullptr;
            if (MAudioEvent* half = castToMAudioEvent(r); partnerCopy && half)
                MAudioEvent::linkCrossfade(half, partnerCopy);
        }
        // The left piece keeps the event's own start, while the right piece begins exactly at the
        // split.
        if (l) ok = placeInHalf(context, halves[0], l, inner.getEventStart(event)) && ok;
        if (r) ok = placeInHalf(context, halves[1], r, seconds) && ok;
    }
    if (accessor) accessor->release();
    // Copies already placed belong to the halves' parts and go with them. The source event was
    // only read, so nothing has to be undone.
    if (!ok) {
        halves[0]->release();
        halves[1]->release();
        return false;
    }
    MRoot* root = getRoot();
    halves[0]->setRoot(root);
    halves[1]->setRoot(root);
    *left = halves[0];
    *right = halves[1];
    return true;
}

MEvent* MAudioPartEvent::glue(MContext* context, MEvent* other) {
    if (!context || !other) return nullptr;
    // Classes are compared by identity, so a class derived from either of the two is turned down.
    if (other->getMetaClass() == &MAudioPartEvent::metaClass) return MPartEvent::glue(context, other);
    if (other->getMetaClass() != &MAudioEvent::metaClass || !getContentNode()) return nullptr;

    const double partStart = context->getEventStart(this);
    const double partEnd = context->getEventEnd(this);
    const double audioStart = context->getEventStart(other);
    const double audioEnd = context->getEventEnd(other);
    MAudioPartEvent* result = copyEvent(kCopyPart);
    if (!result->getContentNode()) {
        result->release();
        return nullptr;
    }
    if (audioStart < partStart) {
        // The content keeps its project time: the offset goes back by what the start does.
        const double earlier = context->secondsToEventSpan(this, partStart - audioStart);
        context->setEventStartSeconds(result, audioStart);
        // With everything in seconds: a part at 10 with offset 1 plays content position 3 at 12.
        // If the audio starts at 8, the start becomes 8 and the offset 1 - 2 = -1, and position 3
        // still falls on 8 + 3 + 1 = 12.
        result->setOffset(offset - earlier);
    }
    // Set after the start, so the end holds whatever the new start did to it. A part from 10 to 14
    // glued with audio from 8 to 12 ends up from 8 to 14.
    context->setEventEndSeconds(result, std::max(partEnd, audioEnd));
    MEvent* copy = other->duplicate(0);
    // placeInHalf has released the copy when it fails, so only the result is left to release. It
    // needs the start and offset set above to find the content position.
    if (!copy || !placeInHalf(context, result, copy, audioStart)) {
        result->release();
        return nullptr;
    }
    return result;
}

bool MAudioPartEvent::snapToContent(MContext* context, double* seconds) {
    MDataNode* node = getContentNode();
    if (!context || !seconds || !node) return false;
    MContext inner(context, this);
    MAccessor* accessor = node->newAccessor(MAccessor::kRead);
    MEvent* top = nullptr;
    for (MEvent* event : eventsOf(accessor)) {
        // Both edges count as covered, so a position where two events meet can select either of
        // them.
        if (*seconds < inner.getEventStart(event) || *seconds > inner.getEventEnd(event)) continue;
        // An event replaces the current choice only when it lies above it; otherwise the earlier
        // one in the part's order stays.
        if (!top || MEvent::isEventAbove(event, top)) top = event;
    }
    // The chosen event gets the inner context, so it reads and changes the position in the same
    // project seconds. The accessor is released only after this.
    const bool snapped = top && top->snapToContent(&inner, seconds);
    if (accessor) accessor->release();
    return snapped;
}
