/*
 * Keeps a part's span and its hold on a content node, and builds new parts when one is cut or two
 * are joined. Cutting and joining work on copies: events are read from the source node through a
 * read accessor, measured in seconds by a context, duplicated, and put by placeInPart into a node
 * that belongs to the new part. When one event fails, the unfinished parts are released and the
 * caller gets no result. setContentNode changes the node reference and the user entry together,
 * and the part node walks those entries to warn recording tracks before a write.
 */
#include "sequencer/model/edit/events/mpart.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/events/meventfilter.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mlistaccessor.h"
#include "sequencer/model/project/mtrack.h"
#include "sequencer/model/project/mtrackevent.h"

#include <algorithm>
#include <cmath>
#include <vector>

MetaClass MPartEvent::metaClass("MPartEvent", nullptr, nullptr, &MEvent::metaClass, 1);
const MetaClass* MPartEvent::getMetaClass() const {
    return &MPartEvent::metaClass;
}

CMOBJECT_REGISTER(MPartNode, MListNode, 0)

namespace {

// Distances under which two positions count as the same for split and glue.
constexpr double kSplitTolerance = 1e-5;
constexpr double kGlueTolerance = 1e-6;

MPartEvent* asPart(MEvent* event) {
    return event && event->isTypeOf("MPartEvent") ? static_cast<MPartEvent*>(event) : nullptr;
}

// A new empty node of the node's own class, with its time domain and name; null when the class
// makes no data node.
MDataNode* newEmptyNodeLike(MDataNode* node) {
    // Going through the metaclass gives the same node class as the source without copying its
    // events. The caller owns the returned reference.
    const MetaClass* meta = node->getMetaClass();
    FUnknown* made = meta ? meta->createInstance() : nullptr;
    CmObject* object = made ? castToCmObject(made) : nullptr;
    if (!object || !object->isTypeOf("MDataNode")) {
        if (made) made->release();
        return nullptr;
    }
    auto* fresh = static_cast<MDataNode*>(object);
    fresh->setTimeDomain(node->getTimeDomain());
    fresh->setName(node->getName().text16());
    return fresh;
}

// The events of a node, read through a read accessor that the caller keeps while it uses them.
std::vector<MEvent*> readEvents(MAccessor* accessor) {
    std::vector<MEvent*> events;
    // A null accessor gives an empty list, so callers handle it like a node without events.
    if (!accessor) return events;
    accessor->first();
    while (MEvent* event = accessor->next()) events.push_back(event);
    return events;
}

// Places a copy at an absolute start in a part and hands it to the part's node; a copy the node
// refuses is released. False when refused.
bool placeInPart(MContext* context, MPartEvent* part, MEvent* copy, double seconds) {
    // The start is set through a context of the receiving part, so the part must already have its
    // own start and a content node. On success the node takes over the caller's reference, so the
    // caller must not release the copy in either case.
    MContext inner(context, part);
    inner.setEventStartSeconds(copy, seconds);
    if (part->getContentNode()->addEvent(copy)) return true;
    copy->release();
    return false;
}

} // namespace

MPartEvent::MPartEvent(const MPartEvent& other)
    : MEvent(other), start(other.start), length(other.length), vertical(other.vertical) {
    // contentNode is still null here, so this only adds a reference and a user entry for the copy.
    setContentNode(other.contentNode);
}

MPartEvent::~MPartEvent() {
    setContentNode(nullptr);
}

bool MPartEvent::setContentNode(MDataNode* node) {
    if (node == contentNode) return true;
    if (node) {
        // The new node is taken before the old one is let go, so it survives even if the old one
        // held the last other reference to it.
        node->addRef();
        node->addUser(this);
    }
    if (contentNode) {
        // The user entry goes before the reference, because the release may destroy the node.
        contentNode->removeUser(this);
        contentNode->release();
    }
    contentNode = node;
    return true;
}

bool MPartEvent::splitEvent(MEvent* event, MContext* context, double seconds, MEvent** left, MEvent** right) {
    const double a = context->getEventStart(event);
    const double b = context->getEventEnd(event);
    // Both bounds are exclusive, so neither piece can be empty: an event from 2 to 6 s can be cut
    // at 3.5 but not at 2 or 6. Cut at 3.5, d is 1.5, the left piece covers 2 to 3.5 and the right
    // one 3.5 to 6.
    if (!(seconds > a && seconds < b)) return false;
    const double d = seconds - a;
    MRoot* root = event->getDataNode() ? event->getDataNode()->getRoot() : nullptr;
    MEvent* l = event->duplicate(0);
    MEvent* r = event->duplicate(0);
    if (!l || !r) {
        if (l) l->release();
        if (r) r->release();
        return false;
    }
    context->setEventLengthSeconds(l, d);
    l->setRoot(root);
    // The copied snap offset was measured from the old start, which the right piece no longer has.
    r->setSnapOffset(0.0);
    context->trimEventStart(r, d);
    r->setRoot(root);
    *left = l;
    *right = r;
    return true;
}

bool MPartEvent::split(MContext* context, double seconds, MEvent** left, MEvent** right,
                       MEventFilter* filter) {
    // Cleared before any check, so a caller that ignores the result still finds null pieces.
    if (left) *left = nullptr;
    if (right) *right = nullptr;
    if (!context || !left || !right) return false;
    // Without content there is nothing to distribute, and the filter plays no part.
    if (!contentNode) return splitEvent(this, context, seconds, left, right);

    const double a = context->getEventStart(this);
    const double b = context->getEventEnd(this);
    if (!(seconds > a && seconds < b)) return false;

    MPartEvent* l = asPart(duplicate(1));
    MPartEvent* r = asPart(duplicate(1));
    MDataNode* leftNode = newEmptyNodeLike(contentNode);
    MDataNode* rightNode = newEmptyNodeLike(contentNode);
    bool ok = l && r && leftNode && rightNode;
    if (ok) {
        l->setContentNode(leftNode);
        r->setContentNode(rightNode);
        // The spans must stand before distribution, since placeInPart places each event by way of
        // its piece's context. A part from 10 to 18 s cut at 13 gives pieces from 10 to 13 and 13
        // to 18.
        context->setEventStartSeconds(l, a);
        context->setEventLengthSeconds(l, seconds - a);
        context->setEventStartSeconds(r, seconds);
        context->setEventEndSeconds(r, b);
        MContext inner(context, this);
        ok = distributeForSplit(context, &inner, seconds, l, r, filter);
    }
    // Drops only the creation references; pieces that took the nodes hold their own, and on
    // failure releasing the pieces lets the nodes go too.
    if (leftNode) leftNode->release();
    if (rightNode) rightNode->release();
    if (!ok) {
        if (l) l->release();
        if (r) r->release();
        return false;
    }
    MRoot* root = getRoot();
    l->setRoot(root);
    r->setRoot(root);
    *left = l;
    *right = r;
    return true;
}

bool MPartEvent::distributeForSplit(MContext* outer, MContext* sourceContext, double seconds,
                                    MPartEvent* left, MPartEvent* right, MEventFilter* filter) {
    // The read accessor is kept while the events go into the new nodes: adding takes the writer
    // lock of the same root on this thread, which the root lock allows to a thread that reads.
    MAccessor* accessor = contentNode->newAccessor(MAccessor::kRead);
    bool ok = true;
    for (MEvent* event : readEvents(accessor)) {
        const double s = sourceContext->getEventStart(event);
        const double e = sourceContext->getEventEnd(event);
        // With a cut at 4 s, an event starting at 3.999995 goes whole to the right, which avoids a
        // sliver on the left. It keeps its own start and is not moved to the cut.
        if (s >= seconds - kSplitTolerance) {
            MEvent* copy = event->duplicate(0);
            if (!copy) {
                ok = false;
                break;
            }
            if (!placeInPart(outer, right, copy, s)) {
                ok = false;
                break;
            }
            continue;
        }
        // With the same cut, an event from 3 to 4.000005 s stays whole on the left, while one from
        // 3 to 5 is split. If the filter rejects the latter, it falls through to the left copy
        // below and reaches past that piece's end.
        if (e > seconds + kSplitTolerance && !(filter && !filter->accepts(event))) {
            MEvent* l = nullptr;
            MEvent* r = nullptr;
            // The event's own split; a kind may give one piece only (an audio event cut inside
            // a crossfade drops the piece the crossfade partner covers).
            if (!event->split(sourceContext, seconds, &l, &r)) {
                ok = false;
                break;
            }
            // Both placements run before either result is tested, so each piece has been handed to
            // a node or released when the loop breaks off.
            const bool placedLeft = !l || placeInPart(outer, left, l, s);
            const bool placedRight = !r || placeInPart(outer, right, r, seconds);
            if (!placedLeft || !placedRight) {
                ok = false;
                break;
            }
            continue;
        }
        MEvent* copy = event->duplicate(0);
        if (!copy) {
            ok = false;
            break;
        }
        if (!placeInPart(outer, left, copy, s)) {
            ok = false;
            break;
        }
    }
    if (accessor) accessor->release();
    return ok;
}

MEvent* MPartEvent::glue(MContext* context, MEvent* other) {
    if (!context || !other || !other->isTypeOf(getClassName(), false) || !contentNode ||
        !other->getDataNode())
        return nullptr;
    auto* otherPart = static_cast<MPartEvent*>(other);
    // On equal starts this part counts as the earlier one, and so supplies the copy that becomes
    // the result.
    const bool thisFirst = context->getEventStart(this) <= context->getEventStart(otherPart);
    MPartEvent* s = thisFirst ? this : otherPart;
    MPartEvent* t = thisFirst ? otherPart : this;
    const double e = context->getEventEnd(s);
    const double d = context->getEventStart(t);
    const double f = context->getEventEnd(t);
    // A track whose connection keeps events whole glues without trimming.
    MTrackEvent* contextTrack = context->getTrack();
    MTrack* connection = contextTrack ? contextTrack->getTrack() : nullptr;
    // Trimming is the default, also when the context has no track or the track has no connection.
    const bool trimming = !(connection && connection->glueKeepsEvents());

    MPartEvent* result = asPart(s->duplicate(0));
    if (!result) return nullptr;
    // The copy shares s's node; the joined part gets a node of its own.
    auto* node = static_cast<MDataNode*>(s->contentNode->clone());
    node->setRoot(nullptr);
    result->setContentNode(node);
    // node stays usable below because result now holds a reference to it.
    node->release();
    // The joined part replaces both parts: an event it could not take would be lost.
    if (node->getEventCount() != s->contentNode->getEventCount()) {
        result->release();
        return nullptr;
    }
    // The later part may end first: spans 0 to 8 and 2 to 5 join to 0 to 8, while 0 to 4 and 3 to
    // 6 join to 0 to 6.
    context->setEventEndSeconds(result, std::max(e, f));

    MContext resultContext(context, result);
    // Collected first, since removing events while counting through the node would shift the
    // indexes.
    std::vector<MEvent*> own;
    for (int32 i = 0; i < node->getEventCount(); ++i) own.push_back(node->getEventAt(i));
    for (MEvent* event : own) {
        const double es = resultContext.getEventStart(event);
        // Events hidden behind the earlier part's end must not surface when the joined part grows.
        // With e at 4 s, an event at 3.9999995 or later is dropped, and one from 3 to 5 is cut to
        // 3 to 4 when trimming.
        if (es >= e || std::fabs(es - e) < kGlueTolerance) {
            node->removeEvent(event);
            event->release();
        } else if (trimming && resultContext.getEventEnd(event) > e) {
            resultContext.setEventEndSeconds(event, e);
        }
    }

    MContext laterContext(context, t);
    MAccessor* accessor = t->contentNode->newAccessor(MAccessor::kRead);
    bool complete = true;
    for (MEvent* event : readEvents(accessor)) {
        const double es = laterContext.getEventStart(event);
        // With d at 3 s and trimming on, an event from 2 to 4 is picked because its end lies past
        // d, then shortened to 3 to 4. Point events, and all events when trimming is off, are
        // picked by start alone.
        const bool picked = (!trimming || event->isPointEvent()) ? es >= d - kSplitTolerance
                                                                 : laterContext.getEventEnd(event) > d;
        if (!picked) continue;
        MEvent* copy = event->duplicate(0);
        if (!copy) {
            complete = false;
            break;
        }
        double at = es;
        if (trimming && !copy->isPointEvent() && es < d) {
            laterContext.setEventStartKeepEnd(copy, d);
            at = d;
        }
        // The hook runs on the later part, before the copy has joined the result's node.
        t->eventMovedByGlue(copy, result);
        if (!placeInPart(context, result, copy, at)) {
            complete = false;
            break;
        }
    }
    if (accessor) accessor->release();
    if (!complete) {
        // Releasing the result also gives up its node with the events placed so far.
        result->release();
        return nullptr;
    }
    return result;
}

void MPartEvent::eventMovedByGlue(MEvent*, MPartEvent*) {}

bool MPartEvent::storeAttributes(FAttributes& attributes) {
    if (!MEvent::storeAttributes(attributes)) return false;
    // Zero is left out, and restoreAttributes reads a missing entry as zero.
    if (vertical != 0) attributes.setInt("Vertical", vertical);
    return true;
}

bool MPartEvent::restoreAttributes(FAttributes& attributes) {
    MEvent::restoreAttributes(attributes);
    int32 value = 0;
    vertical = attributes.getInt("Vertical", value) ? value : 0;
    return true;
}

bool MPartEvent::save(CmArchive& archive) {
    // The entry exists only while the base class writes the ID attributes, and is removed even
    // when that save fails.
    setAttributeInt(kVerticalKey, vertical);
    const bool saved = MEvent::save(archive);
    removeAttribute(kVerticalKey);
    return saved && archive.getStatus() == 0;
}

bool MPartEvent::load(CmArchive& archive) {
    // A base load that fails without an archive error (no stream) is still a failure.
    const bool loaded = MEvent::load(archive);
    // Reset first, so a record without an integer entry leaves zero and not the value held before
    // the load.
    vertical = 0;
    if (const FIntIDAttribute* entry = findAttribute(kVerticalKey)) {
        if (entry->isInteger()) vertical = int32(entry->getInt());
        removeAttribute(kVerticalKey);
    }
    return loaded && archive.getStatus() == 0;
}

MPartNode::~MPartNode() = default;

MAccessor* MPartNode::newAccessor(int32 mode) {
    if (mode == MAccessor::kWrite) {
        // A track records into a part that is about to be written: it hears of it first.
        const CmLinkedList& parts = getUsers();
        for (int32 i = 0; i < parts.count(); ++i) {
            // The cast relies on the node's users being events; parts register themselves in
            // setContentNode.
            auto* user = static_cast<MEvent*>(parts.at(i));
            if (!user || !user->isPart() || !user->isRecording()) continue;
            // The track is reached upwards: the node that holds the part, then that node's primary
            // user. A recording part outside a track is passed over.
            MDataNode* holder = user->getParentNode();
            MEvent* track = holder ? holder->getPrimaryUser() : nullptr;
            if (!track || !track->isTrack()) continue;
            auto* message = new FMessage(MTrackEvent::kWriteAccessInRecord);
            track->handleMessage(message);
            message->release();
        }
    }
    return MListNode::newAccessor(mode);
}
