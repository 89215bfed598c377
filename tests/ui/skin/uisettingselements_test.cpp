// Custom settings and items, columns, window composers and value definitions, read from
// tests/data/ui/skins/settings.xml, and their keyword tables.
#include "sequencer/ui/skin/uisettingselements.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/skin/uiattributelist.h"
#include "tests/support/text.h"
#include "tests/support/ui/fixtureskin.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Reads the settings skin anew for each test and looks up elements in it by name and kind.
class SettingsFixture : public ::testing::Test {
protected:
    FixtureSkin skin{"settings.xml"};
    // A fatal failure here keeps the test body from running, so the tests can rely on a skin that
    // has been read.
    void SetUp() override { ASSERT_TRUE(skin); }

    template <class Element> const Element* find(const char8* name, int32 kind) const {
        // The search starts at the root and also reaches nested elements: "play" is found although
        // its parent is the toolbar settings.
        UIElement* found = UIElement::findElement(&skin.getRoot(), name, kind, true);
        EXPECT_TRUE(found) << name;
        // The cast does not check the type, so the caller has to name the kind that belongs to
        // Element. The result can be null, as the check above does not end the test; callers
        // therefore assert it before use. The skin owns the element.
        return static_cast<const Element*>(found);
    }
};

} // namespace

TEST_F(SettingsFixture, customSettingsAndItemsReadTheirAttributes) {
    const auto* toolbar = find<UICustomSettingsElement>("toolbar", UIElement::kCustomSettings);
    ASSERT_TRUE(toolbar);
    EXPECT_EQ(text8(toolbar->getTitle()), "Tool Bar");
    // The six settings keywords together: 0x1 + 0x2 + 0x4 + 0x8 + 0x10 + 0x20 = 0x3F.
    EXPECT_EQ(toolbar->getStyle(), 0x3F);
    EXPECT_EQ(text8(toolbar->getCategory()), "transport");
    const auto* plain = find<UICustomSettingsElement>("plainSettings", UIElement::kCustomSettings);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->getStyle(), 0);
    EXPECT_TRUE(plain->getTitle().isEmpty());

    const auto* play = find<UICustomItemElement>("play", UIElement::kCustomItem);
    ASSERT_TRUE(play);
    EXPECT_EQ(play->getParent(), toolbar);
    EXPECT_EQ(text8(play->getTitle()), "Play");
    // The five item keywords together: 0x1 + 0x2 + 0x8 + 0x10 + 0x20 = 0x3B. The bit 0x4 is
    // missing because no item keyword of the table below has it.
    EXPECT_EQ(play->getStyle(), 0x3B);
    EXPECT_EQ(text8(play->getGroup()), "g");
    EXPECT_EQ(text8(play->getCondition()), "c");
    EXPECT_EQ(text8(play->getCommand()), "Transport|Start");
    EXPECT_EQ(text8(play->getAlternative()), "alt");
    EXPECT_EQ(text8(play->getController()), "ctl");
    EXPECT_EQ(text8(play->getFamily()), "fam");
    // A shortcut is kept in three parts, the character, the virtual key and the modifiers, and all
    // of them are checked because one could be read without the others.
    EXPECT_EQ(play->getShortcut().character, u'A');
    EXPECT_EQ(play->getShortcut().virtualKey, 145);
    EXPECT_EQ(play->getShortcut().modifiers, UKeyCode::kControl | UKeyCode::kShift);

    const auto* stop = find<UICustomItemElement>("stop", UIElement::kCustomItem);
    ASSERT_TRUE(stop);
    EXPECT_EQ(text8(stop->getTitle()), "Stop Raw");
    EXPECT_EQ(stop->getStyle(), 0) << "\"fixedx\" is no keyword";
    EXPECT_TRUE(stop->getShortcut().isEmpty()) << "an unreadable shortcut leaves no key";
    // Checked apart from the key, since a modifier could have been taken over before the rest of
    // the text turned out to be unreadable.
    EXPECT_EQ(stop->getShortcut().modifiers, 0);
}

TEST_F(SettingsFixture, columnsReadCellKindsFlagsAndTheBitmapOfBitmapColumns) {
    const auto* columns = find<UIColumnsElement>("cols", UIElement::kColumns);
    ASSERT_TRUE(columns);
    // The five columns keywords together: 0x1 + 0x2 + 0x4 + 0x8 + 0x10 = 0x1F.
    EXPECT_EQ(columns->getStyle(), 0x1F);
    EXPECT_EQ(text8(columns->getAutosave()), "Cols.Saved");

    struct Case {
        const char8* name;
        const char8* title;
        int32 justification;
        int32 width;
        int32 minWidth;
        const char8* tip;
        int32 style;
        int32 disabled;
        const char8* data;
    };
    // A style joins one cell kind with flags: 0x10010 is "bitmap" 0x10 with "edit" 0x10000, and
    // 0x20004 is "checkbox" 0x4 with "doubleclick" 0x20000. The disabled bits use the numbers of
    // the columns keywords, so 0x9 is "move" 0x1 with "sort" 0x8.
    const Case cases[] = {
        // A bitmap column's data is its bitmap, whatever "data" said.
        {"icon", "Icon", 1, 20, 10, "Icon tip", 0x10010, 0x9, "icon_x"},
        // Only a bitmap column reads "bitmap".
        {"check", "", 1, 0, 0, "", 0x20004, 0, "kept"},
        {"plain", "Plain", 1, 0, 0, "", 0, 0, ""},
        {"centred", "", 0, 0, 0, "", 0, 0, ""},
        // The cell kind is the first of the table that stands in the text: "text" before "counter".
        {"counter", "", 2, 7, 0, "", 0x1, 0, ""},
    };
    for (const Case& c : cases) {
        // Adds the column's name to failures in this round, as the checks below print just the
        // differing values.
        SCOPED_TRACE(c.name);
        const auto* column = find<UIColumnElement>(c.name, UIElement::kColumn);
        ASSERT_TRUE(column);
        EXPECT_EQ(column->getParent(), columns);
        EXPECT_EQ(text8(column->getTitle()), c.title);
        EXPECT_EQ(column->getJustification(), c.justification);
        EXPECT_EQ(column->getWidth(), c.width);
        EXPECT_EQ(column->getMinWidth(), c.minWidth);
        EXPECT_EQ(text8(column->getTip()), c.tip);
        EXPECT_EQ(column->getStyle(), c.style);
        EXPECT_EQ(column->getDisabled(), c.disabled);
        EXPECT_EQ(text8(column->getData()), c.data);
    }
}

TEST_F(SettingsFixture, windowComposersAndValueDefinitionsReadTheirAttributes) {
    const auto* composer = find<UIWindowComposerElement>("composer", UIElement::kWindowComposer);
    ASSERT_TRUE(composer);
    EXPECT_EQ(text8(composer->getStorageId()), "store.1");
    EXPECT_EQ(text8(composer->getControllerId()), "ctl.2");

    struct Case {
        const char8* name;
        int32 type;
        int32 scope;
        int32 minimum;
        int32 maximum;
        int32 setting;
        int32 defaultValue;
        const char8* lookup;
    };
    // The types and scopes are the numbers of the keyword table: 102 is "int" and 101 "bool", 201
    // is "local" and 202 "global".
    const Case cases[] = {
        // "#" reads hexadecimal, of which the low 8 bits count.
        {"level", 102, 201, 255, 100, 255, 5, "levels"},
        // Without "type" and "scope" reading gives 0, which no keyword has.
        {"untyped", 0, 0, 0, 0, 0, 0, ""},
        {"flag", 101, 202, 0, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto* define = find<UIValueDefineElement>(c.name, UIElement::kValueDefine);
        ASSERT_TRUE(define);
        EXPECT_EQ(define->getType(), c.type);
        EXPECT_EQ(define->getScope(), c.scope);
        EXPECT_EQ(define->getMinimum(), c.minimum);
        EXPECT_EQ(define->getMaximum(), c.maximum);
        EXPECT_EQ(define->getSetting(), c.setting);
        EXPECT_EQ(define->getDefaultValue(), c.defaultValue);
        EXPECT_EQ(text8(define->getLookup()), c.lookup);
    }
    // An element that has read nothing starts with 100 and 200. These differ from the 0 that a
    // reading without the two attributes leaves, so reading does overwrite the start values.
    const UIValueDefineElement unread;
    EXPECT_EQ(unread.getType(), 100);
    EXPECT_EQ(unread.getScope(), 200);
}

TEST(SettingsElements, readEveryKeywordOfTheirTables) {
    // The kind selects both the element class and the attribute to read, which lets one table
    // cover seven keyword lists.
    enum Kind { kSettings, kItem, kColumns, kColumnStyle, kColumnDisable, kValueType, kValueScope };
    struct Case {
        Kind kind;
        const char8* text;
        int32 value;
    };
    // Unknown words give 0, and case matters: "float" is no value type and "Local" no scope. A
    // column has one cell kind, so "checkmark bitmap" gives 0x8 and not 0x18.
    const Case cases[] = {
        {kSettings, "grouping", 0x1},
        {kSettings, "reorder", 0x2},
        {kSettings, "sizewindow", 0x4},
        {kSettings, "extended", 0x8},
        {kSettings, "nomenu", 0x10},
        {kSettings, "vertical", 0x20},
        {kItem, "fixed", 0x1},
        {kItem, "hidden", 0x2},
        {kItem, "variant", 0x8},
        {kItem, "sizable", 0x10},
        {kItem, "floating", 0x20},
        {kColumns, "move", 0x1},
        {kColumns, "size", 0x2},
        {kColumns, "translate", 0x4},
        {kColumns, "sort", 0x8},
        {kColumns, "hideable", 0x10},
        {kColumnStyle, "text", 0x1},
        {kColumnStyle, "counter", 0x2},
        {kColumnStyle, "checkbox", 0x4},
        {kColumnStyle, "checkmark", 0x8},
        {kColumnStyle, "bitmap", 0x10},
        {kColumnStyle, "edit", 0x10000},
        {kColumnStyle, "doubleclick", 0x20000},
        {kColumnStyle, "checkmark bitmap", 0x8},
        {kColumnDisable, "move", 0x1},
        {kColumnDisable, "size", 0x2},
        {kColumnDisable, "translate", 0x4},
        {kColumnDisable, "sort", 0x8},
        {kColumnDisable, "hideable", 0x10},
        {kValueType, "bool", 101},
        {kValueType, "int", 102},
        {kValueType, "scroll", 103},
        {kValueType, "float", 0},
        {kValueScope, "global", 202},
        {kValueScope, "local", 201},
        {kValueScope, "Local", 0},
    };
    for (const Case& c : cases) {
        // No row expects -1, so a kind that the switch did not handle would fail the comparison.
        int32 value = -1;
        switch (c.kind) {
        case kSettings: {
            // A new element for each row, so no bits from an earlier row can add to the result.
            UICustomSettingsElement element;
            element.readAttributes(oneSkinAttribute("style", c.text));
            value = element.getStyle();
            break;
        }
        case kItem: {
            UICustomItemElement element;
            element.readAttributes(oneSkinAttribute("style", c.text));
            value = element.getStyle();
            break;
        }
        case kColumns: {
            UIColumnsElement element;
            element.readAttributes(oneSkinAttribute("style", c.text));
            value = element.getStyle();
            break;
        }
        case kColumnStyle: {
            UIColumnElement element;
            element.readAttributes(oneSkinAttribute("style", c.text));
            value = element.getStyle();
            break;
        }
        // The same class as in the case above, but read from "disable" and asked through
        // getDisabled. The two attributes have separate keywords, and "move" would mean nothing as
        // a style.
        case kColumnDisable: {
            UIColumnElement element;
            element.readAttributes(oneSkinAttribute("disable", c.text));
            value = element.getDisabled();
            break;
        }
        // The element starts with type 100, so the 0 expected for "float" shows that an unknown
        // keyword replaces the start value instead of keeping it.
        case kValueType: {
            UIValueDefineElement element;
            element.readAttributes(oneSkinAttribute("type", c.text));
            value = element.getType();
            break;
        }
        case kValueScope: {
            UIValueDefineElement element;
            element.readAttributes(oneSkinAttribute("scope", c.text));
            value = element.getScope();
            break;
        }
        }
        EXPECT_EQ(value, c.value) << c.kind << " " << c.text;
    }
}
