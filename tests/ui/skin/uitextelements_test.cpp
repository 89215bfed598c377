/*
 * Checks how the text elements of a skin turn their XML attributes into style words,
 * justification, sizes, colours and links. Three tests build a SkinElementFixture over texts.xml,
 * look elements up by name or kind and compare what their getters return. The other three work
 * without that file: they create or read single elements by kind, and compare default
 * justification, keyword bits and popup rectangles. Style values are written as raw bits, so the
 * keyword table near the end is the key to the numbers used in the earlier tests.
 */
#include "sequencer/ui/skin/uitextelements.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/skin/uiattributelist.h"
#include "tests/support/ui/skinelements.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

// Two elements are checked getter by getter, one with many settings and one with the values a bare
// text reports. The rest of the family goes through a table that compares just style and
// justification.
TEST(UITextElements, readTheTextFamilyFromTheFixture) {
    const SkinElementFixture fixture("texts.xml", "texts");
    // A fixture that could not be read ends the test here, with its own error text, instead of
    // letting each lookup below fail without a cause.
    ASSERT_TRUE(fixture.isRead()) << fixture.getError();

    // The lookup needs both the name and the kind. It can give null, so an ASSERT has to come
    // before the first getter.
    const auto* full = fixture.find<UITextElement>("fullText", UIElement::kText);
    ASSERT_NE(full, nullptr);
    // These are the bits of "border", "led" and "allcaps" in the keyword table below, together
    // 0x40021.
    EXPECT_EQ(full->getStyle(), 0x1 | 0x20 | 0x40000);
    EXPECT_EQ(full->getJustification(), 0x2);
    EXPECT_EQ(full->getBgColor(), "black");
    EXPECT_EQ(full->getTitleColor(), "#FFFFFF");
    EXPECT_EQ(full->getDisplayWidth(), 40);
    EXPECT_EQ(full->getUnits(), "dB");
    EXPECT_EQ(full->getOffset(), FPoint(2, 3));
    EXPECT_EQ(full->getPopupTemplate(), "TextPopup");
    EXPECT_EQ(full->getControllerId(), "textController");
    const auto* plain = fixture.find<UITextElement>("plainText", UIElement::kText);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getStyle(), 0);
    EXPECT_EQ(plain->getJustification(), 0);
    // A text with no display width reports -1 and not 0. The other numbers of this element do rest
    // at 0.
    EXPECT_EQ(plain->getDisplayWidth(), -1);
    EXPECT_EQ(plain->getOffset(), FPoint());

    struct Case {
        const char8* name;
        // The kind belongs to the lookup and also decides what a bit means: 0x80000 is "immediate"
        // in an edit, "nodropdown" in an option menu and "decrement" in a toggle.
        int32 kind;
        // Wider than the style word because the sliderBox row sets bit 31. Its bits add up to
        // 0x82200000, which does not fit an int32, so the braced initializer would not compile
        // with that type.
        int64 style;
        int32 justification;
    };
    // Each member ORs its own words into the text style, after the text attributes.
    const Case cases[] = {
        {"centeredText", UIElement::kText, 0, 0},
        {"edit", UIElement::kEdit, 0x200 | 0x80000 | 0x100000, 0x1},
        {"valueBox", UIElement::kValueBox, 0x1080001, 0},
        {"sliderBox", UIElement::kValueBox, 0x2000000 | 0x200000 | 0x80000000, 0},
        {"rational", UIElement::kRationalBox, 0x8000, 0},
        {"menu", UIElement::kOptMenu, 0x80000 | 0x40000000, 1},
        {"centeredMenu", UIElement::kOptMenu, 0, 0},
        {"toggle", UIElement::kOptToggle, 0x80001, 0},
        {"bitmapText", UIElement::kBitmapText, 0x100001, 0},
    };
    for (const Case& c : cases) {
        // The whole family is read through the UITextElement base, so one loop can serve every
        // kind in the table.
        const auto* element = fixture.find<UITextElement>(c.name, c.kind);
        ASSERT_NE(element, nullptr) << c.name;
        // Both sides are cut to 32 unsigned bits before they are compared. With bit 31 set, a
        // signed 32-bit style would be negative while the table holds the positive 2183135232, and
        // the two would differ although their bits agree.
        EXPECT_EQ(static_cast<uint32>(element->getStyle()), static_cast<uint32>(c.style)) << c.name;
        // The two menus show that the default can be overridden: an option menu starts at 1, as
        // "menu" reports, yet "centeredMenu" ends at 0.
        EXPECT_EQ(element->getJustification(), c.justification) << c.name;
    }
    // The result is used without a null check because the last row of the table has already
    // asserted that this element exists. The font needs the derived type, hence the second lookup.
    EXPECT_EQ(fixture.find<UIBitmapTextElement>("bitmapText", UIElement::kBitmapText)->getBitmapFont(),
              "digits");
}

// Covers the elements outside the UITextElement family. Each has its own class and its own style
// bits, so a number here must be read with the keyword rows of its own kind.
TEST(UITextElements, readLabelsTextViewsAndEditorsFromTheFixture) {
    const SkinElementFixture fixture("texts.xml", "texts");
    ASSERT_TRUE(fixture.isRead()) << fixture.getError();

    struct LabelCase {
        const char8* name;
        int32 justification;
        int32 style;
    };
    // Style 0x2 is "autoheight" and 0x3 adds "autowidth". A label keeps its justification in a
    // separate word: plainLabel has style 0 and still reports justification 1.
    const LabelCase labels[] = {{"wrappedLabel", 0x40, 0x2}, {"middleLabel", 1, 0x3}, {"plainLabel", 1, 0}};
    for (const LabelCase& c : labels) {
        const auto* label = fixture.find<UILabelElement>(c.name, UIElement::kLabel);
        ASSERT_NE(label, nullptr) << c.name;
        EXPECT_EQ(label->getJustification(), c.justification) << c.name;
        EXPECT_EQ(label->getStyle(), c.style) << c.name;
    }

    // The low bits hold the justification and the keywords start at 0x1000. The 0x6002 of
    // fittedView is therefore "fit-string" 0x2000, "auto-size" 0x4000 and justification 2, and the
    // 1 of plainView is justification alone.
    struct ViewCase {
        const char8* name;
        int32 style;
        int32 maxWidth;
    };
    // The justification shares the style word.
    const ViewCase views[] = {{"editView", 0x1000, 300}, {"fittedView", 0x6002, -1}, {"plainView", 1, -1}};
    for (const ViewCase& c : views) {
        const auto* view = fixture.find<UITextViewElement>(c.name, UIElement::kTextView);
        ASSERT_NE(view, nullptr) << c.name;
        EXPECT_EQ(view->getStyle(), c.style) << c.name;
        EXPECT_EQ(view->getMaxWidth(), c.maxWidth) << c.name;
    }

    const auto* editor = fixture.find<UITextEditorElement>("editor", UIElement::kTextEditor);
    ASSERT_NE(editor, nullptr);
    // The bits of "wordwrap" and "sync-on-focus".
    EXPECT_EQ(editor->getStyle(), 0x2 | 0x8);
    EXPECT_EQ(editor->getBgColor(), "white");
    // A word missing from the keyword table adds no bit, but the element itself is still made. The
    // accepted spelling is part of the skin format, so a changed table entry would alter how
    // existing skins are read.
    const auto* misspelled = fixture.find<UIPathSelectorElement>("misspelled", UIElement::kPathSelector);
    ASSERT_NE(misspelled, nullptr);
    EXPECT_EQ(misspelled->getStyle(), 0) << "the keyword is spelled \"lable-top\"";
    const auto* selector = fixture.find<UIPathSelectorElement>("selector", UIElement::kPathSelector);
    ASSERT_NE(selector, nullptr);
    // "lable-top", "dirs-only" and "path-must-exists", together 0x25.
    EXPECT_EQ(selector->getStyle(), 0x1 | 0x20 | 0x4);
}

TEST(UITextElements, keepLinksAndGraphicsOnlyWithWhatTheyNeed) {
    const SkinElementFixture fixture("texts.xml", "texts");
    ASSERT_TRUE(fixture.isRead()) << fixture.getError();

    // The links are gathered by kind because one of them has no name, so a lookup by name could
    // not reach it.
    std::vector<UIElement*> anchors;
    UIElement::collectKind(anchors, fixture.getTemplate(), UIElement::kAnchor);
    // The count must be asserted, not just expected, since the code below indexes both entries.
    ASSERT_EQ(anchors.size(), 2u) << "a link without href and name is dropped";
    // The cast holds because collectKind was asked for anchors alone.
    const auto& link = static_cast<const UIAnchorElement&>(*anchors[0]);
    EXPECT_STREQ(link.getName().text8(), "link");
    EXPECT_EQ(link.getHref(), u"Open the manual");
    // An href is enough to keep a link; the name may stay empty.
    const auto& unnamed = static_cast<const UIAnchorElement&>(*anchors[1]);
    EXPECT_TRUE(unnamed.getName().isEmpty());
    EXPECT_EQ(unnamed.getHref(), u"Unnamed link");

    const auto* drawing = fixture.find<UIGraphicsElement>("drawing", UIElement::kGraphics);
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(drawing->getScript(), "drawMeter");
    // The expected result is null: a graphics element without a script is not kept, while the one
    // above is kept with its script name.
    EXPECT_EQ(fixture.find<UIElement>("drawingWithoutScript", UIElement::kUnknown), nullptr);
}

// Asks freshly created elements, before any attribute is read, so the numbers come from the class
// and not from a skin.
TEST(UITextElements, haveTheirDefaultJustification) {
    struct Case {
        int32 kind;
        int32 justification;
    };
    // The option menu is the one kind here that starts at 1. The toggle, though close to it,
    // starts at 0 like the others.
    const Case cases[] = {{UIElement::kText, 0},        {UIElement::kEdit, 0},    {UIElement::kValueBox, 0},
                          {UIElement::kRationalBox, 0}, {UIElement::kOptMenu, 1}, {UIElement::kOptToggle, 0},
                          {UIElement::kBitmapText, 0}};
    for (const Case& c : cases) {
        const ReadElement element(UISkinTags::create(c.kind));
        // The kind test is what permits the cast to UITextElement on the next line, and the null
        // test guards the dereference.
        ASSERT_TRUE(element && element->isKindOf(UIElement::kText)) << c.kind;
        EXPECT_EQ(static_cast<const UITextElement&>(*element).getDefaultJustification(), c.justification)
            << c.kind;
    }
}

TEST(UITextElements, readEveryKeywordOfTheirTables) {
    // Each reader fetches the style through the class that owns it. The text family shares the
    // UITextElement reader, while labels, text views, editors and path selectors each need their
    // own.
    const SkinElementField textStyle = skinStyleBits<UITextElement>;
    const SkinElementField labelStyle = skinStyleBits<UILabelElement>;
    const SkinElementField viewStyle = skinStyleBits<UITextViewElement>;
    const SkinElementField editorStyle = skinStyleBits<UITextEditorElement>;
    const SkinElementField selectorStyle = skinStyleBits<UIPathSelectorElement>;
    // A row gives the kind, the attribute, its text, the expected bits and the reader. A word
    // foreign to a kind gives 0, as "immediate" does for a plain text. Rotations do not add up:
    // "rotate-270 rotate-90" gives 0x80000 alone, not 0x280000. Text view rows carry an extra 1,
    // the justification in the same word, so "edit" is 0x1000 + 1.
    const SkinKeywordCase cases[] = {
        {UIElement::kText, "style", "border", 0x1, textStyle},
        {UIElement::kText, "style", "no-title", 0x2, textStyle},
        {UIElement::kText, "style", "title-right", 0x4, textStyle},
        {UIElement::kText, "style", "hide-inactive", 0x8, textStyle},
        {UIElement::kText, "style", "led", 0x20, textStyle},
        {UIElement::kText, "style", "fit-string", 0x80, textStyle},
        {UIElement::kText, "style", "size-display", 0x10, textStyle},
        {UIElement::kText, "style", "transparent", 0x200, textStyle},
        {UIElement::kText, "style", "showdefault", 0x400, textStyle},
        {UIElement::kText, "style", "double-click", 0x800, textStyle},
        {UIElement::kText, "style", "no-navigation", 0x100, textStyle},
        {UIElement::kText, "style", "nodraw", 0x2000, textStyle},
        {UIElement::kText, "style", "autotooltip", 0x1000, textStyle},
        {UIElement::kText, "style", "fit-path", 0x8000, textStyle},
        {UIElement::kText, "style", "right-click", 0x10000, textStyle},
        {UIElement::kText, "style", "autowidth", 0x20000, textStyle},
        {UIElement::kText, "style", "autotextcolor", 0x40, textStyle},
        {UIElement::kText, "style", "allcaps", 0x40000, textStyle},
        {UIElement::kText, "style", "immediate", 0, textStyle},
        {UIElement::kEdit, "style", "immediate", 0x80000, textStyle},
        {UIElement::kEdit, "style", "always-notify", 0x100000, textStyle},
        {UIElement::kEdit, "style", "no-focus-rightclick", 0x800000, textStyle},
        {UIElement::kValueBox, "style", "immediate", 0x80000, textStyle},
        {UIElement::kValueBox, "style", "no-updown", 0x1000000, textStyle},
        {UIElement::kValueBox, "style", "popup-slider", 0x2000000, textStyle},
        {UIElement::kValueBox, "style", "popup-verti-slider", 0x4000000, textStyle},
        {UIElement::kValueBox, "style", "horiz-valuebar", 0x10000000, textStyle},
        {UIElement::kValueBox, "style", "bilinear", 0x20000000, textStyle},
        {UIElement::kValueBox, "style", "no-slider", 0x8000000, textStyle},
        {UIElement::kValueBox, "style", "close-on-return-escape", 0x200000, textStyle},
        {UIElement::kValueBox, "style", "close-after-change", 0x40000000, textStyle},
        {UIElement::kValueBox, "style", "alt-popup-horiz-slider", 0x80000000, textStyle},
        {UIElement::kRationalBox, "style", "immediate no-updown", 0, textStyle},
        {UIElement::kOptMenu, "style", "transparent", 0x200, textStyle},
        {UIElement::kOptMenu, "style", "nodropdown", 0x80000, textStyle},
        {UIElement::kOptMenu, "style", "commandmenu", 0x100000, textStyle},
        {UIElement::kOptMenu, "style", "testselectable", 0x200000, textStyle},
        {UIElement::kOptMenu, "style", "menubreak", 0x400000, textStyle},
        {UIElement::kOptMenu, "style", "popupselect", 0x800000, textStyle},
        {UIElement::kOptMenu, "style", "popuptree", 0x40000000, textStyle},
        {UIElement::kOptMenu, "style", "rollover", 0x1000000, textStyle},
        {UIElement::kOptMenu, "style", "invisible", 0x2000000, textStyle},
        {UIElement::kOptMenu, "style", "hidefirst", 0x4000000, textStyle},
        {UIElement::kOptMenu, "style", "alwaysnotify", 0x8000000, textStyle},
        {UIElement::kOptMenu, "style", "usemousecoords", 0x10000000, textStyle},
        {UIElement::kOptMenu, "style", "nowheel", 0x20000000, textStyle},
        {UIElement::kOptToggle, "style", "decrement", 0x80000, textStyle},
        {UIElement::kBitmapText, "style", "rotate-90", 0x80000, textStyle},
        {UIElement::kBitmapText, "style", "rotate-180", 0x100000, textStyle},
        {UIElement::kBitmapText, "style", "rotate-270", 0x200000, textStyle},
        {UIElement::kBitmapText, "style", "rotate-360", 0x400000, textStyle},
        {UIElement::kBitmapText, "style", "rotate-270 rotate-90", 0x80000, textStyle},
        {UIElement::kLabel, "style", "autowidth", 0x1, labelStyle},
        {UIElement::kLabel, "style", "autoheight", 0x2, labelStyle},
        {UIElement::kTextView, "style", "edit", 0x1001, viewStyle},
        {UIElement::kTextView, "style", "fit-string", 0x2001, viewStyle},
        {UIElement::kTextView, "style", "auto-size", 0x4001, viewStyle},
        {UIElement::kTextEditor, "style", "border", 0x1, editorStyle},
        {UIElement::kTextEditor, "style", "wordwrap", 0x2, editorStyle},
        {UIElement::kTextEditor, "style", "sync-on-detach", 0x4, editorStyle},
        {UIElement::kTextEditor, "style", "sync-on-focus", 0x8, editorStyle},
        {UIElement::kPathSelector, "style", "lable-top", 0x1, selectorStyle},
        {UIElement::kPathSelector, "style", "allow-open-packages", 0x8, selectorStyle},
        {UIElement::kPathSelector, "style", "hide-inactive", 0x2, selectorStyle},
        {UIElement::kPathSelector, "style", "path-must-exists", 0x4, selectorStyle},
        {UIElement::kPathSelector, "style", "files-only", 0x10, selectorStyle},
        {UIElement::kPathSelector, "style", "dirs-only", 0x20, selectorStyle},
    };
    expectSkinKeywords(cases);
}

// The attribute is written as left, top, width and height but stored as edges: "10,20,30,40"
// becomes right 10 + 30 = 40 and bottom 20 + 40 = 60.
TEST(UITextElements, readThePopupSizeOfOptionMenusAsARectangle) {
    struct Case {
        const char8* text;
        FRect popupRect;
    };
    // Text that is absent, has fewer than four parts or holds an expression gives the empty
    // rectangle as a whole; no part of it is kept.
    const Case cases[] = {
        {nullptr, FRect()},
        {"10,20,30,40", FRect(10, 20, 40, 60)},
        {"0,0,120,*", FRect(0, 0, 120, INT_MAX)},
        // A star past the origin stays the largest edge instead of running over.
        {"10,10,*,*", FRect(10, 10, INT_MAX, INT_MAX)},
        {"0,0,def.w,100", FRect()}, // a size expression is not read here
        {"0,0,120", FRect()},
    };
    for (const Case& c : cases) {
        UIAttributeList attributes;
        // A null text leaves the attribute out altogether. The list is new for each case, so no
        // earlier value can remain in it.
        if (c.text) attributes.setValue("popup-size", c.text);
        const ReadElement menu = readElement(UIElement::kOptMenu, attributes);
        EXPECT_EQ(static_cast<const UIOptMenuElement&>(*menu).getPopupRect(), c.popupRect)
            << (c.text ? c.text : "(absent)");
    }
}
