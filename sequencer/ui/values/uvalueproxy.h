// Values that stand in for another value, the target, so that a control or a container is bound
// once and the value it shows can be exchanged behind it:
//
// `UValueProxy` forwards every operation to its target and takes over the target's controller
// and tag; edits are reported by the target. The proxy is also reachable through `IValueProxy`.
//
// `UAliasValue` forwards the same way but keeps its own controller and tag.
//
// `UValueSelector` is a proxy whose target is the candidate that an integer index value selects.
//
// All three hold a reference on their target, observe it, pass its change messages on to their
// own dependents and let go of a target that is being destroyed. A target whose proxy chain leads
// back to the proxy is refused. Main thread only, like every value; setTarget alone may run on
// another thread, where it defers its announcement.
#pragma once

#include "sequencer/base/objects/finterfacepart.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/ui/values/uvalue.h"

class UIntValue;

class IValueProxy : public FUnknown {
public:
    // {24D943E2-1450-4302-9D43-C3130C41CC2A}
    static constexpr TUID iid = makeTUID(0x24D943E2, 0x14504302, 0x9D43C313, 0x0C41CC2A);

    // The object as a value (null when it is none) becomes the target; kInvalidArgument, and
    // nothing changes, when its proxy chain leads back to this proxy.
    virtual tresult setTarget(FUnknown* target) = 0;
    // The target's plug interface, no reference added; null without a target.
    virtual IValuePlug* getTarget() = 0;
    virtual IValuePlug* getFinalTarget() = 0;

protected:
    ~IValueProxy() = default;
};

class UValueProxy : public UValue {
public:
    CMOBJECT_CLASS(UValueProxy, UValue)

    // Tag -1 and kNotListened: the target reports the edits.
    explicit UValueProxy(UValue* target = nullptr);
    // A proxy on the same target.
    UValueProxy(const UValueProxy& other);
    ~UValueProxy() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    CmObject* clone() const override { return new UValueProxy(*this); }
    void notify(CmObject* sender, int32 message) override;

    void setTag(int32 tag) override;
    UVALUE_RANGE_OPS(FDECLARE_OVERRIDE)
    int32 limitValue(int32 value) const override;
    void setNormalized(float normalized) override;
    void enableNotification(bool on) override;
    void setImmediateNotification(bool immediate) override;
    void decrement() override;
    void increment() override;
    void assign(UValue* other) override;
    bool getDefault(int32& out) const override;
    bool setDefault(int32 value) override;
    void valueEdited() override;
    void beginEdit() override;
    void endEdit(bool flag) override;
    bool hasBracketedEdits() const override;
    void setBracketedEdits(bool on) override;
    bool getFlag2000000() const override;
    void setFlag2000000(bool on) override;
    bool isStepwise() const override;
    void setStepwise(bool on) override;
    bool getFlag1000000() const override;
    void setFlag1000000(bool on) override;
    bool isEditing() const override;
    void setEditing(bool on) override;
    bool isWrapping() const override;
    void setWrapping(bool on) override;
    // The target's text at another state, the target left exactly as it was: its own
    // notification state decides whether it stays silent, not the proxy's (switching through the
    // forwarded enableNotification would wake a silenced target or let a trial state be heard).
    void textForNormalized(float normalized, String& out) override;
    void textForValue(int32 value, String& out) override;
    void toString(String& out) override;
    void toString(String& out, int32 maxLength) override;
    void setKind(int32 kind) override;
    int32 getKind() const override;
    UVALUE_STATE_OPS(FDECLARE_OVERRIDE)

    void plugSetText(const char16* text) override;
    void plugSetValueEdited(int32 value) override;
    int32 plugGetType() override;
    void plugSetEnabled(bool enabled) override;
    bool plugIsEnabled() override;
    float plugGetValueFloat() override;
    void plugSetValueFloat(float value, bool edited) override;
    float plugGetMinFloat() override;
    float plugGetMaxFloat() override;
    void plugSetMinFloat(float value) override;
    void plugSetMaxFloat(float value) override;
    float plugGetNormalized() override;
    void plugSetNormalizedWith(float normalized, bool edited) override;
    bool plugResetToDefault() override;
    void plugSetDefaultFloat(float value) override;
    bool plugGetDefaultFloat(float* out) override;
    bool plugGetOption(int32 option) override;
    void plugSetOption(int32 option, bool on) override;

    // False (nothing changes) for a target whose proxy chain leads back to this proxy.
    virtual bool setTarget(UValue* target);
    // Sets the controller and tag (not owned) of the proxy and of its target, then announces it.
    virtual void setTargetController(CmObject* controller, int32 tag);
    // No reference added.
    virtual UValue* getTarget() const { return target; }
    // The value at the end of the proxy chain; null without a target.
    virtual UValue* getFinalTarget() const;

protected:
    // True when making the value the target would close a proxy chain back to this proxy.
    bool wouldCycle(UValue* candidate) const;
    // Message 1 at once on the main thread; elsewhere deferred through the update handler.
    void announceTarget();
    // Takes over the target's controller and tag (not owned); true when they differed.
    bool takeOverController();
    // Lets go of the target (no longer observed, released) and holds and observes the new one (null:
    // none). With followController the proxy gives up the old target's controller and tag and
    // takes over the new one's.
    void exchangeTarget(UValue* newTarget, bool followController);

    UValue* target = nullptr;

private:
    class ProxyPart : public FInterfacePart<IValueProxy, UValueProxy> {
    public:
        using FInterfacePart::FInterfacePart;
        tresult setTarget(FUnknown* target) override;
        IValuePlug* getTarget() override;
        IValuePlug* getFinalTarget() override;
    };

    ProxyPart proxyPart{this};
};

class UAliasValue : public UValueProxy {
public:
    CMOBJECT_CLASS(UAliasValue, UValueProxy)

    explicit UAliasValue(UValue* target = nullptr);
    // An alias on the same target.
    UAliasValue(const UAliasValue& other);
    ~UAliasValue() override;

    CmObject* clone() const override { return new UAliasValue(*this); }
    void notify(CmObject* sender, int32 message) override;
    void setTag(int32 tag) override;

    // Observes the new target and broadcasts message 1; controller and tag stay the alias's own.
    bool setTarget(UValue* target) override;
    // Sets only the target's controller and tag.
    void setTargetController(CmObject* controller, int32 tag) override;
};

class UValueSelector : public UValueProxy {
public:
    FOBJECT_TYPE(UValueSelector, UValueProxy)

    UValueSelector();
    // The same target, the same index value and a copy of the candidate list.
    UValueSelector(const UValueSelector& other);
    ~UValueSelector() override;

    CmObject* clone() const override { return new UValueSelector(*this); }
    // A change of the index value selects its candidate; other senders as for any proxy.
    void notify(CmObject* sender, int32 message) override;

    // Appends a candidate (holding a reference) and widens the index value's range to it.
    void addCandidate(UValue* value);
    // No reference added.
    UIntValue* getIndexValue() const { return index; }
    int32 countCandidates() const { return candidates.count(); }

private:
    UIntValue* index;
    CmArray candidates;
};
