/*
 * Feeds small hand-made tables to a translator and checks its answers for keys, shown texts,
 * buffers and candidate keys. Many tests build a translator of their own, set its language, add
 * entries and compare either texts or pointers, since a returned pointer is expected to stay
 * valid. Others use the process-wide instance, and the test that replaces it puts the first one
 * back while its own translator is still alive. The last tests cover listeners told of a language
 * change and providers looked up by name, both of which register by being constructed.
 */
#include "sequencer/ui/localization/ftranslator.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/codepage.h"
#include "sequencer/base/strings/fstandardtexts.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/ui/localization/fnameprovider.h"
#include "sequencer/ui/localization/ftranslationlistener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A constant keeps the text it was once given, so reading this one while another translator is
// installed would leave that text in it for later tests.
FTranslatedString kCancel = {WideLiteralCache::instance()->wideString("Cancel"), nullptr};

using WideText = std::u16string;

// Gives null a visible form, so a strict lookup that finds nothing can be compared as text without
// building a string from null.
WideText textOf(const char16* text) {
    return text ? WideText(text) : WideText(u"<null>");
}

std::string shown(const WideText& text) {
    return utf16ToUtf8(text.c_str(), int32(text.size()));
}

// A translator of its own, active on code, fed entry by entry as the reader would.
struct FeedEntry {
    const char16* key;
    const char8* code;
    const char16* text;
};

class ActiveTranslator : public FTranslator {
public:
    // The language is set before the entries go in. They are added in list order, which matters
    // because the first of two texts for a key wins.
    explicit ActiveTranslator(const char8* code, std::initializer_list<FeedEntry> entries = {}) {
        loadLanguageFile(code, nullptr);
        for (const FeedEntry& e : entries) addString(e.key, e.code, e.text);
    }
};

TEST(FTranslator, installsItselfBeforeMain) {
    EXPECT_NE(FTranslatedString::getTranslateHook(), nullptr);
    EXPECT_NE(FTranslator::instance(), nullptr);
}

TEST(FTranslator, answersTheKeyWhileInactive) {
    // Both sides of the comparison are pointers, so this proves that the caller gets the same
    // pointer back and not an equal copy.
    const char16* key = WideLiteralCache::instance()->wideString("Replace");
    EXPECT_FALSE(FTranslator::instance()->isActive());
    EXPECT_EQ(FTranslator::instance()->translate(key), key);
    EXPECT_EQ(FTranslatedString::get(kCancel), kCancel.key);
    EXPECT_EQ(std::u16string(FTranslatedString::get(kCancel)), u"Cancel");
    // Inactive means the key even in strict mode.
    FTranslator inactive;
    // An active strict translator would answer null for "Replace", which has no entry here, so
    // getting the key shows that inactivity decides first.
    inactive.strict = true;
    inactive.addString(u"Yes", "us", u"Sure");
    EXPECT_EQ(inactive.translate(key), key);
}

TEST(FTranslator, findsNoKeyWhileEmpty) {
    const char16* texts[] = {u"Cancel", u"", nullptr};
    for (const char16* text : texts) EXPECT_EQ(FTranslator::instance()->findKey(text), nullptr);
}

TEST(FTranslator, looksUpTheCurrentLanguage) {
    // A lookup tries the current language, then the English texts, and ends with the key, or null
    // in strict mode. "OK" has "=" in German and so counts as translated even when strict. "Mute"
    // has "=" only in English and "Save" an English text equal to its key, and both count as
    // missing.
    ActiveTranslator translator("de", {
                                          {u"Cancel", "de", u"Abbrechen"},
                                          {u"Cancel", "de", u"Abbruch"},       // the first one wins
                                          {u"OK", "de", u"="},                 // the key itself
                                          {u"Track {{noun}}", "us", u"Track"}, // an English text
                                          {u"Save", "us", u"Save"},            // equal to its key
                                          {u"Save", "fr", u"Enregistrer"},     // another language
                                          {u"Mute", "us", u"="},               // the key, not a text
                                          {u"Close", "DE", u"Schliessen"},     // codes match exactly
                                      });
    struct Case {
        const char16* key;
        WideText text;
        WideText strictText;
    };
    const Case cases[] = {
        {u"Cancel", u"Abbrechen", u"Abbrechen"}, {u"OK", u"OK", u"OK"},
        {u"Track {{noun}}", u"Track", u"Track"}, {u"Save", u"Save", u"<null>"},
        {u"Mute", u"Mute", u"<null>"},           {u"Close", u"Close", u"<null>"},
        {u"cancel", u"cancel", u"<null>"},       {u"Unknown", u"Unknown", u"<null>"},
    };
    for (const Case& c : cases) {
        // The flag is switched between two lookups on a filled table, so it has to take effect at
        // lookup time.
        translator.strict = false;
        EXPECT_EQ(textOf(translator.translate(c.key)), c.text) << shown(textOf(c.key));
        translator.strict = true;
        EXPECT_EQ(textOf(translator.translate(c.key)), c.strictText) << shown(textOf(c.key));
    }
    translator.strict = false;
    // A key no table has comes back as the same pointer; "=" shares the one stored copy.
    const char16* unknown = u"Not in any table";
    EXPECT_EQ(translator.translate(unknown), unknown);
    EXPECT_EQ(translator.translate(static_cast<const char16*>(nullptr)), nullptr);
    EXPECT_EQ(translator.findKey(u"OK"), translator.translate(u"OK"));
    EXPECT_TRUE(translator.hasTranslations());
}

TEST(FTranslator, findsKeysOfShownTexts) {
    // With the current language's table filled, only it is searched.
    ActiveTranslator german("de", {{u"Cancel", "de", u"Abbrechen"}, {u"Track {{noun}}", "us", u"Track"}});
    EXPECT_EQ(textOf(german.findKey(u"Abbrechen")), u"Cancel");
    // "Track" is what the user sees for that key, yet it is not found, because one German entry is
    // enough to keep the search out of the English texts.
    EXPECT_EQ(german.findKey(u"Track"), nullptr);
    EXPECT_EQ(german.findKey(u"abbrechen"), nullptr);
    EXPECT_EQ(german.findKey(nullptr), nullptr);
    // With it empty, the English display texts are.
    ActiveTranslator french("fr", {{u"Track {{noun}}", "us", u"Track"}});
    // English entries do not count as translations of the current language, although translate
    // still falls back on them.
    EXPECT_FALSE(french.hasTranslations());
    EXPECT_EQ(textOf(french.findKey(u"Track")), u"Track {{noun}}");
    EXPECT_EQ(textOf(french.translate(u"Track {{noun}}")), u"Track");
}

TEST(FTranslator, hashesTheFirstThirtyUnits) {
    struct Case {
        const char16* key;
        uint32 bucket;
    };
    // h = (h * 63 + unit) mod buckets over the leading units.
    const Case cases[] = {{nullptr, 0}, {u"", 0}, {u"a", 97}, {u"ab", (97u * 63 + 98) % 2048}};
    for (const Case& c : cases)
        EXPECT_EQ(hashTranslationKey(FTranslator::TranslationEntry{c.key, nullptr}, 2048), c.bucket);
    // Any other bucket count takes the remainder at every unit.
    EXPECT_EQ(hashTranslationKey({u"ab", nullptr}, 10), (97u * 63 % 10 + 98) % 10);
    EXPECT_EQ(hashTranslationKey({u"ab", nullptr}, 1), 0u);

    // The two keys differ only from the 32nd unit on, so they share a bucket. Finding the right
    // text for each needs a comparison of the whole key, and the bare 30 units must match neither.
    const WideText common(30, u'x');
    const WideText first = common + u" first";
    const WideText second = common + u" second";
    EXPECT_EQ(hashTranslationKey({first.c_str(), nullptr}, 2048),
              hashTranslationKey({second.c_str(), nullptr}, 2048));
    ActiveTranslator translator("de", {{first.c_str(), "de", u"eins"}, {second.c_str(), "de", u"zwei"}});
    EXPECT_EQ(textOf(translator.translate(first.c_str())), u"eins");
    EXPECT_EQ(textOf(translator.translate(second.c_str())), u"zwei");
    EXPECT_EQ(textOf(translator.translate(common.c_str())), common);
}

TEST(FTranslator, keepsEveryStoredTextInPlace) {
    // Far more than one pool block, and one text larger than a block: every answer stays valid.
    ActiveTranslator translator("de");
    std::vector<WideText> keys;
    // The last unit runs from 0x100 to 0xCB7, which makes each key unique and stays clear of the
    // surrogates. Lengths run from 14 to 30 units, so the whole key still takes part in the hash.
    // With 2048 buckets, 3000 keys cannot avoid sharing some.
    for (int32 i = 0; i < 3000; i++)
        keys.push_back(u"Key number " + WideText(size_t(i % 17 + 1), u'k') + char16(u'A' + i % 26) +
                       WideText(1, char16(0x100 + i)));
    const WideText large(30000, u'L');
    std::vector<const char16*> answers;
    for (const WideText& key : keys) translator.addString(key.c_str(), "de", (key + u" (de)").c_str());
    translator.addString(u"Large", "de", large.c_str());
    for (const WideText& key : keys) answers.push_back(translator.translate(key.c_str()));
    // Added after the pointers were collected. If storing a text moved earlier ones, the pointer
    // comparison below would fail for them.
    translator.addString(u"Later", "de", u"Spaeter");
    for (size_t i = 0; i < keys.size(); i++) {
        EXPECT_EQ(answers[i], translator.translate(keys[i].c_str()));
        EXPECT_EQ(WideText(answers[i]), keys[i] + u" (de)");
    }
    EXPECT_EQ(textOf(translator.translate(u"Large")), large);
}

TEST(FTranslator, keepsTheFirstLanguageOfACode) {
    FTranslator translator;
    translator.addLanguage("de", u"Deutsch");
    translator.addLanguage("us", u"American English");
    // Dropped, because its first two letters repeat "de". That leaves three languages and puts
    // "jp" at index 2.
    translator.addLanguage("de-AT", u"Oesterreichisch");
    translator.addLanguage("jp", u"Japanese");
    ASSERT_EQ(translator.countLanguages(), 3);
    EXPECT_EQ(textOf(translator.getLanguageName(0)), u"Deutsch");
    EXPECT_STREQ(translator.getLanguageCodeAt(2), "jp");
    EXPECT_EQ(translator.getLanguageName(3), nullptr);
    EXPECT_EQ(translator.getLanguageCodeAt(-1), nullptr);
    translator.loadLanguageFile("jp", nullptr);
    EXPECT_EQ(translator.getLanguageIndex(), 2);
    // A code that is not in the list gives index 0, whichever language stands there.
    translator.loadLanguageFile("ko", nullptr);
    EXPECT_EQ(translator.getLanguageIndex(), 0);
}

TEST(FTranslator, copiesTranslationsIntoBuffersOfEverySize) {
    ActiveTranslator translator("de", {{u"Cancel", "de", u"Abbrechen"}});
    struct Case {
        int32 size;
        WideText text;
    };
    // "Abbrechen" has nine units and needs ten with its terminator. Size 9 therefore keeps eight
    // units, and size 1 leaves room for the terminator alone. A cut text still counts as success.
    const Case cases[] = {{1, u""}, {2, u"A"}, {9, u"Abbreche"}, {10, u"Abbrechen"}, {16, u"Abbrechen"}};
    for (const Case& c : cases) {
        char16 out[20];
        std::fill(std::begin(out), std::end(out), u'#');
        EXPECT_EQ(translator.translateToBuffer(u"Cancel", out, c.size), kResultOk);
        EXPECT_EQ(WideText(out), c.text) << c.size;
        // Nothing is written past the buffer.
        EXPECT_EQ(out[c.size], u'#') << c.size;
    }
    char16 out[8] = {u'#'};
    EXPECT_EQ(translator.translateToBuffer(nullptr, out, 8), kInvalidArgument);
    EXPECT_EQ(translator.translateToBuffer(u"Cancel", nullptr, 8), kInvalidArgument);
    EXPECT_EQ(translator.translateToBuffer(u"Cancel", out, 0), kInvalidArgument);
    EXPECT_EQ(out[0], u'#');
    translator.strict = true;
    EXPECT_EQ(translator.translateToBuffer(u"Missing", out, 8), kResultOk);
    EXPECT_EQ(out[0], 0);
}

TEST(FTranslator, findsCandidateKeysFormatsFirst) {
    const char16* longer = u"Open Folder";
    const char16* shortFormat = u"Open %s";
    const char16* longFormat = u"Open Fol%s";
    ActiveTranslator translator("de", {
                                          {longer, "de", u"Ordner oeffnen"},
                                          {shortFormat, "de", u"%s oeffnen"},
                                          {u"Close", "de", u"Schliessen"},
                                          {longFormat, "de", u"Ord%s"},
                                      });
    // The format matches come first, in reverse order of the visit (bucket by bucket), then the
    // entries that share the longest beginning.
    auto visitedBefore = [](const char16* a, const char16* b) {
        return hashTranslationKey({a, nullptr}, 2048) < hashTranslationKey({b, nullptr}, 2048);
    };
    // The expected order is computed from the hash instead of being written down. With 2048
    // buckets "Open %s" falls into 1156, "Open Folder" into 1508 and "Open Fol%s" into 1691. Both
    // flags are therefore true, and the reversed format matches start with "Open Fol%s".
    const bool shortFirst = visitedBefore(shortFormat, longFormat);
    const bool longerFirst = visitedBefore(longer, longFormat);
    struct Case {
        const char16* text;
        std::vector<WideText> keys;
    };
    // A format matches when the text begins with what stands before its "%s". "Open Folder Y"
    // begins with both "Open " and "Open Fol". "Open Fox" begins with the first only, so there
    // "Open Fol%s" can come in merely as a shared beginning, next to "Open Folder".
    const Case cases[] = {
        {u"Open Folder Y",
         {shortFirst ? longFormat : shortFormat, shortFirst ? shortFormat : longFormat, longer}},
        // "Open F" is the longest beginning, shared by two keys.
        {u"Open Fox", {shortFormat, longerFirst ? longer : longFormat, longerFirst ? longFormat : longer}},
        {u"Zebra", {}},
        {nullptr, {}},
    };
    for (const Case& c : cases) {
        std::vector<WideText> keys;
        for (const FTranslator::KeyPair& pair : translator.findCandidateKeys(c.text)) {
            keys.push_back(pair.key);
            EXPECT_EQ(WideText(pair.text), textOf(translator.translate(pair.key)));
        }
        EXPECT_EQ(keys, c.keys) << shown(textOf(c.text));
    }
    // Entries sharing the longest beginning all come, in the order of the visit.
    ActiveTranslator equal("de",
                           {{u"Save As", "de", u"Speichern unter"}, {u"Save All", "de", u"Alle speichern"}});
    // "Save As" shares seven units with the text and "Save All" only six, so the shorter match is
    // left out.
    const std::vector<FTranslator::KeyPair> both = equal.findCandidateKeys(u"Save Asx");
    ASSERT_EQ(both.size(), 1u);
    EXPECT_EQ(WideText(both[0].key), u"Save As");
    EXPECT_EQ(equal.findCandidateKeys(u"Save ").size(), 2u);
}

TEST(FTranslator, installsOnlyTheFirstTranslator) {
    FTranslator* builtIn = FTranslator::instance();
    {
        // Neither constructing nor destroying a further translator may touch the installed one.
        FTranslator second;
        EXPECT_EQ(FTranslator::instance(), builtIn);
    }
    EXPECT_EQ(FTranslator::instance(), builtIn);
    // One installed in its place answers the translated constants read afterwards.
    {
        // A local constant, so the German text it keeps disappears with it and cannot reach
        // another test.
        FTranslatedString fresh = {u"Cancel", nullptr};
        ActiveTranslator german("de", {{u"Cancel", "de", u"Abbrechen"}, {u"Empty", "de", u""}});
        FTranslator::setInstance(&german);
        EXPECT_EQ(WideText(FTranslatedString::get(fresh)), u"Abbrechen");
        german.strict = true;
        FTranslatedString missing = {u"Missing", nullptr};
        // Strict mode answers null here, but the constant turns that into an empty text.
        EXPECT_EQ(WideText(FTranslatedString::get(missing)), u"");
        // Restored before german goes out of scope, since the installed pointer refers to that
        // local object.
        FTranslator::setInstance(builtIn);
        // The cache keeps the text it got.
        EXPECT_EQ(WideText(FTranslatedString::get(fresh)), u"Abbrechen");
    }
    EXPECT_EQ(FTranslator::instance(), builtIn);
}

TEST(FTranslator, answersItsInterfaceUnderBothIds) {
    for (const TUID& id : {ITranslator::iid, ITranslator::kOtherClassId}) {
        FUnknown* made = ClassFactory::instance()->createInstance(id);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made, static_cast<ITranslator*>(FTranslator::instance()));
        void* asked = nullptr;
        EXPECT_EQ(made->queryInterface(FUnknown::iid, &asked), kResultOk);
        EXPECT_EQ(asked, made);
        EXPECT_EQ(made->queryInterface(IDependent::iid, &asked), kNoInterface);
        EXPECT_EQ(asked, nullptr);
        // The object was handed out twice and is released once, yet the answer is 1 in both
        // rounds, so the shared instance survives.
        EXPECT_EQ(made->release(), 1u);
    }
    ActiveTranslator translator("de", {{u"Yes", "de", u"Ja"}});
    ITranslator* face = &translator;
    EXPECT_EQ(face->unused(), kNotImplemented);
    EXPECT_EQ(textOf(face->translate(u"Yes")), u"Ja");
    EXPECT_EQ(face->translate(nullptr), nullptr);
    // Exactly two letters and a terminator fit, and the filler shows that the terminator is really
    // written.
    char8 code[3] = {'x', 'x', 'x'};
    EXPECT_EQ(face->getLanguageCode(code), kResultOk);
    EXPECT_STREQ(code, "de");
    EXPECT_EQ(face->getLanguageCode(nullptr), kResultOk);
}

TEST(FTranslator, sharesTheStandardTexts) {
    struct Case {
        FTranslatedString& text;
        WideText key;
    };
    const Case cases[] = {
        {FStandardTexts::kApply, u"Apply"},
        {FStandardTexts::kCancel, u"Cancel"},
        {FStandardTexts::kContinue, u"Continue"},
        {FStandardTexts::kDelete, u"Delete"},
        {FStandardTexts::kDontSave, u"Don't Save"},
        {FStandardTexts::kNo, u"No"},
        {FStandardTexts::kOk, u"OK"},
        {FStandardTexts::kRemove, u"Remove"},
        {FStandardTexts::kReplace, u"Replace"},
        {FStandardTexts::kReset, u"Reset"},
        {FStandardTexts::kSave, u"Save"},
        {FStandardTexts::kSelectAll, u"Select All"},
        {FStandardTexts::kSelectNone, u"Select None"},
        {FStandardTexts::kYes, u"Yes"},
    };
    for (const Case& c : cases) EXPECT_EQ(WideText(c.text.key), c.key);
}

} // namespace

namespace {

class RecordingListener : public FTranslationListener {
public:
    RecordingListener(std::vector<int32>& told, int32 id) : told(told), id(id) {}
    void languageChanged() override { told.push_back(id); }

private:
    std::vector<int32>& told;
    int32 id;
};

TEST(FTranslationListener, tellsTheRegisteredInTheirOrder) {
    // Declared before the listeners, which hold a reference to it and so must be destroyed first.
    std::vector<int32> told;
    RecordingListener first(told, 1);
    { RecordingListener gone(told, 2); }
    RecordingListener third(told, 3);
    FTranslationListener::announceLanguageChange();
    EXPECT_EQ(told, (std::vector<int32>{1, 3}));
}

// Providers live as long as the process, as static objects do.
class FixedNames : public FNameProvider {
public:
    FixedNames(const char8* name, const char8* entry) : name(name), entry(entry) {}
    const char8* getName() const override { return name; }
    bool getTitle(String& out) const override {
        out.assign("Fixed Names");
        return true;
    }
    // The string is allocated here and left to the container, so a caller has to pass one that
    // owns its objects.
    void fillNames(CmContainer& names) const override { names.add(new CmString(entry)); }

private:
    const char8* name;
    const char8* entry;
};

// Objects of one source file are constructed in the order of their definitions, so "Port A"
// registers first and "Port B" under the same name is never used.
FixedNames firstPorts("TestPortNames", "Port A");
FixedNames laterPorts("TestPortNames", "Port B");

TEST(FNameProvider, fillsFromTheFirstProviderOfAName) {
    struct Case {
        const char8* name;
        bool found;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"TestPortNames", true, {"Port A"}},
        {"testportnames", false, {}},
        {"Unknown", false, {}},
        {nullptr, false, {}},
    };
    for (const Case& c : cases) {
        CmLinkedList names;
        names.setOwnership(CmContainer::kOwning);
        EXPECT_EQ(FNameProvider::fillNamesOf(c.name, names), c.found);
        std::vector<std::string> got;
        for (const CmLink* link = names.getHead(); link; link = link->next)
            got.push_back(static_cast<CmString*>(link->object)->getString().text8());
        EXPECT_EQ(got, c.names);
    }
}

} // namespace
