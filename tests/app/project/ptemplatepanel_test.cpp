/*
 * Builds template folders inside a temporary directory and checks what the template list, the
 * open-template panel and the folder search make of them. The fixture redirects the program, user
 * and shared data folders there before a test writes its files, so a list or panel must be created
 * after the files it should show. A list puts the row "Empty" first and the found templates after
 * it; choosing that row gives a null path, which stands for an empty project. The panel passes on
 * the list's choice and keeps whether it was cancelled.
 */
#include "sequencer/app/project/ptemplatepanel.h"

#include "sequencer/app/project/pprojectfiletypes.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/lists/umatrixclient.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/window/application/gapplication.h"
#include "sequencer/ui/window/application/grecentdocumentpaths.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"
#include "tests/support/ui/fakeeventhandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// The program and the user settings folder lie in the test's folder (the same one when asked).
class TemplateFolders : public IStandardFolders {
public:
    // Installs itself as the global source of standard folders, so two of these must not be alive
    // at once. The temp folder is kept by reference and has to outlive this object.
    TemplateFolders(const TempFolder& temp, bool sharedUserFolder) : temp(temp), shared(sharedUserFolder) {
        FNPath::setStandardFolders(this);
    }
    // Clears the global pointer before this object is gone, so that no later path lookup calls
    // into a dead object.
    ~TemplateFolders() override { FNPath::setStandardFolders(nullptr); }
    // With a temp folder at /t, the program folder is /t/program and the user data folder is
    // /t/user, or /t/program as well when shared. Other folder kinds get /t itself, and the call
    // succeeds for all of them.
    bool getStandardFolder(int32 which, String& out) override {
        std::string native = temp.native;
        if (which == FNPath::kProgramFolder || (which == FNPath::kUserDataFolder && shared))
            native += "/program";
        else if (which == FNPath::kUserDataFolder)
            native += "/user";
        out = FNFileSystem::fromNativePath(native.c_str());
        return true;
    }

private:
    const TempFolder& temp;
    bool shared;
};

// A document application whose documents are live projects.
class TemplateTestApplication : public GApplication {
public:
    TemplateTestApplication() : GApplication(1, u"Show") {
        // Every test starts with an empty recent list.
        if (GRecentDocumentPaths* recent = getRecentDocuments()) recent->removeAll();
    }
    const FFileType& getDocumentFileType() const override { return PProjectFileTypes::liveProject(); }
};

class TemplatePanelTest : public ::testing::Test {
protected:
    explicit TemplatePanelTest(bool sharedUserFolder = false) : folders(temp, sharedUserFolder) {
        // Parents come before children here: "share" has to exist before "share/Tolvane" is made.
        // The members are already built at this point, so the application starts before these
        // folders exist.
        for (const char* folder : {"program", "user", "share", "share/Tolvane"}) temp.makeFolder(folder);
    }

    // Makes the folder (and its parents below the test folder) and a file in it.
    void put(const std::string& folder, const std::string& name) {
        // Makes the parents from the top down. For "user/Project Templates/Sub" the loop makes
        // "user" and then "user/Project Templates"; the full path follows after the loop.
        for (size_t slash = folder.find('/'); slash != std::string::npos; slash = folder.find('/', slash + 1))
            temp.makeFolder(folder.substr(0, slash));
        temp.makeFolder(folder);
        // The content is the same whatever the name, so a file such as notes.txt differs from a
        // template by its extension alone.
        temp.writeFile(folder + "/" + name, "<TolvaneProject/>");
    }

    std::vector<std::string> rows(const PTemplateList& list) const {
        std::vector<std::string> out;
        for (int32 row = 0; row < list.countRows(); ++row) out.push_back(utf8(list.getRowText(row)));
        return out;
    }

    // A null path becomes the text "null", so a missing result can be compared, and printed on
    // failure, like any other. The path is not released here; that stays with the caller.
    std::string native(const FNPath* path) const {
        if (!path) return "null";
        std::string text;
        FNFileSystem::toNativePath(const_cast<FNPath*>(path), text);
        return text;
    }

    // The order of these members matters: the environment and the standard folders are set up from
    // temp, and the application is built last, when both are in place. Destruction runs the other
    // way round, so the application goes first and temp outlives its users.
    FakeEventHandler platform;
    TempFolder temp{"template-folders"};
    ScopedEnv data{"XDG_DATA_DIRS", temp.native + "/share"};
    TemplateFolders folders;
    SharedPtr<TemplateTestApplication> app =
        SharedPtr<TemplateTestApplication>::adopt(new TemplateTestApplication);
};

TEST_F(TemplatePanelTest, withoutTemplatesOnlyEmptyIsListed) {
    auto list = SharedPtr<PTemplateList>::adopt(new PTemplateList);
    EXPECT_EQ(rows(*list), std::vector<std::string>{"Empty"});
    EXPECT_EQ(list->getSelectedRow(), 0);
    EXPECT_EQ(list->getSelectedTemplate(), nullptr);

    auto panel = SharedPtr<POpenTemplatePanel>::adopt(new POpenTemplatePanel);
    EXPECT_TRUE(panel->isTypeOf("UModalDialog"));
    // A new panel counts as cancelled until OK is pressed, so one that goes away without an answer
    // is not taken for a choice.
    EXPECT_TRUE(panel->isCancelled());
    EXPECT_TRUE(panel->onButton(POpenTemplatePanel::kOkTag));
    EXPECT_FALSE(panel->isCancelled());
    EXPECT_EQ(panel->getSelectedTemplate(), nullptr) << "OK on \"Empty\" starts an empty project";
}

TEST_F(TemplatePanelTest, thePanelShowsItsLabelTheListAndTheButtonsAndTheListChoosesOrCancels) {
    // The scheme makes the buttons.
    UScheme* previous = UScheme::getDefaultScheme();
    // The extra reference keeps the previous default alive while another scheme takes its place;
    // it is given back once the previous one is restored.
    if (previous) previous->addRef();
    auto* scheme = new UScheme;
    UScheme::setDefaultScheme(scheme);
    const int32 margin = scheme->getMetric(UScheme::getMetricIndex("margin"));
    const int32 buttonHeight = scheme->getMetric(UScheme::getMetricIndex("buttonheight"));
    scheme->release();
    auto panel = SharedPtr<POpenTemplatePanel>::adopt(new POpenTemplatePanel);
    UScheme::setDefaultScheme(previous);
    if (previous) previous->release();
    PTemplateList* list = panel->getTemplateList();
    ASSERT_TRUE(list->isTypeOf("UMatrixView"));
    EXPECT_EQ(list->getParent(), panel.get());
    // Masked, so the list may carry further style bits as long as all of kListFlags are set.
    EXPECT_EQ(list->getStyle() & PTemplateList::kListFlags, PTemplateList::kListFlags);
    EXPECT_EQ(list->getAttach(), PTemplateList::kListAttach);
    EXPECT_GT(list->getFrameRect().rect.getHeight(), 0);
    ASSERT_NE(list->getVerticalBar(), nullptr);
    EXPECT_EQ(list->getVerticalBar()->getFrameRect().rect.getWidth(), PTemplateList::kScrollBarWidth);
    // The label, the two buttons and the list.
    std::vector<std::string> titles;
    for (int32 i = 0; i < panel->countSubViews(); ++i) {
        UView* view = panel->getSubViewAt(i);
        if (view == list) continue;
        if (view->isTypeOf("UTextButton")) {
            // Tag and attachment go into the text, so a missing, additional or wrongly tagged
            // button shows up in the one comparison below.
            titles.push_back("button " + std::to_string(static_cast<UControl*>(view)->getTag()) + " attach " +
                             std::to_string(view->getAttach()));
            // The bottom row is one button high, inside the margin, below the list.
            const FRect& button = view->getFrameRect().rect;
            EXPECT_EQ(button.getHeight(), buttonHeight);
            EXPECT_EQ(button.bottom, panel->getClientHeight() - margin);
            EXPECT_LE(list->getFrameRect().rect.bottom, button.top);
        } else {
            titles.push_back(utf8(view->getName()));
            // The label lies above the list, not under it.
            EXPECT_LE(view->getFrameRect().rect.bottom, list->getFrameRect().rect.top)
                << utf8(view->getName());
        }
    }
    // Sorting makes the check independent of the order of the subviews. By character code "T"
    // comes before "b" and "-" before "1", hence the label, button -1, button 1.
    std::sort(titles.begin(), titles.end());
    const std::string attach = std::to_string(POpenTemplatePanel::kButtonAttach);
    EXPECT_EQ(titles, (std::vector<std::string>{"Templates:", "button -1 attach " + attach,
                                                "button 1 attach " + attach}));

    // Escape in the list is the dialog's Cancel; Return its OK.
    struct Case {
        uint8 key;
        bool cancelled;
        int32 result;
    };
    // Since a new panel is cancelled before any key arrives, the result tag is compared as well as
    // the cancelled state.
    for (const Case& c : {Case{UKeyCode::kEscape, true, POpenTemplatePanel::kCancelTag},
                          Case{UKeyCode::kReturn, false, POpenTemplatePanel::kOkTag}}) {
        auto fresh = SharedPtr<POpenTemplatePanel>::adopt(new POpenTemplatePanel);
        fresh->getTemplateList()->getGrid()->onKeyDown(UKeyCode(0, c.key, 0));
        EXPECT_EQ(fresh->isCancelled(), c.cancelled) << int(c.key);
        EXPECT_EQ(fresh->getDialogResult(), c.result) << int(c.key);
    }
}

// Seven files are written and five are listed: notes.txt has another type and Deep.rlpr lies one
// level too deep. "Show" exists in both the program's and the user's folder and keeps a row for
// each.
TEST_F(TemplatePanelTest, everyFolderContributesAndEqualNamesStayTwice) {
    put("program/Project Templates", "Show.rlpr");
    put("program/templates", "Legacy.rlpr");
    put("user/Project Templates", "Show.rlpr");
    put("user/templates", "Mine.rlpr");
    put("share/Tolvane/Project Templates", "Common.rlpr");
    put("user/Project Templates", "notes.txt");
    put("user/Project Templates/Sub", "Deep.rlpr");
    auto list = SharedPtr<PTemplateList>::adopt(new PTemplateList);
    std::vector<std::string> found = rows(*list);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found[0], "Empty");
    // "Empty" is checked by position and left out here; the rest is sorted because the order
    // across folders is not what this test fixes.
    std::vector<std::string> templates(found.begin() + 1, found.end());
    std::sort(templates.begin(), templates.end());
    EXPECT_EQ(templates, (std::vector<std::string>{"Common", "Legacy", "Mine", "Show", "Show"}))
        << "other types and subfolders are not listed";
}

TEST_F(TemplatePanelTest, selectedRowGivesItsTemplate) {
    put("program/Project Templates", "Show.rlpr");
    auto panel = SharedPtr<POpenTemplatePanel>::adopt(new POpenTemplatePanel);
    PTemplateList* list = panel->getTemplateList();
    ASSERT_EQ(list->countRows(), 2);
    list->selectRow(1);
    // The returned path carries a reference that the caller must release, which the deleter does;
    // it also accepts null, the answer for "Empty" or no selection.
    std::unique_ptr<FNPath, void (*)(FNPath*)> chosen(panel->getSelectedTemplate(), [](FNPath* p) {
        if (p) p->release();
    });
    EXPECT_EQ(native(chosen.get()), temp.native + "/program/Project Templates/Show.rlpr");
    // The list has rows 0 and 1, so 5 clears the selection instead of keeping row 1, and no
    // selection gives a null template just as "Empty" does.
    list->selectRow(5);
    EXPECT_EQ(list->getSelectedRow(), -1) << "a row out of range selects nothing";
    EXPECT_EQ(list->getSelectedTemplate(), nullptr);
    EXPECT_TRUE(panel->onButton(POpenTemplatePanel::kCancelTag));
    EXPECT_TRUE(panel->isCancelled());
    EXPECT_FALSE(panel->onButton(3)) << "other tags leave the panel open";
}

TEST_F(TemplatePanelTest, legacyFolderIsFoundWhateverItsCase) {
    // The folder is spelled with a capital T here, while the other tests use "templates"; on a
    // case-sensitive file system these are different names.
    put("program/Templates", "Old.rlpr");
    auto list = SharedPtr<PTemplateList>::adopt(new PTemplateList);
    EXPECT_EQ(rows(*list), (std::vector<std::string>{"Empty", "Old"}));
}

TEST_F(TemplatePanelTest, defaultTemplateOfTheUserWins) {
    const struct {
        const char* label;
        std::vector<std::string> folders;
        std::string found;
    } cases[] = {
        {"both", {"user/Project Templates", "program/templates"}, "/user/Project Templates/default.rlpr"},
        {"legacy only", {"program/templates"}, "/program/templates/default.rlpr"},
        {"program templates do not count", {"program/Project Templates"}, ""},
        {"none", {}, ""},
    };
    for (const auto& c : cases) {
        // The folders last through all cases, so files of the case before are removed first.
        // Otherwise "legacy only" would still find the user's default.rlpr written for "both".
        for (const char* folder :
             {"user/Project Templates", "program/templates", "program/Project Templates"})
            if (temp.exists(std::string(folder) + "/default.rlpr"))
                std::remove(temp.nativeOf(std::string(folder) + "/default.rlpr").c_str());
        for (const std::string& folder : c.folders) put(folder, "default.rlpr");
        FNPath* found = PTemplateFolders::findDefaultTemplate();
        EXPECT_EQ(native(found), c.found.empty() ? "null" : temp.native + c.found) << c.label;
        if (found) found->release();
    }
}

TEST_F(TemplatePanelTest, userFoldersAreAddedAndMadeWhenMissing) {
    put("user/templates", "Mine.rlpr");
    CmLinkedList list;
    // The list owns the paths added to it and lets go of them when it is destroyed, so the loop
    // below only reads them.
    list.setOwnership(CmContainer::kOwning);
    PTemplateFolders::addUserTemplateFolders(list);
    PTemplateFolders::addApplicationTemplateFolders(list);
    std::vector<std::string> paths;
    std::unique_ptr<CmIterator> it(list.newIterator());
    while (CmObject* object = it->next()) paths.push_back(native(castToFNPath(object)));
    // Compared unsorted, because the order counts: the user's folders come before the program's.
    // The program's "Project Templates" is listed although it does not exist.
    EXPECT_EQ(paths, (std::vector<std::string>{temp.native + "/user/Project Templates",
                                               temp.native + "/user/templates",
                                               temp.native + "/program/Project Templates"}))
        << "the program's legacy folder is added only when it exists";
    EXPECT_TRUE(temp.exists("user/Project Templates"));
    EXPECT_FALSE(temp.exists("program/Project Templates")) << "program folders are never made";
}

class SharedUserFolderTest : public TemplatePanelTest {
protected:
    // Passing true makes the user data folder the same directory as the program folder.
    SharedUserFolderTest() : TemplatePanelTest(true) {}
};

TEST_F(SharedUserFolderTest, userFoldersDoNotCountWhenTheyAreTheProgramFolder) {
    put("program/Project Templates", "Show.rlpr");
    put("program/Project Templates", "default.rlpr");
    auto list = SharedPtr<PTemplateList>::adopt(new PTemplateList);
    EXPECT_EQ(rows(*list), (std::vector<std::string>{"Empty", "Show", "default"}))
        << "listed once, not twice";
    // The default.rlpr in this folder is not found through the user's side either, as the user
    // folder is the program's own here.
    EXPECT_EQ(PTemplateFolders::findDefaultTemplate(), nullptr);
}

} // namespace
