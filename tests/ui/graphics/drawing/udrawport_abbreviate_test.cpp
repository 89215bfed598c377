// Shortening one-line texts to a rectangle's width: each of the five ways, the texts too short
// to shorten, texts that fit already and widths nothing reaches.
#include "sequencer/ui/graphics/drawing/udrawport.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/win/urect.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A port of no view whose font measures every character 10 pixels wide.
class TenPixelAbbreviationPort : public UDrawPort {
public:
    TenPixelAbbreviationPort() : UDrawPort(nullptr) {}
    // Counts UTF-16 units up to the terminating zero, so the three dots cost 30 pixels and
    // expected lengths can be worked out by hand.
    int32 getStringWidth(const char16* text) override { return 10 * int32(std::u16string(text).size()); }
};

// The port changes its String in place, so the text is copied in first and the result copied out
// before the String goes. The port's own return value is passed on only if answer is given.
std::u16string abbreviatedBy(const char16* text, int32 width, int32 mode, bool* answer = nullptr) {
    TenPixelAbbreviationPort port;
    String value(text);
    const bool result = port.abbreviateText(value, URect(FRect(0, 0, width, 20)), mode);
    if (answer) *answer = result;
    return std::u16string(value.text16());
}

TEST(UDrawPortAbbreviation, eachModeShortensItsWay) {
    using P = UDrawPort;
    struct Case {
        const char* name;
        const char16* text;
        int32 width;
        int32 mode;
        const char16* result;
    };
    // A result must be narrower than the rectangle, so width 100 allows nine characters:
    // "abcd...xt" is just short enough. The path at 250 allows 24; its form with "Live" needs 26
    // and so appears only at 300. For "Recording level" at 60, five characters are allowed:
    // dropping the space and vowels leaves "Rcrdnglvl", and then l, v, l and g go from the end.
    const Case cases[] = {
        {"keep the end: the last two characters after the dots", u"abcdefghijkl.txt", 100,
         P::kAbbreviateKeepEnd, u"abcd...xt"},
        {"keep the end: no form fits", u"abcdefghijkl.txt", 20, P::kAbbreviateKeepEnd, u"abcdefghijkl.txt"},
        {"middle: spaces go from the end first", u"a b c d e f g h", 100, P::kAbbreviateMiddle, u"a bcdefgh"},
        {"middle: other spaces count", u"ab\u00a0cd\u3000ef\u2009gh", 90, P::kAbbreviateMiddle, u"abcdefgh"},
        {"middle: then the middle is cut", u"abcdefghijklmnop", 100, P::kAbbreviateMiddle, u"abc...nop"},
        {"middle: nothing fits, the spaces stay dropped", u"ab cd ef gh", 10, P::kAbbreviateMiddle,
         u"abcdefgh"},
        {"path: first two components, dots, the file", u"C:\\Users\\me\\Music\\Live\\take.wav", 250,
         P::kAbbreviatePath, u"C:\\Users\\...\\take.wav"},
        {"path: as many last components as fit", u"C:\\Users\\me\\Music\\Live\\take.wav", 300,
         P::kAbbreviatePath, u"C:\\Users\\...\\Live\\take.wav"},
        {"path: the first component alone", u"C:\\Users\\me\\Music\\Live\\take.wav", 160, P::kAbbreviatePath,
         u"C:\\...\\take.wav"},
        {"path: no form fits, the middle is cut", u"C:\\Users\\me\\Music\\Live\\take.wav", 100,
         P::kAbbreviatePath, u"C:...wav"},
        {"path: one backslash is cut in the middle", u"C:\\averylongname.wav", 100, P::kAbbreviatePath,
         u"C:\\...wav"},
        {"vowels: spaces, then vowels from the end", u"Save the take", 100, P::kAbbreviateVowels,
         u"Savethetk"},
        {"vowels: the first three characters keep their spaces", u"A B Cooe", 50, P::kAbbreviateVowels,
         u"A BC"},
        {"vowels: then other lower-case letters", u"Recording level", 60, P::kAbbreviateVowels, u"Rcrdn"},
        {"vowels: upper-case letters stay, then the middle is cut", u"ABCDEFGHIJ", 60, P::kAbbreviateVowels,
         u"A...J"},
        {"automatic below 90 pixels drops vowels", u"Recording level", 60, P::kAbbreviateAuto, u"Rcrdn"},
        {"automatic from 90 pixels cuts the middle", u"Recording level", 120, P::kAbbreviateAuto,
         u"Reco...evel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool answer = false;
        EXPECT_EQ(abbreviatedBy(c.text, c.width, c.mode, &answer), std::u16string(c.result));
        // True even where nothing fitted, so the answer does not promise that the text is now
        // narrow enough.
        EXPECT_TRUE(answer);
    }
}

// Seven characters measure 70 pixels, far over the width of 10, and still stay whole: the length
// is what decides, and the answer is then false.
TEST(UDrawPortAbbreviation, shortTextsAndTextsThatFitStayAsTheyAre) {
    struct Case {
        const char* name;
        const char16* text;
        int32 width;
        bool answer;
    };
    const Case cases[] = {
        {"seven characters are never shortened", u"abcdefg", 10, false},
        {"nor is an empty text", u"", 10, false},
        {"eight characters that fit", u"abcdefgh", 81, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Relies on the mode constants being consecutive from kAbbreviateKeepEnd to
        // kAbbreviateAuto.
        for (int32 mode = UDrawPort::kAbbreviateKeepEnd; mode <= UDrawPort::kAbbreviateAuto; ++mode) {
            // Starts as the opposite of the expected value, so an answer that is never written
            // fails the check.
            bool answer = !c.answer;
            EXPECT_EQ(abbreviatedBy(c.text, c.width, mode, &answer), std::u16string(c.text)) << mode;
            EXPECT_EQ(answer, c.answer) << mode;
        }
    }
    // Eight characters are exactly 80 pixels; together with the case at 81 this pins the limit to
    // the pixel.
    EXPECT_NE(abbreviatedBy(u"abcdefgh", 80, UDrawPort::kAbbreviateMiddle), u"abcdefgh")
        << "as wide as the rectangle does not fit";
}

// A String built from a plain char literal starts out narrow, and shortening changes its storage
// as well as its text.
TEST(UDrawPortAbbreviation, aNarrowTextBecomesWide) {
    TenPixelAbbreviationPort port;
    String text("abcdefghijklmnop");
    // Without this precondition the later isWide() check would prove nothing.
    ASSERT_FALSE(text.isWide());
    EXPECT_TRUE(port.abbreviateText(text, URect(FRect(0, 0, 100, 20)), UDrawPort::kAbbreviateMiddle));
    // Asked before text16() is called, so that call can have no part in the answer.
    EXPECT_TRUE(text.isWide());
    EXPECT_EQ(std::u16string(text.text16()), u"abc...nop");
}

} // namespace
