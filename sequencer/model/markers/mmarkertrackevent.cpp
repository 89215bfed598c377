/*
 * Answers lookups and builds the edits of a marker track over the markers in its content node.
 * Times arrive as project seconds, are converted to the node's units before they are compared or
 * stored, and are converted back on the way out. The two interface parts hold nothing but a
 * reference to the track and forward to it. Inserting, moving and renumbering run as commands so
 * that undo can take them back, and the constraint message adds ID repairs to the action that
 * caused them. Without a content node lookups find nothing, while storing and renumbering return
 * false.
 */
#include "sequencer/model/markers/mmarkertrackevent.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/commands/mmovecommand.h"
#include "sequencer/model/edit/commands/mpropertycommands.h"
#include "sequencer/model/edit/commands/msizecommand.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/events/meventfilter.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/markers/filteredmarkerlist.h"
#include "sequencer/model/markers/mmarkercommands.h"
#include "sequencer/model/markers/mmarkereditpolicy.h"
#include "sequencer/model/markers/mmarkerevent.h"
#include "sequencer/model/markers/mmarkeridcommand.h"
#include "sequencer/model/markers/mmarkeridindex.h"
#include "sequencer/model/markers/mmarkertracklookup.h"
#include "sequencer/model/markers/mmarkertrackwalk.h"
#include "sequencer/model/project/iprojectwindowhooks.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrack.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/localization/ftranslator.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <strings.h>
#include <vector>

CMOBJECT_REGISTER(MMarkerTrackEvent, MTrackEvent, 2)

namespace {

// The markers of the node in its order.
std::vector<MMarkerEvent*> markerTrackMarkers(MDataNode* node) {
    // The walk works with a visitor that says whether to stop: returning false goes on to the next
    // marker. The result is a snapshot, so a caller can work through it without depending on the
    // node's order staying as it was.
    std::vector<MMarkerEvent*> markers;
    visitMarkerTrackMarkers(node, [&](MMarkerEvent* marker) {
        markers.push_back(marker);
        return false;
    });
    return markers;
}

bool markerTrackIsOfKind(const MMarkerEvent* marker, bool cycle) {
    return cycle ? isCycleMarker(marker) : marker->isPointEvent();
}

bool registerMarkerTrackClass() {
    return MMarkerTrackEvent::registerTrackClass();
}
const OneTimeProcedure markerTrackProcedure(true, &registerMarkerTrackClass, "MMarkerTrackEvent", 50);

} // namespace

MMarkerTrackEvent::MMarkerTrackEvent() {
    setTrackFlags(kMarkerTrackFlags);
    setFlag(kMarkerTrackEventFlag, true);
}

MMarkerTrackEvent::MMarkerTrackEvent(MRoot* root, const char16* name) {
    setTrackFlags(kMarkerTrackFlags);
    setFlag(kMarkerTrackEventFlag, true);
    auto* node = new MListNode(name);
    setDataNode(node);
    // Gives up the reference that came with new; from here on the track's hold keeps the node
    // alive.
    node->release();
    // A marker track plays through nothing: its connection is of kind 2.
    setTrack(new MTrack(root, PDeviceConnection()));
    setDefaultTimeDomain(this, root);
}

MMarkerTrackEvent::MMarkerTrackEvent(const MMarkerTrackEvent& other) : MTrackEvent(other) {
    // The event copy takes every attribute entry along, the cached list of the tables too. That
    // list serves the source: the copy makes its own when asked (otherwise the copy going away
    // would detach the source's list).
    getEventObject()->removeAttribute(FilteredMarkerList::kTrackCacheKey);
}

MMarkerTrackEvent::~MMarkerTrackEvent() {
    bool hasEntry = false;
    // Looks in the cache only. Asking through getFilteredMarkerList could make a new list for a
    // track that is going away.
    if (FilteredMarkerList* list = FilteredMarkerList::findCached(this, hasEntry)) list->detach();
}

FilteredMarkerList* MMarkerTrackEvent::getFilteredMarkerList(MMarkerTrackEvent* track) {
    return FilteredMarkerList::forTrack(track);
}

CmObject* MMarkerTrackEvent::clone() const {
    return new MMarkerTrackEvent(*this);
}

FUnknown* MMarkerTrackEvent::createForRoot(FObject* target, FComponentDescription*) {
    if (!target || !target->isTypeOf("MRoot")) return nullptr;
    auto* root = static_cast<MRoot*>(target);
    // The project's track limits decide whether one more marker track may join; a refusal is
    // told to the user.
    if (!mayAddMarkerTrack(root, true)) return nullptr;
    return static_cast<FObject*>(new MMarkerTrackEvent(root, FTranslator::instance()->translate(u"Marker")));
}

bool MMarkerTrackEvent::registerTrackClass() {
    FComponentRegistry& registry = FComponentRegistry::instance();
    // An entry already present counts as success, so calling this again registers nothing twice.
    if (registry.findComponent(kTrackClassCategory, String(kTrackClassName))) return true;
    return registry.registerCompiledIn(kTrackClassCategory, kTrackClassName, 0x7FFFFFFF, &createForRoot);
}

tresult MMarkerTrackEvent::queryInterface(const TUID& iid, void** obj) {
    // The parts are members of the track and pass addRef and release on to it. The reference is
    // therefore taken on the track, and a caller that holds just a part pointer still keeps the
    // whole object alive.
    if (iid == IMarkerTrack::iid) {
        addRef();
        *obj = static_cast<IMarkerTrack*>(&trackPart);
        return kResultOk;
    }
    if (iid == IMarkerProvider::iid) {
        addRef();
        *obj = static_cast<IMarkerProvider*>(&providerPart);
        return kResultOk;
    }
    return MTrackEvent::queryInterface(iid, obj);
}

MEvent* MMarkerTrackEvent::duplicate(int32) {
    return nullptr;
}

MEventHandler* MMarkerTrackEvent::getHandler() const {
    return MarkerEditPolicy::instance();
}

bool MMarkerTrackEvent::activate() {
    return true;
}

bool MMarkerTrackEvent::deactivate() {
    return true;
}

void MMarkerTrackEvent::notify(CmObject* sender, int32 message) {
    if (sender && sender == getDataNode()) notifyChanged(message);
    MTrackEvent::notify(sender, message);
}

bool MMarkerTrackEvent::load(CmArchive& archive) {
    if (!MTrackEvent::load(archive)) return false;
    // Markers of the older zero-length class do not survive a binary load: up to two go.
    if (MDataNode* node = getDataNode()) {
        int32 dropped = 0;
        // The index stays put after a removal because the following event slides into the gap:
        // with two such markers at 2 and 3, removing the one at 2 brings the other to 2. If the
        // node refuses a removal the index moves on, so the loop still ends.
        for (int32 index = 0; index < node->getEventCount() && dropped < 2;) {
            MEvent* event = node->getEventAt(index);
            // A removal hands the node's reference over to the caller.
            if (event && event->isA("MCycleEvent") && node->removeEvent(event)) {
                event->release();
                ++dropped;
                continue;
            }
            ++index;
        }
    }
    return archive.checkStream() == 0;
}

// strcasecmp must not be given a null pointer, hence the test before it.
bool MMarkerTrackEvent::hasKindName(const char8* kind) const {
    return kind && strcasecmp(kind, kKindName) == 0;
}

// --- IDs ---

int32 MMarkerTrackEvent::nextFreeId(bool cycle) const {
    MDataNode* node = getDataNode();
    // The count takes in the events of both kinds. For one kind that makes the candidate range
    // larger than needed, which does no harm because the search below starts at 1.
    const int32 count = node ? node->getEventCount() : 0;
    // IDs 1..n+1 are the candidates: one of them is always free.
    std::vector<bool> used(size_t(count) + 1, false);
    for (MMarkerEvent* marker : markerTrackMarkers(node)) {
        if (!markerTrackIsOfKind(marker, cycle)) continue;
        const int32 id = marker->getID();
        // IDs outside the candidates, zero and negative ones included, cannot be the answer and
        // are ignored; duplicates mark the same slot twice. With three markers holding 1, 2 and 5
        // there are four slots, 5 falls outside them, and the result is 3.
        if (id >= 1 && id <= count + 1) used[size_t(id - 1)] = true;
    }
    for (size_t index = 0; index < used.size(); ++index)
        if (!used[index]) return int32(index + 1);
    return count + 1;
}

int32 MMarkerTrackEvent::nextPositionMarkerId() const {
    return nextFreeId(false);
}

int32 MMarkerTrackEvent::nextCycleMarkerId() const {
    return nextFreeId(true);
}

MMarkerEvent* MMarkerTrackEvent::findPositionMarker(int32 id) const {
    // Returning true ends the walk and makes that marker the result, so with duplicate IDs the
    // earlier one in the node wins. MMarkerIdIndex has to give the same answer, so a change to
    // this test must be made there too.
    return visitMarkerTrackMarkers(getDataNode(), [id](MMarkerEvent* marker) {
        return marker->getID() == id && marker->isPointEvent();
    });
}

MMarkerEvent* MMarkerTrackEvent::findCycleMarker(int32 id) const {
    return visitMarkerTrackMarkers(
        getDataNode(), [id](MMarkerEvent* marker) { return marker->getID() == id && isCycleMarker(marker); });
}

bool MMarkerTrackEvent::isPositionIdFree(int32 id) const {
    return findPositionMarker(id) == nullptr;
}

bool MMarkerTrackEvent::isCycleIdFree(int32 id) const {
    return findCycleMarker(id) == nullptr;
}

bool MMarkerTrackEvent::isIdUnique(MMarkerEvent* marker) const {
    if (!marker) return true;
    const char8* className = marker->getClassName();
    const int32 id = marker->getID();
    // The walk looks for a counterexample, so finding none means unique. The marker itself is
    // passed over, since it may already be in this node and would otherwise clash with itself.
    return !visitMarkerTrackMarkers(getDataNode(), [&](MMarkerEvent* other) {
        return other != marker && other->getID() == id && other->isA(className);
    });
}

bool MMarkerTrackEvent::reassignIds(int32 kind, const char16* title) {
    MDataNode* node = getDataNode();
    if (!node) return false;
    std::vector<MMarkerEvent*> sorted;
    for (MMarkerEvent* marker : markerTrackMarkers(node))
        if (kind == kCycleKind ? isCycleMarker(marker) : !isCycleMarker(marker)) sorted.push_back(marker);
    // Equal starts keep the node's order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const MMarkerEvent* a, const MMarkerEvent* b) {
        return a->getStart() < b->getStart();
    });
    // Nothing to renumber is a success, and no empty step goes into the undo history.
    if (sorted.empty()) return true;
    // The commands find the holders of their new IDs through one index instead of a walk each;
    // it serves the first run only, later runs swap with the partners of that run.
    auto index = std::make_shared<MMarkerIdIndex>(this, kind == kCycleKind);
    auto* macro = new MMacroCommand;
    // Each command puts one marker right by swapping, and later commands do not disturb it. With
    // IDs 3, 1, 2 in time order, the first command gives 1, 3, 2, the second 1, 2, 3, and the
    // third finds its marker already holding 3.
    for (size_t position = 0; position < sorted.size(); ++position) {
        auto* command = new MMarkerIdCommand(sorted[position], this, int32(position + 1), nullptr);
        command->setIdIndex(index);
        macro->add(command);
    }
    const bool done = MCommand::perform(macro, FTranslator::instance()->translate(title), getRoot());
    // The commands share ownership of the index, so it can live on with them after this method
    // returns. It is closed whether or not the edit succeeded, which keeps later searches from
    // relying on its entries.
    index->close();
    macro->release();
    // Sent even when the edit failed, so dependents of the node refresh in both cases.
    node->notifyChanged(1);
    return done;
}

bool MMarkerTrackEvent::reassignPositionMarkerIds() {
    return reassignIds(kPositionKind, kReassignPositionIdsTitle);
}

bool MMarkerTrackEvent::reassignCycleMarkerIds() {
    return reassignIds(kCycleKind, kReassignCycleIdsTitle);
}

// --- locating and storing ---

double MMarkerTrackEvent::secondsToTrack(double seconds) const {
    MDataNode* node = getDataNode();
    // Without a node there are no units to convert to, and the value passes through unchanged;
    // trackToSeconds does the same.
    return node ? TTimeDomain::convert(gSecondsDomain, node->getTimeDomain(), seconds) : seconds;
}

double MMarkerTrackEvent::trackToSeconds(double units) const {
    MDataNode* node = getDataNode();
    return node ? TTimeDomain::convert(node->getTimeDomain(), gSecondsDomain, units) : units;
}

int32 MMarkerTrackEvent::countPositionMarkers() const {
    int32 count = 0;
    for (MMarkerEvent* marker : markerTrackMarkers(getDataNode()))
        if (marker->isPointEvent()) ++count;
    return count;
}

int32 MMarkerTrackEvent::countCycleMarkers() const {
    int32 count = 0;
    for (MMarkerEvent* marker : markerTrackMarkers(getDataNode()))
        if (isCycleMarker(marker)) ++count;
    return count;
}

bool MMarkerTrackEvent::storePositionMarker(double seconds, int32 id) {
    MDataNode* node = getDataNode();
    if (!node || !std::isfinite(seconds)) return false;
    const double units = secondsToTrack(seconds);
    // A negative ID asks for a new marker with the next free number. Otherwise the ID decides: if
    // a position marker holds 4, storing 4 moves that marker, and if none does, a new one is made
    // with ID 4. Zero is taken as an ordinary ID.
    MMarkerEvent* existing = id < 0 ? nullptr : findPositionMarker(id);
    if (!existing) {
        auto* marker = new MMarkerEvent;
        // ID and start are set before the marker enters the node, so the insertion is the single
        // step to undo.
        marker->setIDDirect(id < 0 ? nextPositionMarkerId() : id);
        marker->setStart(units);
        const bool done = insertSubEvent(marker, FTranslator::instance()->translate(kInsertMarkerTitle));
        marker->release();
        return done;
    }
    // The node and the priority are passed on as they are, so the start is what the move changes.
    auto* command = new MMoveInsideCommand(existing, node, units, existing->getPriority());
    const bool done =
        MCommand::perform(command, FTranslator::instance()->translate(kMoveEventsTitle), getRoot());
    command->release();
    return done;
}

bool MMarkerTrackEvent::insertCycleMarker(double rangeStart, double rangeEnd, int32 id) {
    MDataNode* node = getDataNode();
    // The finite tests are not covered by the order test: a comparison with NaN is false, so a NaN
    // end would get past rangeEnd <= rangeStart.
    if (!node || !std::isfinite(rangeStart) || !std::isfinite(rangeEnd) || rangeEnd <= rangeStart)
        return false;
    // Both ends are converted before the length is taken, because a length in seconds need not
    // convert by a fixed factor; it can depend on where the range lies.
    const double startUnits = secondsToTrack(rangeStart);
    const double endUnits = secondsToTrack(rangeEnd);
    // Unlike storePositionMarker, this makes a new marker without first looking for one that holds
    // the ID.
    auto* marker = new MRangeMarkerEvent;
    marker->setIDDirect(id < 0 ? nextCycleMarkerId() : id);
    marker->setStart(startUnits);
    marker->setLength(endUnits - startUnits);
    const bool done = insertSubEvent(marker, FTranslator::instance()->translate(kInsertMarkerTitle));
    marker->release();
    return done;
}

bool MMarkerTrackEvent::getPositionMarkerTime(int32 id, double& seconds) const {
    MMarkerEvent* marker = findPositionMarker(id);
    // On failure the caller's value stays untouched; getCycleMarkerRange and
    // findAdjacentMarkerPosition keep to the same rule.
    if (!marker) return false;
    seconds = trackToSeconds(marker->getStart());
    return true;
}

bool MMarkerTrackEvent::getCycleMarkerRange(int32 id, double& rangeStart, double& rangeEnd) const {
    MMarkerEvent* marker = findCycleMarker(id);
    if (!marker) return false;
    rangeStart = trackToSeconds(marker->getStart());
    rangeEnd = trackToSeconds(marker->getStart() + marker->getLength());
    return true;
}

bool MMarkerTrackEvent::findAdjacentMarkerPosition(int32 backwards, double& seconds) const {
    // The argument is both input and output: the place to search from, then the place found.
    const double current = secondsToTrack(seconds);
    bool found = false;
    double best = 0.0;
    auto consider = [&](double point) {
        // Conversion to and from seconds can leave a tiny difference. Without the tolerance a jump
        // could find the marker it already stands on, and repeated jumps would not get past it.
        if (!std::isfinite(point) || std::fabs(point - current) < kAdjacentTolerance) return;
        if (backwards ? point >= current : point <= current) return;
        // Keeps the nearest point on the wanted side, whatever order the markers come in. With a
        // position marker at 2, another at 5 and a cycle marker from 4 to 8, going forwards from 5
        // gives 8, the end of the cycle marker, and going backwards gives 4.
        if (!found || (backwards ? point > best : point < best)) {
            best = point;
            found = true;
        }
    };
    for (MMarkerEvent* marker : markerTrackMarkers(getDataNode())) {
        consider(marker->getStart());
        if (!marker->isPointEvent()) consider(marker->getStart() + marker->getLength());
    }
    if (!found) return false;
    seconds = trackToSeconds(best);
    return true;
}

MMarkerEvent* MMarkerTrackEvent::findCycleMarkerByRange(double rangeStart, double rangeEnd) const {
    const double startUnits = secondsToTrack(rangeStart);
    const double lengthUnits = secondsToTrack(rangeEnd) - startUnits;
    for (MMarkerEvent* marker : markerTrackMarkers(getDataNode())) {
        if (!isCycleMarker(marker)) continue;
        // Start and length are compared, not start and end. Each may be off by kRangeTolerance, so
        // the end can differ by up to twice that, 2e-5. The first match in node order is returned.
        if (std::fabs(marker->getStart() - startUnits) <= kRangeTolerance &&
            std::fabs(marker->getLength() - lengthUnits) <= kRangeTolerance)
            return marker;
    }
    return nullptr;
}

void MMarkerTrackEvent::showMarkerPanel() {
    MRoot* root = getRoot();
    if (!root) return;
    if (root->getMarkerTrack() != this) root->setMarkerTrack(this);
}

IEventObject* MMarkerTrackEvent::MarkerTrackPart::findCycleMarkerByRange(double rangeStart, double rangeEnd) {
    MMarkerEvent* marker = track.findCycleMarkerByRange(rangeStart, rangeEnd);
    return marker ? marker->getEventObject() : nullptr;
}

// --- the transport's view ---

bool MMarkerTrackEvent::MarkerProviderPart::findMarker(double& seconds, int32 direction) {
    // Any direction other than kPrevious searches forwards.
    return track.findAdjacentMarkerPosition(direction == kPrevious ? 1 : 0, seconds);
}

bool MMarkerTrackEvent::MarkerProviderPart::hasPositionMarker(int32 id) {
    double seconds = 0.0;
    return track.getPositionMarkerTime(id, seconds);
}

bool MMarkerTrackEvent::MarkerProviderPart::getMarkerPosition(int32 id, double& seconds) {
    return track.getPositionMarkerTime(id, seconds);
}

int32 MMarkerTrackEvent::MarkerProviderPart::countCycleMarkers(int32 id) {
    int32 count = 0;
    // Counts the cycle markers that share this one ID, so a result above 1 reveals duplicates. The
    // track's own countCycleMarkers takes no ID and counts the whole kind.
    for (MMarkerEvent* marker : markerTrackMarkers(track.getDataNode()))
        if (isCycleMarker(marker) && marker->getID() == id) ++count;
    return count;
}

bool MMarkerTrackEvent::MarkerProviderPart::getCycleMarkerRange(int32 id, double& left, double& right) {
    return track.getCycleMarkerRange(id, left, right);
}

bool MMarkerTrackEvent::MarkerProviderPart::addPositionMarker(double seconds, int32 id) {
    return track.storePositionMarker(seconds, id);
}

bool MMarkerTrackEvent::MarkerProviderPart::addCycleMarker(double left, double right, int32 id) {
    return track.insertCycleMarker(left, right, id);
}

void MMarkerTrackEvent::MarkerProviderPart::openMarkerWindow() {
    track.showMarkerPanel();
}

int32 MMarkerTrackEvent::MarkerProviderPart::countMarkers() {
    MDataNode* node = track.getDataNode();
    return node ? node->getEventCount() : 0;
}

bool MMarkerTrackEvent::MarkerProviderPart::getMarker(int32 index, Entry& out) {
    MDataNode* node = track.getDataNode();
    // The index runs over the node's events, the same range that countMarkers reports. An event
    // that is no marker also gives false, so a caller listing the markers should skip that index
    // and not take it for the end.
    if (!node || index < 0 || index >= node->getEventCount()) return false;
    MMarkerEvent* marker = castToMarker(node->getEventAt(index));
    if (!marker) return false;
    const bool cycle = isCycleMarker(marker);
    out.kind = cycle ? MRangeMarkerEvent::kRangeKindName : MMarkerEvent::kKindName;
    out.name = marker->getName();
    out.id = marker->getID();
    out.start = track.trackToSeconds(marker->getStart());
    // A marker that is not a cycle marker reports its start as its end, a range of length zero.
    out.end = cycle ? track.trackToSeconds(marker->getStart() + marker->getLength()) : out.start;
    return true;
}

// --- constraints ---

int32 MMarkerTrackEvent::handleMessage(FMessage* message) {
    if (!message || !message->isMessage(kTestConstraints)) return MTrackEvent::handleMessage(message);
    // The base class handles the message first, and its result is dropped: the answer to a
    // constraint test is 1 whatever it returned.
    MTrackEvent::handleMessage(message);
    activateInsertedMarkerTrack(this, message);
    repairMovedMarkers(message);
    return 1;
}

void MMarkerTrackEvent::repairMovedMarkers(FMessage* message) {
    CmObject* object = message->getObject(GAction::kActionAttribute);
    if (!object || !object->isTypeOf("GAction")) return;
    auto* action = static_cast<GAction*>(object);
    MDataNode* node = getDataNode();
    if (!node) return;
    CmArray moves(0, 8);
    // The collected moves belong to the action; the array must not release them when it goes out
    // of scope.
    moves.ownership = CmContainer::kNotOwning;
    // The moves are gathered completely before the first repair, because the loop below adds
    // targets to the same action.
    const int32 targets = action->countTargets();
    for (int32 index = 0; index < targets; ++index)
        if (MCommand* command = castToMCommand(action->getTarget(index)))
            command->collectCommands("MMoveCommand", &moves);
    for (int32 index = 0; index < moves.count(); ++index) {
        auto* move = static_cast<MMoveCommand*>(moves.at(index));
        MMarkerEvent* marker = castToMarker(move->getEvent());
        // The action may hold moves of other events or of markers that are now elsewhere; what
        // counts is where the marker is at this moment.
        if (!marker || marker->getParentNode() != node) continue;
        // Takes the end of the move that is not this node, so it does not matter which way round
        // the command holds its two nodes. A move within this node yields the node itself and is
        // skipped, since it brings no new ID in.
        MDataNode* other = move->getSourceNode() == node ? move->getDestinationNode() : move->getSourceNode();
        if (!other || other == node) continue;
        // Each repair is carried out before the next marker is tested, so the later tests see the
        // IDs just given. If the track holds 1 and 2 and two position markers arrive, both with ID
        // 1, the first gets 3 and the second 4.
        if (isIdUnique(marker)) continue;
        const int32 free = marker->isPointEvent() ? nextPositionMarkerId() : nextCycleMarkerId();
        // Null when the other node's primary user is no marker track; the command then has no
        // second track.
        MMarkerTrackEvent* sourceTrack = castToMarkerTrack(other->getPrimaryUser());
        auto* command = new MMarkerIdCommand(marker, this, free, sourceTrack);
        // Only a command that ran joins the action, so that undoing the move takes the new ID back
        // with it.
        if (MCommand::execute(command)) action->addTarget(command->getInterface(), true);
        command->release();
    }
}

// --- time domain ---

bool MMarkerTrackEvent::changeTimeDomain(MContext* context, MMacroCommand* sink, const TTimeDomain& domain,
                                         CmContainer* visited) {
    MDataNode* node = getDataNode();
    if (!node || node->getTimeDomain().isSameAs(domain)) return true;
    // The change is expressed purely as commands, so without a place to put them it cannot be
    // made. A node already in the domain has returned true above, with or without a sink.
    if (!sink) return false;
    auto* before = context ? new MContext(context, this) : new MContext(this, node);
    // The two contexts differ in their time domain alone, so a value taken through seconds from
    // one to the other keeps its absolute time.
    auto* after = new MContext(*before);
    after->setTimeDomain(domain);
    if (visited && !visited->containsIdentical(node)) {
        // Only an owning collector takes over a reference; a sharing one takes its own and one
        // that owns nothing leaves the count alone.
        if (visited->getOwnership() == CmContainer::kOwning) node->addRef();
        visited->add(node);
    }
    for (MMarkerEvent* marker : markerTrackMarkers(node)) {
        const double startSeconds = before->getEventStart(marker);
        const double newStart = after->secondsToLocal(startSeconds);
        auto* size = new MSizeCommand(marker, node, newStart, marker->getLength(), marker->getOffset());
        // The mask picks which values the size command applies. For a point marker that is the
        // start alone, and the length passed to the constructor has no effect.
        uint16 mask = MSizeCommand::SizeStart;
        if (!marker->isPointEvent()) {
            const double endSeconds = before->getEventEnd(marker);
            // The end is converted by itself, and the length follows from it. Suppose the new
            // domain runs at 2 units a second up to second 4 and at 1 unit after that: a marker
            // from 2 s to 6 s then starts at 4 and ends at 10, so its length is 6. Converting the
            // 4 s length as if it began at zero would give 8.
            size->setLengthValue(after->secondsToLocal(endSeconds) - newStart);
            mask |= MSizeCommand::SizeLength;
        }
        size->setMask(mask);
        sink->add(size);
    }
    // Added after the marker commands, and for an empty node too, so that the domain changes even
    // where there is no marker to move.
    sink->add(new MNodeDomainCommand(node, domain));
    // The commands carry finished numbers and were not given the contexts, so both can go before
    // the macro is run.
    before->release();
    after->release();
    return true;
}

MMarkerTrackEvent* castToMarkerTrack(MEvent* event) {
    return event && event->isTypeOf("MMarkerTrackEvent") ? static_cast<MMarkerTrackEvent*>(event) : nullptr;
}
