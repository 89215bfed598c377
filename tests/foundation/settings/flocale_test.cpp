#include "sequencer/foundation/settings/flocale.h"

#include "sequencer/base/strings/programlanguage.h"
#include "tests/support/scopedenv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(FLocale, mapsPosixLocaleNamesToWindowsLanguages) {
    struct Case {
        const char8* name;
        uint16 id;
    };
    const Case cases[] = {
        {"de_DE.UTF-8", 0x07}, {"pt_BR.UTF-8", 0x16}, {"ja_JP", 0x11}, {"en_US.UTF-8", 0x09}, {"C", 0x09},
        {"C.UTF-8", 0x09},     {"POSIX", 0x09},       {"", 0x09},      {"ka_GE", 0x37},       {"fr:de", 0x0C},
        {"sr_RS@latin", 0x1A}, {"xyz_AB", 0},         {"toolong", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(FLocale::primaryLanguageOfLocaleName(c.name), c.id) << c.name;
}

TEST(FLocale, findsTheFirstRowOfALanguage) {
    FLocale* locale = FLocale::instance();
    EXPECT_EQ(locale->findLanguageById(0x16), 21); // Portuguese, not Brazilian Portuguese
    EXPECT_EQ(locale->findLanguageById(0x1A), 24);
    EXPECT_EQ(locale->findLanguageById(0x37), 0); // Georgian is not in the table
    EXPECT_EQ(locale->getLanguageId(3), 0x11);
    EXPECT_EQ(locale->getLanguageId(49), 0x16);
    EXPECT_EQ(locale->getLanguageId(50), 0x09);
}

TEST(FLocale, prefersTheOverrideToTheEnvironment) {
    ScopedEnv language("LANGUAGE", "pt_BR.UTF-8");
    FLocale* locale = FLocale::instance();
    EXPECT_EQ(locale->getLanguageIndex(), 21);
    language.set("ka_GE.UTF-8");
    EXPECT_EQ(locale->getLanguageIndex(), 0);
    locale->setLanguageIndex(3);
    EXPECT_EQ(locale->getLanguageIndex(), 3);
    EXPECT_EQ(locale->getLanguageId(locale->getLanguageIndex()), 0x11);
    EXPECT_EQ(getProgramLanguageId(), 0x11); // what base code sees
}

} // namespace
