// `GPreference`, the base of every entry of the preferences dialog: a titled object that keeps
// its state in attribute form, can go back to its defaults, applies its state to the program,
// makes its page view, and saves and loads itself in the settings.
//
// `GPreferenceValue` is one preference value with a storage section and key in the defaults pool
// and a change handler that reads the program's state into the value (read mode) and writes the
// value into the program (write mode). The dialog shows it with its unit text (e.g. "ms") after
// the value, under its group name on the page. `GPrefBoolValue` is a switch bound to a boolean
// flag of the program: it shows the flag and writes it back.
//
// No skins exist yet, so no preference makes a view. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

class FAttributes;
class UValue;
class URect;
class UView;

class GPreference : public CmObject {
public:
    CMOBJECT_CLASS(GPreference, CmObject)

    explicit GPreference(const char16* title = nullptr);
    GPreference(const GPreference& other);
    GPreference& operator=(const GPreference&) = delete;

    CmObject* clone() const override { return new GPreference(*this); }

    // The translated title the dialog shows.
    virtual const char16* getTitle() const { return title.text16(); }
    void setTitle(const char16* text);
    // Puts the preference's state back to its defaults (not yet applied to the program).
    virtual void resetToDefaults() {}
    // Hands the preference's state to the program.
    virtual void apply() {}
    // The page view in the frame; null by default.
    virtual UView* createView(const URect& frame) {
        (void)frame;
        return nullptr;
    }
    // The dialog closed the page the view was on.
    virtual void closeView() {}
    // The key the manager stores the preference's attributes under among the preferences; null:
    // not stored there.
    virtual const char8* getStorageKey() const { return nullptr; }
    // Writes the state to the settings; true when nothing failed.
    virtual bool save() { return true; }
    // Reads the state from the settings and applies it; true when nothing failed (a missing
    // entry is no failure).
    virtual bool load() { return true; }
    // Whether the manager loads the preference as it is added; one that reads a settings file of
    // its own after every component has registered answers false and is loaded by
    // `GPreferenceManager::loadAll`.
    virtual bool loadsWhenAdded() const { return true; }

private:
    String title;
};

class GPreferenceValue : public GPreference {
public:
    CMOBJECT_CLASS(GPreferenceValue, GPreference)

    // kFloat: a number with fractions, kept in a `UFloatValue`; its owner stores and applies it.
    // kList: a choice among texts, kept in a `UStringListValue` (given by the owner) and stored
    // as the chosen entry's index.
    enum Type : int32 { kInteger = 0, kBoolean = 1, kFloat = 2, kList = 3 };
    enum Mode : int32 { kRead = 0, kWrite = 1 };
    // The attribute that holds the value's state.
    static constexpr const char8* kValueKey = "Value";
    // Read mode: value takes the program's state for tag. Write mode: the program takes value.
    // False when the handler does not know the tag.
    using Handler = bool (*)(int32 mode, int32 tag, int32& value);

    // value is taken over; null makes an integer value (a switch for kBoolean, a float value for
    // kFloat).
    GPreferenceValue(int32 type, const char16* title, Handler handler, int32 tag, UValue* value);
    GPreferenceValue(const GPreferenceValue& other);
    ~GPreferenceValue() override;

    CmObject* clone() const override { return new GPreferenceValue(*this); }

    // The group and key of the defaults pool the preference is kept under.
    void setStorage(const char8* section, const char8* key);
    const char8* getSection() const { return section.text8(); }
    const char8* getKey() const { return key.text8(); }
    // The text shown after the value; empty by default.
    void setUnit(const char16* text);
    const char16* getUnit() const { return unit.text16(); }
    // The heading the dialog files the value under on its page; empty: none.
    void setGroup(const char16* text);
    const char16* getGroup() const { return group.text16(); }
    // The text the dialog orders the values of a page by; empty by default.
    void setSortKey(const char16* text);
    const char16* getSortKey() const { return sortKey.text16(); }
    // The value a missing settings entry and `resetToDefaults` give; without one a missing entry
    // leaves the program's state as it is.
    void setDefaultValue(int32 value);
    bool hasDefaultValue() const { return defaultSet; }
    int32 getType() const { return type; }
    int32 getTag() const { return tag; }
    UValue* getValue() const { return value; }

    // kValueKey (integer).
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    void resetToDefaults() override;
    void apply() override;
    // The value takes the program's state.
    void refresh();
    // The value into its key; false without storage or pool.
    bool save() override;
    // The stored entry (else the default, else the program's state) into the value, then
    // applied. An entry that is no integer is ignored.
    bool load() override;

protected:
    // The program's state; false when there is none to read.
    virtual bool readProgram(int32& out);
    virtual void writeProgram(int32 state);

private:
    int32 type;
    Handler handler;
    int32 tag;
    UValue* value;
    String section;
    String key;
    String unit;
    String group;
    String sortKey;
    int32 defaultValue = 0;
    bool defaultSet = false;
};

class GPrefBoolValue : public GPreferenceValue {
public:
    CMOBJECT_CLASS(GPrefBoolValue, GPreferenceValue)

    // variable is the program flag (not owned; null binds nothing). The storage group and key
    // are set afterwards (`setStorage`).
    GPrefBoolValue(const char16* title, bool* variable);
    GPrefBoolValue(const GPrefBoolValue& other) = default;

    CmObject* clone() const override { return new GPrefBoolValue(*this); }

    void bind(bool* flag) { variable = flag; }
    bool* getVariable() const { return variable; }

protected:
    bool readProgram(int32& out) override;
    void writeProgram(int32 state) override;

private:
    bool* variable;
};
