/*
 * Runs a translator against real files in temporary folders: a table beside the program and the
 * stored choice in the user's lang.cfg. Starting reads the choice, falls back where needed, loads
 * the table and moves the locale along. Choosing a language only writes the file, so the effect
 * shows in a second translator started afterwards. The locale and the installed translator are
 * shared by the whole process, so the fixture and the tests put them back.
 */
#include "sequencer/ui/localization/ftranslator.h"

#include "sequencer/base/strings/codepage.h"
#include "sequencer/foundation/settings/flocale.h"
#include "sequencer/ui/localization/flanguagepreference.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/win/resources/moduleresources.h"
#include "tests/support/alertrecorder.h"
#include "tests/support/privatetmpfs.h"
#include "tests/support/standardfolders.h"
#include "tests/support/tempfolder.h"
#include "tests/support/ui/filedpreferences.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A table beside the program in us, de and jp; "ko" is in the locale's table but not in this one.
const std::string kLanguageFixtureTable =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<Translation>\n<LanguageTable>\n"
    "<language key=\"us\">American English</language>\n"
    "<language key=\"de\">Deutsch</language>\n"
    "<language key=\"jp\">Japanese</language>\n"
    "</LanguageTable>\n<StringTable>\n"
    "<String Key=\"Cancel\"><us>=</us><de>Abbrechen</de><jp>JP Cancel</jp></String>\n"
    "<String Key=\"Track {{noun}}\"><us>Track</us><de>Spur</de></String>\n"
    "<String Key=\"Save\"><us>=</us><de>Speichern</de></String>\n"
    "</StringTable>\n</Translation>\n";

std::string shownText(const char16* text) {
    return text ? utf16ToUtf8(text) : std::string("<null>");
}

class TranslatorLanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(program.ok() && user.ok());
        // The locale belongs to the process and starting a translator changes it, so the old index
        // is kept for TearDown to restore.
        savedLanguage = FLocale::instance()->getLanguageIndex();
        // The user's UI language, for the cases without a stored choice.
        FLocale::instance()->setLanguageIndex(FLocale::findLanguageByCode("de"));
        program.writeFile("translation.xml", kLanguageFixtureTable);
    }
    void TearDown() override { FLocale::instance()->setLanguageIndex(savedLanguage); }

    // Members are constructed in this order: both folders must exist before folders takes their
    // paths, and it is destroyed before they are.
    TempFolder program{"tltranslatorprogram"};
    TempFolder user{"tltranslatoruser"};
    StandardFoldersAt folders{program.native, user.native};
    int32 savedLanguage = 0;
};

TEST_F(TranslatorLanguageTest, startsOnTheStoredLanguage) {
    struct Case {
        const char8* stored; // null: no lang.cfg
        std::string language;
        std::string cancel;
        std::string track;
        bool asian;
    };
    // The expected texts also show the fallback within a table. "jp" has no text for "Track
    // {{noun}}", so the English "Track" appears, while "Cancel" in English is "=" and gives the
    // key.
    const Case cases[] = {
        {"de", "de", "Abbrechen", "Spur", false},
        {"de\n", "de", "Abbrechen", "Spur", false}, // only the first two bytes count
        {"dexxxxxxxxxxxxxxxxxxxx", "de", "Abbrechen", "Spur", false},
        {"d", "de", "Abbrechen", "Spur", false},     // one byte: the user's UI language
        {nullptr, "de", "Abbrechen", "Spur", false}, // none: the same
        {"us", "us", "Cancel", "Track", false},
        {"jp", "jp", "JP Cancel", "Track", true},
        {"ko", "us", "Cancel", "Track", false}, // not in the table: US English
        {"zz", "us", "Cancel", "Track", false},
    };
    for (const Case& c : cases) {
        if (c.stored)
            user.writeFile("lang.cfg", c.stored);
        else
            ::unlink(user.nativeOf("lang.cfg").c_str());
        // The previous round moved the locale to its own language, which would otherwise decide
        // the two cases that rely on the user's UI language.
        FLocale::instance()->setLanguageIndex(FLocale::findLanguageByCode("de"));
        FTranslator translator;
        EXPECT_EQ(translator.start(false), c.asian) << (c.stored ? c.stored : "none");
        EXPECT_TRUE(translator.isActive());
        EXPECT_STREQ(translator.getLanguageCode(), c.language.c_str());
        EXPECT_EQ(shownText(translator.translate(u"Cancel")), c.cancel) << (c.stored ? c.stored : "none");
        EXPECT_EQ(shownText(translator.translate(u"Track {{noun}}")), c.track);
        EXPECT_EQ(translator.countLanguages(), 3);
        // The locale follows the language in use (index 0 for the fallback).
        EXPECT_EQ(FLocale::instance()->getLanguageIndex(), FLocale::findLanguageByCode(c.language.c_str()));
    }
}

TEST_F(TranslatorLanguageTest, aDisabledTranslatorLoadsNothing) {
    user.writeFile("lang.cfg", "de");
    FTranslator translator;
    // Disabled still means active, but nothing is read. The stored "de" and the table are both
    // present, so only the argument can explain the missing translation and the later refusals.
    EXPECT_FALSE(translator.start(true));
    EXPECT_TRUE(translator.isActive());
    EXPECT_EQ(shownText(translator.translate(u"Cancel")), "Cancel");
    EXPECT_EQ(translator.countLanguages(), 0);
    EXPECT_EQ(translator.findKey(u"Cancel"), nullptr);
    FNPath table = program.path("translation.xml");
    EXPECT_FALSE(translator.loadFile(table, true));
    EXPECT_FALSE(translator.setLanguage(0));
}

TEST_F(TranslatorLanguageTest, aTableFailingPartWayKeepsWhatCameBefore) {
    // The Save entry comes after the error.
    const std::string broken =
        "<Translation><LanguageTable><language key=\"de\">Deutsch</language></LanguageTable>"
        "<StringTable><String Key=\"Cancel\"><de>Abbrechen</de></String>"
        "<String Key=\"Save\" x=\"1\"><de>Speichern</de></String></StringTable></Translation>";
    program.writeFile("translation.xml", broken);
    user.writeFile("lang.cfg", "de");
    // Has to exist before start, because the alert is raised while the table is being loaded.
    AlertRecorder alerts;
    FTranslator translator;
    translator.start(false);
    EXPECT_EQ(alerts.countAlerts(), 1);
    // rfind with position 0 can only match at the very beginning, so this checks a prefix. The
    // context of the error follows it.
    EXPECT_EQ(std::string(alerts.getLastText().text8())
                  .rfind("The string tag requires a single 'key' attribute with value!\n\n", 0),
              0u);
    EXPECT_EQ(shownText(translator.translate(u"Cancel")), "Abbrechen");
    EXPECT_EQ(shownText(translator.translate(u"Save")), "Save");
}

TEST_F(TranslatorLanguageTest, loadsAResourceTableOncePerId) {
    // Only the address counts: it serves as the module handle under which the entries are
    // registered.
    static const char8 module = 0;
    // The entries point straight into these bytes, so the string has to outlive the registration.
    static const std::string table = kLanguageFixtureTable;
    const ModuleResourceEntry entries[] = {
        {2, -1, "translation.xml", reinterpret_cast<const uint8*>(table.data()),
         reinterpret_cast<const uint8*>(table.data() + table.size())},
    };
    const ModuleResources registration(&module, entries, 1);
    FTranslator translator;
    // Makes the translator active in German first, so the "de" texts of the resource are the ones
    // found below.
    translator.loadLanguageFile("de", nullptr);
    ITranslator& face = translator;
    EXPECT_EQ(face.loadStringTableResource(const_cast<char8*>(&module), u"translation.xml", "fixture"),
              kResultOk);
    EXPECT_EQ(shownText(translator.translate(u"Cancel")), "Abbrechen");
    // Language names are not read through the interface.
    EXPECT_EQ(translator.countLanguages(), 0);
    // The id "fixture" has been loaded already, so the call succeeds without noticing that this
    // resource does not exist. A new id, or none at all, gets as far as the resource and fails.
    EXPECT_EQ(face.loadStringTableResource(const_cast<char8*>(&module), u"missing.xml", "fixture"),
              kResultOk);
    EXPECT_EQ(face.loadStringTableResource(const_cast<char8*>(&module), u"missing.xml", "other"),
              kResultFalse);
    EXPECT_EQ(face.loadStringTableResource(const_cast<char8*>(&module), u"missing.xml", nullptr),
              kResultFalse);
    int32 reserved = 7;
    EXPECT_EQ(face.loadStringTable(table.data(), int32(table.size()), &reserved), kResultOk);
    EXPECT_EQ(reserved, 0);
    EXPECT_EQ(face.loadStringTable("<Other>", 7, nullptr), kResultFalse);
}

TEST_F(TranslatorLanguageTest, storesTheChoiceForTheNextStart) {
    user.writeFile("lang.cfg", "us");
    FTranslator translator;
    translator.start(false);
    ASSERT_EQ(translator.getLanguageIndex(), 0);
    AlertRecorder alerts;
    // The current language, or an index outside the list: nothing written, nothing shown.
    for (int32 index : {0, 3, -1}) EXPECT_FALSE(translator.setLanguage(index)) << index;
    EXPECT_EQ(alerts.countAlerts(), 0);
    EXPECT_EQ(user.readFile("lang.cfg"), "us");

    // The table lists us, de and jp in that order, so index 1 stores "de".
    EXPECT_TRUE(translator.setLanguage(1));
    EXPECT_EQ(user.readFile("lang.cfg"), "de");
    // No file of this name may remain beside the stored choice once the change is complete.
    EXPECT_FALSE(user.exists("lang.cfg.saving"));
    ASSERT_EQ(alerts.countAlerts(), 1);
    EXPECT_EQ(std::string(alerts.getLastText().text8()),
              "You must restart the application for the language switch to take effect.");
    // The running translator keeps its language; the next start takes the stored one.
    EXPECT_EQ(shownText(translator.translate(u"Cancel")), "Cancel");
    // A second translator in the same process stands for the next run of the program.
    FTranslator next;
    next.start(false);
    EXPECT_EQ(shownText(next.translate(u"Cancel")), "Abbrechen");
}

TEST_F(TranslatorLanguageTest, aFailedChoiceSaysWhyAndKeepsTheStoredLanguage) {
    if (runInPrivateMountNamespace()) return;
    user.makeFolder("settings");
    // Mounted over the folder made just before, so the settings get a file system that can be made
    // read-only without affecting the rest.
    PrivateTmpfs disk(user.nativeOf("settings"), 64 * 1024);
    ASSERT_TRUE(disk.isMounted()) << disk.error();
    StandardFoldersAt settings(program.native, user.nativeOf("settings"));
    // Written after the mount, since a file put there earlier would be hidden beneath it.
    user.writeFile("settings/lang.cfg", "jp");
    FTranslator translator;
    translator.start(false);
    // Only now, after lang.cfg was written and read, so the failure hits the storing alone.
    ASSERT_TRUE(disk.setReadOnly(true)) << disk.error();
    AlertRecorder alerts;
    EXPECT_FALSE(translator.setLanguage(1));
    ASSERT_EQ(alerts.countAlerts(), 1);
    const std::string text = alerts.getLastText().text8();
    EXPECT_EQ(text.rfind("The language could not be stored:\n", 0), 0u) << text;
    EXPECT_NE(text.find("Read-only file system"), std::string::npos) << "the system's reason: " << text;
    EXPECT_EQ(user.readFile("settings/lang.cfg"), "jp");
    disk.setReadOnly(false);
}

TEST_F(TranslatorLanguageTest, filesTheLanguagePreferenceUnderGeneral) {
    struct Case {
        bool table;
        bool marker; // loadLanguage, as with the English marker file
        std::vector<std::string> names;
        int32 index;
    };
    // Index 1 is the stored "de" in table order. Without a table a single built-in entry is
    // offered, and a language loaded directly files no preference, which -1 stands for.
    const Case cases[] = {
        {true, false, {"American English", "Deutsch", "Japanese"}, 1},
        {false, false, {"American English (built-in)"}, 0},
        {true, true, {}, -1},
    };
    for (const Case& c : cases) {
        if (!c.table) ::unlink(program.nativeOf("translation.xml").c_str());
        user.writeFile("lang.cfg", "de");
        testsupport::InstalledPreferenceManager manager;
        FTranslator translator;
        FTranslator* builtIn = FTranslator::instance();
        FTranslator::setInstance(&translator);
        if (c.marker)
            translator.loadLanguage("us");
        else
            translator.start(false);
        GPreference* filed = testsupport::filedAt(*manager, u"General", u"Language");
        // Put back before the first assertion. A failing ASSERT leaves the function at once and
        // would otherwise leave the process pointing at a destroyed local translator.
        FTranslator::setInstance(builtIn);
        if (c.index < 0) {
            EXPECT_EQ(filed, nullptr);
            EXPECT_EQ(testsupport::countFiled(*manager), 0);
            continue;
        }
        ASSERT_NE(filed, nullptr);
        // The cast below is unchecked, so the type has to be confirmed first.
        ASSERT_TRUE(filed->isTypeOf("GPreferenceValue"));
        auto* preference = static_cast<GPreferenceValue*>(filed);
        EXPECT_EQ(preference->getControlKind(), GPreferenceValue::kOptionMenu);
        auto* list = static_cast<UStringListValue*>(preference->getValue());
        std::vector<std::string> names;
        for (int32 i = 0; i < list->countStrings(); i++) names.push_back(utf16ToUtf8(list->getString(i)));
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(list->getValue(), c.index);
        EXPECT_EQ(list->getTag(), FLanguagePreference::kTag);
    }
}

TEST_F(TranslatorLanguageTest, theLanguagePreferenceStoresAChoice) {
    user.writeFile("lang.cfg", "us");
    FTranslator translator;
    FTranslator* builtIn = FTranslator::instance();
    FTranslator::setInstance(&translator);
    translator.start(false);
    AlertRecorder alerts;
    UStringListValue other;
    other.append(u"x");
    other.append(u"y");
    // Index 1 would mean German if this value were mistaken for the language. Without the tag it
    // must leave the file alone.
    other.setValue(1);
    // Another setting's value is no concern of the language.
    FLanguagePreference::changed(&other, true);
    EXPECT_EQ(user.readFile("lang.cfg"), "us");
    UStringListValue choice;
    for (const char16* name : {u"American English", u"Deutsch", u"Japanese"}) choice.append(name);
    choice.setTag(FLanguagePreference::kTag);
    FLanguagePreference::changed(&choice, false);
    EXPECT_EQ(choice.getValue(), 0);
    choice.setValue(2);
    FLanguagePreference::changed(&choice, true);
    // Restored before the checks, while the local translator still exists.
    FTranslator::setInstance(builtIn);
    EXPECT_EQ(user.readFile("lang.cfg"), "jp");
    EXPECT_EQ(alerts.countAlerts(), 1);
}

} // namespace
