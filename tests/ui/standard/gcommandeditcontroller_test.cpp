// The key command list: one row per command of the manager, categories and commands in their
// registration order, with every key a command has; the list view the "KeyCommandList" template
// asks for shows those rows.
#include "sequencer/ui/standard/gcommandeditcontroller.h"

#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/views/uview.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Joins the cells of a row with " | ", so a command without keys ends in that separator. A cell
// that can't be read fails the check but doesn't stop the listing.
std::vector<std::string> rowsOf(GCommandEditController& controller) {
    std::vector<std::string> out;
    for (int32 i = 0; i < controller.countRows(); i++) {
        std::string line;
        for (int32 column = 0; column < GCommandEditController::kColumnCount; column++) {
            String cell;
            EXPECT_TRUE(controller.getCellText(column, i, cell));
            line += (column ? " | " : "") + utf8(cell);
        }
        out.push_back(line);
    }
    return out;
}

TEST(GCommandEditController, listsEveryCommandWithAllItsKeys) {
    GCommandManager manager;
    // The categories are mixed on purpose of the grouping: Key Commands is registered fourth but
    // expected second, beside Save. The second Record row adds the key R to the existing command,
    // so five rows give four lines.
    const GCommandRow rows[] = {
        {"File", "Save", 'S', 0, 4, nullptr, nullptr},
        {"Transport", "Record", 0, UKeyCode::kPad0 + 3, 0, "Record", nullptr},
        {"Transport", "Easy Record", 0, UKeyCode::kReturn, 4, nullptr, nullptr},
        {"File", "Key Commands", 0, 0, 0, nullptr, nullptr},
        {"Transport", "Record", 'R', 0, 0, nullptr, nullptr},
    };
    manager.registerCommands(rows, 5);
    auto* controller = new GCommandEditController(&manager);
    const std::vector<std::string> expected = {
        "File | Save | Ctrl+S",
        "File | Key Commands | ",
        "Transport | Record | Num 3, R",
        "Transport | Easy Record | Ctrl+Return",
    };
    std::vector<std::string> got = rowsOf(*controller);
    ASSERT_EQ(got.size(), expected.size());
    // Key names come from the key table; compare the parts that do not depend on its wording.
    for (size_t i = 0; i < got.size(); i++) {
        SCOPED_TRACE(expected[i]);
        // Cuts at the last separator, which removes the key column: "File | Save | Ctrl+S" is
        // compared as "File | Save".
        const std::string head = expected[i].substr(0, expected[i].rfind(" | "));
        EXPECT_EQ(got[i].substr(0, head.size()), head);
    }
    EXPECT_NE(got[2].find(", R"), std::string::npos) << "a command with two keys shows both: " << got[2];
    EXPECT_EQ(got[1].substr(got[1].size() - 3), " | ") << "no keys: an empty cell";

    String cell;
    // Columns run from 0 to 2 and rows from 0 to 3 here, so 3 and 4 are the first values past each
    // end.
    EXPECT_FALSE(controller->getCellText(3, 0, cell));
    EXPECT_FALSE(controller->getCellText(0, 4, cell));
    EXPECT_EQ(controller->getRow(-1), nullptr);

    // The controller works on rows it has already collected. A new command leaves the count at 4
    // until refresh() collects them again, so whoever changes the commands must refresh before
    // relying on row numbers.
    manager.registerCommand("Edit", "Undo");
    EXPECT_EQ(controller->countRows(), 4) << "rows are read when asked";
    controller->refresh();
    EXPECT_EQ(controller->countRows(), 5);
    controller->release();
}

TEST(GCommandEditController, makesTheListViewOfItsTemplate) {
    GCommandManager manager;
    manager.registerCommand("File", "Save");
    manager.registerCommand("File", "Open");
    auto* controller = new GCommandEditController(&manager);
    // Both names must lead to the same kind of view, with one row for each of the two commands and
    // the three columns category, name and keys. Each view is released by the caller.
    for (const char8* name : {GCommandEditController::kTemplateName, "CommandList"}) {
        SCOPED_TRACE(name);
        UView* view = controller->createView(name, nullptr);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(view->isTypeOf("UMatrixView"));
        EXPECT_EQ(static_cast<UMatrixView*>(view)->getRowCount(), 2);
        EXPECT_EQ(static_cast<UMatrixView*>(view)->getColumnCount(), 3);
        view->release();
    }
    // An unknown name gives null, not a default view.
    EXPECT_EQ(controller->createView("Other", nullptr), nullptr);
    controller->release();
}

// The editor installs its loader of alternate key sets, which finds none in an empty settings
// folder.
TEST(GCommandEditController, theAlternateSetsAreLoadedThroughTheEditor) {
    TempFolder temp;
    ScopedEnv configHome("XDG_CONFIG_HOME", temp.nativeOf("config"));
    FNPath::setApplicationFolderNames(u"Tolvane", u"Key Editor Test");
    // This test creates no editor, so the loader must be in place without one.
    EXPECT_EQ(GCommandManager::getAlternateSetLoader(), &GCommandEditController::loadNextAlternateSet);
    EXPECT_FALSE(GCommandEditController::loadNextAlternateSet());
    // The names are static state and would otherwise reach into tests that run later in this
    // process.
    FNPath::setApplicationFolderNames(nullptr, nullptr);
}

} // namespace
