/*
 * Checks the mapping between skin tags, kind numbers and element classes against a second,
 * hand-written statement of it, kSkinVocabulary. Most of the tests walk that table, build an
 * element through makeTagElement and compare its answers with the row, or with the kinds that
 * skinKindOfSet derives from the base column. Two tests add case tables of their own, for the
 * values a new element starts with and for the attributes that decide isValid. Elements are built
 * afresh inside the loops, so one row or case leaves nothing behind for the next. The vocabulary
 * is constant, and a new tag needs a row at the position of its kind number.
 */
#include "sequencer/ui/skin/uiskintags.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/skin/uibitmapelement.h"
#include "sequencer/ui/skin/uibuttonelements.h"
#include "sequencer/ui/skin/uicontainerelements.h"
#include "sequencer/ui/skin/uicontrolelements.h"
#include "sequencer/ui/skin/uielement.h"
#include "sequencer/ui/skin/uischemeelement.h"
#include "sequencer/ui/skin/uisettingselements.h"
#include "sequencer/ui/skin/uitextelements.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>

namespace {

// The skin format's vocabulary as the skin files use it: every tag with its kind number and the
// kind of its kind-of base (-1: the plain element, -2: a tag without an element class).
struct SkinTagRow {
    // Must equal the row's position in kSkinVocabulary, because the walk over the bases uses kind
    // numbers as array indexes. The first test asserts this row by row.
    int32 kind;
    const char8* tag;
    // Names the nearest base alone; the ones further up are found through that base's own row. For
    // edit it is 62, and row 62 (text) leads on to 46 and from there to 0.
    int32 base;
};

// Negative so that the walk in skinKindOfSet stops on it. Row 0 is the one that carries it, which
// makes 0 the end of the chain for the rows that have a class.
constexpr int32 kTagPlainBase = -1;
// Kept distinct from -1 because the tests have to tell these rows apart: makeTagElement gives null
// for them, so there is no element to ask. The tags still have a number and can be looked up.
constexpr int32 kTagWithoutClass = -2;

// The rows run from 0 to 109 without a gap. A base can have a higher number than the kind built on
// it, as with surface (26) on item (107) or radiogroup (56) on rowcol (74), so code that reads the
// table must not assume that bases come first.
const SkinTagRow kSkinVocabulary[] = {
    {0, "unknown", kTagPlainBase},
    {1, "comment", 0},
    {2, "skin", 0},
    {3, "header", 0},
    {4, "info", 0},
    {5, "include", 0},
    {6, "resources", 0},
    {7, "res", 0},
    {8, "bitmap", 7},
    {9, "filmstrip", 8},
    {10, "dbitmap", 8},
    {11, "bitmapcollection", 0},
    {12, "propertycollection", 0},
    {13, "section", 8},
    {14, "cursor", 7},
    {15, "animation", 0},
    {16, "fontres", kTagWithoutClass},
    {17, "bitmapfont", 0},
    {18, "shape", kTagWithoutClass},
    {19, "area", kTagWithoutClass},
    {20, "preset", 7},
    {21, "scheme", 0},
    {22, "color", 0},
    {23, "size", 0},
    {24, "brush", kTagWithoutClass},
    {25, "pen", kTagWithoutClass},
    {26, "surface", 107},
    {27, "translations", 5},
    {28, "scripts", 0},
    {29, "script", 0},
    {30, "definitions", 0},
    {31, "define", 0},
    {32, "customsettings", 0},
    {33, "customitem", 0},
    {34, "templates", 0},
    {35, "frame", 0},
    {36, "row", 35},
    {37, "col", 35},
    {38, "font", 0},
    {39, "variant", 0},
    {40, "controller", 0},
    {41, "separated", 46},
    {42, "property", 0},
    {43, "for", 0},
    {44, "set", 0},
    {45, "mutable", 0},
    {46, "view", 0},
    {47, "template", 46},
    {48, "control", 46},
    {49, "align", 46},
    {50, "alternative", 46},
    {51, "button", 46},
    {52, "helpbutton", 46},
    {53, "switch", 46},
    {54, "checkbox", 46},
    {55, "radiobutton", 46},
    {56, "radiogroup", 74},
    {57, "scrollbar", 46},
    {58, "slider", 46},
    {59, "rangeslider", 58},
    {60, "knob", 46},
    {61, "ringknob", 60},
    {62, "text", 46},
    {63, "edit", 62},
    {64, "valuebox", 63},
    {65, "rationalbox", 62},
    {66, "updownbox", 46},
    {67, "optmenu", 62},
    {68, "opttoggle", 62},
    {69, "bitmaptext", 62},
    {70, "image", 46},
    {71, "label", 46},
    {72, "textview", 46},
    {73, "expandable", 46},
    {74, "rowcol", 46},
    {75, "rack", 74},
    {76, "bitmapscale", 46},
    {77, "bitmapdisplay", 46},
    {78, "decor", 46},
    {79, "multipane", 46},
    {80, "listbox", 46},
    {81, "progressbar", 46},
    {82, "bitmapradiobutton", 46},
    {83, "graphics", 46},
    {84, "a", 46},
    {85, "customview", 46},
    {86, "scrolldisplay", 46},
    {87, "texteditor", 46},
    {88, "pathselector", 46},
    {89, "scrollview", 46},
    {90, "matrix", 80},
    {91, "columns", 0},
    {92, "column", 0},
    {93, "extensible", 46},
    {94, "sizehandle", 46},
    {95, "hoverpad", 46},
    {96, "dependentcontentview", 46},
    {97, "popupoverlaygadget", 53},
    {98, "keycommandmemo", 48},
    {99, "texture", 46},
    {100, "render", 46},
    {101, "dragpad", 46},
    {102, "bitmaptextswitch", 53},
    {103, "windowcomposer", 0},
    {104, "windowcomposerview", 46},
    {105, "exchangeable", 46},
    {106, "taglist", 0},
    {107, "item", 0},
    {108, "valuedefine", 0},
    {109, "viewlist", 46},
};

// The kinds an element of that kind is a kind of: its own, its bases' and 0.
std::set<int32> skinKindOfSet(int32 kind) {
    // 0 is put in up front, so the result holds it whatever the chain of bases looks like.
    std::set<int32> kinds{0};
    // Follows the base column upwards until it meets a negative entry. For ringknob the walk
    // visits 61, 60, 46 and 0, then reads -1 and stops, giving {0, 46, 60, 61}. The chain must not
    // contain a cycle, or the loop would not end, and the starting kind must be below the row
    // count because it is used as an index unchecked.
    for (int32 at = kind; at >= 0; at = kSkinVocabulary[at].base) kinds.insert(at);
    return kinds;
}

// Takes ownership of the raw pointer that createForKind hands out, so the element is deleted at
// the end of the caller's scope even when an assertion returns early. The result is null for a tag
// without a class; callers check for that or skip such rows before they dereference it.
std::unique_ptr<UIElement> makeTagElement(int32 kind) {
    return std::unique_ptr<UIElement>(UIElement::createForKind(kind));
}

} // namespace

// The lookup is tried in both directions, text to number and number to text, so two tags with
// swapped numbers would be noticed although both still exist.
TEST(UISkinTags, everyTagHasItsKindAndAnEmptyElementOfItsKind) {
    // Breaks the build when a kind is added or removed without its row here. It also guarantees
    // that the loops over the table cover as many rows as there are kinds.
    static_assert(sizeof(kSkinVocabulary) / sizeof(kSkinVocabulary[0]) == UISkinTags::kKindCount);
    for (const SkinTagRow& row : kSkinVocabulary) {
        SCOPED_TRACE(row.tag);
        // Fatal on purpose of order: the row has to sit at its own number before the rest of the
        // checks, and the base walk of the other tests, mean anything.
        ASSERT_EQ(kSkinVocabulary[row.kind].kind, row.kind);
        EXPECT_EQ(UISkinTags::findKind(row.tag), row.kind);
        EXPECT_STREQ(UISkinTags::getTag(row.kind), row.tag);
        const std::unique_ptr<UIElement> element = makeTagElement(row.kind);
        // These rows end here. The entry itself must exist, since it is dereferenced to see that
        // its create member is null, and that null has to agree with the null element from
        // createForKind.
        if (row.base == kTagWithoutClass) {
            EXPECT_EQ(element, nullptr) << "no element class";
            EXPECT_EQ(UISkinTags::getEntry(row.kind)->create, nullptr);
            continue;
        }
        // Has to be the fatal form, because the lines after it dereference the element.
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->getKind(), row.kind);
        EXPECT_TRUE(element->getName().isEmpty());
        EXPECT_TRUE(element->getData().isEmpty());
        EXPECT_EQ(element->getParent(), nullptr);
        EXPECT_EQ(element->countChildren(), 0);
        // createInstance returns a new object that the caller owns, hence the second unique_ptr.
        const std::unique_ptr<UIElement> copy(element->createInstance());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->getKind(), row.kind) << "createInstance makes the same class";
        // typeid on a dereferenced pointer to a polymorphic class gives the dynamic type. This
        // catches a subclass that inherits createInstance from its base and so produces the base
        // class.
        EXPECT_EQ(typeid(*copy), typeid(*element));
    }
}

// Covers the two ways to call findKind, with and without a length, and the answers for numbers
// outside the vocabulary.
TEST(UISkinTags, tagsMatchExactlyAndWholly) {
    struct Case {
        const char8* tag;
        // -1 stands for the whole zero-terminated string. A positive length limits the comparison
        // to that many characters, so a tag can be looked up inside a longer text without being
        // cut out first.
        int32 length;
        int32 kind;
    };
    // The pair on "bitmapfont" shows the length at work: 6 characters read "bitmap" and give
    // kBitmap, 10 read the full word and give kBitmapFont. Without a length, "bitma" and "bitmap "
    // miss, so neither a prefix nor a trailing blank is accepted. An empty or null tag gives
    // kNoKind, while "unknown" is a real tag with kind 0.
    const Case cases[] = {
        {"bitmap", -1, UIElement::kBitmap},         {"Bitmap", -1, UISkinTags::kNoKind},
        {"BITMAP", -1, UISkinTags::kNoKind},        {"bitma", -1, UISkinTags::kNoKind},
        {"bitmap ", -1, UISkinTags::kNoKind},       {"bitmapfont", 6, UIElement::kBitmap},
        {"bitmapfont", 10, UIElement::kBitmapFont}, {"a", -1, UIElement::kAnchor},
        {"unknown", -1, UIElement::kUnknown},       {"", -1, UISkinTags::kNoKind},
        {"viewlistx", 8, UIElement::kViewList},     {nullptr, -1, UISkinTags::kNoKind},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag ? c.tag : "(null)");
        EXPECT_EQ(UISkinTags::findKind(c.tag, c.length), c.kind);
    }
    // One below the first kind, one past the last (110, as the last is 109) and one far outside.
    // The three functions must answer null for these rather than index with them.
    for (const int32 outside : {-1, UISkinTags::kKindCount, 1000}) {
        EXPECT_EQ(UISkinTags::getEntry(outside), nullptr);
        EXPECT_EQ(UISkinTags::getTag(outside), nullptr);
        EXPECT_EQ(UIElement::createForKind(outside), nullptr);
    }
}

// Checks the negative answers as well as the positive ones: an element that claimed a kind outside
// its chain of bases would fail here.
TEST(UISkinTags, everyClassIsAKindOfExactlyItsBasesAndZero) {
    for (const SkinTagRow& row : kSkinVocabulary) {
        if (row.base == kTagWithoutClass) continue;
        SCOPED_TRACE(row.tag);
        const std::unique_ptr<UIElement> element = makeTagElement(row.kind);
        // Worked out once per row, before the inner loop asks about the individual kinds.
        const std::set<int32> expected = skinKindOfSet(row.kind);
        // Starts one below the first kind and ends on kKindCount itself, so a number outside the
        // vocabulary on either side must be answered with false.
        for (int32 kind = -1; kind <= UISkinTags::kKindCount; ++kind)
            EXPECT_EQ(element->isKindOf(kind), expected.count(kind) == 1) << "kind " << kind;
    }
    // A chain written out by hand, so that the expectation does not rest on skinKindOfSet alone.
    // From 64 (valuebox) the bases are 63 (edit), 62 (text), 46 (view) and 0.
    const std::unique_ptr<UIElement> valueBox = makeTagElement(UIElement::kValueBox);
    EXPECT_EQ(skinKindOfSet(UIElement::kValueBox), (std::set<int32>{0, 46, 62, 63, 64}));
    // text is two steps above valuebox, which shows that isKindOf looks beyond the direct base.
    EXPECT_TRUE(valueBox->isKindOf(UIElement::kText));
}

// States the view kinds as a number range with exceptions, independently of the base column, so a
// wrong base in the table and the same mistake in a class would not hide each other.
TEST(UISkinTags, theViewKindsAreSeparatedAndFromViewOnExceptTheListAndDefinitionKinds) {
    // columns, column, windowcomposer, taglist, item and valuedefine: numbers above 46 whose base
    // is 0 and not view.
    const std::set<int32> plainFromViewOn{91, 92, 103, 106, 107, 108};
    for (const SkinTagRow& row : kSkinVocabulary) {
        if (row.base == kTagWithoutClass) continue;
        SCOPED_TRACE(row.tag);
        // separated (41) is named because it is a view that lies below 46. By this rule 45 gives
        // false, 46 true, 91 false and 93 true. surface (26) gives false too, since its base,
        // item, is one of the exceptions.
        const bool view = row.kind == 41 || (row.kind >= 46 && !plainFromViewOn.count(row.kind));
        // The temporary element lives until the end of the full expression, so it still exists
        // while isKindOf runs.
        EXPECT_EQ(makeTagElement(row.kind)->isKindOf(UIElement::kView), view);
    }
    // This class is constructed directly and not through a tag. It reports the kind of a plain
    // view, so its kind number does not identify it.
    UPropertyCollection collection;
    EXPECT_EQ(collection.getKind(), UIElement::kView);
    EXPECT_TRUE(collection.isKindOf(UIElement::kView));
}

// Pins the values a getter gives before an attribute has been read. Skins that leave an attribute
// out depend on them, so a changed default can alter existing skins.
TEST(UISkinTags, newElementsCarryTheirClassDefaults) {
    // One case per kind and value. A derived kind can be listed with the reader of its base, as
    // rangeslider is with UISliderElement, to show that the default survives the derivation.
    struct Case {
        int32 kind;
        const char8* field;
        // Casts the element down with an unchecked static_cast, so the class it names must be the
        // class of the case's kind or one of its bases. A mismatch would be undefined behavior and
        // not a failed test.
        std::function<int32(const UIElement&)> read;
        int32 expected;
    };
    // clang-format off
    const Case cases[] = {
        {UIElement::kLabel, "just", [](const UIElement& e) { return static_cast<const UILabelElement&>(e).getJustification(); }, 1},
        {UIElement::kTextView, "just", [](const UIElement& e) { return static_cast<const UITextViewElement&>(e).getJustification(); }, 1},
        {UIElement::kTextView, "style", [](const UIElement& e) { return static_cast<const UITextViewElement&>(e).getStyle(); }, 1},
        {UIElement::kTextView, "maxwidth", [](const UIElement& e) { return static_cast<const UITextViewElement&>(e).getMaxWidth(); }, -1},
        {UIElement::kMultiPane, "style", [](const UIElement& e) { return static_cast<const UIMultiPaneElement&>(e).getStyle(); }, 2},
        {UIElement::kMultiPane, "tabwidth", [](const UIElement& e) { return static_cast<const UIMultiPaneElement&>(e).getTabWidth(); }, -1},
        {UIElement::kHoverPad, "show-delay", [](const UIElement& e) { return static_cast<const UIHoverPadElement&>(e).getShowDelay(); }, -1},
        {UIElement::kSwitch, "style", [](const UIElement& e) { return static_cast<const UISwitchElement&>(e).getStyle(); }, 1},
        {UIElement::kSwitch, "opacity", [](const UIElement& e) { return static_cast<const UISwitchElement&>(e).getOpacity(); }, -1},
        {UIElement::kBitmapTextSwitch, "style", [](const UIElement& e) { return static_cast<const UISwitchElement&>(e).getStyle(); }, 1},
        {UIElement::kSlider, "handlesize", [](const UIElement& e) { return static_cast<const UISliderElement&>(e).getHandleSize(); }, -1},
        {UIElement::kRangeSlider, "handlesize", [](const UIElement& e) { return static_cast<const UISliderElement&>(e).getHandleSize(); }, -1},
        {UIElement::kText, "displaywidth", [](const UIElement& e) { return static_cast<const UITextElement&>(e).getDisplayWidth(); }, -1},
        {UIElement::kValueBox, "displaywidth", [](const UIElement& e) { return static_cast<const UITextElement&>(e).getDisplayWidth(); }, -1},
        {UIElement::kRowCol, "cell size", [](const UIElement& e) { return static_cast<const UIRowColElement&>(e).getCellSize(); }, -1},
        {UIElement::kRack, "cell size", [](const UIElement& e) { return static_cast<const UIRowColElement&>(e).getCellSize(); }, -1},
        {UIElement::kRadioGroup, "cell size", [](const UIElement& e) { return static_cast<const UIRowColElement&>(e).getCellSize(); }, -1},
        {UIElement::kSeparated, "minimum top-left", [](const UIElement& e) { return static_cast<const UISeparatedElement&>(e).getMinTopLeft(); }, 35},
        {UIElement::kSeparated, "minimum bottom-right", [](const UIElement& e) { return static_cast<const UISeparatedElement&>(e).getMinBottomRight(); }, 35},
        {UIElement::kExtensible, "minimum top-left", [](const UIElement& e) { return static_cast<const UIExtensibleElement&>(e).getMinTopLeft(); }, -1},
        {UIElement::kExtensible, "minimum bottom-right", [](const UIElement& e) { return static_cast<const UIExtensibleElement&>(e).getMinBottomRight(); }, -1},
        {UIElement::kBitmapScale, "segmentsize", [](const UIElement& e) { return static_cast<const UIBitmapScaleElement&>(e).getSegmentSize(); }, 1},
        {UIElement::kScrollDisplay, "step", [](const UIElement& e) { return static_cast<const UIScrollDisplayElement&>(e).getStep(); }, 1},
        {UIElement::kScrollDisplay, "rate", [](const UIElement& e) { return static_cast<const UIScrollDisplayElement&>(e).getRate(); }, 150},
        {UIElement::kTexture, "alpha", [](const UIElement& e) { return static_cast<const UITextureElement&>(e).getAlpha(); }, 255},
        {UIElement::kRender, "scale", [](const UIElement& e) { return static_cast<const UIRenderElement&>(e).getScale(); }, 100},
        {UIElement::kRender, "alpha", [](const UIElement& e) { return static_cast<const UIRenderElement&>(e).getAlpha(); }, 255},
        {UIElement::kValueDefine, "type", [](const UIElement& e) { return static_cast<const UIValueDefineElement&>(e).getType(); }, 100},
        {UIElement::kValueDefine, "scope", [](const UIElement& e) { return static_cast<const UIValueDefineElement&>(e).getScope(); }, 200},
        {UIElement::kFilmStrip, "framecount", [](const UIElement& e) { return static_cast<const UIFilmStripElement&>(e).getFrameCount(); }, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        // std::string must not be built from a null pointer, so the kinds in the cases have to be
        // ones for which getTag knows a tag.
        SCOPED_TRACE(std::string(UISkinTags::getTag(c.kind)) + " " + c.field);
        const std::unique_ptr<UIElement> created = makeTagElement(c.kind);
        // Fatal, because the reader on the next line dereferences the element.
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(c.read(*created), c.expected);
        // A new instance has to run the same initialization as one made by kind, so the same
        // reader and the same expected value apply to it.
        const std::unique_ptr<UIElement> copy(created->createInstance());
        EXPECT_EQ(c.read(*copy), c.expected) << "createInstance starts from the same defaults";
    }
}

// Applies to kinds with text (62) in their chain: text, edit, valuebox, rationalbox, optmenu,
// opttoggle and bitmaptext. textview and label are not among them, as their base is view.
TEST(UISkinTags, textViewsJustifyByDefaultLeftExceptOptionMenus) {
    for (const SkinTagRow& row : kSkinVocabulary) {
        // Rows without a class are sorted out first because they have no element. The test for
        // kText in the chain is what entitles the static_cast below to treat the element as a
        // UITextElement.
        if (row.base == kTagWithoutClass || !skinKindOfSet(row.kind).count(UIElement::kText)) continue;
        SCOPED_TRACE(row.tag);
        const std::unique_ptr<UIElement> element = makeTagElement(row.kind);
        // optmenu must answer 1. opttoggle, which shares its direct base, stays at 0 like the
        // others.
        EXPECT_EQ(static_cast<UITextElement&>(*element).getDefaultJustification(),
                  row.kind == UIElement::kOptMenu ? 1 : 0);
    }
}

// Works in two passes: listed cases show which attributes decide isValid, then the remaining
// classes must be valid without attributes.
TEST(UISkinTags, elementsThatNeedAttributesAreValidOnlyWithThem) {
    using Setup = std::function<void(UIElement&)>;
    struct Case {
        const char8* what;
        int32 kind;
        // Brings a fresh element into the state under test. It receives the base class and casts
        // to the class of the case's kind, so the two must fit together.
        Setup setup;
        // The expected answer of isValid after the setup. A section needs both a path and an area:
        // FRect(10, 0, 10, 20) has a width of 10 - 10 = 0 and is refused, while FRect(0, 0, 20,
        // 10) passes. A filmstrip starts with 0 frames, so a path alone does not make it valid.
        bool valid;
    };
    // For cases that test the element just as it was created.
    const Setup nothing = [](UIElement&) {};
    // Usable for the kinds that have res (7) in their chain, because it casts to UIResElement:
    // section, for example, goes 13, 8, 7. The filmstrip and section setups call it through a
    // reference capture, so it must outlive the case table.
    const auto path = [](UIElement& e) { static_cast<UIResElement&>(e).setPath("knob.png"); };
    // clang-format off
    const Case cases[] = {
        {"res without path", UIElement::kRes, nothing, false},
        {"res with path", UIElement::kRes, path, true},
        {"bitmap without path", UIElement::kBitmap, nothing, false},
        {"bitmap with path", UIElement::kBitmap, path, true},
        {"dbitmap without path", UIElement::kDBitmap, nothing, false},
        {"cursor without path", UIElement::kCursor, nothing, false},
        {"cursor with path", UIElement::kCursor, path, true},
        {"preset without path", UIElement::kPreset, nothing, false},
        {"preset with path", UIElement::kPreset, path, true},
        {"filmstrip with path and no frames", UIElement::kFilmStrip, path, false},
        {"filmstrip with path and one frame", UIElement::kFilmStrip, [&](UIElement& e) { path(e); static_cast<UIFilmStripElement&>(e).setFrameCount(1); }, true},
        {"filmstrip with frames and no path", UIElement::kFilmStrip, [](UIElement& e) { static_cast<UIFilmStripElement&>(e).setFrameCount(4); }, false},
        {"section of zero width", UIElement::kSection, [&](UIElement& e) { path(e); static_cast<UISectionElement&>(e).setRect(FRect(10, 0, 10, 20)); }, false},
        {"section of zero height", UIElement::kSection, [&](UIElement& e) { path(e); static_cast<UISectionElement&>(e).setRect(FRect(0, 5, 20, 5)); }, false},
        {"section with a rectangle", UIElement::kSection, [&](UIElement& e) { path(e); static_cast<UISectionElement&>(e).setRect(FRect(0, 0, 20, 10)); }, true},
        {"section with a rectangle and no path", UIElement::kSection, [](UIElement& e) { static_cast<UISectionElement&>(e).setRect(FRect(0, 0, 20, 10)); }, false},
        {"font without face or name", UIElement::kFont, nothing, false},
        {"font with a name", UIElement::kFont, [](UIElement& e) { e.setName("Title"); }, true},
        {"font with a face", UIElement::kFont, [](UIElement& e) { static_cast<UIFontElement&>(e).setFace(u"Sans"); }, true},
        {"keycommandmemo without class", UIElement::kKeyCommandMemo, nothing, true},
        {"bitmaptextswitch without fonts", UIElement::kBitmapTextSwitch, nothing, false},
        {"bitmaptextswitch with fonts", UIElement::kBitmapTextSwitch, [](UIElement& e) { static_cast<UIBitmapTextSwitchElement&>(e).setFontNames("digits"); }, true},
        {"image without bitmap", UIElement::kImage, nothing, false},
        {"image with a bitmap", UIElement::kImage, [](UIElement& e) { static_cast<UIImageElement&>(e).setBitmap("logo"); }, true},
        {"image with a collection", UIElement::kImage, [](UIElement& e) { static_cast<UIImageElement&>(e).setCollection("icons"); }, true},
        {"bitmapdisplay without bitmap", UIElement::kBitmapDisplay, nothing, false},
        {"bitmapdisplay with a bitmap", UIElement::kBitmapDisplay, [](UIElement& e) { static_cast<UIBitmapDisplayElement&>(e).setBitmap("led"); }, true},
        {"texture without bitmap", UIElement::kTexture, nothing, false},
        {"texture with a bitmap", UIElement::kTexture, [](UIElement& e) { static_cast<UITextureElement&>(e).setBitmap("wood"); }, true},
        {"a without href or name", UIElement::kAnchor, nothing, false},
        {"a with href", UIElement::kAnchor, [](UIElement& e) { static_cast<UIAnchorElement&>(e).setHref("https://example.org"); }, true},
        {"a with a name", UIElement::kAnchor, [](UIElement& e) { e.setName("help"); }, true},
        {"graphics without script", UIElement::kGraphics, nothing, false},
        {"graphics with a script", UIElement::kGraphics, [](UIElement& e) { static_cast<UIGraphicsElement&>(e).setScript("draw"); }, true},
        {"extensible complete", UIElement::kExtensible, [](UIElement& e) { auto& x = static_cast<UIExtensibleElement&>(e); x.setBase("b"); x.setExtension("x"); x.setStyle(1); }, true},
        {"extensible of style 0", UIElement::kExtensible, [](UIElement& e) { auto& x = static_cast<UIExtensibleElement&>(e); x.setBase("b"); x.setExtension("x"); }, false},
        {"extensible without extension", UIElement::kExtensible, [](UIElement& e) { auto& x = static_cast<UIExtensibleElement&>(e); x.setBase("b"); x.setStyle(1); }, false},
        {"extensible without base", UIElement::kExtensible, [](UIElement& e) { auto& x = static_cast<UIExtensibleElement&>(e); x.setExtension("x"); x.setStyle(1); }, false},
        {"dependentcontentview without template", UIElement::kDependentContentView, nothing, false},
        {"dependentcontentview with a template", UIElement::kDependentContentView, [](UIElement& e) { static_cast<UIDependentContentViewElement&>(e).setTemplateName("Page"); }, true},
        {"popupoverlaygadget without template", UIElement::kPopupOverlayGadget, nothing, false},
        {"popupoverlaygadget with a template", UIElement::kPopupOverlayGadget, [](UIElement& e) { static_cast<UIPopupOverlayGadgetElement&>(e).setTemplateName("Popup"); }, true},
        {"render without template", UIElement::kRender, nothing, false},
        {"render with a template", UIElement::kRender, [](UIElement& e) { static_cast<UIRenderElement&>(e).setTemplateName("Shot"); }, true},
        {"dragpad without source or target", UIElement::kDragPad, nothing, false},
        {"dragpad with a source", UIElement::kDragPad, [](UIElement& e) { static_cast<UIDragPadElement&>(e).setSource("tracks"); }, true},
        {"dragpad with a target", UIElement::kDragPad, [](UIElement& e) { static_cast<UIDragPadElement&>(e).setTarget("bin"); }, true},
    };
    // clang-format on
    std::set<int32> tested;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<UIElement> element = makeTagElement(c.kind);
        // The setup runs before isValid is asked, on an element that no other case has touched.
        c.setup(*element);
        EXPECT_EQ(element->isValid(), c.valid);
        // Remembers the kind for the second pass. Several cases for one kind are harmless, as the
        // set keeps a single entry.
        tested.insert(c.kind);
    }
    // Every other class keeps any element it reads.
    for (const SkinTagRow& row : kSkinVocabulary) {
        // Rows without a class have no element, and the listed kinds may well be invalid when
        // empty. control is named separately because it does not occur in the cases and so is not
        // in the set.
        if (row.base == kTagWithoutClass || tested.count(row.kind) || row.kind == UIElement::kControl)
            continue;
        SCOPED_TRACE(row.tag);
        // An element without a single attribute set must pass. A class that gains a required
        // attribute fails here until it gets cases of its own above.
        EXPECT_TRUE(makeTagElement(row.kind)->isValid());
    }
}
