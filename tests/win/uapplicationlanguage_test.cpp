// The language the application chooses at start-up: the stored choice over the program folder's
// string table, US English for a code no table offers or with the English marker file beside
// the program, and the skin condition of the Asian languages.
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/strings/codepage.h"
#include "sequencer/foundation/settings/flocale.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/win/uapplication.h"
#include "tests/support/standardfolders.h"
#include "tests/support/tempfolder.h"
#include "tests/support/ui/fakeeventhandler.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs the start-up without splash window and main loop.
class LanguageApplication : public UApplication {
protected:
    void showSplash() override {}
    void runMainLoop() override {}
};

// The "=" stands for the key itself, so US English gives "Fixture Cancel" back. The table offers
// us, de and jp, which makes ko a code without a language here.
const std::string kApplicationFixtureTable = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                             "<Translation><LanguageTable>"
                                             "<language key=\"us\">American English</language>"
                                             "<language key=\"de\">Deutsch</language>"
                                             "<language key=\"jp\">Japanese</language>"
                                             "</LanguageTable><StringTable>"
                                             "<String Key=\"Fixture Cancel\"><us>=</us><de>Abbrechen</de>"
                                             "<jp>JP</jp></String>"
                                             "</StringTable></Translation>\n";

TEST(ApplicationLanguage, startsTheTranslatorOnTheStoredChoice) {
    struct Case {
        // Written to lang.cfg in the user folder as the bare code, with no line break after it.
        const char8* stored;
        bool marker;
        std::string language;
        std::string cancel;
        bool asian;
    };
    // The Asian condition follows the language in use and not the stored code: jp with the marker
    // ends as us and leaves the condition undefined.
    const Case cases[] = {
        {"de", false, "de", "Abbrechen", false},
        {"jp", false, "jp", "JP", true},
        {"ko", false, "us", "Fixture Cancel", false},
        // The marker beside the program: US English whatever was stored.
        {"de", true, "us", "Fixture Cancel", false},
        {"jp", true, "us", "Fixture Cancel", false},
    };
    TempFolder program("tlapplicationprogram");
    TempFolder user("tlapplicationuser");
    ASSERT_TRUE(program.ok() && user.ok());
    StandardFoldersAt folders(program.native, user.native);
    program.writeFile("translation.xml", kApplicationFixtureTable);
    // The run can change the locale's language, which the whole process shares, so the index is
    // put back at the end.
    const int32 savedLanguage = FLocale::instance()->getLanguageIndex();
    FTranslator* builtIn = FTranslator::instance();
    FakeEventHandler platform;
    for (const Case& c : cases) {
        discardProcedures();
        user.writeFile("lang.cfg", c.stored);
        // The cases share one program folder, so a marker from an earlier case has to go. Where
        // there is none, unlink merely fails, and its result is not used.
        if (c.marker)
            program.writeFile("RUZERAZUV", "");
        else
            ::unlink(program.nativeOf("RUZERAZUV").c_str());
        // The wizard is shared too: the condition set in the first jp case would still be defined
        // for ko, which expects none.
        UIWizard::instance()->removeCondition(FTranslator::kAsianCondition);
        FTranslator translator;
        // Set before run(), because the start-up works on whichever translator is the current
        // instance; the checks then read this case's own.
        FTranslator::setInstance(&translator);
        SharedPtr<LanguageApplication> app = SharedPtr<LanguageApplication>::adopt(new LanguageApplication);
        app->run();
        // Put back before translator goes out of scope, so that the instance does not point to a
        // destroyed object; the checks use translator directly.
        FTranslator::setInstance(builtIn);
        EXPECT_TRUE(translator.isActive());
        EXPECT_STREQ(translator.getLanguageCode(), c.language.c_str()) << c.stored << c.marker;
        EXPECT_EQ(utf16ToUtf8(translator.translate(u"Fixture Cancel")), c.cancel) << c.stored << c.marker;
        EXPECT_EQ(UIWizard::instance()->isConditionDefined(FTranslator::kAsianCondition), c.asian)
            << c.stored << c.marker;
    }
    UIWizard::instance()->removeCondition(FTranslator::kAsianCondition);
    discardProcedures();
    FLocale::instance()->setLanguageIndex(savedLanguage);
}

} // namespace
