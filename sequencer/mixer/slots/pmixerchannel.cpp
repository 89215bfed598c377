/*
 * Answers the names, tags and messages a mixer channel is asked for, and keeps its selection, link
 * group, extensions and sub-controller. Names the channel does not answer itself can be answered
 * by a process-wide property provider. A click passes through `getEditMode`, which leaves the
 * selection mode in a process-wide variable; `selectChannel` takes it from there and resets it, so
 * the two work as a pair. The provider, the default channel list and the sub-controller maker are
 * plain pointers without a reference: whoever installs one must keep it alive or install null in
 * its place.
 */
#include "sequencer/mixer/slots/pmixerchannel.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/slots/aslot.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/mixer/slots/pmixerdevice.h"
#include "sequencer/mixer/slots/pmixergroup.h"
#include "sequencer/mixer/studio/psolomanager.h"
#include "sequencer/model/project/imixerchannel.h"
#include "sequencer/ui/values/controllers/icontroller.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalueproxy.h"
#include "sequencer/win/edition/editionstore.h"

#include <cstdlib>
#include <cstring>

CMOBJECT_REGISTER_ABSTRACT(PMixerChannel, PDeviceNode, 0)

namespace {

constexpr int32 kMaxMixerIndex = 100000;

int32 pendingSelectionMode = PMixerChannel::kExclusive;
PMixerChannelList* defaultChannelList = nullptr;

// The value starts disabled; `notify` enables the one for the mixer index once it is above 0. The
// caller owns the single reference and has to detach the controller before giving it back, as the
// destructor does.
UIntValue* newIndexValue(PMixerChannel* channel) {
    auto* value = new UIntValue(0, kMaxMixerIndex);
    value->setController(channel, 0, false);
    value->plugSetEnabled(false);
    value->setFlag(UValue::kNotListened, true);
    return value;
}

bool startsWith(const char8* name, const char8* prefix) {
    return std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

// The first decimal number in text; 0 when it has none.
int32 firstNumber(const char8* text) {
    for (const char8* c = text; *c; ++c)
        if (*c >= '0' && *c <= '9') return int32(std::strtol(c, nullptr, 10));
    return 0;
}

enum class SlotUse { UsedPre, UsedPost, Free, FreePre, FreePost };

// Pre or post is asked relative to the rack. `Free` ignores the side, so a free slot matches it
// and also one of `FreePre` and `FreePost`.
bool slotIs(ASlot* slot, ASlotFolder* rack, SlotUse use) {
    const bool used = slot->hasEffect();
    const bool pre = slot->isPreFader(rack);
    switch (use) {
    case SlotUse::UsedPre:
        return used && pre;
    case SlotUse::UsedPost:
        return used && !pre;
    case SlotUse::Free:
        return !used;
    case SlotUse::FreePre:
        return !used && pre;
    case SlotUse::FreePost:
        return !used && !pre;
    }
    return false;
}

// The n-th slot (from 1) of that use, or null.
ASlot* nthSlot(ASlotFolder* rack, SlotUse use, int32 n) {
    if (!rack || n < 1) return nullptr;
    const int32 count = rack->countSlots();
    for (int32 i = 0; i < count; ++i) {
        ASlot* slot = rack->getSlot(i);
        // Only a matching slot counts `n` down. With slots used-pre, free, used-pre and n = 2, the
        // first slot leaves 1, the free one is passed over, and the third reaches 0 and is
        // returned.
        if (slot && slotIs(slot, rack, use) && --n == 0) return slot;
    }
    return nullptr;
}

int32 countSlots(ASlotFolder* rack, SlotUse use) {
    int32 n = 0;
    const int32 count = rack ? rack->countSlots() : 0;
    for (int32 i = 0; i < count; ++i)
        if (ASlot* slot = rack->getSlot(i); slot && slotIs(slot, rack, use)) ++n;
    return n;
}

// The channel list of the channel's mixer device.
class DeviceList : public PMixerChannelList {
public:
    explicit DeviceList(PMixerDevice* device) : device(device) {}
    // The loops in `selectChannel` stop at the first null returned here. The device may be null
    // when the object is made but not when this is called, which is why `selectChannel` picks this
    // list only when it has a device.
    PMixerChannel* channelAt(int32 index) override { return device->getChannel(index); }

private:
    PMixerDevice* device;
};

} // namespace

PMixerChannel::PMixerChannel() : PMixerChannel(nullptr, nullptr, nullptr, 0) {}

PMixerChannel::PMixerChannel(const char8* name, const char16* title, FNode* parent, int32 mixerIndex)
    : PDeviceNode(name, title, parent), mixerIndex(mixerIndex), mixerIndexValue(newIndexValue(this)),
      automationDiff(new UValueProxy), selected(new UValue), remoted(new UValue),
      usedInGroup(newIndexValue(this)) {
    setNodeFlag(kNodeAutomationRoot, true);
    remoted->setFlag(UValue::kFlag4000, false);
}

PMixerChannel::PMixerChannel(const PMixerChannel& other)
    : PDeviceNode(other), PSoloClient(other), mixerIndex(other.mixerIndex),
      mixerIndexValue(newIndexValue(this)), automationDiff(new UValueProxy), selected(new UValue),
      remoted(new UValue), usedInGroup(newIndexValue(this)) {
    // Index and selection are carried into new value objects, while the remoted and used-in-group
    // values start fresh. Extensions, track link and sub-controller are not taken over here.
    mixerIndexValue->setValue(other.mixerIndexValue->getValue());
    mixerIndexValue->plugSetEnabled(other.mixerIndexValue->getValue() > 0);
    selected->setValue(other.selected->getValue());
    remoted->setFlag(UValue::kFlag4000, false);
    // The copy names the same group without being listed by it.
    setLinkGroup(other.linkGroup);
    linkGroupName = other.linkGroupName;
}

PMixerChannel::~PMixerChannel() {
    if (subController) subController->release();
    subController = nullptr;
    setExtension(0, nullptr);
    setExtension(1, nullptr);
    setTrackLink(nullptr);
    // Leaves the group, so that the group never lists a channel that is gone.
    if (PMixerGroup* group = linkGroup) {
        // The extra reference keeps the group alive through both calls, since the one the channel
        // gives up may be the last. A copy holds a group that does not list it; when
        // `removeMember` answers false, the channel gives its reference back itself.
        group->addRef();
        if (!group->removeMember(this)) setLinkGroup(nullptr);
        group->release();
    }
    for (UValue* value : {static_cast<UValue*>(mixerIndexValue), static_cast<UValue*>(automationDiff),
                          selected, remoted, static_cast<UValue*>(usedInGroup)}) {
        // Someone else may hold a value beyond this point, so it is detached first; otherwise it
        // would keep pointing at a channel that is gone.
        value->setController(nullptr, value->getTag(), false);
        value->release();
    }
}

tresult PMixerChannel::queryInterface(const TUID& iid, void** obj) {
    FUnknown* part = nullptr;
    if (iid == IChannelEditMode::iid)
        part = &editModePart;
    else if (iid == ISubControllerHost::iid)
        part = &subControllerPart;
    else if (iid == IChannelSelectionMode::iid)
        part = &selectionModePart;
    else if (iid == IChannelSlotAccess::iid)
        part = &slotAccessPart;
    if (!part) return PDeviceNode::queryInterface(iid, obj);
    // The parts are members of the channel, so the reference taken is the channel's, and a part
    // lives exactly as long as the channel does.
    addRef();
    *obj = part;
    return kResultOk;
}

// Orders channels by mixer index. Comparing instead of subtracting avoids overflow, and an object
// that is no channel counts as equal.
int32 PMixerChannel::compare(const CmObject* other) const {
    if (!other || !other->isTypeOf("PMixerChannel", true)) return 0;
    const int32 theirs = static_cast<const PMixerChannel*>(other)->mixerIndex;
    return mixerIndex < theirs ? -1 : (mixerIndex > theirs ? 1 : 0);
}

void PMixerChannel::notify(CmObject* sender, int32 message) {
    if (sender == mixerIndexValue && message == UValue::kChanged)
        mixerIndexValue->plugSetEnabled(mixerIndexValue->getValue() > 0);
    PDeviceNode::notify(sender, message);
}

UValue* PMixerChannel::getParameterValue(int32 tag) {
    UValue* value = nullptr;
    switch (tag) {
    case kTagTitle:
        value = getTitleValue();
        break;
    case kTagWriteEnable:
    case kTagReadEnable:
        value = getAutomationSwitchValue(tag);
        break;
    default:
        value = PDeviceNode::getParameterValue(tag);
        // The base class is asked first; these two values fill in only where it has none for the
        // tag.
        if (!value && tag == IMixerChannel::kSelectionTag) value = selected;
        if (!value && tag == kTagRemoted) value = remoted;
        break;
    }
    if (value) value->setController(this, tag, false);
    return value;
}

// Marks the device's channel order dirty instead of sorting here. `mixerIndexValue` is a separate
// number and is not changed.
void PMixerChannel::setMixerIndex(int32 index) {
    if (index == mixerIndex) return;
    mixerIndex = index;
    if (PMixerDevice* device = getMixerDevice()) device->setChannelOrderDirty();
}

PMixerDevice* PMixerChannel::getMixerDevice() {
    PDeviceNode* device = getDevice();
    return device && device->isTypeOf("PMixerDevice", true) ? static_cast<PMixerDevice*>(device) : nullptr;
}

void PMixerChannel::setLinkGroup(PMixerGroup* group) {
    if (group == linkGroup) return;
    PMixerGroup* previous = linkGroup;
    linkGroup = group;
    // The new pointer is in place before the old group is released, so code run by that release
    // already sees the new group. This takes a reference only; it does not enter the channel in
    // the group's member list.
    if (group) group->addRef();
    if (previous) previous->release();
}

void PMixerChannel::setLinkGroupName(const char16* name) {
    linkGroupName.assign(name);
}

//------------------------------------------------------------------------------------------------
// Racks and slots

bool PMixerChannel::getSlotRackBool(ASlotFolder* rack, const char8* name) {
    if (!name) return false;
    // Answered before the rack is looked at, so these names give true even for a null rack.
    if (std::strcmp(name, "hasFreeSlot") == 0 || std::strcmp(name, "hasFreePreSlot") == 0 ||
        std::strcmp(name, "hasFreePostSlot") == 0)
        return true;
    const bool pre = startsWith(name, "hasFillerPreSlot");
    if (!rack || (!pre && !startsWith(name, "hasFillerPostSlot"))) return false;
    // The rows the channel's strip shows for the rack, against the slots used there.
    FUnknown* main = getObject("main");
    IChannelSlotRows* rows = nullptr;
    if (!main || main->queryInterface(IChannelSlotRows::iid, reinterpret_cast<void**>(&rows)) != kResultOk ||
        !rows)
        return false;
    String key;
    key.assign(rack->getKind());
    key.toLower();
    key.append(pre ? "-pre" : "-post");
    const int32 shown = rows->countShownRows(key.text8());
    rows->release();
    const int32 used = countSlots(rack, pre ? SlotUse::UsedPre : SlotUse::UsedPost);
    // A filler row is a shown row with no used slot to fill it. With 5 rows shown and 3 slots
    // used, "hasFillerPreSlot2" is true (5 - 3 >= 2) and "hasFillerPreSlot3" is false. Equal
    // numbers are refused first, because a name without a number would otherwise pass as 0 >= 0.
    if (shown == used) return false;
    return shown - used >= firstNumber(name);
}

// The numbered names count used slots from 1, so "usedPreSlot" without a number finds nothing. The
// free names must match exactly and give the first free slot.
ASlot* PMixerChannel::findSlot(ASlotFolder* rack, const char8* name) {
    if (!rack || !name) return nullptr;
    if (startsWith(name, "usedPreSlot")) return nthSlot(rack, SlotUse::UsedPre, firstNumber(name));
    if (startsWith(name, "usedPostSlot")) return nthSlot(rack, SlotUse::UsedPost, firstNumber(name));
    if (std::strcmp(name, "freeSlot") == 0) return nthSlot(rack, SlotUse::Free, 1);
    if (std::strcmp(name, "freePreSlot") == 0) return nthSlot(rack, SlotUse::FreePre, 1);
    if (std::strcmp(name, "freePostSlot") == 0) return nthSlot(rack, SlotUse::FreePost, 1);
    return nullptr;
}

bool PMixerChannel::hasUsedSlots(ASlotFolder* rack, const char8* name) {
    if (!rack || !name) return false;
    if (startsWith(name, "hasUsedPreSlot")) return countSlots(rack, SlotUse::UsedPre) >= firstNumber(name);
    if (startsWith(name, "hasUsedPostSlot")) return countSlots(rack, SlotUse::UsedPost) >= firstNumber(name);
    // Other names go to the channel that owns the rack, because its strip is the one whose rows
    // are counted.
    FNode* parent = rack->getParent();
    if (!parent || !parent->isTypeOf("PMixerChannel", true)) return false;
    return static_cast<PMixerChannel*>(parent)->getSlotRackBool(rack, name);
}

void PMixerChannel::storeSlotCounts(FAttributes& attributes) {
    static const char8* const racks[][3] = {
        {ASlotFolder::kInsertSlots, "inserts-pre", "inserts-post"},
        {ASlotFolder::kSendSlots, "sends-pre", "sends-post"},
        {ASlotFolder::kFoldbackSlots, "foldbacks-pre", "foldbacks-post"},
    };
    for (const auto& entry : racks) {
        ASlotFolder* rack = getSlotRack(entry[0]);
        // A rack the channel lacks leaves both of its keys unset instead of storing 0.
        if (!rack) continue;
        attributes.setInt(entry[1], countSlots(rack, SlotUse::UsedPre));
        attributes.setInt(entry[2], countSlots(rack, SlotUse::UsedPost));
    }
}

//------------------------------------------------------------------------------------------------
// Name lookups

namespace {

IMixerChannelPropertyProvider* propertyProvider = nullptr;

} // namespace

void PMixerChannel::setPropertyProvider(IMixerChannelPropertyProvider* provider) {
    propertyProvider = provider;
}

IMixerChannelPropertyProvider* PMixerChannel::getPropertyProvider() {
    return propertyProvider;
}

UValue* PMixerChannel::getValue(const char8* name) {
    if (!name) return nullptr;
    // A colon anywhere wins over a slash: "a/b:c" splits into "a/b" and "c", while "a/b" splits at
    // the slash. Once the head names an object, that object's answer is final, null included; if
    // it names none, the whole name goes on to the lookups below.
    const char8* split = std::strchr(name, ':');
    if (!split) split = std::strchr(name, '/');
    if (split) {
        String head;
        head.assign(name, int32(split - name));
        FObject* object = getObject(head.text8());
        if (object) {
            CmObject* target = castToCmObject(object);
            if (target && target->isTypeOf("ASlotFolder", true))
                return static_cast<ASlotFolder*>(target)->findValue(split + 1);
            if (target && target->isTypeOf("ASlot", true))
                return static_cast<ASlot*>(target)->getValue(split + 1);
            // Any other object (the track, the sub-controller, a provided object) answers as a
            // controller.
            IController* controller = target ? controllerOf(target) : nullptr;
            UValue* found = controller ? controller->findValue(split + 1) : nullptr;
            if (controller) controller->release();
            return found;
        }
    }
    // Extensions come before the channel's own names, so an extension can put its value in place
    // of one with the same name. The first extension that finds the name wins.
    for (CmObject* extension : extensions) {
        IController* controller = extension ? controllerOf(extension) : nullptr;
        UValue* found = controller ? controller->findValue(name) : nullptr;
        if (controller) controller->release();
        if (found) return found;
    }
    if (std::strcmp(name, IMixerChannel::kMixerIndexName) == 0) return mixerIndexValue;
    if (std::strcmp(name, "automationDiff") == 0) return automationDiff;
    if (std::strcmp(name, "usedInGroup") == 0) return usedInGroup;
    // The provider is asked before `findValue`, so a value it provides hides a node value of the
    // same name.
    if (UValue* provided = propertyProvider ? propertyProvider->getChannelValue(name) : nullptr)
        return provided;
    return findValue(name);
}

bool PMixerChannel::getBool(const char8* name) {
    if (!name) return false;
    if (std::strcmp(name, kHasSoloName) == 0 || std::strcmp(name, kHasColorName) == 0) return true;
    if (std::strcmp(name, "hasControlRoom") == 0)
        return !EditionStore::isEditionValueOff(EditionKey::kUseControlRoom);
    if (std::strcmp(name, "hasZIDController") == 0) return subController != nullptr;
    // A false here is not final: the provider can still turn it into true, but it is not asked
    // once the answer is true.
    if (checkCondition(name)) return true;
    return propertyProvider && propertyProvider->hasChannelCondition(name);
}

FObject* PMixerChannel::getObject(const char8* name) {
    if (!name) return nullptr;
    // A missing track or sub-controller gives null at once and does not go on to the provider.
    // Both objects are lent, with no reference added.
    if (std::strcmp(name, "track") == 0) return trackLink;
    if (std::strcmp(name, "zidcontroller") == 0) return subController;
    if (std::strcmp(name, ASlotFolder::kInsertSlots) == 0 ||
        std::strcmp(name, ASlotFolder::kSendSlots) == 0 ||
        std::strcmp(name, ASlotFolder::kFoldbackSlots) == 0)
        return getSlotRack(name);
    if (!propertyProvider) return nullptr;
    return castToCmObject(propertyProvider->getChannelObject(name, static_cast<CmObject*>(this)));
}

//------------------------------------------------------------------------------------------------
// Selection

bool PMixerChannel::isSelected() const {
    return selected->getValue() > 0;
}

int32 PMixerChannel::getEditMode(int32 tag, int32 modifiers) {
    if (tag == kTagSolo) {
        // A click with Control solos exclusively; the manager takes the mode for the solo change.
        PSoloManager* manager = PSoloManager::instance();
        if (!manager) return tag;
        manager->setSoloMode((modifiers & kControl) ? PSoloManager::kExclusive : PSoloManager::kNormal);
        return manager->getSoloMode();
    }
    if (tag != IMixerChannel::kSelectionTag) return tag;
    // Shift wins when both keys are held. The mode is also stored, so that a later `selectChannel`
    // with `kPendingMode` can follow the modifiers without being given them.
    const int32 mode = (modifiers & kShift) ? kRange : ((modifiers & kControl) ? kToggle : kExclusive);
    pendingSelectionMode = mode;
    return mode;
}

void PMixerChannel::setSelectionMode(int32 mode) {
    pendingSelectionMode = mode;
}

int32 PMixerChannel::getSelectionMode() {
    return pendingSelectionMode;
}

void PMixerChannel::resetSelectionMode() {
    pendingSelectionMode = kExclusive;
}

void PMixerChannel::setDefaultChannelList(PMixerChannelList* list) {
    defaultChannelList = list;
}

void PMixerChannel::setChannelSelected(PMixerChannel* channel, bool state, bool force) {
    if (!channel) return;
    UValue* value = channel->getParameterValue(IMixerChannel::kSelectionTag);
    if (!value) return;
    const int32 wanted = state ? 1 : 0;
    // With `force` the device is told even when the value already matches, as when a channel that
    // is selected is selected again.
    if (value->getValue() != wanted)
        value->setValue(wanted);
    else if (!force)
        return;
    if (PMixerDevice* device = channel->getMixerDevice()) device->notifyChangedLater(kSelectionChanged);
}

// `state` matters in toggle mode only; in the other modes the channel ends up selected whatever it
// says. A mode that is none of the known ones selects the channel and leaves the others alone.
void PMixerChannel::selectChannel(PMixerChannel* channel, bool state, int32 mode, PMixerChannelList* list) {
    if (!channel) return;
    if (mode == kPendingMode) {
        mode = pendingSelectionMode == 0 ? kExclusive : pendingSelectionMode;
        // Putting `kExclusive` back makes a held modifier count for one selection only.
        pendingSelectionMode = kExclusive;
    }
    if (mode == kToggle) {
        setChannelSelected(channel, state, true);
        return;
    }
    PMixerDevice* device = channel->getMixerDevice();
    DeviceList deviceList(device);
    // The caller's list comes first, then the default list, then the channels of the device. With
    // none of them the method returns before anything is selected.
    if (!list) list = defaultChannelList;
    if (!list && device) list = &deviceList;
    if (!list) return;
    setChannelSelected(channel, true, true);
    if (mode == kExclusive) {
        // The others are cleared without `force`, so only a channel that was selected causes a
        // change notice.
        for (int32 i = 0; PMixerChannel* other = list->channelAt(i); ++i)
            if (other != channel) setChannelSelected(other, false, false);
        return;
    }
    if (mode != kRange) return;
    int32 first = -1;
    int32 last = -1;
    // Finds the outermost selected channels, the clicked one included, and the loop after it fills
    // the gap. With 2 and 3 selected and 6 clicked, `first` is 2 and `last` is 6, so 4 and 5 are
    // added. If the list holds no selected channel, `first` stays -1 and nothing is filled.
    for (int32 i = 0; PMixerChannel* other = list->channelAt(i); ++i) {
        if (!other->isSelected()) continue;
        if (first < 0) first = i;
        last = i;
    }
    for (int32 i = first; first >= 0 && i <= last; ++i) {
        PMixerChannel* other = list->channelAt(i);
        if (other && !other->isSelected()) setChannelSelected(other, true, false);
    }
}

//------------------------------------------------------------------------------------------------
// Extensions, track link and sub-controller

namespace {

IChannelSubControllerMaker* subControllerMaker = nullptr;

} // namespace

// The caller must release the controller it gets, and must not pass null.
IController* PMixerChannel::controllerOf(CmObject* object) {
    void* controller = nullptr;
    if (object->queryInterface(IController::iid, &controller) != kResultOk) return nullptr;
    return static_cast<IController*>(controller);
}

UView* PMixerChannel::createView(const char8* name, UIViewElement* element) {
    for (CmObject* extension : extensions) {
        IController* controller = extension ? controllerOf(extension) : nullptr;
        UView* view = controller ? controller->createView(name, element) : nullptr;
        if (controller) controller->release();
        if (view) return view;
    }
    return PDeviceNode::createView(name, element);
}

// `index` is 0 or 1 and is not checked. The slot is changed before the old extension is released,
// so code run by that release finds the new one.
void PMixerChannel::setExtension(int32 index, CmObject* extension) {
    CmObject*& slot = extensions[index];
    if (slot == extension) return;
    CmObject* previous = slot;
    slot = extension;
    if (extension) extension->addRef();
    if (previous) previous->release();
}

void PMixerChannel::setFirstExtension(CmObject* extension) {
    setExtension(0, extension);
}

void PMixerChannel::setSecondExtension(CmObject* extension) {
    setExtension(1, extension);
}

void PMixerChannel::setTrackLink(CmObject* link) {
    if (link == trackLink) return;
    CmObject* previous = trackLink;
    trackLink = link;
    if (link) link->addRef();
    if (previous) previous->release();
}

void PMixerChannel::setSubControllerMaker(IChannelSubControllerMaker* maker) {
    subControllerMaker = maker;
}

int32 PMixerChannel::openSubController(FUnknown* context) {
    if (subController || !subControllerMaker) return 1;
    subController = subControllerMaker->makeSubController(this, context);
    if (!subController) return 1;
    // Announced once the pointer is set, so a listener that asks "hasZIDController" gets the new
    // answer. The maker's reference is kept as it came, hence no `addRef`.
    announceSubController();
    return 0;
}

int32 PMixerChannel::closeSubController() {
    if (!subController) return 1;
    CmObject* closing = subController;
    // Cleared before the release, so that code run by the release finds no open sub-controller and
    // cannot close it a second time.
    subController = nullptr;
    closing->release();
    announceSubController();
    return 0;
}

// Also null when the maker was taken away while a sub-controller is open, since the model is asked
// of the maker.
FUnknown* PMixerChannel::getSubControllerModel() {
    return subController && subControllerMaker ? subControllerMaker->getModel(subController) : nullptr;
}

void PMixerChannel::announceSubController() {
    PDeviceNode* device = getDevice();
    if (!device) return;
    device->notifyChangedLater(PMixerDevice::kChannelsChanged);
    if (FMessenger* messenger = FMessenger::instance())
        messenger->postMessage(static_cast<FObject*>(device), new FMessage(kSubControllerChangedMessage),
                               true);
}

// The functions called here are static, so the parts of all channels read and write the same
// pending mode.
void PMixerSelectionModePart::setSelectionMode(int32 mode) {
    PMixerChannel::setSelectionMode(mode);
}
int32 PMixerSelectionModePart::getSelectionMode() {
    return PMixerChannel::getSelectionMode();
}
void PMixerSelectionModePart::resetSelectionMode() {
    PMixerChannel::resetSelectionMode();
}

int32 PMixerChannel::handleMessage(FMessage* message) {
    // The dragging message is settled here and does not reach the base class: a target rack whose
    // parent is this channel handles it, and any other target gives 0.
    if (message && message->isMessage(ASlotFolder::kSlotDraggingMessage)) {
        CmObject* target = message->getObject(ASlotFolder::kTargetFolderAttribute);
        if (target && target->isTypeOf("ASlotFolder", true) &&
            static_cast<ASlotFolder*>(target)->getParent() == this)
            return static_cast<ASlotFolder*>(target)->handleMessage(message);
        return 0;
    }
    return PDeviceNode::handleMessage(message);
}
