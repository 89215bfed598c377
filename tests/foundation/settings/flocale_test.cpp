/*
 * Checks how a locale name from the environment becomes a Windows language id and then a row of
 * the language table, and how rows map to codes, names and lead bytes. Row 0, English, answers for
 * whatever has no row. FLocale is one shared instance that remembers an override and the first
 * system language it found, so the order of calls matters.
 */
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
    // Territory, encoding and modifier are ignored: "de_DE.UTF-8" counts as "de" and gives 0x07.
    // "C", "POSIX" and an empty name count as English, a list such as "fr:de" goes by its first
    // entry, and unknown or overlong names give 0.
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
    // Croatian in row 24 and Serbian in row 25 share this id; the lower row wins.
    EXPECT_EQ(locale->findLanguageById(0x1A), 24);
    EXPECT_EQ(locale->findLanguageById(0x37), 0); // Georgian is not in the table
    EXPECT_EQ(locale->getLanguageId(3), 0x11);
    EXPECT_EQ(locale->getLanguageId(49), 0x16);
    // Index 50 is beyond the last row and answers with the English id.
    EXPECT_EQ(locale->getLanguageId(50), 0x09);
}

TEST(FLocale, prefersTheOverrideToTheEnvironment) {
    ScopedEnv language("LANGUAGE", "pt_BR.UTF-8");
    FLocale* locale = FLocale::instance();
    EXPECT_EQ(locale->getLanguageIndex(), 21);
    language.set("ka_GE.UTF-8");
    // The environment is read anew on each query, so the change takes effect at once; Georgian has
    // no row and falls to 0.
    EXPECT_EQ(locale->getLanguageIndex(), 0);
    locale->setLanguageIndex(3);
    EXPECT_EQ(locale->getLanguageIndex(), 3);
    EXPECT_EQ(locale->getLanguageId(locale->getLanguageIndex()), 0x11);
    EXPECT_EQ(getProgramLanguageId(), 0x11); // what base code sees
}

TEST(FLocale, keepsTheSystemLanguageOfTheFirstQuery) {
    // LC_ALL takes precedence over LANG and is cleared so that the machine's own setting cannot
    // decide the result.
    ScopedEnv all("LC_ALL", nullptr);
    ScopedEnv lang("LANG", "de_DE.UTF-8");
    ScopedEnv language("LANGUAGE", "fr_FR.UTF-8");
    FLocale* locale = FLocale::instance();
    // LANG decides here, not LANGUAGE. This must be the first system query in the process, because
    // its answer is kept.
    EXPECT_EQ(locale->getSystemLanguageIndex(), 1);
    lang.set("ja_JP.UTF-8");
    EXPECT_EQ(locale->getSystemLanguageIndex(), 1);
}

TEST(FLocale, tellsEastAsianLanguagesAndTheirLeadBytes) {
    struct Case {
        int32 index;
        bool eastAsian;
        uint8 byte;
        bool lead;
    };
    // Row 3 has two lead byte ranges, 0x81 to 0x9F and from 0xE0 to 0xFC, with 0xA0 in the gap.
    // Rows that are not East Asian, and the invalid indexes -1 and 50, have no lead bytes.
    const Case cases[] = {
        {3, true, 0x81, true},    {3, true, 0x9F, true},    {3, true, 0xA0, false},   {3, true, 0xE0, true},
        {3, true, 0xFC, true},    {3, true, 0xFD, false},   {9, true, 0xC0, true},    {9, true, 0x80, false},
        {9, true, 0xFC, true},    {17, true, 0xBF, true},   {17, true, 0xC0, false},  {0, false, 0x81, false},
        {21, false, 0x90, false}, {-1, false, 0x90, false}, {50, false, 0x90, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FLocale::getLanguageTraits(c.index), c.eastAsian) << c.index;
        EXPECT_EQ(FLocale::isLeadByte(c.index, c.byte), c.lead) << c.index << " " << int(c.byte);
    }
}

TEST(FLocale, findsRowsByExactCodeAndName) {
    struct Case {
        const char8* code;
        const char16* name;
        int32 index;
    };
    // The codes are the table's own, "us" for English and "jp" for Japanese; "en" below reaches
    // row 0 merely through the fallback.
    const Case cases[] = {
        {"us", u"English", 0},   {"jp", u"Japanese", 3},  {"ko", u"Korean", 17},
        {"hr", u"Croatian", 24}, {"sr", u"Serbian", 25},  {"bp", u"Brazilian Portuguese", 49},
        {"ms", u"Malay", 48},    {"fo", u"Faeroese", 46},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FLocale::findLanguageByCode(c.code), c.index) << c.code;
        EXPECT_EQ(FLocale::findLanguageByName(c.name), c.index) << c.code;
        EXPECT_STREQ(FLocale::getLanguageCode(c.index), c.code);
        // EXPECT_STREQ handles char and wchar_t text, so 16-bit names are compared as strings.
        EXPECT_EQ(std::u16string(FLocale::getLanguageName(c.index)), std::u16string(c.name));
    }
    // Exact matches only; anything unknown answers English.
    EXPECT_EQ(FLocale::findLanguageByCode("en"), 0);
    EXPECT_EQ(FLocale::findLanguageByCode("DE"), 0);
    EXPECT_EQ(FLocale::findLanguageByCode(nullptr), 0);
    EXPECT_EQ(FLocale::findLanguageByName(u"german"), 0);
    EXPECT_STREQ(FLocale::getLanguageCode(50), "us");
    EXPECT_EQ(std::u16string(FLocale::getLanguageName(-1)), u"English");
}

TEST(FLocale, readsTheMeasurementSystemOfTheUsersLocale) {
    ScopedEnv measurement("LC_MEASUREMENT", nullptr);
    ScopedEnv all("LC_ALL", "C");
    EXPECT_EQ(FLocale::getMeasurementSystem(), 1);
    // A locale that cannot be loaded gives -1 instead of a default system.
    all.set("xx_NOWHERE.UTF-8");
    EXPECT_EQ(FLocale::getMeasurementSystem(), -1);
}

} // namespace
