// Elements that keep their whole attribute list: controls, key command memos, view lists, tag
// list items and surfaces, read from tests/data/ui/skins/controls.xml, and their lookups.
#include "sequencer/ui/skin/uicontrolelements.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/xml/fxmlreader.h"
#include "sequencer/ui/skin/uiattributelist.h"
#include "tests/support/text.h"
#include "tests/support/ui/fixtureskin.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class ControlFixture : public ::testing::Test {
protected:
    FixtureSkin skin{"controls.xml"};
    void SetUp() override { ASSERT_TRUE(skin); }

    template <class Element> Element* find(const char8* name, int32 kind) const {
        UIElement* found = UIElement::findElement(&skin.getRoot(), name, kind, true);
        EXPECT_TRUE(found) << name;
        return static_cast<Element*>(found);
    }
    UIControlElement* control(const char8* name) const {
        return find<UIControlElement>(name, UIElement::kControl);
    }
    // The index-th child of the tag list of that name.
    UIItemElement* item(const char8* list, int32 index) const {
        UIElement* found = UIElement::findElement(&skin.getRoot(), list, UIElement::kTagList, true);
        EXPECT_TRUE(found) << list;
        return found ? static_cast<UIItemElement*>(found->getChild(index)) : nullptr;
    }
};

const UIKeyword kSizeWords[] = {{"wide", 1}, {"tall", 2}, {nullptr, 0}};
const UIKeyword kModeWords[] = {{"first", 1}, {"second", 2}, {nullptr, 0}};

} // namespace

TEST_F(ControlFixture, aControlReadsTheCommonViewAttributesAndKeepsTheWholeList) {
    const UIControlElement* meter = control("meter");
    ASSERT_TRUE(meter);
    EXPECT_EQ(meter->getSizeRect(), FRect(0, 0, 20, 100));
    EXPECT_EQ(text8(meter->getTitle()), "Meter");
    ASSERT_TRUE(meter->getKeptAttributes());
    EXPECT_EQ(meter->getKeptAttributes()->count(), 9) << "every attribute of the tag";
    EXPECT_STREQ(meter->getXmlAttribute("size"), "0,0,20,100") << "common attributes are kept as texts too";
    EXPECT_TRUE(meter->isValid());

    String text(u"stale");
    EXPECT_TRUE(meter->getClassName(text));
    EXPECT_EQ(text8(text), "LiveChannelMeter");
    EXPECT_TRUE(meter->getAttribute("title", text));
    EXPECT_EQ(text8(text), "Meter");
    EXPECT_FALSE(meter->getAttribute("empty", text));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_FALSE(meter->getAttribute("missing", text));
    EXPECT_STREQ(meter->getXmlAttribute("missing"), "");

    struct IntCase {
        const char8* name;
        bool found;
        int32 value;
    };
    const IntCase ints[] = {
        {"width", true, 12}, {"order", true, 1}, {"empty", false, -5}, {"missing", false, -5}};
    for (const IntCase& c : ints) {
        int32 value = -5;
        EXPECT_EQ(meter->getAttributeInt(c.name, value), c.found) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
    }

    int32 just = -5;
    EXPECT_TRUE(meter->getJustification(just));
    EXPECT_EQ(just, 0x12);
    just = -5;
    EXPECT_TRUE(control("plain")->getJustification(just));
    EXPECT_EQ(just, 0) << "center";
    just = -5;
    EXPECT_FALSE(control("push")->getJustification(just));
    EXPECT_EQ(just, -5);
}

TEST_F(ControlFixture, aControlIsValidWithAnyClassAttributeAndAMemoWithout) {
    const UIControlElement* plain = control("plain");
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->isValid()) << "an empty class counts";
    String text(u"stale");
    EXPECT_FALSE(plain->getClassName(text));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(UIElement::findElement(&skin.getRoot(), "noClass", UIElement::kControl, true), nullptr)
        << "a control without a class is dropped";
    UIControlElement noClass;
    noClass.readAttributes(oneSkinAttribute("name", "noClass"));
    EXPECT_FALSE(noClass.isValid());

    const auto* memo = find<UIKeyCommandMemoElement>("memo", UIElement::kKeyCommandMemo);
    ASSERT_TRUE(memo);
    EXPECT_TRUE(memo->isValid());
    EXPECT_STREQ(memo->getXmlAttribute("title"), "Keys");
    EXPECT_EQ(memo->getSizeRect(), FRect(0, 0, 50, 20));

    const auto* list = find<UIViewListElement>("list", UIElement::kViewList);
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->isValid());
    ASSERT_TRUE(list->getKeptAttributes());
    EXPECT_STREQ(list->getKeptAttributes()->getValue("rows"), "4");
    EXPECT_EQ(list->getSizeRect(), FRect(0, 0, 80, 60));
}

TEST_F(ControlFixture, styleLookupsReadTheStyleWithTheCallersTable) {
    const UIKeyword styleWords[] = {{"border", 0x1}, {"no-title", 0x2}, {"immediate", 0x80000}, {nullptr, 0}};
    struct Case {
        const char8* control;
        bool found;
        int32 flags;
        int32 enumeration;
        bool isDefault;
    };
    const Case cases[] = {
        {"meter", true, 0x80003, 0x1, false},
        // "defaults" holds "default" only as part of a longer word.
        {"plain", true, 0, 0, false},
        {"push", true, 0, 0, true},
        {"nostyle", false, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        const UIControlElement* element = control(c.control);
        ASSERT_TRUE(element);
        int32 flags = -5;
        int32 enumeration = -5;
        EXPECT_EQ(element->getStyleFlags(styleWords, flags), c.found);
        EXPECT_EQ(element->getStyleEnum(styleWords, enumeration), c.found);
        EXPECT_EQ(flags, c.flags);
        EXPECT_EQ(enumeration, c.enumeration);
        EXPECT_EQ(element->isDefaultButton(), c.isDefault);
    }
}

TEST_F(ControlFixture, textEditAndSwitchStylesUseTheTablesOfThoseViews) {
    struct Case {
        const char8* control;
        bool found;
        int32 text;
        int32 edit;
        int32 switchStyle;
    };
    const Case cases[] = {
        // border and no-title are text flags; immediate is an edit flag and a switch flag.
        {"meter", true, 0x3, 0x80003, 0x100},
        {"switcher", true, 0, 0, 0x409},
        {"push", true, 0, 0, 0x0},
        {"nostyle", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        const UIControlElement* element = control(c.control);
        ASSERT_TRUE(element);
        int32 text = -5;
        int32 edit = -5;
        int32 switchStyle = -5;
        EXPECT_EQ(element->getTextStyle(text), c.found);
        EXPECT_EQ(element->getEditStyle(edit), c.found);
        EXPECT_EQ(element->getSwitchStyle(switchStyle), c.found);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(edit, c.edit);
        EXPECT_EQ(switchStyle, c.switchStyle);
    }
}

TEST(UIControlElement, keepsAnExactCopyAndReplacesItWhenReadAgain) {
    UIAttributeList first;
    first.add(new FXmlAttribute("class", "A"));
    first.add(new FXmlAttribute("order", "1"));
    first.add(new FXmlAttribute("order", "2"));
    UIControlElement element;
    element.readAttributes(first);
    first.setValue("class", "changed afterwards");
    ASSERT_TRUE(element.getKeptAttributes());
    ASSERT_EQ(element.getKeptAttributes()->count(), 3) << "duplicates are kept";
    EXPECT_STREQ(element.getXmlAttribute("order"), "1") << "the first of a name counts";
    EXPECT_STREQ(element.getXmlAttribute("class"), "A") << "a copy, not the reader's list";

    UIAttributeList second;
    second.setValue("style", "default");
    element.readAttributes(second);
    EXPECT_EQ(element.getKeptAttributes()->count(), 1);
    EXPECT_FALSE(element.isValid()) << "the new list has no class";
    EXPECT_TRUE(element.isDefaultButton());
}

TEST(UIControlElement, answersWithoutAKeptListAndLeavesMostOutsAlone) {
    const UIControlElement element;
    EXPECT_FALSE(element.isValid());
    String text(u"stale");
    EXPECT_FALSE(element.getClassName(text));
    EXPECT_TRUE(text.isEmpty());
    text = u"stale";
    EXPECT_FALSE(element.getAttribute("class", text));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_STREQ(element.getXmlAttribute("class"), "");
    int32 out = -5;
    EXPECT_FALSE(element.getAttributeInt("width", out));
    EXPECT_FALSE(element.getJustification(out));
    EXPECT_FALSE(element.getStyleFlags(kSizeWords, out));
    EXPECT_FALSE(element.getStyleEnum(kSizeWords, out));
    EXPECT_FALSE(element.getTextStyle(out));
    EXPECT_EQ(out, -5);
    EXPECT_FALSE(element.getEditStyle(out));
    EXPECT_EQ(out, 0) << "the edit style is set to 0";
    out = -5;
    EXPECT_FALSE(element.getSwitchStyle(out));
    EXPECT_EQ(out, 0) << "the switch style is set to 0";
    out = -5;
    EXPECT_FALSE(element.isDefaultButton());

    const UIItemElement item;
    EXPECT_STREQ(item.getAttributeText("name"), "");
    double number = -1.5;
    EXPECT_FALSE(item.getAttributeInt("width", out));
    EXPECT_FALSE(item.getAttributeFloat("ratio", number));
    EXPECT_FALSE(item.getAttributeFlags("style", kSizeWords, out));
    EXPECT_FALSE(item.getAttributeEnum("style", kSizeWords, out));
    EXPECT_EQ(out, -5);
    EXPECT_EQ(number, -1.5);
}

TEST_F(ControlFixture, itemsAreNamedByTemplateWithoutANameAndKeepTheirAttributes) {
    struct Case {
        int32 index;
        const char8* name;
        const char8* title;
        const char8* data;
    };
    const Case cases[] = {
        {0, "mixer", "Mixer", "m"}, {1, "Mixer", "Raw Title", ""}, {2, "mixer", "Second Mixer", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const UIItemElement* element = item("pages", c.index);
        ASSERT_TRUE(element);
        EXPECT_EQ(element->getKind(), UIElement::kItem);
        EXPECT_EQ(text8(element->getName()), c.name);
        EXPECT_EQ(text8(element->getTitle()), c.title);
        EXPECT_EQ(text8(element->getData()), c.data);
    }
    const UIItemElement* first = item("pages", 0);
    EXPECT_STREQ(first->getAttributeText("kind"), "panel");
    EXPECT_STREQ(first->getAttributeText("missing"), "");
    int32 number = -5;
    EXPECT_TRUE(first->getAttributeInt("width", number));
    EXPECT_EQ(number, 12);
    int32 flags = -5;
    EXPECT_TRUE(first->getAttributeFlags("style", kSizeWords, flags));
    EXPECT_EQ(flags, 3);
    EXPECT_TRUE(first->getAttributeEnum("style", kSizeWords, flags));
    EXPECT_EQ(flags, 1) << "the first word of the table";
    EXPECT_TRUE(item("pages", 1)->getAttributeEnum("mode", kModeWords, flags));
    EXPECT_EQ(flags, 2);
    flags = -5;
    EXPECT_FALSE(item("pages", 1)->getAttributeFlags("count", kSizeWords, flags));
    EXPECT_EQ(flags, 0) << "an empty value gives 0";
    number = -5;
    EXPECT_FALSE(item("pages", 1)->getAttributeInt("count", number));
    EXPECT_EQ(number, -5);

    struct FloatCase {
        int32 index;
        const char8* name;
        bool found;
        double value;
    };
    // A decimal comma counts as a point.
    const FloatCase floats[] = {{0, "ratio", true, 2.5},
                                {2, "ratio", true, 1.5},
                                {2, "depth", false, -1.0},
                                {1, "count", false, -1.0}};
    for (const FloatCase& c : floats) {
        double value = -1.0;
        EXPECT_EQ(item("pages", c.index)->getAttributeFloat(c.name, value), c.found) << c.name;
        EXPECT_DOUBLE_EQ(value, c.value) << c.name;
    }
}

TEST_F(ControlFixture, aSurfaceIsAnItemWithAType) {
    // A surface goes to the resources, wherever it stood.
    const auto* deck = find<UISurfaceElement>("deck", UIElement::kSurface);
    ASSERT_TRUE(deck);
    EXPECT_EQ(deck->getKind(), UIElement::kSurface);
    EXPECT_TRUE(deck->isKindOf(UIElement::kItem));
    EXPECT_EQ(text8(deck->getName()), "deck");
    EXPECT_EQ(text8(deck->getTitle()), "Deck");
    EXPECT_EQ(text8(deck->getType()), "xtouch");

    const auto* loose = find<UISurfaceElement>("loose", UIElement::kSurface);
    ASSERT_TRUE(loose);
    EXPECT_EQ(text8(loose->getType()), "generic");
    EXPECT_EQ(text8(loose->getData()), "s");
    EXPECT_STREQ(loose->getAttributeText("template"), "Loose") << "a name wins over the template";
}
