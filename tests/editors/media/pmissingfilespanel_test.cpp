// The missing-files panel over real files in a private folder: a located file relinks it and the
// other files of the same names in its folder, a folder relinks what it (or a sub-folder) holds,
// refusals keep the path listed with their message, and the panel closes once nothing is left.
#include "sequencer/editors/media/pmissingfilespanel.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fnpathmapper.h"
#include "sequencer/model/media/ipoolwindows.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/lists/umatrixclient.h"
#include "sequencer/ui/controls/lists/ustringlist.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/win/urect.h"
#include "tests/support/alertrecorder.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The pool side: records each relink and answers as a pool does (2 when the new file is missing
// or the test refuses it, 0 otherwise).
class MissingPanelPool : public IMissingFilesPool {
public:
    int32 relinkMedia(const FNPath& oldPath, const FNPath& newPath) override {
        // The attempt is recorded before the answer is chosen, so a refused relink counts as well.
        // The old path is first in the pair, the new one second.
        relinks.emplace_back(nativeText(oldPath), nativeText(newPath));
        return refuseAll ? 2 : 0;
    }
    std::vector<std::pair<std::string, std::string>> relinks;
    bool refuseAll = false;
};

// The panel with the choosers and messages answered by the test.
class AnsweredMissingPanel : public PMissingFilesPanel {
public:
    // The panel works with the caller's pool, which here belongs to the fixture and outlives the
    // panel that each test releases.
    AnsweredMissingPanel(IMissingFilesPool* pool) : PMissingFilesPanel(initialFrame(), pool) {}
    // Null stands for a cancelled chooser. The answers are not owned: the tests point them at
    // local paths that must live until locate returns.
    FNPath* answerFile = nullptr;
    FNPath* answerFolder = nullptr;
    std::vector<std::string> errors;
    std::vector<std::string> titles;

protected:
    FNPath* chooseFile(const char16* title, FNPath*) override {
        titles.push_back(text8(title));
        // The panel receives a new path object on each call, so whatever it does with that one
        // leaves the test's own path intact.
        return answerFile ? new FNPath(*answerFile) : nullptr;
    }
    FNPath* chooseFolder(const char16* title, FNPath*) override {
        titles.push_back(text8(title));
        return answerFolder ? new FNPath(*answerFolder) : nullptr;
    }
    UProgressNotifier* createProgress(const char16* title, const char16*) override {
        // The title is kept for counting, and returning null means the panel has to do its work
        // without a progress window.
        progressTitles.push_back(text8(title));
        return nullptr;
    }

public:
    std::vector<std::string> progressTitles;
    void showError(const char16* text) override { errors.push_back(text8(text)); }
};

// Gives each test a fresh temporary folder and a fresh pool, since the framework builds a new
// fixture per test. Missing files are listed under old, and the folders new and new/deeper are
// where replacements may be written.
class MissingFilesPanelTest : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running without a usable folder.
        ASSERT_TRUE(folder.ok());
        folder.makeFolder("old");
        folder.makeFolder("new");
        folder.makeFolder("new/deeper");
    }
    // Lists old/<name> for each name (the files are missing: old/ stays empty).
    void listMissing(AnsweredMissingPanel& panel, std::initializer_list<const char*> names) {
        for (const char* name : names) {
            FNPath* path = new FNPath(folder.path(std::string("old/") + name));
            // The local reference is released right after this call, so the panel must keep its
            // own hold on the path or a copy of it.
            panel.addMissingFile(path);
            path->release();
        }
    }

    TempFolder folder{"missingpanel"};
    MissingPanelPool pool;
};

TEST_F(MissingFilesPanelTest, locatingOneFileRelinksTheOthersOfItsFolderByName) {
    folder.writeFile("new/take1.wav", "1");
    // The name differs in case from the listed take2.wav: matching has to ignore case, yet the
    // relink must report the name as it is on disk.
    folder.writeFile("new/TAKE2.WAV", "2");
    AnsweredMissingPanel* panel = new AnsweredMissingPanel(&pool);
    listMissing(*panel, {"take1.wav", "take2.wav", "take3.wav"});
    ASSERT_EQ(panel->getRows()->getRowCount(), 3);
    FNPath located = folder.path("new/take1.wav");
    panel->answerFile = &located;
    // No row has been selected, so the first listed file is the one asked for. The chosen file is
    // relinked first, and its folder is then searched for the remaining names.
    panel->locate(PMissingFilesPanel::kLocateMode);

    // One question is enough even though three files are missing.
    ASSERT_EQ(panel->titles.size(), 1u);
    EXPECT_EQ(panel->titles[0], "Locate File: take1.wav");
    ASSERT_EQ(pool.relinks.size(), 2u);
    EXPECT_EQ(pool.relinks[0].second, folder.nativeOf("new/take1.wav"));
    EXPECT_EQ(pool.relinks[1].first, folder.nativeOf("old/take2.wav"));
    EXPECT_EQ(pool.relinks[1].second, folder.nativeOf("new/TAKE2.WAV"));
    // take3 is nowhere: it stays, and the panel stays open.
    ASSERT_EQ(panel->countMissing(), 1);
    EXPECT_EQ(nativeText(*panel->getMissingAt(0)), folder.nativeOf("old/take3.wav"));
    EXPECT_EQ(panel->getRows()->getRowCount(), 1);
    EXPECT_FALSE(panel->hasEnded());
    EXPECT_TRUE(panel->errors.empty());
    panel->release();
}

// The rows show each listed path as the system writes it, and follow the list when a file is
// relinked.
TEST_F(MissingFilesPanelTest, theRowsShowTheNativePathsOfTheListedFiles) {
    folder.writeFile("new/b take.wav", "1");
    AnsweredMissingPanel* panel = new AnsweredMissingPanel(&pool);
    listMissing(*panel, {"a take.wav", "b take.wav", "c.wav"});
    FNPath located = folder.path("new/b take.wav");
    panel->answerFile = &located;
    // The user picks the row with a click.
    UController ui;
    UStringList* rows = panel->getRows();
    URect cell;
    ASSERT_TRUE(rows->getCellRect(0, 1, cell));
    // The click lands 5 units in from the left edge and halfway down the cell, clear of the
    // borders.
    rows->getGrid()->onMouseDown(UPoint(cell.rect.left + 5, (cell.rect.top + cell.rect.bottom) / 2));
    // Locating works on the selected row, so this must hold before the answer for the b file can
    // fit the question.
    ASSERT_EQ(rows->getSelection(), 1);
    struct Stage {
        const char* what;
        std::vector<std::string> rows;
    };
    // Expected rows before and after the relink. The a and c files have no counterpart in new, so
    // they stay in their order.
    const Stage stages[] = {
        {"listed", {"old/a take.wav", "old/b take.wav", "old/c.wav"}},
        {"b relinked", {"old/a take.wav", "old/c.wav"}},
    };
    for (const Stage& stage : stages) {
        SCOPED_TRACE(stage.what);
        ASSERT_EQ(panel->getRows()->getRowCount(), int32(stage.rows.size()));
        for (size_t i = 0; i < stage.rows.size(); ++i)
            EXPECT_EQ(text8(panel->getRows()->getString(int32(i)).text16()), folder.nativeOf(stage.rows[i]));
        // Runs after the first stage has been checked, so the second pass of the loop sees the
        // shortened list. Comparing addresses identifies the first stage.
        if (&stage == &stages[0]) panel->locate(PMissingFilesPanel::kLocateMode);
    }
    panel->release();
}

TEST_F(MissingFilesPanelTest, aFolderRelinksWhatItHoldsElseWhatItsSubFoldersHold) {
    struct Case {
        const char* name;
        std::vector<const char*> files;
        size_t relinks;
        int32 left;
    };
    // The sub-folders are searched only when the folder itself gave nothing.
    const Case cases[] = {
        {"only in a sub-folder", {"new/deeper/a.wav", "new/deeper/b.wav"}, 2, 0},
        {"one in the folder, one deeper", {"new/deeper/a.wav", "new/b.wav"}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case searches a folder of its own, so files written for one case cannot be found by
        // the next. The listed paths still lie in the fixture's folder, because the file name
        // alone is matched.
        TempFolder own("missingfolder");
        ASSERT_TRUE(own.ok());
        own.makeFolder("new");
        own.makeFolder("new/deeper");
        for (const char* file : c.files) own.writeFile(file, "x");
        // The pool is shared by all cases, so its records must be emptied or the counts would add
        // up.
        pool.relinks.clear();
        AnsweredMissingPanel* panel = new AnsweredMissingPanel(&pool);
        listMissing(*panel, {"a.wav", "b.wav"});
        FNPath chosen = own.path("new", FPath::kFolder);
        panel->answerFolder = &chosen;
        panel->locate(PMissingFilesPanel::kFolderMode);
        ASSERT_EQ(panel->titles.size(), 1u);
        // The title names the first listed file, although the chosen folder is used for all of
        // them.
        EXPECT_EQ(panel->titles[0], "Select folder with file: a.wav");
        // In the second case b.wav is found in the folder itself, so the search stops there: a.wav
        // is not picked up from the deeper folder and stays listed.
        EXPECT_EQ(pool.relinks.size(), c.relinks);
        EXPECT_EQ(panel->countMissing(), c.left);
        EXPECT_EQ(panel->hasEnded(), c.left == 0) << "the panel closes once nothing is left";
        panel->release();
    }
}

TEST_F(MissingFilesPanelTest, aMapperOverManyPathsShowsAProgress) {
    struct Case {
        int32 paths;
        size_t progresses;
    };
    // The limit is inclusive: one path fewer shows no progress, and exactly the limit shows one.
    const Case cases[] = {{PMissingFilesPanel::kProgressFromCount - 1, 0},
                          {PMissingFilesPanel::kProgressFromCount, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paths);
        AnsweredMissingPanel* panel = new AnsweredMissingPanel(&pool);
        for (int32 i = 0; i < c.paths; ++i) {
            // The index gives each path a name of its own, so the number listed equals the number
            // added.
            FNPath* path = new FNPath(folder.path("old/take" + std::to_string(i) + ".wav"));
            panel->addMissingFile(path);
            path->release();
        }
        FNPath newFolder = folder.path("new", FPath::kFolder);
        FNPathMapper mapper(&newFolder);
        // Nothing was written to new, so the mapper finds no match: the call returns false and the
        // whole list remains.
        EXPECT_FALSE(panel->resolveWithMapper(mapper, true));
        EXPECT_EQ(panel->progressTitles.size(), c.progresses);
        EXPECT_EQ(panel->countMissing(), c.paths);
        panel->release();
    }
}

TEST_F(MissingFilesPanelTest, refusalsKeepThePathListedWithTheirMessage) {
    // The one replacement that exists; absent.wav is deliberately never written.
    folder.writeFile("new/c.wav", "c");
    struct Case {
        const char* name;
        const char* answer;
        bool poolRefuses;
        const char* error;
        size_t relinks;
    };
    // The two refusals come at different points. A file that cannot be opened is turned down
    // before the pool is asked, so no relink is recorded. The second file opens, the pool answers
    // 2, and that single attempt is recorded.
    const Case cases[] = {
        {"file that does not open", "new/absent.wav", false, "Error: Cannot open file!", 0},
        {"file the media refuse", "new/c.wav", true, "Error: Invalid or unsupported file!", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pool.relinks.clear();
        // Set for every case, because the pool keeps its last setting between them.
        pool.refuseAll = c.poolRefuses;
        AnsweredMissingPanel* panel = new AnsweredMissingPanel(&pool);
        listMissing(*panel, {"c.wav"});
        FNPath answer = folder.path(c.answer);
        panel->answerFile = &answer;
        panel->locate(PMissingFilesPanel::kLocateMode);
        // Exactly one message, checked fatally because the next line reads the first element.
        ASSERT_EQ(panel->errors.size(), 1u);
        EXPECT_EQ(panel->errors[0], c.error);
        EXPECT_EQ(pool.relinks.size(), c.relinks);
        EXPECT_EQ(panel->countMissing(), 1);
        EXPECT_FALSE(panel->hasEnded());
        panel->release();
    }
}

TEST_F(MissingFilesPanelTest, cancelledChoosersAndSearchChangeNothing) {
    AnsweredMissingPanel* panel = new AnsweredMissingPanel(&pool);
    listMissing(*panel, {"d.wav"});
    // No answers are set, so both choosers act as cancelled; the search mode has to leave the
    // list, the pool and the open panel alone too.
    for (int32 mode : {PMissingFilesPanel::kSearchMode, PMissingFilesPanel::kLocateMode,
                       PMissingFilesPanel::kFolderMode}) {
        SCOPED_TRACE(mode);
        panel->locate(mode);
        EXPECT_EQ(panel->countMissing(), 1);
        EXPECT_TRUE(pool.relinks.empty());
        EXPECT_FALSE(panel->hasEnded());
    }
    panel->removeAll();
    EXPECT_EQ(panel->getRows()->getRowCount(), 0);
    // Locating is run once more with no rows left, so it has to cope with having no path to ask
    // for.
    panel->locate(PMissingFilesPanel::kLocateMode);
    // "Close" is the default button: Return ends the panel with its tag.
    UKeyCode returnKey;
    returnKey.virtualKey = UKeyCode::kReturn;
    EXPECT_TRUE(panel->onKeyDown(returnKey));
    EXPECT_TRUE(panel->hasEnded());
    EXPECT_EQ(panel->getDialogResult(), PMissingFilesPanel::kCloseTag);
    URect limits;
    panel->getSizeLimits(limits);
    // The rectangle carries four limits and not a position: its top holds the minimum height and
    // its right the maximum width.
    EXPECT_EQ(limits.rect.top, PMissingFilesPanel::kMinimumHeight);
    EXPECT_EQ(limits.rect.right, PMissingFilesPanel::kMaximumWidth);
    panel->release();
}

} // namespace
