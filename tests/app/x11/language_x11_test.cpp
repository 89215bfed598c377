// The user interface language as a user chooses it without the preferences dialog: a string table
// "translation.xml" with US English and German beside the program, and the two-letter code in
// "lang.cfg" of the settings folder. Each run has a program folder and settings of its own; the
// start-up view's "New" button ("newProject") is judged by its pixels against the English run (the
// pictures are kept in <build>/test-artefacts/ui/prefs). The case's copy of the skin shows a label
// on the start-up view only under the skin condition "Language:Asia", which an East Asian language
// adds.
#include "tests/app/x11/faultsupport.h"
#include "tests/app/x11/liveprogram.h"
#include "tests/app/x11/liveprogramtest.h"
#include "tests/app/x11/windowpixels.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using namespace livetest;

// The fixture table: keys of the start-up view (its "New" button, the recent list's first row)
// and of the menu bar, with German texts.
constexpr const char* kGermanTable =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<Translation>\n<LanguageTable>\n"
    "  <language key=\"us\">American English</language>\n"
    "  <language key=\"de\">Deutsch</language>\n"
    "</LanguageTable>\n<StringTable>\n"
    "  <String Key=\"New Project...\"><us>=</us><de>Neues Projekt...</de></String>\n"
    "  <String Key=\"New\"><us>=</us><de>Neu</de></String>\n"
    "  <String Key=\"File\"><us>=</us><de>Datei</de></String>\n"
    "  <String Key=\"Edit\"><us>=</us><de>Bearbeiten</de></String>\n"
    "  <String Key=\"Help\"><us>=</us><de>Hilfe</de></String>\n"
    "</StringTable>\n</Translation>\n";

// A table offering Japanese, one of the languages the skin condition "Language:Asia" marks.
constexpr const char* kJapaneseTable = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                       "<Translation>\n<LanguageTable>\n"
                                       "  <language key=\"us\">American English</language>\n"
                                       "  <language key=\"jp\">Japanese</language>\n"
                                       "</LanguageTable>\n<StringTable>\n"
                                       "  <String Key=\"New\"><us>=</us><jp>Shinki</jp></String>\n"
                                       "</StringTable>\n</Translation>\n";

// The case's copy of the skin shows a label on the start-up view only under "Language:Asia".
constexpr const char* kStartupPart = "/Skins/skin/main/parts/startup.xml";
constexpr const char* kLastStartupButton = "<button name=\"quitProgram\"";
constexpr const char* kAsianLabel = "Asian Language";
constexpr const char* kAsianVariant = "<variant condition=\"Language:Asia\"><label title=\"Asian Language\" "
                                      "size=\"354,290,120,18\"/></variant>\n"
                                      "        ";

bool writeFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return bool(out);
}

// The pixels of a view-map rectangle of the window.
std::vector<uint32_t> pixelsOf(const WindowPixels& pixels, const MappedView& view) {
    std::vector<uint32_t> out;
    for (int y = view.top; y < view.top + view.height; ++y)
        for (int x = view.left; x < view.left + view.width; ++x)
            out.push_back(pixels.at(x - pixels.screenLeft, y - pixels.screenTop));
    return out;
}

struct LanguageRun {
    const char* name;
    const char* storedCode; // lang.cfg's bytes
    bool englishMarker;     // "RUZERAZUV" beside the program
    bool german;            // the German texts are expected
    // The "translation.xml" beside the program; none: only the built-in US English table.
    const char* table = kGermanTable;
    // The skin condition "Language:Asia" is expected.
    bool asian = false;
};

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class LiveLanguage : public LiveProgramTest<> {
protected:
    LiveLanguage() : LiveProgramTest("e2e-language") {}

    // Runs the program of the case in a folder of its own and answers the pixels of its
    // "New" button; the program is ended afterwards.
    std::vector<uint32_t> newProjectButtonOf(const LanguageRun& run) {
        LiveProgram own("e2e-language-run");
        EXPECT_TRUE(own.ok());
        std::string error;
        LiveOptions options;
        options.program = own.makeProgramFolder("program", &error);
        EXPECT_FALSE(options.program.empty()) << error;
        if (options.program.empty()) return {};
        const std::string folder = std::filesystem::path(options.program).parent_path().string();
        if (run.table) {
            EXPECT_TRUE(writeFile(folder + "/translation.xml", run.table));
        }
        std::string startup = fileText(folder + kStartupPart);
        const size_t last = startup.find(kLastStartupButton);
        EXPECT_NE(last, std::string::npos) << "the start-up view has no " << kLastStartupButton;
        if (last == std::string::npos) return {};
        startup.insert(last, kAsianVariant);
        EXPECT_TRUE(writeFile(folder + kStartupPart, startup));
        if (run.englishMarker) {
            EXPECT_TRUE(writeFile(folder + "/RUZERAZUV", ""));
        }
        const std::string stored = own.settingsFolder() + "/lang.cfg";
        EXPECT_TRUE(writeFile(stored, run.storedCode));
        const WindowId window = startPastSplashToStartupView(own, x, options, &error);
        EXPECT_NE(window, 0u) << error << "; the program wrote:\n" << own.log();
        if (window == 0) return {};
        MappedView button;
        EXPECT_TRUE(own.waitForView("newProject", button)) << "no \"newProject\" button";
        // The view map holds the whole view once its button is there.
        EXPECT_EQ(!own.findViews(kAsianLabel).empty(), run.asian)
            << (run.asian ? "no view shown under \"Language:Asia\"" : "\"Language:Asia\" holds");
        EXPECT_TRUE(x.waitUntilDrawn(window));
        EXPECT_FALSE(
            screenshot(window, std::string("language-") + run.name, &error, artefactsFolder("ui/prefs"))
                .empty())
            << error;
        const std::vector<uint32_t> pixels = pixelsOf(grabWindow(x, window), button);
        own.signal(SIGTERM);
        own.waitForExit();
        // The start reads the stored choice and never writes it.
        EXPECT_EQ(fileBytes(stored), run.storedCode);
        return pixels;
    }
};

TEST_F(LiveLanguage, theStoredLanguageShowsAtTheStartAndUnofferedOrMarkedRunsShowEnglish) {
    const LanguageRun english{"us", "us", false, false};
    const std::vector<uint32_t> shownInEnglish = newProjectButtonOf(english);
    ASSERT_FALSE(shownInEnglish.empty());
    const LanguageRun runs[] = {
        {"de", "de", false, true},
        // Only the first two bytes count.
        {"de-line-break", "de\n", false, true},
        // A code the locale knows but the table does not offer falls back to US English.
        {"ko", "ko", false, false},
        // The marker file makes the program work on US English whatever lang.cfg says.
        {"de-with-marker", "de", true, false},
    };
    for (const LanguageRun& run : runs) {
        SCOPED_TRACE(run.name);
        const std::vector<uint32_t> shown = newProjectButtonOf(run);
        ASSERT_FALSE(shown.empty());
        // The German text may also give the button another size.
        if (run.german) {
            EXPECT_NE(shown, shownInEnglish) << "the button still shows the English text";
        } else {
            EXPECT_EQ(shown, shownInEnglish) << "the button does not show the English text";
        }
    }
}

// Japanese carries the Asian trait: with a table offering it and "jp" stored, the skin's
// condition "Language:Asia" holds (the case's skin shows a label only then). Korean carries it
// too, but a table that does not offer it, or no table beside the program at all, falls back to
// US English: the texts are English and the condition does not hold.
TEST_F(LiveLanguage, japaneseMakesTheSkinAsianAndKoreanWithoutATableFallsBackToEnglish) {
    const LanguageRun english{"us-with-japanese-table", "us", false, false, kJapaneseTable, false};
    const std::vector<uint32_t> shownInEnglish = newProjectButtonOf(english);
    ASSERT_FALSE(shownInEnglish.empty());
    const LanguageRun japanese{"jp", "jp", false, false, kJapaneseTable, true};
    const std::vector<uint32_t> shownInJapanese = newProjectButtonOf(japanese);
    EXPECT_NE(shownInJapanese, shownInEnglish) << "the button does not show the table's Japanese text";
    const LanguageRun runs[] = {
        {"ko-not-offered", "ko", false, false, kJapaneseTable, false},
        {"ko-without-table", "ko", false, false, nullptr, false},
    };
    for (const LanguageRun& run : runs) {
        SCOPED_TRACE(run.name);
        const std::vector<uint32_t> shown = newProjectButtonOf(run);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown, shownInEnglish) << "the button does not show the English text";
    }
}

} // namespace
