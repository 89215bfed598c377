// The names by which skin templates ask a channel about itself: its kind's display name, the
// yes/no features that show or hide parts of a strip, the values controls bind to and the child
// controllers of strip sections.
#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/channels/iprocesschannelowner.h"
#include "sequencer/audio/graph/channels/pluxprocesschannel.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/aspeakerproperty.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/levels/pluxmixervalues.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/engine/routing/pluxbusvalue.h"
#include "sequencer/mixer/processors/ichannelpanner.h"
#include "sequencer/mixer/processors/ichannelprocessor.h"
#include "sequencer/mixer/slots/aslot.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/mixer/slots/pmixerdevice.h"
#include "sequencer/model/project/imixerchannel.h"
#include "sequencer/ui/values/uvalueproxy.h"
#include "sequencer/win/edition/editionstore.h"

#include <cstring>
#include <string>

namespace {

FTranslatedString kUnknownKind = {WideLiteralCache::instance()->wideString("Unknown"), nullptr};
FTranslatedString kAudioKind = {WideLiteralCache::instance()->wideString("Audio"), nullptr};
FTranslatedString kGroupKind = {WideLiteralCache::instance()->wideString("Group Channel"), nullptr};
FTranslatedString kInstrumentKind = {WideLiteralCache::instance()->wideString("Instrument"), nullptr};
FTranslatedString kReWireKind = {WideLiteralCache::instance()->wideString("ReWire"), nullptr};
FTranslatedString kFxKind = {WideLiteralCache::instance()->wideString("FX Channel"), nullptr};
FTranslatedString kInputKind = {WideLiteralCache::instance()->wideString("Input"), nullptr};
FTranslatedString kOutputKind = {WideLiteralCache::instance()->wideString("Output"), nullptr};

// The feature name that is true for exactly one kind.
struct KindFeature {
    const char8* name;
    int32 kind;
};
constexpr KindFeature kKindFeatures[] = {
    {"disk", 1},           {"submixer", 2},        {"synth", 3},
    {"instrument", 4},     {"rewire", 5},          {"fxmixer", 6},
    {"input", 7},          {"output", 8},          {"talkbackChannel", 9},
    {"returnChannel", 10}, {"studioChannel", 12},  {"controlRoomChannel", 14},
    {"phonesChannel", 15}, {"speakerChannel", 16},
};

bool isNameAnyCase(const char8* name, const char8* wanted) {
    return ConstString(name).compare(ConstString(wanted), ConstString::kCaseInsensitive) == 0;
}

// True when name begins with prefix (any case when asked).
bool beginsWith(const char8* name, const char8* prefix, bool anyCase = false) {
    const size_t length = std::strlen(prefix);
    if (std::strlen(name) < length) return false;
    return ConstString(name).compare(ConstString(prefix), int32(length),
                                     anyCase ? ConstString::kCaseInsensitive : ConstString::kCaseSensitive) ==
           0;
}

// The number the name ends with; 0 when it ends with no digit. Saturates instead of overflowing.
int32 trailingNumber(const char8* name) {
    const char8* end = name + std::strlen(name);
    const char8* digits = end;
    while (digits > name && digits[-1] >= '0' && digits[-1] <= '9') --digits;
    int32 number = 0;
    for (const char8* c = digits; c < end; ++c) {
        if (number > 100000000) return 1000000000;
        number = number * 10 + (*c - '0');
    }
    return number;
}

// The slot count a "has<rack><n>" question asks for is met by the rack.
bool rackHasSlots(ASlotFolder* rack, const char8* name) {
    return rack->countSlots() >= trailingNumber(name);
}

// After "<prefix>" comes one separator character; the rest is what the target is asked for.
// Null when the name is the prefix alone.
const char8* afterSeparator(const char8* name, size_t prefixLength) {
    return name[prefixLength] ? name + prefixLength + 1 : nullptr;
}

bool isBusOrChildOf(PluxOpBus* bus, PluxOpBus* wanted, int32 depth = 0) {
    if (!bus || !wanted) return false;
    if (bus == wanted) return true;
    if (depth > 8) return false; // child busses nest one level; the bound guards a broken tree
    const int32 count = bus->countChildBusses();
    for (int32 i = 0; i < count; ++i)
        if (isBusOrChildOf(bus->getChildBus(i), wanted, depth + 1)) return true;
    return false;
}

} // namespace

bool PLUXChannel::isName(const char8* name, const char8* wanted) {
    return name && std::strcmp(name, wanted) == 0;
}

//------------------------------------------------------------------------------------------------
// Kinds

void PLUXChannel::getKindName(String& text, int32 kindCode) const {
    FTranslatedString* name = &kUnknownKind;
    switch (kindCode == 0 ? kind : kindCode) {
    case kKindAudio:
        name = &kAudioKind;
        break;
    case kKindGroup:
        name = &kGroupKind;
        break;
    case kKindInstrumentChannel:
        name = &kInstrumentKind;
        break;
    case kKindReWire:
        name = &kReWireKind;
        break;
    case kKindFx:
        name = &kFxKind;
        break;
    case kKindInput:
        name = &kInputKind;
        break;
    case kKindOutput:
        name = &kOutputKind;
        break;
    default:
        break;
    }
    text.assign(FTranslatedString::get(*name));
}

//------------------------------------------------------------------------------------------------
// Features

bool PLUXChannel::hasFeature(const char8* name) {
    if (!name) return false;
    if (getBool(name)) return true;

    if (isName(name, "pluxchannel")) return true;
    for (const KindFeature& entry : kKindFeatures)
        if (isName(name, entry.name)) return kind == entry.kind;
    // No channel has a remote input controller yet, so no input channel offers one.
    if (isName(name, "hasInputZIDController")) return false;
    if (isName(name, "hasSourceInputChannel")) return findSourceInputChannel() != nullptr;
    if (isName(name, "showsAudioInputHardware")) {
        if (EditionStore::isEditionValueOff(EditionKey::kTrackMixerInputs)) {
            PLUXChannel* source = findSourceInputChannel();
            if (source && source->hasFeature("hasInputZIDController")) return true;
        }
        return hasFeature("hasInputZIDController");
    }
    if (isName(name, "hasInputFilter")) return inputFilter != nullptr;
    if (isName(name, "hasEQs")) return eq != nullptr;
    if (isName(name, "hasChannelCompressor")) return compressor != nullptr;
    if (isName(name, "hasInserts")) return insertFolder != nullptr;
    if (isName(name, "hasSends")) return sendFolder != nullptr;
    if (isName(name, "hasStudioSends")) return foldbackFolder != nullptr;
    if (isName(name, "hasDirectRouting")) return false;
    if (isName(name, "hasSource")) return kind == kKindAudio;
    if (insertFolder && beginsWith(name, "hasInsert")) return rackHasSlots(insertFolder, name);
    if (sendFolder && beginsWith(name, "hasSend")) return rackHasSlots(sendFolder, name);
    if (foldbackFolder && beginsWith(name, "hasFoldback")) return rackHasSlots(foldbackFolder, name);
    if (foldbackFolder && beginsWith(name, "hasUsedPreFoldback"))
        return hasUsedSlots(foldbackFolder,
                            ("hasUsedPreSlot" + std::to_string(trailingNumber(name))).c_str());
    if (foldbackFolder && beginsWith(name, "hasUsedPostFoldback"))
        return hasUsedSlots(foldbackFolder,
                            ("hasUsedPostSlot" + std::to_string(trailingNumber(name))).c_str());
    if (isName(name, "hasTarget")) return kind != kKindInput && kind != kKindOutput;
    if (isName(name, "hasInputGain")) return true;
    if (panner && panner->getDevice()->checkCondition(name)) return true;
    if (isName(name, "listenButton")) return !EditionStore::isEditionValueOff(EditionKey::kUseControlRoom);
    return isName(name, "showsRemote") || isName(name, "useLogaVuMeter") || isName(name, "hasListen");
}

//------------------------------------------------------------------------------------------------
// Values by name

namespace {

// The speaker a meter suffix names in arrangement, as a channel index; -1 for none.
int32 meterIndexOfSpeaker(const char8* suffix, const ASpeakerArrangement& arrangement) {
    struct Entry {
        const char8* name;
        int32 type;
    };
    static constexpr Entry kSpeakers[] = {
        {"L", ASpeakerProperty::kLeft},          {"R", ASpeakerProperty::kRight},
        {"C", ASpeakerProperty::kCenter},        {"Lfe", ASpeakerProperty::kLfe},
        {"Ls", ASpeakerProperty::kLeftSurround}, {"Rs", ASpeakerProperty::kRightSurround},
    };
    for (const Entry& entry : kSpeakers)
        if (PLUXChannel::isName(suffix, entry.name)) return arrangement.indexOfSpeaker(entry.type);
    if (PLUXChannel::isName(suffix, "Lx") || PLUXChannel::isName(suffix, "Rx")) {
        const bool left = suffix[0] == 'L';
        const int32 ofCenter = left ? ASpeakerProperty::kLeftOfCenter : ASpeakerProperty::kRightOfCenter;
        const int32 side = left ? ASpeakerProperty::kSideLeft : ASpeakerProperty::kSideRight;
        return arrangement.indexOfSpeaker(arrangement.hasSpeaker(ofCenter) ? ofCenter : side);
    }
    if (PLUXChannel::isName(suffix, "Lt")) return arrangement.indexOfSpeaker(ASpeakerProperty::kLeft);
    if (PLUXChannel::isName(suffix, "Rt")) return arrangement.indexOfSpeaker(ASpeakerProperty::kRight);
    return -1;
}

bool isIndexSuffix(const char8* suffix) {
    if (!*suffix) return true;
    for (const char8* c = suffix; *c; ++c)
        if (*c < '0' || *c > '9') return false;
    return std::strlen(suffix) <= 4; // more speakers than a meter list holds name nothing
}

// The arrangement meter speaker names refer to: the process channel's at its meter tap, else
// the channel's output arrangement (the output bus's, else the input arrangement).
ASpeakerArrangement meterArrangement(const PLUXChannel& channel) {
    if (PluxProcessChannel* unit = channel.getProcessChannel()) {
        ASpeakerArrangement tapped = unit->getTapArrangement();
        if (tapped.getSpeakerCount() > 0) return tapped;
    }
    return channel.getOutputArrangement();
}

// The value named rest of a child controller of a channel; null when it has none.
UValue* valueOfChild(FObject* child, const char8* rest) {
    CmObject* object = child ? castToCmObject(child) : nullptr;
    if (!object) return nullptr;
    if (object->isTypeOf("PLUXChannel", true)) return static_cast<PLUXChannel*>(object)->getNamedValue(rest);
    if (object->isTypeOf("PMixerChannel", true)) return static_cast<PMixerChannel*>(object)->getValue(rest);
    if (object->isTypeOf("ASlot", true)) return static_cast<ASlot*>(object)->getValue(rest);
    if (object->isTypeOf("PMixerDevice", true)) return static_cast<PMixerDevice*>(object)->getValue(rest);
    if (object->isTypeOf("PDeviceNode", true)) return static_cast<PDeviceNode*>(object)->findValue(rest);
    return nullptr;
}

} // namespace

UValue* PLUXChannel::getNamedValue(const char8* name) {
    if (!name || !*name) return nullptr;
    // The direct-routing rack that would answer "outputBusEnable" is never built: nothing binds
    // to it, whatever else carries the name.
    if (isName(name, "outputBusEnable")) return nullptr;
    if (isName(name, "source")) return getNamedValue(IProcessChannelOwner::kInputBusName);
    if (isName(name, "target")) return getNamedValue(IProcessChannelOwner::kOutputBusName);
    if (isName(name, IMixerChannel::kMixerIndexName)) return getMixerIndexValue();
    if (isName(name, PLUXMixerDevice::kListenPosName) || isName(name, "listenDefeat")) {
        PMixerDevice* device = getMixerDevice();
        if (UValue* value = device ? device->getValue(name) : nullptr) return value;
    } else if (inputFilter && (isName(name, IChannelInputFilter::kInputGainName) ||
                               isName(name, IChannelInputFilter::kInputPhaseName))) {
        return inputFilter->findValue(name);
    }

    // "<child>:<rest>" or "<child>/<rest>": the rest asked of the child controller named by the
    // part before the first separator.
    if (const char8* split = std::strpbrk(name, ":/")) {
        const std::string head(name, size_t(split - name));
        if (UValue* value = valueOfChild(getChildController(head.c_str()), split + 1)) return value;
    }
    if (UValue* value = getValue(name)) return value;

    // "<part><separator><rest>": the rest asked of a rack or processor the channel has.
    struct Part {
        const char8* prefix;
        bool anyCase;
        PDeviceNode* target;
    };
    const Part parts[] = {
        {"inserts", false, insertFolder},
        {"sends", true, sendFolder},
        {"eqs", false, getEq()},
        {"compressor", false, compressor},
        {"panner", false, getPannerDevice()},
        {"inputFilter", false, inputFilter},
        {"outputs", true, outputFolder},
        {"foldbacks", true, foldbackFolder},
    };
    for (const Part& part : parts) {
        if (!part.target || !beginsWith(name, part.prefix, part.anyCase)) continue;
        if (const char8* rest = afterSeparator(name, std::strlen(part.prefix)))
            if (UValue* value = part.target->findValue(rest)) return value;
    }

    if (isName(name, kSpeakerNameName)) return getSpeakerNameList();

    const bool isMax = beginsWith(name, "meterMax");
    if (isMax || beginsWith(name, "meter")) {
        // The suffix follows at once: "meter1", "meterLs", "meterMaxLt".
        const char8* suffix = name + (isMax ? std::strlen("meterMax") : std::strlen("meter"));
        int32 index = -1;
        if (isIndexSuffix(suffix)) {
            index = *suffix ? trailingNumber(suffix) : 0;
        } else {
            const ASpeakerArrangement speakers = meterArrangement(*this);
            if ((isName(suffix, "Lt") || isName(suffix, "Rt")) && speakers.getSpeakerCount() > 2)
                return isMax ? static_cast<UValue*>(allMeterMax) : static_cast<UValue*>(allMeter);
            index = meterIndexOfSpeaker(suffix, speakers);
        }
        if (index >= 0 && channelMeter) {
            if (UValue* value = isMax ? channelMeter->getMeterMax(index) : channelMeter->getMeter(index))
                return value;
        }
    }

    // The routing values' narrower views: the output's first, then the input's. A category value
    // is kept by its routing value; a flat value ("inputBusFlat") is new and the caller's.
    for (PLUXBusValue* routing : {outputBus, inputBus})
        if (UValue* value = routing ? routing->getSubValue(name) : nullptr) return value;
    return nullptr;
}

//------------------------------------------------------------------------------------------------
// Child controllers

FObject* PLUXChannel::getChildController(const char8* name) {
    if (!name) return nullptr;
    struct Rack {
        const char8* name;
        bool anyCase;
        bool withChildren;
        ASlotFolder* rack;
    };
    const Rack racks[] = {
        {"inserts", false, true, insertFolder},
        {"sends", true, true, sendFolder},
        {"outputs", false, false, outputFolder},
        {"foldbacks", false, true, foldbackFolder},
    };
    for (const Rack& entry : racks) {
        if (entry.anyCase ? isNameAnyCase(name, entry.name) : isName(name, entry.name)) return entry.rack;
        const std::string path = std::string(entry.name) + "/";
        if (entry.withChildren && beginsWith(name, path.c_str(), entry.anyCase))
            return entry.rack ? entry.rack->findChild(name + path.size()) : nullptr;
    }
    if (isName(name, "panner")) return getPannerDevice();
    if (isName(name, "eqs")) return getEq();
    if (isName(name, "compressor")) return compressor;
    if (isName(name, "inputFilter")) return inputFilter;
    if (isName(name, "mixerdevice")) return getMixerDevice();
    // The track mixer device belongs to the track mixer windows, which this program does not
    // have yet: none.
    if (isName(name, "trackdevice")) return nullptr;
    if (isName(name, "sourceInputChannel")) return findSourceInputChannel();
    return getObject(name);
}

ASlotFolder* PLUXChannel::getSlotProvider(const char8* name) {
    if (!name) return nullptr;
    if (isName(name, ASlotFolder::kInsertSlots)) return insertFolder;
    if (isName(name, ASlotFolder::kSendSlots)) return sendFolder;
    return nullptr;
}

PLUXChannel* PLUXChannel::findSourceInputChannel() {
    if (kind != kKindAudio || !inputBusOperator) return nullptr;
    PMixerDevice* model = getMixerDevice();
    if (!model || !model->isTypeOf("PLUXMixerDevice", true)) return nullptr;
    auto* device = static_cast<PLUXMixerDevice*>(model);
    const int32 count = device->countInputChannels();
    for (int32 i = 0; i < count; ++i) {
        PLUXChannel* input = device->getInputChannel(i);
        if (input && isBusOrChildOf(input->getOutputBusOperator(), inputBusOperator)) return input;
    }
    return nullptr;
}
