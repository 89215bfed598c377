/*
 * Breaks texts into lines, measures them and places them in a box, using a layout with fixed font
 * measures so that every expected number can be worked out by hand. FixedLayout replaces only
 * measuring and line drawing, while breaking and alignment run in TextLayout itself. Drawing
 * passes each line to drawLine, which stores it for the test to compare. The substitution hook is
 * shared state, so the test that installs one has to put the earlier one back before its local
 * hook is destroyed.
 */
#include "sequencer/ui/controls/displays/textlayout.h"

#include "sequencer/ui/doctool/textsubstitutionhook.h"
#include "sequencer/ui/graphics/drawing/udrawdevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every character 10 pixels wide, lines 12 high; drawing writes down each line and its box.
class FixedLayout : public TextLayout {
public:
    FixedLayout(const char16* text, const FRect& rect) : TextLayout(text, rect, nullptr) {}

    struct Line {
        std::u16string text;
        FRect box;
        int32 flags;
    };
    std::vector<Line> drawn;
    TextSubstitutionHook* hookWhileDrawing = nullptr;

protected:
    int32 measureLine(const char16* text) override { return 10 * int32(std::u16string(text).size()); }
    int32 getFontLineHeight() override { return 12; }
    void drawLine(UDrawDevice&, const char16* text, const FRect& box, int32 flags) override {
        drawn.push_back({text, box, flags});
        // The hook is noted during the draw because it is already back in place once draw returns.
        hookWhileDrawing = TextSubstitutionHook::get();
    }
};

std::vector<std::u16string> linesOf(TextLayout& layout) {
    std::vector<std::u16string> lines;
    for (int32 i = 0; i < layout.countLines(); i++) lines.push_back(layout.getLine(i));
    return lines;
}

TEST(TextLayoutTest, breaksAtLineBreaksAndBetweenWords) {
    struct Case {
        const char* name;
        const char16* text;
        int32 width;
        std::vector<std::u16string> lines;
        int32 widest;
    };
    // With 10 pixels a character, "ab cd" takes 50 and fits into 55, but "ab cd ef" would take 80,
    // so "ef" moves to the next line. A word that is too wide is not split, and "\r\n" counts as
    // one break.
    const Case cases[] = {
        {"fits", u"ab cd", 100, {u"ab cd"}, 50},
        {"between words", u"ab cd ef", 55, {u"ab cd", u"ef"}, 50},
        {"the spaces at a break go", u"ab    cd", 30, {u"ab", u"cd"}, 20},
        {"a word wider than the line keeps a line", u"abcdefgh ij", 30, {u"abcdefgh", u"ij"}, 80},
        {"own breaks", u"ab\ncd\r\nef\rgh", 1000, {u"ab", u"cd", u"ef", u"gh"}, 20},
        {"empty paragraph", u"ab\n\ncd", 1000, {u"ab", u"", u"cd"}, 20},
        {"a final break adds no line", u"ab\n", 1000, {u"ab"}, 20},
        {"empty text", u"", 1000, {}, 0},
        {"null text", nullptr, 1000, {}, 0},
        {"no width: a word a line", u"a b", 0, {u"a", u"b"}, 10},
        {"a tab is five spaces", u"a\tb", 1000, {u"a     b"}, 70},
        {"tabs at a break go like spaces", u"ab\t\tcd", 30, {u"ab", u"cd"}, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixedLayout layout(c.text, FRect(0, 0, c.width, 100));
        EXPECT_EQ(linesOf(layout), c.lines);
        EXPECT_EQ(layout.getWidestLine(), c.widest);
        EXPECT_EQ(layout.getLineHeight(), 12);
        // An empty paragraph takes a full line, so "ab\n\ncd" is 36 pixels high, while an empty or
        // null text has no lines and height 0.
        EXPECT_EQ(layout.getHeight(), 12 * int32(c.lines.size()));
    }
}

TEST(TextLayoutTest, placesTheBlockAndEachLineByTheAlignmentBits) {
    struct Case {
        const char* name;
        int32 flags;
        int32 firstTop;
        int32 lineFlags;
    };
    // Two lines (24 pixels) in (5, 10, 105, 70).
    const Case cases[] = {
        {"top left", 0x11, 10, 0x11},
        {"bottom right", 0x22, 46, 0x12},
        {"centred", 0x00, 28, 0x10},
        {"several-lines flag dropped", 0x51, 10, 0x11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixedLayout layout(u"ab\ncd", FRect(5, 10, 105, 70));
        UPhysicalDrawDevice port;
        layout.draw(port, c.flags);
        ASSERT_EQ(layout.drawn.size(), 2u);
        // Each line's box spans the full width, so horizontal alignment is left to the flags.
        EXPECT_EQ(layout.drawn[0].box, FRect(5, c.firstTop, 105, c.firstTop + 12));
        EXPECT_EQ(layout.drawn[1].box, FRect(5, c.firstTop + 12, 105, c.firstTop + 24));
        EXPECT_EQ(layout.drawn[0].flags, c.lineFlags);
    }
}

TEST(TextLayoutTest, linesDrawWithoutTheSubstitutionHookWhichIsPutBackAfterwards) {
    // Only the address of this hook matters; its methods just have to exist.
    struct Hook : TextSubstitutionHook {
        const char16* replaceText(UDrawDevice*, const char16* text, const URect&, int32) override {
            return text;
        }
        int32 getStringWidth(const UFont&, const char16*) override { return 0; }
        int32 getStringExtent(const UFont&, const char16*, URect&) override { return 0; }
    } hook;
    TextSubstitutionHook* before = TextSubstitutionHook::install(&hook);
    FixedLayout layout(u"ab", FRect(0, 0, 100, 100));
    UPhysicalDrawDevice port;
    layout.draw(port, 0x11);
    ASSERT_EQ(layout.drawn.size(), 1u);
    EXPECT_EQ(layout.hookWhileDrawing, nullptr);
    // install answers the hook it replaces, so this one call both restores the earlier hook and
    // proves that draw had put this one back.
    EXPECT_EQ(TextSubstitutionHook::install(before), &hook);
}

} // namespace
