/*
 * Reads layout elements, from the fixture file or from tags built in place, and checks what their
 * attributes turn into: numbers, flag bits, points and plain texts. A default scheme with margin 9
 * is installed around each test, because a missing margin is taken from it. The tests pair
 * elements with tables of expected values by position, so those tables must follow the order of
 * the file.
 */
#include "sequencer/ui/skin/uilayoutelements.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/skin/uiattributelist.h"
#include "sequencer/ui/skin/uischemeelement.h"
#include "tests/ui/skin/skinpackfixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using skintest::attributesOf;
using skintest::findTag;
using skintest::fixtureTags;
using skintest::readElement;
using skintest::utf8Of;

// The fixture's elements of one tag, in file order.
std::vector<std::unique_ptr<UIElement>> readLayouts(const char* name) {
    // Each call reads the fixture again and hands ownership to the caller. An unmatched tag name
    // gives an empty vector, so callers assert the size before they use front().
    std::vector<std::unique_ptr<UIElement>> elements;
    for (const XmlTag& tag : fixtureTags("elements/layout.xml"))
        if (tag.name == name) elements.push_back(readElement(tag));
    return elements;
}

// Installs a default scheme whose margin is 9 for the test.
class LayoutElements : public ::testing::Test {
protected:
    // The metrics element lives only for this method, so the margin has to be applied to the
    // scheme before it goes. The cast relies on createEntry making a UISizeElement for kSize.
    void SetUp() override {
        scheme = new UScheme;
        UISchemeElement metrics;
        static_cast<UISizeElement*>(metrics.createEntry(UIElement::kSize, u"margin"))->setValue(9);
        scheme->applySkinScheme(metrics);
        UScheme::setDefaultScheme(scheme);
    }
    void TearDown() override {
        // The global is cleared before the reference is given up, so that it does not point to a
        // scheme that may be gone.
        UScheme::setDefaultScheme(nullptr);
        scheme->release();
    }
    // Kept as a member because a test that clears the default scheme has to install the same one
    // again.
    UScheme* scheme = nullptr;
};

TEST_F(LayoutElements, framesRowsAndColumnsReadTheirGeometryAttachAndStyle) {
    struct Case {
        const char* tag;
        int32 kind;
        int32 width, height, margin, spacing, attach, style;
        const char* title;
    };
    // Flags are written as sums of the words tested below: 4 | 32 is sizewindow and clip, 0x300 is
    // left and top, and the column combines equalsize, table, resizeParents and
    // fitinparentattached.
    const Case cases[] = {
        // "x40" holds no number where the scan starts, so the height is the number after it.
        {"frame", UIElement::kFrame, 120, 40, 3, 9, 0xF00, 4 | 32, "Frame"},
        // "horizontal" and "vertical" are left to the kinds.
        {"row", UIElement::kRow, 0, 0, 9, 9, 0x300, 32, "Plain"},
        {"col", UIElement::kCol, 0, 0, 0, 7, 0, 256 | 1024 | 131072 | 65536, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<UIElement>> elements = readLayouts(c.tag);
        ASSERT_EQ(elements.size(), 1u) << c.tag;
        // The cast is unchecked and precedes the kind test, so a tag may join this table only if
        // it is read as a UIFrameElement.
        auto& frame = static_cast<UIFrameElement&>(*elements.front());
        EXPECT_EQ(frame.getKind(), c.kind);
        EXPECT_TRUE(frame.isKindOf(UIElement::kFrame));
        EXPECT_FALSE(frame.isKindOf(UIElement::kView)) << "layout elements are no views";
        EXPECT_EQ(frame.getWidth(), c.width) << c.tag;
        EXPECT_EQ(frame.getHeight(), c.height) << c.tag;
        EXPECT_EQ(frame.getMargin(), c.margin) << c.tag;
        EXPECT_EQ(frame.getSpacing(), c.spacing) << c.tag;
        EXPECT_EQ(frame.getAttach(), c.attach) << c.tag;
        EXPECT_EQ(frame.getStyle(), c.style) << c.tag;
        EXPECT_EQ(utf8Of(frame.getTitle()), c.title) << c.tag;
    }
}

TEST_F(LayoutElements, attachAndLayoutWordsByTheirTables) {
    struct Case {
        const char* attach;
        int32 bits;
    };
    // Words are split at a bar or a blank and must match whole, so "topmost" sets nothing. "all"
    // counts only when it is the entire text: in "all left" it is ignored and just left, 0x100,
    // remains.
    const Case attaches[] = {{"all", 0xF00},      {"left|top", 0x300}, {"right bottom", 0xC00},
                             {"all left", 0x100}, {"topmost", 0},      {"", 0}};
    for (const Case& c : attaches) {
        XmlTag tag;
        tag.name = "frame";
        tag.attributes = {{"attach", c.attach}};
        std::unique_ptr<UIElement> element = readElement(tag);
        EXPECT_EQ(static_cast<UIFrameElement&>(*element).getAttach(), c.bits) << c.attach;
    }
    const char* words[] = {"horizontal",   "vertical",        "sizewindow",          "wordwrap",
                           "clip",         "clipfirst",       "equalsize",           "equalsizeattached",
                           "table",        "wrapkeepsaspect", "stretchmargin",       "stretchspacing",
                           "stretchviews", "fitinparent",     "fitinparentattached", "resizeParents"};
    // Matched to the words by index, so both lists must change together. The values are powers of
    // two, but 8 and 128 have no word.
    const int32 values[] = {1,    2,    4,    16,   32,    64,    256,   512,
                            1024, 2048, 4096, 8192, 16384, 32768, 65536, 131072};
    for (size_t i = 0; i < std::size(words); i++)
        EXPECT_EQ(parseFlagWords(words[i], UIFrameElement::kStyleWords), values[i]) << words[i];
    EXPECT_EQ(parseFlagWords("resizeparents", UIFrameElement::kStyleWords), 0) << "words are case-sensitive";

    // Without a default scheme an empty margin is 0.
    UScheme::setDefaultScheme(nullptr);
    XmlTag bare;
    bare.name = "row";
    std::unique_ptr<UIElement> row = readElement(bare);
    EXPECT_EQ(static_cast<UIFrameElement&>(*row).getMargin(), 0);
    // Puts the fixture's scheme back, so that the state is again the one SetUp made.
    UScheme::setDefaultScheme(scheme);
}

TEST_F(LayoutElements, loopsConditionsAndMutablesKeepTheirTexts) {
    struct ForCase {
        const char* variable;
        FPoint range, offset;
        int32 step;
        const char* condition;
        int32 style;
    };
    const ForCase loops[] = {
        {"i", FPoint(0, 3), FPoint(10, 20), 2, "X", 2},
        // One number or a word leaves the pair; an empty step is 1.
        {"j", FPoint(), FPoint(), 1, "", 0},
        {"k", FPoint(), FPoint(), 15, "", 3},
    };
    // The loops are compared with the table by index, and the size check below keeps that index
    // inside both.
    std::vector<std::unique_ptr<UIElement>> elements = readLayouts("for");
    ASSERT_EQ(elements.size(), std::size(loops));
    for (size_t i = 0; i < elements.size(); i++) {
        auto& loop = static_cast<UIForElement&>(*elements[i]);
        const ForCase& c = loops[i];
        EXPECT_EQ(utf8Of(loop.getName()), c.variable) << "the variable is kept as the name";
        EXPECT_EQ(loop.getRange(), c.range) << c.variable;
        EXPECT_EQ(loop.getOffset(), c.offset) << c.variable;
        EXPECT_EQ(loop.getStep(), c.step) << c.variable;
        EXPECT_EQ(utf8Of(loop.getCondition()), c.condition) << c.variable;
        EXPECT_EQ(loop.getStyle(), c.style) << c.variable;
    }
    std::vector<std::unique_ptr<UIElement>> variants = readLayouts("variant");
    ASSERT_EQ(variants.size(), 1u);
    EXPECT_EQ(utf8Of(variants.front()->getName()), "WINDOWS") << "the condition is kept as the name";
    std::vector<std::unique_ptr<UIElement>> sets = readLayouts("set");
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(utf8Of(sets.front()->getName()), "!X");

    std::vector<std::unique_ptr<UIElement>> mutables = readLayouts("mutable");
    ASSERT_EQ(mutables.size(), 1u);
    const auto& changing = static_cast<UIMutableElement&>(*mutables.front());
    // Listed in the order of the Text enumeration. The loop runs to kTextCount, so a new text
    // needs an entry here too, or the loop would read past the array.
    const char* expected[] = {"v", "s", "i", "c", "child"};
    for (int32 i = 0; i < UIMutableElement::kTextCount; i++)
        EXPECT_EQ(utf8Of(changing.getText(UIMutableElement::Text(i))), expected[i]);

    // A controller keeps its two texts in the name and data that every element has, so no cast is
    // needed.
    std::vector<std::unique_ptr<UIElement>> controllers = readLayouts("controller");
    ASSERT_EQ(controllers.size(), 1u);
    EXPECT_EQ(utf8Of(controllers.front()->getName()), "ctl");
    EXPECT_EQ(utf8Of(controllers.front()->getData()), "d");
}

} // namespace
