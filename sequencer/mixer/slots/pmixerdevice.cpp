/*
 * Keeps a mixer's channels as children of one channels node, made when addChannel first needs it,
 * and ties a numeric value to their selection. The tie runs both ways: a change of the value posts
 * a message whose delivery selects the channel, and a delivered selection change writes the first
 * selected channel's index back. Walks over the channels go through getChannel from index 0 until
 * it answers null. Adding, removing and sorting channels announce kChannelsChanged. Selected
 * channels can also be joined in link groups, which are dissolved when fewer than two members
 * remain.
 */
#include "sequencer/mixer/slots/pmixerdevice.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/slots/pmixergroup.h"
#include "sequencer/mixer/studio/psolomanager.h"

#include <cstring>
#include <vector>

CMOBJECT_REGISTER(PDeviceChannelValue, UIntValue, 0)
CMOBJECT_REGISTER(PMixerDevice, PDevice, 0)

int32 PDeviceChannelValue::getMax() const {
    // The value is an index from 0, so 8 channels give 7. An empty mixer, or no mixer, gives 0 and
    // not -1, which keeps the range valid.
    const int32 count = mixer ? mixer->countChannels() : 0;
    return count > 0 ? count - 1 : 0;
}

void PDeviceChannelValue::setValue(int32 number) {
    // The range follows the channel count: limit against it, not the stored maximum.
    const int32 top = getMax();
    // With 5 channels top is 4: 7 becomes 4, and the -1 that onChangeDelivered passes when nothing
    // is selected becomes 0.
    UIntValue::setValue(number < 0 ? 0 : (number > top ? top : number));
}

void PDeviceChannelValue::toString(String& out) {
    PMixerChannel* channel = mixer ? mixer->getChannel(getValue()) : nullptr;
    // Without a channel at the index, out keeps what the caller put in it.
    if (!channel) return;
    out.assign(channel->getTitle());
}

PMixerDevice::PMixerDevice(const char8* name)
    : PDevice(name, nullptr), selectedChannel(new PDeviceChannelValue(this)), copyValue(new UValue),
      pasteValue(new UValue), initValue(new UValue) {
    // The stored maximum is opened to the largest int32, since the channel count that really
    // limits the value changes later.
    selectedChannel->setMax(0x7FFFFFFF);
    bindValues();
}

void PMixerDevice::bindValues() {
    // Called for the side effect: getParameterValue sets this device as the value's controller
    // along with the tag, and notify tells the values apart by that tag.
    for (int32 tag : {kTagSelected, kTagCopy, kTagPaste, kTagInit}) getParameterValue(tag);
}

// The three switches take over their states and the order flag is carried along, but the selected
// number is not copied. The values are new objects, so they have to be bound to this device again.
PMixerDevice::PMixerDevice(const PMixerDevice& other)
    : PDevice(other), selectedChannel(new PDeviceChannelValue(this)), copyValue(new UValue),
      pasteValue(new UValue), initValue(new UValue), orderDirty(other.orderDirty) {
    selectedChannel->setMax(0x7FFFFFFF);
    copyValue->setValue(other.copyValue->getValue());
    pasteValue->setValue(other.pasteValue->getValue());
    initValue->setValue(other.initValue->getValue());
    bindValues();
}

PMixerDevice::~PMixerDevice() {
    if (channelsNode) {
        // The member is cleared before the node is taken out, so nothing called during the removal
        // finds it through channelsNode. The release follows only when the node really was a
        // child.
        PDeviceNode* node = channelsNode;
        channelsNode = nullptr;
        if (PDeviceNode::removeChild(node)) node->release();
    }
    for (UValue* value : {static_cast<UValue*>(selectedChannel), copyValue, pasteValue, initValue}) {
        // Unbound before the release: a value that someone else still references must not go on
        // pointing to a destroyed controller.
        value->setController(nullptr, value->getTag(), false);
        value->release();
    }
}

tresult PMixerDevice::queryInterface(const TUID& iid, void** obj) {
    if (iid == IChannelSelectionMode::iid) {
        // The reference is counted on the device, because the part forwards its own addRef and
        // release to its owner.
        addRef();
        *obj = static_cast<IChannelSelectionMode*>(&selectionModePart);
        return kResultOk;
    }
    return PDevice::queryInterface(iid, obj);
}

UValue* PMixerDevice::getParameterValue(int32 tag) {
    UValue* value = nullptr;
    switch (tag) {
    case kTagSelected:
        value = selectedChannel;
        break;
    case kTagCopy:
        value = copyValue;
        break;
    case kTagPaste:
        value = pasteValue;
        break;
    case kTagInit:
        value = initValue;
        break;
    default:
        return PDevice::getParameterValue(tag);
    }
    // Binding is repeated at every lookup, so a value handed out here always has this device as
    // controller and the requested tag.
    value->setController(this, tag, false);
    return value;
}

bool PMixerDevice::removeChild(FNode* child) {
    // Whoever removes the channels node, the pointer is dropped with it; the next addChannel then
    // makes a new one.
    if (child && child == channelsNode) channelsNode = nullptr;
    return PDevice::removeChild(child);
}

void PMixerDevice::notify(CmObject* sender, int32 message) {
    UValue* value = UValue::cast(sender);
    // A sender that is no value ends here and does not reach the base class.
    if (!value) return;
    if (value->getTag() == kTagSelected) {
        // Selected when the message is delivered, over the list the channels are shown in.
        if (FMessenger* messenger = FMessenger::instance())
            messenger->postMessage(static_cast<FObject*>(this), new FMessage(kSyncSelectionMessage));
        return;
    }
    PDevice::notify(sender, message);
}

int32 PMixerDevice::handleMessage(FMessage* message) {
    if (message && message->isMessage(kSyncSelectionMessage)) {
        selectFromValue();
        return 1;
    }
    return PDevice::handleMessage(message);
}

void PMixerDevice::selectFromValue() {
    // Exclusive over the default list (the track mixer's); without one over this mixer's channels.
    PMixerChannel::selectChannel(getChannel(selectedChannel->getValue()), true, PMixerChannel::kExclusive,
                                 nullptr);
}

void PMixerDevice::onChangeDelivered(int32 message) {
    if (message == PMixerChannel::kSelectionChanged) {
        // Stays -1 when no channel is selected. With channels 2 and 5 selected the value becomes
        // 2.
        int32 first = -1;
        for (int32 i = 0; PMixerChannel* channel = getChannel(i); ++i) {
            if (channel->isSelected()) {
                first = i;
                break;
            }
        }
        selectedChannel->setValue(first);
    }
    PDevice::onChangeDelivered(message);
}

//------------------------------------------------------------------------------------------------
// Channels

PDeviceNode* PMixerDevice::createChannelsNode() {
    // The node gets this device as parent but is not yet among its children; addChannel does that.
    return new PDeviceNode(kChannelsNodeName, nullptr, this);
}

int32 PMixerDevice::countChannels() {
    return channelsNode ? channelsNode->countChildren() : 0;
}

PMixerChannel* PMixerDevice::getChannel(int32 index) {
    if (!channelsNode || index < 0 || index >= channelsNode->countChildren()) return nullptr;
    FNode* child = channelsNode->childAt(index);
    // A child of another class answers null just like an index out of range, and null ends the
    // walks over the channels. The node is therefore expected to hold channels only.
    return child && child->isTypeOf("PMixerChannel", true) ? static_cast<PMixerChannel*>(child) : nullptr;
}

int32 PMixerDevice::indexOfChannel(PMixerChannel* channel) {
    return channelsNode && channel ? channelsNode->indexOfChild(channel) : -1;
}

bool PMixerDevice::addChannel(PMixerChannel* channel, int32 flags) {
    if (!channel) return false;
    // -1 means no place was found: kOrdered is not set, there is no node yet, or every channel
    // there has a lower mixer index.
    int32 position = -1;
    if ((flags & kOrdered) != 0 && channelsNode) {
        // The position is one in the node: walk the node itself, not getChannel, whose order a
        // concrete mixer may define otherwise.
        for (int32 i = 0; i < channelsNode->countChildren(); ++i) {
            FNode* child = channelsNode->childAt(i);
            if (child && child->isTypeOf("PMixerChannel", true) &&
                static_cast<PMixerChannel*>(child)->getMixerIndex() >= channel->getMixerIndex()) {
                // Before the first channel with an equal or higher index: among 1, 3, 5 a new 3
                // goes to position 1, ahead of the old 3.
                position = i;
                break;
            }
        }
    }
    if (!channelsNode) {
        channelsNode = createChannelsNode();
        if (!channelsNode) return false;
        addChild(channelsNode);
    }
    // When the insertion fails nothing is announced, though a node made just above stays in place.
    if (!channelsNode->insertChild(channel, position)) return false;
    notifyChangedLater(kChannelsChanged);
    return true;
}

bool PMixerDevice::removeChannel(PMixerChannel* channel) {
    // The change is announced only if the channel was in the node. No reference is released here.
    if (!channelsNode || !channel || !channelsNode->removeChild(channel)) return false;
    notifyChangedLater(kChannelsChanged);
    return true;
}

bool PMixerDevice::updateChannelOrder(bool force) {
    // Nothing is sorted or announced while the order is up to date, unless forced. The flag is set
    // from outside, when a channel's mixer index changes.
    if (!orderDirty && !force) return true;
    if (channelsNode) channelsNode->sortChildren();
    orderDirty = false;
    notifyChangedLater(kChannelsChanged);
    return true;
}

void PMixerDevice::refreshChannelNodes() {
    if (channelsNode) channelsNode->makeChildNamesUnique();
}

PMixerChannel* PMixerDevice::getSelectedChannel(int32 n) {
    // n counts selected channels only, as the decrement is reached just for those. With 0, 2 and 5
    // selected, n = 1 skips channel 0 and answers channel 2. Past the last one the result is null.
    for (int32 i = 0; PMixerChannel* channel = getChannel(i); ++i)
        if (channel->isSelected() && n-- == 0) return channel;
    return nullptr;
}

void PMixerDevice::selectChannel(PMixerChannel* channel) {
    // Passes this mixer as the list, unlike selectFromValue, which leaves the choice to the
    // default list.
    PMixerChannel::selectChannel(channel, true, PMixerChannel::kExclusive, this);
}

void PMixerDevice::resetSelectedChannels() {
    for (int32 i = 0; PMixerChannel* channel = getChannel(i); ++i)
        PMixerChannel::setChannelSelected(channel, false, false);
}

bool PMixerDevice::setWriteAll(bool on) {
    for (int32 i = 0; PMixerChannel* channel = getChannel(i); ++i)
        channel->setParameterValue(kTagWriteEnable, on ? 1 : 0);
    return true;
}

bool PMixerDevice::setReadAll(bool on) {
    for (int32 i = 0; PMixerChannel* channel = getChannel(i); ++i)
        channel->setParameterValue(kTagReadEnable, on ? 1 : 0);
    return true;
}

bool PMixerDevice::isAnyWriteEnabled() {
    for (int32 i = 0; PMixerChannel* channel = getChannel(i); ++i)
        if (channel->isWriteEnabledDeep()) return true;
    return false;
}

bool PMixerDevice::isAnyReadEnabled() {
    for (int32 i = 0; PMixerChannel* channel = getChannel(i); ++i)
        if (channel->isReadEnabledDeep()) return true;
    return false;
}

UValue* PMixerDevice::getValue(const char8* name) {
    if (!name) return nullptr;
    if (std::strcmp(name, "selected") == 0) return getParameterValue(kTagSelected);
    if (std::strcmp(name, "copy") == 0) return getParameterValue(kTagCopy);
    if (std::strcmp(name, "paste") == 0) return getParameterValue(kTagPaste);
    if (std::strcmp(name, "init") == 0) return getParameterValue(kTagInit);
    // The two display values belong to the solo manager and are fetched through its update calls,
    // not from this device's own values.
    if (std::strcmp(name, "soloDisplay") == 0) return PSoloManager::instance()->updateSoloIndicator();
    if (std::strcmp(name, "muteDisplay") == 0) return PSoloManager::instance()->updateMuteIndicator();
    return findValue(name);
}

//------------------------------------------------------------------------------------------------
// Link groups

namespace {

// Takes the channel out of its group; the group goes from the list when fewer than two members
// are left, its last member leaving too.
void leaveGroup(PMixerChannel* channel) {
    PMixerGroup* group = channel->getLinkGroup();
    if (!group) return;
    // Held for the duration of the function: the channel drops its reference on leaving, which may
    // be the last, and the group is still used below.
    group->addRef();
    group->removeMember(channel);
    // A pair A, B: once A has left, one member remains, so B is removed too and the group leaves
    // the list. Of three members two remain, and the group stays. Index 0 is asked again each time
    // because the members move up.
    if (group->countMembers() < 2) {
        while (PMixerChannel* member = group->getMember(0)) group->removeMember(member);
        PMixerGroup::removeGroup(group);
    }
    group->release();
}

String freeGroupName() {
    // Takes the lowest free number: with "Link 1" and "Link 3" in use the answer is "Link 2".
    for (int32 number = 1;; ++number) {
        String name;
        name.printf(u"Link %d", number);
        if (!PMixerGroup::findGroup(name.text16())) return name;
    }
}

} // namespace

bool PMixerDevice::linkChannels() {
    // Collected in full before any group is touched; with fewer than two selected, existing links
    // stay as they are.
    std::vector<PMixerChannel*> chosen;
    for (int32 i = 0; PMixerChannel* channel = getSelectedChannel(i); ++i) chosen.push_back(channel);
    if (chosen.size() < 2) return false;
    // Old groups are left before the name is chosen, so the name of a group dissolved here can be
    // used again for the new one.
    for (PMixerChannel* channel : chosen) leaveGroup(channel);
    auto* group = new PMixerGroup(freeGroupName().text16());
    for (PMixerChannel* channel : chosen) group->addMember(channel);
    PMixerGroup::addGroup(group);
    return true;
}

bool PMixerDevice::unlinkChannels() {
    std::vector<PMixerChannel*> chosen;
    for (int32 i = 0; PMixerChannel* channel = getSelectedChannel(i); ++i)
        if (channel->getLinkGroup()) chosen.push_back(channel);
    // If both members of a pair were chosen, the first call dissolves the group and the second
    // finds none and returns. The result still counts both, since the list was built beforehand.
    for (PMixerChannel* channel : chosen) leaveGroup(channel);
    return !chosen.empty();
}
