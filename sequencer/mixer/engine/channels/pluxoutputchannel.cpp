/*
 * Builds and tears down a mixer channel that starts at a mix bus, which other channels feed, and
 * ends at the device bus of its own output unit. buildChannel makes the process channel, then the
 * mix bus, then the output unit, which DeviceBusUnit::install adds to the graph. The two busses
 * are released by different routes: the mix bus is unregistered in the destructor, the device bus
 * through releaseOutputUnit. The registered mixer is checked against the current one before either
 * step.
 */
#include "sequencer/mixer/engine/channels/pluxoutputchannel.h"

#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/busses/pluxophalyxoutputbus.h"
#include "sequencer/audio/graph/channels/iprocesschannelowner.h"
#include "sequencer/audio/graph/channels/pluxprocessbus.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/mixer/engine/channels/pluxinputchannel.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/engine/routing/pluxbusvalue.h"
#include "sequencer/mixer/slots/editionlimit.h"
#include "sequencer/model/project/imixerchannel.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/win/edition/editionstore.h"

#include <cstring>

CMOBJECT_REGISTER(PLUXOutputChannel, PLUXChannel, 0)

namespace {

// The channel's own device bus: the output unit's operator when that is a device bus.
PluxOpBus* outputDeviceBusOf(const PLUXChannel& channel) {
    // The unchecked cast holds because this lookup is given only to owner parts made by the
    // constructors of PLUXOutputChannel.
    PluxOpBus* bus = static_cast<const PLUXOutputChannel&>(channel).getDeviceBus();
    return bus && bus->isTypeOf("PluxOpHalyxBus") ? bus : nullptr;
}

} // namespace

//------------------------------------------------------------------------------------------------
// Construction and destruction

PLUXOutputChannel::PLUXOutputChannel()
    : PLUXChannel(), ownerPart(new DeviceBusOwnerPart(this, false, &outputDeviceBusOf)) {
    if (UValue* click = getClickValue()) click->plugSetEnabled(true);
}

PLUXOutputChannel::PLUXOutputChannel(const char16* title, PLUXMixerDevice* owner, int32 channelNumber,
                                     const char8* name, bool build)
    : PLUXChannel(name ? name : kDefaultName, title, owner, channelNumber),
      ownerPart(new DeviceBusOwnerPart(this, false, &outputDeviceBusOf)) {
    setKind(kKindOutput);
    // The base receives owner as given, even null; only the build falls back to the program's
    // mixer.
    if (build) buildChannel(owner ? owner : PLUXMixerDevice::instance());
    // The only channel kind here whose metronome click can be switched on.
    if (UValue* click = getClickValue()) click->plugSetEnabled(true);
}

// The copy needs an owner part of its own, since the part answers for the channel it points at.
PLUXOutputChannel::PLUXOutputChannel(const PLUXOutputChannel& other)
    : PLUXChannel(other), ownerPart(new DeviceBusOwnerPart(this, false, &outputDeviceBusOf)) {}

PLUXOutputChannel::~PLUXOutputChannel() {
    // Unregisters the mix bus only, before the base's release; the device bus leaves the
    // collection in releaseOutputUnit.
    if (PLUXMixerDevice* owner = registeredMixer()) owner->getBusCollection().removeBus(getMixBus());
    releaseOutputUnit();
    PLUXChannel::releaseProcessChannel();
    delete ownerPart;
}

ChannelSetup PLUXOutputChannel::editionSetup() {
    ChannelSetup setup;
    setup.insertCount = editionLimit(EditionKey::kNumMasterInsertsFx);
    setup.preInsertCount = editionLimit(EditionKey::kNumMasterPreInsertsFx);
    // The edition's control room switch decides the output count: 0 when it is off, otherwise 1.
    // Insert counts and EQ position also come from the edition, while the flags below are fixed.
    setup.outputCount = EditionStore::isEditionValueOff(EditionKey::kUseControlRoom) ? 0 : 1;
    setup.eqPosition = editionPosition("kMasterEqPosition");
    setup.hasEq = true;
    setup.hasListenTaps = true;
    setup.hasExtraOutputTap = true;
    setup.hasCompressor = true;
    setup.hasInputFilter = true;
    return setup;
}

PluxProcessBus* PLUXOutputChannel::createOutputUnit(const String& name, bool delegateChildBusses) {
    return new PluxProcessHalyxOutputs(name, delegateChildBusses);
}

void PLUXOutputChannel::buildChannel(PLUXMixerDevice* owner) {
    mixer = owner;
    const ChannelSetup* installed = getInstalledChannelSetup(kKindOutput);
    // An installed setup replaces the edition's as a whole; the two are not merged.
    build(installed ? *installed : editionSetup());
    if (PLUXBusValue* value = getInputBusValue()) value->setKind(PLUXBusValue::kKindNothing, this);

    // The bus the other channels mix into is the channel's source: processed at the head of its
    // chain.
    PluxOperator* source = createSourceOperator();
    if (source) {
        auto* mixBus = static_cast<PluxOpBus*>(source);
        // createSourceOperator gives the bus a fixed name, so the title is set here, before the
        // bus is registered and shown as a routing choice.
        mixBus->setName(String(getTitle()));
        setSourceOperator(source);
        setInputBusOperator(mixBus);
        if (mixer) mixer->getBusCollection().addBus(mixBus);
    }
    if (PLUXBusValue* value = getOutputBusValue()) value->setKind(PLUXBusValue::kKindNothing, this);

    // Stored before install runs, so getDeviceBus and acceptsOutputBus already recognise the
    // unit's bus when install sets it as the channel's output.
    outputUnit = createOutputUnit(String(getTitle()), true);
    DeviceBusUnit::install(*this, outputUnit, mixer);
}

PLUXMixerDevice* PLUXOutputChannel::registeredMixer() const {
    // The stored pointer is only compared, never followed, unless it is the current mixer.
    return mixer && mixer == PLUXMixerDevice::instance() ? mixer : nullptr;
}

tresult PLUXOutputChannel::queryInterface(const TUID& iid, void** obj) {
    if (obj && iid == IDeviceBusOwner::iid) {
        // Counted on the channel, because the owner part forwards its release there.
        addRef();
        *obj = static_cast<IDeviceBusOwner*>(ownerPart);
        return kResultOk;
    }
    return PLUXChannel::queryInterface(iid, obj);
}

//------------------------------------------------------------------------------------------------
// Engine side

void PLUXOutputChannel::setOutputBusOperator(PluxOpBus* bus) {
    PLUXChannel::setOutputBusOperator(bus);
    // The unit binds its buffers in its connect pass, so a new device bus needs that pass again.
    // It comes after the base call, which installs the bus.
    if (bus && bus->isTypeOf("PluxOpHalyxOutputBus"))
        if (PluxProcessUnit* unit = bus->getProcessUnit()) unit->reconnect();
}

void PLUXOutputChannel::releaseOutputUnit() {
    // Clearing the field first makes getDeviceBus answer null during the release and turns a
    // repeated call into a no-op.
    PluxProcessBus* unit = outputUnit;
    outputUnit = nullptr;
    DeviceBusUnit::release(*this, unit, registeredMixer());
}

void PLUXOutputChannel::releaseProcessChannel() {
    // The output unit leaves the graph before the process channel that feeds it is released.
    releaseOutputUnit();
    PLUXChannel::releaseProcessChannel();
}

PluxOperator* PLUXOutputChannel::createSourceOperator() {
    return new PluxOpBus(String(kMixBusName), kMixBusType);
}

bool PLUXOutputChannel::acceptsOutputBus(PluxOperator* bus) {
    if (PLUXChannel::acceptsOutputBus(bus)) return true;
    // Beyond what the base allows, the one further bus accepted is that of the channel's own unit;
    // a null bus or a missing unit gives false.
    return bus && outputUnit && bus == outputUnit->getBusOperator();
}

tresult PLUXOutputChannel::describeInputTo(FUnknown* target) {
    // Despite the name, this describes the device bus at the end of the chain, not the mix bus at
    // its head. A missing bus or one of another type gives 1.
    return describeDeviceBusInto(getDeviceBus(), target);
}

PluxOpBus* PLUXOutputChannel::getMixBus() const {
    PluxOperator* source = getSourceOperator();
    // Reads the source operator, not the input bus operator, and checks its type because a source
    // need not be a bus.
    return source && source->isTypeOf("PluxOpBus") ? static_cast<PluxOpBus*>(source) : nullptr;
}

PluxOpBus* PLUXOutputChannel::getDeviceBus() const {
    // Returns the unit's bus whatever its type; outputDeviceBusOf adds the device-bus check.
    return outputUnit ? outputUnit->getBusOperator() : nullptr;
}

//------------------------------------------------------------------------------------------------
// Reactions and lookups

void PLUXOutputChannel::passNameToBusses() {
    const String name(getTitle());
    PluxOpBus* mixBus = getInputBusOperator();
    // The new name is set before the announcement, so routing values that refresh read the new
    // text. The device bus is renamed without an announcement.
    if (mixBus) mixBus->setName(name);
    // The channels that mix into the bus show its new name (all of them when there is none).
    DeviceBusUnit::announceRename(registeredMixer(), mixBus);
    if (PluxOpBus* device = getOutputBusOperator()) device->setName(name);
}

bool PLUXOutputChannel::onValueEdited(UValue* value, double time) {
    // Renaming comes before the base's reaction, and a null value never counts as the title.
    if (value && value == getTitleValue()) passNameToBusses();
    return PLUXChannel::onValueEdited(value, time);
}

UValue* PLUXOutputChannel::getNamedValue(const char8* name) {
    // Unlike on the input channel, solo is not in this list and goes to the base.
    for (const char8* hidden :
         {IMixerChannel::kRecordEnableName, IMixerChannel::kMonitorName, IProcessChannelOwner::kInputBusName,
          IProcessChannelOwner::kOutputBusName, IMixerChannel::kMixerIndexName})
        if (isName(name, hidden)) return nullptr;
    return PLUXChannel::getNamedValue(name);
}

bool PLUXOutputChannel::hasFeature(const char8* name) {
    // Only colour is denied here; the solo feature is left to the base, in line with
    // getNamedValue.
    if (isName(name, kHasColorName)) return false;
    return PLUXChannel::hasFeature(name);
}
