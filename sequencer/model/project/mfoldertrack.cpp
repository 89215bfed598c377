/*
 * Runs a track whose content is a list of child tracks. Requests such as messages, removal tests
 * and routing state are passed to the children through the same virtual calls, so a nested folder
 * passes them further down by itself. The expanded and edit-group switches are track flags, the
 * solo bits belong to the solo participant part, and the link to the data track is an entry of the
 * attribute list. Saving and loading borrow that same list for three short-lived entries, which
 * have to be gone again afterwards. Taking part in soloing begins with activate and ends with
 * deactivate, or at the latest with the destructor.
 */
#include "sequencer/model/project/mfoldertrack.h"

#include "sequencer/base/containers/tarray.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/mixer/studio/psolomanager.h"
#include "sequencer/model/edit/events/meventfilter.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/project/iprojectwindowhooks.h"
#include "sequencer/model/project/mfolderhandler.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrack.h"
#include "sequencer/model/project/mtracklist.h"
#include "sequencer/model/project/mtrackwalk.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/win/edition/editionstore.h"

#include <cstdio>
#include <memory>
#include <strings.h>
#include <vector>

CMOBJECT_REGISTER(MFolderTrack, MTrackEvent, 1)

namespace {

// The change a folder announces to its views.
constexpr int32 kFolderChanged = 1;

// The type is tested before the cast, so null or an object of another kind gives null and callers
// can pass whatever a link or a node's user happens to be.
MTrackEvent* folderTrackEventOf(CmObject* object) {
    return object && object->isTypeOf("MTrackEvent") ? static_cast<MTrackEvent*>(object) : nullptr;
}

// The events of a child track's own content node in order.
std::vector<MEvent*> folderOwnEvents(MTrackEvent* track) {
    return nodeEntriesOf(track ? track->getDataNode() : nullptr);
}

// An integer entry of the attribute list; anything else counts as missing.
bool folderStoredInt(const MEvent& event, int32 id, int64& value) {
    const FIntIDAttribute* entry = event.findAttribute(id);
    if (!entry || entry->getKind() != FAttributeValue::kInteger) return false;
    value = entry->getInt();
    return true;
}

// The solo bits a folder keeps: the transient mute bit is never stored or restored.
uint32 folderStorableSolo(uint32 flags) {
    // Applied on writing and on reading alike, so bits outside kAllFlags in a stored value never
    // reach the participant.
    return flags & PSoloClient::kAllFlags & ~uint32(PSoloClient::kMuted);
}

// Matches an event that is the sought object or shows it as its content node.
class FolderSoughtFilter : public MEventFilter {
public:
    explicit FolderSoughtFilter(CmObject* sought) : sought(sought) {}
    bool accepts(MEvent* event) override {
        // The node is converted to CmObject before the comparison because the sought pointer is a
        // CmObject; both sides then have the same pointer type.
        return event && (event == sought || static_cast<CmObject*>(event->getDataNode()) == sought);
    }

private:
    CmObject* sought;
};

CmContainer* folderContainerOf(CmObject* object) {
    return object && object->isTypeOf("CmContainer") ? static_cast<CmContainer*>(object) : nullptr;
}

} // namespace

MFolderTrack::MFolderTrack() {
    setTrackFlag(kExpanded, true);
}

MFolderTrack::MFolderTrack(MRoot* owner, const char16* name) {
    auto* list = new MTrackList(name);
    setDataNode(list);
    // Drops the reference from new once the folder has the list as its content node. The
    // connection below is not released here: setTrack is handed it outright.
    list->release();
    setTrack(new MTrack(owner, PDeviceConnection()));
    setTrackFlag(kExpanded, true);
}

MFolderTrack::MFolderTrack(const MFolderTrack& other) : MTrackEvent(other), PSoloClient(other) {
    // The data track belongs to the source folder alone.
    removeAttribute(kDataTrackId);
}

MFolderTrack::~MFolderTrack() {
    // A data track that outlives the folder must not reach it through the solo manager.
    if (PSoloManager* manager = PSoloManager::peekInstance())
        if (manager->isParticipant(this)) manager->removeParticipant(this);
}

CmObject* MFolderTrack::clone() const {
    // Goes through the copy constructor, so the solo bits come along and the data track link does
    // not. For a folder with child tracks of its own, use duplicate.
    return new MFolderTrack(*this);
}

MDataNode* MFolderTrack::getChildList() const {
    MDataNode* node = getDataNode();
    // Content of another kind counts as no child list, so callers have to expect null even when
    // getDataNode answers a node.
    return node && node->isTypeOf("MTrackList") ? node : nullptr;
}

// --- expanded state ---

void MFolderTrack::setExpanded(bool expanded, bool silent) {
    if (isExpanded() == expanded) return;
    // The flag changes before anyone is told, so a view that asks isExpanded during the
    // notification gets the new state.
    setTrackFlag(kExpanded, expanded);
    // A silent change stops here: besides the notification it also skips the refresh and the
    // deselection below.
    if (silent) return;
    MDataNode* list = getDataNode();
    if (list) {
        // The marks must be set before notifyChanged, since they tell the receivers what kind of
        // change it is.
        list->setDirty(kExpandChangeFlags);
        list->notifyChanged(kFolderChanged);
    }
    if (expanded) {
        if (isSyncProjectAndMixerSelection())
            if (ITrackListView* view = ProjectWindowHooks::getTrackListView(getRoot()))
                view->requestRefresh();
        return;
    }
    CmArray below;
    MTrackCollector collector(below, 0, nullptr);
    collectTracks(collector, list);
    // Without this pass, tracks hidden by the closed folder would stay selected. Only selected
    // tracks are touched, and a nested folder's setSelected takes its data track along.
    for (int32 index = 0; index < below.count(); ++index) {
        auto* track = static_cast<MTrackEvent*>(below.at(index));
        if (track && track->isSelected()) track->setSelected(false);
    }
    if (isSyncProjectAndMixerSelection())
        if (FMessenger* messenger = FMessenger::instance()) messenger->dispatchMessages();
}

// Has no test for an unchanged state, unlike setExpanded: callers check isExpanded first, or an
// open folder would announce itself again.
void MFolderTrack::openAndAnnounce() {
    setTrackFlag(kExpanded, true);
    if (MDataNode* list = getDataNode()) {
        list->setDirty(kExpandChangeFlags);
        list->notifyChanged(kFolderChanged);
    }
    if (isSyncProjectAndMixerSelection())
        if (ITrackListView* view = ProjectWindowHooks::getTrackListView(getRoot())) view->requestRefresh();
}

bool MFolderTrack::expandEnclosingFolders() {
    if (isExpanded()) return MTrackEvent::expandEnclosingFolders();
    openAndAnnounce();
    // The answer of the enclosing folders is dropped on purpose of the result: this folder has
    // just opened, so something changed whatever they say.
    MTrackEvent::expandEnclosingFolders();
    return true;
}

void MFolderTrack::setEditGroup(bool on) {
    setTrackFlag(kEditGroup, on);
    // Runs after the flag is set and may clear it again, so a caller that passed true must read
    // isEditGroup to learn the outcome.
    if (on) checkEditGroup();
}

void MFolderTrack::checkEditGroup() {
    if (EditionStore::isEditionValueOff(EditionKey::kEditGroups)) setTrackFlag(kEditGroup, false);
}

// --- data track link ---

MTrackEvent* MFolderTrack::getDataTrack() const {
    const FIntIDAttribute* entry = findAttribute(kDataTrackId);
    if (!entry) return nullptr;
    CmObject* object = entry->getObject();
    // The entry may hold the track as an object or as an interface; the second form is tried only
    // when the first gives nothing.
    if (!object) object = castToCmObject(entry->getInterface());
    return folderTrackEventOf(object);
}

void MFolderTrack::setDataTrack(MTrackEvent* track) {
    if (!track) {
        removeAttribute(kDataTrackId);
        return;
    }
    // The entry keeps no reference, so the link has to be cleared with null before the data track
    // goes away. The two marks keep the pointer out of stored forms and copies.
    setAttributeObjectByKind(kDataTrackId, track, 0,
                             EventAttributes::kNotStored | EventAttributes::kNotCopied);
}

// Climbs from holder to holder and adds up the levels. A track in folder B, itself in folder A on
// the project's list, gets 1 for B and 1 for A, so 2. A lane of a track in one folder gets 1 for
// the lane node and 1 for the folder, also 2; the track between them adds nothing.
int32 MFolderTrack::getFolderDepth(const MTrackEvent* track) {
    int32 depth = 0;
    // A chain of holders that leads back to a track already passed ends there.
    for (int32 guard = 0; track && guard < 4096; ++guard) {
        MDataNode* node = track->getParentNode();
        if (!node) break;
        // Counted before the owner is looked up, so a lane node without a track as its user still
        // gives its level.
        if (node->hasNodeFlag(MDataNode::NodeLane)) ++depth;
        MTrackEvent* owner = folderTrackEventOf(node->getPrimaryUser());
        // The climb ends at a list whose primary user is not a track, as well as at a track that
        // holds itself. Longer loops are ended by the step limit.
        if (!owner || owner == track || !owner->isTrack()) break;
        if (owner->isFolder()) ++depth;
        track = owner;
    }
    return depth;
}

// --- stored forms ---

bool MFolderTrack::storeAttributes(FAttributes& attributes) {
    bool done = MTrackEvent::storeAttributes(attributes);
    // The call stands left of && so that it runs even after an earlier failure: every value is
    // attempted and done only collects the result.
    done = attributes.setInt(kExpandedKey, isExpanded() ? 1 : 0) && done;
    done = attributes.setInt(kSoloKey, int64(folderStorableSolo(getSoloFlags()))) && done;
    if (isEditGroup()) done = attributes.setInt(kEditGroupKey, 1) && done;
    return done;
}

bool MFolderTrack::restoreAttributes(FAttributes& attributes) {
    if (!MTrackEvent::restoreAttributes(attributes)) return false;
    int64 value = 0;
    setTrackFlag(kExpanded, attributes.getInt(kExpandedKey, value) && value > 0);
    // A missing "Solo" leaves the present bits alone, whereas the expanded flag and the edit-group
    // switch are overwritten either way.
    if (attributes.getInt(kSoloKey, value)) setSoloFlags(folderStorableSolo(uint32(uint64(value))));
    value = 0;
    // Goes through setEditGroup rather than the flag, so a stored switch is dropped again where
    // the edition has edit groups off.
    setEditGroup(attributes.getInt(kEditGroupKey, value) && value > 0);
    return true;
}

bool MFolderTrack::save(CmArchive& archive) {
    // These entries must be in place before the track part is written, because the base class save
    // is what carries the attribute list into the archive.
    setAttributeInt(kExpandedId, isExpanded() ? 1 : 0);
    setAttributeInt(kSoloId, int64(folderStorableSolo(getSoloFlags())));
    if (isEditGroup()) setAttributeInt(kEditGroupId, 1);
    const bool done = MTrackEvent::save(archive);
    // Removed whether or not the write succeeded; done keeps the result until then. Entries left
    // behind would be out of date after the next change and would travel with copies of the list.
    removeAttribute(kExpandedId);
    removeAttribute(kSoloId);
    removeAttribute(kEditGroupId);
    return done;
}

bool MFolderTrack::load(CmArchive& archive) {
    if (!MTrackEvent::load(archive)) {
        // Nothing of the binary form's values may stay behind on a failed load.
        removeAttribute(kExpandedId);
        removeAttribute(kSoloId);
        removeAttribute(kEditGroupId);
        return false;
    }
    int64 value = 0;
    const bool hasExpanded = folderStoredInt(*this, kExpandedId, value);
    // A missing or non-integer entry expands; a stored 0 collapses and a stored 1 expands. This
    // default is the opposite of the one in restoreAttributes.
    setTrackFlag(kExpanded, !hasExpanded || value > 0);
    if (folderStoredInt(*this, kSoloId, value)) setSoloFlags(folderStorableSolo(uint32(uint64(value))));
    // Cleared because value may still hold the solo bits from the line above.
    value = 0;
    const bool editGroup = folderStoredInt(*this, kEditGroupId, value) && value > 0;
    // All three values have been read by now, so the entries can go.
    removeAttribute(kExpandedId);
    removeAttribute(kSoloId);
    removeAttribute(kEditGroupId);
    setEditGroup(editGroup);
    // The state has already been taken over at this point, even when a stream error makes the
    // answer false.
    return archive.checkStream() == 0;
}

// --- notifications and messages ---

void MFolderTrack::notify(CmObject* sender, int32 message) {
    MDataNode* list = getDataNode();
    // The null test matters: a folder without a list would otherwise take a null sender for its
    // own list.
    if (sender && sender == list) {
        if (MTrackEvent* data = getDataTrack()) data->notify(sender, message);
        return MTrackEvent::notify(sender, message);
    }
    MRoot* root = list ? list->getRoot() : nullptr;
    if (sender && root && sender == root->getTempoTrackEvent()) {
        if (MTrackEvent* data = getDataTrack()) data->notify(sender, message);
        // Ends here even without a data track, so the base class never sees the tempo track's
        // messages. The root comes from the child list, so a folder without one treats them as
        // ordinary messages.
        return;
    }
    MTrackEvent::notify(sender, message);
}

int32 MFolderTrack::handleMessage(FMessage* message) {
    if (!message) return 0;
    if (message->isMessage(kUpdateState)) {
        for (MTrackEvent* child : childTracksOf(getDataNode())) child->handleMessage(message);
        return 1;
    }
    if (message->isMessage(kSelectNone)) {
        for (MTrackEvent* child : childTracksOf(getDataNode())) {
            // An answer of 1 means the child dealt with the message, as a nested folder does for
            // its own children.
            if (child->handleMessage(message) == 1) continue;
            for (MEvent* event : folderOwnEvents(child)) event->setSelected(false);
        }
        return 1;
    }
    if (message->isMessage(kFindObjects)) {
        // The result is ignored: the message counts as handled even when its containers are
        // missing.
        findObjects(message);
        return 1;
    }
    return MTrackEvent::handleMessage(message);
}

bool MFolderTrack::findObjects(FMessage* message) {
    CmContainer* toFind = folderContainerOf(message->getObject(kToFindKey));
    CmContainer* result = folderContainerOf(message->getObject(kResultKey));
    if (!toFind || !result) return false;
    const bool expandOnFind = message->getInt(kExpandOnFindKey) > 0;
    for (MTrackEvent* child : childTracksOf(getDataNode())) {
        // The child adds to the same container, so only growth shows a find inside it. With 2
        // entries before and 3 after, this folder opens; with 2 and 2 it stays closed.
        const int32 before = result->count();
        if (child->handleMessage(message) == 1) {
            if (expandOnFind && !isExpanded() && result->count() > before) openAndAnnounce();
            continue;
        }
        for (MEvent* event : folderOwnEvents(child)) {
            for (int32 index = 0; index < toFind->count(); ++index) {
                CmObject* sought = toFind->at(index);
                if (!sought) continue;
                FolderSoughtFilter filter(sought);
                if (!event->findEvent(filter, true)) continue;
                // Adds the child's own event, not whatever findEvent answered. The inner loop goes
                // on, so an event that matches two sought objects is added once for each.
                result->add(event);
                if (expandOnFind && !isExpanded()) openAndAnnounce();
            }
        }
    }
    return true;
}

// --- activation and state ---

bool MFolderTrack::activate() {
    // Joins the solo manager before the track and its children activate, so the folder is already
    // a participant when they start.
    if (PSoloManager* manager = PSoloManager::instance()) manager->addParticipant(this);
    const bool done = MTrackEvent::activate();
    // The project activates its top-level list only: the tracks inside come with their folder,
    // else they would never couple with their channels.
    if (auto* children = dynamic_cast<MTrackList*>(getChildList())) children->activate();
    return done;
}

bool MFolderTrack::deactivate() {
    // The children stop first, while the folder is still a participant and its own track is still
    // active.
    if (auto* children = dynamic_cast<MTrackList*>(getChildList())) children->deactivate();
    if (PSoloManager* manager = PSoloManager::peekInstance()) manager->removeParticipant(this);
    return MTrackEvent::deactivate();
}

void MFolderTrack::setSelected(bool on) {
    if (MTrackEvent* data = getDataTrack()) data->setSelected(on);
    MTrackEvent::setSelected(on);
}

// Left empty so that the track's mute does not apply; a mute from soloing arrives through
// applyMute.
void MFolderTrack::setMuted(bool) {}

void MFolderTrack::setActive(bool) {}

void MFolderTrack::setTimeDomain(const TTimeDomain& domain) {
    MDataNode* list = getDataNode();
    if (!list) return;
    // The list gets the domain before its tracks do. Without a list nothing happens at all.
    list->setTimeDomain(domain);
    for (MTrackEvent* child : childTracksOf(list)) child->setTimeDomain(domain);
}

bool MFolderTrack::changeTimeDomain(MContext*, MMacroCommand*, const TTimeDomain&, CmContainer*) {
    return true;
}

MEvent* MFolderTrack::duplicate(int32 mode) {
    if (mode == 2) return nullptr;
    MTrack* connection = getTrack();
    auto* copy =
        new MFolderTrack(connection ? connection->getOwner() : nullptr, mode == 0 ? getName() : nullptr);
    // The copy's child list is still empty, so this sets the domain of the list only; the child
    // copies added later come from their own duplicate.
    copy->setTimeDomain(getTimeDomain());
    if (CmOrderedArray* list = getAttributeList()) {
        // The copy's list is made by its first entry; the placeholder goes once the others are in.
        copy->setAttributeInt(kExpandedId, 0);
        // Fetched only after the placeholder exists, since there may be no list before. If it is
        // still null, the loop is skipped.
        CmOrderedArray* own = copy->getAttributeList();
        for (int32 index = 0; own && index < list->count(); ++index) {
            auto* entry = static_cast<FIntIDAttribute*>(list->at(index));
            // The data track and the controller belong to the source folder, and marked entries
            // ask not to be copied, so none of them gets into the new list.
            if (!entry || entry->getId() == kDataTrackId || entry->getId() == EventAttributes::kController ||
                entry->hasMark(FAttributeValue::kNotCopied))
                continue;
            CmObject* entryCopy = entry->clone();
            // A successful add hands the clone to the list; only a refused one is released here.
            if (entryCopy && !own->add(entryCopy)) entryCopy->release();
        }
        copy->removeAttribute(kExpandedId);
    }
    if (mode != 0) {
        copy->setTrackFlag(kExpanded, true);
        return copy;
    }
    copy->setTrackFlag(kExpanded, isExpanded());
    auto* list = static_cast<MTrackList*>(copy->getChildList());
    for (MTrackEvent* child : childTracksOf(getDataNode())) {
        // Mode 0 again, so a nested folder copies its whole subtree. A child that gives no copy,
        // or whose copy the list refuses, is left out and the folder is still returned.
        MEvent* childCopy = child->duplicate(0);
        // The list takes over the copy's reference.
        if (childCopy && (!list || !list->addEvent(childCopy))) childCopy->release();
    }
    return copy;
}

MEventHandler* MFolderTrack::getHandler() const {
    return MFolderEventHandler::forFolders();
}

bool MFolderTrack::hasKindName(const char8* kind) const {
    return kind && strcasecmp(kind, kKindName) == 0;
}

bool MFolderTrack::canRemove(int32 mode) const {
    if (!MTrackEvent::canRemove(mode)) return false;
    // A nested folder asks its own children in turn, so one track that refuses at any depth keeps
    // the whole folder.
    for (MTrackEvent* child : childTracksOf(getDataNode()))
        if (!child->canRemove(mode)) return false;
    return true;
}

bool MFolderTrack::canRemoveTrack() const {
    if (!MTrackEvent::canRemoveTrack()) return false;
    MTrack* connection = getTrack();
    std::unique_ptr<ITrackLimitChecker> checker(
        ProjectWindowHooks::makeTrackLimitChecker(connection ? connection->getOwner() : nullptr));
    for (MTrackEvent* child : childTracksOf(getDataNode())) {
        if (!child->canRemoveTrack()) return false;
        // A folder is left out of the limit, and without a checker the children's own tests decide
        // alone.
        if (child->isFolder() || !checker) continue;
        if (!checker->accepts(child)) return false;
        // Counted after its acceptance, so the next child is judged with this one included. If the
        // limit has room for one, the first child passes and the second makes the answer false.
        checker->count(child);
    }
    return true;
}

FObject* MFolderTrack::getSoloClient() const {
    return const_cast<MFolderTrack*>(this);
}

FAttributes* MFolderTrack::getRoutingState() const {
    FAttributes* state = nullptr;
    int32 index = 0;
    for (MTrackEvent* child : childTracksOf(getDataNode())) {
        char key[16];
        // The index advances for children without a state too, so a key is a position: if only the
        // first and third of three children answer, the keys are "0" and "2".
        std::snprintf(key, sizeof key, "%d", int(index++));
        FAttributes* own = child->getRoutingState();
        if (!own) continue;
        // Made on the first contribution and not kept here, so the result passes to the caller.
        if (!state) state = new FAttributes;
        state->setObject(key, own, true);
    }
    return state;
}

bool MFolderTrack::setRoutingState(FAttributes* attributes) {
    if (!attributes) return false;
    // States are matched by position alone, so the child order must be the one getRoutingState
    // saw. A child without an entry under its index keeps its present routing.
    int32 index = 0;
    for (MTrackEvent* child : childTracksOf(getDataNode())) {
        char key[16];
        std::snprintf(key, sizeof key, "%d", int(index++));
        // A state set as a tree and one read back from a stored form both come as a subtree.
        if (FAttributes* own = attributes->getAttributes(key)) {
            child->setRoutingState(own);
            continue;
        }
        if (FAttributes* own = attributes->getObjectAttributes(key)) child->setRoutingState(own);
    }
    return true;
}

tresult MFolderTrack::setKindProperty(const char8* name, bool value) {
    if (!name || ConstString(name) != ConstString(kExpandedProperty)) return kNotImplemented;
    if (value != isExpanded()) setExpanded(value, false);
    // Also the answer when the state was already as asked.
    return kResultOk;
}

tresult MFolderTrack::getKindProperty(const char8* name) {
    if (!name || ConstString(name) != ConstString(kExpandedProperty)) return kNotImplemented;
    // kResultFalse stands for a collapsed folder, not for a failure; an unknown name gives
    // kNotImplemented.
    return isExpanded() ? kResultOk : kResultFalse;
}

bool MFolderTrack::applyMute(bool muted) {
    // Only the folder's own change is announced, and later; no child track is touched here.
    notifyChangedLater(kFolderChanged);
    return muted;
}

bool MFolderTrack::applySolo(bool soloed) {
    notifyChangedLater(kFolderChanged);
    return soloed;
}
