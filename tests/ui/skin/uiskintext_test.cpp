/*
 * Checks how skin texts become titles and how views are found by name in a parsed skin. The title
 * and translation tests feed in 8-bit text and look at both content and character width. The
 * lookup test parses a small template and searches the resulting tree while conditions change.
 * skinLoaderOptions and the UIWizard instance are global, so the tests that change them put them
 * back or destroy them at the end.
 */
#include "sequencer/ui/skin/uiskintext.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/skin/uiattributelist.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uidescriptionreader.h"
#include "sequencer/ui/skin/uielement.h"
#include "sequencer/ui/skin/uiresourceelements.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <string>

TEST(SkinText, titlesComeFromTitleBeforeTitleNT) {
    struct Case {
        const char8* title;   // null: absent
        const char8* titleNT; // null: absent
        const char* expected;
        bool wide;
    };
    const Case cases[] = {
        {"Save", "Keep", "Save", true},
        {"", "Keep", "", true},
        {nullptr, "Keep \xE9", "Keep \xE9", false},
        {"Caf\xE9", nullptr, "Caf\xE9", true},
        {nullptr, nullptr, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        UIAttributeList attributes;
        attributes.setValue("name", "n");
        // Absent and empty are different inputs: an empty title still wins, so "" with "Keep"
        // gives "", while a null title leaves the attribute out and lets titleNT through.
        if (c.title) attributes.setValue("title", c.title);
        if (c.titleNT) attributes.setValue("titleNT", c.titleNT);
        // Starts with text so that the last case, which has neither attribute, proves that the
        // output is cleared and not left alone.
        String out("stale");
        readTitleAttribute(out, attributes);
        EXPECT_EQ(text8(out), c.expected);
        // The width is compared for non-empty results alone; the wide value in the rows that
        // expect "" is not used.
        if (!out.isEmpty()) {
            EXPECT_EQ(out.isWide(), c.wide) << "a translated title is 16-bit, titleNT stays 8-bit";
        }
    }
}

TEST(SkinText, translatesIntoSixteenBitTextWithOrWithoutTheTranslator) {
    const int32 saved = skinLoaderOptions;
    // Runs the same checks with the option bit set and cleared, leaving the other bits as they
    // were.
    for (int32 options : {saved | kSkinTranslateTexts, saved & ~kSkinTranslateTexts}) {
        skinLoaderOptions = options;
        SCOPED_TRACE(options);
        EXPECT_EQ(translateSkinText(nullptr), nullptr);
        const char16* text = translateSkinText("Caf\xE9 \x80");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::u16string(text), u"Caf\u00E9 \u20AC") << "the ANSI code page is Windows-1252";
        // An empty text must give an empty string and not null, which is reserved for null input.
        const char16* empty = translateSkinText("");
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(std::u16string(empty), u"");
    }
    skinLoaderOptions = saved;
}

TEST(SkinText, findsTheFirstViewOfANameDepthFirst) {
    const std::string text = "<template name=\"t\">"
                             "<view name=\"first\">"
                             "<property name=\"x\" value=\"1\"/>"
                             "<view name=\"middle\"><view name=\"x\" title=\"deep\"/></view>"
                             "</view>"
                             "<view name=\"x\" title=\"sibling\"/>"
                             "<variant condition=\"HIDDEN\"><view name=\"y\" title=\"hidden\"/></variant>"
                             "<view name=\"y\" title=\"shown\"/>"
                             "</template>";
    UIDescriptionReader reader(text.data(), static_cast<int32>(text.size()));
    ASSERT_TRUE(reader.parse(nullptr));
    // The caller holds the description from here on and releases it at the end; the elements below
    // are borrowed from it.
    UIDescription* description = reader.takeDescription(false);
    ASSERT_NE(description, nullptr);
    UIElement* t = description->getRoot().getTemplates()->getChild(0);
    ASSERT_NE(t, nullptr);

    UIWizard::setInstance(new UIWizard);
    // The search enters "first", passes over the property, and reaches the x inside "middle"
    // before it gets to the sibling x.
    UIElement* x = t->findViewByName("x");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->getKind(), UIElement::kView) << "the property of that name is no view";
    EXPECT_EQ(x->getParent()->getParent(), t->getChild(0)) << "two levels down in the first child wins";
    UIElement* y = t->findViewByName("y");
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->getParent(), t) << "a view inside a variant whose condition is false is not found";
    // The same tree now gives the other y, so the condition is evaluated during the search and not
    // fixed when the text is parsed.
    UIWizard::current()->addCondition("HIDDEN");
    EXPECT_EQ(t->findViewByName("y")->getParent()->getKind(), UIElement::kVariant);
    EXPECT_EQ(t->findViewByName("none"), nullptr);
    EXPECT_EQ(t->findViewByName("t"), nullptr) << "the element itself is not looked at";
    UIWizard::destroyInstance();
    description->release();
}
