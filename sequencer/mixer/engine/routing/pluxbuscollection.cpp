#include "sequencer/mixer/engine/routing/pluxbuscollection.h"

#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/busses/pluxophalyxbus.h"
#include "sequencer/audio/graph/channels/iprocesschannelowner.h"
#include "sequencer/audio/graph/channels/pluxprocessbus.h"
#include "sequencer/audio/graph/channels/pluxprocesschannel.h"
#include "sequencer/base/objects/alerthook.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstandardtexts.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/ui/window/core/idesktopwindows.h"

#include <initializer_list>

CMOBJECT_REGISTER(PLUXBusCollection, CmObject, 0)

namespace {

FTranslatedString kSettingsQuestion = {
    WideLiteralCache::instance()->wideString("Bus '%s' has settings you might want to keep! Delete anyway?"),
    nullptr};
FTranslatedString kUsedQuestion = {
    WideLiteralCache::instance()->wideString("Bus '%s' is used in your project! Delete anyway?"), nullptr};
FTranslatedString kNestedName = {WideLiteralCache::instance()->wideString("%s - %s"), nullptr};

constexpr int32 kListCapacity = 3;
constexpr int32 kListGrowth = 3;

bool kindInMask(int32 kind, uint32 mask) {
    return kind >= 0 && kind < 32 && (mask & (1u << kind)) != 0;
}

// The connections of a unit: for a process channel the operators it feeds busses with, for the
// other units the sources their bus is fed by.
int32 countConnections(PluxProcessUnit* unit) {
    if (auto* channel = dynamic_cast<PluxProcessChannel*>(unit)) return channel->countConnections();
    return unit->countInputUnits();
}

// The unit at the other end of a unit's connection index.
PluxProcessUnit* connectionUnit(PluxProcessUnit* unit, int32 index) {
    if (auto* channel = dynamic_cast<PluxProcessChannel*>(unit)) return channel->getOutputUnit(index);
    return unit->getInputUnit(index);
}

// A recorder works on the bus when one of the units the bus's unit links to is a recorder that
// somebody records from (its own linked units).
bool feedsWorkingRecorder(PluxProcessUnit* unit) {
    const int32 count = unit->countOutputUnits();
    for (int32 i = 0; i < count; ++i) {
        PluxProcessUnit* linked = unit->getOutputUnit(i);
        if (linked && linked->isTypeOf("PluxProcessRecorder") && linked->countOutputUnits() > 0) return true;
    }
    return false;
}

bool isRouted(PluxProcessUnit* unit) {
    if (countConnections(unit) <= 0) return false;
    // A device output bus is fed by its own output channel: it counts only when something feeds
    // that channel in turn.
    if (unit->isTypeOf("PluxProcessHalyxOutputs")) {
        PluxProcessUnit* first = connectionUnit(unit, 0);
        return first && countConnections(first) > 0;
    }
    return true;
}

// The translated text with each "%s" in turn replaced by the next value. The values are
// copied as they are: a name that holds "%s" itself is never read as a placeholder.
String fillIn(FTranslatedString& text, std::initializer_list<const String*> values) {
    const String pattern(FTranslatedString::get(text));
    const ConstString placeholder(u"%s");
    String result;
    int32 from = 0;
    for (const String* value : values) {
        const int32 at = pattern.findNext(from, placeholder);
        if (at < 0) break;
        String head;
        if (at > from) pattern.extract(head, uint32(from), at - from);
        result.append(head);
        result.append(*value);
        from = at + 2;
    }
    String tail;
    pattern.extract(tail, uint32(from));
    result.append(tail);
    return result;
}

void redrawMixerWindow() {
    if (IDesktopWindows* windows = IDesktopWindows::instance())
        windows->invalidateWindowByModel("Mixer", nullptr);
}

} // namespace

PLUXBusCollection::PLUXBusCollection()
    : allBusses(kListCapacity, kListGrowth), deviceInputs(kListCapacity, kListGrowth),
      deviceOutputs(kListCapacity, kListGrowth) {
    allBusses.setOwnership(CmContainer::kSharing);
}

// The arrays' copies take each list's mode: the all-busses copy holds a reference of its own.
PLUXBusCollection::PLUXBusCollection(const PLUXBusCollection& other)
    : CmObject(other), allBusses(other.allBusses), deviceInputs(other.deviceInputs),
      deviceOutputs(other.deviceOutputs) {}

PLUXBusCollection::~PLUXBusCollection() {
    allBusses.removeAll();
    deviceInputs.removeAll();
    deviceOutputs.removeAll();
}

CmArray* PLUXBusCollection::kindListFor(int32 kind) {
    if (kind == PluxOpHalyxBus::kDeviceInputBus) return &deviceInputs;
    if (kind == PluxOpBus::kDeviceOutputBus) return &deviceOutputs;
    return nullptr;
}

PluxOpBus* PLUXBusCollection::busAt(int32 index) const {
    if (index < 0 || index >= allBusses.count()) return nullptr;
    return dynamic_cast<PluxOpBus*>(allBusses.at(index));
}

void PLUXBusCollection::addBus(PluxOpBus* bus) {
    if (!bus) return;
    if (allBusses.add(bus)) {
        if (CmArray* kindList = kindListFor(bus->getBusType()))
            kindList->add(bus);
        else
            // A bus registered for routing starts routable (bit 0 of the bus flag); the routing
            // menus leave out a bus whose owner cleared it. The device busses' flag means
            // something else (their exclusive ports) and stays.
            bus->setBusFlag(bus->getBusFlag() | kRoutableFlag);
    }
    redrawMixerWindow();
}

void PLUXBusCollection::removeBus(PluxOpBus* bus) {
    if (!bus) return;
    if (CmArray* kindList = kindListFor(bus->getBusType())) kindList->remove(bus);
    // Last: the list's reference may be the bus's last one.
    allBusses.remove(bus);
    redrawMixerWindow();
}

int32 PLUXBusCollection::countBusses(uint32 kindMask) const {
    if (kindMask == kDeviceInputMask) return deviceInputs.count();
    if (kindMask == kDeviceOutputMask) return deviceOutputs.count();
    int32 found = 0;
    for (int32 i = 0; PluxOpBus* bus = busAt(i); ++i)
        if (kindInMask(bus->getBusType(), kindMask)) ++found;
    return found;
}

PluxOpBus* PLUXBusCollection::findBusById(int32 id) const {
    for (int32 i = 0; PluxOpBus* bus = busAt(i); ++i) {
        if (bus->getBusId() == id) return bus;
        const int32 children = bus->countChildBusses();
        for (int32 c = 0; c < children; ++c) {
            PluxOpBus* child = bus->getChildBus(c);
            if (child && child->getBusId() == id) return child;
        }
    }
    return nullptr;
}

int32 PLUXBusCollection::busIdAt(uint32 kindMask, int32 n) const {
    if (n < 0) return 0;
    int32 seen = 0;
    for (int32 i = 0; PluxOpBus* bus = busAt(i); ++i) {
        if (!kindInMask(bus->getBusType(), kindMask)) continue;
        if (seen++ == n) return bus->getBusId();
    }
    return 0;
}

int32 PLUXBusCollection::getBusUsage(PluxOpBus* bus) const {
    if (!bus) return 0;
    PluxProcessUnit* unit = bus->getProcessUnit();
    if (!unit) return 0;
    int32 usage = 0;
    if (feedsWorkingRecorder(unit)) usage |= kBusUsageRecorder;
    if (isRouted(unit)) usage |= kBusUsageRouted;
    if (auto* channel = dynamic_cast<PluxProcessChannel*>(unit)) {
        const IProcessChannelOwner* owner = channel->getOwner();
        if (owner && !owner->hasNoProcessing()) usage |= kBusUsageSettings;
    }
    return usage;
}

bool PLUXBusCollection::confirmRemoveBus(PluxOpBus* bus, bool force) const {
    if (!bus) return true;
    PluxProcessNode* parent = bus->getParent();
    const bool nested = !bus->isTypeOf("PluxOpHalyxBus") && parent != nullptr;
    const int32 usage = getBusUsage(bus);
    if (usage == 0 || force) return true;
    String question;
    if (!(usage & (kBusUsageRecorder | kBusUsageRouted))) {
        if (nested) return true;
        question = fillIn(kSettingsQuestion, {&bus->getName()});
    } else if (nested) {
        const String name = fillIn(kNestedName, {&bus->getName(), &parent->getName()});
        question = fillIn(kUsedQuestion, {&name});
    } else {
        question = fillIn(kUsedQuestion, {&bus->getName()});
    }
    // 1 is "Yes"; 2 ("No") and 0 (closed) keep the bus.
    const int32 answer =
        askUser(question.text16(), AlertKinds::kQuestion, FTranslatedString::get(FStandardTexts::kYes),
                FTranslatedString::get(FStandardTexts::kNo));
    return answer != 0 && answer != 2;
}
