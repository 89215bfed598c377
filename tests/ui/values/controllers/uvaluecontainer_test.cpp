/*
 * Exercises a container of named and tagged values: lookup, access by tag or by name, ownership,
 * and storing to and restoring from settings groups, a settings file and attributes. In many tests
 * the container is also the controller of its own values, so an edit comes back to it and lands in
 * a journal as "edit" plus the value's tag. Comparing that journal is how the tests tell a silent
 * set from an edit. The restore tests share one strip of four values, and they clear the journal
 * after setup so that it holds the restore's edits alone.
 */
#include "sequencer/ui/values/controllers/uvaluecontainer.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/values/graphic/ubitmapvalue.h"
#include "sequencer/ui/values/ufloatvalue.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalueproxy.h"
#include "tests/support/outsidetool.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"
#include "tests/support/ui/valuetest.h"

#include <string>

namespace {

// A container that records the edits of its own values, as the dialogs built on it do.
class RecordingContainer : public UValueContainer {
public:
    // Values added with the container itself as controller call back here. The call goes to the
    // recorder alone and is not passed on to the base class.
    void notify(CmObject* sender, int32 message) override { edits.notify(sender, message); }
    // Handed out by reference so that a test can clear it between its setup and the step it
    // checks.
    std::vector<std::string>& journal() { return edits.journal; }

    EditRecorder edits;
};

// The values of a mixer strip panel: an integer, a float, a text and a list, tags 1 to 4.
// The strip's four values at their starting state, as a window adds them before restoring.
UStringListValue* addStripShape(RecordingContainer& container) {
    // The names double as the keys under which settings store the values, and the tags are the
    // numbers that show up in the journal. The range 0 to 64 holds the 24, 8 and 12 used by the
    // tests below.
    container.addIntValue(0, 64, &container, 1, "channels");
    container.addFloatValue(-96.f, 12.f, &container, 2, "gain");
    container.addStringValue(&container, 3, "take");
    // Returned so that a caller can select an entry by index: addStripValues sets 1, which is "In
    // 2".
    UStringListValue* list = container.addStringListValue(&container, 4, "input");
    list->append(u"In 1");
    list->append(u"In 2");
    return list;
}

// Moves each value away from its starting state so that a restored value can be told from an
// untouched one. The text has a leading space, quotes, an ampersand, angle brackets and an
// accented letter, which a careless writer of XML would lose or break. The gain of -3.25 is exact
// in binary, so the tests may compare it with plain equality.
void addStripValues(RecordingContainer& container) {
    addStripShape(container)->setValue(1);
    container.findValue("channels")->setValue(24);
    static_cast<UFloatValue*>(container.findValue("gain"))->setValueFloat(-3.25f);
    static_cast<UStringValue*>(container.findValue("take"))->setString(u" Take \"1\" & <2> \u00e9");
    // Drops whatever the setup recorded, so the journal a test reads starts with its own steps.
    container.journal().clear();
}

using UValueContainerTest = ValueTest;

} // namespace

TEST_F(UValueContainerTest, findsTheFirstValueOfAWholeNameWithCase) {
    UValueContainer container;
    UValue* first = container.addBoolValue(nullptr, 1, "gain");
    // An empty name does not keep a value out: it takes index 1 and is reached by its tag 2, but
    // not by name.
    UValue* unnamed = container.addBoolValue(nullptr, 2, "");
    // A second "gain" is accepted as well. A search by name stops at the first one, so this one is
    // reached by tag 3, by index 2 or by its pointer.
    UValue* second = container.addBoolValue(nullptr, 3, "gain");
    struct Case {
        const char8* name;
        UValue* expected;
    } cases[] = {{"gain", first},    {"Gain", nullptr}, {"gai", nullptr},
                 {"gain ", nullptr}, {"", nullptr},     {nullptr, nullptr}};
    // The whole name must match, so another case, a prefix and a trailing space all miss. The
    // empty name misses too, although an unnamed value is in the container.
    for (const Case& c : cases)
        EXPECT_EQ(container.findValue(c.name), c.expected) << (c.name ? c.name : "(null)");
    EXPECT_EQ(container.getController()->findValue("gain"), first);
    EXPECT_STREQ(container.getNameAt(0), "gain");
    EXPECT_EQ(container.getNameAt(1), nullptr) << "an empty name reads as none";
    // Three values fill the indexes 0 to 2, so 3 and -1 are the nearest ones outside at either
    // end.
    EXPECT_EQ(container.getNameAt(3), nullptr);
    EXPECT_EQ(container.getNameAt(-1), nullptr);
    EXPECT_EQ(container.getNameOf(unnamed), nullptr);
    EXPECT_STREQ(container.getNameOf(second), "gain");
    EXPECT_STREQ(container.getNameOfTag(3), "gain");
    EXPECT_EQ(container.getNameOfTag(9), nullptr);
    EXPECT_EQ(container.findValueByTag(2), unnamed);
    EXPECT_EQ(container.indexOfValue(second), 2);
    // Never added to the container, so the lookups by pointer must answer -1 and null for it.
    UValue stranger;
    EXPECT_EQ(container.indexOfValue(&stranger), -1);
    EXPECT_EQ(container.getNameOf(&stranger), nullptr);
    EXPECT_EQ(container.getValueAt(3), nullptr);
    EXPECT_EQ(container.findValueProxy(1), nullptr) << "a plain value is no proxy";
}

TEST_F(UValueContainerTest, missingValuesAnswerTheDefaultsAndChangeNothing) {
    RecordingContainer container;
    // The one real value. Its 5 and its enabled state are compared at the end to show that the
    // calls on missing values did not spill over to it.
    UIntValue* number = container.addIntValue(0, 10, &container, 1, "number");
    number->setValue(5);
    container.journal().clear();
    String text = "kept";
    // Passing the tag picks one overload and passing the name the other, so each row runs both
    // lookups. Both rows use the missing tag 99; they differ in an unknown name against a null
    // one.
    struct Case {
        const char* what;
        int32 tag;
        const char8* name;
    } cases[] = {{"missing tag", 99, "none"}, {"missing name", 99, nullptr}};
    for (const Case& c : cases) {
        EXPECT_EQ(container.getIntValue(c.tag), 0) << c.what;
        EXPECT_EQ(container.getIntValue(c.name), 0) << c.what;
        EXPECT_EQ(container.getNormalized(c.tag), 0.0f) << c.what;
        // The float defaults differ: -1 when asked by tag, 0 when asked by name. Callers of one
        // overload cannot be switched to the other without checking what they do with a missing
        // value.
        EXPECT_EQ(container.getFloatValue(c.tag), -1.0f) << c.what;
        EXPECT_EQ(container.getFloatValue(c.name), 0.0f) << c.what;
        EXPECT_FALSE(container.isValueEnabled(c.tag)) << c.what;
        EXPECT_FALSE(container.isValueEnabled(c.name)) << c.what;
        // A missing value leaves the output string as it was instead of emptying it, which is why
        // the text was filled with "kept" beforehand.
        container.getValueText(c.tag, text);
        container.getValueText(c.name, text);
        container.setIntValue(c.tag, 1);
        container.setIntValue(c.name, 1);
        container.setValueNotify(c.tag, 1);
        container.setValueNotify(c.name, 1);
        container.setNormalized(c.tag, 1.f);
        container.setFloatValue(c.tag, 1.f);
        container.setFloatValue(c.name, 1.f);
        container.setStringValue(c.tag, u"x");
        container.setStringValue(c.name, u"x");
        container.setValueText(c.tag, u"1");
        container.setValueText(c.name, u"1");
        container.setValueText(c.tag, u"1", true);
        container.enableValue(c.tag, false);
        container.enableValue(c.name, false);
        container.toggleValue(c.tag);
        container.toggleValue(c.name);
    }
    EXPECT_EQ(text8(text), "kept");
    EXPECT_EQ(number->getValue(), 5);
    EXPECT_TRUE(number->getPlug()->isEnabled());
    EXPECT_TRUE(container.journal().empty());

    // A value of another class: float and string access leave it alone.
    EXPECT_EQ(container.getFloatValue(1), -1.0f) << "by tag an integer value is no float value";
    EXPECT_EQ(container.getFloatValue("number"), 0.0f);
    // 9 and the text "7" both lie within the value's range of 0 to 10, so a setter that did get
    // through would leave 9 or 7 behind and not the 5 expected below.
    container.setFloatValue(1, 9.f);
    container.setFloatValue("number", 9.f);
    container.setStringValue(1, u"7");
    container.setStringValue("number", u"7");
    EXPECT_EQ(number->getValue(), 5);
}

TEST_F(UValueContainerTest, accessByTagAndNameReachesTheValue) {
    RecordingContainer container;
    UIntValue* number = container.addIntValue(0, 10, &container, 1, "number");
    UFloatValue* gain = container.addFloatValue(0.f, 2.f, &container, 2, "gain");
    UStringValue* name = container.addStringValue(&container, 3, "name");

    container.setIntValue(1, 4);
    container.setIntValue("number", 6);
    EXPECT_EQ(container.getIntValue(1), 6);
    EXPECT_TRUE(container.journal().empty()) << "a plain set is no edit";
    // Both calls pass 3. The second one changes nothing and is still recorded, so the report does
    // not depend on a difference.
    container.setValueNotify(1, 3);
    container.setValueNotify("number", 3);
    EXPECT_EQ(container.journal(), (std::vector<std::string>{"edit 1", "edit 1"}))
        << "an edit even without a change";
    EXPECT_EQ(container.getIntValue("number"), 3);

    container.journal().clear();
    container.setFloatValue(2, 0.5f);
    EXPECT_EQ(container.getFloatValue(2), 0.5f);
    container.setFloatValue("gain", 1.5f);
    EXPECT_EQ(container.getFloatValue("gain"), 1.5f);
    // 1.5 in the range 0 to 2 is three quarters of the way, hence 0.75.
    EXPECT_FLOAT_EQ(container.getNormalized(2), 0.75f);
    // The way back: half of the range 0 to 10 sets the integer to 5.
    container.setNormalized(1, 0.5f);
    EXPECT_EQ(number->getValue(), 5);
    container.setStringValue(3, u"Bass");
    container.setStringValue("name", u"Drums");
    EXPECT_EQ(text8(name->getString()), "Drums");
    // The float, normalized and string setters are silent, like the plain integer set above.
    EXPECT_TRUE(container.journal().empty());

    String text;
    container.getValueText(1, text);
    EXPECT_EQ(text8(text), "5");
    container.getValueText("name", text);
    EXPECT_EQ(text8(text), "Drums");
    // Without a third argument a text set counts as an edit. The "7" and the "8" are therefore
    // recorded, while the "9" passes false and changes the value silently: it ends at 9 with two
    // journal entries.
    container.setValueText(1, u"7");
    container.setValueText("number", u"8");
    container.setValueText(1, u"9", false);
    EXPECT_EQ(number->getValue(), 9);
    EXPECT_EQ(container.journal(), (std::vector<std::string>{"edit 1", "edit 1"}))
        << "a text set without telling the controller reports nothing";

    // Disabled by tag and read by name, then the reverse, so both kinds of access must agree on
    // the same value.
    container.enableValue(2, false);
    EXPECT_FALSE(container.isValueEnabled("gain"));
    container.enableValue("gain", true);
    EXPECT_TRUE(container.isValueEnabled(2));
    container.enableAllValues(false);
    for (int32 i = 0; i < container.countValues(); ++i)
        EXPECT_FALSE(container.getValueAt(i)->getPlug()->isEnabled());
    EXPECT_EQ(gain->getPlug()->isEnabled(), false);
}

TEST_F(UValueContainerTest, toggleSetsOneFromZeroAndZeroFromAnythingElse) {
    struct Case {
        int32 start;
        int32 expected;
    } cases[] = {{5, 0}, {0, 1}, {1, 0}, {-3, 0}};
    for (const Case& c : cases) {
        RecordingContainer container;
        // The range starts at -5 so that the start value -3 lies within it. That row shows that a
        // negative number toggles to 0, like 5 does.
        UIntValue* value = container.addIntValue(-5, 10, &container, 4, "switch");
        value->setValue(c.start);
        container.toggleValue(4);
        EXPECT_EQ(value->getValue(), c.expected) << c.start;
        // Goes back to the start value with a silent set, so that the toggle by name begins where
        // the toggle by tag did and the journal holds just the two toggles.
        value->setValue(c.start);
        container.toggleValue("switch");
        EXPECT_EQ(value->getValue(), c.expected) << c.start;
        // A toggle is an edit, unlike setIntValue, whichever way the value was looked up.
        EXPECT_EQ(container.journal(), (std::vector<std::string>{"edit 4", "edit 4"}));
    }
}

TEST_F(UValueContainerTest, addingBindsControllerAndTagOrOnlyTheTag) {
    RecordingContainer container;
    EditRecorder other;
    UValue* withController = container.addValue(new UIntValue(0, 3), &other, 7, "a");
    // A null controller does not skip the tag: the value has no controller and still carries tag
    // 8.
    UValue* withoutController = container.addValue(new UIntValue(0, 3), nullptr, 8, "b");
    auto* named = new UIntValue(0, 3);
    // Bound before it is added, because addNamedValue takes only a name. The controller and tag 9
    // set here must survive the adding.
    named->setController(&other, 9, false);
    container.addNamedValue(named, "c");
    EXPECT_EQ(withController->getController(), &other);
    EXPECT_EQ(withController->getTag(), 7);
    EXPECT_EQ(withoutController->getController(), nullptr);
    EXPECT_EQ(withoutController->getTag(), 8);
    EXPECT_EQ(named->getController(), &other);
    EXPECT_EQ(named->getTag(), 9);
    // Null is refused: null comes back and no slot is used, so the count stays at 3.
    EXPECT_EQ(container.addValue(nullptr, &other, 1, "null"), nullptr);
    EXPECT_EQ(container.countValues(), 3);

    // The values are added while this table is built. The label of each row is also the name its
    // value was added under, so the loop can use it for findValue.
    struct Case {
        const char* what;
        UValue* made;
        const char* type;
    } cases[] = {
        {"bool", container.addBoolValue(&container, 10, "bool"), "UValue"},
        {"string", container.addStringValue(&container, 11, "string"), "UStringValue"},
        {"list", container.addStringListValue(&container, 12, "list"), "UStringListValue"},
        {"int", container.addIntValue(-1, 1, &container, 13, "int"), "UIntValue"},
        {"float", container.addFloatValue(-1.f, 1.f, &container, 14, "float"), "UFloatValue"},
        {"intdef", container.addIntDefValue(0, 9, 4, &container, 15, "intdef"), "UIntDefValue"},
        {"floatdef", container.addFloatDefValue(0.f, 9.f, 4.5f, &container, 16, "floatdef"),
         "UFloatDefValue"},
        {"proxy", container.addValueProxy(&container, 17, "proxy"), "UValueProxy"},
        {"alias", container.addAliasValue(&container, 18, "alias"), "UAliasValue"},
        {"bitmap", container.addBitmapValue(&container, 19, "bitmap"), "UBitmapValue"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.made, nullptr) << c.what;
        EXPECT_STREQ(c.made->getClassName(), c.type) << c.what;
        // Values of the proxy type are left out of the controller check and are checked by class
        // and name alone.
        if (!c.made->isTypeOf("UValueProxy", true)) {
            EXPECT_EQ(c.made->getController(), &container) << c.what;
        }
        EXPECT_EQ(container.findValue(c.what), c.made) << c.what;
    }
    int32 intDefault = 0;
    float floatDefault = 0;
    // The 4 and the 4.5 were the third arguments of the add calls. The integer default is read
    // from the value, the float one through its plug.
    EXPECT_TRUE(container.findValue("intdef")->getDefault(intDefault));
    EXPECT_EQ(intDefault, 4);
    EXPECT_TRUE(container.findValue("floatdef")->getPlug()->getDefaultFloat(&floatDefault));
    EXPECT_EQ(floatDefault, 4.5f);
    EXPECT_EQ(container.findValue("float")->getPlug()->getMinFloat(), -1.f);
    EXPECT_EQ(container.findValueProxy(17), container.findValue("proxy"));
    EXPECT_EQ(container.findValueProxy(18), container.findValue("alias")) << "an alias is a proxy";
    EXPECT_EQ(container.findValueProxy(13), nullptr);
}

TEST_F(UValueContainerTest, commandValueReportsToTheRegisteredCommand) {
    // The manager is a shared instance that outlives this test, so the category is removed again
    // at the end.
    GCommand* command = GCommandManager::instance()->registerCommand("Container Test", "Record");
    ASSERT_NE(command, nullptr);
    UValueContainer container;
    UValue* bound = container.addCommandValue("Container Test", "Record", "record");
    // No such command was registered. The value is made and added all the same, just without a
    // controller.
    UValue* unbound = container.addCommandValue("Container Test", "Missing", "missing");
    EXPECT_EQ(bound->getController(), command);
    EXPECT_EQ(bound->getTag(), 0);
    EXPECT_EQ(unbound->getController(), nullptr);
    EXPECT_EQ(container.findValue("record"), bound);
    GCommandManager::instance()->removeCategory("Container Test");
}

TEST_F(UValueContainerTest, ownsItsValuesAndACopyOwnsCopies) {
    auto* container = new UValueContainer;
    UIntValue* value = container->addIntValue(0, 9, container, 1, "v");
    value->setValue(3);
    // An extra reference keeps the value alive once the container lets go of it, so that its count
    // can still be read below.
    value->addRef();
    // The copy has to hold values of its own: a different pointer, with the same number 3 and the
    // same name "v".
    CmObject* copy = container->clone();
    auto* copied = static_cast<UValueContainer*>(copy);
    UValue* copiedValue = copied->findValue("v");
    ASSERT_NE(copiedValue, nullptr);
    EXPECT_NE(copiedValue, value);
    EXPECT_EQ(copiedValue->getValue(), 3);
    EXPECT_STREQ(copied->getNameAt(0), "v");
    // Takes the value's count from 2 to 1, leaving the reference added above. The names go with
    // the values, and the copy keeps its own.
    container->removeAllValues();
    EXPECT_EQ(container->countValues(), 0);
    EXPECT_EQ(container->getNameAt(0), nullptr);
    EXPECT_EQ(value->getRefCount(), 1) << "removing released the container's reference";
    EXPECT_EQ(copied->countValues(), 1);
    container->release();
    copy->release();
    value->release();
}

TEST_F(UValueContainerTest, plugControllerHandsOutThePlugWithAReference) {
    UValueContainer container;
    UValue* value = container.addBoolValue(nullptr, 1, "power");
    IValuePlug* plug = container.getPlugController()->getPlugValue("power");
    ASSERT_EQ(plug, value->getPlug());
    // The plug shares the value's reference count: one reference is the container's, one came with
    // the returned plug. The caller has to release it, or the value is leaked.
    EXPECT_EQ(value->getRefCount(), 2);
    plug->release();
    // An unknown name gives null, so there is nothing to release.
    EXPECT_EQ(container.getPlugController()->getPlugValue("none"), nullptr);
}

//------------------------------------------------------------------------------------------------
// Settings and attributes

TEST_F(UValueContainerTest, restoreChangesOnlyThePresentValuesAndReportsEachOnce) {
    RecordingContainer container;
    addStripValues(container);
    FDefaults group("Strip");
    // The group holds two of the four keys. Channels goes from 24 to 8, the take gets the text it
    // already has, and gain and input have no setting.
    group.setInt("channels", 8);
    group.setString("take", u" Take \"1\" & <2> \u00e9"); // the same text: still an edit
    container.restoreFromSettings(&group);
    EXPECT_EQ(container.getIntValue("channels"), 8);
    EXPECT_EQ(container.getFloatValue("gain"), -3.25f) << "a missing setting leaves the value";
    EXPECT_EQ(container.getIntValue("input"), 1);
    // Tags 1 and 3 only: values without a setting report nothing, and the rest report once each in
    // the container's order.
    EXPECT_EQ(container.journal(), (std::vector<std::string>{"edit 1", "edit 3"}));
}

TEST_F(UValueContainerTest, storesEachValueByItsClassRule) {
    RecordingContainer container;
    addStripValues(container);
    FDefaults group("Strip");
    container.storeToSettings(&group);
    int32 stored = 0;
    double gain = 0;
    EXPECT_TRUE(group.getInt("channels", stored));
    EXPECT_EQ(stored, 24);
    EXPECT_TRUE(group.getFloat("gain", gain));
    EXPECT_EQ(gain, -3.25);
    // Compared as a string object, so the accented letter and the leading space must come through
    // unchanged.
    EXPECT_EQ(String(group.getString("take")).compare(ConstString(u" Take \"1\" & <2> \u00e9")), 0);
    EXPECT_TRUE(group.getInt("input", stored)) << "a string list is stored as its index";
    EXPECT_EQ(stored, 1);
}

TEST_F(UValueContainerTest, settingsFileFromTheDefaultsPoolIsWellFormedAndRestoresAsEdits) {
    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    // Points the settings folder into the temporary folder, so the user's own settings are not
    // touched. It has to be in place before a pool saves or loads.
    ScopedEnv configHome("XDG_CONFIG_HOME", temp.nativeOf("config"));
    // These names become part of the path that is read back below. They are set through a static
    // call and would last beyond this test, so they are reset at its end.
    FNPath::setApplicationFolderNames(u"Tolvane", u"Container Test");
    {
        // This pool and its container live in an inner scope and are gone before the second pool
        // is made. What the second one restores can then come only from the file.
        FDefaultPool pool;
        pool.afterLoad();
        RecordingContainer container;
        addStripValues(container);
        container.storeToSettings(pool.getDefaults("Mixer Strip"));
        ASSERT_TRUE(pool.save(false));
    }
    const std::string text = temp.readFile("config/Tolvane/Container Test_64/Defaults.xml");
    // The stored take holds quotes, an ampersand and angle brackets, so this fails if they are
    // written without escaping.
    EXPECT_TRUE(passesXmllint(text));
    EXPECT_NE(text.find("Mixer Strip"), std::string::npos) << text;

    FDefaultPool pool;
    ASSERT_TRUE(pool.load());
    pool.afterLoad();
    RecordingContainer restored;
    // Adds the values at their starting state and not the filled strip; otherwise the checks below
    // would pass without any restore.
    addStripShape(restored);
    restored.journal().clear();
    restored.restoreFromSettings(pool.getDefaults("Mixer Strip", 0, false));
    EXPECT_EQ(restored.getIntValue("channels"), 24);
    EXPECT_EQ(restored.getFloatValue("gain"), -3.25f);
    String take;
    restored.getValueText("take", take);
    EXPECT_EQ(take.compare(ConstString(u" Take \"1\" & <2> \u00e9")), 0);
    EXPECT_EQ(restored.getIntValue("input"), 1);
    // The file holds all four values, so each one is reported, in the order in which they were
    // added.
    EXPECT_EQ(restored.journal(), (std::vector<std::string>{"edit 1", "edit 2", "edit 3", "edit 4"}));
    FNPath::setApplicationFolderNames(nullptr, nullptr);
}

TEST_F(UValueContainerTest, groupByNameIsTheDefaultsPoolsGroup) {
    FDefaultPool* pool = FDefaultPool::instance();
    ASSERT_NE(pool, nullptr);
    RecordingContainer container;
    addStripValues(container);
    // The overload taking a name finds its group in the shared pool, with no pool passed in.
    container.storeToSettings("Container Test Strip");
    FDefaults* group = pool->getDefaults("Container Test Strip", 0, false);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->getInt("channels"), 24);
    // Changed directly in the pool's group. The container reading back 12 and not its stored 24
    // shows that both names lead to the same group.
    group->setInt("channels", 12);
    container.restoreFromSettings("Container Test Strip");
    EXPECT_EQ(container.getIntValue("channels"), 12);
    // The pool is shared, so the group is taken out again for the tests that follow.
    pool->removeDefaults("Container Test Strip");
}

TEST_F(UValueContainerTest, oneValueUnderItsNameOrAKey) {
    RecordingContainer container;
    addStripValues(container);
    FDefaults group("Strip");
    // A key that matches no value's name, used further down to restore "channels" from it.
    group.setInt("stored channels", 2);
    // A null key falls back to the value's name, but an empty key does not: it makes both calls
    // fail.
    struct Case {
        const char* what;
        const char8* name;
        const char8* key;
        bool stored;
        bool restored;
    } cases[] = {
        {"under its name", "channels", nullptr, true, true},
        {"under a key", "channels", "other channels", true, true},
        {"empty key", "channels", "", false, false},
        {"no such value", "none", nullptr, false, false},
        {"no name and no key", nullptr, nullptr, false, false},
    };
    for (const Case& c : cases) {
        // Storing comes before restoring in each row, so "other channels" exists by the time it is
        // read.
        EXPECT_EQ(container.storeValueToDefaults(c.name, &group, c.key), c.stored) << c.what;
        EXPECT_EQ(container.restoreValueFromDefaults(c.name, &group, c.key), c.restored) << c.what;
    }
    EXPECT_TRUE(group.contains("other channels"));
    // Here the value exists and the key does not. The call answers false and the gain keeps its
    // -3.25.
    EXPECT_FALSE(container.restoreValueFromDefaults("gain", &group, "missing"))
        << "the setting does not exist";
    EXPECT_EQ(container.getFloatValue("gain"), -3.25f);
    // Reads the 2 stored under a foreign key into "channels", replacing its 24.
    EXPECT_TRUE(container.restoreValueFromDefaults("channels", &group, "stored channels"));
    EXPECT_EQ(container.getIntValue("channels"), 2);
    // A null group is answered with false as well.
    EXPECT_FALSE(container.storeValueToDefaults("channels", nullptr, nullptr));
}

TEST_F(UValueContainerTest, attributesRoundTripEveryValueAsEdits) {
    RecordingContainer container;
    addStripValues(container);
    FAttributes attributes;
    ASSERT_TRUE(container.storeValues(attributes));

    RecordingContainer restored;
    addStripShape(restored);
    // A fifth value that the stored attributes know nothing about. Its 7 must survive the restore.
    restored.addIntValue(0, 9, &restored, 5, "absent")->setValue(7);
    restored.journal().clear();
    ASSERT_TRUE(restored.restoreValues(attributes));
    EXPECT_EQ(restored.getIntValue("channels"), 24);
    EXPECT_EQ(restored.getFloatValue("gain"), -3.25f);
    EXPECT_EQ(restored.getIntValue("input"), 1);
    EXPECT_EQ(restored.getIntValue("absent"), 7);
    String take;
    restored.getValueText(3, take);
    EXPECT_EQ(take.compare(ConstString(u" Take \"1\" & <2> \u00e9")), 0);
    // There is no "edit 5": a value without an attribute is neither changed nor reported.
    EXPECT_EQ(restored.journal(), (std::vector<std::string>{"edit 1", "edit 2", "edit 3", "edit 4"}));
}
