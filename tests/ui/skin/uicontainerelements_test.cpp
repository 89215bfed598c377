#include "sequencer/ui/skin/uicontainerelements.h"

#include "sequencer/ui/skin/uiattributelist.h"
#include "tests/support/ui/scopeddefaultscheme.h"
#include "tests/support/ui/skinelements.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>

// Four numbers print as "x,y,width,height".
void PrintTo(const UIPosSize& value, std::ostream* out) {
    *out << value.x << "," << value.y << "," << value.width << "," << value.height;
}

TEST(UIContainerElements, readAlignmentsAlternativesAndExpandablesFromTheFixture) {
    const SkinElementFixture fixture("containers.xml", "containers");
    ASSERT_TRUE(fixture.isRead()) << fixture.getError();

    struct AlignCase {
        const char8* name;
        int32 style;
    };
    // Without a keyword the view is centred both ways.
    const AlignCase aligns[] = {{"rightAlign", 0x4 | 0x8 | 0x100}, {"plainAlign", 3}, {"topAlign", 3}};
    for (const AlignCase& c : aligns) {
        const auto* align = fixture.find<UIAlignElement>(c.name, UIElement::kAlign);
        ASSERT_NE(align, nullptr) << c.name;
        EXPECT_EQ(align->getStyle(), c.style) << c.name;
    }
    EXPECT_EQ(fixture.find<UIAlignElement>("rightAlign", UIElement::kAlign)->getGroup(), "alignGroup");

    const auto* alternative = fixture.find<UIAlternativeElement>("alternative", UIElement::kAlternative);
    ASSERT_NE(alternative, nullptr);
    EXPECT_EQ(alternative->getStyle(), 0x1 | 0x80);
    const auto* exchangeable = fixture.find<UIExchangeableElement>("exchangeable", UIElement::kExchangeable);
    ASSERT_NE(exchangeable, nullptr);
    EXPECT_EQ(exchangeable->getTemplateList(), "pages");
    EXPECT_EQ(exchangeable->getStyle(), 0x4 | 0x10);
    const auto* expandable = fixture.find<UIExpandableElement>("expandable", UIElement::kExpandable);
    ASSERT_NE(expandable, nullptr);
    EXPECT_EQ(expandable->getStyle(), 0x1 | 0x2 | 0x100);
    EXPECT_EQ(expandable->getBase(), "Base");
    EXPECT_EQ(expandable->getExpandTemplate(), "More");
    EXPECT_EQ(expandable->getSizer(), "grip");
    EXPECT_EQ(expandable->getId(), "exp1");
}

TEST(UIContainerElements, readRowsColumnsRacksAndRadioGroupsFromTheFixture) {
    const ScopedDefaultScheme scheme;
    scheme.get().setMetric(UScheme::kMargin, 7);
    const SkinElementFixture fixture("containers.xml", "containers");
    ASSERT_TRUE(fixture.isRead()) << fixture.getError();

    struct Case {
        const char8* name;
        int32 kind;
        int32 style;
        UIPosSize spacing;
        int32 cellSize;
    };
    const Case cases[] = {
        {"verticalRows", UIElement::kRowCol, 0x2 | 0x100, {1, 2, 3, 4}, 22}, // "rowheight", not "colwidth"
        {"columns", UIElement::kRowCol, 0x1, {}, 33},
        {"measuredSpacing", UIElement::kRowCol, 0, {2, 2, 7, 4}, -1},
        {"ownSizeSpacing", UIElement::kRowCol, 0, {100, 50, 50, 40}, -1},
        // The spacing is evaluated before the view's own size expression: its width is 0 then.
        {"pendingSizeSpacing", UIElement::kRowCol, 0, {0, 1, 2, 3}, -1},
        {"plainRowCol", UIElement::kRowCol, 0, {}, -1},
        // Extents at the int32 limit past a non-zero origin come back as written.
        {"farSpacing", UIElement::kRowCol, 0, {10, 20, INT_MAX, INT_MAX}, -1},
        {"rack", UIElement::kRack, 0x10, {5, 6, 7, 8}, 40},
        {"radios", UIElement::kRadioGroup, 0x80002, {}, 18},
        {"plainRadios", UIElement::kRadioGroup, 0, {}, -1},
    };
    for (const Case& c : cases) {
        const auto* element = fixture.find<UIRowColElement>(c.name, c.kind);
        ASSERT_NE(element, nullptr) << c.name;
        EXPECT_EQ(element->getStyle(), c.style) << c.name;
        EXPECT_EQ(element->getSpacing().getValues(), c.spacing) << c.name;
        EXPECT_TRUE(element->getSpacing().getText().empty()) << c.name << ": prepared";
        EXPECT_EQ(element->getCellSize(), c.cellSize) << c.name;
    }
    const auto* pending = fixture.find<UIRowColElement>("pendingSizeSpacing", UIElement::kRowCol);
    EXPECT_EQ(pending->getSizeRect(), FRect(0, 0, 100, 0)) << "the own size is resolved after the spacing";

    const auto* radios = fixture.find<UIRadioGroupElement>("radios", UIElement::kRadioGroup);
    EXPECT_EQ(radios->getBitmaps(), "radioBitmaps");
    EXPECT_EQ(radios->getItemHeight(), 0x14);
    EXPECT_EQ(fixture.find<UIRadioGroupElement>("plainRadios", UIElement::kRadioGroup)->getItemHeight(), -1);

    // Before preparing, an expression stays as text.
    UIAttributeList attributes;
    attributes.setValue("spacing", "2,2,scheme.margin,4");
    const ReadElement unprepared = readElement(UIElement::kRowCol, attributes);
    const auto& rowCol = static_cast<const UIRowColElement&>(*unprepared);
    EXPECT_EQ(rowCol.getSpacing().getText(), "2,2,scheme.margin,4");
    EXPECT_EQ(rowCol.getSpacing().getValues(), UIPosSize());
}

TEST(UIContainerElements, readListsScrollViewsAndCustomViewsFromTheFixture) {
    const SkinElementFixture fixture("containers.xml", "containers");
    ASSERT_TRUE(fixture.isRead()) << fixture.getError();

    struct ListCase {
        const char8* name;
        int32 kind;
        uint64 style;
    };
    const ListCase lists[] = {
        {"list", UIElement::kListBox, 0x400000002ull},
        {"selectList", UIElement::kListBox, 0x10 | 0x100000 | 0x200000 | 0x400000 | 0x20000000},
        {"matrix", UIElement::kMatrix, 0x1 | 0x80000 | 0x40000000},
    };
    for (const ListCase& c : lists) {
        const auto* list = fixture.find<UIListBoxElement>(c.name, c.kind);
        ASSERT_NE(list, nullptr) << c.name;
        EXPECT_EQ(list->getStyle(), c.style) << c.name;
    }

    const auto* scroller = fixture.find<UIScrollViewElement>("scroller", UIElement::kScrollView);
    ASSERT_NE(scroller, nullptr);
    EXPECT_EQ(scroller->getStyle(), 0x2 | 0x10000);
    EXPECT_EQ(scroller->getHorizontalValue(), "hpos");
    EXPECT_EQ(scroller->getVerticalValue(), "vpos");
    EXPECT_EQ(scroller->getChild(), "Content");
    EXPECT_EQ(scroller->getBgColor(), "grey");

    const auto* custom = fixture.find<UICustomViewElement>("custom", UIElement::kCustomView);
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->getSpacing().getValues(), (UIPosSize{9, 8, 7, 6}));
    const auto* measured = fixture.find<UICustomViewElement>("expressionCustom", UIElement::kCustomView);
    ASSERT_NE(measured, nullptr);
    EXPECT_EQ(measured->getSpacing().getValues(), (UIPosSize{0, 0, 60, 30}));
    EXPECT_TRUE(measured->getSpacing().getText().empty());
}

TEST(UIContainerElements, readSplitAndExtensibleViewsFromTheFixture) {
    const SkinElementFixture fixture("containers.xml", "containers");
    ASSERT_TRUE(fixture.isRead()) << fixture.getError();

    const auto* split = fixture.find<UISeparatedElement>("split", UIElement::kSeparated);
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->getStyle(), 0x1 | 0x10 | 0x2000);
    EXPECT_EQ(split->getBitmap(), "splitter");
    EXPECT_EQ(split->getMinTopLeft(), 20);
    EXPECT_EQ(split->getMinBottomRight(), 0);
    const auto* plainSplit = fixture.find<UISeparatedElement>("plainSplit", UIElement::kSeparated);
    ASSERT_NE(plainSplit, nullptr);
    EXPECT_EQ(plainSplit->getMinTopLeft(), 35);
    EXPECT_EQ(plainSplit->getMinBottomRight(), 35);

    const auto* extensible = fixture.find<UIExtensibleElement>("extensible", UIElement::kExtensible);
    ASSERT_NE(extensible, nullptr);
    EXPECT_EQ(extensible->getStyle(), 0x10 | 0x4 | 0x80) << "the side and the flags";
    EXPECT_EQ(extensible->getBase(), "B");
    EXPECT_EQ(extensible->getExtension(), "E");
    EXPECT_EQ(extensible->getSeparatorValue(), "sep");
    EXPECT_EQ(extensible->getSeparatorSize(), 6);
    EXPECT_EQ(extensible->getMinTopLeft(), 10);
    EXPECT_EQ(extensible->getMinBottomRight(), 12);
    const auto* defaults = fixture.find<UIExtensibleElement>("defaultExtensible", UIElement::kExtensible);
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->getStyle(), 0x20);
    EXPECT_EQ(defaults->getSeparatorSize(), 0);
    EXPECT_EQ(defaults->getMinTopLeft(), -1);
    EXPECT_EQ(defaults->getMinBottomRight(), -1);
    for (const char8* dropped : {"extensibleWithoutExtension", "extensibleWithoutStyle"})
        EXPECT_EQ(fixture.find<UIElement>(dropped, UIElement::kUnknown), nullptr) << dropped;
}

TEST(UIContainerElements, readPadsImagesDecorationsAndPanesFromTheFixture) {
    const SkinElementFixture fixture("containers.xml", "containers");
    ASSERT_TRUE(fixture.isRead()) << fixture.getError();

    const auto* hover = fixture.find<UIHoverPadElement>("hover", UIElement::kHoverPad);
    ASSERT_NE(hover, nullptr);
    EXPECT_EQ(hover->getStyle(), 0x1 | 0x8);
    EXPECT_EQ(hover->getShowDelay(), 0x20);
    EXPECT_EQ(hover->getHideDelay(), 500);
    EXPECT_EQ(hover->getSetting(), 2);
    const auto* plainHover = fixture.find<UIHoverPadElement>("plainHover", UIElement::kHoverPad);
    ASSERT_NE(plainHover, nullptr);
    EXPECT_EQ(plainHover->getShowDelay(), -1);
    EXPECT_EQ(plainHover->getHideDelay(), -1);
    EXPECT_EQ(plainHover->getSetting(), 1);

    const auto* dependent =
        fixture.find<UIDependentContentViewElement>("dependent", UIElement::kDependentContentView);
    ASSERT_NE(dependent, nullptr);
    EXPECT_EQ(dependent->getTemplateName(), "Dependent");
    EXPECT_EQ(dependent->getStyle(), 0x2);

    const auto* image = fixture.find<UIImageElement>("image", UIElement::kImage);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getBitmap(), "picture");
    EXPECT_EQ(image->getStyle(), 0x2 | 0x28 | 0x10000);
    EXPECT_EQ(image->getMargins(), FRect(1, 2, 3, 4));
    const auto* collection = fixture.find<UIImageElement>("collectionImage", UIElement::kImage);
    ASSERT_NE(collection, nullptr);
    EXPECT_EQ(collection->getCollection(), "pictures");
    EXPECT_EQ(collection->getMargins(), FRect()) << "three numbers are no rectangle";

    struct DecorCase {
        const char8* name;
        int32 style;
    };
    const DecorCase decors[] = {{"frameDecor", -3}, {"plainDecor", 0}, {"menuArrowDecor", 18}};
    for (const DecorCase& c : decors) {
        const auto* decor = fixture.find<UIDecorElement>(c.name, UIElement::kDecor);
        ASSERT_NE(decor, nullptr) << c.name;
        EXPECT_EQ(decor->getDecorStyle(), c.style) << c.name;
    }
    EXPECT_EQ(fixture.find<UIDecorElement>("frameDecor", UIElement::kDecor)->getBgColor(), "#202020");

    const auto* tabs = fixture.find<UIMultiPaneElement>("tabs", UIElement::kMultiPane);
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->getStyle(), 0x2 | 0x40);
    EXPECT_EQ(tabs->getTabWidth(), 80);
    const auto* panes = fixture.find<UIMultiPaneElement>("plainPanes", UIElement::kMultiPane);
    ASSERT_NE(panes, nullptr);
    EXPECT_EQ(panes->getStyle(), 0) << "reading sets the style";
    EXPECT_EQ(panes->getTabWidth(), -1);
    EXPECT_EQ(UIMultiPaneElement().getStyle(), 2) << "the style before reading";
}

TEST(UIContainerElements, readTexturesRendersAndDragPadsFromTheFixture) {
    const SkinElementFixture fixture("containers.xml", "containers");
    ASSERT_TRUE(fixture.isRead()) << fixture.getError();

    const auto* texture = fixture.find<UITextureElement>("texture", UIElement::kTexture);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getBitmap(), "grain");
    EXPECT_EQ(texture->getAlignTo(), 9);
    EXPECT_EQ(texture->getStyle(), 0x1 | 0x2) << "the element reads flags";
    EXPECT_EQ(texture->getAlpha(), 128);
    const auto* plainTexture = fixture.find<UITextureElement>("plainTexture", UIElement::kTexture);
    ASSERT_NE(plainTexture, nullptr);
    EXPECT_EQ(plainTexture->getAlpha(), 255);
    EXPECT_EQ(plainTexture->getAlignTo(), 0);
    const auto* wideTexture = fixture.find<UITextureElement>("wideAlphaTexture", UIElement::kTexture);
    ASSERT_NE(wideTexture, nullptr);
    EXPECT_EQ(wideTexture->getAlpha(), 70000 - 65536) << "alpha keeps 16 bits";

    const auto* render = fixture.find<UIRenderElement>("render", UIElement::kRender);
    ASSERT_NE(render, nullptr);
    EXPECT_EQ(render->getTemplateName(), "Rendered");
    EXPECT_EQ(render->getScale(), 50);
    EXPECT_EQ(render->getAlpha(), 255) << "#1FF keeps its low 8 bits";
    EXPECT_EQ(render->getClip(), (UIPosSize{1, 2, 30, 40}));
    const auto* plainRender = fixture.find<UIRenderElement>("plainRender", UIElement::kRender);
    ASSERT_NE(plainRender, nullptr);
    EXPECT_EQ(plainRender->getScale(), 100);
    EXPECT_EQ(plainRender->getAlpha(), 255);
    EXPECT_EQ(plainRender->getClip(), UIPosSize());
    const auto* wideRender = fixture.find<UIRenderElement>("wideAlphaRender", UIElement::kRender);
    ASSERT_NE(wideRender, nullptr);
    EXPECT_EQ(wideRender->getAlpha(), 70000 - 65536) << "alpha keeps 16 bits";

    const auto* pad = fixture.find<UIDragPadElement>("dragpad", UIElement::kDragPad);
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->getStyle(), 0x4 | 0x8);
    EXPECT_EQ(pad->getSource(), "src");
    EXPECT_EQ(pad->getColor(), "yellow");
    EXPECT_EQ(pad->getMargins(), FRect(2, 2, 2, 2));
    const auto* target = fixture.find<UIDragPadElement>("targetPad", UIElement::kDragPad);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->getTarget(), "dst");

    EXPECT_NE(fixture.find<UISizeHandleElement>("grip", UIElement::kSizeHandle), nullptr);
    EXPECT_NE(fixture.find<UIWindowComposerViewElement>("composed", UIElement::kWindowComposerView), nullptr);
}

TEST(UIContainerElements, dropTheElementsThatLackWhatTheyShow) {
    const SkinElementFixture fixture("containers.xml", "containers");
    ASSERT_TRUE(fixture.isRead()) << fixture.getError();
    for (const char8* dropped : {"dependentWithoutTemplate", "imageWithoutBitmap", "textureWithoutBitmap",
                                 "renderWithoutTemplate", "padWithoutEnds"})
        EXPECT_EQ(fixture.find<UIElement>(dropped, UIElement::kUnknown), nullptr) << dropped;
}

TEST(UIContainerElements, parseTexturesAtRunTime) {
    struct Case {
        const char8* text;
        int32 style;
        int32 align;
        int32 alpha;
    };
    const Case cases[] = {
        {nullptr, 0, 0, 255},
        {"", 0, 0, 255},
        {"tiled scale", 1, 0, 0},
        {"scale", 2, 0, 0},
        {"#80", 0, 0, 128},
        {"#zz", 0, 0, 255},
        {"monitor", 0, 10, 0},
        {"ancestor8 window", 0, 8, 8},
        {"70000", 0, 0, 70000 - 65536},
    };
    for (const Case& c : cases) {
        const char8* shown = c.text ? c.text : "(null)";
        EXPECT_EQ(UITextureElement::parseTextureStyle(c.text), c.style) << shown;
        EXPECT_EQ(UITextureElement::parseTextureAlign(c.text), c.align) << shown;
        EXPECT_EQ(UITextureElement::parseTextureAlpha(c.text), c.alpha) << shown;
    }
}

TEST(UIContainerElements, readEveryKeywordOfTheirTables) {
    const SkinElementField alignStyle = skinStyleBits<UIAlignElement>;
    const SkinElementField alternativeStyle = skinStyleBits<UIAlternativeElement>;
    const SkinElementField exchangeableStyle = skinStyleBits<UIExchangeableElement>;
    const SkinElementField expandableStyle = skinStyleBits<UIExpandableElement>;
    const SkinElementField rowColStyle = skinStyleBits<UIRowColElement>;
    const SkinElementField listStyle = skinStyleBits<UIListBoxElement>;
    const SkinElementField scrollStyle = skinStyleBits<UIScrollViewElement>;
    const SkinElementField separatedStyle = skinStyleBits<UISeparatedElement>;
    const SkinElementField extensibleStyle = skinStyleBits<UIExtensibleElement>;
    const SkinElementField hoverStyle = skinStyleBits<UIHoverPadElement>;
    const SkinElementField dependentStyle = skinStyleBits<UIDependentContentViewElement>;
    const SkinElementField imageStyle = skinStyleBits<UIImageElement>;
    const SkinElementField decorStyle = [](const UIElement& e) -> int64 {
        return static_cast<const UIDecorElement&>(e).getDecorStyle();
    };
    const SkinElementField paneStyle = skinStyleBits<UIMultiPaneElement>;
    const SkinElementField textureAlign = [](const UIElement& e) -> int64 {
        return static_cast<const UITextureElement&>(e).getAlignTo();
    };
    const SkinElementField textureStyle = skinStyleBits<UITextureElement>;
    const SkinElementField padStyle = skinStyleBits<UIDragPadElement>;
    const SkinKeywordCase cases[] = {
        {UIElement::kAlign, "style", "hcenter", 0x1, alignStyle},
        {UIElement::kAlign, "style", "vcenter", 0x2, alignStyle},
        {UIElement::kAlign, "style", "right", 0x4, alignStyle},
        {UIElement::kAlign, "style", "bottom", 0x8, alignStyle},
        {UIElement::kAlign, "style", "hcenterLimitLeft", 0x10, alignStyle},
        {UIElement::kAlign, "style", "hcenterLimitRight", 0x20, alignStyle},
        {UIElement::kAlign, "style", "vcenterLimitTop", 0x40, alignStyle},
        {UIElement::kAlign, "style", "vcenterLimitBottom", 0x80, alignStyle},
        {UIElement::kAlign, "style", "hideclipped", 0x100, alignStyle},
        {UIElement::kAlign, "style", "hadjust", 0x200, alignStyle},
        {UIElement::kAlign, "style", "vadjust", 0x400, alignStyle},
        {UIElement::kAlign, "style", "resizeToChild", 0x800, alignStyle},
        {UIElement::kAlternative, "style", "resizeToChild", 0x1, alternativeStyle},
        {UIElement::kAlternative, "style", "resizeParents", 0x2, alternativeStyle},
        {UIElement::kAlternative, "style", "requestParentResize", 0x4, alternativeStyle},
        {UIElement::kAlternative, "style", "alwaysActive", 0x8, alternativeStyle},
        {UIElement::kAlternative, "style", "limitLast", 0x10, alternativeStyle},
        {UIElement::kAlternative, "style", "useNormalized", 0x20, alternativeStyle},
        {UIElement::kAlternative, "style", "resize-sets-value", 0x40, alternativeStyle},
        {UIElement::kAlternative, "style", "animated", 0x80, alternativeStyle},
        {UIElement::kExchangeable, "style", "resizeToChild", 0x1, exchangeableStyle},
        {UIElement::kExchangeable, "style", "resizeParents", 0x2, exchangeableStyle},
        {UIElement::kExchangeable, "style", "notifyParentsOnResize", 0x4, exchangeableStyle},
        {UIElement::kExchangeable, "style", "requestParentResize", 0x8, exchangeableStyle},
        {UIElement::kExchangeable, "style", "alwaysActive", 0x10, exchangeableStyle},
        {UIElement::kExchangeable, "style", "animated", 0x20, exchangeableStyle},
        {UIElement::kExpandable, "style", "vertical", 0x1, expandableStyle},
        {UIElement::kExpandable, "style", "static-expand", 0x4, expandableStyle},
        {UIElement::kExpandable, "style", "title-expand", 0x8, expandableStyle},
        {UIElement::kExpandable, "style", "start-expand", 0x2, expandableStyle},
        {UIElement::kExpandable, "style", "overlap", 0x10, expandableStyle},
        {UIElement::kExpandable, "style", "animationDeny", 0x20, expandableStyle},
        {UIElement::kExpandable, "style", "always-open", 0x80, expandableStyle},
        {UIElement::kExpandable, "style", "no-showrect", 0x100, expandableStyle},
        {UIElement::kRowCol, "style", "horizontal", 0x1, rowColStyle},
        {UIElement::kRowCol, "style", "vertical", 0x2, rowColStyle},
        {UIElement::kRowCol, "style", "sizewindow", 0x4, rowColStyle},
        {UIElement::kRowCol, "style", "wordwrap", 0x10, rowColStyle},
        {UIElement::kRowCol, "style", "clip", 0x20, rowColStyle},
        {UIElement::kRowCol, "style", "clipfirst", 0x40, rowColStyle},
        {UIElement::kRowCol, "style", "equalsize", 0x100, rowColStyle},
        {UIElement::kRowCol, "style", "equalsizeattached", 0x200, rowColStyle},
        {UIElement::kRowCol, "style", "table", 0x400, rowColStyle},
        {UIElement::kRowCol, "style", "wrapkeepsaspect", 0x800, rowColStyle},
        {UIElement::kRowCol, "style", "stretchmargin", 0x1000, rowColStyle},
        {UIElement::kRowCol, "style", "stretchspacing", 0x2000, rowColStyle},
        {UIElement::kRowCol, "style", "stretchviews", 0x4000, rowColStyle},
        {UIElement::kRowCol, "style", "fitinparent", 0x8000, rowColStyle},
        {UIElement::kRowCol, "style", "fitinparentattached", 0x10000, rowColStyle},
        {UIElement::kRowCol, "style", "resizeParents", 0x20000, rowColStyle},
        {UIElement::kRowCol, "style", "respectValue", 0, rowColStyle},
        {UIElement::kRack, "style", "table", 0x400, rowColStyle},
        {UIElement::kRadioGroup, "style", "respectValue", 0x80000, rowColStyle},
        {UIElement::kScrollView, "style", "hscroll", 0x1, scrollStyle},
        {UIElement::kScrollView, "style", "vscroll", 0x2, scrollStyle},
        {UIElement::kScrollView, "style", "title", 0x4, scrollStyle},
        {UIElement::kScrollView, "style", "titlegap", 0x8, scrollStyle},
        {UIElement::kScrollView, "style", "border", 0x10, scrollStyle},
        {UIElement::kScrollView, "style", "outline", 0x20, scrollStyle},
        {UIElement::kScrollView, "style", "movetitle", 0x40, scrollStyle},
        {UIElement::kScrollView, "style", "transparent", 0x80, scrollStyle},
        {UIElement::kScrollView, "style", "transparentcontent", 0x100, scrollStyle},
        {UIElement::kScrollView, "style", "slavetargetvertical", 0x200, scrollStyle},
        {UIElement::kScrollView, "style", "slavetargethorizontal", 0x400, scrollStyle},
        {UIElement::kScrollView, "style", "noscreencopy", 0x800, scrollStyle},
        {UIElement::kScrollView, "style", "scrollwheelhorizontal", 0x1000, scrollStyle},
        {UIElement::kScrollView, "style", "displaceneighbours", 0x2000, scrollStyle},
        {UIElement::kScrollView, "style", "keepeditcontrol", 0x4000, scrollStyle},
        {UIElement::kScrollView, "style", "autohidehorizontal", 0x8000, scrollStyle},
        {UIElement::kScrollView, "style", "autohidevertical", 0x10000, scrollStyle},
        {UIElement::kScrollView, "style", "adjusttargetwidth", 0x20000, scrollStyle},
        {UIElement::kScrollView, "style", "adjusttargetheight", 0x40000, scrollStyle},
        {UIElement::kListBox, "style", "adjusttargetheight", 0x40000, listStyle},
        {UIElement::kListBox, "style", "vlines", 0x80000, listStyle},
        {UIElement::kListBox, "style", "hlines", 0x100000, listStyle},
        {UIElement::kListBox, "style", "select", 0x200000, listStyle},
        {UIElement::kListBox, "style", "exclusive", 0x400000, listStyle},
        {UIElement::kListBox, "style", "selectAlways", 0x800000, listStyle},
        {UIElement::kListBox, "style", "editMultiSelection", 0x40000000, listStyle},
        {UIElement::kListBox, "style", "close", 0x10000000, listStyle},
        {UIElement::kListBox, "style", "extLastCol", 0x400000000, listStyle},
        {UIElement::kListBox, "style", "keyselection", 0x20000000, listStyle},
        {UIElement::kMatrix, "style", "extLastCol hscroll", 0x400000001, listStyle},
        {UIElement::kSeparated, "style", "horizontal", 0x0, separatedStyle},
        {UIElement::kSeparated, "style", "vertical", 0x1, separatedStyle},
        {UIElement::kSeparated, "style", "tl-max", 0x2, separatedStyle},
        {UIElement::kSeparated, "style", "br-max", 0x4, separatedStyle},
        {UIElement::kSeparated, "style", "keep-tl", 0x8, separatedStyle},
        {UIElement::kSeparated, "style", "keep-br", 0x10, separatedStyle},
        {UIElement::kSeparated, "style", "attach-tl", 0x20, separatedStyle},
        {UIElement::kSeparated, "style", "update", 0x40, separatedStyle},
        {UIElement::kSeparated, "style", "simple", 0x100, separatedStyle},
        {UIElement::kSeparated, "style", "multiple", 0x80, separatedStyle},
        {UIElement::kSeparated, "style", "no-touch", 0x400, separatedStyle},
        {UIElement::kSeparated, "style", "reset-dclick", 0x800, separatedStyle},
        {UIElement::kSeparated, "style", "sep-beneath", 0x2000, separatedStyle},
        {UIElement::kExtensible, "style", "left", 0x20, extensibleStyle},
        {UIElement::kExtensible, "style", "right", 0x40, extensibleStyle},
        {UIElement::kExtensible, "style", "top", 0x8, extensibleStyle},
        {UIElement::kExtensible, "style", "bottom", 0x10, extensibleStyle},
        {UIElement::kExtensible, "style", "bottom top", 0x8, extensibleStyle},
        {UIElement::kExtensible, "style", "separator", 0x1, extensibleStyle},
        {UIElement::kExtensible, "style", "inv", 0x2, extensibleStyle},
        {UIElement::kExtensible, "style", "resize", 0x4, extensibleStyle},
        {UIElement::kExtensible, "style", "full-sep", 0x80, extensibleStyle},
        {UIElement::kExtensible, "style", "reset-sep", 0x100, extensibleStyle},
        {UIElement::kExtensible, "style", "remember-ext", 0x200, extensibleStyle},
        {UIElement::kExtensible, "style", "no-defsize", 0x400, extensibleStyle},
        {UIElement::kExtensible, "style", "no-topleft-enlarge", 0x1000, extensibleStyle},
        {UIElement::kExtensible, "style", "no-bottomright-enlarge", 0x2000, extensibleStyle},
        {UIElement::kExtensible, "style", "sep-beneath-ext", 0x4000, extensibleStyle},
        {UIElement::kHoverPad, "style", "hesitate", 0x1, hoverStyle},
        {UIElement::kHoverPad, "style", "persist", 0x2, hoverStyle},
        {UIElement::kHoverPad, "style", "modified", 0x4, hoverStyle},
        {UIElement::kHoverPad, "style", "off-on-remove", 0x8, hoverStyle},
        {UIElement::kDependentContentView, "style", "sizewindow", 0x1, dependentStyle},
        {UIElement::kDependentContentView, "style", "sizechild", 0x2, dependentStyle},
        {UIElement::kImage, "style", "scale", 0x1, imageStyle},
        {UIElement::kImage, "style", "hrepeat", 0x2, imageStyle},
        {UIElement::kImage, "style", "vrepeat", 0x4, imageStyle},
        {UIElement::kImage, "style", "hrepeatmargin", 0x8, imageStyle},
        {UIElement::kImage, "style", "vrepeatmargin", 0x10, imageStyle},
        {UIElement::kImage, "style", "animate", 0x28, imageStyle},
        {UIElement::kImage, "style", "tiledmargin", 0x80, imageStyle},
        {UIElement::kImage, "style", "tiledborder", 0x100, imageStyle},
        {UIElement::kImage, "style", "hcachescale", 0x200, imageStyle},
        {UIElement::kImage, "style", "vcachescale", 0x400, imageStyle},
        {UIElement::kImage, "style", "keepaspect", 0x10000, imageStyle},
        {UIElement::kDecor, "style", "workarea", 0, decorStyle},
        {UIElement::kDecor, "style", "dialogframe", 2, decorStyle},
        {UIElement::kDecor, "style", "groupframe", 3, decorStyle},
        {UIElement::kDecor, "style", "solidrect", -1, decorStyle},
        {UIElement::kDecor, "style", "solidroundrect", -2, decorStyle},
        {UIElement::kDecor, "style", "framerect", -3, decorStyle},
        {UIElement::kDecor, "style", "frameroundrect", -4, decorStyle},
        {UIElement::kDecor, "style", "invisible", -5, decorStyle},
        {UIElement::kDecor, "style", "mousedowntrue", -6, decorStyle},
        {UIElement::kDecor, "style", "wheelmovetrue", -7, decorStyle},
        {UIElement::kDecor, "style", "separator", 17, decorStyle},
        {UIElement::kDecor, "style", "toptab-inactive", 14, decorStyle},
        {UIElement::kDecor, "style", "menuarrow", 18, decorStyle},
        {UIElement::kDecor, "style", "unknown", 0, decorStyle},
        {UIElement::kMultiPane, "style", "tabsTop", 0x1, paneStyle},
        {UIElement::kMultiPane, "style", "tabsBottom", 0x2, paneStyle},
        {UIElement::kMultiPane, "style", "hideTabs", 0x4, paneStyle},
        {UIElement::kMultiPane, "style", "hideFrame", 0x8, paneStyle},
        {UIElement::kMultiPane, "style", "skipResize", 0x10, paneStyle},
        {UIElement::kMultiPane, "style", "respectValue", 0x20, paneStyle},
        {UIElement::kMultiPane, "style", "noPlatformTabs", 0x40, paneStyle},
        {UIElement::kTexture, "align", "client", 0x0, textureAlign},
        {UIElement::kTexture, "align", "parent", 0x1, textureAlign},
        {UIElement::kTexture, "align", "ancestor2", 0x2, textureAlign},
        {UIElement::kTexture, "align", "ancestor3", 0x3, textureAlign},
        {UIElement::kTexture, "align", "ancestor4", 0x4, textureAlign},
        {UIElement::kTexture, "align", "ancestor5", 0x5, textureAlign},
        {UIElement::kTexture, "align", "ancestor6", 0x6, textureAlign},
        {UIElement::kTexture, "align", "ancestor7", 0x7, textureAlign},
        {UIElement::kTexture, "align", "ancestor8", 0x8, textureAlign},
        {UIElement::kTexture, "align", "window", 0x9, textureAlign},
        {UIElement::kTexture, "align", "monitor", 0xA, textureAlign},
        {UIElement::kTexture, "align", "global", 0xB, textureAlign},
        {UIElement::kTexture, "style", "tiled", 0x1, textureStyle},
        {UIElement::kTexture, "style", "scale", 0x2, textureStyle},
        {UIElement::kDragPad, "style", "ignore-touching", 0x1, padStyle},
        {UIElement::kDragPad, "style", "filled", 0x4, padStyle},
        {UIElement::kDragPad, "style", "framed", 0x2, padStyle},
        {UIElement::kDragPad, "style", "allow-copy", 0x8, padStyle},
    };
    expectSkinKeywords(cases);
}
