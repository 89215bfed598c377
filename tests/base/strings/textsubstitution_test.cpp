/*
 * Checks the replacement of a placeholder in a wide pattern by an 8 bit value, and the comparison
 * of two 8 bit texts that may be null.
 */
#include "sequencer/base/strings/textsubstitution.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/textfunctions.h"

#include <gtest/gtest.h>

#include <string>

// Only the first "%s" takes the value, and a value that looks like a format stays as it is.
TEST(WithText, putsTheValueIntoTheFirstPlaceholderOnly) {
    struct Case {
        const char16* pattern;
        const char8* value;
        const char16* expected;
    } cases[] = {
        {u"The file \"%s\" exists already.", "take 1.wav", u"The file \"take 1.wav\" exists already."},
        {u"%s and %s", "one", u"one and %s"},
        {u"About %s", "100%s %d %n", u"About 100%s %d %n"},
        {u"No placeholder", "x", u"No placeholder"},
        {u"Empty \"%s\"", "", u"Empty \"\""},
    };
    // The value "100%s %d %n" would go wrong if the result were scanned or formatted again after
    // the insertion; the expected text shows it unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const String text = withText(c.pattern, String(c.value));
        EXPECT_EQ(std::u16string(text.text16()), std::u16string(c.expected));
    }
}

// Two null pointers do not count as the same text, although two empty strings do. The comparison
// also respects case and length.
TEST(IsSameText, holdsForEqualBytesAndNeverForAMissingText) {
    EXPECT_TRUE(isSameText("File", "File"));
    EXPECT_TRUE(isSameText("", ""));
    EXPECT_FALSE(isSameText("File", "file"));
    EXPECT_FALSE(isSameText("File", "Files"));
    EXPECT_FALSE(isSameText(nullptr, "File"));
    EXPECT_FALSE(isSameText("File", nullptr));
    EXPECT_FALSE(isSameText(nullptr, nullptr));
}
