// `UValueContainer`, a controller that owns a list of named, tagged values: the controller behind
// most dialogs and panels. Subclasses add their values in their constructors (with themselves as
// controller and small constant tags), override `notify` to hear the user's edits and switch on
// the value's tag; skin templates find the values by name.
//
// The container owns its values and their names (a value and its name are always appended
// together and never removed one by one). Values point back to their controller without a
// reference. Lookups by name compare whole names byte for byte; by tag or name the first match
// wins. A missing value makes an access do nothing and answer its default. The values can be
// stored to and restored from a settings group or an attribute list under their names; a restore
// reports each restored value as an edit. Main thread only.
#pragma once

#include "sequencer/ui/values/controllers/fcontroller.h"

class CmArray;
class FAttributes;
class FDefaults;
class String;
class UAliasValue;
class UBitmapValue;
class UFloatDefValue;
class UFloatValue;
class UIntDefValue;
class UIntValue;
class UStringListValue;
class UStringValue;
class UValueProxy;

class UValueContainer : public FController {
public:
    CMOBJECT_CLASS(UValueContainer, FController)

    UValueContainer();
    // The copy owns copies of the values and names.
    UValueContainer(const UValueContainer& other);
    ~UValueContainer() override;

    CmObject* clone() const override { return new UValueContainer(*this); }

    // The first value with a non-empty name equal to name (case matters), or null.
    UValue* findValue(const char8* name) override;
    // The first value with the tag, or null.
    virtual UValue* findValueByTag(int32 tag);

    // Appends the value (taking over the caller's reference) and its name; with a controller the
    // value reports its edits to it under the tag, else only the tag is set.
    UValue* addValue(UValue* value, CmObject* controller, int32 tag, const char8* name);
    // Appends value and name; the value's controller and tag stay as they are.
    UValue* addNamedValue(UValue* value, const char8* name);
    // Each makes the value, adds it with addValue and answers it.
    UValue* addBoolValue(CmObject* controller, int32 tag, const char8* name);
    UStringValue* addStringValue(CmObject* controller, int32 tag, const char8* name);
    UStringListValue* addStringListValue(CmObject* controller, int32 tag, const char8* name);
    // Without a bitmap. The bitmap value belongs to the window side's graphic values, which
    // define this beside it (uvaluecontainerbitmap.cpp).
    UBitmapValue* addBitmapValue(CmObject* controller, int32 tag, const char8* name);
    // Without target.
    UValueProxy* addValueProxy(CmObject* controller, int32 tag, const char8* name);
    UAliasValue* addAliasValue(CmObject* controller, int32 tag, const char8* name);
    UIntValue* addIntValue(int32 min, int32 max, CmObject* controller, int32 tag, const char8* name);
    UFloatValue* addFloatValue(float min, float max, CmObject* controller, int32 tag, const char8* name);
    UIntDefValue* addIntDefValue(int32 min, int32 max, int32 defaultValue, CmObject* controller, int32 tag,
                                 const char8* name);
    UFloatDefValue* addFloatDefValue(float min, float max, float defaultValue, CmObject* controller,
                                     int32 tag, const char8* name);
    // A plain value whose controller is the registered command (none without one), tag 0.
    UValue* addCommandValue(const char8* category, const char8* command, const char8* name);

    int32 countValues() const;
    UValue* getValueAt(int32 index) const;
    int32 indexOfValue(UValue* value) const;
    void removeAllValues();
    // Null out of range and for an empty name.
    const char8* getNameAt(int32 index) const;
    const char8* getNameOf(UValue* value) const;
    const char8* getNameOfTag(int32 tag);
    // The value with the tag when it is a proxy, else null.
    UValueProxy* findValueProxy(int32 tag);

    // Access by tag and by name. A missing value: nothing done, the default answered.
    int32 getIntValue(int32 tag);
    int32 getIntValue(const char8* name);
    void setIntValue(int32 tag, int32 value);
    void setIntValue(const char8* name, int32 value);
    // Sets the value as an edit: its controller hears of it.
    void setValueNotify(int32 tag, int32 value);
    void setValueNotify(const char8* name, int32 value);
    // The number of a float value; by tag -1 and by name 0 when missing or not a float value.
    float getFloatValue(int32 tag);
    float getFloatValue(const char8* name);
    // Float values only; others are left alone.
    void setFloatValue(int32 tag, float value);
    void setFloatValue(const char8* name, float value);
    // String values only: the text is replaced (a broadcast when it differs, no edit report).
    void setStringValue(int32 tag, const char16* text);
    void setStringValue(const char8* name, const char16* text);
    float getNormalized(int32 tag);
    void setNormalized(int32 tag, float normalized);
    void enableValue(int32 tag, bool on);
    void enableValue(const char8* name, bool on);
    bool isValueEnabled(int32 tag);
    bool isValueEnabled(const char8* name);
    // The value's text into out; out stays as it was when the value is missing.
    void getValueText(int32 tag, String& out);
    void getValueText(const char8* name, String& out);
    // Reads the text by the value's rules, as an edit.
    void setValueText(int32 tag, const char16* text);
    void setValueText(const char8* name, const char16* text);
    void setValueText(int32 tag, const char16* text, bool notify);
    // Sets 1 when the value is 0, else 0, as an edit.
    void toggleValue(int32 tag);
    void toggleValue(const char8* name);
    void enableAllValues(bool on);

    // Every value under its own name. A restore reports each restored value as an edit.
    void restoreFromSettings(FDefaults* group);
    void storeToSettings(FDefaults* group);
    // The group of that name in the defaults pool (created when missing).
    void restoreFromSettings(const char8* groupName);
    void storeToSettings(const char8* groupName);
    // One value by name, under the key (or under its name when key is null). False without a key,
    // without such a value, and (restore) when the setting does not exist.
    bool restoreValueFromDefaults(const char8* name, FDefaults* group, const char8* key = nullptr);
    bool storeValueToDefaults(const char8* name, FDefaults* group, const char8* key = nullptr);
    bool storeValues(FAttributes& attributes);
    bool restoreValues(FAttributes& attributes);

protected:
    CmArray* values;
    CmArray* names;
};
