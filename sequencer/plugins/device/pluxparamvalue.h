// `PluxParamValue`, one plug-in parameter as an observable float value of its controller device
// (`PluxCtrlEffect`). The range and style come from the parameter's step count and default:
//
//   step count n > 0     0..n, default min(trunc((n + 1) x default), n) (0 for a default outside
//                        0..1), style switch for n = 1 else steps, step 1
//   step count -1        0..0, default 0, style steps
//   any other            0..32767, default default x 32767 (16384 outside 0..1), continuous
//
// The normalised value (value / maximum) is what the device exchanges with the plug-in. Texts are
// the plug-in's, asked through the owner; without an owner a value shows a percentage.
//
// Beside the value the device keeps here what its edit protocol and the realtime hand-over need:
// the editing state, the forward-to-processor flag, the stored normalised value (read by the
// audio thread, so atomic) and the pending announcement the audio thread leaves for the UI idle
// step (the audio thread never announces a change itself).
//
// The owner is not referenced: the value observes it and forgets it when it announces its
// destruction. A copy registers as a dependent of the owner (state flag 0x4) and leaves it again
// when destroyed. Main thread, except the two atomics.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/values/ufloatvalue.h"

#include <atomic>

class PluxCtrlEffect;
namespace Plux {
struct ParameterInfo;
}

class PluxParamValue : public UFloatDefValue {
public:
    CMOBJECT_CLASS(PluxParamValue, UFloatDefValue)

    // The maximum of a continuous parameter.
    static constexpr float kContinuousMax = 32767.f;
    // The default of a continuous parameter whose default lies outside 0..1.
    static constexpr float kContinuousOutsideDefault = 16384.f;

    // Bits of the plug-in's parameter flags that the value reads; the others are kept unchanged.
    enum ParameterFlags : int32 {
        kAutomatable = 0x1,
        kReadOnly = 0x2,
        kWrapAround = 0x4,
        kProgramChange = 0x8000,
        kBypass = 0x10000,
    };
    // Bits of the state flags.
    enum StateFlags : uint32 {
        kEditBegun = 0x2,      // an edit was begun on the value
        kRegisteredCopy = 0x4, // a copy, registered as a dependent of the owner
    };
    enum Style : int32 { kStyleSwitch = 1, kStyleContinuous = 2, kStyleSteps = 3 };
    // Control kinds (getControlKind).
    enum ControlKind : int32 { kControlSwitch = 0, kControlSteps = 1, kControlContinuous = 2 };

    // Range 0..1, empty texts, no owner (the registered creator's).
    PluxParamValue();
    // From the plug-in's parameter information: flags, trimmed title and units, unit id and
    // index; range, default and style as above; tag = tagBase + parameter id, the owner its
    // controller under that tag; automation, read-only and wrap-around from the flags.
    PluxParamValue(PluxCtrlEffect* owner, const Plux::ParameterInfo& info, int32 tagBase, int32 index);
    // Every field; the copy registers as a dependent of the owner.
    PluxParamValue(const PluxParamValue& other);
    ~PluxParamValue() override;

    CmObject* clone() const override { return new PluxParamValue(*this); }
    // The owner's message 2: forgets the owner.
    void notify(CmObject* sender, int32 message) override;

    // Remembers the last set value, then sets it as the base does.
    void setValueFloat(float value) override;
    // Sets state flag 0x2, then begins the edit as the base does.
    void beginEdit() override;
    // Without owner the base parsing; otherwise the owner's normalised value of the text (the
    // older format's conversion where it applies), set and reported as an edit on success.
    void plugSetText(const char16* text) override;
    // The text of the current value (the owner's, else a percentage).
    void toString(String& out) override;
    // The text of a normalised value: "%d" of x x 100 + 0.5 without owner or for an owner of the
    // older format, else the plug-in's.
    void textForNormalized(float normalized, String& out) override;

    // The normalised value: value / maximum (0 for an empty range).
    double getNormalizedValue() const;
    // Sets value = normalised x maximum (plain set, dependents told).
    void setNormalizedValue(double normalized);

    // Takes title, units and step count of a newer record of the parameter; the normalised
    // value stays.
    void updateFromInfo(const Plux::ParameterInfo& info);

    // Switch, steps or continuous.
    int32 getControlKind() const;
    int32 getStyle() const { return style; }
    int32 getParameterFlags() const { return parameterFlags; }
    bool isAutomatable() const { return automatable; }
    bool isReadOnly() const { return (parameterFlags & kReadOnly) != 0; }
    bool isProgramChange() const { return (parameterFlags & kProgramChange) != 0; }
    bool isBypass() const { return (parameterFlags & kBypass) != 0; }
    PluxCtrlEffect* getOwner() const { return owner; }
    // The controller is cleared, the owner forgotten and a change announced (the unit node does
    // this when it goes).
    void detach();
    const String& getTitle() const { return title; }
    const String& getUnits() const { return units; }
    int32 getParameterIndex() const { return parameterIndex; }
    int32 getUnitId() const { return unitId; }
    uint32 getStateFlags() const { return stateFlags; }
    void setStateFlag(uint32 flag, bool on) { stateFlags = on ? (stateFlags | flag) : (stateFlags & ~flag); }
    float getLastSetValue() const { return lastSetValue; }
    // The plug-in parameter id (tag - tag base).
    int32 getParameterId() const { return tag - tagBase; }

    // --- the device's edit protocol and realtime hand-over ---

    bool isInEditingState() const { return inEditingState; }
    void setInEditingState(bool on) { inEditingState = on; }
    bool isForwardedToProcessor() const { return forwardToProcessor; }
    void setForwardToProcessor(bool on) { forwardToProcessor = on; }
    // The normalised value last given to or taken from the plug-in; read by the audio thread.
    double getStoredNormalized() const { return storedNormalized.load(std::memory_order_acquire); }
    void setStoredNormalized(double normalized) {
        storedNormalized.store(normalized, std::memory_order_release);
    }
    // The plug-in's value, bounded to 0..1 (not a number counts as 0): sets the value and stores
    // it when it differs from the stored value (also when that is not a number) and announces
    // change 1; true when it did.
    bool takeNormalized(double normalized);
    // Audio thread: asks the UI idle step to announce the value's change.
    void markAnnouncePending() { announcePending.store(true, std::memory_order_release); }
    // UI idle step: announces change 1 when the audio thread asked for it; true when it did.
    bool announceIfPending();

private:
    void setupRange(int32 stepCount, double defaultNormalized);
    bool ownerTakesOlderFormat() const;

    int32 parameterFlags = 0;
    PluxCtrlEffect* owner = nullptr;
    String title;
    String units;
    int32 tagBase = 0;
    // The tag the owner gave the value.
    int32 ownerTag = 0;
    int32 parameterIndex = 0;
    int32 unitId = 0;
    uint32 stateFlags = 0;
    float lastSetValue = 0.f;
    int32 style = kStyleContinuous;
    bool automatable = false;
    bool inEditingState = false;
    bool forwardToProcessor = true;
    std::atomic<double> storedNormalized{0.};
    std::atomic<bool> announcePending{false};
};
