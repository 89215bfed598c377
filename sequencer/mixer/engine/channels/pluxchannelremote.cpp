// The channel's remote parameter numbers: which object inside the channel holds the control a
// remote-control surface or an automation lane addresses by number, and the value id of that
// control within the object. The rows are tried in a fixed order; an object the channel does not
// have makes its rows inapplicable.
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/processors/ichannelpanner.h"
#include "sequencer/mixer/processors/ichannelprocessor.h"
#include "sequencer/mixer/slots/asendslot.h"
#include "sequencer/mixer/slots/aslot.h"
#include "sequencer/mixer/slots/aslotfolder.h"

#include <cstdio>

namespace {

// A four-character code: the first character in the highest byte.
constexpr int32 code(char a, char b, char c, char d) {
    return static_cast<int32>((uint32(uint8(a)) << 24) | (uint32(uint8(b)) << 16) | (uint32(uint8(c)) << 8) |
                              uint32(uint8(d)));
}

// Whether number is base + k with 0 <= k < count; k is written to index.
bool inCodeRange(int32 number, int32 base, int32 count, int32& index) {
    const int64 k = int64(number) - int64(base);
    if (k < 0 || k >= count) return false;
    index = int32(k);
    return true;
}

// The channel's own controls: the standard volume and mute tags, and an alias of the volume.
constexpr int32 kVolumeAlias = 5007;

// Input filter.
constexpr int32 kInputGain = 4099;
constexpr int32 kInputPhase = 4100;

// Panner: the standard pan tag and 'PAN1' are its first two positions, 1066 .. 1098 the
// positions from 4203 on.
constexpr int32 kPanY = code('P', 'A', 'N', '1');
constexpr int32 kPanFirst = 1066;
constexpr int32 kPanLast = 1098;
constexpr int32 kPanOffset = 3137;

// EQ: bypass, then per band (k = band - 1).
constexpr int32 kEqBypass = code('E', 'Q', 'E', '0');
constexpr int32 kEqBandOn = code('E', 'Q', 'O', '0');
constexpr int32 kEqBandFreq = code('E', 'Q', 'F', '0');
constexpr int32 kEqBandQ = code('E', 'Q', 'Q', '0');
constexpr int32 kEqBandGain = code('E', 'Q', 'G', '0');
constexpr int32 kEqRemoteBands = 4;

// Sends: a number reserved for a control the sends do not offer, and per send (k = index) its
// switch, pre/post and level.
constexpr int32 kSendReserved = 1058;
constexpr int32 kSendCount = 8;
constexpr int32 kSendOn = code('F', 'X', 'O', '0');
constexpr int32 kSendPrePost = code('F', 'X', 'P', '0');
constexpr int32 kSendLevel = code('F', 'X', 'G', '0');

// Insert plug-ins: two ranges of 256 numbers per slot (n = 0 the plug-in's switch, else its
// parameter n), and a bit form with the slot in bits 22 and up and the form in bits 16 to 21.
constexpr int32 kInsertsPerSlot = 256;
constexpr int32 kInsertFirst = 1098;
constexpr int32 kInsertLast = 5193;
constexpr int32 kInsertFirst2 = 6000;
constexpr int32 kInsertLast2 = 10096;
constexpr uint32 kInsertFormParameter = 20;
constexpr uint32 kInsertFormSwitch = 21;
constexpr int32 kPluginSwitchId = 4100;
constexpr int32 kPluginParameterBase = 4200; // parameter n (from 1) of the plug-in
constexpr int32 kPluginIndexBase = 4201;     // parameter i (from 0) of the plug-in

// Reserved: 'MVL0' .. 'MVL0' + 127.
constexpr int32 kReservedFirst = code('M', 'V', 'L', '0');
constexpr int32 kReservedCount = 128;

constexpr int32 kNotFound = -1;
constexpr int32 kReserved = -2;

// The EQ parameter name number addresses; false when it addresses none.
bool eqParameterName(int32 number, char8 (&name)[32]) {
    if (number == kEqBypass) {
        std::snprintf(name, sizeof(name), "%s", PDeviceParameterName::kBypass);
        return true;
    }
    struct Row {
        int32 base;
        const char8* format;
    };
    static constexpr Row rows[] = {{kEqBandOn, "band%d:on"},
                                   {kEqBandFreq, "band%d:freq"},
                                   {kEqBandQ, "band%d:q"},
                                   {kEqBandGain, "band%d:gain"}};
    for (const Row& row : rows) {
        int32 k = 0;
        if (inCodeRange(number, row.base, kEqRemoteBands, k)) {
            std::snprintf(name, sizeof(name), row.format, int(k + 1));
            return true;
        }
    }
    return false;
}

// The plug-in controller of insert slot index: the slot's first child; null without one.
FNode* insertController(ASlotFolder* inserts, int32 index) {
    ASlot* slot = inserts->getSlot(index);
    return slot && slot->countChildren() > 0 ? slot->childAt(0) : nullptr;
}

// The insert forms in their order. True with target and valueId when a form's range holds
// number and its slot holds a plug-in; a form whose slot is empty lets the next one try.
bool findInsertParameter(ASlotFolder* inserts, int32 number, int32& valueId, FNode*& target) {
    const auto rangeForm = [&](int32 first, int32 last) {
        if (number < first || number > last) return false;
        const int32 offset = number - first;
        FNode* controller = insertController(inserts, offset / kInsertsPerSlot);
        target = controller;
        if (!controller) return false;
        const int32 n = offset % kInsertsPerSlot;
        valueId = n == 0 ? kPluginSwitchId : kPluginParameterBase + n;
        return true;
    };
    if (rangeForm(kInsertFirst, kInsertLast)) return true;
    if (rangeForm(kInsertFirst2, kInsertLast2)) return true;

    const auto bits = uint32(number);
    const uint32 form = (bits >> 16) & 0x3F;
    if (form == kInsertFormParameter || form == kInsertFormSwitch) {
        FNode* controller = insertController(inserts, int32(bits >> 22));
        target = controller;
        if (controller) {
            valueId =
                form == kInsertFormParameter ? kPluginIndexBase + int32(bits & 0xFFFF) : kPluginSwitchId;
            return true;
        }
    }
    return false;
}

} // namespace

bool PLUXChannel::findRemoteParameter(int32 number, int32& valueId, FNode*& target) {
    valueId = kNotFound;
    target = nullptr;

    if (number == kTagVolume || number == kVolumeAlias || number == kTagMute) {
        valueId = number == kTagMute ? kTagMute : kTagVolume;
        target = this;
        return true;
    }

    if (inputFilter && (number == kInputGain || number == kInputPhase)) {
        // The filter answers these numbers even when it lacks the parameter (value id -1).
        target = inputFilter;
        UValue* value = inputFilter->findValue(number == kInputGain ? IChannelInputFilter::kInputGainName
                                                                    : IChannelInputFilter::kInputPhaseName);
        valueId = value ? value->getTag() : kNotFound;
        return true;
    }

    if (panner) {
        int32 id = kNotFound;
        if (number == kTagPan)
            id = IChannelPanner::kTagPanX;
        else if (number == kPanY)
            id = IChannelPanner::kTagPanY;
        else if (number >= kPanFirst && number <= kPanLast)
            id = number + kPanOffset;
        if (id != kNotFound) {
            valueId = id;
            target = panner->getDevice();
            return true;
        }
    }

    if (eq) {
        char8 name[32];
        if (eqParameterName(number, name)) {
            const int32 id = eq->findParameterTag(name);
            if (id != kNotFound) {
                valueId = id;
                target = eq->getDevice();
                return true;
            }
        }
    }

    if (sendFolder) {
        if (number == kSendReserved) {
            valueId = kReserved;
            return false;
        }
        struct Row {
            int32 base;
            int32 id;
        };
        static constexpr Row rows[] = {{kSendOn, ASendSlot::kTagOn},
                                       {kSendPrePost, ASendSlot::kTagPrePost},
                                       {kSendLevel, ASendSlot::kTagVolume}};
        for (const Row& row : rows) {
            int32 index = 0;
            if (!inCodeRange(number, row.base, kSendCount, index)) continue;
            // A send the rack does not have is not found: no target to answer with.
            ASlot* slot = sendFolder->getSlot(index);
            if (!slot) return false;
            valueId = row.id;
            target = slot;
            return true;
        }
    }

    if (insertFolder && findInsertParameter(insertFolder, number, valueId, target)) return true;
    target = nullptr;
    valueId = kNotFound;

    int32 reserved = 0;
    if (inCodeRange(number, kReservedFirst, kReservedCount, reserved)) valueId = kReserved;
    return false;
}
