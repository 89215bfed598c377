// The note-expression controller a plug-in's edit controller may offer: per-note controls
// (volume, pan, tuning, ...), each a type with an id, described by an 816-byte record and
// converted between normalised values and texts by the plug-in. The host reaches it through the
// MIDI input port of the event bus (`PluxMidiInput`); queried under
// PluxEditController::kNoteExpressionIid.
//
// Beside it the key-switch controller: the keys of an event bus channel that switch the
// instrument's articulation, each described by a `KeyswitchInfo` record that the host only
// passes on to its editors.
#pragma once

#include "sequencer/plugins/sdk/ipluxinterfaces.h"

namespace Plux {

struct NoteExpressionTypeInfo {
    uint32 typeId;
    char16 title[128];
    char16 shortTitle[128];
    char16 units[128];
    int32 unitId;
    double defaultValue; // normalised 0..1
    double minimum;      // plain
    double maximum;      // plain
    int32 stepCount;     // 0 = continuous
    int32 padding;
    int32 associatedParameterId;
    int32 flags; // bit 0: bipolar

    enum Flags : int32 { kIsBipolar = 1 };
};
static_assert(sizeof(NoteExpressionTypeInfo) == 816);
static_assert(offsetof(NoteExpressionTypeInfo, unitId) == 772 &&
              offsetof(NoteExpressionTypeInfo, defaultValue) == 776);
static_assert(offsetof(NoteExpressionTypeInfo, stepCount) == 800 &&
              offsetof(NoteExpressionTypeInfo, associatedParameterId) == 808);

// The tuning type (its increments are a 240th of its range).
constexpr uint32 kTuningTypeId = 2;

// One key switch of a channel (the host passes the record on unread).
struct KeyswitchInfo {
    uint32 typeId;
    char16 title[128];
    char16 shortTitle[128];
    int32 keyswitchMin; // the lowest key of the switch's range
    int32 keyswitchMax; // the highest
    int32 keyRemapped;  // the key the plug-in plays instead, or -1
    int32 unitId;
    int32 flags;
};
static_assert(sizeof(KeyswitchInfo) == 536);
static_assert(offsetof(KeyswitchInfo, keyswitchMin) == 516 && offsetof(KeyswitchInfo, flags) == 532);

} // namespace Plux

class IPluxNoteExpressionController : public FUnknown {
public:
    virtual int32 getNoteExpressionCount(int32 busIndex, int16 channel) = 0;
    virtual tresult getNoteExpressionInfo(int32 busIndex, int16 channel, int32 index,
                                          Plux::NoteExpressionTypeInfo& info) = 0;
    // string: 128 units, terminated.
    virtual tresult getNoteExpressionStringByValue(int32 busIndex, int16 channel, uint32 typeId,
                                                   double normalized, char16* string) = 0;
    virtual tresult getNoteExpressionValueByString(int32 busIndex, int16 channel, uint32 typeId,
                                                   const char16* string, double& normalized) = 0;

protected:
    ~IPluxNoteExpressionController() = default;
};

class IPluxKeyswitchController : public FUnknown {
public:
    // {1F2F76D3-BFFB-4B96-B995-27A55EBCCEF4}
    static constexpr TUID iid = makeTUID(0x1F2F76D3, 0xBFFB4B96, 0xB99527A5, 0x5EBCCEF4);

    virtual int32 getKeyswitchCount(int32 busIndex, int16 channel) = 0;
    virtual tresult getKeyswitchInfo(int32 busIndex, int16 channel, int32 index,
                                     Plux::KeyswitchInfo& info) = 0;

protected:
    ~IPluxKeyswitchController() = default;
};
