// `PluxNoteExpressionValue`: the observable value of one note-expression type of one channel of
// a plug-in's event input bus, made by the bus's MIDI input port (`PluxMidiInput`) for the
// editors. Its own range starts at 0 and follows the type's record: a switch (one step), a
// number of steps, or a continuous type over 0..32767; without a source 0..127. Texts come from
// the plug-in when it gives them. The tuning type (id 2) steps by a 240th of its range.
// Main thread only.
#pragma once

#include "sequencer/plugins/sdk/ipluxnoteexpression.h"
#include "sequencer/ui/values/ufloatvalue.h"

class IPluxMidiNoteExpressions;

class PluxNoteExpressionValue : public UFloatDefValue {
public:
    CMOBJECT_CLASS(PluxNoteExpressionValue, UFloatDefValue)

    // Styles of the range.
    enum Style : int32 { kStyleSwitch = 1, kStyleSteps = 3 };
    // What an editor shows: a switch, steps, or a continuous control.
    enum ControlKind : int32 { kSwitchControl = 0, kStepControl = 1, kContinuousControl = 2 };
    static constexpr float kContinuousMaximum = 32767.f;
    static constexpr float kContinuousIncrement = 327.67f;

    // The registered creator's form: range 0..1, default 0, no source.
    PluxNoteExpressionValue();
    // The port's value of the type at index for the channel; the record is asked for at once.
    PluxNoteExpressionValue(IPluxMidiNoteExpressions* source, int32 channel, int32 index);
    PluxNoteExpressionValue(const PluxNoteExpressionValue& other) = default;
    CmObject* clone() const override { return new PluxNoteExpressionValue(*this); }

    // The port that made the value goes: the value keeps its record and range but asks no one
    // any more (an editor may still hold it).
    void detachSource() { source = nullptr; }
    bool hasSource() const { return source != nullptr; }
    void setInformation(const Plux::NoteExpressionTypeInfo& record);
    const Plux::NoteExpressionTypeInfo& getInformation() const { return information; }
    uint32 getTypeId() const { return information.typeId; }
    const String& getTitleText() const { return titleText; }
    const String& getUnitsText() const { return unitsText; }
    int32 getChannel() const { return channel; }
    int32 getIndex() const { return index; }
    void setUnitsFollowText(bool on) { unitsFollowText = on; }

    int32 getStyle() const { return style; }
    float getIncrement() const { return incrementStep; }
    float getMaximum() const { return max; }
    float getDefaultValue() const { return defaultValue; }
    int32 getControlKind() const;
    bool isBipolar() const { return (information.flags & Plux::NoteExpressionTypeInfo::kIsBipolar) != 0; }

    double getPlainMinimum() const;
    double getPlainMaximum() const;
    double plainOf(double normalized);
    double normalizedOf(double plain);
    void setNormalizedLimited(double normalized);
    // The increment for a coarse or fine step.
    void updateIncrement(bool fine);

    void toString(String& out) override;
    void textFor(double normalized, String& out);
    void plugSetText(const char16* text) override;
    void increment() override;
    void decrement() override;

private:
    void applyRange();
    void step(float delta);

    IPluxMidiNoteExpressions* source = nullptr;
    Plux::NoteExpressionTypeInfo information{};
    String titleText;
    String unitsText;
    int32 channel = 0;
    int32 index = 0;
    int32 style = kStyleSteps;
    float incrementStep = 1.f;
    bool unitsFollowText = false;
};
