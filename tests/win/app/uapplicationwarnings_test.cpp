/*
 * Tests how UApplication gathers warnings, lists them and exports them to a text file. The
 * Warnings fixture stands in for the user: UAlertController gets the button to answer with, and
 * TestFileSelector supplies the path to save to or cancels. Tests add warnings, call
 * createWarningList or showWarnings, and compare the list, the alert text, the written bytes and
 * the number of warnings left. The selector and the alert answer are set globally, so TearDown
 * puts them back.
 */
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/time/cmdate.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fshellactions.h"
#include "sequencer/ui/controls/lists/ustringlist.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/win/uapplication.h"
#include "sequencer/win/urect.h"
#include "tests/support/tempfolder.h"
#include "tests/support/ui/fakeeventhandler.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The file selector of the export: answers a path of the test's (or cancels) and keeps what it
// was asked.
class TestFileSelector : public IFileSelector {
public:
    // Without an answer it returns 0 and adds nothing, which the application takes as a cancel.
    // Otherwise the container gets a new copy, so the path behind answer stays the test's own.
    // suggested keeps its old value when the request names no start path.
    int32 run(const FileSelectorRequest& request, CmContainer& chosen, int16& chosenType) override {
        ++runs;
        mode = request.mode;
        if (request.start) suggested = std::u16string(request.start->getName().text16());
        chosenType = 0;
        if (!answer) return 0;
        chosen.add(new FNPath(*answer));
        return 1;
    }
    // Borrowed: the path must live until showWarnings has returned. Null means cancel.
    const FNPath* answer = nullptr;
    int runs = 0;
    int32 mode = -1;
    std::u16string suggested;
};

std::string utf16le(const std::u16string& text) {
    std::string bytes;
    for (char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
}

class Warnings : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.ok());
        FShellActions::setFileSelector(&selector);
        UAlertController::setAnswer(1);
        app->setCollectWarnings(true);
    }
    // The selector is a member of the fixture, so the global pointer to it must be dropped before
    // the fixture is destroyed. The answer goes back to 1 because the export tests set it to 2.
    void TearDown() override {
        FShellActions::setFileSelector(nullptr);
        UAlertController::setAnswer(1);
    }

    FakeEventHandler platform;
    TempFolder folder{"warnings"};
    TestFileSelector selector;
    // The name given here turns up in the heading of the exported report and in the suggested file
    // name.
    SharedPtr<UApplication> app = SharedPtr<UApplication>::adopt(new UApplication(1, u"Marrick Live"));
};

// What arrives while collecting is off is not remembered as a reported kind either: Reverb and
// Delay are refused here and still accepted once below.
TEST_F(Warnings, areCollectedOnlyWhileOnAndEachKindOnce) {
    app->setCollectWarnings(false);
    app->addWarning(u"off");
    app->addUnsupportedDataWarning("Reverb", u"off too");
    app->addUnsupportedData("Delay", u"Delay", true);
    EXPECT_EQ(app->countWarnings(), 0);

    app->setCollectWarnings(true);
    // Of these seven calls four count. The empty text is dropped, and the second Reverb and the
    // second Delay are dropped because their kind, the first argument, was already reported, even
    // though the text or the flag differs. The flag chooses the ending: true says the data is
    // ignored, false that it is being discarded.
    app->addWarning(u"");
    app->addWarning(u"first");
    app->addUnsupportedDataWarning("Reverb", u"no reverb");
    app->addUnsupportedDataWarning("Reverb", u"no reverb again");
    app->addUnsupportedData("Delay", u"Delay", true);
    app->addUnsupportedData("Delay", u"Delay", false);
    app->addUnsupportedData("Chorus", u"Chorus", false);
    ASSERT_EQ(app->countWarnings(), 4);
    EXPECT_EQ(std::u16string(app->getWarning(0)->text16()), u"first");
    EXPECT_EQ(std::u16string(app->getWarning(1)->text16()), u"no reverb");
    EXPECT_EQ(
        std::u16string(app->getWarning(2)->text16()),
        u"The project file contains 'Delay' data which is not supported by this program version. The data is "
        u"ignored.");
    EXPECT_EQ(std::u16string(app->getWarning(3)->text16()),
              u"The project file contains 'Chorus' data which is not supported by this program version. The "
              u"data is "
              u"being discarded.");

    // Clearing also forgets the kinds reported.
    app->clearWarnings();
    app->addUnsupportedDataWarning("Reverb", u"no reverb");
    EXPECT_EQ(app->countWarnings(), 1);
}

// The row count follows the number of warnings but is held between 10 and 20: 3 gives 10, 15 stays
// 15, 25 gives 20.
TEST(WarningList, hasBetweenTenAndTwentyRows) {
    struct Case {
        int32 warnings;
        int32 rows;
    };
    const Case cases[] = {{0, 10}, {3, 10}, {10, 10}, {15, 15}, {20, 20}, {25, 20}};
    for (const Case& c : cases) EXPECT_EQ(UApplication::warningListRows(c.warnings), c.rows) << c.warnings;
}

// The height is the limited row count times 20 pixels: 3 warnings give 10 * 20 = 200, and 25 give
// 20 * 20 = 400. The limit applies to the frame alone; the list still holds all 25 entries.
TEST_F(Warnings, areListedTwentyPixelsARowBetweenTenAndTwentyRows) {
    struct Case {
        int32 warnings;
        int32 height;
    };
    const Case cases[] = {{3, 200}, {15, 300}, {25, 400}};
    for (const Case& c : cases) {
        app->clearWarnings();
        for (int32 i = 0; i < c.warnings; ++i) {
            String text;
            text.printf(u"warning %d", i + 1);
            app->addWarning(text.text16());
        }
        // The caller owns the returned list and has to release it.
        UStringList* list = app->createWarningList();
        EXPECT_EQ(list->getFrameRect().rect, FRect(0, 0, 600, c.height)) << c.warnings;
        EXPECT_EQ(list->getRowHeight(), 20);
        // Stops the test here on a wrong count, as the lines below read the first and the last
        // entry by index.
        ASSERT_EQ(list->getRowCount(), c.warnings);
        EXPECT_EQ(std::u16string(list->getString(0).text16()), u"warning 1");
        EXPECT_EQ(std::u16string(list->getString(c.warnings - 1).text16()),
                  u"warning " + std::u16string(String().printf(u"%d", c.warnings).text16()));
        list->release();
    }
}

TEST_F(Warnings, listTakesColourAndFontOfTheActiveScheme) {
    app->addWarning(u"Track 3 empty");
    // Without any scheme the list keeps its own look.
    UStringList* plain = app->createWarningList();
    EXPECT_EQ(plain->getBackgroundColor(), 0u) << "no colour of its own over the grid's";
    EXPECT_EQ(plain->getFontSize(), UFont().getSize());
    plain->release();

    auto* main = new UScheme;
    main->setColor(0, UColor(uint32(0xFF203040)));
    auto* dialog = new UScheme;
    dialog->setColor(0, UColor(uint32(0xFF506070)));
    UScheme::setDefaultScheme(main);
    UStringList* inMain = app->createWarningList();
    EXPECT_EQ(inMain->getBackgroundColor(), 0xFF203040u);
    EXPECT_EQ(inMain->getFontSize(), main->getFont(6).getSize() + 8);
    // Guards the line above, which would also hold if the scheme's font had size 0.
    EXPECT_GT(inMain->getFontSize(), 8);
    inMain->release();
    {
        // The override lasts only for this block, so it has ended before dialog is released below.
        SchemeOverrideScope scope(dialog);
        UStringList* inDialog = app->createWarningList();
        EXPECT_EQ(inDialog->getBackgroundColor(), 0xFF506070u) << "the override is the active scheme";
        inDialog->release();
    }
    // The default scheme is global: it is unset before main is released, so that no later code
    // finds it there.
    UScheme::setDefaultScheme(nullptr);
    main->release();
    dialog->release();

    // The alert still tells the warnings as its text.
    app->showWarnings(nullptr);
    EXPECT_EQ(std::u16string(UAlertController::getLastText().text16()), u"Track 3 empty");
}

// The export as a whole: button 2 leads to the selector, whose path receives the report. The
// suggested name joins the application's name, the document's file name and ".txt", so "My
// Song.mlp" keeps its own extension inside it.
TEST_F(Warnings, exportWritesUtf16WithItsHeaderAndSeparators) {
    const FNPath target = folder.path("report.txt");
    selector.answer = &target;
    UAlertController::setAnswer(2); // "Export Warnings"
    app->addWarning(u"Plug-in \u00abVerb\u00bb missing");
    app->addWarning(u"Track 3 empty");
    const FNPath document = folder.path("My Song.mlp");
    String documentPath;
    document.getFullPath(documentPath);
    // The report's heading carries the current day, so the expected text is built with the same
    // long date format.
    CmDate today;
    today.setToday();
    String date;
    today.print(date, CmDate::kLongDate);

    app->showWarnings(&document);

    EXPECT_EQ(selector.runs, 1);
    EXPECT_EQ(selector.mode, FileSelectorRequest::kSaveFile);
    EXPECT_EQ(selector.suggested, u"Marrick Live Warnings - My Song.mlp.txt");
    const std::u16string dashes(54, u'-');
    // The file starts with FF FE, the UTF-16 little-endian byte order mark, and each line ends in
    // CR LF. The warnings stand between two rows of 54 dashes, with an empty line after the first
    // row and before the second.
    const std::string expected =
        std::string("\xFF\xFE", 2) +
        utf16le(u"Marrick Live Warnings (" + std::u16string(date.text16()) + u")\r\n" + u"On loading: " +
                std::u16string(documentPath.text16()) + u"\r\n" + dashes + u"\r\n\r\n" +
                u"Plug-in \u00abVerb\u00bb missing\r\n" + u"Track 3 empty\r\n" + u"\r\n" + dashes + u"\r\n");
    EXPECT_EQ(folder.readFile("report.txt"), expected);
    // The report is first written under this name and then takes the place of the target, so
    // nothing may remain here after a success.
    EXPECT_FALSE(folder.exists("report.txt.saving"));
    EXPECT_EQ(app->countWarnings(), 0);
}

TEST_F(Warnings, aFailedExportIsShownAndLeavesTheFileItWouldReplace) {
    folder.writeFile("report.txt", "the report of yesterday");
    // Where the export is written before it replaces the file, something else is in the way.
    folder.makeFolder("report.txt.saving");
    const FNPath target = folder.path("report.txt");
    selector.answer = &target;
    UAlertController::setAnswer(2);
    app->addWarning(u"Track 3 empty");
    const int32 alertsBefore = UAlertController::countAlerts();

    app->showWarnings(nullptr);

    // The report's alert, then the one saying the export failed.
    EXPECT_EQ(UAlertController::countAlerts(), alertsBefore + 2);
    String targetPath;
    target.getFullPath(targetPath);
    EXPECT_EQ(std::u16string(UAlertController::getLastText().text16()),
              u"The warnings could not be written to '" + std::u16string(targetPath.text16()) + u"'.");
    EXPECT_EQ(folder.readFile("report.txt"), "the report of yesterday");
    // The warnings are cleared even though the export failed; they are not kept for a second try.
    EXPECT_EQ(app->countWarnings(), 0);
}

// Button 1 ends at the alert without asking for a file; button 2 asks, and the null answer
// cancels. Both ways leave no warnings, so the final call starts with an empty list and must not
// raise the alert count.
TEST_F(Warnings, okOrACancelledSelectorWriteNothingAndClearTheWarnings) {
    struct Case {
        const char* name;
        int32 button;
        bool selectorRuns;
    };
    const Case cases[] = {{"OK", 1, false}, {"cancelled selector", 2, true}};
    for (const Case& c : cases) {
        selector.runs = 0;
        selector.answer = nullptr;
        UAlertController::setAnswer(c.button);
        app->addWarning(u"Track 3 empty");
        app->showWarnings(nullptr);
        EXPECT_EQ(selector.runs, c.selectorRuns ? 1 : 0) << c.name;
        EXPECT_EQ(app->countWarnings(), 0) << c.name;
    }
    // Without warnings nothing is shown at all.
    const int32 alertsBefore = UAlertController::countAlerts();
    app->showWarnings(nullptr);
    EXPECT_EQ(UAlertController::countAlerts(), alertsBefore);
}

} // namespace
