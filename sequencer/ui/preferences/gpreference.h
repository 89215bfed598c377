// `GPreference`, one user-adjustable setting (or one whole settings page) that a component
// publishes: its title, where it is kept in the settings store (group and key of the defaults
// pool), how it is ordered on its page, and how it builds its control in the preferences
// dialog. Components hand their preferences to the one `GPreferenceManager`, which files them in
// its tree and stores and restores them around the settings file.
//
// `GPreferenceValue` edits one observable value of the program, shown as one control of a
// control kind on its folder's page; `GPrefBoolValue` is a check box over a bool variable of the
// program; `GPathPreference` edits a folder path. All three keep an edit copy while the dialog
// shows them, apply it, reset it to the default captured at construction, write their setting
// into the settings store and read it back, and give their content to presets.
//
// A value preference is written in one of three forms: text when its value's class is exactly
// "UStringValue", a floating-point number for "UFloatValue" and its subclasses, otherwise an
// integer (also for subclasses of "UStringValue"). A password (kind kPassword) is never written
// to the settings file nor into a preset: its text is kept as a key file of the user's key store,
// readable by the user only.
//
// The controls are built by the window side through `IPreferenceViews`
// (ipreferenceviews.h); without it no preference builds a view. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

class FAttributes;
class FNPath;
class UValue;
class URect;
class UView;

class GPreference : public CmObject {
public:
    CMOBJECT_CLASS(GPreference, CmObject)

    // The start of every tip id.
    static constexpr const char8* kTipIdPrefix = "Preference/";

    explicit GPreference(const char16* title = nullptr);
    GPreference(const GPreference& other);
    GPreference& operator=(const GPreference&) = delete;

    CmObject* clone() const override { return new GPreference(*this); }

    virtual void setTitle(const char16* text);
    // The label of its control and the name of its tree entry.
    virtual const String& getTitle() const { return title; }
    // Puts the edit state back to the preference's default.
    virtual void resetToDefault() {}
    // Makes the program use the edit state.
    virtual void apply() {}
    // The control (value preferences) or the whole page (page preferences) inside rect; null here.
    virtual UView* createView(const URect& rect);
    // Forgets the edit state and the control when the dialog closes.
    virtual void closeView() {}
    // False: a page of its own in the dialog tree. True: one control on its folder's page.
    virtual bool isValuePreference() const { return false; }
    virtual void setSortKey(const char8* text);
    virtual const String& getSortKey() const { return sortKey; }
    // The settings group and key that keep the setting.
    virtual void setSettingsKey(const char8* newGroup, const char8* newKey);
    // group followed directly by key (no separator): the name of the preference's attributes in a
    // preset. False when key is empty.
    virtual bool getPresetKey(String& out) const;
    // A preset key only: group empty, so the preference is never written to the settings store.
    virtual void setPresetKey(const char8* text);
    // Writes the current setting into the settings group.
    virtual void store() {}
    // Reads the setting from the settings group into the program.
    virtual void restore() {}
    // "Preference/", then group and "/" when group is not empty, then key. False when key is
    // empty.
    virtual bool getTipId(String& out) const;

    const String& getGroup() const { return group; }
    const String& getKey() const { return key; }
    // Set when the dialog built the preference's control or page or a preset was restored into
    // it; Apply and OK apply only touched preferences.
    bool isTouched() const { return touched; }
    void setTouched(bool state) { touched = state; }

protected:
    String title;
    String sortKey;
    String group;
    String key;
    bool touched = false;
};

class GPreferenceValue : public GPreference {
public:
    CMOBJECT_CLASS(GPreferenceValue, GPreference)

    // Which control edits the value; the value made when the creator gives none is in brackets.
    enum ControlKind : int32 {
        kCheckBox = 0,     // check box (plain on/off value)
        kTextEdit = 1,     // text edit with the unit (text value holding the title)
        kOptionMenu = 2,   // option menu (integer 0..1000)
        kValueBox = 3,     // value box with the unit (integer 0..1000)
        kSliderRow = 4,    // "min", a slider, "max" and the title (integer 0..1000)
        kFramedSlider = 5, // a frame titled with the title: a slider above the value (0..1000)
        kButton = 6,       // push button, applied at once when pressed (plain on/off value)
        kPassword = 7,     // password display with the unit (text value holding the title)
    };
    // The tags under which this preference controls its default and its edit copy.
    static constexpr int32 kDefaultTag = 10000;
    static constexpr int32 kEditTag = 20000;
    // The range of the integer values made for a kind.
    static constexpr int32 kMadeMinimum = 0;
    static constexpr int32 kMadeMaximum = 1000;
    // The width unit of the controls: 80 pixels, 120 where the interface language writes East
    // Asian text. The one-time procedure kWidthUnitProcedure (level kWidthUnitLevel) sets it.
    static constexpr int32 kWidthUnit = 80;
    static constexpr int32 kAsianWidthUnit = 120;
    static constexpr const char8* kWidthUnitProcedure = "GPreferenceValue";
    static constexpr int32 kWidthUnitLevel = 50;

    // apply false: value takes the program's current setting. apply true: the program's setting
    // takes value. The value's tag tells which setting is meant.
    using ChangeCallback = void (*)(UValue* value, bool apply);

    // value is taken over; null makes the value of the kind. No controller is set on it.
    GPreferenceValue(int32 controlKind, const char16* title, UValue* value = nullptr);
    // As above; a callback becomes the value's controller link (this preference, with tag) and is
    // asked for the program's setting before the default copy is made.
    GPreferenceValue(int32 controlKind, const char16* title, ChangeCallback callback, int32 tag,
                     UValue* value);
    // Shares the values, each with a reference of its own.
    GPreferenceValue(const GPreferenceValue& other);
    ~GPreferenceValue() override;

    CmObject* clone() const override { return new GPreferenceValue(*this); }

    void setChangeCallback(ChangeCallback callback, int32 tag);
    ChangeCallback getChangeCallback() const { return changeCallback; }
    void setUnit(const char16* text);
    const String& getUnit() const { return unit; }
    // The name of its "Preferences" key command (the manager sets it).
    void setCommandName(const char16* text);
    const String& getCommandName() const { return commandName; }
    int32 getControlKind() const { return controlKind; }
    bool isImmediate() const { return controlKind == kButton; }
    // The value the program reads; its default copy; its edit copy (null unless the dialog shows
    // it). No reference added.
    UValue* getValue() const { return value; }
    UValue* getDefaultValue() const { return defaultValue; }
    UValue* getEditValue() const { return editValue; }
    // The key-command step: -1 while the edit copy exists or for a kind other than check box and
    // option menu; else the value goes to its next state (the maximum wraps to the minimum)
    // through its edit path, and the new integer is the answer.
    int32 step();

    // The control width unit in pixels.
    static int32 getWidthUnit();
    static void setWidthUnit(int32 pixels);

    void resetToDefault() override;
    void apply() override;
    UView* createView(const URect& rect) override;
    void closeView() override;
    bool isValuePreference() const override { return true; }
    // Seeds the settings group with the current setting when it holds none of that key.
    void setSettingsKey(const char8* newGroup, const char8* newKey) override;
    void store() override;
    void restore() override;
    void notify(CmObject* sender, int32 message) override;
    // The edit copy's attributes while it exists, else the value's; a password stores none.
    bool storeAttributes(FAttributes& attributes) override;
    // Into the edit copy while it exists, else into the value, which the program then takes. An
    // integer value keeps the program's range and menu entries: of a preset it takes only the
    // number, held in that range. A password takes nothing from a preset.
    bool restoreAttributes(FAttributes& attributes) override;

    // The name under which a password preference keeps its text in the user's key store.
    bool getSecretName(String& out) const;

protected:
    // The three stored forms.
    enum StoredForm { kTextForm, kNumberForm, kIntegerForm };
    StoredForm storedForm() const;
    void loadFromProgram();
    // Writes the value under key in group; replace false keeps a setting already there.
    void writeSetting(bool replace);
    // The password's text into or out of the key store.
    void storeSecret();
    void restoreSecret();
    // The value takes other's content without an edit: its dependents hear of it, its controller
    // does not (the controller link is left as it is, so that no controller a value owns goes).
    static void takeQuietly(UValue* target, UValue* other);

    int32 controlKind;
    UValue* defaultValue = nullptr;
    UValue* value = nullptr;
    UValue* editValue = nullptr;
    ChangeCallback changeCallback = nullptr;
    String unit;
    String commandName;
};

class GPrefBoolValue : public GPreferenceValue {
public:
    CMOBJECT_CLASS(GPrefBoolValue, GPreferenceValue)

    // The attribute of its preset content.
    static constexpr const char8* kStateKey = "State";

    // variable is the program's flag (not owned; it must outlive the preference, or be unbound
    // with `bind` (null) first).
    GPrefBoolValue(const char16* title, bool* variable);
    GPrefBoolValue(const GPrefBoolValue& other) = default;

    CmObject* clone() const override { return new GPrefBoolValue(*this); }

    // Binds another flag (null: none); the value shows it.
    void bind(bool* flag);
    bool* getVariable() const { return variable; }

    UView* createView(const URect& rect) override;
    void setSettingsKey(const char8* newGroup, const char8* newKey) override;
    void store() override;
    void restore() override;
    void notify(CmObject* sender, int32 message) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    bool* variable;
};

class GPathPreference : public GPreference {
public:
    CMOBJECT_CLASS(GPathPreference, GPreference)

    // path gets a reference; the default is a copy of it. A null path leaves both null.
    GPathPreference(const char16* title, FNPath* path);
    GPathPreference(const GPathPreference& other);
    ~GPathPreference() override;

    CmObject* clone() const override { return new GPathPreference(*this); }

    FNPath* getPath() const { return path; }
    FNPath* getDefaultPath() const { return defaultPath; }
    // The selector the dialog shows (owned by its page), or null.
    UView* getSelector() const { return selector; }

    // The path takes the default at once (no Apply needed); the selector shows it.
    void resetToDefault() override;
    void apply() override;
    UView* createView(const URect& rect) override;
    void closeView() override { selector = nullptr; }
    bool isValuePreference() const override { return true; }
    void setSettingsKey(const char8* newGroup, const char8* newKey) override;
    void store() override;
    void restore() override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    FNPath* path = nullptr;
    FNPath* defaultPath = nullptr;
    UView* selector = nullptr;
};
