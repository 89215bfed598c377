/*
 * Checks the emulated Windows command line, the UTF-8 conversion it relies on, and the global atom
 * table. The command line is process-wide: setCommandLine replaces it and getCommandLine reads it
 * back.
 */
#include "sequencer/win/plat/atomtable.h"
#include "sequencer/win/plat/commandline.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include <unistd.h>

using namespace plat;

TEST(CommandLine, quotesProgramAndDocumentMadeAbsoluteAndDropsTheRest) {
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // Relative arguments are resolved against the working directory, so the expected texts are
    // built from it at run time.
    const std::u16string here = utf16FromUtf8(cwd);
    struct Case {
        std::vector<const char*> argv;
        std::u16string expected;
    };
    const Case cases[] = {
        {{"/usr/bin/marrick"}, u"\"/usr/bin/marrick\""},
        {{"/usr/bin/marrick", "/data/Show 1.rlpr"}, u"\"/usr/bin/marrick\" \"/data/Show 1.rlpr\""},
        {{"/usr/bin/marrick", "take.rlpr", "--extra"}, u"\"/usr/bin/marrick\" \"" + here + u"/take.rlpr\""},
        {{"./marrick", ""}, u"\"" + here + u"/marrick\""},
        {{"/usr/bin/marrick", "/data/\xC3\x84rger.rlpr"}, u"\"/usr/bin/marrick\" \"/data/\u00C4rger.rlpr\""},
    };
    for (const Case& c : cases) {
        setCommandLine(static_cast<int>(c.argv.size()), c.argv.data());
        EXPECT_EQ(getCommandLine(), c.expected);
    }
}

TEST(CommandLine, brokenUtf8BecomesReplacementCharacters) {
    struct Case {
        std::string bytes;
        std::u16string expected;
    };
    const Case cases[] = {
        {"a\xFF"
         "b",
         u"a\uFFFDb"},
        {"\xC3", u"\uFFFD"},                     // cut short
        {"\xC0\xAF", u"\uFFFD\uFFFD"},           // overlong "/"
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"}, // a surrogate
        {"\xF0\x9F\x8E\xB5", u"\U0001F3B5"},
    };
    // Each rejected byte gives its own U+FFFD: the three bytes of the encoded surrogate give
    // three, the overlong slash two.
    for (const Case& c : cases) EXPECT_EQ(utf16FromUtf8(c.bytes), c.expected);
}

TEST(GlobalAtoms, countReferencesAndKeepLongPaths) {
    const std::u16string path(520, u'x');
    const uint16 atom = globalAddAtom(path);
    ASSERT_GE(atom, 0xC000);
    // Adding the same text again returns the same atom and counts a second reference.
    EXPECT_EQ(globalAddAtom(path), atom);
    char16 name[600];
    EXPECT_EQ(globalGetAtomName(atom, name, 600), 520u);
    EXPECT_EQ(std::u16string(name, 520), path);
    EXPECT_EQ(globalGetAtomName(atom, name, 4), 3u); // cut to the buffer, terminated
    EXPECT_EQ(name[3], 0);
    // A delete answers the atom while references remain and 0 once the last is gone: two adds, so
    // the second delete frees it.
    EXPECT_EQ(globalDeleteAtom(atom), atom);
    EXPECT_EQ(globalDeleteAtom(atom), 0);
    EXPECT_EQ(globalGetAtomName(atom, name, 600), 0u);
    // 520 characters were accepted above; one more is refused with 0, as is an empty name.
    EXPECT_EQ(globalAddAtom(std::u16string(521, u'x')), 0);
    EXPECT_EQ(globalAddAtom(u""), 0);
}
