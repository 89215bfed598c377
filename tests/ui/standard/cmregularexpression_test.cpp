// The wildcard expression: its matching rules, the plain-text form a double star selects, and
// its stored forms.
#include "sequencer/ui/standard/cmregularexpression.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The pointers are borrowed: the rows built with c_str() need their strings to outlive the table,
// so those strings stand before it in the same scope.
struct RegexCase {
    const char16* pattern;
    const char16* subject;
    bool caseSensitive;
    bool matches;
};

} // namespace

TEST(CmRegularExpression, matchesTheWholeSubjectByItsWildcards) {
    // 255 letters a and no b give the six-a pattern a subject it must reject. Trying each
    // placement of six a's among 255 would take hundreds of billions of attempts, so these rows
    // also show that the search gives up early.
    const std::u16string manyA(255, u'a');
    const std::u16string manyAThenB = std::u16string(254, u'a') + u"b";
    const std::u16string manyY(200, u'y');
    // The C++ literals double each backslash: u"a\\**b" is the five characters a, backslash, star,
    // star, b. A question mark takes one character or none: in a?c on ac it takes none and c meets
    // c, while abbc fails because one b is left over. For a\**b on a*xyzb, the escaped star meets
    // the literal star, the second star takes xyz and b meets b.
    const RegexCase cases[] = {
        {u"", u"", true, true},
        {u"", u"a", true, false},
        {u"*.wav", u"take.wav", true, true},
        {u"*.wav", u".wav", true, true},
        {u"*.wav", u"take.wave", true, false},
        {u"a?c", u"abc", true, true},
        {u"a?c", u"ac", true, true},
        {u"a?c", u"abbc", true, false},
        {u"*", u"", true, true},
        {u"*", u"anything at all", true, true},
        {u"*a", u"", true, false},
        {u"a*", u"a", true, true},
        {u"a*", u"abc", true, true},
        {u"ab*?", u"ab", true, false},
        {u"*a*b", u"xxaxxb", true, true},
        {u"*a*b", u"xxbxxa", true, false},
        {u"a\\*", u"a*", true, true},
        {u"a\\*", u"ab", true, false},
        {u"a\\*", u"a", true, false},
        {u"\\*", u"*", true, true},
        // An unescaped double star: the pattern is its own text.
        {u"a**b", u"a**b", true, true},
        {u"a**b", u"axb", true, false},
        {u"A**B", u"a**b", false, true},
        // The first star of the pair escaped: a wildcard pattern again.
        {u"a\\**b", u"a*xyzb", true, true},
        {u"a\\**b", u"a**b", true, true},
        {u"a\\**b", u"axb", true, false},
        // A backslash right before the pair keeps the pattern a wildcard one, even when it is
        // itself escaped: the backslash matches itself and the stars anything.
        {u"a\\\\**b", u"a\\\\**b", true, true},
        {u"a\\\\**b", u"a\\xb", true, true},
        {u"a\\\\**b", u"axb", true, false},
        // A star reached with the subject used up matches only as the last element.
        {u"a*?", u"a", true, false},
        {u"a*?", u"ab", true, true},
        {u"a?*", u"a", true, true},
        // Many stars over a long subject: decided either way.
        {u"*a*a*a*a*a*a*b", manyA.c_str(), true, false},
        {u"*a*a*a*a*a*a*b", manyAThenB.c_str(), true, true},
        {u"*?*?*?*?*?*?*?*?x", manyY.c_str(), true, false},
        {u"*.WAV", u"take.wav", false, true},
        {u"*.WAV", u"take.wav", true, false},
        {u"ABC", u"abc", false, true},
        {u"ABC", u"abc", true, false},
        // A lone backslash at the end stands for itself.
        {u"a\\", u"a\\", true, true},
        {u"a\\", u"a", true, false},
        {u"a\\", u"ab", true, false},
        {u"\\", u"\\", true, true},
    };
    for (const RegexCase& c : cases) {
        // A new expression for each row keeps the case flag and pattern of one row out of the
        // next.
        CmRegularExpression expression(c.pattern, c.caseSensitive);
        EXPECT_EQ(expression.matches(c.subject), c.matches)
            << utf8(c.pattern) << " on " << utf8(c.subject) << (c.caseSensitive ? "" : " ignoring case");
    }
}

TEST(CmRegularExpression, matchesFromAPatternPosition) {
    // The pattern has seven characters, so position 2 skips xx and leaves *.wav, position 0 still
    // demands xx at the start of the subject, and position 7 is just past the last character.
    CmRegularExpression expression(u"xx*.wav");
    EXPECT_TRUE(expression.matchFrom(u"take.wav", 2));
    EXPECT_FALSE(expression.matchFrom(u"take.wav", 0));
    EXPECT_TRUE(expression.matchFrom(u"", 7)) << "past the end only the empty subject matches";
    EXPECT_FALSE(expression.matchFrom(u"a", 7));
}

TEST(CmRegularExpression, isMadeByNameCaseSensitiveWithoutAPattern) {
    // The instance comes back as an interface pointer with a reference for the caller. The cast
    // below only gives another view of the same object, so the single release at the end covers
    // both pointers.
    FUnknown* made = ClassFactory::instance()->createInstance("CmRegularExpression");
    ASSERT_NE(made, nullptr);
    auto* expression = static_cast<CmRegularExpression*>(castToCmObject(made));
    ASSERT_NE(expression, nullptr);
    EXPECT_TRUE(expression->expression.isEmpty());
    EXPECT_TRUE(expression->caseSensitive);
    EXPECT_TRUE(expression->isTypeOf("CmObject"));
    made->release();
}

TEST(CmRegularExpression, attributesKeepThePatternAndTheFlag) {
    // Both members differ from those of the object restored below, so a restore that skipped
    // either one would show.
    CmRegularExpression stored(u"*.bwf", false);
    auto* tree = new FAttributes;
    ASSERT_TRUE(stored.storeAttributes(*tree));
    EXPECT_EQ(tree->getIntValue("CaseSensitive"), 0);
    CmRegularExpression restored(u"old", true);
    ASSERT_TRUE(restored.restoreAttributes(*tree));
    EXPECT_EQ(utf8(restored.expression.text16()), "*.bwf");
    EXPECT_FALSE(restored.caseSensitive);
    tree->release();

    // Without "CaseSensitive" the flag stays; any value above 0 is true.
    struct FlagCase {
        bool present;
        int64 value;
        bool before;
        bool after;
    };
    // An absent flag leaves either starting value alone. A stored -1 turns true into false here,
    // while in the archive record the same -1 reads as true, so the two stored forms need separate
    // conversions.
    const FlagCase flags[] = {{false, 0, false, false},
                              {false, 0, true, true},
                              {true, 0, true, false},
                              {true, 5, false, true},
                              {true, -1, true, false}};
    for (const FlagCase& f : flags) {
        auto* attributes = new FAttributes;
        // A row without the flag leaves the tree empty, which is different from storing 0: 0
        // switches the flag off.
        if (f.present) attributes->setInt("CaseSensitive", f.value);
        CmRegularExpression expression(u"x", f.before);
        expression.restoreAttributes(*attributes);
        EXPECT_EQ(expression.caseSensitive, f.after) << f.present << " " << f.value;
        EXPECT_EQ(utf8(expression.expression.text16()), "x") << "no pattern stored: it stays";
        attributes->release();
    }
}

TEST(CmRegularExpression, archivesKeepThePatternAndTheFlagAndABrokenRecordChangesNothing) {
    FMemoryStream stream;
    {
        // The writer lives in a block of its own, so it is gone before the stream is rewound and
        // read. The second argument picks the direction: true writes, false reads.
        CmBinaryArchive writer(&stream, true);
        CmRegularExpression stored(u"Take ??.wav", false);
        ASSERT_TRUE(stored.save(writer));
    }
    stream.rewind();
    {
        CmBinaryArchive reader(&stream, false);
        CmRegularExpression loaded(u"old", true);
        ASSERT_TRUE(loaded.load(reader));
        EXPECT_EQ(utf8(loaded.expression.text16()), "Take ??.wav");
        EXPECT_FALSE(loaded.caseSensitive);
        // The two question marks take 1 and 2. The t and the WAV differ in case from the pattern,
        // so this holds only if the loaded false replaced the initial true.
        EXPECT_TRUE(loaded.matches(u"take 12.WAV"));
    }
    // With no bytes to read, load has to report failure and leave the old pattern in place.
    FMemoryStream empty;
    CmBinaryArchive reader(&empty, false);
    CmRegularExpression untouched(u"keep", true);
    EXPECT_FALSE(untouched.load(reader));
    EXPECT_EQ(utf8(untouched.expression.text16()), "keep");
}

// The record is the pattern's string record followed by the flag as a 16-bit value. Any non-zero
// flag reads as true, and a record that ends after the pattern still loads it.
TEST(CmRegularExpression, archiveRecordIsThePatternThenASixteenBitFlag) {
    // This stream measures the string record alone. Its size tells where the flag begins, so the
    // test needs no knowledge of how a string is laid out.
    FMemoryStream patternOnly;
    {
        CmBinaryArchive writer(&patternOnly, true);
        ASSERT_TRUE(String(u"*.aif").writeToArchive(writer));
    }
    for (const bool flag : {false, true}) {
        FMemoryStream stream;
        {
            CmBinaryArchive writer(&stream, true);
            CmRegularExpression stored(u"*.aif", flag);
            ASSERT_TRUE(stored.save(writer));
        }
        ASSERT_EQ(stream.getSize(), patternOnly.getSize() + 2) << flag;
        // Reading from the end of the string record checks the stored number itself and not just
        // what load makes of it.
        stream.seek(patternOnly.getSize(), FStreamer::kSeekSet);
        // The starting -7 is neither expected value, so a read that left the variable untouched
        // could not pass.
        int16 written = -7;
        ASSERT_TRUE(stream.readInt16(written));
        EXPECT_EQ(written, flag ? 1 : 0);
    }

    struct LoadCase {
        bool flagPresent;
        int16 flag;
        bool before;
        bool after;
    };
    // The values 2 and -1 are ones save does not write, as it stores 0 or 1; load must still take
    // them as true. The last two rows leave the flag out and start from both values, to show that
    // it is kept and not set to a default.
    const LoadCase cases[] = {{true, 0, true, false},  {true, 1, false, true}, {true, 2, false, true},
                              {true, -1, false, true}, {false, 0, true, true}, {false, 0, false, false}};
    for (const LoadCase& c : cases) {
        FMemoryStream stream;
        {
            CmBinaryArchive writer(&stream, true);
            // The record is put together by hand because save could produce neither the odd flag
            // values nor a record that stops early.
            ASSERT_TRUE(String(u"Take*").writeToArchive(writer));
            if (c.flagPresent) {
                // The flag goes straight into the stream behind the archive's string, which gives
                // the same order as save.
                ASSERT_TRUE(stream.writeInt16(c.flag));
            }
        }
        stream.rewind();
        CmBinaryArchive reader(&stream, false);
        CmRegularExpression loaded(u"old", c.before);
        // The result is true for a missing flag too, so a caller cannot tell from it whether the
        // flag was read.
        EXPECT_TRUE(loaded.load(reader)) << c.flagPresent << " " << c.flag;
        EXPECT_EQ(utf8(loaded.expression.text16()), "Take*") << c.flagPresent << " " << c.flag;
        EXPECT_EQ(loaded.caseSensitive, c.after) << c.flagPresent << " " << c.flag;
    }
}
