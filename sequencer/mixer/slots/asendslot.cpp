/*
 * Keeps a channel send's values, its target bus and the engine's split and gain in step. Edits
 * arrive in notify, which lets the base handle the edit, then pushes the switch or level to the
 * engine and the direct-monitoring node. Changes of target first resolve an id to a bus and then
 * pass through updateDestination, which can refuse it and announces the result. The updating flag
 * keeps the slot's own value writes from being handled as edits. Restoring and loading reset
 * first, read the values under that flag, resolve the bus and only then drive the engine.
 * Automation playback writes straight to the engine and leaves the values alone.
 */
#include "sequencer/mixer/slots/asendslot.h"

#include "sequencer/audio/device/pluxdirectmonitoring.h"
#include "sequencer/audio/graph/busses/pluxophalyxbus.h"
#include "sequencer/audio/graph/channels/pluxprocesschannel.h"
#include "sequencer/audio/graph/disk/pluxoprecorder.h"
#include "sequencer/audio/graph/patchers/pluxopoutputpatcher.h"
#include "sequencer/audio/graph/tree/pluxprocessunit.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/levels/pluxfadercurve.h"
#include "sequencer/mixer/engine/levels/pluxvolumevalue.h"
#include "sequencer/mixer/engine/routing/pluxbusvalue.h"
#include "sequencer/mixer/processors/ichannelpanner.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/mixer/slots/editionlimit.h"
#include "sequencer/mixer/slots/iautomationsource.h"
#include "sequencer/ui/values/ufloatvalue.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/win/edition/editionstore.h"

#include <cstring>

CMOBJECT_REGISTER(ASendSlot, ASlot, 0)

namespace {

constexpr int32 kMaxBusId = 0x7FFFFFFF;
// connect returns these as its result, so 0 means success and the number can't be tested like a
// bool.
constexpr int32 kConnected = 0;
constexpr int32 kNotConnected = 1;

// "panner" and its separator.
constexpr size_t kPannerPrefix = 7;

// Shared by all sends. It may stay null, in which case resolveBus finds only the buses the routing
// value itself knows.
ASendSlot::BusResolver busResolver = nullptr;
// Also shared by all sends; while it is null, playAutomation plays nothing and
// isOwnAutomationOwner answers false.
IAutomationSource* automationSource = nullptr;
// Set while a rack switches its other sends off for the one switched on (main thread).
bool switchingOtherSendsOff = false;
// The most automated parameters one playback reads (the send has two).
constexpr int32 kMaxAutomatedPoints = 8;
// The fader position of a normalised level.
constexpr double kFaderPositions = 32767.0;

// Compares the six letters only, so "panner" alone matches as well as "panner" with a separator
// and a value name. A null name gives false, so callers still have to test for null before their
// own comparisons.
bool hasPannerPrefix(const char8* name) {
    return name && std::strncmp(name, "panner", 6) == 0;
}

// The engine channel a slot belongs to, or null.
PLUXChannel* sendChannelOf(FNode* node) {
    // The type test guards the static_cast: a slot may be built with no owner or with a node of
    // another type.
    return node && node->isTypeOf("PLUXChannel", true) ? static_cast<PLUXChannel*>(node) : nullptr;
}

// A copy of a routing value that the copying slot binds to itself.
PLUXBusValue* copyTargetValue(const PLUXBusValue* value) {
    auto* copy = static_cast<PLUXBusValue*>(value->clone());
    copy->setController(nullptr, 0, false);
    return copy;
}

} // namespace

void ASendSlot::setBusResolver(BusResolver resolver) {
    busResolver = resolver;
}

void ASendSlot::setAutomationSource(IAutomationSource* source) {
    automationSource = source;
}

// The order matters. reset writes 0 to the output bus, so the routing kind, which brings in the
// default bus, has to be set after it, and the send index has to be known before the kind.
ASendSlot::ASendSlot(FNode* owner, int32 index, Mode mode, bool userOutputBus, bool pannerSurroundAllowed,
                     bool pannerFixedDownmix)
    : owner(owner), on(new UValue), level(new PLUXVolumeValue), prePost(new UValue),
      outputBus(new PLUXBusValue), edit(new UValue), connectedValue(new UValue),
      defaultLevel(editionLevel(EditionKey::kDefaultSendLevel, 0.f)), mode(mode) {
    // This flag decides whether the send may have a destination at all: without it
    // updateDestination clears any bus and connect refuses.
    setSlotFlag(kFlag10, userOutputBus);
    // getValue hides "volume" and "prePost" when their flags are missing, so both are set for
    // every newly built send.
    setSlotFlag(kFlag20 | kFlag40, true);
    setKind(kKindSend);
    setIndex(index);
    setOperator(new PluxOpOutputPatcher);
    makePanner(pannerSurroundAllowed, pannerFixedDownmix);
    bindValues();
    reset();
    // The routing value takes its default (the FX bus at the send's index when sends connect
    // automatically); the send stays off.
    outputBus->setSendIndex(index);
    // Setting the kind can change the bus id. With updating set, notify doesn't take that for an
    // edit; the lines below resolve the id once instead.
    updating = true;
    outputBus->setKind(kRoutingKind, sendChannelOf(owner));
    updating = false;
    if (outputBus->getValue() != 0 && hasSlotFlag(kFlag10)) {
        destination = resolveBus(outputBus->getValue());
        updateDestination(nullptr);
    }
}

// Each value is a fresh object, so edits of the copy never reach the source. The destination and
// process channel keep their null initialisers, and the edit value starts anew.
ASendSlot::ASendSlot(const ASendSlot& other)
    : ASlot(other), owner(other.owner), on(new UValue), level(new PLUXVolumeValue), prePost(new UValue),
      outputBus(copyTargetValue(other.outputBus)), edit(new UValue), connectedValue(new UValue),
      defaultLevel(other.defaultLevel), mode(other.mode) {
    bindValues();
    // Copying the values routes nothing: no resolver look-up, no messages.
    updating = true;
    on->setValue(other.on->getValue());
    // Brings the remembered switch in line with the copied one. Otherwise a copy of a send that is
    // on would treat the next repeat of its value as a switch on.
    wasOn = isOn();
    level->setDefaultFloat(defaultLevel);
    level->setValueFloat(other.level->getValueFloat());
    prePost->setValue(other.prePost->getValue());
    // The stored bus id, kind and send index come with the routing value's copy; without a bus it
    // selects nothing.
    updating = false;
    // The clone routes nowhere: the destination is the source's engine object.
}

// The values are reference counted and may outlive the slot if someone else holds one. Clearing
// the controller before the release keeps such a value from notifying a destroyed slot.
ASendSlot::~ASendSlot() {
    for (UValue* value :
         {on, static_cast<UValue*>(level), prePost, static_cast<UValue*>(outputBus), edit, connectedValue}) {
        value->setController(nullptr, value->getTag(), false);
        value->release();
    }
}

// When no panner is made the slot simply has no device, which is why each use of getPanner here
// tests for null.
void ASendSlot::makePanner(bool surroundAllowed, bool fixedDownmix) {
    IChannelPanner* panner = IChannelPanner::create(surroundAllowed, fixedDownmix);
    if (!panner) return;
    // Panner automation is turned off unless the edition store reports kUseLinkedPanner as off.
    if (!EditionStore::isEditionValueOff(EditionKey::kUseLinkedPanner)) panner->setAutomationAllowed(false);
    setDevice(panner->getDevice(), true);
}

void ASendSlot::bindValues() {
    for (UValue* value : {on, static_cast<UValue*>(level), prePost, static_cast<UValue*>(outputBus)})
        value->setFlag(UValue::kFlag4000, true);
    // Edits reach notify through the controller.
    attachAllParameters();
}

tresult ASendSlot::queryInterface(const TUID& iid, void** obj) {
    if (iid == IRoutingTarget::iid) {
        // The routing part is a member with no count of its own. The reference is taken on the
        // slot, and the part forwards addRef and release there, so a held IRoutingTarget keeps the
        // whole slot alive.
        addRef();
        *obj = static_cast<IRoutingTarget*>(&routingPart);
        return kResultOk;
    }
    return ASlot::queryInterface(iid, obj);
}

// The table and its titles are static because the entries hold pointers to them. The row count
// comes from the array size, so a new parameter needs only a new row. "isConnected" has no row, so
// getValue answers it separately.
int64 ASendSlot::getParameterInfo(int32 request, int32 tagOrIndex, const char8* name) {
    static FTranslatedString onTitle = {u"Enable", nullptr};
    static FTranslatedString onLabel = {u"On", nullptr};
    static FTranslatedString levelTitle = {u"Level", nullptr};
    static FTranslatedString prePostTitle = {u"Pre/Post", nullptr};
    static FTranslatedString prePostLabel = {u"Pre", nullptr};
    static FTranslatedString editTitle = {u"Edit", nullptr};
    static FTranslatedString outputBusTitle = {u"Output Bus", nullptr};
    static FTranslatedString outputBusLabel = {u"Out", nullptr};
    static const PParameterEntry entries[] = {
        {kTagOn, &parameterMember<ASendSlot, &ASendSlot::on>, kOnName, &onTitle, &onLabel, true, true},
        {kTagVolume, &parameterMember<ASendSlot, &ASendSlot::level>, kVolumeName, &levelTitle, nullptr, true,
         true},
        {kTagPrePost, &parameterMember<ASendSlot, &ASendSlot::prePost>, kPrePostName, &prePostTitle,
         &prePostLabel, false, true},
        {kTagEdit, &parameterMember<ASendSlot, &ASendSlot::edit>, kEditName, &editTitle, nullptr, false,
         false},
        {kTagOutputBus, &parameterMember<ASendSlot, &ASendSlot::outputBus>, kOutputBusName, &outputBusTitle,
         &outputBusLabel, false, true},
    };
    static const PParameterTable table{entries, int32(sizeof(entries) / sizeof(entries[0]))};
    return queryParameterTable(table, *this, request, tagOrIndex, name);
}

IChannelPanner* ASendSlot::getPanner() const {
    return IChannelPanner::of(getSlotDevice());
}

//------------------------------------------------------------------------------------------------
// Reactions

void ASendSlot::notify(CmObject* sender, int32 message) {
    // Tested before the updating flag, so the engine's messages are announced even while the slot
    // is writing its own values.
    if (message == kEngineDestinationA || message == kEngineDestinationB) {
        notifyChanged(kDestinationChangedByEngine);
        return;
    }
    // While updating is set, a change of the slot's own values skips the reactions below and goes
    // to the base class only.
    if (message == UValue::kChanged && sender && !updating) {
        if (sender == on || sender == level) {
            // Only a change from off to on is a switch on (edit brackets re-send the value).
            if (sender == on) {
                // Compares with the last seen state: 0 to 1 gives true, while a repeated 1 gives
                // false because wasOn is already true. Both lines have to run in this order.
                switchedOn = isOn() && !wasOn;
                wasOn = isOn();
            }
            handleValueEdit(static_cast<UValue*>(sender), getGroupEditTime());
            // switchedOn describes only the change just handled. Left set, it would make a later
            // edit switch the rack's other sends off again.
            switchedOn = false;
            // The engine's send follows every change, not only the user's.
            if (sender == on) {
                switchEngineSend();
                if (ASlotFolder* rack = getFolder()) rack->updateActive(false);
            } else {
                applyEngineLevel();
            }
            updateMonitoringGain();
            return;
        }
        if (sender == prePost) {
            // Without a destination there is no routed signal to move before or after the fader,
            // so nothing is announced.
            if (destination) notifyChanged(kPrePostChanged);
            return;
        }
        if (sender == outputBus) {
            // An id without a bus stays stored and selects nothing.
            destination = resolveBus(outputBus->getValue());
            updateDestination(nullptr);
            // A send that lost its bus is switched off. updating is already false again here, so
            // the change re-enters notify as an edit of "on" and also switches the engine's send
            // off.
            if (!destination) on->setValueWith(0, true);
            return;
        }
    }
    ASlot::notify(sender, message);
}

// Handles what belongs to an edit: the modified mark, the announcements and the exclusive
// switching. Setters such as setActive and setLevel update the engine themselves.
bool ASendSlot::onValueEdited(UValue* value, double /*time*/) {
    setModified();
    if (value == on) {
        notifyChanged(on->getValue() > 0 ? kSwitchedOn : kSwitchedOff);
        // Summing mode 0: a send the user switches on switches the rack's other sends off; what the
        // rack does there is not a user's switch of its own.
        if (switchedOn && !switchingOtherSendsOff)
            if (ASlotFolder* rack = getFolder()) {
                switchingOtherSendsOff = true;
                rack->switchOtherSendsOff(this);
                switchingOtherSendsOff = false;
            }
    } else if (value == level) {
        notifyChanged(kLevelEdited);
    }
    updateMonitoringGain();
    return true;
}

//------------------------------------------------------------------------------------------------
// Destination

bool ASendSlot::acceptsDestination(PluxOpBus* bus, PluxProcessNode* caller) const {
    // Null is never acceptable here, but updateDestination asks only about a non-null destination,
    // so having no bus isn't treated as a refusal.
    if (!bus) return false;
    if (bus->isTypeOf("PluxOpHalyxBus", true) || bus->isTypeOf("PluxOpRecorder", true)) return false;
    // A null caller stands for the slot's own process channel. If that is null too, feedback can't
    // be tested and the bus is accepted at this point.
    PluxProcessNode* self = caller ? caller : processChannel;
    if (!self) return true;
    // Feedback: the bus lives in the sending channel's own processing.
    for (PluxProcessNode* unit = bus->getProcessUnit(); unit; unit = unit->getParent())
        if (unit == self) return false;
    return true;
}

// The routing value's own search comes first and the installed resolver is only the fallback. Both
// ids that mean no bus return before either is asked.
PluxOpBus* ASendSlot::resolveBus(int32 busId) const {
    if (busId == 0 || busId == PLUXBusValue::kDisabled) return nullptr;
    if (PluxOpBus* bus = outputBus->findBus(busId)) return bus;
    return busResolver ? busResolver(busId) : nullptr;
}

UIntValue* ASendSlot::getOutputBusValue() {
    return outputBus;
}

bool ASendSlot::setTargetBus(PluxOpBus* bus) {
    updating = true;
    // The id is written under updating, otherwise notify would resolve it again and could switch
    // the send off.
    outputBus->setValue(bus ? bus->getBusId() : 0);
    updating = false;
    // The routing value refuses a bus that would feed the channel back into itself (10000).
    destination = bus && outputBus->getValue() == bus->getBusId() ? bus : nullptr;
    updateDestination(nullptr);
    // Compared after updateDestination, which may have dropped the bus. Passing null clears the
    // target and returns true, since null equals null.
    return destination == bus;
}

int32 ASendSlot::getOutputBusId() const {
    return outputBus->getValue();
}

void ASendSlot::setOutputBusId(int32 busId) {
    // A bus that is rebuilt or removed sets 0 and later gives the id back: resolve it again.
    updating = true;
    outputBus->setValue(busId);
    updating = false;
    // An id without a bus stays stored and selects nothing.
    destination = resolveBus(outputBus->getValue());
    updateDestination(nullptr);
}

// Ends by clearing updating, whatever it was before. Code that still needs the flag afterwards has
// to set it again, so callers finish their own guarded writes first.
void ASendSlot::updateDestination(PluxProcessNode* caller) {
    updating = true;
    // Only a bus that was found can be refused. If id 7 has no bus, destination is null, this
    // block is skipped and 7 stays stored for a later look-up; if id 7 is a recorder bus, the
    // value becomes 0.
    if (destination && (!hasSlotFlag(kFlag10) || !acceptsDestination(destination, caller))) {
        // A refused target routes nowhere: the value goes back to no bus.
        destination = nullptr;
        outputBus->setValue(0);
    }
    connectedValue->setValue(destination ? 1 : 0);
    // Panning has no effect without a target, so the pan X value is disabled until there is one.
    if (IChannelPanner* panner = getPanner()) {
        if (UValue* panX = panner->getDevice()->findValue(IChannelPanner::kPanXName))
            panX->plugSetEnabled(destination != nullptr);
    }
    // Announced while updating is still set, so a value change that comes back during the
    // announcement doesn't start another resolve.
    notifyChanged(kDestinationUpdated);
    updating = false;
}

//------------------------------------------------------------------------------------------------
// Level, pre/post, switch

void ASendSlot::setLevel(float gain) {
    // The silent write brings no reaction from notify, so the engine and the monitoring node are
    // told by hand.
    level->setGainSilently(gain);
    applyEngineLevel();
    updateMonitoringGain();
}

float ASendSlot::getLevel() const {
    return level->getGain();
}

void ASendSlot::setPreFader(bool pre) {
    // Returning on an unchanged setting avoids announcing a pre/post change that didn't happen.
    if (isPreFaderSend() == pre) return;
    prePost->setValue(pre ? 1 : 0);
    if (destination) notifyChanged(kPrePostChanged);
}

bool ASendSlot::isPreFaderSend() const {
    return prePost->getValue() != 0;
}

void ASendSlot::setActive(bool active) {
    on->setValue(active ? 1 : 0);
    // Keeps wasOn in step, so that a later repeat of the same value isn't read as the user
    // switching the send on.
    wasOn = isOn();
    switchEngineSend();
    updateMonitoringGain();
}

bool ASendSlot::isOn() const {
    return on->getValue() != 0;
}

bool ASendSlot::isActive() {
    // A bypassed send has "on" at 0 but still counts as active, whereas isSlotActive reports what
    // the engine runs.
    return hasSlotFlag(kFlagBypassed) || on->getValue() != 0;
}

void ASendSlot::resetPanner() {
    if (IChannelPanner* panner = getPanner()) panner->reset();
}

// Clears the bypass mark along with the values. The destination is nulled before
// updateDestination, so that call finds nothing to refuse and just publishes the disconnected
// state.
void ASendSlot::reset() {
    updating = true;
    on->setValue(0);
    wasOn = false;
    setSlotFlag(kFlagBypassed, false);
    // The default goes in before the gain, so the level's stored default and its current value
    // both come from defaultLevel.
    level->setDefaultFloat(defaultLevel);
    level->setGainSilently(defaultLevel);
    prePost->setValue(0);
    outputBus->setValue(0);
    destination = nullptr;
    updating = false;
    resetPanner();
    updateDestination(nullptr);
}

void ASendSlot::setBypass(bool bypassed) {
    if (bypassed) {
        // A send that is off can't be bypassed; it would otherwise be switched on when the bypass
        // ends.
        if (on->getValue() != 1) return;
        // The mark is set before "on" falls to 0, so anyone who reacts to that change already sees
        // isActive and isBypassed as true. On the way back it is cleared before "on" returns to 1.
        setSlotFlag(kFlagBypassed, true);
        on->setValueWith(0, true);
    } else {
        if (!hasSlotFlag(kFlagBypassed)) return;
        setSlotFlag(kFlagBypassed, false);
        on->setValueWith(1, true);
    }
}

bool ASendSlot::isBypassed() {
    // Both conditions count: if "on" is switched on while the mark is still set, the send is no
    // longer bypassed.
    return hasSlotFlag(kFlagBypassed) && on->getValue() == 0;
}

void ASendSlot::setStereoPannerMode(int32 panMode) {
    if (IChannelPanner* panner = getPanner()) panner->setPanLaw(panMode);
}

//------------------------------------------------------------------------------------------------
// Name lookups

UValue* ASendSlot::getValue(const char8* name) {
    // Skips seven characters, the word and its separator. "panner" alone has six and gives null; a
    // name of eight or more is looked up in the panner by what follows.
    if (hasPannerPrefix(name)) {
        IChannelPanner* panner = getPanner();
        return panner && std::strlen(name) > kPannerPrefix
                   ? panner->getDevice()->findValue(name + kPannerPrefix)
                   : nullptr;
    }
    if (!name) return nullptr;
    // A hidden parameter answers null here rather than reaching the base look-up, which would find
    // it in the table.
    if (std::strcmp(name, kPrePostName) == 0 && !hasSlotFlag(kFlag40)) return nullptr;
    if (std::strcmp(name, kVolumeName) == 0 && !hasSlotFlag(kFlag20)) return nullptr;
    if (std::strcmp(name, kIsConnectedName) == 0) return connectedValue;
    return ASlot::getValue(name);
}

bool ASendSlot::getBool(const char8* name) {
    if (!name) return false;
    if (std::strcmp(name, "hasUserOutputBus") == 0) return hasSlotFlag(kFlag10);
    if (std::strcmp(name, kIsConnectedName) == 0)
        return connectedValue->getValue() > connectedValue->getMin();
    return ASlot::getBool(name);
}

FUnknown* ASendSlot::getObject(const char8* name) {
    if (hasPannerPrefix(name)) {
        IChannelPanner* panner = getPanner();
        // Whatever follows the prefix is ignored: every such name gives the same controller.
        return panner ? panner->getDevice()->getController() : nullptr;
    }
    return ASlot::getObject(name);
}

//------------------------------------------------------------------------------------------------
// Routing target

int32 ASendSlot::connect(FUnknown* other) {
    // The interface pointer is turned into its object first, so the comparison with this and the
    // type test work on the object itself.
    CmObject* object = castToCmObject(other);
    if (!object) return kNotConnected;
    if (object == this) return kInvalidArgument;
    // Comes before the static_cast, which is valid only for a bus operator.
    if (!object->isTypeOf("PluxOpBus", true) || !hasSlotFlag(kFlag10)) return kNotConnected;
    auto* bus = static_cast<PluxOpBus*>(object);
    if (!acceptsDestination(bus, nullptr)) return kNotConnected;
    return setTargetBus(bus) ? kConnected : kNotConnected;
}

bool ASendSlot::isConnected(FUnknown* other) {
    CmObject* object = castToCmObject(other);
    return object && destination && object == destination;
}

//------------------------------------------------------------------------------------------------
// Persistence

bool ASendSlot::storeAttributes(FAttributes& attributes) {
    bool ok = true;
    // "On" and "Pre" are written only when set, so a missing key means off. Restoring depends on
    // the reset that comes first to supply that 0.
    if (on->getValue()) ok &= attributes.setInt(kOnKey, 1);
    if (prePost->getValue() > 0) ok &= attributes.setInt(kPreKey, 1);
    ok &= attributes.storeObject(kVolumeKey, level);
    ok &= attributes.storeObject(kOutputKey, outputBus);
    if (IChannelPanner* panner = getPanner()) ok &= attributes.storeObject(kPannerKey, panner->getDevice());
    // A bypassed send has "on" at 0, so this key alone tells it from one that is switched off.
    ok &= attributes.setInt(kOldOnKey, hasSlotFlag(kFlagBypassed) ? 1 : 0);
    return ok;
}

bool ASendSlot::restoreAttributes(FAttributes& attributes) {
    return restoreWithMode(attributes, 0);
}

// The mode parameter hides the member of the same name; it is the restore mode and goes only to
// the panner.
bool ASendSlot::restoreWithMode(FAttributes& attributes, int32 mode) {
    // Keys missing from the stored form then leave the default values instead of those of the
    // previous state.
    reset();
    updating = true;
    int32 number = 0;
    if (attributes.getInt(kOnKey, number)) on->setValue(number);
    if (attributes.getInt(kPreKey, number)) prePost->setValue(number);
    attributes.restoreObject(kVolumeKey, level);
    attributes.restoreObject(kOutputKey, outputBus);
    if (IChannelPanner* panner = getPanner())
        if (FAttributes* tree = attributes.getAttributes(kPannerKey)) panner->restoreState(*tree, mode);
    setSlotFlag(kFlagBypassed, attributes.getInt(kOldOnKey, number) && number >= 1);
    // The restored state is taken as already seen, so restoring a send that is on doesn't switch
    // the rack's other sends off.
    wasOn = isOn();
    updating = false;
    // The stored id finds its bus in the collection or through the resolver; an unknown id
    // selects nothing. The engine takes the send as restored with the destination update.
    const int32 id = outputBus->getValue();
    destination = resolveBus(id);
    updateDestination(nullptr);
    // Has to follow the resolving, because switchEngineSend does nothing for a send that is on
    // without a destination.
    switchEngineSend();
    applyEngineLevel();
    updateMonitoringGain();
    return true;
}

bool ASendSlot::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    // The version stands before the block, so load can refuse it without opening the block.
    stream->writeInt32(kBinaryVersion);
    FStreamerSection block(*stream);
    block.beginWrite();
    // The order on, level, pre/post, bus, panner, bypass mark is the format: load reads the same
    // sequence with no keys to find its place.
    on->save(archive);
    level->save(archive);
    prePost->save(archive);
    outputBus->save(archive);
    if (IChannelPanner* panner = getPanner()) panner->getDevice()->save(archive);
    stream->writeInt32(hasSlotFlag(kFlagBypassed) ? 1 : 0);
    block.endWrite();
    return archive.checkStream() == 0;
}

bool ASendSlot::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    reset();
    int32 version = 0;
    // The reset has already happened, so a refused version, such as 1001, leaves the slot at its
    // defaults rather than in its former state.
    if (!stream->readInt32(version) || version > kMaxBinaryVersion) return false;
    FStreamerSection block(*stream);
    block.beginRead();
    updating = true;
    bool complete =
        on->load(archive) && level->load(archive) && prePost->load(archive) && outputBus->load(archive);
    if (complete)
        if (IChannelPanner* panner = getPanner()) complete = panner->getDevice()->load(archive);
    // Version 1 has no bypass mark and keeps the cleared flag from reset. Versions 3 to 1000 are
    // read in the same way as version 2.
    if (complete && version > 1) {
        int32 oldOn = 0;
        complete = stream->readInt32(oldOn);
        setSlotFlag(kFlagBypassed, complete && oldOn == 1);
    }
    wasOn = isOn();
    updating = false;
    block.endRead();
    // Whatever was read routes as restored values do.
    destination = resolveBus(outputBus->getValue());
    updateDestination(nullptr);
    switchEngineSend();
    applyEngineLevel();
    updateMonitoringGain();
    return complete && archive.checkStream() == 0;
}

// Works on the stored attributes alone, without building a slot or looking up the bus. A bypassed
// send is stored without "On" and therefore gives false.
bool ASendSlot::isStoredSendActive(FAttributes& attributes) {
    int32 stored = 0;
    if (!attributes.getInt(kOnKey, stored) || stored != 1) return false;
    UIntValue bus(0, kMaxBusId);
    return attributes.restoreObject(kOutputKey, &bus) && bus.getValue() != 0;
}

//------------------------------------------------------------------------------------------------
// Engine, direct monitoring, automation

PluxProcessChannel* ASendSlot::engineChannel() const {
    return processChannel && processChannel->isTypeOf("PluxProcessChannel", true)
               ? static_cast<PluxProcessChannel*>(processChannel)
               : nullptr;
}

void ASendSlot::switchEngineSend() {
    PluxProcessChannel* unit = engineChannel();
    // A send switched on without a destination has no split to switch.
    if (!unit || (isOn() && !destination)) return;
    unit->enableSlotOutput(getChannelSlot(), isOn());
}

void ASendSlot::applyEngineLevel() {
    // The level is sent while the send is off as well, so switching it on later starts at the
    // current gain.
    if (PluxProcessChannel* unit = engineChannel()) unit->setSendLevel(getChannelSlot(), getLevel());
}

PluxDirectMonitoringNode* ASendSlot::getMonitoringNode() const {
    PLUXChannel* channel = sendChannelOf(owner);
    return channel ? channel->getSendNode(this) : nullptr;
}

void ASendSlot::updateMonitoringGain() {
    PluxDirectMonitoringNode* node = getMonitoringNode();
    if (!node || !node->isTypeOf("PluxDirectMonitoringGainNode", true)) return;
    // The node has no switch here, so off is expressed as gain 0: a level of 0.5 gives 0.5 while
    // on and 0 while off.
    static_cast<PluxDirectMonitoringGainNode*>(node)->setGain(on->getValue() >= 1 ? getLevel() : 0.f);
}

bool ASendSlot::isOwnAutomationOwner(FUnknown* automationOwner) {
    return automationSource && automationOwner &&
           automationSource->getAutomationOwner(this) == automationOwner;
}

void ASendSlot::playAutomation(FObject* context, double time, int32 /*flags*/) {
    PluxProcessChannel* unit = engineChannel();
    if (!automationSource || !unit) return;
    if (isBypassed()) {
        // The mark outlasts the bypass: the first playback after it reads in mode 3 and clears the
        // mark, and the following ones read in mode 2.
        setSlotFlag(kFlag80, true);
        return;
    }
    const int32 mode = hasSlotFlag(kFlag80) ? kAutomationReadAfterBypass : kAutomationReadMode;
    setSlotFlag(kFlag80, false);
    IAutomationSource::Point points[kMaxAutomatedPoints];
    const int32 count =
        automationSource->readAutomation(this, context, time, mode, points, kMaxAutomatedPoints);
    // The second bound protects the array should the source report more points than it was given
    // room for.
    for (int32 i = 0; i < count && i < kMaxAutomatedPoints; ++i) {
        const IAutomationSource::Point& point = points[i];
        if (point.tag == kTagOn) {
            unit->enableSlotOutput(getChannelSlot(), point.value > 0);
        } else if (point.tag == kTagVolume && point.value == point.value) {
            // Limits the value to 0 to 1 before it becomes a fader position: 1.2 turns into 1 and
            // then 32767, and 0.5 into 16383.5, which the fader law in force converts to a gain.
            const double normalized = point.value < 0 ? 0 : point.value > 1 ? 1 : point.value;
            const double gain =
                PLUXFaderCurve::positionToGain(normalized * kFaderPositions, PLUXFaderCurve::getFaderLaw());
            unit->setSendLevel(getChannelSlot(), static_cast<float>(gain));
        }
    }
}
