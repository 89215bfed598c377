/*
 * Tests the string pair: ConstString reads and compares text in the width it has, while String
 * owns an editable buffer and converts it in place when it is read in the other width. Because
 * reading can change a String, most checks go through raw8 and raw16, which look at the text as
 * stored. Later tests follow text out of the class, into tagged values, attribute stores, receiver
 * interfaces and raw buffers, where the question is who owns the buffer afterwards. Narrow text is
 * taken as Windows-1252 unless a test names another page.
 */
#include "sequencer/base/strings/fstring.h"

#include "sequencer/base/strings/istring.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/attributes/fattributes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The text of a string without converting it (the width stays as it is).
std::u16string raw16(const ConstString& s) {
    // The qualified call picks the base class reader; String's own text16 would convert the
    // buffer. Wide text read through raw8, or narrow through raw16, comes back empty, so a
    // non-empty expectation checks the width as well.
    return s.isWide() ? std::u16string(s.ConstString::text16()) : std::u16string();
}
std::string raw8(const ConstString& s) {
    return s.isWide() ? std::string() : std::string(s.ConstString::text8());
}

TEST(String, startsWideAndEmptyWithoutBuffer) {
    String s;
    // A default String is wide while a default ConstString is narrow. The append test relies on an
    // empty String still taking the width of the first text it receives.
    EXPECT_TRUE(s.isWide());
    EXPECT_TRUE(s.isEmpty());
    EXPECT_EQ(s.ptr(), nullptr);
    ConstString view;
    EXPECT_FALSE(view.isWide());
    EXPECT_STREQ(view.text8(), "");
    // Even a narrow empty view gives a readable, terminated UTF-16 text and not a null pointer.
    EXPECT_EQ(view.text16()[0], 0);
}

TEST(String, convertsItselfToTheWidthItIsReadIn) {
    String s("abc");
    EXPECT_FALSE(s.isWide());
    // The accessors change the stored width: text16 widens the buffer, text8 narrows it again, and
    // getChar16 widens it once more for a single character. Code that cares about the width must
    // check it after such a read.
    EXPECT_EQ(std::u16string(s.text16()), u"abc");
    EXPECT_TRUE(s.isWide());
    EXPECT_EQ(s.length(), 3);
    EXPECT_STREQ(s.text8(), "abc");
    EXPECT_FALSE(s.isWide());
    EXPECT_EQ(s.getChar16(1), u'b');
    EXPECT_TRUE(s.isWide());

    String empty;
    EXPECT_STREQ(empty.text8(), "");
    EXPECT_EQ(empty.ptr(), nullptr);
    EXPECT_TRUE(empty.isWide()); // nothing to convert
}

TEST(String, convertsNonAsciiThroughWindows1252) {
    String s("caf\xE9 \x80");
    EXPECT_EQ(std::u16string(s.text16()), u"caf\u00E9 \u20AC");
    String wide(u"\u4E00\u00E9");
    // Narrowing loses what the page cannot hold. U+4E00 is now a real '?', and widening the string
    // again would not bring it back.
    EXPECT_STREQ(wide.text8(), "?\xE9");
}

TEST(String, freesItsBufferWhenEmptied) {
    String s("abc");
    s.assign("");
    EXPECT_EQ(s.ptr(), nullptr);
    // Emptying releases the buffer but the width is still tracked: assigning narrow "" leaves the
    // string narrow, and removing the wide text below leaves it wide.
    EXPECT_FALSE(s.isWide());
    s.assign(u"xy");
    s.remove(0);
    EXPECT_EQ(s.ptr(), nullptr);
    EXPECT_TRUE(s.isWide());
}

TEST(String, assignCopiesOnlyWhatItIsAsked) {
    String s;
    // The count is an upper limit on characters; the copy is terminated after "abc".
    s.assign("abcdef", 3);
    EXPECT_EQ(raw8(s), "abc");
    s.assign("ab", 10); // capped at the terminator
    EXPECT_EQ(raw8(s), "ab");
    s.assign("xyz", -1, false); // without terminator a negative count changes nothing
    EXPECT_EQ(raw8(s), "ab");
    // A null source empties the string, unlike the negative count above, which leaves it alone.
    s.assign(static_cast<const char8*>(nullptr));
    EXPECT_TRUE(s.isEmpty());
    s.assign('x', 3);
    EXPECT_EQ(raw8(s), "xxx");
    s.assign(u'y', 2);
    EXPECT_EQ(raw16(s), u"yy");
}

TEST(String, assignFromItsOwnBufferIsSafe) {
    String s("hello world");
    // The source points into the buffer being replaced, at offset 6 of "hello world". The text
    // must be copied out before that buffer is overwritten or released.
    s.assign(s.text8() + 6);
    EXPECT_EQ(raw8(s), "world");
    s.assign(s);
    EXPECT_EQ(raw8(s), "world");
    // The source length has to be fixed before the string grows, otherwise the copy would chase
    // its own end.
    s.append(s);
    EXPECT_EQ(raw8(s), "worldworld");
    // The pointer is taken before the insertion moves the tail, so the inserted character is the
    // 'w' of the second "world".
    s.insertAt(5, s.text8() + 5, 1);
    EXPECT_EQ(raw8(s), "worldwworld");
}

TEST(String, appendFollowsTheWidthRules) {
    String wide(u"ab");
    // A wide string stays wide and widens what it receives. A narrow one becomes wide as soon as
    // wide text arrives, so U+00E9 is not forced through the code page.
    wide.append("x");
    EXPECT_EQ(raw16(wide), u"abx");

    String narrow("ab");
    narrow.append(u"\u00E9");
    EXPECT_TRUE(narrow.isWide());
    EXPECT_EQ(raw16(narrow), u"ab\u00E9");

    String empty;
    empty.append("q");
    EXPECT_FALSE(empty.isWide());

    String chars("a");
    // A count of 0 appends nothing, so the 'x' does not show up.
    chars.append('-', 3).append('x', 0);
    EXPECT_EQ(raw8(chars), "a---");
    chars.append(u'z'); // a UTF-16 character widens a narrow string
    EXPECT_EQ(raw16(chars), u"a---z");

    String partial(u"x");
    partial.append("abcdef", 2);
    EXPECT_EQ(raw16(partial), u"xab");
}

TEST(String, insertAtAndReplaceEdit) {
    struct Case {
        const char8* start;
        void (*edit)(String&);
        const char8* expected;
    };
    // Positions outside the text are ignored, not clamped: inserting at 3 into "ac" does nothing,
    // while 2, the end, is accepted. A replace with count 0 changes nothing and so cannot serve as
    // an insertion; a count of -1 reaches to the end. The lambdas capture nothing, which is what
    // allows them to be stored as plain function pointers.
    const Case cases[] = {
        {"ac", [](String& s) { s.insertAt(1, "b"); }, "abc"},
        {"ac", [](String& s) { s.insertAt(3, "b"); }, "ac"},
        {"ac", [](String& s) { s.insertAt(2, ConstString("de")); }, "acde"},
        {"abc", [](String& s) { s.replace(1, 0, "zz"); }, "abc"},
        {"abc", [](String& s) { s.replace(1, 1, "zz"); }, "azzc"},
        {"abc", [](String& s) { s.replace(1, -1, "Z"); }, "aZ"},
        {"abc", [](String& s) { s.replace(3, 1, "Z"); }, "abc"},
        {"abcdef", [](String& s) { s.replace(1, 4, "X"); }, "aXf"},
        {"abc", [](String& s) { s.replace(0, 3, ""); }, ""},
        {"abc", [](String& s) { s.remove(1, -1); }, "a"},
        {"abc", [](String& s) { s.remove(3, 1); }, "abc"},
        {"abc", [](String& s) { s.remove(0, 1); }, "bc"},
        {"abcabc", [](String& s) { s.removeSubString(ConstString("bc")); }, "aa"},
    };
    for (const Case& c : cases) {
        String s(c.start);
        c.edit(s);
        EXPECT_STREQ(s.text8(), c.expected) << c.start << " -> " << c.expected;
    }
}

TEST(String, replaceTextResumesAfterTheReplacement) {
    String s("aXa");
    // The search goes on behind the inserted text. If it looked at its own output again, replacing
    // "a" by "aa" would never finish.
    EXPECT_EQ(s.replaceText("a", "aa", true), 2);
    EXPECT_EQ(raw8(s), "aaXaa");
    // With false the first match alone is replaced, so the second "aa" survives.
    EXPECT_EQ(s.replaceText("aa", "b", false), 1);
    EXPECT_EQ(raw8(s), "bXaa");
    // An empty or null search text matches nowhere and counts 0 replacements.
    EXPECT_EQ(s.replaceText("", "b", true), 0);
    EXPECT_EQ(s.replaceText(static_cast<const char8*>(nullptr), "b", true), 0);

    String wide(u"a.b.c");
    EXPECT_EQ(wide.replaceText(".", "::", true), 2);
    EXPECT_EQ(raw16(wide), u"a::b::c");
}

TEST(String, setCharFillsGapsAndTruncatesOnZero) {
    String s("ab");
    // Writing at index 5 of a two-character string fills 2 to 4 with spaces, which gives the
    // length 6.
    EXPECT_TRUE(s.setChar8(5, 'x'));
    EXPECT_EQ(raw8(s), "ab   x");
    EXPECT_EQ(s.length(), 6);

    String t("abc");
    EXPECT_TRUE(t.setChar8(1, 0));
    EXPECT_EQ(raw8(t), "a");
    EXPECT_TRUE(t.setChar8(1, 0)); // at the end: nothing changes
    EXPECT_EQ(t.length(), 1);
    // A zero beyond the end still moves the end: "a" is padded with two spaces to length 3.
    EXPECT_TRUE(t.setChar8(3, 0));
    EXPECT_EQ(raw8(t), "a  ");

    String narrow("ab");
    // setChar16 does not widen a narrow string. A character without a byte is refused and the text
    // stays as it was.
    EXPECT_FALSE(narrow.setChar16(0, u'\u4E00')); // no byte for it in the code page
    EXPECT_EQ(raw8(narrow), "ab");
    EXPECT_TRUE(narrow.setChar16(0, u'\u20AC'));
    // The literal is split because 'b' is a hex digit and would otherwise be read as part of the
    // escape.
    EXPECT_EQ(raw8(narrow), "\x80"
                            "b");

    String wide(u"ab");
    EXPECT_TRUE(wide.setChar8(0, '\xE9'));
    EXPECT_EQ(raw16(wide), u"\u00E9b");
}

TEST(String, comparesInEitherWidth) {
    struct Case {
        ConstString a;
        ConstString b;
        int32 n;
        ConstString::CompareMode mode;
        int32 sign;
    };
    // A limit of -1 compares the full texts, and 2 stops before the letter in which "abc" and
    // "abd" differ. Mixed widths compare as characters, with narrow bytes taken through the code
    // page. The 0xFF row guards against signed bytes, which would sort it before 'a'.
    const Case cases[] = {
        {"ab", "ab", 0, ConstString::kCaseSensitive, 0},
        {"", "a", -1, ConstString::kCaseSensitive, -1},
        {"a", "", -1, ConstString::kCaseSensitive, 1},
        {"", "", -1, ConstString::kCaseSensitive, 0},
        {"abc", "abd", -1, ConstString::kCaseSensitive, -1},
        {"abc", "abd", 2, ConstString::kCaseSensitive, 0},
        {"abc", "ab", -1, ConstString::kCaseSensitive, 1},
        {"ab", "abc", -1, ConstString::kCaseSensitive, -1},
        {"ABC", "abc", -1, ConstString::kCaseSensitive, -1},
        {"ABC", "abc", -1, ConstString::kCaseInsensitive, 0},
        {u"abc", "abd", -1, ConstString::kCaseSensitive, -1},
        {"ABC", u"abc", -1, ConstString::kCaseInsensitive, 0},
        {u"\u00C9T\u00C9", u"\u00E9t\u00E9", -1, ConstString::kCaseInsensitive, 0},
        {"\xC9T\xC9", "\xE9t\xE9", -1, ConstString::kCaseInsensitive, 0},
        {u"\uFFFF", u"a", -1, ConstString::kCaseSensitive, 1}, // units compare unsigned
        {"\xFF", "a", -1, ConstString::kCaseSensitive, 1},
    };
    for (const Case& c : cases) {
        int32 result = c.a.compare(c.b, c.n, c.mode);
        // Reduced to its sign, because the size of the result is not part of what is tested.
        int32 sign = result < 0 ? -1 : (result > 0 ? 1 : 0);
        EXPECT_EQ(sign, c.sign) << c.a.length() << " vs " << c.b.length();
    }
    EXPECT_EQ(ConstString("abcd").compareAt(2, ConstString("cd")), 0);
    // Starting at the end gives -1 even against empty text, although comparing two empty strings
    // gives 0.
    EXPECT_EQ(ConstString("abcd").compareAt(4, ConstString("")), -1);
    EXPECT_TRUE(ConstString("abc") == "abc");
    EXPECT_TRUE(ConstString(u"abc") == "abc");
    EXPECT_TRUE(ConstString("abc") != u"abd");
}

TEST(String, searchesForwardAndBackward) {
    ConstString abcb("abcb");
    // The last argument is an inclusive limit: the 'b' at index 1 is found with 1 and missed with
    // 0.
    EXPECT_EQ(abcb.findNext(0, ConstString("b"), -1, ConstString::kCaseSensitive, 1), 1);
    EXPECT_EQ(abcb.findNext(0, ConstString("b"), -1, ConstString::kCaseSensitive, 0), -1);
    EXPECT_EQ(abcb.findNext(2, ConstString("b")), 3);
    // A negative start counts as the beginning of the text.
    EXPECT_EQ(abcb.findNext(-5, 'c'), 2);
    EXPECT_EQ(abcb.findNext(0, u'b', ConstString::kCaseSensitive, 0), -1);
    EXPECT_EQ(abcb.findNext(0, u'\u4E00'), -1);
    EXPECT_EQ(abcb.findNext(0, ConstString(u"cb")), 2);
    EXPECT_EQ(abcb.findNext(0, ConstString("")), -1);

    ConstString abab("abab");
    // Backward searches begin at the end for -1. Otherwise the start is the highest index a match
    // may begin at, so from 1 the "ab" at 2 is passed over and the one at 0 is found.
    EXPECT_EQ(abab.findPrev(-1, ConstString("ab")), 2);
    EXPECT_EQ(abab.findPrev(1, ConstString("ab")), 0);
    EXPECT_EQ(abab.findPrev(-1, 'a'), 2);
    EXPECT_EQ(abab.findPrev(1, 'b'), 1);
    EXPECT_EQ(ConstString("ABAB").findPrev(-1, ConstString("ab"), -1, ConstString::kCaseInsensitive), 2);

    EXPECT_TRUE(ConstString("Hello").contains(ConstString("ELL"), ConstString::kCaseInsensitive));
    EXPECT_FALSE(ConstString("Hello").contains(ConstString("ELL")));
    // Empty text is never found, so contains is false for it, and findNext above returns -1.
    EXPECT_FALSE(ConstString("Hello").contains(ConstString("")));

    EXPECT_EQ(ConstString("AbA").countOccurrences('a', 0, ConstString::kCaseInsensitive), 2);
    EXPECT_EQ(ConstString("AbA").countOccurrences('a', 0), 0);
    // The result is -1 and not 0 for a character the narrow page cannot hold, so a caller adding
    // up counts has to test for it.
    EXPECT_EQ(ConstString("ab").countOccurrences(u'\u4E00'), -1);
}

TEST(String, startsAndEndsWith) {
    struct Case {
        ConstString s;
        ConstString part;
        bool starts;
        bool ends;
    };
    // An empty part matches just an empty string, which differs from std::string's starts_with.
    const Case cases[] = {
        {"abc", "", false, false},  {"", "", true, true},        {"abc", "ab", true, false},
        {"abc", "bc", false, true}, {"ab", "abc", false, false}, {u"abc", "abc", true, true},
        {"abc", u"c", false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.s.startsWith(c.part), c.starts);
        EXPECT_EQ(c.s.endsWith(c.part), c.ends);
    }
    EXPECT_TRUE(ConstString("Track 1").startsWith(ConstString("TRACK"), ConstString::kCaseInsensitive));
}

TEST(String, findsTheFirstDifference) {
    EXPECT_EQ(ConstString("abc").getFirstDifferent(ConstString("abd")), 2);
    // When one text is the beginning of the other, the result is the length of the shorter one,
    // here 2. Equal texts give -1.
    EXPECT_EQ(ConstString("ab").getFirstDifferent(ConstString("abc")), 2);
    EXPECT_EQ(ConstString("abc").getFirstDifferent(ConstString(u"abc")), -1);
    EXPECT_EQ(ConstString("ABC").getFirstDifferent(ConstString("abc"), ConstString::kCaseInsensitive), -1);
}

TEST(String, extractsAndCopies) {
    ConstString s("abcdef");
    String part;
    EXPECT_TRUE(s.extract(part, 2, 3));
    EXPECT_EQ(raw8(part), "cde");
    EXPECT_TRUE(s.extract(part, 4));
    EXPECT_EQ(raw8(part), "ef");
    // A start equal to the length fails; it does not produce an empty part.
    EXPECT_FALSE(s.extract(part, 6));

    char8 out8[16];
    // copyTo8 and copyTo16 are not told the buffer size. The caller must provide room for the
    // characters asked for plus the terminator.
    EXPECT_EQ(s.copyTo8(out8, 1, 2), 2);
    EXPECT_STREQ(out8, "bc");
    // A start past the end copies nothing but still terminates the buffer, so old content does not
    // show through.
    EXPECT_EQ(s.copyTo8(out8, 9, 2), 0);
    EXPECT_STREQ(out8, "");
    char16 out16[16];
    EXPECT_EQ(s.copyTo16(out16, 3, -1), 3);
    EXPECT_EQ(std::u16string(out16), u"def");
    EXPECT_EQ(ConstString(u"\u00E9t\u00E9").copyTo8(out8, 0, -1), 3);
    EXPECT_STREQ(out8, "\xE9t\xE9");
}

TEST(String, convertsWidthsInPlace) {
    String utf8;
    EXPECT_TRUE(utf8.fromUTF8("\xE2\x82\xAC 5"));
    EXPECT_EQ(raw16(utf8), u"\u20AC 5");

    // 0xC3 announces a continuation byte, and '(' is none, so the conversion fails. The string
    // must then keep both its bytes and its narrow width.
    String invalid("\xC3(");
    EXPECT_FALSE(invalid.toWideString(65001));
    EXPECT_FALSE(invalid.isWide());
    EXPECT_EQ(raw8(invalid), "\xC3(");

    String wide(u"\u00E9");
    EXPECT_TRUE(wide.toMultiByte(65001));
    EXPECT_EQ(raw8(wide), "\xC3\xA9");
    // Byte 0xE9 is first read as U+00E9 and then encoded as 0xC3 0xA9; the result is narrow again
    // but now holds UTF-8.
    String narrow("\xE9");
    EXPECT_TRUE(narrow.toMultiByte(65001)); // widened through the code page first
    EXPECT_EQ(raw8(narrow), "\xC3\xA9");
    EXPECT_TRUE(narrow.toMultiByte(0)); // already narrow
}

TEST(String, normalizesToComposedForm) {
    // The e and the combining acute accent merge into one unit, so four units become three.
    String decomposed(u"e\u0301t\u00E9");
    EXPECT_FALSE(decomposed.isNormalized());
    EXPECT_TRUE(decomposed.normalize());
    EXPECT_EQ(raw16(decomposed), u"\u00E9t\u00E9");
    EXPECT_TRUE(decomposed.isNormalized());
    // Narrow text is reported as not normalized, and normalize refuses it, so false does not have
    // to mean decomposed text.
    EXPECT_FALSE(ConstString("abc").isNormalized());
    String narrow("abc");
    EXPECT_FALSE(narrow.normalize());
}

TEST(String, handsItsBufferOver) {
    String a("one"), b(u"two");
    // The width travels with the buffer in both directions.
    a.swapContent(b);
    EXPECT_EQ(raw16(a), u"two");
    EXPECT_EQ(raw8(b), "one");
    a.take(b);
    EXPECT_EQ(raw8(a), "one");
    EXPECT_TRUE(b.isEmpty());

    // After pass the caller owns the buffer. The take below gives it an owner again, and its false
    // says that the buffer holds narrow text.
    void* p = a.pass();
    EXPECT_TRUE(a.isEmpty());
    EXPECT_STREQ(static_cast<char8*>(p), "one");
    b.take(p, false);
    EXPECT_EQ(b.length(), 3);
}

TEST(String, exchangesTaggedValues) {
    struct Case {
        FTaggedValue value;
        const char8* text;
        bool ok;
    };
    Case cases[] = {
        {FTaggedValue(int64(-42)), "-42", true},
        {FTaggedValue(1.5), "1.5", true},
        {FTaggedValue("abc"), "abc", true},
        {FTaggedValue(u"wide"), "wide", true},
        {FTaggedValue(), "", false},
    };
    for (const Case& c : cases) {
        // The starting text shows that a value without text clears the string in addition to
        // returning false.
        String s("previous");
        EXPECT_EQ(s.assignValue(c.value), c.ok);
        EXPECT_STREQ(s.text8(), c.text);
    }

    String s(u"text");
    FTaggedValue owned;
    // This hands the buffer to the value, which is why the type carries kOwned and the string ends
    // up empty.
    s.passToTaggedValue(owned);
    EXPECT_EQ(owned.type, FTaggedValue::kString16 | FTaggedValue::kOwned);
    EXPECT_TRUE(s.isEmpty());
    EXPECT_EQ(ConstString(owned).compare(ConstString("text")), 0);

    FTaggedValue view;
    // Without kOwned the value merely refers to the string's text. The temporary String ends with
    // this statement, so the type is checked here and the text is not read.
    String("abc").toTaggedValue(view);
    EXPECT_EQ(view.type, FTaggedValue::kString8);
    // A view does not format numbers; assignValue above does.
    EXPECT_EQ(ConstString(FTaggedValue(int64(1))).length(), 0);
}

// The string against an attribute interface, as a plug-in or another module offers one.
TEST(String, exchangesItsTextWithAnAttributeInterface) {
    FAttributes attributes;
    IAttributeStore* store = &attributes;
    EXPECT_TRUE(String(u"Lead Vocal").setTaggedValue(store, "title"));
    EXPECT_TRUE(String("narrow").setTaggedValue(store, "short"));
    attributes.setInt("count", -42);
    struct Case {
        const char8* id;
        bool found;
        const char8* text;
    };
    const Case cases[] = {
        {"title", true, "Lead Vocal"},
        {"short", true, "narrow"},
        {"count", true, "-42"},
        {"missing", false, "kept"},
    };
    for (const Case& c : cases) {
        // A missing attribute leaves the text untouched, in contrast to assignValue, which clears
        // it. The number under "count" arrives as text.
        String text("kept");
        EXPECT_EQ(text.getTaggedValue(store, c.id), c.found) << c.id;
        EXPECT_STREQ(text.text8(), c.text) << c.id;
    }
    String text("kept");
    EXPECT_FALSE(text.getTaggedValue(nullptr, "title"));
    EXPECT_FALSE(text.setTaggedValue(nullptr, "title"));
    EXPECT_FALSE(text.setTaggedValue(store, nullptr));
}

// A receiver that may or may not offer the UTF-16 interface.
class TextReceiver : public IStringResult, public IString {
public:
    explicit TextReceiver(bool wide) : acceptsWide(wide) {}

    tresult queryInterface(const TUID& iid, void** obj) override {
        // The cast selects the IString part of the object. The caller gets a void pointer and will
        // treat it as IString, so with two base classes the exact address matters.
        if (acceptsWide && iid == IString::iid) {
            *obj = static_cast<IString*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    // The receivers live on the stack, so counting is a formality and release must not delete.
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    void setText(const char8* text) override { narrow = text; }
    void setText8(const char8* text) override { narrow = text; }
    void setText16(const char16* text) override { wide = text; }
    const char8* getText8() override { return narrow.c_str(); }
    const char16* getText16() override { return wide.c_str(); }
    // Ownership comes with the buffer, so it has to be released here even though its text is
    // ignored.
    void take(void* buffer, bool) override { std::free(buffer); }
    bool isWideString() const override { return false; }

    bool acceptsWide;
    std::string narrow;
    std::u16string wide;
};

TEST(String, copiesToTextReceivers) {
    TextReceiver both(true), narrowOnly(false);
    // The receiver is asked for IString first. If it offers that, wide text arrives unchanged
    // through setText16; otherwise it is narrowed, and U+00E9 arrives as byte 0xE9.
    ConstString(u"\u00E9").copyToResult(static_cast<IStringResult*>(&both));
    EXPECT_EQ(both.wide, u"\u00E9");
    ConstString(u"\u00E9").copyToResult(static_cast<IStringResult*>(&narrowOnly));
    EXPECT_EQ(narrowOnly.narrow, "\xE9");
    ConstString("abc").copyToString(static_cast<IString*>(&both));
    EXPECT_EQ(both.narrow, "abc");
}

TEST(String, joinsInTheWiderWidth) {
    // One wide operand makes the result wide, on either side, so no character is lost to the code
    // page.
    String joined = ConstString("ab") + ConstString(u"cd");
    EXPECT_EQ(raw16(joined), u"abcd");
    String narrow = "x" + ConstString("y");
    EXPECT_EQ(raw8(narrow), "xy");
    String wide = u"x" + ConstString("y");
    EXPECT_EQ(raw16(wide), u"xy");
}

TEST(String, viewsFromAnOffset) {
    ConstString s("abcdef");
    ConstString tail(s, 2);
    EXPECT_EQ(tail.length(), 4);
    EXPECT_STREQ(tail.text8(), "cdef");
    // A negative offset is treated as 0 and views the whole text.
    ConstString same(s, -3);
    EXPECT_EQ(same.length(), 6);
}

} // namespace
