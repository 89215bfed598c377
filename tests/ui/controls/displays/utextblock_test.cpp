// The line breaker: where lines break in English and in a Japanese user interface, tabs, line
// ends, where the lines are drawn for each flag, the text hook, and the three wrapped-text
// functions with a real font.
#include "sequencer/ui/controls/displays/utextblock.h"

#include "sequencer/foundation/settings/flocale.h"
#include "sequencer/ui/doctool/textsubstitutionhook.h"
#include "sequencer/ui/graphics/drawing/udrawdevice.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/win/urect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every character 10 pixels wide and the font's extent 11 high (lines of 12, or 13 in a
// Japanese user interface); drawing writes down each line and its box.
class FixedBlock : public UTextBlock {
public:
    FixedBlock(const char16* text, const FRect& rect) : UTextBlock(text, rect, nullptr) {}

    struct Line {
        std::u16string text;
        FRect box;
        int32 alignment;
    };
    std::vector<Line> drawn;
    TextSubstitutionHook* hookWhileDrawing = nullptr;

    int32 getTextWidth(const char16* text) override { return 10 * int32(std::u16string(text).size()); }
    int32 getTextExtent(const char16* text, URect& out) override {
        out.rect = FRect(0, 0, getTextWidth(text), 11);
        return out.rect.right;
    }

protected:
    void drawLine(UDrawDevice&, const char16* text, const FRect& box, int32 alignment) override {
        drawn.push_back({text, box, alignment});
        hookWhileDrawing = TextSubstitutionHook::get();
    }
};

std::vector<std::u16string> textBlockLines(UTextBlock& block) {
    std::vector<std::u16string> lines;
    for (int32 i = 0; i < block.getLineCount(); i++) lines.push_back(block.getLine(i));
    return lines;
}

// Puts the user interface into a language for one test.
class TextBlockLanguage {
public:
    explicit TextBlockLanguage(int32 index) : before(FLocale::instance()->getLanguageIndex()) {
        FLocale::instance()->setLanguageIndex(index);
    }
    ~TextBlockLanguage() { FLocale::instance()->setLanguageIndex(before); }

private:
    int32 before;
};

constexpr int32 kTextBlockJapanese = 3;

TEST(UTextBlockTest, breaksAtSpacesTabsAndLineEnds) {
    struct Case {
        const char* name;
        const char16* text;
        int32 width;
        std::vector<std::u16string> lines;
        int32 widest;
    };
    const Case cases[] = {
        {"fits", u"ab cd", 100, {u"ab cd"}, 51},
        {"between words", u"ab cd ef", 55, {u"ab cd", u"ef"}, 51},
        {"three words, a box just wide enough for two", u"ab cd ef", 51, {u"ab cd", u"ef"}, 51},
        {"a line as wide as the box does not fit", u"ab cd ef", 50, {u"ab", u"cd", u"ef"}, 21},
        {"the spaces at a break go", u"ab    cd", 30, {u"ab", u"cd"}, 21},
        {"spaces inside a line stay", u"ab  cd", 100, {u"ab  cd"}, 61},
        {"a word wider than the box keeps a line", u"abcdefgh ij", 30, {u"abcdefgh", u"ij"}, 81},
        {"own line ends", u"ab\ncd\r\nef\rgh", 1000, {u"ab", u"cd", u"ef", u"gh"}, 21},
        {"a second line end is an empty line", u"ab\n\ncd", 1000, {u"ab", u"", u"cd"}, 21},
        {"CR LF CR LF is one empty line", u"a\r\n\r\nb", 1000, {u"a", u"", u"b"}, 11},
        {"LF CR is one line end", u"a\n\rb", 1000, {u"a", u"b"}, 11},
        {"three LF are two empty lines", u"a\n\n\nb", 1000, {u"a", u"", u"", u"b"}, 11},
        {"a final line end adds no line", u"ab\n", 1000, {u"ab"}, 21},
        {"two final line ends add one", u"ab\n\n", 1000, {u"ab", u""}, 21},
        {"a leading line end is no empty first line", u"\nab", 1000, {u"ab"}, 21},
        {"spaces after a line end indent", u"a\n  b", 1000, {u"a", u"  b"}, 31},
        {"an over-wide word before an empty line keeps the empty line",
         u"abcdefgh\n\nij",
         30,
         {u"abcdefgh", u"", u"ij"},
         81},
        {"empty text", u"", 1000, {}, 0},
        {"null text", nullptr, 1000, {}, 0},
        {"no width: a word a line", u"a b", 0, {u"a", u"b"}, 11},
        {"a tab is five spaces", u"a\tb", 1000, {u"a     b"}, 71},
        {"a tab measures five spaces", u"a\tb", 70, {u"a", u"b"}, 11},
        {"tabs at a break go like spaces", u"ab\t\tcd", 30, {u"ab", u"cd"}, 21},
        {"words never break inside", u"abcdef", 30, {u"abcdef"}, 61},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixedBlock block(c.text, FRect(0, 0, c.width, 100));
        EXPECT_EQ(textBlockLines(block), c.lines);
        EXPECT_EQ(block.getWidestLine(), c.widest);
        EXPECT_EQ(block.getLineHeight(), 12);
        EXPECT_EQ(block.getHeight(), 12 * int32(c.lines.size()));
    }
}

TEST(UTextBlockTest, aJapaneseUserInterfaceBreaksAtAnyCharacter) {
    TextBlockLanguage japanese(kTextBlockJapanese);
    struct Case {
        const char* name;
        const char16* text;
        int32 width;
        std::vector<std::u16string> lines;
    };
    const Case cases[] = {
        {"between any two characters",
         u"\u3042\u3044\u3046\u3048\u304a",
         25,
         {u"\u3042\u3044", u"\u3046\u3048", u"\u304a"}},
        {"latin words break inside too", u"abcdef", 35, {u"abc", u"def"}},
        {"the spaces at a break still go", u"ab  cd", 25, {u"ab", u"cd"}},
        {"line ends still end lines", u"\u3042\n\u3044", 1000, {u"\u3042", u"\u3044"}},
        {"no width: a character a line", u"\u3042\u3044", 0, {u"\u3042", u"\u3044"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixedBlock block(c.text, FRect(0, 0, c.width, 100));
        EXPECT_EQ(textBlockLines(block), c.lines);
        EXPECT_EQ(block.getLineHeight(), 13) << "the extent's height and two";
    }
    TextBlockLanguage english(0);
    FixedBlock block(u"abcdef", FRect(0, 0, 35, 100));
    EXPECT_EQ(textBlockLines(block), std::vector<std::u16string>{u"abcdef"});
}

TEST(UTextBlockTest, placesTheLinesByTheFlags) {
    struct Case {
        const char* name;
        const char16* text;
        int32 flags;
        // The lines in drawing order with the top of each.
        std::vector<std::u16string> lines;
        std::vector<int32> tops;
        int32 alignment;
    };
    // Lines of 12 in (5, 10, 105, 70), 60 high.
    const Case cases[] = {
        {"alignment alone centres", u"ab\ncd", 0x01, {u"ab", u"cd"}, {28, 40}, 0x01},
        {"no flag centres", u"ab\ncd", 0x00, {u"ab", u"cd"}, {28, 40}, 0x00},
        {"top", u"ab\ncd", 0x12, {u"ab", u"cd"}, {10, 22}, 0x02},
        {"any other bit keeps the top", u"ab\ncd", 0x04, {u"ab", u"cd"}, {10, 22}, 0x00},
        {"0x8 as well", u"ab\ncd", 0x09, {u"ab", u"cd"}, {10, 22}, 0x01},
        {"bottom anchored: last line first, at the bottom", u"ab\ncd", 0x22, {u"cd", u"ab"}, {58, 46}, 0x02},
        {"bottom anchored, more lines than room: the last ones inside",
         u"a\nb\nc\nd\ne\nf",
         0x20,
         {u"f", u"e", u"d", u"c", u"b", u"a"},
         {58, 46, 34, 22, 10, -2},
         0x00},
        {"a block taller than the box is not centred",
         u"a\nb\nc\nd\ne\nf",
         0x00,
         {u"a", u"b", u"c", u"d", u"e", u"f"},
         {10, 22, 34, 46, 58, 70},
         0x00},
        {"empty lines take their height undrawn", u"ab\n\ncd", 0x11, {u"ab", u"cd"}, {10, 34}, 0x01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixedBlock block(c.text, FRect(5, 10, 105, 70));
        UPhysicalDrawDevice port;
        block.draw(port, c.flags);
        ASSERT_EQ(block.drawn.size(), c.lines.size());
        for (size_t i = 0; i < c.lines.size(); i++) {
            EXPECT_EQ(block.drawn[i].text, c.lines[i]) << i;
            EXPECT_EQ(block.drawn[i].box, FRect(5, c.tops[i], 105, c.tops[i] + 12)) << i;
            EXPECT_EQ(block.drawn[i].alignment, c.alignment) << i;
        }
    }
}

class TextBlockUppercaseHook : public TextSubstitutionHook {
public:
    const char16* replaceText(UDrawDevice*, const char16* text, const URect&, int32) override {
        replaced = text;
        for (char16& c : replaced)
            if (c >= u'a' && c <= u'z') c = char16(c - u'a' + u'A');
        return replaced.c_str();
    }
    int32 getStringWidth(const UFont&, const char16*) override { return 0; }
    int32 getStringExtent(const UFont&, const char16*, URect&) override { return 0; }

    std::u16string replaced;
};

TEST(UTextBlockTest, theHookReplacesTheTextAndIsOffWhileTheLinesDraw) {
    TextBlockUppercaseHook hook;
    TextSubstitutionHook* before = TextSubstitutionHook::install(&hook);
    FixedBlock block(u"ab cd", FRect(0, 0, 100, 100));
    UPhysicalDrawDevice port;
    block.draw(port, 0x11);
    ASSERT_EQ(block.drawn.size(), 1u);
    EXPECT_EQ(block.drawn[0].text, u"AB CD");
    EXPECT_EQ(block.hookWhileDrawing, nullptr);
    EXPECT_EQ(TextSubstitutionHook::install(before), &hook);
}

TEST(UTextBlockTest, setTextBreaksTheNewText) {
    FixedBlock block(u"ab cd ef", FRect(0, 0, 30, 100));
    EXPECT_EQ(block.getLineCount(), 3);
    block.setText(u"gh");
    EXPECT_EQ(textBlockLines(block), std::vector<std::u16string>{u"gh"});
    EXPECT_EQ(block.getWidestLine(), 21);
    block.setText(nullptr);
    EXPECT_EQ(block.getLineCount(), 0);
    EXPECT_EQ(block.getWidestLine(), 0);
}

TEST(UTextBlockTest, wrappedTextFunctionsMeasureWithTheFont) {
    const UFont font;
    URect extent;
    font.getStringExtent(u"Wp", extent);
    const int32 lineHeight = extent.rect.getHeight() + 1;
    const int32 wordWidth = font.getStringWidth(u"word");

    int32 width = -1;
    int32 height = -1;
    EXPECT_TRUE(getWrappedTextSize(u"word\nword word", font, width, height));
    EXPECT_EQ(width, font.getStringWidth(u"word word") + 1) << "no wrapping";
    EXPECT_EQ(height, 2 * lineHeight);
    EXPECT_FALSE(getWrappedTextSize(u"", font, width, height));
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);

    EXPECT_EQ(getWrappedTextHeight(u"word word word", wordWidth + 1, font), 3 * lineHeight);
    EXPECT_EQ(getWrappedTextHeight(u"word word word", 100000, font), lineHeight);

    UPhysicalDrawDevice port;
    EXPECT_EQ(drawWrappedText(port, u"word word", FRect(0, 0, wordWidth + 1, 100), font, 0x11),
              2 * lineHeight);
}

} // namespace
