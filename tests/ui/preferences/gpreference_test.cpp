// Value preferences and switches over program flags: the settings forms they are written in, what
// they take back, their edit copy, the immediate button, the key-command step, the password kept
// out of the settings, and their preset keys and tip ids.
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/compression/fencryptionkey.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/ui/preferences/gpreference.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/values/ufloatvalue.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/win/urect.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"
#include "tests/support/ui/filedpreferences.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

// The settings group the tests share. The password test spells the same name out inside a preset
// key, "PreferenceTestProxy Secret", so a change here has to be made there too, or that lookup
// asks for a key no preset could hold.
constexpr const char8* kGroup = "PreferenceTest";

// A text value of a class of its own: stored as an integer, not as text.
class NamedTextValue : public UStringValue {
public:
    // Declares a class name of its own. The value still is a UStringValue by inheritance, but the
    // written form is chosen by the exact class for text, so this one falls through to the integer
    // form.
    FOBJECT_TYPE(NamedTextValue, UStringValue)
    explicit NamedTextValue(const char16* text) : UStringValue(text) {}
    // Keeps a clone in this class, since the class decides the form a value is stored in.
    CmObject* clone() const override { return new NamedTextValue(*this); }
};

// A number of a class of its own: still stored as a number.
class ScaledNumberValue : public UFloatValue {
public:
    // In contrast to text, numbers are recognised through inheritance, so this subclass is
    // expected to keep the number form.
    FOBJECT_TYPE(ScaledNumberValue, UFloatValue)
    ScaledNumberValue() : UFloatValue(0.f, 10.f) {}
    CmObject* clone() const override { return new ScaledNumberValue(*this); }
};

// Removes the group on both sides of a test, so settings seeded by one test cannot count as
// already present in the next, where they would suppress seeding.
class PreferenceTest : public ::testing::Test {
protected:
    void SetUp() override { pool().removeDefaults(kGroup); }
    void TearDown() override { pool().removeDefaults(kGroup); }
    static FDefaultPool& pool() { return *FDefaultPool::instance(); }
    // Looks the group up anew on each call and creates it if missing. Several tests remove the
    // group between cases, so a reference kept across removeDefaults() would outlive its group.
    static FDefaults& group() { return *pool().getDefaults(kGroup, 0, true); }
};

// The program setting a callback reads and writes, by tag.
int32 programState = 0;
// Counts the writes, because the state alone cannot tell a write of an equal value from no write.
// The fixture does not reset these globals: a test that checks one has to set it first, and before
// making the preference, which reads the state on construction.
int32 programWrites = 0;
constexpr int32 kKnownTag = 5;

// Works in both directions: with apply the value goes to the program, without it the program's
// state goes into the value. The second uses plain setValue(), which is not an edit, so filling a
// value does not come back as a write. Values with another tag are ignored.
void programCallback(UValue* value, bool apply) {
    if (value->getTag() != kKnownTag) return;
    if (apply) {
        programState = value->getValue();
        ++programWrites;
    } else {
        value->setValue(programState);
    }
}

// The form a setting of the test group is kept in: 's' text, 'f' number, 'i' integer, '-' none.
char storedFormOf(FDefaults& defaults, const char8* name) {
    // Writes the whole group out and looks at the entry's own type, so the result is the form
    // really kept and does not depend on what a typed getter makes of it.
    FAttributes all;
    defaults.storeAttributes(all);
    FAttributes* values = all.getAttributes("Values");
    // A group without a "Values" list counts as one without the setting, and both give '-'.
    FStringIDAttribute* cell = values ? findAttributeByName(values->getEntries(), name) : nullptr;
    if (!cell) return '-';
    // An entry of some other type gives '?', which matches no expected form and so fails the
    // comparison.
    return cell->isString() ? 's' : cell->isFloat() ? 'f' : cell->isInteger() ? 'i' : '?';
}

// Turns a null text into an empty one, because building a std::u16string from a null pointer is
// undefined. A missing text then shows up as a failed comparison, not a crash.
std::u16string textOf(const String& text) {
    return text.text16() ? std::u16string(text.text16()) : std::u16string();
}

// Only kind and title are passed here, so the preference has to make its value itself; other tests
// hand one in and bypass this choice.
TEST_F(PreferenceTest, EachKindMakesTheValueItEdits) {
    struct Case {
        int32 kind;
        const char8* valueClass;
        int32 max; // of an integer value; 0: not checked
    };
    // The last row passes a bare 42 where the others name a kind, and expects the same integer
    // value as a value box.
    const Case cases[] = {
        {GPreferenceValue::kCheckBox, "UValue", 0},
        {GPreferenceValue::kTextEdit, "UStringValue", 0},
        {GPreferenceValue::kOptionMenu, "UIntValue", 1000},
        {GPreferenceValue::kValueBox, "UIntValue", 1000},
        {GPreferenceValue::kSliderRow, "UIntValue", 1000},
        {GPreferenceValue::kFramedSlider, "UIntValue", 1000},
        {GPreferenceValue::kButton, "UValue", 0},
        {GPreferenceValue::kPassword, "UStringValue", 0},
        {42, "UIntValue", 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        GPreferenceValue preference(c.kind, u"Title");
        ASSERT_NE(preference.getValue(), nullptr);
        EXPECT_STREQ(preference.getValue()->getClassName(), c.valueClass);
        if (c.max) {
            EXPECT_EQ(preference.getValue()->getMax(), c.max);
        }
        // The class check above wants the exact name; this one guards the cast, which holds only
        // for text values.
        if (preference.getValue()->isA("UStringValue")) {
            EXPECT_EQ(textOf(static_cast<UStringValue*>(preference.getValue())->getString()), u"Title")
                << "a text value starts with the title";
        }
        ASSERT_NE(preference.getDefaultValue(), nullptr);
        // The preference has to be the default's controller so that an edit of the default is
        // reported and can be passed on to the value.
        // AnEditedDefaultReachesTheValueButNotTheProgram depends on this link.
        EXPECT_EQ(preference.getDefaultValue()->getController(), &preference);
        EXPECT_EQ(preference.getDefaultValue()->getTag(), GPreferenceValue::kDefaultTag);
        EXPECT_EQ(preference.getValue()->getController(), nullptr) << "no callback: no controller";
        EXPECT_TRUE(preference.isValuePreference());
        EXPECT_EQ(preference.isImmediate(), c.kind == GPreferenceValue::kButton);
    }
}

TEST_F(PreferenceTest, PresetKeysAndTipIdsFollowGroupAndKey) {
    struct Case {
        const char* what;
        const char8* group;
        const char8* key;
        bool presetOnly;
        std::optional<std::string> presetKey;
        std::optional<std::string> tipId;
    };
    // The preset key joins group and key with nothing between them, while the tip id puts a slash
    // before each part. With a preset key alone, that key stands in for both parts. An empty key
    // gives neither text, even with a group set.
    const Case cases[] = {
        {"group and key", "GApplication", "Drag Delay", false, "GApplicationDrag Delay",
         "Preference/GApplication/Drag Delay"},
        {"a preset key only", nullptr, "GApplication - AutosaveInterval", true,
         "GApplication - AutosaveInterval", "Preference/GApplication - AutosaveInterval"},
        {"no key", "GApplication", "", false, std::nullopt, std::nullopt},
        {"nothing set", nullptr, nullptr, false, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GPreference preference(u"Page");
        // The row with the empty key still goes through setSettingsKey(), since its pointers are
        // not null; the last row calls neither setter.
        if (c.presetOnly)
            preference.setPresetKey(c.key);
        else if (c.group || c.key)
            preference.setSettingsKey(c.group, c.key);
        String presetKey;
        String tipId;
        EXPECT_EQ(preference.getPresetKey(presetKey), c.presetKey.has_value());
        EXPECT_EQ(preference.getTipId(tipId), c.tipId.has_value());
        // The text is compared only where one is expected; for the other rows the false result is
        // the whole check.
        if (c.presetKey) {
            EXPECT_STREQ(presetKey.text8(), c.presetKey->c_str());
        }
        if (c.tipId) {
            EXPECT_STREQ(tipId.text8(), c.tipId->c_str());
        }
    }
}

TEST_F(PreferenceTest, ValuesAreWrittenInOneOfThreeForms) {
    struct Case {
        const char* what;
        // Called twice per case, so writer and reader have separate values. A lambda converts to
        // this pointer type only if it returns exactly UValue*, hence the casts in the rows that
        // make a subclass.
        UValue* (*make)();
        void (*setValue)(UValue*);
        // What the settings group holds afterwards: its form, and its text or number.
        char form;
        std::u16string text;
        double number;
    };
    const Case cases[] = {
        {"exactly a text value: text", [] { return static_cast<UValue*>(new UStringValue(u"")); },
         [](UValue* v) { static_cast<UStringValue*>(v)->setString(u"Hall A"); }, 's', u"Hall A", 0},
        {"a text value of another class: its integer (1, the text is not empty), not the text",
         [] { return static_cast<UValue*>(new NamedTextValue(u"12")); }, [](UValue*) {}, 'i', u"", 1},
        {"a float value: the number widened to double",
         [] { return static_cast<UValue*>(new UFloatValue(0.f, 10.f)); },
         [](UValue* v) { static_cast<UFloatValue*>(v)->setValueFloat(2.5f); }, 'f', u"", 2.5},
        {"a float value's subclass: still the number",
         [] { return static_cast<UValue*>(new ScaledNumberValue); },
         [](UValue* v) { static_cast<UFloatValue*>(v)->setValueFloat(0.25f); }, 'f', u"", 0.25},
        {"an integer value", [] { return static_cast<UValue*>(new UIntValue(0, 500)); },
         [](UValue* v) { v->setValue(250); }, 'i', u"", 250},
        {"an on/off value: 0 or 1", [] { return new UValue; }, [](UValue* v) { v->setValue(1); }, 'i', u"",
         1},
        {"a menu: the entry index",
         [] {
             // The null ends the list, leaving entries 0 to 2, so the index 2 stored by this row
             // is the last one.
             const char16* texts[] = {u"A", u"B", u"C", nullptr};
             return static_cast<UValue*>(new UStringListValue(texts));
         },
         [](UValue* v) { v->setValue(2); }, 'i', u"", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pool().removeDefaults(kGroup);
        GPreferenceValue preference(GPreferenceValue::kValueBox, u"Entry", c.make());
        // The key is set before the value is changed. Setting it seeds the missing entry with the
        // starting value, so a changed value found later must come from store().
        preference.setSettingsKey(kGroup, "Entry");
        c.setValue(preference.getValue());
        preference.store();
        EXPECT_EQ(storedFormOf(group(), "Entry"), c.form);
        if (c.form == 's') {
            const char16* text = group().getString("Entry");
            // A missing text comes back as null, which must not reach the std::u16string
            // constructor.
            EXPECT_EQ(std::u16string(text ? text : u""), c.text);
        } else {
            const double stored = c.form == 'f' ? group().getFloat("Entry") : double(group().getInt("Entry"));
            // 2.5 and 0.25 have exact binary forms, so widening from float loses nothing. A number
            // such as 0.1f would widen to about 0.1000000015 and not equal 0.1.
            EXPECT_DOUBLE_EQ(stored, c.number);
        }

        // And read back the same way into a fresh preference.
        GPreferenceValue reader(GPreferenceValue::kValueBox, u"Entry", c.make());
        reader.setSettingsKey(kGroup, "Entry");
        reader.restore();
        String before;
        String after;
        // Comparing the two values as text lets one check serve texts, numbers and menu entries
        // alike.
        preference.getValue()->toString(before);
        reader.getValue()->toString(after);
        EXPECT_EQ(textOf(after), textOf(before));
    }
}

TEST_F(PreferenceTest, SettingsKeySeedsOnlyAMissingSetting) {
    for (const bool present : {false, true}) {
        SCOPED_TRACE(present);
        pool().removeDefaults(kGroup);
        // Has to come before setSettingsKey(), which looks for an existing entry at that moment.
        // With 9 present the program's 4 is not written; without it the entry becomes 4.
        if (present) group().setInt("Level", int64(9));
        programState = 4;
        // A null value makes the preference create its own from the kind, as it does when only
        // kind and title are given.
        GPreferenceValue preference(GPreferenceValue::kValueBox, u"Level", &programCallback, kKnownTag,
                                    nullptr);
        preference.setSettingsKey(kGroup, "Level");
        EXPECT_EQ(group().getInt("Level"), present ? 9 : 4) << "the program's setting the first time only";
    }
    // A switch seeds its flag.
    pool().removeDefaults(kGroup);
    // The group was just removed, so "Flag" is missing and the switch's true is seeded as the
    // integer 1.
    bool flag = true;
    GPrefBoolValue preference(u"Flag", &flag);
    preference.setSettingsKey(kGroup, "Flag");
    EXPECT_EQ(group().getInt("Flag"), 1);
}

TEST_F(PreferenceTest, RestoreHandsTheStoredSettingToTheProgramWithinTheValuesRange) {
    // A hand-edited settings file: the value's range bounds what the program is given, and what
    // is missing or is no int32 restores as 0.
    struct Case {
        const char* what;
        std::optional<int64> stored;
        int32 written;
    };
    // A number that fits int32 is clamped to 0..500: -5 gives 0 and 100000 gives 500. One step
    // past INT32_MAX, 2147483648, is not clamped to 500 but treated like a missing entry and gives
    // 0.
    const Case cases[] = {
        {"inside", 20, 20},
        {"below the minimum", -5, 0},
        {"above the maximum", 100000, 500},
        {"missing", std::nullopt, 0},
        {"outside int32", int64(INT32_MAX) + 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 7 differs from each expected result, so a restore that failed to reach the program would
        // be noticed.
        programState = 7;
        programWrites = 0;
        GPreferenceValue preference(GPreferenceValue::kValueBox, u"Threshold", &programCallback, kKnownTag,
                                    new UIntValue(0, 500));
        preference.setSettingsKey(kGroup, "Threshold");
        // The stored state is arranged after the key is set, because setting it may seed the entry
        // with the program's 7. Removed any earlier, the "missing" entry would be back before
        // restore().
        if (c.stored)
            group().setInt("Threshold", *c.stored);
        else
            group().remove("Threshold");
        preference.restore();
        EXPECT_EQ(programState, c.written);
        // One restore makes one write, also when the setting is missing. Reading the program back
        // into the value afterwards goes the other way through the callback and is not counted.
        EXPECT_EQ(programWrites, 1);
        EXPECT_EQ(preference.getValue()->getValue(), c.written) << "the value shows the program afterwards";
    }
}

TEST_F(PreferenceTest, SwitchRestoresTheStoredStateIntoItsFlag) {
    struct Case {
        const char* what;
        std::optional<int64> stored;
        bool flagBefore;
        bool flagAfter;
    };
    // The flag starts opposite to its expected state in each row, so a restore that does nothing
    // fails.
    const Case cases[] = {
        {"stored 1", 1, false, true},
        {"stored 0", 0, true, false},
        {"any other integer is on", 7, false, true},
        {"missing is off", std::nullopt, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool flag = c.flagBefore;
        GPrefBoolValue preference(u"Flag", &flag);
        // Seeds "Flag" from the current state if it is missing, so the entry is set or removed
        // only after this.
        preference.setSettingsKey(kGroup, "Flag");
        if (c.stored)
            group().setInt("Flag", *c.stored);
        else
            group().remove("Flag");
        preference.restore();
        EXPECT_EQ(flag, c.flagAfter);
        EXPECT_EQ(preference.getValue()->getValue() != 0, c.flagAfter);
    }
}

TEST_F(PreferenceTest, SwitchIsShownAndWrittenBack) {
    bool flag = true;
    GPrefBoolValue preference(u"Flag", &flag);
    EXPECT_EQ(preference.getValue()->getValue(), 1) << "shows the flag when made";
    EXPECT_EQ(preference.getDefaultValue()->getValue(), 1) << "the default is the state at construction";
    preference.setSettingsKey(kGroup, "Flag");
    // Changes the flag behind the preference's back. The value still shows 1, so the stored 0
    // proves that store() reads the flag again first.
    flag = false;
    preference.store();
    EXPECT_EQ(group().getInt("Flag"), 0) << "the program's state, not the value shown";

    preference.getValue()->setValue(1);
    EXPECT_FALSE(flag) << "a value set without an edit leaves the program alone";
    // The value already is 1, so this edit changes nothing in it. It is reported all the same,
    // because the second argument marks it as an edit.
    preference.getValue()->setValueWith(1, true);
    EXPECT_TRUE(flag) << "an edit reaches the flag";

    // Unbound, the preference keeps its value and touches nothing.
    preference.bind(nullptr);
    preference.getValue()->setValueWith(0, true);
    EXPECT_TRUE(flag);
    // The flag is true and the value 0, so the 0 expected in the settings agrees with the value,
    // not with the flag that is no longer bound.
    preference.store();
    EXPECT_EQ(group().getInt("Flag"), 0);

    GPrefBoolValue unstored(u"Flag", &flag);
    unstored.store();
    unstored.restore();
    EXPECT_TRUE(flag) << "no settings key: nothing is written or read";
}

TEST_F(PreferenceTest, EditCopyIsAppliedOrResetAndTheButtonActsAtOnce) {
    struct Case {
        int32 kind;
        bool applies; // Apply hands the edit copy over
    };
    // Both kinds start from the program's 3 and go through the same steps. The value box holds the
    // 8 back, returns to 3 on Defaults and hands over 6 on Apply. The button passes the 8 on at
    // once and stays there through Defaults and Apply.
    const Case cases[] = {{GPreferenceValue::kValueBox, true}, {GPreferenceValue::kButton, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        programState = 3;
        programWrites = 0;
        GPreferenceValue preference(c.kind, u"Entry", &programCallback, kKnownTag, new UIntValue(0, 10));
        EXPECT_EQ(preference.getDefaultValue()->getValue(), 3) << "the program's setting when made";
        // The dialog shows it (the control, when the window side builds one, is the page's).
        if (UView* control = preference.createView(URect())) control->release();
        // The edit copy exists from createView() to closeView(). It is owned by the preference, so
        // this pointer must not be used after closeView().
        UValue* edit = preference.getEditValue();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->getTag(), GPreferenceValue::kEditTag);
        EXPECT_EQ(edit->getValue(), 3);
        EXPECT_EQ(programWrites, 0) << "copying into the edit copy is no press";

        edit->setValueWith(8, true);
        EXPECT_EQ(programState, c.applies ? 3 : 8) << "only the button acts without Apply";
        EXPECT_EQ(preference.step(), -1) << "no key command while the dialog shows it";
        preference.resetToDefault();
        EXPECT_EQ(edit->getValue(), c.applies ? 3 : 8) << "Defaults leaves the button alone";
        // Plain setValue() and not an edit, so the button does not pass the 6 on here. Were it
        // reported, the program would hold 6 before apply() and the check for 8 would fail.
        edit->setValue(6);
        preference.apply();
        EXPECT_EQ(programState, c.applies ? 6 : 8) << "Apply leaves the button alone";

        preference.closeView();
        EXPECT_EQ(preference.getEditValue(), nullptr);
    }
}

TEST_F(PreferenceTest, AnEditedDefaultReachesTheValueButNotTheProgram) {
    programState = 4;
    programWrites = 0;
    GPreferenceValue preference(GPreferenceValue::kValueBox, u"Entry", &programCallback, kKnownTag,
                                new UIntValue(0, 10));
    // The edit is reported to the preference, which copies the 9 into its value without marking it
    // as an edit. That is why the value changes while the write count stays 0.
    preference.getDefaultValue()->setValueWith(9, true);
    EXPECT_EQ(preference.getValue()->getValue(), 9);
    EXPECT_EQ(programWrites, 0) << "taken as content, not as an edit";
    EXPECT_EQ(preference.getValue()->getController(), &preference) << "the value still reports to it";
    // Shows that copying the default left the value's link to the preference intact: a real edit
    // still travels through the callback to the program.
    preference.getValue()->setValueWith(2, true);
    EXPECT_EQ(programState, 2);
}

TEST_F(PreferenceTest, KeyCommandStepsCheckBoxesAndMenusAndWraps) {
    struct Case {
        const char* what;
        int32 kind;
        UValue* (*make)();
        std::vector<int32> steps;
    };
    // A check box alternates between 1 and 0. The menu has entries 0 to 2, so from 0 it goes to 1,
    // then 2, then wraps to 0. A value box does not step: it answers -1 and the program keeps its
    // 0.
    const Case cases[] = {
        {"check box", GPreferenceValue::kCheckBox, [] { return new UValue; }, {1, 0, 1}},
        {"option menu of three",
         GPreferenceValue::kOptionMenu,
         [] {
             const char16* texts[] = {u"A", u"B", u"C", nullptr};
             return static_cast<UValue*>(new UStringListValue(texts));
         },
         {1, 2, 0, 1}},
        {"value box",
         GPreferenceValue::kValueBox,
         [] { return static_cast<UValue*>(new UIntValue(0, 3)); },
         {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the preference is made, since its value starts from the program's state and
        // the first expected step counts from 0.
        programState = 0;
        GPreferenceValue preference(c.kind, u"Entry", &programCallback, kKnownTag, c.make());
        for (int32 expected : c.steps) {
            EXPECT_EQ(preference.step(), expected);
            EXPECT_EQ(programState, expected < 0 ? 0 : expected) << "the step reaches the program";
        }
    }
    // A switch steps its flag.
    bool flag = false;
    GPrefBoolValue preference(u"Flag", &flag);
    EXPECT_EQ(preference.step(), 1);
    EXPECT_TRUE(flag);
    EXPECT_EQ(preference.step(), 0);
    EXPECT_FALSE(flag);
}

TEST_F(PreferenceTest, PresetContentComesFromTheEditCopyWhileTheDialogShowsIt) {
    bool flag = true;
    GPrefBoolValue preference(u"Flag", &flag);
    FAttributes stored;
    ASSERT_TRUE(preference.storeAttributes(stored));
    EXPECT_EQ(stored.getIntValue(GPrefBoolValue::kStateKey), 1);

    // The dialog shows it (the control, when the window side builds one, is the page's).
    if (UView* control = preference.createView(URect())) control->release();
    // The flag stays true here, so the 0 found in the preset below can only come from the edit
    // copy.
    preference.getEditValue()->setValue(0);
    FAttributes edited;
    preference.storeAttributes(edited);
    EXPECT_EQ(edited.getIntValue(GPrefBoolValue::kStateKey), 0);

    stored.setInt(GPrefBoolValue::kStateKey, 1);
    // Turned off so that the stored 1 differs from the program: if restoring bypassed the edit
    // copy, the flag would become true at once.
    flag = false;
    preference.restoreAttributes(stored);
    EXPECT_EQ(preference.getEditValue()->getValue(), 1) << "into the edit copy, applied later";
    EXPECT_FALSE(flag);
    preference.closeView();

    FAttributes empty;
    // Empty content is accepted and reported as success; a missing state is not read as off,
    // unlike a missing setting in restore().
    EXPECT_TRUE(preference.restoreAttributes(empty));
    EXPECT_FALSE(flag) << "no \"State\": unchanged";
    preference.restoreAttributes(stored);
    EXPECT_TRUE(flag) << "without an edit copy the program takes it at once";
}

// A preset is outside data: it may carry any "Min" and "Max", but the program's range holds.
TEST_F(PreferenceTest, PresetSetsTheValueButNeverItsRange) {
    struct Case {
        const char* what;
        int64 min;
        int64 max;
        int64 value;
        int32 expected;
    };
    // The first two values lie inside their own forged range, so they would survive if that range
    // were taken over. Held in 0..500 instead, 90000 becomes 500 and -20 becomes 0.
    const Case cases[] = {
        {"a wider range", -100000, 100000, 90000, 500},
        {"a range below", -50, -10, -20, 0},
        {"the same range", 0, 500, 250, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 1 is not among the expected results, so a restore that changed the value but not the
        // program would be seen.
        programState = 1;
        GPreferenceValue preference(GPreferenceValue::kValueBox, u"Delay", &programCallback, kKnownTag,
                                    new UIntValue(0, 500));
        FAttributes forged;
        forged.setInt("Min", c.min);
        forged.setInt("Max", c.max);
        forged.setInt("Value", c.value);
        preference.restoreAttributes(forged);
        EXPECT_EQ(preference.getValue()->getMin(), 0);
        EXPECT_EQ(preference.getValue()->getMax(), 500);
        EXPECT_EQ(preference.getValue()->getValue(), c.expected);
        EXPECT_EQ(programState, c.expected) << "the program is given a value of its range";
    }
    // A menu keeps its entries.
    const char16* texts[] = {u"A", u"B", u"C", nullptr};
    // The preference is given this value to hold; the pointer is kept only to look at the entries
    // after the restore.
    auto* list = new UStringListValue(texts);
    GPreferenceValue menu(GPreferenceValue::kOptionMenu, u"Menu", list);
    FAttributes stored;
    const char16* forgedTexts[] = {u"X", u"Y", u"Z", u"W", nullptr};
    UStringListValue forged(forgedTexts);
    // Index 3 is valid in the forged list of four but lies past the menu's three entries, so it
    // has to be brought down to 2.
    forged.setValue(3);
    forged.storeAttributes(stored);
    menu.restoreAttributes(stored);
    EXPECT_EQ(list->getValue(), 2) << "held in the menu's own entries";
    EXPECT_EQ(std::u16string(list->getString(0)), u"A");
}

TEST_F(PreferenceTest, CloneSharesTheValuesWithReferencesOfItsOwn) {
    programState = 7;
    // Made with new because it is reference counted and has to go away in the middle of the test,
    // while its clone lives on.
    auto* preference = new GPreferenceValue(GPreferenceValue::kValueBox, u"Threshold", &programCallback,
                                            kKnownTag, new UIntValue(0, 500));
    preference->setSettingsKey(kGroup, "Threshold");
    preference->setUnit(u"ms");
    preference->setSortKey("edit");
    // The clone points to the same value and default objects, not to copies, so each of the two
    // preferences needs its own reference to them.
    auto* copy = static_cast<GPreferenceValue*>(preference->clone());
    EXPECT_EQ(copy->getValue(), preference->getValue());
    EXPECT_EQ(copy->getDefaultValue(), preference->getDefaultValue());
    EXPECT_EQ(textOf(copy->getUnit()), u"ms");
    EXPECT_STREQ(copy->getSortKey().text8(), "edit");
    EXPECT_STREQ(copy->getGroup().text8(), kGroup);
    UValue* shared = copy->getValue();
    preference->release();
    // The copy still holds the value, and the value no longer reports to the preference gone.
    EXPECT_EQ(shared->getValue(), 7);
    // The value's controller was the preference just released. Were that link not cleared, this
    // edit would call into a deleted object.
    shared->setValueWith(9, true);
    copy->release();
}

TEST_F(PreferenceTest, PasswordStaysOutOfTheSettingsAndPresetsAndLivesInTheKeyStore) {
    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    // Points the user's configuration folder at the temporary one, so the key file written below
    // does not land among the real user's files.
    ScopedEnv config("XDG_CONFIG_HOME", temp.native);
    FNPath::setApplicationFolderNames(u"TestMaker", u"PasswordTest");
    {
        // Lives in an inner block, so the manager is destroyed before the folder names are reset
        // and before the environment and the temporary folder are put back.
        GPreferenceManager manager;
        GPreferenceManager::install(&manager);
        auto* password = new GPreferenceValue(GPreferenceValue::kPassword, u"Password");
        password->setSettingsKey(kGroup, "Proxy Secret");
        EXPECT_FALSE(group().contains("Proxy Secret")) << "not even seeded";
        static_cast<UStringValue*>(password->getValue())->setString(u"s3cr\u00e9t");
        ASSERT_TRUE(manager.addPreference(password, GPreferencePath(u"Network")));
        manager.restoreAll();
        // Set again because restoreAll() ran before any key file was written and may have replaced
        // the text.
        static_cast<UStringValue*>(password->getValue())->setString(u"s3cr\u00e9t");
        manager.storeAll();
        EXPECT_FALSE(group().contains("Proxy Secret"));
        FAttributes preset;
        manager.storeAttributes(preset);
        // The preset key is group and key joined without a separator, so this is the name the
        // password would have been stored under.
        EXPECT_EQ(preset.getAttributes("PreferenceTestProxy Secret"), nullptr) << "no preset holds it";

        String name;
        ASSERT_TRUE(password->getSecretName(name));
        FNPath folder;
        ASSERT_TRUE(KeyStore::getUserKeyFolder(folder, false));
        // A separate store filled from the folder, so the key found is the one on disk and not one
        // still held in memory by the preference.
        KeyStore store;
        store.loadFromFolder(folder);
        const FEncryptionKey* key = store.findKey(ConstString(name.text16()));
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(key->getData()), size_t(key->getLength())),
                  "s3cr\xc3\xa9t");
        std::string native;
        FNPath file((std::u16string(name.text16()) + u".key").c_str(), folder, FPath::kFile);
        ASSERT_TRUE(FNFileSystem::toNativePath(&file, native));
        struct stat info {};
        ASSERT_EQ(stat(native.c_str(), &info), 0);
        // The mask drops the file type bits that stat() also returns; 0600 lets the owner read and
        // write and gives group and others nothing.
        EXPECT_EQ(info.st_mode & 0777, 0600u) << "the user's alone";

        // A text an earlier run left in the settings goes when the key file is written.
        group().setString("Proxy Secret", u"old");
        // Three texts are now in play: "old" in the settings, "other" in the value and the one in
        // the key file. Only reading the key file gives the result expected after restore().
        static_cast<UStringValue*>(password->getValue())->setString(u"other");
        password->restore();
        EXPECT_EQ(textOf(static_cast<UStringValue*>(password->getValue())->getString()), u"s3cr\u00e9t");
        password->store();
        EXPECT_FALSE(group().contains("Proxy Secret"));
    }
    FNPath::setApplicationFolderNames(nullptr, nullptr);
}

TEST_F(PreferenceTest, WidthUnitIsEightyPixelsUnlessSetOtherwise) {
    const int32 before = GPreferenceValue::getWidthUnit();
    EXPECT_TRUE(before == GPreferenceValue::kWidthUnit || before == GPreferenceValue::kAsianWidthUnit);
    // The unit is static and shared by all preferences, so the test puts the earlier one back at
    // the end. It may start as either constant, which is why the first check accepts both.
    GPreferenceValue::setWidthUnit(GPreferenceValue::kAsianWidthUnit);
    EXPECT_EQ(GPreferenceValue::getWidthUnit(), 120);
    GPreferenceValue::setWidthUnit(before);
}

} // namespace

namespace {

// A path without text gives an empty string, because a std::string cannot be built from null.
std::string fullPathText(const FNPath& path) {
    String text;
    path.getFullPath(text);
    return text.text8() ? std::string(text.text8()) : std::string();
}

TEST_F(PreferenceTest, PathPreferenceKeepsACopyOfItsFolderInTheSettings) {
    // The preference works on this very object, so the test changes the folder through the pointer
    // and sees what restore() and resetToDefault() write into it.
    auto* folder = new FNPath(u"\\data\\Takes", FPath::kFolder);
    GPathPreference preference(u"Record Folder", folder);
    ASSERT_NE(preference.getDefaultPath(), nullptr);
    EXPECT_NE(preference.getDefaultPath(), folder) << "the default is a copy";
    preference.setSettingsKey(kGroup, "Folder");
    auto* seeded = group().getObject("Folder", "FNPath");
    ASSERT_NE(seeded, nullptr) << "seeded with the folder";
    EXPECT_EQ(fullPathText(*static_cast<FNPath*>(seeded)), "\\data\\Takes");

    // Now the folder differs from the stored one. Setting the key again must not write it over the
    // entry, but the explicit store() below must.
    folder->assign(FNPath(u"\\mnt\\Show", FPath::kFolder));
    preference.setSettingsKey(kGroup, "Folder");
    EXPECT_EQ(fullPathText(*static_cast<FNPath*>(group().getObject("Folder", "FNPath"))), "\\data\\Takes")
        << "a stored folder is kept";
    preference.store();
    EXPECT_EQ(fullPathText(*static_cast<FNPath*>(group().getObject("Folder", "FNPath"))), "\\mnt\\Show");

    // Moved away from the stored folder first, so that the path coming back shows restore() really
    // wrote it.
    folder->assign(FNPath(u"\\elsewhere", FPath::kFolder));
    preference.restore();
    EXPECT_EQ(fullPathText(*folder), "\\mnt\\Show");
    // Puts a text where a path object belongs. Asking the group for an "FNPath" then finds none,
    // and the path keeps \mnt\Show instead of being emptied.
    group().setString("Folder", u"not a path");
    preference.restore();
    EXPECT_EQ(fullPathText(*folder), "\\mnt\\Show") << "no stored folder leaves the path";

    // The default was copied at construction, so it still holds \data\Takes after the folder
    // object has been reassigned twice and restored once.
    preference.resetToDefault();
    EXPECT_EQ(fullPathText(*folder), "\\data\\Takes");
    // Gives up the reference that came with new, after the last look at the folder.
    folder->release();
}

} // namespace
