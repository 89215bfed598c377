// View elements: the common view attributes, the template attributes and the queries of
// geometry, fonts and properties, read from tests/data/ui/skins/views.xml.
#include "sequencer/ui/skin/uiviewelement.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/skin/uiattributelist.h"
#include "sequencer/ui/skin/uischemeelement.h"
#include "tests/support/text.h"
#include "tests/support/ui/fixtureskin.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

namespace {

// The fixture holds its own FixtureSkin, and googletest builds a new fixture object for each test,
// so a test may call prepare() on the tree without changing what the next test reads.
class ViewFixture : public ::testing::Test {
protected:
    FixtureSkin skin{"views.xml"};
    // A fatal failure in SetUp keeps the test body from running, so the tests use skin.getRoot()
    // without checking the skin again.
    void SetUp() override { ASSERT_TRUE(skin); }

    // The kind argument limits the search to view elements, which is what makes the downcast
    // valid. ASSERT_TRUE needs a function returning void, so a missing name is reported with
    // EXPECT_TRUE and null is returned. Tests that assert on the pointer first stop there instead
    // of crashing.
    UIViewElement* view(const char8* name) const {
        UIElement* found = UIElement::findElement(&skin.getRoot(), name, UIElement::kView, true);
        EXPECT_TRUE(found) << name;
        return static_cast<UIViewElement*>(found);
    }
    // Works like view(), but asks for kTemplate, so a view with the same name is not taken for a
    // template and cast to the wrong type.
    UITemplateElement* templateNamed(const char8* name) const {
        UIElement* found = UIElement::findElement(&skin.getRoot(), name, UIElement::kTemplate, true);
        EXPECT_TRUE(found) << name;
        return static_cast<UITemplateElement*>(found);
    }
};

} // namespace

// Checks the state after reading and before prepare(). A size made of four plain numbers or "*"
// goes straight into the rectangle and leaves the size text empty. Anything else stays as text,
// and the rectangle stays 0,0,0,0 until preparingEvaluatesSizeExpressions has it evaluated.
TEST_F(ViewFixture, readsTheCommonViewAttributes) {
    struct Case {
        const char8* name;
        int32 left, top, width, height;
        const char8* sizeText;
        // Edge flags joined by OR: left 0x100, top 0x200, right 0x400, bottom 0x800. The "sized"
        // view expects 0x500, which is left and right, and "starred" expects 0xF00, which is all
        // four.
        uint32 attach;
        const char8* title;
        bool titleTranslatable;
        const char8* tip;
        const char8* tipExId;
        const char8* command;
        const char8* cursor;
        bool focusOff;
        bool noRemote;
    };
    const Case cases[] = {
        {"sized", 10, 20, 300, 40, "", 0x500, "Hello", true, "Tip text", "tip.x", "Edit|Copy", "hand", false,
         true},
        // "*" is the largest size; "all" is every edge; "no" switches the focus off.
        {"starred", 10, 20, INT_MAX, 40, "", 0xF00, "", true, "", "", "", "", true, false},
        // Three numbers are an expression; "All" is no keyword (case counts); "none" holds "no".
        {"threeNumbers", 0, 0, 0, 0, "0,0,100", 0, "", true, "", "", "", "", true, false},
        // A letter makes an expression; the hyphen joins "left-top" into one word.
        {"lettered", 0, 0, 0, 0, "0,0,def.w,20", 0, "", true, "", "", "", "", false, false},
        {"rected", 5, 5, 100, 20, "", 0, "Plain title", false, "", "", "", "", false, false},
        // "title" wins, but a "titleNT" still makes the title untranslatable.
        {"bothTitles", 0, 0, 0, 0, "", 0, "Translated", false, "", "", "", "", false, false},
        {"sizeWins", 1, 2, 3, 4, "", 0, "", true, "", "", "", "", false, false},
        {"bare", 0, 0, 0, 0, "", 0, "", true, "", "", "", "", false, false},
        {"emptyTitle", 0, 0, 0, 0, "", 0, "", true, "", "", "", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UIViewElement* element = view(c.name);
        ASSERT_TRUE(element);
        EXPECT_EQ(element->getLeft(), c.left);
        EXPECT_EQ(element->getTop(), c.top);
        EXPECT_EQ(element->getWidth(), c.width);
        EXPECT_EQ(element->getHeight(), c.height);
        EXPECT_EQ(text8(element->getSizeText()), c.sizeText);
        EXPECT_EQ(element->getAttach(), c.attach);
        EXPECT_EQ(text8(element->getTitle()), c.title);
        EXPECT_EQ(element->isTitleTranslatable(), c.titleTranslatable);
        EXPECT_EQ(text8(element->getTip()), c.tip);
        EXPECT_EQ(text8(element->getTipExId()), c.tipExId);
        EXPECT_EQ(text8(element->getCommand()), c.command);
        EXPECT_EQ(text8(element->getCursor()), c.cursor);
        EXPECT_EQ(element->isFocusOff(), c.focusOff);
        EXPECT_EQ(element->isNoRemote(), c.noRemote);
    }
    // The attribute gives left, top, width and height, while FRect holds edges: 10 + 300 = 310 is
    // the right edge and 20 + 40 = 60 the bottom.
    EXPECT_EQ(view("sized")->getSizeRect(), FRect(10, 20, 310, 60));
    EXPECT_EQ(text8(view("sized")->getData()), "d");
    EXPECT_TRUE(view("sized")->getTip().isWide()) << "a translated tip is 16-bit text";
}

// prepare() on the root reaches the views below it and turns pending size texts into rectangles.
// "sized" has no pending text and must come through unchanged.
TEST_F(ViewFixture, preparingEvaluatesSizeExpressions) {
    skin.getRoot().prepare();
    struct Case {
        const char8* name;
        FRect size;
    };
    // A missing fourth part counts 0.
    const Case cases[] = {{"threeNumbers", {0, 0, 100, 0}}, {"sized", {10, 20, 310, 60}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(view(c.name)->getSizeRect(), c.size);
        // The text is emptied once it has been evaluated, so a non-empty size text marks a size
        // that is still to be worked out.
        EXPECT_TRUE(view(c.name)->getSizeText().isEmpty());
    }
}

// Pins how a second read of "focus" acts on flags that are already set. A value holding "noRemote"
// sets that flag and clears focus-off, although it also holds "no". Any other value holding "no",
// such as "none", does the reverse. With neither, or with no attribute, focus-off is cleared and
// noRemote keeps its value. Case counts, so "NO" holds neither word.
TEST(UIViewElement, focusWordsAreSubstringsAndLeaveTheOtherFlagAlone) {
    struct Case {
        const char8* before; // read first, to set one of the flags
        const char8* focus;  // null: absent
        bool focusOff;
        bool noRemote;
    };
    const Case cases[] = {
        {"no", "noRemote", false, true},    {"noRemote", "no", true, false},
        {"noRemote", "none", true, false},  {"no", "yes", false, false},
        {"noRemote", "yes", false, true},   {"no", nullptr, false, false},
        {"noRemote", nullptr, false, true}, {"noRemote", "NO", false, true},
        {"no", "xnoRemotex", false, true},
    };
    for (const Case& c : cases) {
        const std::string label = std::string(c.before) + " then " + (c.focus ? c.focus : "(absent)");
        // Both reads go to the same element, because the point is what the second one leaves of
        // the first one's flags. A new element for the second read would hide that.
        UIViewElement element;
        element.readAttributes(oneSkinAttribute("focus", c.before));
        UIAttributeList list;
        // For the absent case the list stays empty, which is not the same as setting "focus" to an
        // empty text.
        if (c.focus) list.setValue("focus", c.focus);
        element.readAttributes(list);
        EXPECT_EQ(element.isFocusOff(), c.focusOff) << label;
        EXPECT_EQ(element.isNoRemote(), c.noRemote) << label;
    }
}

// Width and height are derived from the edges: 40 - 10 = 30 and 25 - 5 = 20. A word that is
// unknown, wrongly cased, empty or null gives 0, so a caller can't tell it from a component that
// really is 0.
TEST(UIViewElement, answersItsSizeComponentsByExactWord) {
    UIViewElement element;
    element.setSizeRect(FRect(10, 5, 40, 25));
    struct Case {
        const char8* word;
        int32 value;
    };
    const Case cases[] = {{"left", 10},   {"top", 5},    {"right", 40}, {"bottom", 25}, {"width", 30},
                          {"height", 20}, {"middle", 0}, {"Right", 0},  {"", 0},        {nullptr, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(element.getSizeComponent(c.word), c.value) << (c.word ? c.word : "(null)");
    EXPECT_EQ(element.getLeft(), 10);
    EXPECT_EQ(element.getTop(), 5);
    EXPECT_EQ(element.getWidth(), 30);
    EXPECT_EQ(element.getHeight(), 20);
}

// The fallback is used when no word is recognised, not when the result is 0: "center" with
// fallback 1 gives 0, while "centered" is no keyword and gives 1. Recognised words are joined by
// OR, so "right|top" is 0x2 | 0x10 = 0x12 and "left wordwrap" is 0x1 | 0x40 = 0x41.
TEST(UIViewElement, parsesJustificationWordsWithTheKindsDefault) {
    struct Case {
        const char8* text;
        int32 fallback;
        int32 expected;
    };
    const Case cases[] = {
        {nullptr, 1, 1},         {"center", 1, 0},           {"centered", 1, 1}, {"right|top", 0, 0x12},
        {"left", 0, 0x1},        {"right", 0, 0x2},          {"top", 0, 0x10},   {"bottom", 0, 0x20},
        {"wordwrap", 0, 0x40},   {"left wordwrap", 1, 0x41}, {"Center", 7, 7},   {"", 3, 3},
        {"center left", 1, 0x1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseJustification(c.text, c.fallback), c.expected) << (c.text ? c.text : "(null)");
}

// Edge words are matched whole and add up: "left right" is 0x100 | 0x400 = 0x500. "all" gives way
// to a single edge named beside it, so "all left" is 0x100 and not 0xF00. "left-top" counts as one
// unknown word and yields 0.
TEST(UIViewElement, readsEveryAttachWord) {
    struct Case {
        const char8* text;
        uint32 attach;
    };
    const Case cases[] = {{"left", 0x100},       {"top", 0x200},  {"right", 0x400},
                          {"bottom", 0x800},     {"all", 0xF00},  {"all left", 0x100},
                          {"left right", 0x500}, {"left-top", 0}, {"All", 0}};
    for (const Case& c : cases) {
        UIViewElement element;
        element.readAttributes(oneSkinAttribute("attach", c.text));
        EXPECT_EQ(element.getAttach(), c.attach) << c.text;
    }
    // Starts with 0x300, left and top, so that flags reset to 0 by the empty attribute list would
    // show.
    UIViewElement kept("View", "v", FRect(), 0x300);
    kept.readAttributes(UIAttributeList());
    EXPECT_EQ(kept.getAttach(), 0x300u) << "an absent attach leaves the flags alone";
}

// Reads the templates of the file twice, before and after preparing the tree. The style columns
// are sums of the keywords tested further down: for "Window", 0x800F1 is the "dialogstyle" preset
// 0x800F0 plus "sizable" 0x1, and the buttons 0x81 are "ok" 0x1 plus "cancel-is-default" 0x80.
TEST_F(ViewFixture, readsTemplateAttributesAndPreparesTheSizeLimits) {
    struct Case {
        const char8* name;
        uint32 windowStyle;
        // Holds just the bits that came from a preset word. "Flags" has window style 0x41 from
        // single words and therefore a preset of 0, and "Panel" adds 0x10000 to its preset 0xD0
        // without changing the preset.
        uint32 preset;
        uint32 buttons;
        uint32 backgroundStyle;
        uint32 viewStyle;
        // The limits before and after preparing: minimum width, minimum height, maximum width,
        // maximum height.
        int32 read[4];
        // Preparing replaces a minimum of -1 by the template's own size, so "Window" goes from
        // -1,-1 to 400,300. In "Expression", width stands for the template's own width: 320 * 2 =
        // 640. A text that can't be evaluated, as in "Broken", leaves the limits at 0.
        int32 prepared[4];
        const char8* limitText;
    };
    const Case cases[] = {
        {"Window", 0x800F1, 0x800F0, 0x81, 0x10028, 0x3, {-1, -1, 800, 600}, {400, 300, 800, 600}, ""},
        {"Limited", 0xFD, 0xFD, 0, 0, 0, {200, 100, INT_MAX, INT_MAX}, {200, 100, INT_MAX, INT_MAX}, ""},
        {"Panel", 0x100D0, 0xD0, 0x80, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, ""},
        {"Flags", 0x41, 0, 0, 0x7, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, ""},
        {"Expression", 0, 0, 0, 0, 0, {0, 0, 0, 0}, {320, 200, 640, 600}, "-1,-1,width*2,600"},
        {"Broken", 0, 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, "a,b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UITemplateElement* element = templateNamed(c.name);
        ASSERT_TRUE(element);
        EXPECT_EQ(element->getWindowStyle(), c.windowStyle);
        EXPECT_EQ(element->getWindowStylePreset(), c.preset);
        EXPECT_EQ(element->getButtons(), c.buttons);
        EXPECT_EQ(element->getBackgroundStyle(), c.backgroundStyle);
        EXPECT_EQ(element->getViewStyle(), c.viewStyle);
        EXPECT_EQ(element->getMinWidth(), c.read[0]);
        EXPECT_EQ(element->getMinHeight(), c.read[1]);
        EXPECT_EQ(element->getMaxWidth(), c.read[2]);
        EXPECT_EQ(element->getMaxHeight(), c.read[3]);
        // Limits given as plain numbers leave no text behind. A non-empty text means the four
        // limits above are still 0 and wait for preparing.
        EXPECT_EQ(text8(element->getSizeLimitText()), c.limitText);
    }
    const UITemplateElement* window = templateNamed("Window");
    EXPECT_EQ(text8(window->getBackground()), "back");
    EXPECT_EQ(text8(window->getWallpaper()), "paper");
    EXPECT_EQ(text8(window->getScheme()), "dark");
    EXPECT_EQ(text8(window->getHelp()), "help.window");
    EXPECT_EQ(window->getSizeRect(), FRect(0, 0, 400, 300)) << "the common view attributes are read too";

    // This has to come after the first loop, since preparing overwrites the limits that loop
    // compares with the read column.
    skin.getRoot().prepare();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UITemplateElement* element = templateNamed(c.name);
        EXPECT_EQ(element->getMinWidth(), c.prepared[0]);
        EXPECT_EQ(element->getMinHeight(), c.prepared[1]);
        EXPECT_EQ(element->getMaxWidth(), c.prepared[2]);
        EXPECT_EQ(element->getMaxHeight(), c.prepared[3]);
    }
}

// Several keywords are unions of others. "windowstyle" 0xFD is sizable, maximize, minimize,
// closebutton, menu, title and frame together, and "closewindow" 0x60000 is both close-on words.
// Keywords match as whole words: "ok cancel-is-default" gives 0x81 and not 0x83, because the
// "cancel" inside the hyphenated word doesn't count.
TEST(UITemplateElement, readsEveryKeywordOfItsTables) {
    // The order is a contract: a Field value indexes both attributeOf and values below, so a new
    // entry needs its place in all three. kStyle and kPreset both feed the "style" attribute but
    // check different getters.
    enum Field { kButtons, kStyle, kPreset, kBackground, kView };
    struct Case {
        Field field;
        const char8* word;
        uint32 value;
    };
    const Case cases[] = {
        {kButtons, "ok", 0x1},
        {kButtons, "cancel", 0x2},
        {kButtons, "cancel-is-default", 0x80},
        {kButtons, "ok cancel-is-default", 0x81},
        {kPreset, "windowstyle", 0xFD},
        {kPreset, "panelstyle", 0xD0},
        {kPreset, "dialogstyle", 0x800F0},
        {kPreset, "skinstyle", 0x8200},
        {kPreset, "panelstyle windowstyle", 0xFD},
        {kStyle, "windowstyle", 0xFD},
        {kStyle, "panelstyle", 0xD0},
        {kStyle, "dialogstyle", 0x800F0},
        {kStyle, "skinstyle", 0x8200},
        {kStyle, "sizable", 0x1},
        {kStyle, "maximize", 0x4},
        {kStyle, "minimize", 0x8},
        {kStyle, "closebutton", 0x10},
        {kStyle, "title", 0x40},
        {kStyle, "frame", 0x80},
        {kStyle, "sizegrip", 0x800},
        {kStyle, "menu", 0x20},
        {kStyle, "noerase", 0x200},
        {kStyle, "focusnavigation", 0x400},
        {kStyle, "remembersize", 0x1000},
        {kStyle, "rememberpos", 0x2000},
        {kStyle, "rememberviews", 0x4000},
        {kStyle, "clientmovable", 0x8000},
        {kStyle, "closewindow", 0x60000},
        {kStyle, "close-on-enter", 0x20000},
        {kStyle, "close-on-escape", 0x40000},
        {kStyle, "transparent", 0x8000000},
        {kStyle, "customlook", 0x10000000},
        {kStyle, "noactivate", 0x10000},
        {kBackground, "scale", 0x1},
        {kBackground, "hrepeat", 0x2},
        {kBackground, "vrepeat", 0x4},
        {kBackground, "hrepeatmargin", 0x8},
        {kBackground, "vrepeatmargin", 0x10},
        {kBackground, "animate", 0x28},
        {kBackground, "tiledmargin", 0x80},
        {kBackground, "tiledborder", 0x100},
        {kBackground, "hcachescale", 0x200},
        {kBackground, "vcachescale", 0x400},
        {kBackground, "keepaspect", 0x10000},
        {kView, "focusController", 0x1},
        {kView, "strippable", 0x2},
        {kView, "alwaysResizeToContent", 0x4},
        {kView, "focuscontroller", 0},
    };
    const char8* attributeOf[] = {"buttons", "style", "style", "background-style", "view-style"};
    for (const Case& c : cases) {
        // A new element for each keyword keeps bits of the previous one out of the result.
        UITemplateElement element;
        element.readAttributes(oneSkinAttribute(attributeOf[c.field], c.word));
        const uint32 values[] = {element.getButtons(), element.getWindowStyle(),
                                 element.getWindowStylePreset(), element.getBackgroundStyle(),
                                 element.getViewStyle()};
        EXPECT_EQ(values[c.field], c.value) << attributeOf[c.field] << " " << c.word;
    }
}

// Shows that the limits can be resolved on a lone template without a skin around it. The -1 pair
// takes the 400 and 300 from "size", and the positive maximums pass through unchanged.
TEST(UITemplateElement, aMinimumOfMinusOneBecomesTheTemplatesOwnSize) {
    UITemplateElement element;
    UIAttributeList list;
    list.setValue("size", "0,0,400,300");
    list.setValue("sizelimit", "-1,-1,800,600");
    element.readAttributes(list);
    element.prepare();
    EXPECT_EQ(element.getMinWidth(), 400);
    EXPECT_EQ(element.getMinHeight(), 300);
    EXPECT_EQ(element.getMaxWidth(), 800);
    EXPECT_EQ(element.getMaxHeight(), 600);
    EXPECT_EQ(element.getTemplate(), &element);
}

// Two ways of indexing meet here. With a name, the index counts only properties of that name;
// without one it counts them all. So "width" with index 1 and the overall index 2 are the same
// property, "12px". Names are case-sensitive, and an index below 0 or past the end gives null.
TEST_F(ViewFixture, findsPropertiesByNameAndIndexAmongThoseOfTheName) {
    const UIViewElement* element = view("withProperties");
    ASSERT_TRUE(element);
    EXPECT_EQ(element->countProperties(), 10);
    EXPECT_EQ(element->countProperties("width"), 2);
    EXPECT_EQ(element->countProperties("Width"), 0);
    EXPECT_EQ(element->countProperties("missing"), 0);

    ASSERT_TRUE(element->findPropertyValue("width", 1));
    EXPECT_EQ(text8(*element->findPropertyValue("width", 1)), "12px")
        << "the second named width, not the second property";
    EXPECT_EQ(element->findPropertyValue("width", 2), nullptr);
    EXPECT_EQ(element->findPropertyValue("width", -1), nullptr);
    EXPECT_EQ(text8(*element->getPropertyName(2)), "width");
    EXPECT_EQ(text8(*element->getPropertyValueAt(2)), "12px");
    EXPECT_EQ(element->getPropertyName(10), nullptr);
    EXPECT_EQ(element->getPropertyValueAt(-1), nullptr);
    const UIPropertyElement* second = element->getPropertyAt(2);
    ASSERT_TRUE(second);
    EXPECT_EQ(text8(second->getTitle()), "Second");
    EXPECT_EQ(text8(second->getExtra()), "x");
    EXPECT_EQ(text8(second->getCondition()), "c");
    EXPECT_EQ(second->getStyle(), UIPropertyElement::kEmbedded);
    EXPECT_EQ(element->getPropertyAt(0)->getStyle(), 0);

    struct IntCase {
        const char8* name;
        int32 index;
        int32 value;
    };
    // The default of -1 appears only when the property or the index is missing. A property that
    // exists but holds no number gives 0, as "text" and "empty" do, and "12px" gives its leading
    // 12.
    const IntCase ints[] = {{"width", 0, 10}, {"width", 1, 12},   {"text", 0, 0},   {"negative", 0, -7},
                            {"empty", 0, 0},  {"missing", 0, -1}, {"width", 2, -1}, {"ten", 0, 10}};
    for (const IntCase& c : ints)
        EXPECT_EQ(element->getPropertyInt(c.name, -1, c.index), c.value) << c.name << " " << c.index;

    struct BoolCase {
        const char8* name;
        bool fallback;
        bool value;
    };
    // As with the integers, the fallback is for missing properties. "text" and "empty" exist, so
    // they answer false even with a fallback of true, while a non-zero number such as that of
    // "ten" is true.
    const BoolCase bools[] = {{"flag", false, true}, {"upper", false, true},  {"ten", false, true},
                              {"zero", true, false}, {"no", true, false},     {"empty", true, false},
                              {"text", true, false}, {"missing", true, true}, {"missing", false, false}};
    for (const BoolCase& c : bools)
        EXPECT_EQ(element->getPropertyBool(c.name, c.fallback), c.value)
            << c.name << " default " << c.fallback;
}

// A view with a size of its own answers that and doesn't look below. An empty one answers the
// smallest rectangle around the views beneath it.
TEST_F(ViewFixture, boundsComeFromTheOwnSizeElseFromTheViewsBelow) {
    // The same variable is passed to the calls in turn, which also shows that the result is
    // overwritten and not joined to what was there: "bare" gives an empty rectangle right after
    // "Bounds" gave 100 by 40.
    FRect bounds;
    view("sized")->getBoundsWithChildren(bounds);
    EXPECT_EQ(bounds, FRect(10, 20, 310, 60));
    // The second view stands inside a "for" element, which is looked through.
    templateNamed("Bounds")->getBoundsWithChildren(bounds);
    EXPECT_EQ(bounds, FRect(0, 0, 100, 40));
    view("bare")->getBoundsWithChildren(bounds);
    EXPECT_EQ(bounds, FRect()) << "no views below: the empty own rectangle";

    // Neither outer nor middle has a size, so the search goes down two levels to "a". Joining
    // 5,5,10,10 with -5,0,0,30 takes the smallest left and top and the largest right and bottom:
    // -5,0,10,30.
    UIViewElement outer;
    UIViewElement* middle = outer.addView(new UIViewElement);
    middle->addView(new UIViewElement("View", "a", FRect(5, 5, 10, 10)));
    outer.addView(new UIViewElement("View", "b", FRect(-5, 0, 0, 30)));
    outer.getBoundsWithChildren(bounds);
    EXPECT_EQ(bounds, FRect(-5, 0, 10, 30)) << "an empty child answers the bounds of its own views";
}

// The tree is outer font, view, inner font, between, nested. The search goes upward through the
// parents, so view gets size 14 from outer although a font element hangs below it, and nested
// passes between to reach inner with size 9.
TEST(UIViewElement, takesTheFontOfTheNearestEnclosingFontElement) {
    UIFontElement outer(u"outer");
    outer.setFace(u"Helvetica");
    outer.setSize(14);
    auto* view = new UIViewElement;
    outer.addChild(view);
    auto* inner = new UIFontElement(u"inner");
    inner->setFace(u"Courier");
    inner->setSize(9);
    view->addChild(inner);
    auto* nested = new UIViewElement;
    auto* between = new UIViewElement;
    inner->addChild(between);
    between->addChild(nested);

    UFont font(u"Kept", 30, 0, 0, 1.0f);
    ASSERT_TRUE(view->getFont(font));
    EXPECT_EQ(font.getSize(), 14);
    ASSERT_TRUE(nested->getFont(font));
    EXPECT_EQ(font.getSize(), 9) << "the nearest font element counts";

    UIViewElement alone;
    // Filled with a size of 30 beforehand, so that a failed lookup can be seen to leave the
    // caller's font untouched.
    UFont kept(u"Kept", 30, 0, 0, 1.0f);
    EXPECT_FALSE(alone.getFont(kept));
    EXPECT_EQ(kept.getSize(), 30);
    // With an empty name and neither face nor size set, the element gives no font. getFont must
    // then return false even though an enclosing font element was found.
    UIFontElement unresolved(u"");
    auto* under = new UIViewElement;
    unresolved.addChild(under);
    EXPECT_FALSE(under->getFont(kept)) << "a font element that resolves to nothing";
    EXPECT_EQ(kept.getSize(), 30);
}

// The collection is made on its own, outside any skin tree, and starts with one reference, so it
// is given up with release() and not with delete. It answers the same property queries as a view
// read from a file.
TEST(UPropertyCollection, isAReferenceCountedViewElementOfProperties) {
    auto* collection = new UPropertyCollection;
    collection->addProperty(u"rangeHue", u"90");
    collection->addProperty(u"rangeHue", u"45");
    EXPECT_EQ(collection->getKind(), UIElement::kView);
    EXPECT_EQ(collection->countProperties("rangeHue"), 2);
    EXPECT_EQ(collection->getPropertyInt("rangeHue", 0, 1), 45);
    EXPECT_EQ(collection->getPropertyAt(0)->getParent(), collection);
    EXPECT_STREQ(collection->getClassName(), "UPropertyCollection");
    // The second argument decides whether base classes count: "FObject" matches with true and
    // fails with false, because the object's exact class is UPropertyCollection.
    EXPECT_TRUE(collection->isTypeOf("FObject", true));
    EXPECT_FALSE(collection->isTypeOf("CmObject", true));
    EXPECT_FALSE(collection->isTypeOf("FObject", false));
    EXPECT_EQ(collection->getRefCount(), 1);
    collection->release();
}

// Size and title are put in the list on purpose, to show they are ignored here: a view given
// "1,2,3,4" would take that rectangle. The element isn't of kind kView either, unlike
// UPropertyCollection, so code that looks for views passes over it.
TEST(UIPropertyCollectionElement, readsOnlyItsNameAndDataAsAResource) {
    UIAttributeList list;
    list.setValue("name", "ColorTransforms");
    list.setValue("data", "d");
    list.setValue("size", "1,2,3,4");
    list.setValue("title", "T");
    UIPropertyCollectionElement element;
    element.readAttributes(list);
    EXPECT_EQ(text8(element.getName()), "ColorTransforms");
    EXPECT_EQ(text8(element.getData()), "d");
    EXPECT_EQ(element.getSizeRect(), FRect());
    EXPECT_TRUE(element.getTitle().isEmpty());
    EXPECT_FALSE(element.isKindOf(UIElement::kView));
}
