// `UValue`, the observable value of the UI: one item of state that a view shows and a user edits.
// The base holds a boolean; the subclasses hold numbers, fractions, texts, lists and more, or stand
// in for other values.
//
// Every value offers an integer view with a range, wrap-around, stepping, a normalised (0 to 1)
// position and an optional default; text in both directions (an attached converter first, then the
// class's own rules); change broadcast to its dependents, deferred through the update handler
// unless asked to be immediate; an edit report to one controller and to the published application
// observer, with begin/end brackets and the "BeginEdit"/"EndEdit" messages; attribute and archive
// persistence; and two interface parts, `IValuePlug` and `IValueConverterHolder`.
//
// A value is made with one reference and lives while references exist. It holds one reference on
// its converter and none on its controller unless it was asked to own it. Values are main-thread
// objects: they are made, changed, read and reported on the UI thread.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/objects/foperationlists.h"
#include "sequencer/ui/values/ivalueplug.h"

class String;

// The integer value and its range, which most values and the proxies answer in their own way.
#define UVALUE_RANGE_OPS(X)                                                                                  \
    X(void, setValue, (int32 value))                                                                         \
    X(int32, getValue, () const)                                                                             \
    X(int32, getMin, () const)                                                                               \
    X(void, setMin, (int32 value))                                                                           \
    X(int32, getMax, () const)                                                                               \
    X(void, setMax, (int32 value))

// Remembering and restoring the state for textForValue and textForNormalized (`UValue::State`).
#define UVALUE_STATE_OPS(X)                                                                                  \
    X(void, saveState, (State & state) const)                                                                \
    X(void, restoreState, (const State& state))

class UValue : public CmObject {
public:
    CMOBJECT_CLASS(UValue, CmObject)

    // The messages a value with kSendEditMessages sends its controller around an edit, with the
    // value in kValueAttribute.
    static constexpr const char8* kBeginEditMessage = "BeginEdit";
    static constexpr const char8* kEndEditMessage = "EndEdit";
    static constexpr const char8* kValueAttribute = "Value";
    // Asked of the value's controller for the value's name (a control that has none shows it):
    // the value in kValueAttribute, the name goes into the string object under kValueNameKey.
    static constexpr const char8* kGetValueNameMessage = "Get Value Name";
    static constexpr const char8* kValueNameKey = "String";

    // The flag word. The low four bits hold the value kind, which only the controls interpret.
    enum Flags : uint32 {
        kValueKindMask = 0xF,
        kNoDependents = 0x10,           // no broadcast; addDependent clears it
        kOwnsController = 0x20,         // the controller is counted
        kBoolOn = 0x100,                // the state of the base value
        kValueEnabled = 0x200,          // read by the controls
        kEditing = 0x400,               // between beginEdit and endEdit
        kNotifyOff = 0x800,             // no broadcast
        kNotifyImmediately = 0x1000,    // broadcast at once instead of deferred
        kBracketedEdits = 0x2000,       // begin and end of an edit are reported as edits
        kFlag4000 = 0x4000,             // stored for the users of the value
        kStepwise = 0x8000,             // the controls step the value by whole steps
        kSendEditMessages = 0x10000,    // "BeginEdit"/"EndEdit" go to the controller
        kFlag20000 = 0x20000,           // stored for the users of the value
        kFlag40000 = 0x40000,           // stored for the users of the value
        kAlwaysReportEditEnd = 0x80000, // endEdit reports an edit even without brackets
        kFlag100000 = 0x100000,         // stored for the users of the value
        kNotListened = 0x200000,        // edits are not reported to the application observer
        kWrap = 0x400000,               // the numeric values wrap around their range
        kEditEndMark = 0x800000,        // set while an edit that ended with false is reported
        kFlag1000000 = 0x1000000,       // stored for the users of the value
        kFlag2000000 = 0x2000000,       // stored for the users of the value; changes broadcast 5
    };
    // Change messages sent to dependents.
    enum Message : int32 { kChanged = 1, kDestroyed = 2, kEditingChanged = 4, kFlag2000000Changed = 5 };

    // What textForValue and textForNormalized put back after showing another state: each class
    // keeps what its setters may change in these fields.
    struct State {
        uint32 flags = 0;
        int32 integers[2] = {0, 0};
        double number = 0;
    };

    UValue();
    UValue(const UValue& other);
    UValue& operator=(const UValue&) = delete;
    ~UValue() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    // The broadcast: nothing while kNotifyOff or kNoDependents is set, at once with
    // kNotifyImmediately, else queued for the idle step.
    void notifyChanged(int32 message) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    CmObject* clone() const override;

    // Stores controller and tag; with takeOwnership the value keeps the reference it is given and
    // releases it later. An owned previous controller is released; the controller the value
    // already has stays owned if it was.
    virtual void setController(CmObject* controller, int32 tag, bool takeOwnership);
    virtual void setTag(int32 tag);
    UVALUE_RANGE_OPS(FDECLARE_VIRTUAL)
    // Wraps (kWrap and a non-empty range) or clamps to the range.
    virtual int32 limitValue(int32 value) const;
    virtual void setNormalized(float normalized);
    virtual void enableNotification(bool on);
    virtual void setImmediateNotification(bool immediate);
    virtual void decrement();
    virtual void increment();
    virtual void assign(UValue* other);
    virtual bool getDefault(int32& out) const;
    virtual bool setDefault(int32 value);
    // The edit report: the application observer, then the controller.
    virtual void valueEdited();
    virtual void beginEdit();
    virtual void endEdit(bool flag);
    virtual bool hasBracketedEdits() const;
    virtual void setBracketedEdits(bool on);
    virtual bool getFlag2000000() const;
    virtual void setFlag2000000(bool on);
    virtual bool isStepwise() const;
    virtual void setStepwise(bool on);
    virtual bool getFlag40000() const;
    virtual void setFlag40000(bool on);
    virtual bool getFlag1000000() const;
    virtual void setFlag1000000(bool on);
    virtual bool isEditing() const;
    virtual void setEditing(bool on);
    virtual bool isWrapping() const;
    // Only the numeric values store kWrap.
    virtual void setWrapping(bool on);
    // The text the value would show at another state; the value itself is left exactly as it was
    // and nobody is told.
    virtual void textForNormalized(float normalized, String& out);
    virtual void textForValue(int32 value, String& out);
    virtual void toString(String& out);
    virtual void toString(String& out, int32 maxLength);
    virtual void setKind(int32 kind);
    virtual int32 getKind() const;

    // Remembering and restoring the state for textForValue and textForNormalized; no broadcast.
    UVALUE_STATE_OPS(FDECLARE_VIRTUAL)

    // The plug operations a class may answer in its own way (the plug interface calls these).
    // The text by the class's rules, the converter first, set as an edit.
    virtual void plugSetText(const char16* text);
    virtual void plugSetValueEdited(int32 value);
    virtual int32 plugGetType();
    virtual void plugSetEnabled(bool enabled);
    virtual bool plugIsEnabled();
    virtual float plugGetValueFloat();
    virtual void plugSetValueFloat(float value, bool edited);
    virtual float plugGetMinFloat();
    virtual float plugGetMaxFloat();
    virtual void plugSetMinFloat(float value);
    virtual void plugSetMaxFloat(float value);
    virtual float plugGetNormalized();
    virtual void plugSetNormalizedWith(float normalized, bool edited);
    virtual bool plugResetToDefault();
    virtual void plugSetDefaultFloat(float value);
    virtual bool plugGetDefaultFloat(float* out);
    virtual bool plugGetOption(int32 option);
    virtual void plugSetOption(int32 option, bool on);

    // The plug operations every class answers alike.
    void getTextInto(char16* buffer, int32* size);
    void setTextWithController(const char16* text, bool tellController);
    void setValueWith(int32 value, bool edited);
    // Binds an outside `IValuePlugTarget` through an owned `UPlugTarget`; null unbinds.
    void setPlugTarget(FUnknown* target, int32 tag);

    // Clears kNoDependents, then registers the dependent (making the update handler when needed).
    void addDependent(IDependent* dependent);
    using FObject::removeDependent;

    int32 getTag() const { return tag; }
    // No reference added.
    CmObject* getController() const { return controller; }
    IValueTextConverter* getConverter() const { return converter; }
    void setConverter(IValueTextConverter* converter);
    uint32 getFlags() const { return flags; }
    bool hasFlag(uint32 flag) const { return (flags & flag) != 0; }
    // Stores bits without any broadcast (for the flags the users of a value set themselves).
    void setFlag(uint32 flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); }

    // The plug interface part, no reference added.
    IValuePlug* getPlug() { return &plugPart; }
    // The plug interface of a value with a reference added; null for null.
    static IValuePlug* getPlugInterface(UValue* value);
    // Asks the converter for the text; true and out filled when it answered success.
    bool textFromConverter(String& out);
    // Hands the text to the converter; true when it took it (and has set the value itself).
    bool textToConverter(const char16* text);

    // The object when its type test accepts "UValue", else null.
    static UValue* cast(CmObject* object);

    // Process-wide value-edit suppression: while set, edits are not reported to the application
    // observer. Main thread only; `UValueEditSuppression` sets it for a scope.
    static bool isEditReportSuppressed();
    static void setEditReportSuppressed(bool on);

    // A float or double cut toward zero within the int32 range; NaN gives 0.
    static int32 cutToInt32(double value);

protected:
    // Sends the message to the controller's message handler with "Value" = this value; false when
    // there is no controller.
    bool sendEditMessage(const char8* id);
    // True when the controller is a `UPlugTarget` adapter.
    bool controllerIsPlugTarget() const;

    uint32 flags;
    int32 tag;
    CmObject* controller;
    IValueTextConverter* converter;

private:
    class PlugPart : public IValuePlug {
    public:
        explicit PlugPart(UValue* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }

        void getText(char16 buffer[kTextBufferSize]) override;
        void setText(const char16* text) override { owner->plugSetText(text); }
        int32 getValue() override { return owner->getValue(); }
        void setValueEdited(int32 value) override { owner->plugSetValueEdited(value); }
        int32 getMin() override { return owner->getMin(); }
        int32 getMax() override { return owner->getMax(); }
        void setTarget(FUnknown* target, int32 tag) override { owner->setPlugTarget(target, tag); }
        int32 getType() override { return owner->plugGetType(); }
        int32 getTag() override { return owner->getTag(); }
        void enableNotification(bool on) override { owner->enableNotification(on); }
        void setEnabled(bool enabled) override { owner->plugSetEnabled(enabled); }
        bool isEnabled() override { return owner->plugIsEnabled(); }
        void setEditing(bool begin) override;
        bool isEditing() override { return owner->isEditing(); }
        void getTextInto(char16* buffer, int32* size) override { owner->getTextInto(buffer, size); }
        void setTextWithController(const char16* text, bool tell) override {
            owner->setTextWithController(text, tell);
        }
        void setValueWith(int32 value, bool edited) override { owner->setValueWith(value, edited); }
        void setMin(int32 value) override { owner->setMin(value); }
        void setMax(int32 value) override { owner->setMax(value); }
        float getValueFloat() override { return owner->plugGetValueFloat(); }
        void setValueFloat(float value, bool edited) override { owner->plugSetValueFloat(value, edited); }
        float getMinFloat() override { return owner->plugGetMinFloat(); }
        float getMaxFloat() override { return owner->plugGetMaxFloat(); }
        void setMinFloat(float value) override { owner->plugSetMinFloat(value); }
        void setMaxFloat(float value) override { owner->plugSetMaxFloat(value); }
        float getNormalized() override { return owner->plugGetNormalized(); }
        void setNormalizedWith(float x, bool edited) override { owner->plugSetNormalizedWith(x, edited); }
        FUnknown* getController() override;
        bool resetToDefault() override { return owner->plugResetToDefault(); }
        void setDefaultFloat(float value) override { owner->plugSetDefaultFloat(value); }
        bool getDefaultFloat(float* out) override { return owner->plugGetDefaultFloat(out); }
        bool getOption(int32 option) override { return owner->plugGetOption(option); }
        void setOption(int32 option, bool on) override { owner->plugSetOption(option, on); }

    private:
        UValue* owner;
    };

    class ConverterHolderPart : public IValueConverterHolder {
    public:
        explicit ConverterHolderPart(UValue* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }

        void setConverter(IValueTextConverter* converter) override { owner->setConverter(converter); }
        IValueTextConverter* getConverter() override { return owner->getConverter(); }

    private:
        UValue* owner;
    };

    PlugPart plugPart{this};
    ConverterHolderPart holderPart{this};
};

// The `UValue` behind an interface pointer (its object interface, class test "UValue"), or null;
// adds no reference.
UValue* castToUValue(FUnknown* unknown);

// Sets the process-wide value-edit suppression for its lifetime and puts the previous state back.
class UValueEditSuppression {
public:
    UValueEditSuppression() : previous(UValue::isEditReportSuppressed()) {
        UValue::setEditReportSuppressed(true);
    }
    ~UValueEditSuppression() { UValue::setEditReportSuppressed(previous); }
    UValueEditSuppression(const UValueEditSuppression&) = delete;
    UValueEditSuppression& operator=(const UValueEditSuppression&) = delete;

private:
    bool previous;
};
