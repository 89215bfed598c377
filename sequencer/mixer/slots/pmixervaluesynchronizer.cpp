/*
 * Carries an edit of one mixer value over to the same value on the linked channels. Control enters
 * at onValueChanged, which sorts out changes that are not edits of a master and passes the rest to
 * handleEdit. That finds or builds a LinkedSet, with the master as entry 0 and the followers
 * behind it, and writes the followers either to the master's position or by its distance from the
 * start. Sets of bracketed edits stay in activeSets until the gesture ends, the followers' nodes
 * are listed as driven so that their changes start no edits of their own, and busy keeps out the
 * changes made here. The controller at the end shows the link mode as switches and sends their
 * edits back to the shared synchronizer.
 */
#include "sequencer/mixer/slots/pmixervaluesynchronizer.h"

#include "sequencer/audio/record/pluxrecorder.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/mixer/devices/pdevicenode.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/slots/pmixerchannel.h"
#include "sequencer/mixer/slots/pmixerdevice.h"
#include "sequencer/mixer/slots/pmixergroup.h"
#include "sequencer/mixer/studio/psolomanager.h"
#include "sequencer/mixer/studio/pstudio.h"
#include "sequencer/ui/values/ivaluescale.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/core/imainloop.h"

#include <algorithm>
#include <cstring>

namespace {

PMixerValueSynchronizer* theSynchronizer = nullptr;
// Stays set after shut-down, so a late call of instance() returns null instead of making a second
// synchronizer.
bool synchronizerShutDown = false;

const OneTimeProcedure synchronizerShutDownProcedure(false, &PMixerValueSynchronizer::shutDown,
                                                     "PMixerValueSynchronizer", 50);
const OneTimeProcedure linkControllerStartUp(true, &PChannelLinkController::registerComponent,
                                             "PChannelLinkModeController", 100);

// This program's value kinds: 1 the on/off base value, 2 the numeric values (integer and float),
// 3 the lists; only numeric values carry normalized positions of their own.
constexpr int32 kNumericKind = 2;
constexpr int32 kListKind = 3;
// The studio is ready (4) and not resetting its devices (8, 16).
constexpr uint32 kStudioReady = PStudio::kStarted;
constexpr uint32 kStudioResetting = PStudio::kProjectChanging | PStudio::kProjectHooksRunning;
// The device listener messages after which a node is no longer driven.
constexpr int32 kNodeDestroyed = 2;
constexpr int32 kNodeRemoved = 3;

bool named(const char8* name, const char8* wanted) {
    return name && std::strcmp(name, wanted) == 0;
}

double plainOf(IValueScale* scale, double normalized) {
    return scale ? double(scale->toPlain(float(normalized))) : normalized;
}

double normalizedOf(IValueScale* scale, double plain) {
    const double normalized = scale ? double(scale->toNormalized(float(plain))) : plain;
    // Limits a plain value beyond the scale to its nearer end. Without a scale, plain and
    // normalized are the same number.
    return normalized < 0.0 ? 0.0 : (normalized > 1.0 ? 1.0 : normalized);
}

IValueScale* scaleOf(UValue* value) {
    void* scale = nullptr;
    // The reference that queryInterface adds passes to the caller, here the set's entry, which has
    // to release it.
    if (value->queryInterface(IValueScale::iid, &scale) != kResultOk) return nullptr;
    return static_cast<IValueScale*>(scale);
}

// The mixer channel a node belongs to: itself, else the nearest one above it.
PMixerChannel* channelOf(PDeviceNode* node) {
    for (FNode* at = node; at; at = at->getParent())
        if (at->isTypeOf("PMixerChannel", true)) return static_cast<PMixerChannel*>(at);
    return nullptr;
}

void addOnce(std::vector<PMixerChannel*>& list, PMixerChannel* channel) {
    if (channel && std::find(list.begin(), list.end(), channel) == list.end()) list.push_back(channel);
}

// Busy for a scope, put back on every way out.
class BusyScope {
public:
    explicit BusyScope(bool& flag) : flag(flag), before(flag) { flag = true; }
    // Puts back the former value rather than false, so a scope nested in another one leaves the
    // flag set for the outer one.
    ~BusyScope() { flag = before; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& flag;
    bool before;
};

} // namespace

//------------------------------------------------------------------------------------------------
// Linked sets

PMixerValueSynchronizer::LinkedSet::LinkedSet(UValue* master) {
    // The master has to be entry 0: loops over the followers start at 1, and findSetOfMaster looks
    // at entry 0 alone.
    add(master);
}

PMixerValueSynchronizer::LinkedSet::~LinkedSet() {
    for (Entry& entry : entries) {
        if (entry.scale) entry.scale->release();
        entry.value->release();
    }
}

void PMixerValueSynchronizer::LinkedSet::add(UValue* value) {
    Entry entry;
    value->addRef();
    entry.value = value;
    entry.scale = scaleOf(value);
    // last is renewed after each write to a follower, while start keeps the plain value from when
    // the set was made. Relative edits count from start, and last is what a disturbed follower is
    // put back to.
    entry.last = value->plugGetNormalized();
    entry.start = plainOf(entry.scale, entry.last);
    entries.push_back(entry);
}

bool PMixerValueSynchronizer::LinkedSet::holds(const UValue* value) const {
    return std::any_of(entries.begin(), entries.end(),
                       [value](const Entry& entry) { return entry.value == value; });
}

//------------------------------------------------------------------------------------------------
// Life

PMixerValueSynchronizer* PMixerValueSynchronizer::instance(bool create) {
    // The constructor already runs changeLinkMode while theSynchronizer is still null. Code
    // reached from there must not ask for an instance to be created, or a second one would be
    // made.
    if (!theSynchronizer && create && !synchronizerShutDown) theSynchronizer = new PMixerValueSynchronizer;
    return theSynchronizer;
}

bool PMixerValueSynchronizer::setLinkMode(int32 mode) {
    PMixerValueSynchronizer* synchronizer = instance();
    return synchronizer && synchronizer->changeLinkMode(mode);
}

bool PMixerValueSynchronizer::shutDown() {
    // Set first, so that nothing called during the steps below can create a new synchronizer.
    // Suspending then ends the sets and the listening, and the messages are cancelled while the
    // object they are addressed to still exists.
    synchronizerShutDown = true;
    PMixerValueSynchronizer* synchronizer = theSynchronizer;
    theSynchronizer = nullptr;
    if (synchronizer) {
        synchronizer->changeLinkMode(kLinkSuspended);
        if (FMessenger* messenger = FMessenger::instance())
            messenger->cancelMessages(static_cast<FObject*>(synchronizer));
        synchronizer->release();
    }
    return true;
}

PMixerValueSynchronizer::PMixerValueSynchronizer() {
    changeLinkMode(kLinkGroups);
}

PMixerValueSynchronizer::PMixerValueSynchronizer(const PMixerValueSynchronizer& other)
    : CmObject(other), linkMode(other.linkMode), relative(other.relative), savedLinkMode(other.savedLinkMode),
      busy(other.busy), activeSets(other.activeSets), drivenNodes(other.drivenNodes),
      idleCount(other.idleCount) {}

PMixerValueSynchronizer::~PMixerValueSynchronizer() {
    listenToIdle(false);
    listenToStudio(false);
    removeValueChangeHandler(&valueHandler);
}

bool PMixerValueSynchronizer::changeLinkMode(int32 mode) {
    if (mode < kLinkSuspended || mode > kLinkSelected) return false;
    if (mode == linkMode) return true;
    // Registrations change just when the mode enters or leaves suspension. Going from groups to
    // selected changes the mode alone, and sets already active keep the followers they were built
    // with.
    if (linkMode == kLinkSuspended) {
        addValueChangeHandler(&valueHandler);
        listenToStudio(true);
    } else if (mode == kLinkSuspended) {
        removeValueChangeHandler(&valueHandler);
        listenToStudio(false);
        clearDriven();
        finishAllSets();
    }
    setModeNotify(mode);
    return true;
}

void PMixerValueSynchronizer::setModeNotify(int32 mode) {
    // Stored before the dependents are told, so a controller that refreshes on the message reads
    // the new mode.
    linkMode = mode;
    FObject::notifyChanged(kLinkChanged);
}

void PMixerValueSynchronizer::setRelative(bool on) {
    if (relative == on) return;
    relative = on;
    FObject::notifyChanged(kLinkChanged);
}

//------------------------------------------------------------------------------------------------
// The value-change handler

tresult PMixerValueSynchronizer::onValueChanged(UValue* value) {
    // Writes to followers, and the write that holds back a master, can come back through this
    // handler. Without this test they would be treated as fresh edits and spread again.
    if (busy || !value) return kResultOk;
    if (value->getKind() == kListKind) return kResultOk;
    PStudio* studio = PStudio::instance();
    if (!studio || (studio->getState() & kStudioReady) == 0 || (studio->getState() & kStudioResetting) != 0)
        return kResultOk;
    // Listened to from the first edit on (a studio made after linking was switched on, or one
    // made where an earlier one was, is not listened to yet; a listener is added once).
    studio->addListener(&studioListener);
    listenedStudio = studio;
    if (!value->plugIsEnabled()) return kResultOk;
    PDeviceNode* node = PDeviceNode::cast(value->getController());
    if (!node || !value->hasFlag(UValue::kFlag4000)) return kResultOk;

    // A follower of a gesture in progress goes back where the gesture put it.
    if (Entry* follower = findFollower(value)) {
        // last was read back from the value after the write, not taken from the number sent, so a
        // follower that rounds its input still compares equal and is not written again.
        if (double(value->plugGetNormalized()) != follower->last) {
            BusyScope scope(busy);
            value->plugSetNormalizedWith(float(follower->last), false);
        }
        // This has to come before the isDriven test. A follower's node is driven as well, and that
        // test would turn the change down without putting the value back.
        return kResultFalse;
    }
    // Driven nodes outside a gesture that no idle step will forget any more are forgotten now.
    if (!drivenNodes.empty() && activeSets.empty() && !hasIdleLoop()) clearDriven();
    // The whole node is refused, not just the linked value. After an edit on channel A has moved
    // channel B, a late change reported by B's node is thus not sent back to A.
    if (isDriven(node)) return kResultFalse;
    handleEdit(node, value);
    return kResultOk;
}

void PMixerValueSynchronizer::handleEdit(PDeviceNode* node, UValue* value) {
    BusyScope scope(busy);
    PMixerChannel* channel = channelOf(node);
    if (!channel) return;
    const int32 tag = value->getTag();
    if (tag == PMixerChannel::kTagSolo && node == channel) {
        // In exclusive mode solo is not linked, since the followers would be soloed together with
        // the master.
        PSoloManager* solo = PSoloManager::peekInstance();
        if (solo && solo->getSoloMode() == PSoloManager::kExclusive) return;
    }

    const bool bracketed = value->hasBracketedEdits();
    // A bracketed value that is no longer editing reports the end of its gesture. A value without
    // brackets, such as a simple switch, is handled in a single call and has no end to wait for.
    const bool ended = bracketed && !value->isEditing();
    bool relativeEligible = false;
    bool clampMin = true;
    if (relative && bracketed && value->getKind() == kNumericKind) {
        const char8* linkName = node->getParameterIdName(tag);
        if (named(linkName, PMixerGroup::kVolume) || named(linkName, PMixerGroup::kSubVolumeName)) {
            relativeEligible = true;
            // With no lower limit, a volume follower near the bottom does not hold back the
            // master. It rests at its end through normalizedOf and regains its old distance when
            // the master returns, because each step counts from start.
            clampMin = false;
        } else if (named(linkName, PMixerGroup::kPan) &&
                   !node->hasParameterIdName(PMixerGroup::kSurroundName, tag)) {
            // Pan keeps the lower limit, so the linked pans stop together at either end. In
            // surround mode it is not eligible and is copied absolutely.
            relativeEligible = true;
        }
    }

    if (SetPointer set = findSetOfMaster(value)) {
        if (!ended) {
            if (relativeEligible) {
                const IMainLoop* loop = IMainLoop::instance();
                const int32 modifiers = loop ? loop->getModifiers() : 0;
                // Holding Alt or Control lifts the upper limit: the master goes on while followers
                // that have reached the top stay there.
                const bool clampMax = (modifiers & (IMainLoop::kAlt | IMainLoop::kControl)) == 0;
                propagateRelative(*set, clampMax, clampMin);
            } else {
                propagateAbsolute(*set);
            }
            return;
        }
        // The followers' nodes are freed here and not left to the idle count, so an edit made on
        // one of them right after the gesture counts as its own.
        for (size_t i = 1; i < set->entries.size(); ++i)
            removeDriven(PDeviceNode::cast(set->entries[i].value->getController()));
        finishSet(set);
    }
    // The end of a gesture builds no set, whether or not one was found above. Otherwise, letting
    // go of a value without followers would start a new gesture.
    if (ended) {
        if (activeSets.empty() && !hasIdleLoop()) clearDriven();
        return;
    }

    SetPointer set = buildSet(value, node, channel);
    if (!set) {
        if (activeSets.empty()) clearDriven();
        return;
    }
    // Listed before the first write, so that changes the followers report later, when busy is off
    // again, are still recognised as echoes.
    for (size_t i = 1; i < set->entries.size(); ++i)
        addDriven(PDeviceNode::cast(set->entries[i].value->getController()));
    beginGroupEdit();
    if (bracketed) {
        // The first call of a gesture writes no values: it keeps the set, whose start values were
        // just taken, and opens the followers' edits. Values travel from the second call on.
        activeSets.push_back(set);
        matchEditState(*set);
    } else {
        // This set is not kept, and its references go when the function returns. The nodes stay
        // driven until enough idle steps have passed.
        propagateAbsolute(*set);
        // Without idle steps nothing would ever forget the driven nodes.
        if (activeSets.empty() && !hasIdleLoop()) clearDriven();
    }
}

//------------------------------------------------------------------------------------------------
// Sets

std::vector<PMixerChannel*> PMixerValueSynchronizer::collectLinkedChannels(PMixerChannel& channel,
                                                                           PDeviceNode* node,
                                                                           UValue* value) const {
    std::vector<PMixerChannel*> linked;
    if (linkMode == kLinkSuspended) return linked;
    // The members of a channel's group, when the group links the value's category.
    auto addGroupOf = [&](PMixerChannel* of) {
        PMixerGroup* group = of->getLinkGroup();
        if (!group) return;
        // Without a node and a value there is no category to test, and the group's members are all
        // taken.
        if (node && value && !group->includesCategory(PMixerGroup::linkCategoryOf(node, value->getTag())))
            return;
        for (int32 i = 0; PMixerChannel* member = group->getMember(i); ++i)
            if (member != &channel) addOnce(linked, member);
    };
    // Selected channels are linked whatever the category, but their groups must include it. With A
    // and B selected and B grouped with C for volume, a volume edit on A reaches B and C, a pan
    // edit just B.
    if (linkMode == kLinkSelected && channel.isSelected()) {
        if (PMixerDevice* mixer = channel.getMixerDevice()) {
            for (int32 n = 0; PMixerChannel* selected = mixer->getSelectedChannel(n); ++n) {
                if (selected == &channel) continue;
                addOnce(linked, selected);
                addGroupOf(selected);
            }
        }
    }
    // The edited channel's own group counts in both modes, also when the channel is not selected.
    // addOnce drops channels already found through the selection.
    addGroupOf(&channel);
    return linked;
}

PMixerValueSynchronizer::SetPointer PMixerValueSynchronizer::buildSet(UValue* master, PDeviceNode* node,
                                                                      PMixerChannel* channel) const {
    const std::vector<PMixerChannel*> linked = collectLinkedChannels(*channel, node, master);
    if (linked.empty()) return nullptr;
    String path;
    // The path leads from the channel down to the edited node and is looked up below each linked
    // channel, so a value in a nested node meets its counterpart at the same place. It is empty
    // when the channel itself was edited.
    node->getPath(path, channel);
    const int32 tag = master->getTag();
    SetPointer set;
    for (PMixerChannel* other : linked) {
        FNode* found = path.isEmpty() ? other : other->findNode(path.text8(), true);
        PDeviceNode* same = PDeviceNode::cast(found);
        UValue* follower = same ? same->getParameterValue(tag) : nullptr;
        // A channel that lacks the node or the tag is passed over without stopping the others.
        if (!follower || follower == master) continue;
        // Made at the first real follower, so a null result means there is nothing to link and no
        // reference has been taken.
        if (!set) set = std::make_shared<LinkedSet>(master);
        if (!set->holds(follower)) set->add(follower);
    }
    return set;
}

void PMixerValueSynchronizer::matchEditState(LinkedSet& set) {
    UValue* master = set.entries[0].value;
    const bool editing = master->isEditing();
    const bool mark = master->hasFlag(UValue::kEditEndMark);
    for (size_t i = 1; i < set.entries.size(); ++i) {
        UValue* follower = set.entries[i].value;
        // Followers already in the master's state are left alone, so this can run at every step
        // without opening or closing an edit twice.
        if (follower->isEditing() == editing) continue;
        // Beginning or ending an edit can reach other code. The extra reference keeps the follower
        // alive until its flag has been put back.
        follower->addRef();
        const bool before = follower->hasFlag(UValue::kEditEndMark);
        // The follower carries the master's mark just during the call, so whoever looks at the
        // flag then sees the same for both. Its own setting returns afterwards.
        follower->setFlag(UValue::kEditEndMark, mark);
        if (editing)
            follower->beginEdit();
        else
            follower->endEdit(true);
        follower->setFlag(UValue::kEditEndMark, before);
        follower->release();
    }
}

void PMixerValueSynchronizer::propagateAbsolute(LinkedSet& set) {
    if (set.entries.size() < 2) return;
    matchEditState(set);
    // Followers that record-enable prepare their record files: the take journal is replaced once
    // for all of them, before the edit returns.
    PLUXRecorder::JournalBatch batch(PLUXRecorder::instance());
    UValue* master = set.entries[0].value;
    const bool numeric = master->getKind() == kNumericKind;
    const float normalized = master->plugGetNormalized();
    for (size_t i = 1; i < set.entries.size(); ++i) {
        Entry& entry = set.entries[i];
        // Numeric values are matched by position, not by number: a master at 0.5 puts each
        // follower in the middle of its own range. Other values are copied as they are. Equal
        // followers are not written.
        if (numeric) {
            if (entry.value->plugGetNormalized() != normalized)
                entry.value->plugSetNormalizedWith(normalized, true);
        } else if (entry.value->getValue() != master->getValue()) {
            entry.value->setValueWith(master->getValue(), true);
        }
        entry.last = entry.value->plugGetNormalized();
    }
}

void PMixerValueSynchronizer::propagateRelative(LinkedSet& set, bool clampMax, bool clampMin) {
    if (set.entries.size() < 2) return;
    matchEditState(set);
    Entry& master = set.entries[0];
    // Measured in plain units from the start of the gesture and not from the last step, so
    // rounding does not add up over many steps.
    const double delta = plainOf(master.scale, master.value->plugGetNormalized()) - master.start;
    double limited = delta;
    if (clampMax || clampMin) {
        for (size_t i = 1; i < set.entries.size(); ++i) {
            const Entry& entry = set.entries[i];
            const double lower = plainOf(entry.scale, 0.0);
            const double upper = plainOf(entry.scale, 1.0);
            // Each follower is tested with the distance already cut by those before it. Say the
            // master goes from 0 to 4, and followers started at 5 and 3 with 6 as their top: the
            // first cuts the distance to 1, the second fits, and the result is master 1, followers
            // 6 and 4.
            if (clampMax && entry.start + limited > upper)
                limited = upper - entry.start;
            else if (clampMin && entry.start + limited < lower)
                limited = lower - entry.start;
        }
        // The master stops where the first follower reached its end.
        if (limited != delta)
            master.value->plugSetNormalizedWith(float(normalizedOf(master.scale, master.start + limited)),
                                                true);
    }
    for (size_t i = 1; i < set.entries.size(); ++i) {
        Entry& entry = set.entries[i];
        // Where a limit was lifted, start + limited can lie outside the follower's scale, and
        // normalizedOf then holds it at the end.
        entry.value->plugSetNormalizedWith(float(normalizedOf(entry.scale, entry.start + limited)), true);
        entry.last = entry.value->plugGetNormalized();
    }
}

void PMixerValueSynchronizer::finishSet(const SetPointer& set) {
    // Run once more before the set is dropped: the master has stopped editing at the end of a
    // gesture, and this closes the followers' edits too.
    matchEditState(*set);
    activeSets.erase(std::remove(activeSets.begin(), activeSets.end(), set), activeSets.end());
}

void PMixerValueSynchronizer::finishAllSets() {
    BusyScope scope(busy);
    while (!activeSets.empty()) finishSet(activeSets.back());
}

PMixerValueSynchronizer::SetPointer PMixerValueSynchronizer::findSetOfMaster(const UValue* value) const {
    for (const SetPointer& set : activeSets)
        if (set->entries[0].value == value) return set;
    return nullptr;
}

PMixerValueSynchronizer::Entry* PMixerValueSynchronizer::findFollower(const UValue* value) {
    for (const SetPointer& set : activeSets)
        for (size_t i = 1; i < set->entries.size(); ++i)
            if (set->entries[i].value == value) return &set->entries[i];
    return nullptr;
}

void PMixerValueSynchronizer::beginGroupEdit() {
    FMessenger* messenger = FMessenger::instance();
    // If no group edit is open, one is opened and a posted message closes it, so what is written
    // until delivery falls into one group. If that message is still pending from an earlier edit,
    // the earlier group is closed and a new one opened, which the same message then closes. A
    // group opened elsewhere is left alone.
    if (!isGroupEditActive()) {
        ::beginGroupEdit(-1.0);
        if (messenger)
            messenger->postMessage(static_cast<FObject*>(this), new FMessage(kFinishGroupEditMessage));
    } else if (messenger &&
               messenger->isMessagePending(static_cast<FObject*>(this), kFinishGroupEditMessage)) {
        endGroupEdit();
        ::beginGroupEdit(-1.0);
    }
}

int32 PMixerValueSynchronizer::followEdit(PMixerChannel& channel, int32 tag) {
    if (busy) return 0;
    UValue* master = channel.getParameterValue(tag);
    if (!master) return 0;
    // Followers are written at once, with no active set, driven nodes or group edit. busy alone
    // keeps their changes from being handled as edits.
    BusyScope scope(busy);
    SetPointer set = buildSet(master, &channel, &channel);
    if (!set) return 0;
    int32 followed = 0;
    for (size_t i = 1; i < set->entries.size(); ++i)
        if (set->entries[i].value->getValue() != master->getValue()) ++followed;
    propagateAbsolute(*set);
    return followed;
}

//------------------------------------------------------------------------------------------------
// Driven nodes, idle and the studio

bool PMixerValueSynchronizer::isDriven(const PDeviceNode* node) const {
    return node && std::find(drivenNodes.begin(), drivenNodes.end(), node) != drivenNodes.end();
}

void PMixerValueSynchronizer::addDriven(PDeviceNode* node) {
    if (!node || isDriven(node)) return;
    drivenNodes.push_back(node);
    // Idle listening lasts as long as the list has entries: the first node starts it and the last
    // one to leave stops it. Nodes added in between join the count already running.
    if (drivenNodes.size() == 1) {
        idleCount = 0;
        listenToIdle(true);
    }
}

void PMixerValueSynchronizer::removeDriven(const PDeviceNode* node) {
    auto found = std::find(drivenNodes.begin(), drivenNodes.end(), node);
    if (found == drivenNodes.end()) return;
    drivenNodes.erase(found);
    if (drivenNodes.empty()) {
        idleCount = 0;
        listenToIdle(false);
    }
}

void PMixerValueSynchronizer::clearDriven() {
    drivenNodes.clear();
    idleCount = 0;
    listenToIdle(false);
}

bool PMixerValueSynchronizer::hasIdleLoop() {
    // A loop that is no longer the installed one has gone (or will not step any more).
    if (idleLoop && idleLoop != IMainLoop::instance()) idleLoop = nullptr;
    return idleLoop != nullptr;
}

void PMixerValueSynchronizer::listenToIdle(bool on) {
    if (on) {
        if (hasIdleLoop()) return;
        idleLoop = IMainLoop::instance();
        if (idleLoop) idleLoop->addIdleListener(this);
        return;
    }
    // Only the loop it registered with, and only while that loop is still the installed one.
    if (idleLoop && idleLoop == IMainLoop::instance()) idleLoop->removeIdleListener(this);
    idleLoop = nullptr;
}

void PMixerValueSynchronizer::listenToStudio(bool on) {
    if (on) {
        if (listenedStudio) return;
        listenedStudio = PStudio::instance();
        if (listenedStudio) listenedStudio->addListener(&studioListener);
        return;
    }
    // The pointers are just compared, so a studio that has been replaced or has gone is not
    // called.
    if (listenedStudio && listenedStudio == PStudio::instance())
        listenedStudio->removeListener(&studioListener);
    listenedStudio = nullptr;
}

void PMixerValueSynchronizer::onNodeChanged(PDeviceNode* node, int32 kind) {
    if (kind != kNodeDestroyed && kind != kNodeRemoved) return;
    if (!drivenNodes.empty()) removeDriven(node);
    // A removed node merely stops being driven, and its gesture can still end normally. A
    // destroyed one must also leave the sets, whose values name it as controller.
    if (kind == kNodeDestroyed) forgetValuesOf(node);
}

void PMixerValueSynchronizer::forgetValuesOf(const PDeviceNode* node) {
    // The sets hold their values, which would outlive the node and still name it as controller:
    // a gesture whose master goes ends for its followers, a follower that goes leaves its set.
    BusyScope scope(busy);
    // A copy, because sets are erased from activeSets inside the loop. It also keeps each set
    // alive until its followers have been ended.
    const std::vector<SetPointer> sets = activeSets;
    for (const SetPointer& set : sets) {
        if (set->entries[0].value->getController() == node) {
            for (size_t i = 1; i < set->entries.size(); ++i) {
                UValue* follower = set->entries[i].value;
                removeDriven(PDeviceNode::cast(follower->getController()));
                // Ended directly and not through matchEditState, which would copy the state of a
                // master that may still report editing.
                if (follower->isEditing()) follower->endEdit(true);
            }
            activeSets.erase(std::remove(activeSets.begin(), activeSets.end(), set), activeSets.end());
            continue;
        }
        auto& entries = set->entries;
        // Runs backwards so that erasing does not move entries not yet visited, and stops at 1 to
        // keep the master. A set holds at least its master, so the size minus one cannot wrap
        // around.
        for (size_t i = entries.size() - 1; i >= 1; --i) {
            if (entries[i].value->getController() != node) continue;
            // Entries do not release what they hold; the set's destructor does that for those
            // still listed. One that leaves early has to be released here.
            if (entries[i].scale) entries[i].scale->release();
            entries[i].value->release();
            entries.erase(entries.begin() + std::ptrdiff_t(i));
        }
    }
}

tresult PMixerValueSynchronizer::StudioListenerPart::queryInterface(const TUID& iid, void** obj) {
    if (iid == IDeviceListener::iid) {
        addRef();
        *obj = static_cast<IDeviceListener*>(this);
        return kResultOk;
    }
    // Just the listener interface belongs to the part; requests for others are answered by the
    // synchronizer itself.
    return owner->queryInterface(iid, obj);
}

void PMixerValueSynchronizer::StudioListenerPart::deviceNodeChanged(IDeviceNode* node, int32 message) {
    owner->onNodeChanged(PDeviceNode::fromInterface(node), message);
}

int32 PMixerValueSynchronizer::handleMessage(FMessage* message) {
    if (!message) return 0;
    if (message->isMessage(IMainLoop::kIdleMessage)) {
        // Idle steps during a gesture do not count, so followers stay driven however long the
        // master is held still.
        if (!activeSets.empty()) return 1;
        // Counts first and then compares, so the nodes are forgotten one step after
        // kIdleStepsToForget has been reached.
        if (++idleCount > kIdleStepsToForget) clearDriven();
        return 1;
    }
    if (message->isMessage(kFinishGroupEditMessage)) {
        endGroupEdit();
        return 0;
    }
    return CmObject::handleMessage(message);
}

//------------------------------------------------------------------------------------------------
// Keys

bool PMixerValueSynchronizer::onKeyDown(char16 /*key*/, int32 code, int32 modifiers) {
    if (code != kShiftKeyCode && code != kAltKeyCode) return false;
    // The mode stays as it is during a gesture, whose set was built under it.
    if (!activeSets.empty()) return false;
    // Compared as a whole, so a further modifier such as Control makes the combination count as
    // neither of the two.
    if (modifiers == IMainLoop::kAlt) {
        // kLinkSuspended in savedLinkMode stands for nothing saved. From groups, Alt saves groups
        // and suspends; adding Shift switches to selected but keeps groups as the saved mode;
        // letting go of both returns to groups.
        if (savedLinkMode == kLinkSuspended) savedLinkMode = linkMode;
        if (linkMode != kLinkSuspended) changeLinkMode(kLinkSuspended);
        return true;
    }
    if (modifiers == (IMainLoop::kShift | IMainLoop::kAlt)) {
        if (savedLinkMode == kLinkSuspended) savedLinkMode = linkMode;
        changeLinkMode(kLinkSelected);
        return true;
    }
    return false;
}

bool PMixerValueSynchronizer::onKeyUp(char16 /*key*/, int32 code, int32 modifiers) {
    if (code != kShiftKeyCode && code != kAltKeyCode) return false;
    // While another modifier is still held the temporary mode stays, and the release of the last
    // one restores the saved mode.
    if (modifiers != 0 || savedLinkMode == kLinkSuspended) return false;
    const int32 mode = savedLinkMode;
    savedLinkMode = kLinkSuspended;
    setLinkMode(mode);
    return true;
}

//------------------------------------------------------------------------------------------------
// The channel-link controller

CMOBJECT_REGISTER(PChannelLinkController, UValueContainer, 0)

namespace {

FUnknown* makeLinkController(FObject*, FComponentDescription*) {
    return static_cast<FObject*>(new PChannelLinkController);
}

} // namespace

bool PChannelLinkController::registerComponent() {
    FComponentRegistry::instance().registerCompiledIn(
        kComponentCategory, kComponentName, FComponentDescription::kManyInstances, &makeLinkController);
    return true;
}

PChannelLinkController::PChannelLinkController() : synchronizer(PMixerValueSynchronizer::instance()) {
    // The three values must exist before refresh runs, as it uses the results of findValueByTag
    // without testing them.
    addBoolValue(this, kTagSuspend, kSuspendName);
    addBoolValue(this, kTagAdHoc, kAdHocName);
    addBoolValue(this, kTagAbsolute, kAbsoluteName);
    if (synchronizer) {
        // The controller's own reference lets the synchronizer outlive shutDown for as long as a
        // controller uses it. After shut-down instance() gives null, and a controller made then
        // has switches that control nothing.
        synchronizer->addRef();
        synchronizer->addDependent(this);
    }
    refresh();
}

PChannelLinkController::~PChannelLinkController() {
    if (synchronizer) {
        // Unsubscribed first, because the release may destroy the synchronizer.
        synchronizer->removeDependent(this);
        synchronizer->release();
    }
}

void PChannelLinkController::refresh() {
    if (!synchronizer) return;
    const int32 mode = synchronizer->getLinkMode();
    // Suspend and ad hoc exclude each other here, and both are off in group mode. The third switch
    // is the reverse of the relative setting: selected mode with relative on shows 0, 1, 0.
    findValueByTag(kTagSuspend)->setValue(mode == PMixerValueSynchronizer::kLinkSuspended ? 1 : 0);
    findValueByTag(kTagAdHoc)->setValue(mode == PMixerValueSynchronizer::kLinkSelected ? 1 : 0);
    findValueByTag(kTagAbsolute)->setValue(synchronizer->isRelative() ? 0 : 1);
}

void PChannelLinkController::update(FUnknown* changed, int32 message) {
    // The cast through FObject settles which base address stands for the synchronizer, since other
    // bases of one object can lie at other addresses.
    if (synchronizer && message == PMixerValueSynchronizer::kLinkChanged &&
        changed == static_cast<FUnknown*>(static_cast<FObject*>(synchronizer)))
        refresh();
    UValueContainer::update(changed, message);
}

void PChannelLinkController::notify(CmObject* sender, int32 message) {
    UValue* value = UValue::cast(sender);
    if (!synchronizer || !value || message != UValue::kChanged) {
        UValueContainer::notify(sender, message);
        return;
    }
    const bool on = value->getValue() != value->getMin();
    const bool adHoc = findValueByTag(kTagAdHoc)->getValue() != 0;
    switch (value->getTag()) {
    case kTagAbsolute:
        synchronizer->setRelative(!on);
        break;
    case kTagAdHoc:
        // Either position also ends a suspension, since both modes are active ones. The refresh
        // below then switches the suspend value off.
        synchronizer->changeLinkMode(on ? PMixerValueSynchronizer::kLinkSelected
                                        : PMixerValueSynchronizer::kLinkGroups);
        break;
    case kTagSuspend:
        if (on)
            synchronizer->changeLinkMode(PMixerValueSynchronizer::kLinkSuspended);
        else
            synchronizer->changeLinkMode(adHoc ? PMixerValueSynchronizer::kLinkSelected
                                               : PMixerValueSynchronizer::kLinkGroups);
        break;
    default:
        UValueContainer::notify(sender, message);
        return;
    }
    // A switch the synchroniser did not follow (no change) shows its state again.
    refresh();
}
