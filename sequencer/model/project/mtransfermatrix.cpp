/*
 * Holds material in transit: transfer tracks, virtual groups, media entries and a time range kept
 * in quarter notes, seconds and bars side by side. The track and group lists own what is appended
 * to them, media entries are deleted with the matrix, and other objects can be kept alive by a
 * counted reference. Conversions between the units go through the context, and bars are derived
 * from quarter notes. A matrix can be split into a linear and a musical half, which moves its
 * tracks out but copies its range and groups. An insert position can be shifted so that the snap
 * point of an event, not its start, lands there.
 */
#include "sequencer/model/project/mtransfermatrix.h"

#include "sequencer/base/containers/cmidlinkedlist.h"
#include "sequencer/base/containers/cmilinkedlist.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/events/mvirtualgroupevent.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/project/mtransfertrack.h"
#include "sequencer/model/time/conversion/ttimedomain.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The context must not be null here; the callers test it first.
double transferQuarterNotesOf(double seconds, MContext* context) {
    return context->secondsToTicks(seconds) / TTimeDomain::getTicksPerQuarter();
}

double transferSecondsOf(double quarterNotes, MContext* context) {
    return context->ticksToSeconds(quarterNotes * TTimeDomain::getTicksPerQuarter());
}

// Takes the top-level entries out of list (none released) and hands each to the linear or the
// musical list; a folder is split into copies of its fields, made on the first child of each
// kind, and released emptied.
void transferSplitList(CmILinkedList& list, CmILinkedList& linear, CmILinkedList& musical) {
    // removeFirst hands the entry's reference to this loop, so each branch has to append the entry
    // to a list or release it.
    while (CmILink* link = list.removeFirst()) {
        MTransferTrack* track = castToMTransferTrack(link);
        if (!track) {
            link->release();
            continue;
        }
        MTransferFolder* folder = castToMTransferFolder(track);
        // Only musical ticks count as musical; a track in any other time domain goes to the linear
        // list.
        if (!folder) {
            (track->getTimeDomain().type != TTimeDomain::kMusicalTicks ? linear : musical).append(track);
            continue;
        }
        CmILinkedList linearChildren;
        CmILinkedList musicalChildren;
        linearChildren.setOwnership(CmContainer::kOwning);
        musicalChildren.setOwnership(CmContainer::kOwning);
        // The children are split first, so nested folders arrive here already separated. A folder
        // holding linear a, musical b and linear c becomes a linear folder with a and c and a
        // musical folder with b.
        transferSplitList(folder->getChildren(), linearChildren, musicalChildren);
        struct Half {
            CmILinkedList& children;
            CmILinkedList& out;
        } halves[] = {{linearChildren, linear}, {musicalChildren, musical}};
        for (Half& half : halves) {
            MTransferFolder* copy = nullptr;
            while (CmILink* child = half.children.removeFirst()) {
                auto* childTrack = static_cast<MTransferTrack*>(child);
                if (!copy) {
                    copy = static_cast<MTransferFolder*>(folder->copyFields());
                    // The copy takes the time domain of its first child, which makes the folder's
                    // domain agree with the half it is put in.
                    copy->setTimeDomain(childTrack->getTimeDomain());
                }
                copy->addChild(childTrack);
            }
            // A half without children makes no copy, so a folder that was empty from the start
            // appears in neither list.
            if (copy) half.out.append(copy);
        }
        folder->release();
    }
}

} // namespace

// Collapses the range to a single point, start equal to end. Without a context just the quarter
// notes change, and seconds and bars keep their former values.
void MTransferTimeRange::setQuarterNotes(double value, MContext* context) {
    quarterNotes.set(value, value);
    if (!context) return;
    const double at = transferSecondsOf(value, context);
    seconds.set(at, at);
    const double bar = MTransferMatrix::signaturePosition(value, context);
    bars.set(bar, bar);
}

void MTransferTimeRange::setSeconds(double value, MContext* context) {
    seconds.set(value, value);
    if (!context) return;
    // Quarter notes are worked out first because the bar position is derived from them, not from
    // the seconds.
    const double q = transferQuarterNotesOf(value, context);
    quarterNotes.set(q, q);
    const double bar = MTransferMatrix::signaturePosition(q, context);
    bars.set(bar, bar);
}

MediaMapEntry::MediaMapEntry(CmObject* value, double position, int32 index)
    : position(position), index(index) {
    setMedium(value);
}

MediaMapEntry::~MediaMapEntry() {
    setMedium(nullptr);
}

void MediaMapEntry::setMedium(CmObject* value) {
    if (value == medium) return;
    // The new medium is counted before the old one is released, since that release may drop the
    // last reference to something that holds the new one.
    if (value) value->addRef();
    if (medium) medium->release();
    medium = value;
}

MTransferMatrix::MTransferMatrix() : tracks(new CmILinkedList), groups(new CmIDLinkedList) {
    tracks->setOwnership(CmContainer::kOwning);
    groups->setOwnership(CmContainer::kOwning);
}

MTransferMatrix::~MTransferMatrix() {
    // Entries are plain objects and are deleted, which releases their media; kept objects are
    // counted and get back the reference keepObject took.
    for (MediaMapEntry* item : items) delete item;
    for (CmObject* object : kept) object->release();
    tracks->release();
    groups->release();
}

// On true the matrix owns the item and deletes it later. A duplicate is refused because it would
// be deleted twice; on false the item stays with the caller.
bool MTransferMatrix::addItem(MediaMapEntry* item) {
    if (!item || indexOfItem(item) >= 0) return false;
    items.push_back(item);
    return true;
}

bool MTransferMatrix::insertItemAfter(MediaMapEntry* item, const MediaMapEntry* after) {
    if (!item || indexOfItem(item) >= 0) return false;
    // A null or unknown after gives -1 and the item goes to the end. With items [a, b] and after
    // a, the index is 0 and the item lands at 1, giving [a, x, b].
    int32 at = after ? indexOfItem(after) : -1;
    if (at < 0)
        items.push_back(item);
    else
        items.insert(items.begin() + at + 1, item);
    return true;
}

// Deletes the item as well as taking it out, so the caller's pointer is dead after true.
bool MTransferMatrix::removeItem(MediaMapEntry* item) {
    int32 at = indexOfItem(item);
    if (at < 0) return false;
    items.erase(items.begin() + at);
    delete item;
    return true;
}

MediaMapEntry* MTransferMatrix::getItem(int32 index) const {
    return index >= 0 && index < countItems() ? items[size_t(index)] : nullptr;
}

int32 MTransferMatrix::indexOfItem(const MediaMapEntry* item) const {
    if (!item) return -1;
    auto found = std::find(items.begin(), items.end(), item);
    return found == items.end() ? -1 : int32(found - items.begin());
}

bool MTransferMatrix::addTrack(MTransferTrack* track) {
    // A track is itself the link of its list and can be in one list at a time, so one that is
    // already held is refused.
    if (!track || track->getList()) return false;
    return tracks->append(track);
}

int32 MTransferMatrix::countTracks() const {
    return tracks->count();
}

// Looks at the top level only, not inside folders. A null class name matches the first track, even
// one without a source class name.
MTransferTrack* MTransferMatrix::findTrack(const char8* className) const {
    for (CmILink* link = tracks->getHead(); link; link = link->getNext()) {
        MTransferTrack* track = castToMTransferTrack(link);
        if (!track) continue;
        if (!className) return track;
        const char8* name = track->getSourceClassName();
        if (name && std::strcmp(name, className) == 0) return track;
    }
    return nullptr;
}

int32 MTransferMatrix::getFirstSourceIndex() const {
    MTransferTrack* first = findTrack(nullptr);
    return first ? first->getSourceIndex() : -1;
}

namespace {

// Flattens the tree depth first: a folder's tracks take the folder's place in the order, and the
// folder itself is not added.
void transferCollectFrom(const CmILinkedList& list, CmContainer& out) {
    for (CmILink* link = list.getHead(); link; link = link->getNext()) {
        if (MTransferFolder* folder = castToMTransferFolder(link))
            transferCollectFrom(folder->getChildren(), out);
        else if (castToMTransferTrack(link))
            out.add(link);
    }
}

} // namespace

bool MTransferMatrix::collectTracks(CmContainer& out) const {
    transferCollectFrom(*tracks, out);
    // Tells whether out holds anything now, entries from before the call included.
    return out.count() > 0;
}

MVirtualGroupEvent* MTransferMatrix::addVirtualGroup(const char16* name) {
    auto* group = new MVirtualGroupEvent(name);
    // The list takes over the reference from new, so the returned pointer is borrowed and stays
    // valid while the matrix holds the group.
    groups->append(group);
    return group;
}

MVirtualGroupEvent* MTransferMatrix::findVirtualGroupOf(const MEvent* event) const {
    if (!event) return nullptr;
    for (CmIDLink* link = groups->getHead(); link; link = link->getNext()) {
        if (!link->isTypeOf("MVirtualGroupEvent")) continue;
        auto* group = static_cast<MVirtualGroupEvent*>(link);
        if (group->getGroup() && group->getGroup()->contains(event)) return group;
    }
    return nullptr;
}

double MTransferMatrix::signaturePosition(double quarterNotes, MContext* context) {
    if (!context || !context->getRoot()) return 0.0;
    // Bars are looked up at the nearest whole quarter note, halves going away from zero: 3.6 is
    // looked up at 4 and 2.5 at 3.
    const double whole = std::round(quarterNotes);
    return double(context->ticksToBars(whole * TTimeDomain::getTicksPerQuarter()));
}

void MTransferMatrix::setRangeSeconds(double start, double end, MContext* context) {
    rangeSeconds.set(start, end);
    // Unlike the setters of a single point, this one clears the other two units without a context,
    // so the three cannot describe different ranges.
    if (!context) {
        rangeQuarterNotes.set(0.0, 0.0);
        rangeBars.set(0.0, 0.0);
        return;
    }
    const double a = transferQuarterNotesOf(start, context);
    const double b = transferQuarterNotesOf(end, context);
    rangeQuarterNotes.set(a, b);
    rangeBars.set(signaturePosition(a, context), signaturePosition(b, context));
}

MTransferTimeRange MTransferMatrix::getTimeFrame() const {
    MTransferTimeRange frame;
    frame.quarterNotes = rangeQuarterNotes;
    frame.seconds = rangeSeconds;
    frame.bars = rangeBars;
    return frame;
}

bool MTransferMatrix::keepObject(CmObject* object) {
    if (!object) return false;
    // Each call adds a reference and an entry, so an object kept twice is released twice.
    object->addRef();
    kept.push_back(object);
    return true;
}

bool MTransferMatrix::splitByTimeDomain(MTransferMatrix* first, MTransferMatrix* second) {
    // The three matrices must differ: the split drains this track list while appending to the
    // others, and appending to the list being drained would not end.
    if (!first || !second || first == this || second == this || first == second) return false;
    for (MTransferMatrix* half : {first, second}) {
        half->rangeQuarterNotes = rangeQuarterNotes;
        half->rangeSeconds = rangeSeconds;
        half->rangeBars = rangeBars;
        // Each group event's own copy sharing its group, of the group event's own kind.
        collectVirtualGroupCopies(*half->groups, *groups);
    }
    // Moves the tracks, so this matrix has none afterwards; its media entries and kept objects
    // stay with it.
    transferSplitList(*tracks, *first->tracks, *second->tracks);
    return true;
}

void MTransferMatrix::adjustInsertPosition(MTransferTimeRange& position, MContext* context) const {
    for (CmILink* link = tracks->getHead(); link; link = link->getNext()) {
        MTransferTrack* track = castToMTransferTrack(link);
        MEvent* event = track ? track->getFirstEvent() : nullptr;
        if (!event) continue;
        const double snap = event->getSnapOffset();
        // The search goes on past tracks whose first event has no snap offset; the first one that
        // has an offset decides the shift for the whole transfer.
        if (snap == 0.0) continue;
        const TTimeDomain& domain = track->getTimeDomain();
        MDataNode* node = event->getDataNode();
        // The snap offset is subtracted in the domain of the event's content, which may differ
        // from the track's; an event without a content node uses the track's domain.
        const TTimeDomain& eventDomain = node ? node->getTimeDomain() : domain;
        const bool ticks = domain.type == TTimeDomain::kMusicalTicks;
        // The position in the track's units: ticks of its quarter notes, else its seconds.
        const double at = ticks ? position.quarterNotes.start * TTimeDomain::getTicksPerQuarter()
                                : TTimeDomain::convert(gSecondsDomain, domain, position.seconds.start);
        const double start = event->getStart();
        // The event's start is added before the conversion and taken off after it, so the offset
        // is measured where the event will lie, which matters when the tempo varies. With both
        // domains in ticks, 480 to a quarter note, a position of 4, start 100 and snap 240: x is
        // 2020, y is 1780 and r is 1680, so the position becomes 3.5.
        const double x = TTimeDomain::convert(domain, eventDomain, start + at);
        const double y = TTimeDomain::convert(eventDomain, domain, x - snap);
        const double r = y - start;
        if (ticks)
            position.setQuarterNotes(r / TTimeDomain::getTicksPerQuarter(), context);
        else
            position.setSeconds(TTimeDomain::convert(domain, gSecondsDomain, r), context);
        // One shift is enough: a second track would start from the position already moved and
        // shift it again.
        return;
    }
}
