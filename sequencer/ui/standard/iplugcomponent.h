// The interfaces between the program's skin-built user interfaces and a component that lives
// outside the UI framework (a plug-in or module), as `UPluginController` and `UPluginValue` use
// them. The component's controller object and its value objects are used as
// `IPlugComponentController` and `IPlugValueSource` as they are handed over, without a query; the
// other interfaces are asked for by id. `IValueListener` and `IViewElementAttributes` are the
// program's side.
//
// Results: 0 success, kPlugFailed (E_FAIL) the general failure; what other results mean is said
// per operation. Texts and rectangles handed to a component stay valid for the call only. Main
// thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class IAttributeStore2;

// The general failure of the component interfaces.
inline constexpr tresult kPlugFailed = static_cast<tresult>(0x80004005);

// A view rectangle handed to a component: right = left + width, bottom = top + height.
struct PlugRect {
    int32 left = 0;
    int32 top = 0;
    int32 right = 0;
    int32 bottom = 0;
};

// The object a component hands over as its controller.
class IPlugComponentController : public FUnknown {
public:
    // The value object published under the name, with a reference added, in value; only the
    // delivered object counts, not the result.
    virtual tresult findValue(const char8* name, FUnknown** value) = 0;

protected:
    ~IPlugComponentController() = default;
};

// The value object findValue delivers.
class IPlugValueSource : public FUnknown {
public:
    // The size of the buffer getText fills, in UTF-16 units.
    static constexpr int32 kTextUnits = 512;

    virtual void getText(char16* buffer /* kTextUnits units */) = 0;
    virtual void setText(const char16* text) = 0;
    virtual int32 getValue() = 0;
    virtual void setValue(int32 value) = 0;
    virtual int32 getMin() = 0;
    virtual int32 getMax() = 0;

protected:
    ~IPlugValueSource() = default;
};

class IPlugApplyHandler : public FUnknown {
public:
    // {4E1CA221-835F-4145-AA60-5EE81C07BE14}
    static constexpr TUID iid = makeTUID(0x4E1CA221, 0x835F4145, 0xAA605EE8, 0x1C07BE14);

    virtual tresult apply() = 0;

protected:
    ~IPlugApplyHandler() = default;
};

class IPlugConditionSource : public FUnknown {
public:
    // {4C9BD1A4-68FB-4D77-8DED-CCF94F01415D}
    static constexpr TUID iid = makeTUID(0x4C9BD1A4, 0x68FB4D77, 0x8DEDCCF9, 0x4F01415D);

    // 0 when the condition holds.
    virtual tresult testCondition(const char8* name) = 0;

protected:
    ~IPlugConditionSource() = default;
};

class IPlugViewFactory : public FUnknown {
public:
    // {5DB44BA4-F1F7-41D5-BD31-21B958BA994B}
    static constexpr TUID iid = makeTUID(0x5DB44BA4, 0xF1F741D5, 0xBD3121B9, 0x58BA994B);

    // The delivered view is an older editor view with a reference for the caller.
    virtual tresult createView(const char8* name, const PlugRect& rect, FUnknown** view) = 0;
    // 0 when the condition holds.
    virtual tresult testCondition(const char8* name) = 0;

protected:
    ~IPlugViewFactory() = default;
};

class IPlugViewFactory2 : public FUnknown {
public:
    // {53D29FE8-ED00-400B-9E6D-4DD80444B116}
    static constexpr TUID iid = makeTUID(0x53D29FE8, 0xED00400B, 0x9E6D4DD8, 0x0444B116);

    // On entry view holds the element's `IViewElementAttributes` (borrowed); on return the view,
    // with a reference for the caller, or still the attributes when the component made none.
    virtual tresult createView(const char8* name, const PlugRect& rect, FUnknown** view) = 0;

protected:
    ~IPlugViewFactory2() = default;
};

class IPlugSubControllerSource : public FUnknown {
public:
    // {E9E38A1D-BFA8-4FBF-A35B-5F00907B66E1}
    static constexpr TUID iid = makeTUID(0xE9E38A1D, 0xBFA84FBF, 0xA35B5F00, 0x907B66E1);

    // On 0, controller holds a component controller object with a reference for the caller.
    virtual tresult getSubController(const char8* name, FUnknown** controller) = 0;

protected:
    ~IPlugSubControllerSource() = default;
};

class IAttributeState : public FUnknown {
public:
    // {BA1A4637-3C9F-46D0-A65D-BA0EB85DA829}
    static constexpr TUID iid = makeTUID(0xBA1A4637, 0x3C9F46D0, 0xA65DBA0E, 0xB85DA829);

    // The component's 16-byte class id, in memory order.
    virtual tresult getClassID(uint8 classId[16]) = 0;
    virtual tresult storeState(IAttributeStore2* attributes) = 0;
    virtual tresult restoreState(IAttributeStore2* attributes) = 0;

protected:
    ~IAttributeState() = default;
};

// The program's side of a component value: registered with the value, which calls it.
class IValueListener : public FUnknown {
public:
    // {0466B781-A086-11D5-BECC-00A0C9A636BC}
    static constexpr TUID iid = makeTUID(0x0466B781, 0xA08611D5, 0xBECC00A0, 0xC9A636BC);

    // When the name is the listener's own: its value object (no reference added) and 0; else
    // null and 1.
    virtual tresult findByName(const char8* name, FUnknown** value) = 0;
    // The component value changed; answers 0.
    virtual tresult changed() = 0;

protected:
    ~IValueListener() = default;
};

class IValueListenerRegistry : public FUnknown {
public:
    // {6A1937C8-5B9B-4C5F-BAA6-082CEEAB330F}
    static constexpr TUID iid = makeTUID(0x6A1937C8, 0x5B9B4C5F, 0xBAA6082C, 0xEEAB330F);

    virtual void addListener(IValueListener* listener) = 0;
    virtual void removeListener(IValueListener* listener) = 0;

protected:
    ~IValueListenerRegistry() = default;
};

class IUpdateSwitch : public FUnknown {
public:
    // {AF872C18-6231-4AFF-B586-506090323835}
    static constexpr TUID iid = makeTUID(0xAF872C18, 0x62314AFF, 0xB5865060, 0x90323835);

    // Kept for the slot order; the program never calls them.
    virtual void reserved1() = 0;
    virtual void reserved2() = 0;
    // Kind 1: the value's change reports.
    virtual void setUpdates(int32 kind, bool enabled) = 0;

protected:
    ~IUpdateSwitch() = default;
};

// One skin view element as a component reads it during a createView call. Every text answered
// stays valid while the object lives.
class IViewElementAttributes : public FUnknown {
public:
    // {A06AB933-E27C-4279-A90D-7BCB0CB10074}
    static constexpr TUID iid = makeTUID(0xA06AB933, 0xE27C4279, 0xA90D7BCB, 0x0CB10074);

    virtual const char16* getName() = 0;
    // The translated "title", or the "titleNT" text.
    virtual const char16* getTitle() = 0;
    // The translated "tip".
    virtual const char16* getTooltip() = 0;
    // The element's own attribute of that name (case-sensitive), or null.
    virtual const char8* getAttribute(const char8* name) = 0;
    virtual int32 getAttributeInt(const char8* name, int32 fallback) = 0;
    // Over the "property" children in document order; null outside the list.
    virtual int32 countProperties() = 0;
    virtual const char8* getPropertyName(int32 index) = 0;
    virtual const char8* getPropertyValue(int32 index) = 0;
    // The first "property" child of that name, or null.
    virtual const char8* findProperty(const char8* name) = 0;
    // Decimal; fallback when absent.
    virtual int32 getPropertyInt(const char8* name, int32 fallback) = 0;
    // True for exactly "true" or the decimal integer 1; fallback when absent.
    virtual bool getPropertyBool(const char8* name, bool fallback) = 0;

protected:
    ~IViewElementAttributes() = default;
};
