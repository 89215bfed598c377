// The interfaces through which parties that hold a value only by interface pointer (plug-ins,
// creators by class id, controls that keep `FUnknown` pointers) read, set and edit it:
//
// - `IValuePlug`, the value's state, range, text, edit brackets, defaults and options, in integer
//   and floating-point forms, and the binding to an outside plug target;
// - `IValueConverterHolder`, which attaches an outside `IValueTextConverter` that takes over the
//   value's text in both directions;
// - `IValueEditNotify` and `IValuePlugTarget`, implemented by an outside plug target that wants to
//   hear of the value's edits.
//
// Every value answers the first two; adding or dropping a reference through them counts on the
// value. All of them are called on the main thread, as the values themselves.
#pragma once

#include "sequencer/base/objects/fobject.h"

class IString;
class IValuePlug;

// An outside text converter: writes the text of a value and reads a text into it.
class IValueTextConverter : public FUnknown {
public:
    // kResultOk when the converter wrote the value's text into out.
    virtual tresult toText(IValuePlug* value, IString* out) = 0;
    // kResultOk when the converter handled the text (it has set the value itself); anything else
    // lets the value read the text by its own rules.
    virtual tresult fromText(IValuePlug* value, const char16* text, int32 reserved = 0) = 0;

protected:
    ~IValueTextConverter() = default;
};

// The plug interface of a value. Integer arguments and results are int32; an operation that sets
// a value "edited" makes the value's edit report follow the change.
class IValuePlug : public FUnknown {
public:
    // {A009BE6E-DD75-4DCA-B927-D8C84A9E5AB5}; the value answers the two older ids with the same part.
    static constexpr TUID iid = makeTUID(0xA009BE6E, 0xDD754DCA, 0xB927D8C8, 0x4A9E5AB5);
    // {2E61B9C2-AB2F-47C9-9CFB-458BDB6E4E1F}
    static constexpr TUID iid2 = makeTUID(0x2E61B9C2, 0xAB2F47C9, 0x9CFB458B, 0xDB6E4E1F);
    // {F9EAE1EF-6373-4416-8560-41B38BF8BB15}
    static constexpr TUID iid3 = makeTUID(0xF9EAE1EF, 0x63734416, 0x856041B3, 0x8BF8BB15);

    // Type codes of getType.
    enum Type : int32 { kBoolean = 0, kInteger = 1, kFloat = 2, kText = 3 };
    // Option codes of getOption and setOption.
    enum Option : int32 {
        kOptionBracketedEdits = 1, // read and write
        kOptionFlag4000 = 2,       // read and write
        kOptionFlag20000 = 4,      // read
        kOptionFlag100000 = 8,     // read
        kOptionWrap = 16,          // read; written through setWrapping
        kOptionFlag2000000 = 32,   // read
    };
    static constexpr int32 kTextBufferSize = 128;

    // The value's text, at most 127 characters and a terminating zero.
    virtual void getText(char16 buffer[kTextBufferSize]) = 0;
    // Reads the text by the value's rules (the converter first) and sets the result edited.
    virtual void setText(const char16* text) = 0;
    virtual int32 getValue() = 0;
    // Sets the value, then reports an edit whether or not it changed.
    virtual void setValueEdited(int32 value) = 0;
    virtual int32 getMin() = 0;
    virtual int32 getMax() = 0;
    // Binds an outside plug target (an `IValuePlugTarget`); null unbinds.
    virtual void setTarget(FUnknown* target, int32 tag) = 0;
    virtual int32 getType() = 0;
    virtual int32 getTag() = 0;
    virtual void enableNotification(bool on) = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() = 0;
    // true begins an edit, false ends it.
    virtual void setEditing(bool begin) = 0;
    virtual bool isEditing() = 0;
    // With a buffer and a size above 0, at most size - 1 characters and a zero; with a buffer and
    // no size, the whole text and a zero; with no buffer, length + 1 into size.
    virtual void getTextInto(char16* buffer, int32* size) = 0;
    // Sets the text; with tellController false the controller hears no edit report.
    virtual void setTextWithController(const char16* text, bool tellController) = 0;
    virtual void setValueWith(int32 value, bool edited) = 0;
    virtual void setMin(int32 value) = 0;
    virtual void setMax(int32 value) = 0;
    virtual float getValueFloat() = 0;
    virtual void setValueFloat(float value, bool edited) = 0;
    virtual float getMinFloat() = 0;
    virtual float getMaxFloat() = 0;
    virtual void setMinFloat(float value) = 0;
    virtual void setMaxFloat(float value) = 0;
    // The position within the range, 0 to 1; 0 when the range is empty.
    virtual float getNormalized() = 0;
    virtual void setNormalizedWith(float normalized, bool edited) = 0;
    // No reference added.
    virtual FUnknown* getController() = 0;
    // False when the value has no default.
    virtual bool resetToDefault() = 0;
    virtual void setDefaultFloat(float value) = 0;
    virtual bool getDefaultFloat(float* out) = 0;
    virtual bool getOption(int32 option) = 0;
    virtual void setOption(int32 option, bool on) = 0;

protected:
    ~IValuePlug() = default;
};

class IValueConverterHolder : public FUnknown {
public:
    // {12DEC1ED-2E63-4D77-976D-D55B472A38FF}
    static constexpr TUID iid = makeTUID(0x12DEC1ED, 0x2E634D77, 0x976DD55B, 0x472A38FF);

    // Replaces the converter (the value holds a reference) and announces a change.
    virtual void setConverter(IValueTextConverter* converter) = 0;
    // No reference added.
    virtual IValueTextConverter* getConverter() = 0;

protected:
    ~IValueConverterHolder() = default;
};

// Optionally answered by an outside plug target: the brackets around a user's drag.
class IValueEditNotify : public FUnknown {
public:
    // {FD4E5827-C898-4306-B49D-F0B78A80AF22}
    static constexpr TUID iid = makeTUID(0xFD4E5827, 0xC8984306, 0xB49DF0B7, 0x8A80AF22);

    virtual void beginEdit(IValuePlug* value) = 0;
    virtual void endEdit(IValuePlug* value) = 0;

protected:
    ~IValueEditNotify() = default;
};

// The outside plug target of `IValuePlug::setTarget`; it is handed over as this interface itself,
// without a query.
class IValuePlugTarget : public FUnknown {
public:
    // Kept for the slot order; the value never calls it.
    virtual void reserved() = 0;
    // The user edited the value bound with the tag.
    virtual void valueEdited(IValuePlug* value, int32 tag) = 0;

protected:
    ~IValuePlugTarget() = default;
};
