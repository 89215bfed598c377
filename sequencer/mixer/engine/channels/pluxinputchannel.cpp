/*
 * Builds, wires and tears down a mixer channel that runs from a device bus at the head of its
 * chain to a recorder bus at its end, and holds the bus helpers it shares with the output channel.
 * Construction with build on makes the process channel, then the device bus, then the recorder
 * unit, and registers both busses with the mixer. Teardown goes through DeviceBusUnit::release,
 * which suspends the process root before it changes the graph. The mixer pointer is not counted,
 * so registeredMixer vets it before teardown or renaming uses it. A flag read at start-up gates
 * the automation overrides.
 */
#include "sequencer/mixer/engine/channels/pluxinputchannel.h"

#include "sequencer/audio/device/pluxdirectmonitoring.h"
#include "sequencer/audio/graph/busses/ibusdescriptor.h"
#include "sequencer/audio/graph/busses/pluxhalyxbuspin.h"
#include "sequencer/audio/graph/busses/pluxophalyxbus.h"
#include "sequencer/audio/graph/busses/pluxophalyxinputbus.h"
#include "sequencer/audio/graph/channels/iprocesschannelowner.h"
#include "sequencer/audio/graph/channels/pluxprocessbus.h"
#include "sequencer/audio/graph/channels/pluxprocesschannel.h"
#include "sequencer/audio/graph/disk/pluxoprecorder.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/engine/routing/pluxbusdescriptor.h"
#include "sequencer/mixer/engine/routing/pluxbusvalue.h"
#include "sequencer/mixer/halyx/phalyxmanager.h"
#include "sequencer/mixer/resumeenginelater.h"
#include "sequencer/mixer/slots/editionlimit.h"
#include "sequencer/model/project/imixerchannel.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/win/edition/editionstore.h"

#include <cmath>
#include <cstring>
#include <limits>

CMOBJECT_REGISTER(PLUXInputChannel, PLUXChannel, 0)

namespace {

// Set once by the start-up procedure, before any input channel exists.
bool trackMixerInputs = false;

const OneTimeProcedure inputChannelStartUpProcedure(true, &PLUXInputChannel::startUp, "PLUXInputChannel", 50);

// Null for a null bus or another type, so callers test one result. The input channel's bus is a
// PluxOpHalyxInputBus, so the lookup relies on isTypeOf accepting base class names too.
PluxOpHalyxBus* asDeviceBus(PluxOperator* bus) {
    return bus && bus->isTypeOf("PluxOpHalyxBus") ? static_cast<PluxOpHalyxBus*>(bus) : nullptr;
}

// The channel's own device bus: its input bus operator when that is a device bus.
PluxOpBus* inputDeviceBusOf(const PLUXChannel& channel) {
    return asDeviceBus(channel.getInputBusOperator());
}

// The process unit of an operator prepares its processing again (a new bus operator changes the
// buffers it binds): its connect pass runs at its next start.
void prepareUnitAgain(PluxOperator* op) {
    if (PluxProcessUnit* unit = op ? op->getProcessUnit() : nullptr) unit->reconnect();
}

} // namespace

//------------------------------------------------------------------------------------------------
// Device-bus descriptors

int32 describeDeviceBusTo(PluxOpBus* bus, Plux::IBusDescriptor* descriptor) {
    PluxOpHalyxBus* device = asDeviceBus(bus);
    if (!device || !descriptor || !device->describeTo(descriptor)) return 1;
    // The engine's own descriptor also carries the bus id and the child busses.
    CmObject* object = castToCmObject(descriptor);
    // Another kind of descriptor still counts as success: describeTo has already filled it, and it
    // has no place for the id and children.
    if (!object || !object->isTypeOf("Plux::BusDescriptor")) return 0;
    auto* full = static_cast<Plux::BusDescriptor*>(object);
    full->id = device->getBusId();
    const int32 children = device->countChildBusses();
    for (int32 i = 0; i < children; ++i) {
        PluxOpBus* child = device->getChildBus(i);
        if (!child) continue;
        // A child without a speaker arrangement still gets an entry with its id; the entry then
        // keeps its default speakers. The entry is handed to addChild and not released here.
        auto* entry = new Plux::BusDescriptor;
        if (const ASpeakerArrangement* speakers = child->getOutputArrangement(0))
            entry->setSpeakersFrom(*speakers);
        entry->id = child->getBusId();
        full->addChild(entry);
    }
    return 0;
}

int32 applyDeviceBusFrom(PluxOpBus* bus, Plux::IBusDescriptor* descriptor) {
    PluxOpHalyxBus* device = asDeviceBus(bus);
    return device && descriptor && device->applyFrom(descriptor) ? 0 : 1;
}

tresult describeDeviceBusInto(PluxOpBus* bus, FUnknown* target) {
    void* raw = nullptr;
    // A successful queryInterface adds a reference, which the release below gives back once the
    // result is held.
    if (!target || target->queryInterface(Plux::IBusDescriptor::iid, &raw) != kResultOk || !raw) return 1;
    auto* descriptor = static_cast<Plux::IBusDescriptor*>(raw);
    const int32 result = describeDeviceBusTo(bus, descriptor);
    descriptor->release();
    return result;
}

// A unit without a bus still joins the root, but the channel's output and the bus collection stay
// untouched and the answer is null. The call to setOutputBusOperator is virtual, so the channel's
// own override runs and has the unit prepare again for its new bus.
PluxOpBus* DeviceBusUnit::install(PLUXChannel& channel, PluxProcessBus* unit, PLUXMixerDevice* mixer) {
    if (!unit) return nullptr;
    if (PluxProcessRoot* root = PluxProcessRoot::instance()) {
        root->suspend();
        resumeEngineLater later;
        root->addChild(unit);
    }
    PluxOpBus* bus = unit->getBusOperator();
    if (!bus) return nullptr;
    channel.setOutputBusOperator(bus);
    if (mixer) mixer->getBusCollection().addBus(bus);
    return bus;
}

// The bus comes from the unit, so everything that uses it happens before unit->release(). A null
// unit returns before the root is suspended, which makes a second release of the same channel
// harmless to the engine's run state.
void DeviceBusUnit::release(PLUXChannel& channel, PluxProcessBus* unit, PLUXMixerDevice* mixer) {
    if (!unit) return;
    if (PluxProcessRoot* root = PluxProcessRoot::instance()) root->suspend();
    resumeEngineLater later;
    PluxOpBus* bus = unit->getBusOperator();
    if (mixer) mixer->getBusCollection().removeBus(bus);
    // The chain no longer feeds a bus that has left the graph.
    if (bus && channel.getOutputBusOperator() == bus) channel.PLUXChannel::setOutputBusOperator(nullptr);
    if (PluxProcessNode* parent = unit->getParent()) parent->removeChild(unit);
    unit->release();
}

void DeviceBusUnit::announceRename(PLUXMixerDevice* mixer, PluxOpBus* bus) {
    if (mixer) mixer->refreshRoutingValues(bus);
}

tresult DeviceBusOwnerPart::queryInterface(const TUID& iid, void** obj) {
    return channel->queryInterface(iid, obj);
}

// The part keeps no count of its own: a reference to it is a reference to the channel, which
// deletes the part in its destructor.
uint32 DeviceBusOwnerPart::addRef() {
    return channel->addRef();
}

uint32 DeviceBusOwnerPart::release() {
    return channel->release();
}

int32 DeviceBusOwnerPart::describeDeviceBus(Plux::IBusDescriptor* descriptor) {
    return describeDeviceBusTo(deviceBus(*channel), descriptor);
}

int32 DeviceBusOwnerPart::applyDeviceBus(Plux::IBusDescriptor* descriptor) {
    return applyDeviceBusFrom(deviceBus(*channel), descriptor);
}

const char8* DeviceBusOwnerPart::getTagText() {
    // The converted text lives in a member because the returned pointer refers to its buffer; a
    // local string would be gone on return.
    narrowTag = channel->getTagText();
    narrowTag.toMultiByte();
    return narrowTag.text8() ? narrowTag.text8() : "";
}

//------------------------------------------------------------------------------------------------
// Construction and destruction

PLUXInputChannel::PLUXInputChannel()
    : PLUXChannel(), ownerPart(new DeviceBusOwnerPart(this, true, &inputDeviceBusOf)) {}

PLUXInputChannel::PLUXInputChannel(const char8* name, const char16* title, PLUXMixerDevice* owner,
                                   int32 channelNumber, bool build)
    : PLUXChannel(name ? name : kDefaultName, title, owner, channelNumber),
      ownerPart(new DeviceBusOwnerPart(this, true, &inputDeviceBusOf)) {
    setKind(kKindInput);
    // Only buildChannel sets the mixer field. A channel made without build therefore has no
    // registered mixer, and its teardown skips the bus collection.
    if (build) buildChannel(owner ? owner : PLUXMixerDevice::instance());
}

// The recorder unit and mixer are not copied and start as null from their member initializers. The
// owner part is made anew because it must point at this channel, not at the one copied.
PLUXInputChannel::PLUXInputChannel(const PLUXInputChannel& other)
    : PLUXChannel(other), ownerPart(new DeviceBusOwnerPart(this, true, &inputDeviceBusOf)) {}

// The device bus is unregistered first, while the input bus operator still leads to it. The owner
// part goes last, after the releases that may still reach the channel's interfaces.
PLUXInputChannel::~PLUXInputChannel() {
    if (PLUXMixerDevice* owner = registeredMixer()) owner->getBusCollection().removeBus(getDeviceBus());
    releaseRecorderUnit();
    PLUXChannel::releaseProcessChannel();
    delete ownerPart;
}

ChannelSetup PLUXInputChannel::editionSetup() {
    // An audio channel's rack and processors, without sends.
    ChannelSetup setup = editionAudioSetup();
    setup.sendCount = 0;
    return setup;
}

// Runs inside the constructor, so virtual calls such as createSourceOperator and
// setOutputBusOperator resolve to this class and not to a derived one.
void PLUXInputChannel::buildChannel(PLUXMixerDevice* owner) {
    mixer = owner;
    const ChannelSetup* installed = getInstalledChannelSetup(kKindInput);
    build(installed ? *installed : editionSetup());
    if (PLUXBusValue* value = getInputBusValue()) value->setKind(PLUXBusValue::kKindNothing, this);

    // The device bus is the channel's source: processed at the head of its chain.
    PluxOperator* source = createSourceOperator();
    if (source) {
        auto* device = static_cast<PluxOpBus*>(source);
        // Lifts a low id into the device range before addBus sees it: 5 becomes 1000005, while
        // 1000005 stays as it is.
        if (device->getBusId() < kDeviceBusIdBase) device->setBusId(device->getBusId() + kDeviceBusIdBase);
        setSourceOperator(source);
        setInputBusOperator(device);
        if (mixer) mixer->getBusCollection().addBus(device);
    }
    if (PLUXBusValue* value = getOutputBusValue()) value->setKind(PLUXBusValue::kKindNothing, this);

    // The field is set before install runs, so getRecorderBus, getProcessUnit and acceptsOutputBus
    // already know the unit when setOutputBusOperator is reached.
    recorderUnit = new PluxProcessRecorder(String(kRecorderUnitName), PluxOpBus::kChannelRecorderBus);
    // The recorder bus takes the channel's name and an id apart from the device busses' before it
    // is installed and registered.
    if (PluxOpBus* recorder = recorderUnit->getBusOperator()) {
        recorder->setName(String(getTitle()));
        // The same shift with the recorder base: id 5 becomes 2000005, apart from a device bus at
        // 1000005.
        if (recorder->getBusId() < kRecorderBusIdBase)
            recorder->setBusId(recorder->getBusId() + kRecorderBusIdBase);
    }
    DeviceBusUnit::install(*this, recorderUnit, mixer);
}

PLUXMixerDevice* PLUXInputChannel::registeredMixer() const {
    // Compares the stored pointer with the current mixer without dereferencing it, since that
    // mixer may already be gone. Null means there is no collection left to update.
    return mixer && mixer == PLUXMixerDevice::instance() ? mixer : nullptr;
}

tresult PLUXInputChannel::queryInterface(const TUID& iid, void** obj) {
    if (obj && iid == IDeviceBusOwner::iid) {
        // The reference is taken on the channel, matching the part's release, which also goes
        // there. A null obj falls through to the base.
        addRef();
        *obj = static_cast<IDeviceBusOwner*>(ownerPart);
        return kResultOk;
    }
    return PLUXChannel::queryInterface(iid, obj);
}

//------------------------------------------------------------------------------------------------
// Automation writing

bool PLUXInputChannel::startUp() {
    // Any edition value that is not explicitly off counts as on.
    trackMixerInputs = !EditionStore::isEditionValueOff(EditionKey::kTrackMixerInputs);
    return true;
}

bool PLUXInputChannel::isTrackMixerInputs() {
    return trackMixerInputs;
}

void PLUXInputChannel::setTrackMixerInputs(bool on) {
    trackMixerInputs = on;
}

void PLUXInputChannel::setWriteEnabled(bool on, bool stopAtRoots) {
    // Switching off always reaches the base; switching on is turned into off while the flag is
    // false.
    PLUXChannel::setWriteEnabled(on && trackMixerInputs, stopAtRoots);
}

bool PLUXInputChannel::isWriteEnabled() {
    return trackMixerInputs && PLUXChannel::isWriteEnabled();
}

UValue* PLUXInputChannel::getWriteEnableValue() {
    // Callers must expect null here, even on a fully built channel, when the flag is off.
    return trackMixerInputs ? PLUXChannel::getWriteEnableValue() : nullptr;
}

//------------------------------------------------------------------------------------------------
// Engine side

void PLUXInputChannel::setOutputBusOperator(PluxOpBus* bus) {
    PLUXChannel::setOutputBusOperator(bus);
    // The base has to install the bus first, so that the unit's next connect pass binds the new
    // one. Other bus types, and null, need no new pass.
    if (bus && bus->isTypeOf("PluxOpRecorder")) prepareUnitAgain(bus);
}

void PLUXInputChannel::releaseRecorderUnit() {
    // The field is cleared before the unit is released, so lookups made meanwhile find no unit. A
    // later call, such as the destructor's after releaseProcessChannel, passes null and does
    // nothing.
    PluxProcessRecorder* unit = recorderUnit;
    recorderUnit = nullptr;
    DeviceBusUnit::release(*this, unit, registeredMixer());
}

void PLUXInputChannel::releaseProcessChannel() {
    releaseRecorderUnit();
    PLUXChannel::releaseProcessChannel();
}

PluxProcessUnit* PLUXInputChannel::getProcessUnit() {
    // Null before the channel is built and after its recorder unit is released.
    return recorderUnit;
}

PluxOperator* PLUXInputChannel::createSourceOperator() {
    return new PluxOpHalyxInputBus(String(getTitle()));
}

void PLUXInputChannel::notifyRecorderBus() {
    PluxOpBus* bus = getOutputBusOperator();
    // Looks at the current output bus instead of the recorder unit, so a null output or a bus of
    // another type is skipped.
    if (bus && bus->isTypeOf("PluxOpRecorder")) static_cast<PluxOpRecorder*>(bus)->updateRingLength();
}

bool PLUXInputChannel::acceptsOutputBus(PluxOperator* bus) {
    if (PLUXChannel::acceptsOutputBus(bus)) return true;
    if (!bus || !recorderUnit || bus != recorderUnit->getBusOperator()) return false;
    PluxProcessChannel* chain = getProcessChannel();
    // Feeding the recorder from a chain that already depends on it would close a loop in the
    // graph. Without a process channel there is nothing that could depend on it.
    return !chain || !chain->dependsOn(recorderUnit);
}

tresult PLUXInputChannel::describeInputTo(FUnknown* target) {
    return describeDeviceBusInto(getDeviceBus(), target);
}

void PLUXInputChannel::updateDirectMonitoringRoutes(PluxOpBus* bus, CmLinkedList& result) {
    if (!bus) return;
    PluxOpBus* input = getInputBusOperator();
    if (!input || !input->isTypeOf("PluxOpHalyxInputBus")) return;
    auto* device = static_cast<PluxOpHalyxBus*>(input);
    PHalyxManager* manager = PHalyxManager::instance();
    if (!manager || !manager->supportsDirectMonitoring()) return;
    bool connected = false;
    // One connected pin is enough, so the search stops at the first; the port of each stream is
    // looked up separately below.
    for (int32 i = 0; i < device->countPins() && !connected; ++i)
        connected = device->getPin(i)->getConnectedPort() != nullptr;
    if (!connected) return;

    // The list may already hold streams from other callers. With 2 entries before the call and 2
    // added by the base, indexes 0 and 1 are skipped and only 2 and 3 get a port, which relies on
    // the base appending at the end.
    const int32 before = result.count();
    PLUXChannel::updateDirectMonitoringRoutes(bus, result);
    int32 index = 0;
    for (const CmLink* link = result.getHead(); link; link = link->next, ++index) {
        if (index < before) continue;
        const auto* stream = static_cast<const PluxDirectMonitoringStream*>(link->object);
        PluxHalyxBusPin* pin = device->findPinForSpeaker(stream->getSpeaker());
        PPort* port = pin ? pin->getConnectedPort() : nullptr;
        // A stream whose speaker has no pin, or whose pin is not wired, keeps its connections as
        // the base made them.
        if (!port) continue;
        for (const CmLink* route = stream->getConnections().getHead(); route; route = route->next) {
            auto* connection = static_cast<PluxDirectMonitoringConnection*>(route->object);
            // The check is made per connection, since one input port may reach some output ports
            // directly and not others.
            if (manager->canRouteDirectly(port, connection->getOutputPort())) connection->setInputPort(port);
        }
    }
}

PluxOpBus* PLUXInputChannel::getDeviceBus() const {
    return inputDeviceBusOf(*this);
}

PluxOpBus* PLUXInputChannel::getRecorderBus() const {
    return recorderUnit ? recorderUnit->getBusOperator() : nullptr;
}

//------------------------------------------------------------------------------------------------
// Reactions and lookups

void PLUXInputChannel::passNameToBusses() {
    const String name(getTitle());
    if (PluxOpBus* device = getInputBusOperator()) device->setName(name);
    if (PluxOpBus* recorder = getOutputBusOperator()) {
        recorder->setName(name);
        // Only the recorder bus is announced, as it is the one other channels show as their input.
        DeviceBusUnit::announceRename(registeredMixer(), recorder);
    }
}

bool PLUXInputChannel::onValueEdited(UValue* value, double time) {
    // The null test keeps a null value from matching a missing title value. The busses carry the
    // new name before the base reacts.
    if (value && value == getTitleValue()) passNameToBusses();
    return PLUXChannel::onValueEdited(value, time);
}

UValue* PLUXInputChannel::getNamedValue(const char8* name) {
    // These names answer null as if the channel lacked the value, even where the base would supply
    // one.
    for (const char8* hidden : {PMixerChannel::kSoloName, IMixerChannel::kRecordEnableName,
                                IMixerChannel::kMonitorName, IProcessChannelOwner::kInputBusName,
                                IProcessChannelOwner::kOutputBusName, IMixerChannel::kMixerIndexName})
        if (isName(name, hidden)) return nullptr;
    return PLUXChannel::getNamedValue(name);
}

bool PLUXInputChannel::hasFeature(const char8* name) {
    // Goes with the names hidden in getNamedValue: solo is denied in both places.
    if (isName(name, kHasSoloName) || isName(name, kHasColorName)) return false;
    return PLUXChannel::hasFeature(name);
}
