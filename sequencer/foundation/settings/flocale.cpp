/*
 * Turns the user's locale environment into a row of three parallel tables (language ids, codes,
 * names) that share one index. A POSIX locale name is cut down to its language letters, mapped to
 * a primary language id through the ISO list, and that id is then searched for in the id table:
 * "de_DE.UTF-8" gives "de", 0x07 and row 1. Two atomics hold the state that lasts between calls,
 * the override and the system row, and a negative number in either means not set yet. A static
 * initialiser hands the resulting id to base code, so no caller has to register it.
 */
#include "sequencer/foundation/settings/flocale.h"

#include "sequencer/base/strings/programlanguage.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// Windows primary language ids of the program's languages, by index.
constexpr uint16 kLanguageIds[FLocale::kLanguageCount] = {
    0x09, 0x07, 0x0C, 0x11, 0x0A, 0x10, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x08, 0x0B, 0x0D, 0x0E, 0x0F,
    0x12, 0x13, 0x14, 0x15, 0x16, 0x18, 0x19, 0x1A, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 0x20, 0x21, 0x22,
    0x23, 0x24, 0x25, 0x26, 0x27, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2F, 0x36, 0x38, 0x39, 0x3E, 0x16,
};

// Same row order as kLanguageIds and kLanguageNames; a new language needs its entry at the same
// place in all three. These are the program's own codes and differ from the ISO list below in
// places: English is "us" here and "en" there, Japanese "jp" and "ja".
constexpr const char8* kLanguageCodes[FLocale::kLanguageCount] = {
    "us", "de", "fr", "jp", "es", "it", "ar", "bg", "ca", "zh", "cs", "da", "el", "fi", "he", "hu", "is",
    "ko", "nl", "no", "pl", "pt", "ro", "ru", "hr", "sr", "sk", "sq", "sv", "th", "tr", "ur", "id", "uk",
    "be", "sl", "et", "lv", "lt", "fa", "vi", "hy", "az", "eu", "mk", "af", "fo", "hi", "ms", "bp",
};

constexpr const char16* kLanguageNames[FLocale::kLanguageCount] = {
    u"English",    u"German",     u"French",     u"Japanese",   u"Spanish",
    u"Italian",    u"Arabic",     u"Bulgarian",  u"Catalan",    u"Chinese",
    u"Czech",      u"Danish",     u"Greek",      u"Finnish",    u"Hebrew",
    u"Hungarian",  u"Icelandic",  u"Korean",     u"Dutch",      u"Norwegian",
    u"Polish",     u"Portuguese", u"Romanian",   u"Russian",    u"Croatian",
    u"Serbian",    u"Slovak",     u"Albanian",   u"Swedish",    u"Thai",
    u"Turkish",    u"Urdu",       u"Indonesian", u"Ukrainian",  u"Belarusian",
    u"Slovenian",  u"Estonian",   u"Latvian",    u"Lithuanian", u"Farsi",
    u"Vietnamese", u"Armenian",   u"Azeri",      u"Basque",     u"Macedonian",
    u"Afrikaans",  u"Faeroese",   u"Hindi",      u"Malay",      u"Brazilian Portuguese",
};

constexpr int32 kJapanese = 3;
constexpr int32 kChinese = 9;
constexpr int32 kKorean = 17;

bool inTable(int32 index) {
    return index >= 0 && index < FLocale::kLanguageCount;
}

struct IsoLanguage {
    const char8* code;
    uint16 id;
};

// ISO 639 codes of the POSIX locale names and Windows' primary language ids.
constexpr IsoLanguage kIsoLanguages[] = {
    {"ar", 0x01}, {"bg", 0x02}, {"ca", 0x03}, {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06}, {"de", 0x07},
    {"el", 0x08}, {"en", 0x09}, {"es", 0x0A}, {"fi", 0x0B}, {"fr", 0x0C}, {"he", 0x0D}, {"hu", 0x0E},
    {"is", 0x0F}, {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12}, {"nl", 0x13}, {"no", 0x14}, {"nb", 0x14},
    {"nn", 0x14}, {"pl", 0x15}, {"pt", 0x16}, {"rm", 0x17}, {"ro", 0x18}, {"ru", 0x19}, {"hr", 0x1A},
    {"sr", 0x1A}, {"bs", 0x1A}, {"sk", 0x1B}, {"sq", 0x1C}, {"sv", 0x1D}, {"th", 0x1E}, {"tr", 0x1F},
    {"ur", 0x20}, {"id", 0x21}, {"uk", 0x22}, {"be", 0x23}, {"sl", 0x24}, {"et", 0x25}, {"lv", 0x26},
    {"lt", 0x27}, {"tg", 0x28}, {"fa", 0x29}, {"vi", 0x2A}, {"hy", 0x2B}, {"az", 0x2C}, {"eu", 0x2D},
    {"mk", 0x2F}, {"af", 0x36}, {"ka", 0x37}, {"fo", 0x38}, {"hi", 0x39}, {"mt", 0x3A}, {"ga", 0x3C},
    {"ms", 0x3E}, {"kk", 0x3F}, {"sw", 0x41}, {"uz", 0x43}, {"bn", 0x45}, {"ta", 0x49}, {"mn", 0x50},
    {"cy", 0x52}, {"gl", 0x56},
};

// The first entry of LANGUAGE, else LC_ALL, LC_MESSAGES, LANG: the precedence of gettext.
const char8* userLocaleName() {
    for (const char8* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char8* value = std::getenv(variable);
        if (value && *value) return value;
    }
    return "";
}

// The locale the process was started in: LC_ALL overrides every category, else LANG.
const char8* systemLocaleName() {
    for (const char8* variable : {"LC_ALL", "LANG"}) {
        const char8* value = std::getenv(variable);
        if (value && *value) return value;
    }
    return "";
}

// Runs as the provider's callback and asks for the row each time, so a changed override shows up
// on the next call.
uint16 currentLanguageId() {
    FLocale* locale = FLocale::instance();
    return locale->getLanguageId(locale->getLanguageIndex());
}

// Base code asks for the language through this; the area is linked whole, so it always runs.
const bool providerInstalled = (setProgramLanguageProvider(&currentLanguageId), true);

} // namespace

FLocale* FLocale::instance() {
    static FLocale locale;
    return &locale;
}

int32 FLocale::getLanguageIndex() const {
    int32 index = overrideIndex.load(std::memory_order_acquire);
    if (index >= 0) return index;
    return findLanguageById(primaryLanguageOfLocaleName(userLocaleName()));
}

// Negative input is stored as 0, because a negative override would read as "not set". An override
// can therefore be replaced but not cleared. A row above 49 is kept as given and getLanguageIndex
// returns it; the lookups by row then answer with row 0.
void FLocale::setLanguageIndex(int32 index) {
    overrideIndex.store(index < 0 ? 0 : index, std::memory_order_release);
}

uint16 FLocale::getLanguageId(int32 index) const {
    // An override outside the table reads as English rather than past the table's end.
    if (index < 0 || index >= kLanguageCount) return kLanguageIds[0];
    return kLanguageIds[index];
}

// Some rows share an id and the lowest one wins: 0x1A is both Croatian (24) and Serbian (25) and
// gives 24; 0x16 gives Portuguese (21), not Brazilian Portuguese (49). The later rows are reached
// through an override, a code or a name. Id 0 is in no row, so an unknown language ends at row 0.
int32 FLocale::findLanguageById(uint16 id) const {
    for (int32 i = 0; i < kLanguageCount; ++i) {
        if (kLanguageIds[i] == id) return i;
    }
    return 0;
}

uint16 FLocale::primaryLanguageOfLocaleName(const char8* name) {
    if (!name || !*name || std::strcmp(name, "C") == 0 || std::strncmp(name, "C.", 2) == 0 ||
        std::strcmp(name, "POSIX") == 0)
        return 0x09;
    // LANGUAGE may list several languages; the first one counts.
    char8 code[4] = {};
    int32 n = 0;
    while (name[n] && name[n] != '_' && name[n] != '.' && name[n] != '@' && name[n] != ':' &&
           name[n] != '-') {
        // A fourth letter is refused before it is stored, so code keeps its closing zero. Three
        // letters still fit, but "deu" then matches no entry of the list and gives 0 as well.
        if (n >= 3) return 0;
        // Setting bit 0x20 turns ASCII capitals into small letters, so "DE" is found as "de".
        code[n] = static_cast<char8>(name[n] | 0x20);
        ++n;
    }
    if (n == 0) return 0x09;
    for (const IsoLanguage& language : kIsoLanguages) {
        if (std::strcmp(language.code, code) == 0) return language.id;
    }
    return 0;
}

// Once a row is stored, later changes of the environment have no effect. Threads that arrive
// together may each compute it and store their own result. findLanguageById never returns a
// negative row, so the -1 marker cannot come back.
int32 FLocale::getSystemLanguageIndex() {
    int32 index = systemIndex.load(std::memory_order_acquire);
    if (index >= 0) return index;
    index = findLanguageById(primaryLanguageOfLocaleName(systemLocaleName()));
    systemIndex.store(index, std::memory_order_release);
    return index;
}

bool FLocale::getLanguageTraits(int32 index) {
    return index == kJapanese || index == kChinese || index == kKorean;
}

bool FLocale::isLeadByte(int32 languageIndex, uint8 byte) {
    switch (languageIndex) {
    case kJapanese:
        // The gap from 0xA0 to 0xDF holds the single-byte half-width katakana of Shift-JIS, so
        // 0xB1 stands alone here.
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case kChinese:
        return byte >= 0x81 && byte <= 0xFC;
    case kKorean:
        return byte >= 0x81 && byte <= 0xBF;
    default:
        return false;
    }
}

const char8* FLocale::getLanguageCode(int32 index) {
    return kLanguageCodes[inTable(index) ? index : 0];
}

const char16* FLocale::getLanguageName(int32 index) {
    return kLanguageNames[inTable(index) ? index : 0];
}

// The text must be in the table's own spelling: "jp" gives 3, while the ISO code "ja" is not found
// and gives 0.
int32 FLocale::findLanguageByCode(const char8* code) {
    if (!code) return 0;
    for (int32 i = 0; i < kLanguageCount; ++i)
        if (std::strcmp(kLanguageCodes[i], code) == 0) return i;
    return 0;
}

int32 FLocale::findLanguageByName(const char16* name) {
    if (!name) return 0;
    for (int32 i = 0; i < kLanguageCount; ++i)
        if (std::u16string_view(kLanguageNames[i]) == std::u16string_view(name)) return i;
    return 0;
}

int32 FLocale::getMeasurementSystem() {
    // The user's own measurement category, whatever locale the process has set for itself.
    locale_t user = newlocale(LC_MEASUREMENT_MASK, "", static_cast<locale_t>(0));
    if (user == static_cast<locale_t>(0)) return -1;
    // The text belongs to the locale object, so it has to be examined before freelocale. Its first
    // byte is a small number, not a digit character, hence the comparison with 1 and not '1'.
    const char* value = nl_langinfo_l(_NL_MEASUREMENT_MEASUREMENT, user);
    int32 result = -1;
    if (value && value[0] == 1)
        result = 1;
    else if (value && value[0] == 2)
        result = 0;
    freelocale(user);
    return result;
}
