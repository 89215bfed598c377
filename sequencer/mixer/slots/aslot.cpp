/*
 * Keeps a rack position's device and everything that mirrors it in step: the pointer, the child
 * entry, the dependent link and the "hasDevice" value. Devices go in through setDevice and come
 * out through dropDevice, which setDevice and the destructor share. getProcessor, the name lookups
 * and the answers for the process graph are worked out from the current device, operator and flags
 * on request, so nothing there needs refreshing after a swap.
 */
#include "sequencer/mixer/slots/aslot.h"

#include "sequencer/audio/graph/operators/pluxoperator.h"
#include "sequencer/audio/graph/patchers/pluxoppatcher.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/mixer/devices/pdevice.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/processors/ichannelpanner.h"
#include "sequencer/mixer/processors/ichannelprocessor.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/mixer/slots/iinsertdevices.h"
#include "sequencer/ui/values/controllers/icontroller.h"
#include "sequencer/ui/values/uvalue.h"

#include <cstring>

CMOBJECT_REGISTER(ASlot, PDeviceNode, 0)

ASlot::ASlot() : PDeviceNode("Slot", nullptr, nullptr), hasDeviceValue(new UValue) {}

// The device and operator pointers start null, and channelSlotPart is bound to the new slot by its
// member initializer, so its owner is never the copied slot.
ASlot::ASlot(const ASlot& other)
    : PDeviceNode(other), slotFlags(other.slotFlags), hasDeviceValue(new UValue), index(other.index),
      kind(other.kind) {}

ASlot::~ASlot() {
    // Must come before hasDeviceValue is released, because dropDevice still writes 0 to it.
    dropDevice(true);
    hasDeviceValue->release();
    setOperator(nullptr);
}

void ASlot::setOperator(PluxOperator* op) {
    if (slotOperator) slotOperator->release();
    slotOperator = op;
}

ASlotFolder* ASlot::getFolder() {
    FNode* parent = getParent();
    return parent && parent->isTypeOf("ASlotFolder", true) ? static_cast<ASlotFolder*>(parent) : nullptr;
}

// A non-null result does not prove that the name matched: an unknown name yields the device.
FNode* ASlot::findChild(const char8* name) {
    if (FNode* child = FNode::findChild(name)) return child;
    return device;
}

PDeviceNode* ASlot::getParameterNode(bool /*create*/) {
    return device;
}

bool ASlot::isParameterAutomatable(int32 tag) {
    if (!isAutomationAllowed()) return false;
    return getParameterInfo(kParamAutomatable, tag, nullptr) != 0;
}

void ASlot::dropDevice(bool release) {
    if (!device) return;
    PDevice* old = device;
    // Cleared before the device is notified, so code reached from that message finds the slot
    // empty and a nested dropDevice returns at once.
    device = nullptr;
    old->removeDependent(this);
    if (release) old->notifyChanged(kDeviceLeftSlot);
    // The child entry holds the slot's reference: taken out, it passes to the caller or is
    // released here.
    removeChild(old);
    if (release) old->release();
    hasDeviceValue->setValue(0);
}

void ASlot::setDevice(PDevice* newDevice, bool destroyPrevious) {
    // Setting the current device again changes no references; going on would release the very
    // device about to be stored.
    if (newDevice == device) return;
    dropDevice(destroyPrevious);
    if (!newDevice) return;
    device = newDevice;
    if (!isAutomationAllowed()) {
        // The device keeps its switch states; the user cannot change them.
        if (UValue* read = device->getReadEnableValue()) read->plugSetEnabled(false);
        if (UValue* write = device->getWriteEnableValue()) write->plugSetEnabled(false);
    }
    // Takes over the caller's reference unless the device is a child already.
    if (indexOfChild(device) < 0) addChild(device);
    device->addDependent(this);
    hasDeviceValue->setValue(1);
}

PluxOperator* ASlot::getProcessor() const {
    if (!device) return nullptr;
    // The panner interface is asked first, so a device offering both answers as a panner.
    if (IChannelPanner* panner = IChannelPanner::of(device)) return panner->getEngineOperator();
    if (IChannelProcessor* processor = IChannelProcessor::of(device)) return processor->getEngineOperator();
    // A plug-in's controller device lives in the plug-in host, which names its engine operator.
    IInsertDevices* host = IInsertDevices::instance();
    return host ? host->getEngineOperator(device) : nullptr;
}

bool ASlot::loadPreset(CmArchive& archive) {
    // With only automation allowed, the flags go from 0x2 to 0x3 for the load and back to 0x2,
    // whether or not it succeeds.
    setSlotFlag(kFlagPresetLoad, true);
    const bool loaded = load(archive);
    setSlotFlag(kFlagPresetLoad, false);
    return loaded;
}

void ASlot::setAutomationAllowed(bool allowed) {
    setSlotFlag(kFlagAutomationAllowed, allowed);
    // The node flag has the opposite sense of the slot flag, so both have to change together.
    setNodeFlag(kNodeNoAutomation, !allowed);
    if (IChannelPanner* panner = IChannelPanner::of(device)) panner->setAutomationAllowed(allowed);
}

UValue* ASlot::getValue(const char8* name) {
    if (name && std::strcmp(name, "hasDevice") == 0) return hasDeviceValue;
    return findValue(name);
}

bool ASlot::getBool(const char8* name) {
    if (!name) return false;
    if (std::strcmp(name, "hasOperator") == 0)
        return getProcessor() != nullptr && !hasSlotFlag(kFlagRemovingDevice);
    if (std::strcmp(name, "multiProgram") == 0 || std::strcmp(name, "hasProgram") == 0) {
        IController* controller = device ? device->getController() : nullptr;
        return controller && controller->checkCondition(name);
    }
    return false;
}

FUnknown* ASlot::getObject(const char8* name) {
    if (name && std::strcmp(name, "fxdevice") == 0 && device) return device->getController();
    return nullptr;
}

std::string ASlot::ChannelSlotPart::getDevicePath() const {
    String path;
    if (!owner->getPath(path)) return std::string();
    // text8 is read only after this conversion; a null result becomes an empty string, since
    // std::string cannot be built from null.
    path.toMultiByte();
    return path.text8() ? std::string(path.text8()) : std::string();
}

bool ASlot::ChannelSlotPart::isPreFader() const {
    // The rack is null for a slot outside any rack, so overrides of isPreFader must accept null.
    return owner->isPreFader(owner->getFolder());
}

PluxOpPatcher* ASlot::ChannelSlotPart::getSlotPatcher() const {
    // Reads the owned operator directly, because the virtual getSlotOperator returns null unless a
    // kind overrides it.
    PluxOperator* op = owner->slotOperator;
    return op && op->isTypeOf("PluxOpPatcher", true) ? static_cast<PluxOpPatcher*>(op) : nullptr;
}
