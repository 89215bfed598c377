#include "sequencer/mixer/engine/routing/pluxbusvalue.h"

#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/channels/pluxprocesschannel.h"
#include "sequencer/audio/graph/tree/pluxprocessunit.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/engine/routing/pluxbuscollection.h"
#include "sequencer/mixer/engine/routing/pluxbusfilteredvalue.h"
#include "sequencer/ui/preferences/gpluxpreferences.h"
#include "sequencer/ui/preferences/gpreference.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/uvalue.h"

#include <cstring>
#include <limits>

// Registered under the integer value's meta class, as stored channel and slot values expect.
CMOBJECT_REGISTER(PLUXBusValue, UIntValue, 0)

namespace {

FTranslatedString kNoBusText = {WideLiteralCache::instance()->wideString("No Bus"), nullptr};
FTranslatedString kAutoSendTitle = {
    WideLiteralCache::instance()->wideString("Connect Sends automatically for each newly created Channel"),
    nullptr};
FTranslatedString kBusPreferencePage = {kPluxPreferencePage, nullptr};

// The program-wide switch behind the preference.
bool autoConnectedSend = true;

const OneTimeProcedure preferenceProcedure(true, &PLUXBusValue::registerPreference, "PLUXBusValue", 50);

// The channel count of a bus's input pin 0.
int32 inputWidthOf(const PluxOpBus* bus) {
    return bus ? bus->getInputChannelCount() : 0;
}

// The channel count of the channel's input speaker arrangement.
int32 channelInputWidth(const PLUXChannel* channel) {
    return channel ? channel->getInputArrangement().getSpeakerCount() : 0;
}

// The position the mixer's surround channel map gives a legacy surround index: the map is the
// identity until the mixer keeps one of its own.
int32 surroundPosition(int32 index) {
    return index;
}

// Legacy class codes.
constexpr int32 kLegacyOutputPair = 1;
constexpr int32 kLegacyGroupPair = 2;
constexpr int32 kLegacySurroundChild = 4;
constexpr int32 kLegacyMultiChannel = 8;
constexpr int32 kLegacyFx = 16;

} // namespace

//------------------------------------------------------------------------------------------------
// Construction

PLUXBusValue::PLUXBusValue() : UMenuValue(nullptr, kTagMode) {
    if (PLUXMixerDevice* mixer = PLUXMixerDevice::instance()) busCollection = &mixer->getBusCollection();
    subValues.reserve(10);
}

PLUXBusValue::PLUXBusValue(const PLUXBusValue& other)
    : UMenuValue(other), channel(other.channel), busCollection(other.busCollection),
      routingKind(other.routingKind), sendIndex(other.sendIndex) {
    // The menu lists the choices of this value's channel: the copy fills one of its own.
    setMenu(nullptr);
    subValues.reserve(10);
}

PLUXBusValue::~PLUXBusValue() {
    for (PLUXBusFilteredValue* sub : subValues) {
        // A caller may still hold the category value: it must not reach this value any more.
        sub->setTarget(nullptr);
        sub->release();
    }
    subValues.clear();
}

//------------------------------------------------------------------------------------------------
// Persistence

bool PLUXBusValue::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    int32 stored = 0;
    // A cut record leaves the selection as it was.
    if (!stream || !stream->readInt32(stored)) return false;
    value = stored;
    return true;
}

bool PLUXBusValue::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    stream->writeInt32(value);
    return archive.checkStream() == 0;
}

bool PLUXBusValue::storeAttributes(FAttributes& attributes) {
    attributes.setInt("Value", value);
    return true;
}

bool PLUXBusValue::restoreAttributes(FAttributes& attributes) {
    int64 stored = 0;
    if (!attributes.getInt("Value", stored)) return false;
    // A number no bus id can be is not taken (it would be cut to some other id).
    if (stored < std::numeric_limits<int32>::min() || stored > std::numeric_limits<int32>::max())
        return false;
    value = static_cast<int32>(stored);
    return true;
}

//------------------------------------------------------------------------------------------------
// Selection and text

void PLUXBusValue::setValue(int32 id) {
    refusalReported = false;
    bool refused = false;
    if (id != kNoBus && wouldCreateLoop(findBus(id))) {
        // Linked channels that would loop keep their routing.
        if (isGroupEditActive()) return;
        id = kDisabled;
        refused = true;
    }
    if (id == value) return;
    value = id;
    notifyChanged(kChanged);
    // The controller learns of the refusal as of a user's edit.
    if (refused) {
        UMenuValue::valueEdited();
        refusalReported = true;
    }
}

void PLUXBusValue::valueEdited() {
    if (refusalReported) {
        refusalReported = false;
        return;
    }
    UMenuValue::valueEdited();
}

void PLUXBusValue::toString(String& out) {
    if (textFromConverter(out)) return;
    if (value != kNoBus) {
        if (PluxOpBus* bus = findBus(value)) {
            out = bus->getName();
            PluxProcessNode* parent = bus->getParent();
            if (parent && parent->isTypeOf("PluxOpBus", true)) {
                out.append(" - ");
                out.append(parent->getName());
            }
            return;
        }
    }
    out = getNoBusText();
}

const char16* PLUXBusValue::getNoBusText() {
    return FTranslatedString::get(kNoBusText);
}

void PLUXBusValue::beforePopup() {
    if (UMenu* items = getMenu()) {
        items->removeAllItems();
        fillMenu(items, -1, true);
    }
    // The range follows the menu's tags; then the controller hears of the pop-up.
    updateRange();
    UMenuValue::beforePopup();
}

bool PLUXBusValue::plugResetToDefault() {
    resetToDefault();
    return true;
}

void PLUXBusValue::clearBus() {
    setValue(kNoBus);
}

//------------------------------------------------------------------------------------------------
// Kind and default

void PLUXBusValue::setKind(int32 newKind, PLUXChannel* owner) {
    routingKind = newKind;
    channel = owner;
    resetToDefault();
}

void PLUXBusValue::resetToDefault() {
    PluxOpBus* bus = defaultBus();
    setValue(bus ? bus->getBusId() : kNoBus);
}

PluxOpBus* PLUXBusValue::defaultBus() const {
    PLUXMixerDevice* mixer = PLUXMixerDevice::instance();
    if (!mixer) return nullptr;
    if (routingKind == kKindAudioInput) {
        PluxOpBus* bus = mixer->getDefaultInputBus(false);
        if (!bus) return nullptr;
        // A mono channel takes the first speaker of a multi-speaker input.
        if (channel && channelInputWidth(channel) == 1 && bus->countChildBusses() > 1) {
            if (PluxOpBus* child = bus->getChildBus(0)) return child;
        }
        return bus;
    }
    if (routingKind == kKindSend) {
        if (!autoConnectedSend || sendIndex < 0) return nullptr;
        if (channel &&
            (channel->getKind() == PLUXChannel::kKindFx || channel->getKind() == PLUXChannel::kKindOutput))
            return nullptr;
        PLUXBusCollection* collection = getBusCollection();
        if (!collection) return nullptr;
        const int32 id = collection->busIdAt(1u << kBusFx, sendIndex);
        return id != kNoBus ? collection->findBusById(id) : nullptr;
    }
    if (isChannelOutputKind(routingKind) || routingKind == kKindFxOutput)
        return mixer->getDefaultOutputBus(false);
    return nullptr;
}

void PLUXBusValue::setFromLegacyCode(int32 code) {
    const int32 index = code & 0xFFFFFF;
    const int32 classCode = (code >> 24) & 0xFF;
    PLUXBusCollection* collection = getBusCollection();
    const bool sendKind = routingKind == kKindSend;
    const bool outputKind = isChannelOutputKind(routingKind);
    if (!collection || !(routingKind == kKindAudioInput || sendKind || outputKind)) {
        resetToDefault();
        return;
    }
    // A null bus ends every walk, as the collection's own walks do.
    const int32 count = collection->getAllBusses().count();

    if (routingKind == kKindAudioInput) {
        // Every stereo recorder bus covers two positions.
        int32 k = 0;
        for (int32 i = 0; i < count; ++i) {
            PluxOpBus* bus = collection->busAt(i);
            if (!bus) break;
            if (bus->getBusType() != kBusInputRecorder || inputWidthOf(bus) != 2) continue;
            if (index == k || index == k + 1) {
                setValue(bus->getBusId());
                return;
            }
            k += 2;
        }
        resetToDefault();
        return;
    }

    // The position of the first output bus with more than two children among the output busses.
    int32 surround = -1;
    if (classCode == kLegacySurroundChild || classCode == kLegacyOutputPair) {
        int32 position = 0;
        for (int32 i = 0; i < count; ++i) {
            PluxOpBus* bus = collection->busAt(i);
            if (!bus) break;
            if (bus->getBusType() != kBusOutput) continue;
            if (bus->countChildBusses() > 2) {
                surround = position;
                break;
            }
            ++position;
        }
    }

    // The child of bus that a match selects; null stops the walk.
    auto selectChild = [this](PluxOpBus* bus, int32 childIndex) {
        PluxOpBus* child = childIndex >= 0 ? bus->getChildBus(childIndex) : nullptr;
        if (!child) return false;
        setValue(child->getBusId());
        return true;
    };

    int32 k = 0;
    int32 k1 = 1;
    int32 position = 0;
    for (int32 i = 0; i < count; ++i) {
        PluxOpBus* bus = collection->busAt(i);
        if (!bus) break;
        const int32 type = bus->getBusType();
        const bool walked = type == kBusGroup || type == kBusOutput || (sendKind && type == kBusFx);
        if (!walked) continue;
        const int32 width = inputWidthOf(bus);
        const bool pairIndex = index == k || index == k1;
        const int32 walkPosition = position++;

        if (type == kBusGroup && classCode == kLegacyGroupPair) {
            // Sends count only stereo group busses; outputs count every one.
            if (sendKind && width != 2) continue;
            if (pairIndex) {
                setValue(bus->getBusId());
                return;
            }
            k += 2;
            k1 += 2;
        } else if (type == kBusFx && classCode == kLegacyFx) {
            if (index == k) {
                setValue(bus->getBusId());
                return;
            }
            k += 1;
            k1 += 1;
        } else if (type == kBusOutput && classCode == kLegacySurroundChild) {
            const int32 children = bus->countChildBusses();
            if (walkPosition >= surround && children > 0 && index < children) {
                if (selectChild(bus, surroundPosition(index))) return;
                break;
            }
        } else if (type == kBusOutput && classCode == kLegacyOutputPair && sendKind) {
            if (width <= 1) continue;
            if ((walkPosition >= surround || index > 1) && pairIndex) {
                if (channel && channelInputWidth(channel) == 2) {
                    setValue(bus->getBusId());
                    return;
                }
                if (selectChild(bus, index & 1)) return;
                break;
            }
            k += 2;
            k1 += 2;
        } else if (type == kBusOutput && classCode == kLegacyOutputPair) {
            if (width != 2) continue;
            if (pairIndex) {
                setValue(bus->getBusId());
                return;
            }
            k += 2;
            k1 += 2;
        } else if (type == kBusOutput && classCode == kLegacyMultiChannel && outputKind) {
            if (width <= 2) continue;
            if (index == k) {
                setValue(bus->getBusId());
                return;
            }
            k += 1;
            k1 += 1;
        }
    }
    resetToDefault();
}

//------------------------------------------------------------------------------------------------
// Busses and feedback

PLUXBusCollection* PLUXBusValue::getBusCollection() const {
    // The collection is the mixer device's member: it is only reached while that device exists.
    PLUXMixerDevice* mixer = PLUXMixerDevice::instance();
    if (!mixer || !busCollection || &mixer->getBusCollection() != busCollection) return nullptr;
    return busCollection;
}

PluxOpBus* PLUXBusValue::findBus(int32 id) const {
    // A refused choice selects nothing, whatever bus might carry its number.
    if (id == kNoBus || id == kDisabled) return nullptr;
    PLUXBusCollection* collection = getBusCollection();
    return collection ? collection->findBusById(id) : nullptr;
}

PluxOpBus* PLUXBusValue::getSelectedBus() const {
    return findBus(value);
}

PluxOpBus* PLUXBusValue::selectedBusOf(UValue* value) {
    if (!value || !value->isTypeOf("PLUXBusValue")) return nullptr;
    return static_cast<PLUXBusValue*>(value)->getSelectedBus();
}

bool PLUXBusValue::wouldCreateLoop(PluxOpBus* bus) const {
    if (!bus || !channel) return false;
    PluxProcessChannel* own = channel->getProcessChannel();
    PluxProcessUnit* busUnit = bus->getProcessUnit();
    // An input is refused when this channel already feeds it; an output when it already feeds
    // this channel. Every unit depends on itself, so the channel's own busses always loop.
    if (routingKind == kKindAudioInput) return busUnit && own && busUnit->dependsOn(own);
    return own && busUnit && own->dependsOn(busUnit);
}

int32 PLUXBusValue::getChannelWidth() const {
    if (!channel || channel->getKind() != PLUXChannel::kKindAudio) return 0;
    PluxOperator* track = channel->getSourceOperator();
    return track ? track->getInputChannelCount() : 0;
}

//------------------------------------------------------------------------------------------------
// Sub values

UValue* PLUXBusValue::getSubValue(const char8* name) {
    if (!name) return nullptr;
    struct Row {
        const char8* name;
        int32 category;
    };
    static constexpr Row kInputRows[] = {
        {"inputMixBus", kCategoryInputMix},
        {"inputGroupBus", kCategoryInputGroup},
        {"inputFxBus", kCategoryInputFx},
        {"inputOutputBus", kCategoryInputOutput},
    };
    static constexpr Row kOutputRows[] = {
        {"outputMixBus", kCategoryOutputMix},
        {"outputGroupBus", kCategoryOutputGroup},
        {"outputFxBus", kCategoryOutputFx},
        {"outputSideChainBus", kCategoryOutputSideChain},
    };
    if (routingKind == kKindAudioInput) {
        if (std::strcmp(name, "inputBusFlat") == 0) return new PLUXBusProxyValue(this);
        for (const Row& row : kInputRows)
            if (std::strcmp(name, row.name) == 0) return categoryValue(row.category);
        return nullptr;
    }
    for (const Row& row : kOutputRows)
        if (std::strcmp(name, row.name) == 0) return categoryValue(row.category);
    return nullptr;
}

PLUXBusFilteredValue* PLUXBusValue::categoryValue(int32 category) {
    for (PLUXBusFilteredValue* sub : subValues)
        if (sub->getCategory() == category) return sub;
    auto* sub = new PLUXBusFilteredValue(this, category);
    subValues.push_back(sub);
    return sub;
}

//------------------------------------------------------------------------------------------------
// Automatic send connection

bool PLUXBusValue::isAutoConnectedSend() {
    return autoConnectedSend;
}

void PLUXBusValue::setAutoConnectedSend(bool on) {
    autoConnectedSend = on;
}

bool PLUXBusValue::registerPreference() {
    GPreferenceManager* manager = GPreferenceManager::instance();
    if (!manager) return true;
    const char16* title = FTranslatedString::get(kAutoSendTitle);
    const char16* path[] = {FTranslatedString::get(kBusPreferencePage), nullptr};
    const char16* titled[] = {path[0], title, nullptr};
    if (manager->findPreference(titled)) return true;
    // A setting the file does not hold yet starts on.
    if (FDefaultPool* pool = FDefaultPool::instance())
        if (FDefaults* group = pool->getDefaults(PLUXMixerDevice::kPreferenceSection, 0, true);
            group && !group->contains(kAutoConnectedSendKey))
            group->setInt(kAutoConnectedSendKey, int64(1));
    auto* preference = new GPrefBoolValue(title, &autoConnectedSend);
    preference->setSettingsKey(PLUXMixerDevice::kPreferenceSection, kAutoConnectedSendKey);
    manager->addPreference(preference, path, kAutoConnectedSendKey);
    return true;
}
