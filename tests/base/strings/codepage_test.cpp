/*
 * Drives the code page conversions through tables of bytes and UTF-16 units, using GoogleTest. The
 * tests cover Windows-1252 character by character and as text, strict UTF-8 decoding, UTF-8
 * encoding, and Japanese page 932. The buffer conversions report success through their return
 * value, a count of units or bytes, so the checks compare exact counts as well as text. The tests
 * share no state and can run in any order.
 */
#include "sequencer/base/strings/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CodePage, mapsWindows1252BytesToUnicode) {
    struct Case {
        uint8 byte;
        char16 unit;
    };
    // The page departs from Latin-1 in 0x80 to 0x9F, so most rows sit there or at its borders.
    // 0x81, 0x8D, 0x8F, 0x90 and 0x9D have no printable character and map to the control of the
    // same value, which lets them convert back.
    const Case cases[] = {
        {0x41, 0x0041}, {0x7F, 0x007F}, {0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160},
        {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x92, 0x2019}, {0x9D, 0x009D},
        {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(windows1252ToUnicode(c.byte), c.unit) << int(c.byte);
        EXPECT_EQ(unicodeToWindows1252(c.unit), int32(c.byte)) << int(c.byte);
    }
}

TEST(CodePage, everyByteSurvivesTheRoundTrip) {
    // Zero is left out because it terminates the text. The expected count of 2 is the character
    // plus that terminator.
    for (int32 b = 1; b < 256; ++b) {
        char8 in[2] = {char8(b), 0};
        char16 wide[2] = {};
        ASSERT_EQ(multiByteToWide(wide, in, 2, kCodePageAnsi), 2) << b;
        char8 back[2] = {};
        ASSERT_EQ(wideToMultiByte(back, wide, 2, kCodePageAnsi), 2) << b;
        EXPECT_EQ(uint8(back[0]), b);
    }
}

TEST(CodePage, replacesWhatWindows1252CannotHold) {
    struct Case {
        std::u16string in;
        std::string out;
    };
    // No input may contain a real question mark, since the usedDefault check below takes any '?'
    // in the expected text as a replacement. U+0080 cannot become byte 0x80 because that byte
    // already stands for the euro sign.
    const Case cases[] = {
        {u"a\u4E00b", "a?b"},
        {u"\u0080", "?"},         // a C1 control that the page maps elsewhere
        {u"x\U0001F600y", "x?y"}, // one replacement for a surrogate pair
        {u"\u20AC", "\x80"},
    };
    for (const Case& c : cases) {
        char8 out[16] = {};
        bool usedDefault = false;
        int32 n = convertToMultiByte(kCodePageAnsi, c.in.c_str(), -1, out, sizeof out, &usedDefault);
        EXPECT_EQ(n, int32(c.out.size() + 1));
        EXPECT_EQ(std::string(out), c.out);
        EXPECT_EQ(usedDefault, c.out.find('?') != std::string::npos);
    }
    EXPECT_EQ(unicodeToWindows1252(0x4E00), -1);
}

TEST(CodePage, decodesUtf8Strictly) {
    struct Case {
        const char8* in;
        std::u16string out;
        bool ok;
    };
    const Case cases[] = {
        {"abc", u"abc", true},
        {"\xC3\xA9", u"\u00E9", true},
        {"\xE2\x82\xAC", u"\u20AC", true},
        {"\xF0\x9F\x98\x80", u"\U0001F600", true},
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF", true},
        {"\xC0\xAF", u"", false},         // overlong
        {"\xE0\x80\x80", u"", false},     // overlong
        {"\xED\xA0\x80", u"", false},     // encoded surrogate
        {"\xF4\x90\x80\x80", u"", false}, // above U+10FFFF
        {"\xE2\x82", u"", false},         // truncated
        {"\x80", u"", false},             // lone continuation byte
        {"a\xFF", u"", false},
    };
    for (const Case& c : cases) {
        std::u16string out;
        EXPECT_EQ(utf8ToUtf16(c.in, out), c.ok) << c.in;
        // A failed decoding must leave nothing behind: "a\xFF" yields an empty string, not the "a"
        // that was valid before the bad byte.
        EXPECT_EQ(out, c.out) << c.in;
        char16 buffer[8];
        EXPECT_EQ(multiByteToWide(buffer, c.in, 8, kCodePageUtf8) > 0, c.ok) << c.in;
    }
}

TEST(CodePage, encodesUtf8) {
    struct Case {
        std::u16string in;
        std::string out;
    };
    const Case cases[] = {
        {u"abc", "abc"},
        {u"\u00E9", "\xC3\xA9"},
        {u"\u20AC", "\xE2\x82\xAC"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
        {std::u16string(1, char16(0xD800)), "\xEF\xBF\xBD"}, // lone surrogate
        {std::u16string{char16(0xDC00), u'a'}, "\xEF\xBF\xBD"
                                               "a"},
    };
    for (const Case& c : cases) EXPECT_EQ(utf16ToUtf8(c.in.c_str(), int32(c.in.size())), c.out);
}

TEST(CodePage, countsLikeTheWindowsConversions) {
    // -1 includes the terminator; a null output asks for the size; a short output fails.
    EXPECT_EQ(convertToWide(kCodePageUtf8, "\xC3\xA9x", -1, nullptr, 0), 3);
    // Three bytes without the terminator are two units: two bytes for U+00E9 and one for x.
    EXPECT_EQ(convertToWide(kCodePageUtf8, "\xC3\xA9x", 3, nullptr, 0), 2);
    char16 small[2];
    EXPECT_EQ(convertToWide(kCodePageAnsi, "abc", -1, small, 2), 0);
    EXPECT_EQ(convertToMultiByte(kCodePageUtf8, u"\u20AC", -1, nullptr, 0), 4);
    char8 tiny[3];
    // The euro sign takes three bytes and the terminator a fourth, so a three-byte buffer fails
    // instead of receiving unterminated text.
    EXPECT_EQ(convertToMultiByte(kCodePageUtf8, u"\u20AC", -1, tiny, 3), 0);
    // An unsupported page gives 0 even when just the size is asked for, so 0 has to be handled as
    // failure there too.
    EXPECT_EQ(convertToWide(437, "abc", -1, nullptr, 0), 0);
    EXPECT_EQ(convertToMultiByte(950, u"abc", -1, nullptr, 0), 0);
}

TEST(CodePage, convertsJapaneseShiftJis) {
    // Windows' page 932: 0x5C stays the backslash, double-byte characters need their second byte.
    struct Case {
        std::string in;
        std::u16string out; // empty: the decoding fails
    };
    const Case cases[] = {
        {"\x83\x65\x83\x58\x83\x67", u"\u30C6\u30B9\u30C8"},
        {"a\\n\x5C", u"a\\n\\"},
        {"\xB1\xB2", u"\uFF71\uFF72"},
        {"\x83", u""},
        {"x\x82", u""},
    };
    for (const Case& c : cases) {
        char16 out[16] = {};
        const int32 n = convertToWide(kCodePageJapanese, c.in.data(), int32(c.in.size()), out, 16);
        // On failure n is 0, which makes the built string empty and matches the empty expectation.
        EXPECT_EQ(std::u16string(out, size_t(n)), c.out) << c.in;
        if (!c.out.empty()) {
            EXPECT_EQ(convertToWide(kCodePageJapanese, c.in.data(), int32(c.in.size()), nullptr, 0),
                      int32(c.out.size()));
        }
    }
    char16 small[2];
    EXPECT_EQ(convertToWide(kCodePageJapanese, "\x83\x65\x83\x58\x83\x67", 6, small, 2), 0);
    // Encoding: what the page cannot hold becomes '?' and is reported.
    char8 bytes[16] = {};
    bool usedDefault = false;
    // The three units become four bytes: two for the katakana, one '?' for U+00E9 and one for the
    // backslash.
    const int32 written =
        convertToMultiByte(kCodePageJapanese, u"\u30C6\u00E9\\", 3, bytes, 16, &usedDefault);
    EXPECT_EQ(std::string(bytes, size_t(written)), "\x83\x65?\\");
    EXPECT_TRUE(usedDefault);
    EXPECT_TRUE(isKnownCodePage(kCodePageJapanese));
}

} // namespace
