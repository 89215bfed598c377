/*
 * Tests the text conversions built on the string classes: printf-style formatting, number
 * scanning, numbered names, trimming and case, natural ordering, hashing, Pascal strings and
 * Base64. The formatter is expected to follow Windows conventions on any platform and to ignore
 * the process locale. Most tests run a table of inputs and compare the result as narrow text
 * through narrowOf, which leaves the string's own width alone. Failure cases also check that the
 * value or text stays unchanged.
 */
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/textformat.h"
#include "sequencer/base/strings/textfunctions.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

std::string narrowOf(const String& s) {
    // text8 would narrow the string itself, so it works on a copy. The returned std::string is
    // filled before that copy is destroyed.
    String copy(s);
    return copy.text8();
}

TEST(StringFormat, formatsNarrowWithTheWindowsConversions) {
    struct Case {
        std::string expected;
        std::string actual;
    };
    auto fmt = [](const char8* format, auto... args) {
        char8 out[256];
        printText8(out, sizeof out, format, args...);
        return std::string(out);
    };
    // Integers follow the Windows sizes: %lx takes 32 bits, %hd keeps the low 16, so 0x1FFFB
    // becomes 0xFFFB or -5, and %hhu keeps 8, so 263 becomes 7. In a narrow format %S and %ls take
    // UTF-16 text and pass it through the code page. "%3.2s" first cuts to two characters and then
    // pads to three. %n writes nothing, which is why a null pointer may be passed for it.
    const Case cases[] = {
        {"-9223372036854775807", fmt("%I64d", int64(-9223372036854775807LL))},
        {"18446744073709551615", fmt("%I64u", uint64(18446744073709551615ULL))},
        {"7fffffff", fmt("%lx", int32(0x7FFFFFFF))},
        {"[  42]", fmt("[%4d]", 42)},
        {"[42  ]", fmt("[%-4d]", 42)},
        {"[0042]", fmt("[%04d]", 42)},
        {"[  42]", fmt("[%*d]", 4, 42)},
        {"3.14", fmt("%.2f", 3.14159)},
        {"1.500000", fmt("%lf", 1.5)},
        {"abc|\xE9", fmt("%s|%ls", "abc", u"\u00E9")},
        {"?", fmt("%S", u"\u4E00")},
        {"[ ab]", fmt("[%3.2s]", "abc")},
        {"(null)", fmt("%s", static_cast<const char8*>(nullptr))},
        {"x", fmt("%c", 'x')},
        {"100%", fmt("100%%")},
        {"5%", fmt("%d%5%", 5)},
        {"[%y] %d", fmt("[%y] %d", 3)}, // after an unknown conversion the rest is text
        {"000000000000BEEF", fmt("%p", reinterpret_cast<void*>(0xBEEF))},
        {"ab", fmt("a%nb", static_cast<int*>(nullptr))},
        {"-5 7", fmt("%hd %hhu", int(0x1FFFB), 263)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(StringFormat, formatsWideWithCharSixteenText) {
    struct Case {
        std::u16string expected;
        std::u16string actual;
    };
    auto fmt = [](const char16* format, auto... args) {
        char16 out[256];
        printText16(out, 256, format, args...);
        return std::u16string(out);
    };
    // In a wide format the meanings swap: %s takes UTF-16 text, while %S and %hs take narrow text.
    // Field widths count characters, so "%2s" puts one space before a single U+4E00.
    const Case cases[] = {
        {u"12345678901", fmt(u"%I64d", int64(12345678901LL))},
        {u"\u4E00|abc", fmt(u"%s|%hs", u"\u4E00", "abc")},
        {u"\u00E9", fmt(u"%S", "\xE9")},
        {u"\u00E9x", fmt(u"%c%hc", int(u'\u00E9'), 'x')},
        {u"2.50", fmt(u"%.2lf", 2.5)},
        {u"[ \u4E00]", fmt(u"[%2s]", u"\u4E00")},
        {u"ff", fmt(u"%x", 255u)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(StringFormat, cutsOutputAt4095Characters) {
    std::string longText(5000, 'x');
    String s;
    s.printf("%s", longText.c_str());
    EXPECT_EQ(s.length(), 4095);
    // The limit applies to characters in both widths, and a wide format makes the string wide.
    s.printf(u"%hs", longText.c_str());
    EXPECT_EQ(s.length(), 4095);
    EXPECT_TRUE(s.isWide());
}

TEST(StringFormat, keepsThePointWhateverTheProcessLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // The name has to be copied, because the next setlocale call may overwrite the storage behind
    // the returned pointer.
    std::string saved = previous ? previous : "C";
    // German numbers use a decimal comma, so formatting or scanning through the C library's locale
    // would show up here.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale installed";
    String s;
    s.printFloat(1.25);
    double value = 0;
    bool scanned = ConstString("2.5").scanFloat(value);
    // The locale is restored before the checks, so even a failing expectation does not leave the
    // comma active for later tests.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(narrowOf(s), "1.25");
    EXPECT_TRUE(scanned);
    EXPECT_EQ(value, 2.5);
}

TEST(StringFormat, printsNumbersInTheCurrentWidth) {
    struct Case {
        double value;
        const char8* text;
    };
    // Trailing zeros are dropped, but one decimal always remains: 3.0 prints as "3.0", not "3".
    const Case floats[] = {{3.0, "3.0"}, {0.125, "0.125"}, {-1.25, "-1.25"},
                           {1.5, "1.5"}, {2.0, "2.0"},     {100.0, "100.0"}};
    for (const Case& c : floats) {
        // The "" argument makes this string narrow, whereas the default one below is wide;
        // printing keeps whichever width it finds.
        String narrow("");
        narrow.printFloat(c.value);
        EXPECT_FALSE(narrow.isWide());
        EXPECT_EQ(narrowOf(narrow), c.text);
        String wide;
        wide.printFloat(c.value);
        EXPECT_TRUE(wide.isWide());
        EXPECT_EQ(narrowOf(wide), c.text);
    }
    String wide;
    wide.printInt64(-12);
    EXPECT_TRUE(wide.isWide());
    EXPECT_EQ(narrowOf(wide), "-12");
}

TEST(StringScan, parsesNumbersFromAnOffset) {
    struct Case {
        ConstString text;
        uint32 offset;
        bool scanToEnd;
        bool ok;
        int64 value;
    };
    // Without scanToEnd the number must begin at the offset, apart from leading spaces. With it,
    // other characters are skipped until a number starts, so "abc12" gives 12. An offset at the
    // end of the text fails.
    const Case cases[] = {
        {"12abc", 0, false, true, 12}, {"abc12", 0, false, false, 0}, {"abc12", 0, true, true, 12},
        {u"abc-7", 0, true, true, -7}, {" 42", 0, false, true, 42},   {"x9", 1, false, true, 9},
        {"12", 2, true, false, 0},     {"", 0, true, false, 0},       {"abc", 0, true, false, 0},
    };
    for (const Case& c : cases) {
        // 777 occurs in no row, so a failing scan that still wrote its result would be noticed.
        int64 value = 777;
        EXPECT_EQ(c.text.scanInt64(value, c.offset, c.scanToEnd), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : 777); // untouched on failure
    }

    int32 i32 = 0;
    // The text is 2^32 + 1. Too large a number is cut without an error, so true does not promise
    // that the value fitted.
    EXPECT_TRUE(ConstString("4294967297").scanInt32(i32));
    EXPECT_EQ(i32, 1); // the low 32 bits
    uint32 u32 = 0;
    EXPECT_TRUE(ConstString("4294967298").scanUInt32(u32));
    EXPECT_EQ(u32, 2u);
    uint64 u64 = 0;
    EXPECT_TRUE(ConstString("18446744073709551615").scanUInt64(u64));
    EXPECT_EQ(u64, 18446744073709551615ULL);

    uint8 hex = 0;
    EXPECT_TRUE(ConstString("ff").scanHex(hex));
    EXPECT_EQ(hex, 255);
    // 0x1FF does not fit into a uint8 either; the call still succeeds, with 255.
    EXPECT_TRUE(ConstString("1ff").scanHex(hex));
    EXPECT_EQ(hex, 255);
    EXPECT_TRUE(ConstString(u"0x1A").scanHex(hex));
    EXPECT_EQ(hex, 0x1A);

    double f = 0;
    // A comma is accepted as the decimal separator in any locale.
    EXPECT_TRUE(ConstString("3,5").scanFloat(f));
    EXPECT_EQ(f, 3.5);
    EXPECT_TRUE(ConstString(u"x -0.25", 0).scanFloat(f, 0, true));
    EXPECT_EQ(f, -0.25);
}

TEST(StringScan, findsTrailingNumbers) {
    struct Case {
        const char8* text;
        uint32 width;
        int32 index;
    };
    // Width 0 accepts a number of any length. Width 3 finds "012" but not "12", which has too few
    // digits.
    const Case cases[] = {
        {"Take 12", 0, 5}, {"Take 12", 3, -1}, {"Take 012", 3, 5}, {"12", 0, 0}, {"abc", 0, -1}, {"", 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConstString(c.text).getTrailingNumberIndex(c.width), c.index) << c.text;
    // The argument is the value returned when there is no trailing number.
    EXPECT_EQ(ConstString("Take 12").getTrailingNumber(-1), 12);
    EXPECT_EQ(ConstString(u"Take").getTrailingNumber(-1), -1);
}

TEST(StringFormat, incrementsNumberedNames) {
    struct Case {
        ConstString start;
        uint32 width;
        char16 separator;
        uint32 minNumber;
        bool reformatOnly;
        const char8* expected;
    };
    // An existing number is raised by one and padded with zeros to the width: "4" with width 3
    // becomes "005". The separator is added just when there was no number before. Results below
    // minNumber are lifted to it, so "Song-3" gives 10 and not 4. With reformatOnly the value
    // stays and the padding alone changes, so 7 becomes "007".
    const Case cases[] = {
        {"Macro", 2, u' ', 1, false, "Macro 01"},    {"Macro 01", 2, u' ', 1, false, "Macro 02"},
        {"Macro 09", 2, u' ', 1, false, "Macro 10"}, {"Track", 0, u' ', 2, false, "Track 2"},
        {"Track 2", 0, u' ', 2, false, "Track 3"},   {"4", 3, 0, 1, false, "005"},
        {"Take 7", 3, u' ', 1, true, "Take 007"},    {u"Take", 2, u'_', 1, false, "Take_01"},
        {"Song-3", 0, u'-', 10, false, "Song-10"},
    };
    for (const Case& c : cases) {
        String s(c.start);
        EXPECT_TRUE(s.incrementTrailingNumber(c.width, c.separator, c.minNumber, c.reformatOnly));
        EXPECT_EQ(s.isWide(), c.start.isWide()) << c.expected;
        EXPECT_EQ(narrowOf(s), c.expected);
    }
    String s("x");
    // A width of 33 is refused.
    EXPECT_FALSE(s.incrementTrailingNumber(33));
}

TEST(StringEdit, trimsAndRemovesCharacterGroups) {
    struct Case {
        ConstString start;
        void (*edit)(String&);
        const char8* expected;
    };
    // trim works on the ends, so the '-' inside "a1-b" stays, whereas removeChars and replaceChars
    // reach the whole text. The set is a list of single characters, not a substring. A replacement
    // of 0 means a space. U+4E00 in a set has no byte in a narrow string and simply matches
    // nothing there.
    const Case cases[] = {
        {"  a b  ", [](String& s) { s.trim(String::kSpace); }, "a b"},
        {u"\t a \n", [](String& s) { s.trim(String::kSpace); }, "a"},
        {"   ", [](String& s) { s.trim(String::kSpace); }, ""},
        {"--a1-b!", [](String& s) { s.trim(String::kNotAlphaNum); }, "a1-b"},
        {"1ab2", [](String& s) { s.trim(String::kNotAlpha); }, "ab"},
        {" a b ", [](String& s) { s.removeChars(String::kSpace); }, "ab"},
        {"a/b:c", [](String& s) { s.replaceChars("/:", 0); }, "a b c"},
        {u"a/b:c", [](String& s) { s.replaceChars("/:", '_'); }, "a_b_c"},
        {"a/b:c", [](String& s) { s.replaceChars(u"/:\u4E00", u'-'); }, "a-b-c"},
        {"a.b,c", [](String& s) { s.removeChars(".,"); }, "abc"},
        {u"a.b,c", [](String& s) { s.removeChars("."); }, "ab,c"},
        {"a.b,c", [](String& s) { s.removeChars(u",\u4E00"); }, "a.bc"},
    };
    for (const Case& c : cases) {
        String s(c.start);
        c.edit(s);
        EXPECT_EQ(narrowOf(s), c.expected);
    }
    String unchanged("ab");
    // The result tells whether anything was removed, not whether the call was valid.
    EXPECT_FALSE(unchanged.trim());
    String changed("  ab");
    EXPECT_TRUE(changed.trim());
    String wide(u"abc");
    EXPECT_FALSE(wide.replaceChars(u"x"));
}

TEST(StringEdit, convertsCase) {
    struct Case {
        ConstString start;
        bool upper;
        ConstString expected;
    };
    // Narrow text changes case by way of Unicode: 0xFF is U+00FF, its capital is U+0178, and that
    // is byte 0x9F. A letter whose capital has no byte stays as it is.
    const Case cases[] = {
        {"Hello World", true, "HELLO WORLD"},
        {"Hello World", false, "hello world"},
        {"\xE9t\xE9 \x9A\xFF", true, "\xC9T\xC9 \x8A\x9F"}, // through Windows-1252
        {"\xDF\xB5", true, "\xDF\xB5"},                     // no upper case in the page
        {u"\u00E9t\u00E9 \u0161", true, u"\u00C9T\u00C9 \u0160"},
        {u"\u0391\u0392", false, u"\u03B1\u03B2"},
    };
    for (const Case& c : cases) {
        String s(c.start);
        if (c.upper)
            s.toUpper();
        else
            s.toLower();
        // Compared in its own width, because narrowing the Greek row would turn both letters into
        // '?'.
        EXPECT_EQ(s.compare(c.expected), 0);
    }
    String one("abc");
    one.toUpper(1);
    // An index past the end changes nothing.
    one.toUpper(7);
    EXPECT_EQ(narrowOf(one), "aBc");

    EXPECT_TRUE(isCharUpper('A'));
    // A digit counts as upper case, so true does not mean that the character is a letter.
    EXPECT_TRUE(isCharUpper('1'));
    EXPECT_FALSE(isCharUpper('a'));
    EXPECT_TRUE(isCharLower(char16(u'\u00E9')));
    // A wide tab is not a space here although a narrow one is. Trimming wide text by kSpace
    // nevertheless removes tabs, as the trim table shows.
    EXPECT_FALSE(isCharSpace(char16(0x0009)));
    EXPECT_TRUE(isCharSpace(char16(0x3000)));
    EXPECT_TRUE(isCharSpace(char16(0x00A0)));
    EXPECT_TRUE(isCharSpace('\t'));
}

TEST(StringCompare, ordersNaturally) {
    struct Case {
        const char8* lhs;
        const char8* rhs;
        bool caseSensitive;
        int32 sign;
    };
    // Runs of digits compare by value, so 2 comes before 10, and later runs count too, as in
    // "x10y2". If the values are equal, the spelling with extra leading zeros sorts later, which
    // keeps "file02" and "file2" distinct.
    const Case cases[] = {
        {"file2", "file10", true, -1}, {"file02", "file2", true, 1}, {"Track 9", "Track 10", true, -1},
        {"a", "B", false, -1},         {"a", "B", true, 1},          {"abc", "abc", true, 0},
        {"ab", "abc", true, -1},       {"abc", "ab", true, 1},       {"x10y2", "x10y10", true, -1},
    };
    for (const Case& c : cases) {
        int32 r = naturalCompare(c.lhs, c.rhs, c.caseSensitive);
        EXPECT_EQ(r < 0 ? -1 : (r > 0 ? 1 : 0), c.sign) << c.lhs << " / " << c.rhs;
        // Copying char by char into char16 is a valid widening because the table holds nothing but
        // ASCII.
        std::u16string l16(c.lhs, c.lhs + std::char_traits<char>::length(c.lhs));
        std::u16string r16(c.rhs, c.rhs + std::char_traits<char>::length(c.rhs));
        int32 w = naturalCompare(l16.c_str(), r16.c_str(), c.caseSensitive);
        EXPECT_EQ(w < 0 ? -1 : (w > 0 ? 1 : 0), c.sign);
    }
    // Null is allowed and sorts before any text; two nulls are equal.
    EXPECT_EQ(naturalCompare(static_cast<const char8*>(nullptr), "a", true), -1);
    EXPECT_EQ(naturalCompare(static_cast<const char8*>(nullptr), static_cast<const char8*>(nullptr), true),
              0);
    EXPECT_EQ(naturalCompare("a", static_cast<const char8*>(nullptr), true), 1);
    EXPECT_LT(ConstString("take2").naturalCompare(ConstString(u"take10")), 0);
}

TEST(StringHash, hashesBySixtyFourTimesPlusCharacter) {
    struct Case {
        const char8* text;
        uint32 buckets;
        uint32 hash;
    };
    // "ab" is 97 * 64 + 98 = 6306, and modulo 1000 that leaves 306. The largest bucket count lets
    // the "abc" hash through unreduced.
    const Case cases[] = {
        {"ab", 1000, 306},
        {"", 7, 0},
        {"a", 1000, 97},
        {"abc", 0xFFFFFFFFu, (97u * 64 + 98) * 64 + 99},
        {"\x80", 1000, uint32(0xFFFFFF80u % 1000)}, // sign-extended byte
    };
    for (const Case& c : cases) EXPECT_EQ(hashString(c.text, c.buckets), c.hash) << c.text;
    EXPECT_EQ(hashString(u"ab", 1000), 306u);
    // The same code as a wide unit is not sign-extended and gives 128, so narrow and wide hashes
    // agree for ASCII but need not agree beyond it.
    EXPECT_EQ(hashString(u"\u0080", 1000), 128u);
    EXPECT_EQ(hashString(static_cast<const char8*>(nullptr), 10), 0u);
}

TEST(StringPascal, roundTripsLengthPrefixedText) {
    // Room for the length byte, at most 255 characters and a terminator. The long text below fills
    // it exactly, with the terminator at index 256.
    char8 out[257];
    ConstString(u"\u00E9t\u00E9").toPascalString(out);
    EXPECT_EQ(uint8(out[0]), 3);
    EXPECT_STREQ(out + 1, "\xE9t\xE9");

    std::string longText(300, 'z');
    ConstString(longText.c_str()).toPascalString(out);
    EXPECT_EQ(uint8(out[0]), 255);
    EXPECT_EQ(out[256], 0);

    // The length byte alone ends the text: the 'd' is not read, and the array needs no terminator.
    const uint8 pascal[] = {3, 'a', 'b', 'c', 'd'};
    String s;
    s.fromPascalString(pascal);
    EXPECT_FALSE(s.isWide());
    EXPECT_EQ(narrowOf(s), "abc");
}

TEST(StringBase64, encodesAndDecodesTheRfcVectors) {
    struct Case {
        const char8* plain;
        const char8* encoded;
    };
    // One or two leftover bytes are padded with '='. For 0xFF 0xFE the 16 bits plus two zero bits
    // form the values 63, 63 and 56, written as "//4=".
    const Case cases[] = {
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"Ma", "TWE="},
        {"abc", "YWJj"},
        {"a", "YQ=="},
        {"\xFF\xFE", "//4="},
        {"user:pass", "dXNlcjpwYXNz"},
    };
    for (const Case& c : cases) {
        String s(c.plain);
        // Both calls work in place, so the decoding reads the text the encoding has just left in
        // s.
        EXPECT_TRUE(s.encodeBase64());
        EXPECT_EQ(narrowOf(s), c.encoded);
        EXPECT_TRUE(s.decodeBase64());
        EXPECT_EQ(narrowOf(s), c.plain);
    }
    String wide(u"\u00E9");
    EXPECT_TRUE(wide.encodeBase64()); // through the code page: one byte 0xE9
    EXPECT_FALSE(wide.isWide());
    EXPECT_EQ(narrowOf(wide), "6Q==");
}

TEST(StringBase64, refusesMalformedText) {
    // The rows cover a length that is no multiple of four, misplaced or excess padding, white
    // space, a foreign character and empty text. Nothing is skipped or repaired.
    const char8* bad[] = {"TWE", "TW=E", "YW Jj", "YWJj\n", "Y===", "=AAA", "YW!j", ""};
    for (const char8* text : bad) {
        String s(text);
        EXPECT_FALSE(s.decodeBase64()) << text;
        // A refused text must be left exactly as it was.
        EXPECT_EQ(narrowOf(s), text);
    }
    String empty;
    EXPECT_FALSE(empty.encodeBase64());

    // The text decodes to a zero byte followed by 'a'. The call succeeds, yet the string is empty,
    // so binary data cannot be carried this way.
    String zero("AGE="); // a zero byte ends the decoded text
    EXPECT_TRUE(zero.decodeBase64());
    EXPECT_TRUE(zero.isEmpty());

    // The character is replaced in place by its six-bit value. Padding has no such value and is
    // rejected.
    uint8 c = '/';
    EXPECT_TRUE(String::decodeBase64Char(c));
    EXPECT_EQ(c, 63);
    c = '=';
    EXPECT_FALSE(String::decodeBase64Char(c));
}

} // namespace
