/*
 * Checks a single column through its constructor, setName, clone, the class factory and
 * restoreAttributes. The first, second and last tests run a table of cases and build a fresh
 * column for each row, so no state passes from one row to the next. What ties them together is the
 * rule that kVerbatimTitle (0x10) decides whether getTitle returns the name itself or its
 * translation. Expected titles are therefore worked out per row instead of being written into the
 * tables.
 */
#include "sequencer/ui/values/columns/ucolumn.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/ui/localization/ftranslator.h"

#include <gtest/gtest.h>

namespace {

// Asks the translator instance for the expected text, so the tests hold whatever translations are
// loaded.
String translated(const char16* text) {
    return String(FTranslator::instance()->translate(text));
}

TEST(UColumnTest, constructionSetsWidthsFlagsAndTitles) {
    struct Case {
        int32 width;
        const char16* title;
        int32 minWidth;
        bool translate;
        const char16* tooltip;
        int32 expectedMinWidth;
        int32 expectedFlags;
    };
    // Passing translate as false adds 0x10 to the flags, so 0x3 becomes 0x13. A minimum of 0 is
    // kept as 0, even for a column 30 wide.
    const Case cases[] = {
        {80, u"Name", -1, true, u"The name", 80, 0x3},
        {80, u"Name", -1, false, u"The name", 80, 0x13},
        {120, u"Length", 40, true, nullptr, 40, 0x3},
        {50, u"", -1, true, u"", 50, 0x3},
        {30, nullptr, 0, false, nullptr, 0, 0x13},
        {60, u"Gain", -2, true, u"dB", -2, 0x3}, // only -1 stands for the width
    };
    for (const Case& c : cases) {
        UColumn column(c.width, c.title, c.minWidth, c.translate, c.tooltip);
        // A null title or tooltip must read back as an empty string, so null is turned into u""
        // before comparing.
        const String title(c.title ? c.title : u"");
        EXPECT_EQ(column.getWidth(), c.width);
        EXPECT_EQ(column.getMinWidth(), c.expectedMinWidth) << title.text8();
        EXPECT_EQ(column.getFlags(), c.expectedFlags) << title.text8();
        EXPECT_EQ(column.getName(), title);
        EXPECT_EQ(column.getTooltip(), String(c.tooltip ? c.tooltip : u""));
        // An empty name is expected to stay empty and is not looked up in the translator.
        const String shown = c.translate && !title.isEmpty() ? translated(title.text16()) : title;
        EXPECT_EQ(column.getTitle(), shown) << title.text8();
    }
}

TEST(UColumnTest, setNameTranslatesUnlessTheTitleIsVerbatim) {
    struct Case {
        bool translate;
        const char16* text;
    };
    const Case cases[] = {{true, u"Peak"}, {false, u"Peak"}, {true, u""}, {false, nullptr}, {true, nullptr}};
    for (const Case& c : cases) {
        // Starting from "Old" makes the null and empty rows prove that setName clears the previous
        // name instead of leaving it.
        UColumn column(80, u"Old", -1, c.translate, nullptr);
        column.setName(c.text);
        const String text(c.text ? c.text : u"");
        EXPECT_EQ(column.getName(), text);
        const String shown = c.translate && !text.isEmpty() ? translated(text.text16()) : text;
        EXPECT_EQ(column.getTitle(), shown) << text.text8() << (c.translate ? " translated" : " verbatim");
        // Renaming must leave the verbatim bit as the constructor set it, because the next setName
        // depends on it again.
        EXPECT_EQ(column.getFlags() & UColumn::kVerbatimTitle,
                  c.translate ? 0 : int32(UColumn::kVerbatimTitle));
    }
}

TEST(UColumnTest, copiesAndTheRegisteredCreatorGiveCompleteColumns) {
    UColumn column(90, u"Take", 45, false, u"The take");
    CmObject* cloned = column.clone();
    // The class check has to pass before the static_cast below, which verifies nothing itself.
    ASSERT_TRUE(cloned->isA("UColumn"));
    auto copy = static_cast<UColumn*>(cloned);
    EXPECT_EQ(copy->getWidth(), 90);
    EXPECT_EQ(copy->getMinWidth(), 45);
    EXPECT_EQ(copy->getName(), String(u"Take"));
    EXPECT_EQ(copy->getTitle(), String(u"Take"));
    EXPECT_EQ(copy->getTooltip(), String(u"The take"));
    EXPECT_EQ(copy->getFlags(), 0x13);
    // The clone carries a reference of its own that the test has to give back; the original lives
    // on the stack.
    copy->release();

    FUnknown* made = ClassFactory::instance()->createInstance("UColumn");
    ASSERT_NE(made, nullptr);
    // Both pointers refer to one object with one reference, so only made is released at the end.
    auto fresh = static_cast<UColumn*>(castToCmObject(made));
    ASSERT_NE(fresh, nullptr);
    ASSERT_TRUE(fresh->isA("UColumn"));
    EXPECT_EQ(fresh->getWidth(), 0);
    EXPECT_EQ(fresh->getMinWidth(), 0);
    // A column made by class name starts verbatim (0x13), unlike one constructed with translate
    // set to true.
    EXPECT_EQ(fresh->getFlags(), 0x13);
    EXPECT_TRUE(fresh->getName().isEmpty());
    EXPECT_EQ(fresh->getMetaClass()->getVersion(), 2);
    made->release();
}

// A stored column read from its attribute form: missing widths take their stored defaults, a
// missing id or flags word keeps what the column had, and a missing user tree empties it.
TEST(UColumnTest, theAttributeFormFillsInWhatIsMissing) {
    // The five switches choose which keys are written to the tree; the name is written in each
    // row.
    struct Case {
        const char* what;
        bool width, minWidth, number, flags, attributes;
        int32 expectedWidth, expectedMinWidth, expectedNumber, expectedFlags;
        bool expectedNote;
    };
    const Case cases[] = {
        {"all there", true, true, true, true, true, 70, 30, 4, 0x17, true},
        {"nothing there", false, false, false, false, false, 100, 50, 9, 0x3, false},
        {"no widths", false, false, true, true, false, 100, 50, 4, 0x17, false},
    };
    for (const Case& c : cases) {
        FAttributes stored;
        if (c.width) stored.setInt(UColumn::kWidthKey, 70);
        if (c.minWidth) stored.setInt(UColumn::kMinWidthKey, 30);
        if (c.number) stored.setInt(UColumn::kNumberKey, 4);
        if (c.flags) stored.setInt(UColumn::kFlagsKey, 0x17);
        stored.setString(UColumn::kNameKey, String(u"Take"));
        if (c.attributes) {
            // The test does not release user after handing it to the stored tree.
            auto* user = new FAttributes;
            user->setString("Note", u"kept");
            stored.setObject(UColumn::kAttributesKey, user, true);
        }
        // The starting values differ from both the stored ones and the defaults, so a result shows
        // its source: width 70 is stored, 100 is the default and 20 would be a leftover. In the
        // same way number 4 is stored and 9 is kept.
        UColumn column(20, u"Old", 10, true, nullptr);
        column.setNumber(9);
        // This earlier note must be gone after restoring from a tree without user attributes,
        // which shows that the old tree is emptied and not merged.
        column.getAttributes().setString("Note", u"before");
        column.restoreAttributes(stored);
        EXPECT_EQ(column.getWidth(), c.expectedWidth) << c.what;
        EXPECT_EQ(column.getMinWidth(), c.expectedMinWidth) << c.what;
        EXPECT_EQ(column.getNumber(), c.expectedNumber) << c.what;
        EXPECT_EQ(column.getFlags(), c.expectedFlags) << c.what;
        EXPECT_EQ(column.getName(), String(u"Take")) << c.what;
        EXPECT_EQ(column.getAttributes().contains("Note"), c.expectedNote) << c.what;
        // Flag 0x10 of the stored flags keeps the title verbatim; without it the name is translated.
        const String shown =
            (c.expectedFlags & UColumn::kVerbatimTitle) ? String(u"Take") : translated(u"Take");
        EXPECT_EQ(column.getTitle(), shown) << c.what;
    }
}

} // namespace
