// The two interfaces a plug-in's MIDI input port (`PluxMidiInput`) answers for the editors: the
// note expressions and the key switches of its event bus. Both forward, with the port's bus
// index, to the controllers the plug-in's edit controller offers (ipluxnoteexpression.h); without
// one they answer 0 and result 1 (kResultFalse). Reached by querying the port with their ids;
// main thread.
#pragma once

#include "sequencer/plugins/sdk/ipluxnoteexpression.h"

class PluxNoteExpressionValue;

class IPluxMidiNoteExpressions : public FUnknown {
public:
    // {8A497737-D85B-498B-A17D-0EC23D64D4F9}
    static constexpr TUID iid = makeTUID(0x8A497737, 0xD85B498B, 0xA17D0EC2, 0x3D64D4F9);

    virtual int32 getNoteExpressionCount(int16 channel) = 0;
    virtual tresult getNoteExpressionInfo(int16 channel, int32 index, Plux::NoteExpressionTypeInfo& info) = 0;
    // string: 128 units.
    virtual tresult getNoteExpressionStringByValue(int16 channel, uint32 typeId, double normalized,
                                                   char16* string) = 0;
    virtual tresult getNoteExpressionValueByString(int16 channel, uint32 typeId, const char16* string,
                                                   double& normalized) = 0;
    // The port's value of the type: made on the first request and kept by the port (ordered by
    // channel, then type id), null when the channel has no such type. No reference added.
    virtual PluxNoteExpressionValue* getNoteExpressionValue(int16 channel, uint32 typeId) = 0;
    // A new value (one reference, the caller's), null as above.
    virtual PluxNoteExpressionValue* makeNoteExpressionValue(int16 channel, uint32 typeId) = 0;

protected:
    ~IPluxMidiNoteExpressions() = default;
};

class IPluxMidiKeyswitches : public FUnknown {
public:
    // {F8A31976-E604-4BA5-9706-22E8047420B3}
    static constexpr TUID iid = makeTUID(0xF8A31976, 0xE6044BA5, 0x970622E8, 0x047420B3);

    virtual int32 getKeyswitchCount(int16 channel) = 0;
    virtual tresult getKeyswitchInfo(int16 channel, int32 index, Plux::KeyswitchInfo& info) = 0;

protected:
    ~IPluxMidiKeyswitches() = default;
};
