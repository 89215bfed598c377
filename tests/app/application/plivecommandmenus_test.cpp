// The live application's menu bar: File, Edit and Project with their items' titles, commands,
// tags and identifiers, the Language submenu, and the Help menu's about item.

#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/settings/flocale.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/umenubar.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/window/application/ulinkcollection.h"
#include "sequencer/ui/window/application/uonlinehelp.h"
#include "tests/app/pmarrickliveapplicationtesting.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// One row of an expected menu. The category and name are those of the GCommand the item targets,
// not of the item itself, so a title may differ from the name beside it. When the title is null,
// expectItems reads none of the other fields.
struct ExpectedItem {
    const char* title; // null: a separator
    const char* category;
    const char* name;
    int32 tag;
    const char* identifier; // "" when the item has none
    const char* icon;       // "" when none
};

// The empty strings and the zero tag are fillers, because the separator branch of expectItems goes
// on to the next row before it compares them.
constexpr ExpectedItem kSeparator = {nullptr, "", "", 0, "", ""};

// The command items of a menu in order, with its separators; submenus are skipped.
void expectItems(UMenu* menu, const std::vector<ExpectedItem>& expected) {
    // A fatal assertion leaves only this helper, not the test that called it, so the caller's
    // later checks still run after a failure here.
    ASSERT_NE(menu, nullptr);
    std::vector<UMenuItem*> items;
    // Submenu items are dropped before anything is compared, so that row i of the table lines up
    // with items[i]. Two rows that are neighbours in a table may therefore have a submenu between
    // them in the menu itself.
    for (int32 i = 0; i < menu->countItems(); ++i)
        if (!menu->getItem(i)->getSubMenu()) items.push_back(menu->getItem(i));
    // This has to be fatal: the loop below indexes items by the position in expected, and a menu
    // with fewer items would be read past its end. The menu's title is printed to tell which of
    // the menus failed.
    ASSERT_EQ(items.size(), expected.size()) << utf8(menu->getTitle());
    for (size_t i = 0; i < expected.size(); ++i) {
        UMenuItem* item = items[i];
        const ExpectedItem& want = expected[i];
        // The trace puts the row's title into each failure message of this pass, since the checks
        // below share their source lines among all rows.
        SCOPED_TRACE(want.title ? want.title : "separator");
        if (!want.title) {
            EXPECT_TRUE(item->isSeparator());
            continue;
        }
        EXPECT_EQ(utf8(item->getTitle()), want.title);
        EXPECT_EQ(item->getTag(), want.tag);
        EXPECT_EQ(utf8(item->getName()), want.identifier);
        EXPECT_EQ(utf8(item->getIcon()), want.icon);
        // The cast gives null for an item without a target as well as for a target that is not a
        // GCommand. Either one stops the helper before command is used, and the rows after it go
        // unchecked.
        auto* command = dynamic_cast<GCommand*>(item->getTarget());
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(utf8(command->getCategory()), want.category);
        EXPECT_EQ(utf8(command->getName()), want.name);
    }
}

// Gives each test a freshly built bar. The command manager is shared by the whole process, so the
// lock set for building the bar has to be taken off again in TearDown.
class LiveMenusTest : public LiveApplicationTest {
protected:
    void SetUp() override {
        LiveApplicationTest::SetUp();
        // The lock goes on before the bar is built, so that a test can see afterwards whether
        // createMenuBar left it as it found it.
        commands->setLocked(true);
        bar = app->createMenuBar();
        // A fatal failure in SetUp skips the test body, but TearDown still runs. That is why
        // TearDown checks bar for null.
        ASSERT_NE(bar, nullptr);
    }
    void TearDown() override {
        // The bar goes before the base class takes down the application that made it, the reverse
        // of the order in SetUp.
        if (bar) bar->release();
        commands->setLocked(false);
        LiveApplicationTest::TearDown();
    }

    GCommandManager* commands = GCommandManager::instance();
    UMenuBar* bar = nullptr;
};

// Checks the bar as SetUp built it. The help menu is reached in two ways, by getHelpMenu and by
// index 3, and both must give the same object.
TEST_F(LiveMenusTest, theBarHoldsFileEditAndProjectAndTheHelpMenu) {
    // The Help menu is the bar's last menu.
    ASSERT_EQ(bar->countMenus(), 4);
    EXPECT_EQ(utf8(bar->getMenu(0)->getTitle()), "File");
    EXPECT_EQ(utf8(bar->getMenu(1)->getTitle()), "Edit");
    EXPECT_EQ(utf8(bar->getMenu(2)->getTitle()), "Project");
    UMenu* help = bar->getHelpMenu();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(bar->getMenu(3), help);
    // The about item is looked up by its tag because its position changes with the number of
    // entries above it. Its title is built from the application's own name, so the check holds if
    // that name changes.
    UMenuItem* about = help->findItemByTag(PMarrickLiveApplication::kAboutTag);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(utf8(about->getTitle()), "About " + utf8(app->getName()));
    // The lock the bar was built under is back on.
    EXPECT_TRUE(commands->isLocked());
}

TEST_F(LiveMenusTest, theHelpMenuShowsTheHelpLinksBeforeTheAboutItem) {
    // The bar of SetUp read the program folder's "help" / "urls.xml" (there is none here): the
    // links stand in for that file.
    LinkCollectionMenuController* links = app->getHelpLinkMenu();
    ASSERT_NE(links, nullptr);
    // Loaded does not mean that links were found: it is true here although there was no file to
    // read. The item count below shows the empty result, with the about item as the one entry.
    EXPECT_TRUE(links->isLoaded());
    EXPECT_EQ(bar->getHelpMenu()->countItems(), 1) << "no file, no links";
    const std::string file = "<LinkCollection><entry id=\"site\"><all><title>Web Site</title>"
                             "<url>https://tolvane.example/</url></all></entry></LinkCollection>";
    links->getCollection().setLanguage("us");
    ASSERT_TRUE(links->getCollection().loadFromText(file.data(), static_cast<int32>(file.size())));
    // The documentation list the start-up loaded.
    // No help map there: the help exists with no documents.
    EXPECT_FALSE(UOnlineHelp::loadHelpMap(FNPath(u"/nowhere/Help", FPath::kFolder)));
    // The failed load must still leave an instance behind, because the documentation list is read
    // into it next.
    ASSERT_NE(UOnlineHelp::instance(), nullptr);
    const std::string list = "<documents><doc file=\"Guide.pdf\" title=\"Guide\"/></documents>";
    ASSERT_TRUE(UOnlineHelp::instance()->readDocumentationList(
        list.data(), static_cast<int64>(list.size()), FNPath(u"/opt/marrick/documentation", FPath::kFolder),
        nullptr));

    // A second bar is built once the links and the documentation list are in place, since the one
    // from SetUp was made before them. TearDown releases only bar, so this one is released in the
    // test.
    UMenuBar* withLinks = app->createMenuBar();
    UMenu* help = withLinks->getHelpMenu();
    ASSERT_NE(help, nullptr);
    // The three are the single link, the Documentation submenu and the about item, which stays
    // last.
    ASSERT_EQ(help->countItems(), 3);
    UMenuItem* site = help->getItem(0);
    EXPECT_EQ(utf8(site->getTitle()), "Web Site");
    EXPECT_EQ(site->getTag(), 1003);
    // A link's target is the collection's controller, unlike the command items that expectItems
    // checks, whose target is a GCommand.
    EXPECT_EQ(site->getTarget(), links);
    UMenu* documentation = UMenu::subMenuOf(help->getItem(1));
    ASSERT_NE(documentation, nullptr);
    EXPECT_EQ(utf8(documentation->getTitle()), "Documentation");
    ASSERT_EQ(documentation->countItems(), 1);
    EXPECT_EQ(utf8(documentation->getItem(0)->getTitle()), "Guide");
    EXPECT_EQ(help->getItem(2)->getTag(), PMarrickLiveApplication::kAboutTag);
    withLinks->release();
    // The help instance is global and would outlive this test. Left in place, its documentation
    // could turn up in the help menus of later tests, which count their items.
    UOnlineHelp::destroyInstance();
}

TEST_F(LiveMenusTest, theFileMenuBindsItsItemsToTheFileCommands) {
    // The Settings item stands in the File menu while its command belongs to the Project category,
    // so the category can't be taken from the menu. Rows with tag 0 share that value and cannot be
    // found by tag.
    expectItems(bar->getMenu(0), {
                                     {"New Project...", "File", "New", 1, "kNewMenuItem", ""},
                                     {"Open...", "File", "Open", 2, "kOpenMenuItem", ""},
                                     {"Close", "File", "Close", 3, "kCloseMenuItem", ""},
                                     kSeparator,
                                     {"Save", "File", "Save", 4, "kSaveMenuItem", ""},
                                     {"Save As...", "File", "Save As", 5, "kSaveAsMenuItem", ""},
                                     kSeparator,
                                     {"Audio Mixdown...", "File", "Export Audio Mixdown", 0, "", ""},
                                     kSeparator,
                                     {"Key Commands...", "File", "Key Commands", 0, "", ""},
                                     {"Preferences...", "File", "Preferences", 0, "preferences item", ""},
                                     {"Settings...", "Project", "Settings", 0, "", ""},
                                     kSeparator,
                                     kSeparator,
                                     {"Quit", "File", "Quit", 7, "quit item", ""},
                                 });
    // expectItems leaves submenus out, so the two of this menu are looked up by title.
    UMenu* languages = bar->getMenu(0)->findSubMenu(String(u"Language"));
    ASSERT_NE(languages, nullptr);
    const int32 count = languages->countItems();
    // The smaller of the two limits wins: with more languages than kMaxLanguageItems, those past
    // the limit get no item.
    EXPECT_EQ(count, std::min(FLocale::kLanguageCount, PMarrickLiveApplication::kMaxLanguageItems));
    for (int32 i = 0; i < count; ++i) {
        // The tag carries the language's index: the third item, index 2, has kLanguageFirstTag +
        // 2. Choosing an item relies on this to get back from the tag to the language.
        EXPECT_EQ(languages->getItem(i)->getTag(), PMarrickLiveApplication::kLanguageFirstTag + i);
        EXPECT_EQ(utf8(languages->getItem(i)->getTitle()), utf8(String(FLocale::getLanguageName(i))));
    }
    EXPECT_NE(bar->getMenu(0)->findSubMenu(String(u"Recent Projects")), nullptr);
}

TEST_F(LiveMenusTest, theEditMenuStartsWithUndoAndRedoDisabled) {
    UMenu* edit = bar->getMenu(1);
    // Some titles differ from their command's name: "Select Under Cursor" targets "Select All
    // Events under Cursor", and "Global Editing (All Tracks)" targets "Global Editing".
    expectItems(edit, {
                          {"Undo", "Edit", "Undo", 8, "kUndoMenuItem", ""},
                          {"Redo", "Edit", "Redo", 9, "kRedoMenuItem", ""},
                          kSeparator,
                          {"Cut", "Edit", "Cut", 10, "kCutMenuItem", ""},
                          {"Copy", "Edit", "Copy", 11, "kCopyMenuItem", ""},
                          {"Paste", "Edit", "Paste", 12, "kPasteMenuItem", ""},
                          {"Delete", "Edit", "Delete", 13, "kDeleteMenuItem", ""},
                          {"Duplicate", "Edit", "Duplicate", 0, "", ""},
                          {"Split at Cursor", "Edit", "Split at Cursor", 0, "", ""},
                          kSeparator,
                          {"Select All", "Edit", "Select All", 14, "kSelectAllMenuItem", ""},
                          {"Select None", "Edit", "Select None", 15, "kSelectNoneMenuItem", ""},
                          {"Select Under Cursor", "Edit", "Select All Events under Cursor", 0, "", ""},
                          kSeparator,
                          {"Global Editing (All Tracks)", "Edit", "Global Editing", 0, "", ""},
                      });
    // Tags 8, 9 and 10 are Undo, Redo and Cut from the rows above. Cut serves as the contrast: it
    // is enabled in the same bar, so the other two are not disabled along with the whole menu.
    EXPECT_FALSE(edit->findItemByTag(8)->isEnabled());
    EXPECT_FALSE(edit->findItemByTag(9)->isEnabled());
    EXPECT_TRUE(edit->findItemByTag(10)->isEnabled());

    // Opening the menu asks Undo and Redo whether their commands can be carried out now: nothing
    // else keeps them up to date, so an entry that did not ask would stay disabled for good.
    GCommandManager::setDispatchHook([](GCommand& command, int32, bool) -> int32 {
        // The hook stands in for the real dispatch and answers by name alone: 1 for Undo, -1 for
        // any other command. No project or history is needed to tell the two entries apart.
        return command.getName() == String(GCommand::kUndoName) ? 1 : -1;
    });
    edit->canSelect();
    // The hook is static and would go on answering for later tests. It can go before the checks
    // because canSelect has already stored the answers in the items.
    GCommandManager::setDispatchHook(nullptr);
    EXPECT_TRUE(edit->findItemByTag(8)->isEnabled()) << "Undo can be carried out";
    EXPECT_FALSE(edit->findItemByTag(9)->isEnabled()) << "Redo cannot";
}

TEST_F(LiveMenusTest, theProjectMenuHoldsTheTrackPoolAndWindowCommands) {
    // The bar icons and the category vary within this menu: "PLUX Performance" is a Devices
    // command, and "Remove Selected Tracks" targets the command named "Remove Track".
    expectItems(bar->getMenu(2),
                {
                    {"Add Audio Tracks...", "Project", "Add Audio Tracks", 0, "", "bmAudioIcon"},
                    {"Restore Default Setup", "Project", "Restore Default Setup", 0, "", "bmAudioIcon"},
                    {"Show Marker Track", "Project", "Show Marker Track", 0, "", "bmMarkerIcon"},
                    {"Remove Selected Tracks", "Project", "Remove Track", 0, "", ""},
                    kSeparator,
                    {"Delete Unused Audio Files", "Project", "Delete Unused Audio Files", 0, "", ""},
                    kSeparator,
                    {"PLUX Performance", "Devices", "PLUX Performance", 0, "", ""},
                    {"Notepad", "Project", "Notepad", 0, "", ""},
                });
}

} // namespace
