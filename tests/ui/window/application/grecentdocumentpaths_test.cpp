/*
 * Checks the list of recently opened documents, from adding a path to its menus, its stored forms
 * and its place in the defaults pool, and then the undo limit value and the application's
 * preferences. The list fixture works on the one list that GApplication hands out, so it empties
 * that list around each test and ties it to an application that only records what it is asked to
 * open. Choosing a menu entry is played by sending the list a select message with the entry's
 * index as tag. Alerts are answered in advance, so the answer must be set before the choice.
 */
#include "sequencer/ui/window/application/grecentdocumentpaths.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fsettingsfile.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/preferences/gpreference.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/umenubar.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/window/application/gapplication.h"
#include "sequencer/ui/window/application/gmaxundovalue.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"
#include "tests/support/ui/filedpreferences.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// An application that records which documents it was asked to open.
class RecentFrameApplication : public GApplication {
public:
    // Mode 1 serves most tests; the test that needs a menu bar with a File menu passes 0.
    explicit RecentFrameApplication(int32 mode = 1) : GApplication(mode, u"Recent Frame") {}
    using GApplication::openDocument;
    GDocument* openDocument(const FNPath* path, bool reopen) override {
        // Each request becomes one line, the path and then the reopen flag, such as "/shows/a.fdoc
        // 0". A null path is noted as "(choose)". No document is made, hence the null result.
        opened.push_back((path ? nativeText(*path) : std::string("(choose)")) + " " +
                         std::to_string(reopen ? 1 : 0));
        return nullptr;
    }
    std::vector<std::string> opened;
};

// Turns "a" into the file path /shows/a.fdoc. The list accepts such a path without the file being
// there.
FNPath showPath(const std::string& name) {
    return FNPath(String(("/shows/" + name + ".fdoc").c_str()).text16(), FPath::kFile);
}

// Reads from index 0 upwards, so the newest path comes first.
std::vector<std::string> pathsOf(const GRecentDocumentPaths& list) {
    std::vector<std::string> out;
    for (int32 i = 0; i < list.count(); ++i) out.push_back(nativeText(*list.at(i)));
    return out;
}

std::vector<std::string> recentMenuTitles(const UMenu& menu) {
    std::vector<std::string> out;
    for (int32 i = 0; i < menu.countItems(); ++i) out.push_back(text8(menu.getItem(i)->getTitle()));
    return out;
}

// Gives each test the shared list, empty and bound to a fresh application. A derived fixture that
// redirects settings must do so before calling this SetUp and undo it after this TearDown.
class RecentDocuments : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(UpdateHandler::instance(true), nullptr);
        ASSERT_NE(list, nullptr);
        list->removeAll();
        // Answer 1 is the one that removes a missing file. The answer is static and would carry
        // over from test to test, so it is set here and again in TearDown.
        UAlertController::setAnswer(1);
        application = new RecentFrameApplication;
        // Constructing the application is enough to bind it to the list; no call to setApplication
        // is needed.
        ASSERT_EQ(list->getApplication(), application);
    }
    void TearDown() override {
        // Releases whatever the member holds now, so a test that swaps the application must leave
        // the new one here.
        application->release();
        EXPECT_EQ(list->getApplication(), nullptr) << "the list forgets the application that went";
        list->removeAll();
        UAlertController::setAnswer(1);
    }
    // Adds through the application. Tests that look at the result of adding call the list directly
    // instead.
    void add(const std::string& name) {
        const FNPath path = showPath(name);
        application->addRecentDocument(&path);
    }
    // Plays the choice of a menu entry. The tag is the index in the list counted from 0, so
    // choose(1) means the second newest path.
    int32 choose(int32 tag) {
        FMessage message(UMenuItem::kSelectMessage);
        message.setInt(UMenuItem::kTagAttribute, tag);
        return list->handleMessage(&message);
    }

    // Obtained from GApplication and never released here; it outlives each application the fixture
    // makes.
    GRecentDocumentPaths* list = GApplication::getRecentDocuments();
    RecentFrameApplication* application = nullptr;
};

// The table walks the adding rules on one growing list. Each row starts from what the row before
// left behind, so the rows cannot be reordered.
TEST_F(RecentDocuments, theListKeepsEachPathOnceNewestFirstUpToItsMaximum) {
    EXPECT_EQ(list->getMaximum(), 100);
    EXPECT_EQ(GApplication::getMaxRecentDocuments(), 100);
    EXPECT_FALSE(list->add(nullptr));
    const struct {
        const char* behaviour;
        const char* added;
        bool changed;
        std::vector<std::string> expected;
    } steps[] = {
        {"a first path", "a", true, {"/shows/a.fdoc"}},
        {"a second goes in front", "b", true, {"/shows/b.fdoc", "/shows/a.fdoc"}},
        {"the first again changes nothing", "b", false, {"/shows/b.fdoc", "/shows/a.fdoc"}},
        {"an older one moves to the front", "a", true, {"/shows/a.fdoc", "/shows/b.fdoc"}},
        {"other case is another path", "A", true, {"/shows/A.fdoc", "/shows/a.fdoc", "/shows/b.fdoc"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.behaviour);
        // Only a difference is checked afterwards, so the counter may move by more than one for a
        // single change.
        const uint32 changes = list->getChangeCount();
        const FNPath path = showPath(step.added);
        EXPECT_EQ(list->add(&path), step.changed);
        EXPECT_EQ(list->getChangeCount() != changes, step.changed);
        EXPECT_EQ(pathsOf(*list), step.expected);
    }
    // The list keeps its own entry when one moves to the front, not the path it was handed.
    FNPath* before = list->at(2);
    // The list stands at A, a, b, so index 2 held b. The path made here is another object with the
    // same text.
    const FNPath again = showPath("b");
    list->add(&again);
    EXPECT_EQ(list->at(0), before);

    list->removeAll();
    // Adds n0 to n100, one more than the maximum, so n0 is lost and n1 stands last.
    for (int i = 0; i < 101; ++i) add("n" + std::to_string(i));
    const std::vector<std::string> full = pathsOf(*list);
    ASSERT_EQ(full.size(), 100u);
    EXPECT_EQ(full.front(), "/shows/n100.fdoc");
    EXPECT_EQ(full.back(), "/shows/n1.fdoc") << "the 101st path dropped the oldest";

    // This object was never in the list, so remove has to match by the path and not by the
    // pointer. The second call finds nothing left to remove.
    FNPath gone = showPath("n5");
    EXPECT_TRUE(list->remove(&gone));
    EXPECT_FALSE(list->remove(&gone));
    EXPECT_FALSE(list->remove(nullptr));
    EXPECT_EQ(list->count(), 99);
}

// The menu is made once, while the list is empty, and is never refreshed by the test. Its later
// content shows that each add reaches menus that already exist.
TEST_F(RecentDocuments, menusShowAtMostThirtyNumberedEntriesWithLongPathsShortened) {
    UMenu* menu = application->createRecentDocumentsMenu(u"Recent Projects");
    EXPECT_EQ(text8(menu->getTitle()), "Recent Projects");
    EXPECT_TRUE(menu->hasFlag(UMenuItem::kMenuNoTidy));
    EXPECT_EQ(menu->countItems(), 0);
    EXPECT_FALSE(menu->isEnabled()) << "an empty list gives an empty, disabled menu";

    for (int i = 0; i < 100; ++i) add("n" + std::to_string(i));
    // Of the 100 paths n99 to n70 appear. Titles count from 1 and tags from 0, so the entry titled
    // 30 carries tag 29, which is the index choosing needs.
    ASSERT_EQ(menu->countItems(), 30);
    EXPECT_TRUE(menu->isEnabled());
    EXPECT_EQ(text8(menu->getItem(0)->getTitle()), "1 /shows/n99.fdoc");
    EXPECT_EQ(text8(menu->getItem(29)->getTitle()), "30 /shows/n70.fdoc");
    EXPECT_EQ(menu->getItem(29)->getTag(), 29);
    // Entries aim at the list itself, which is why the select message is handled there.
    EXPECT_EQ(menu->getItem(0)->getTarget(), static_cast<FObject*>(list));

    // "/shows/" (7) + name + ".fdoc" (5): names of 83 and 84 characters give 95 and 96.
    const std::string name95 = std::string(83, 'x');
    // Two letters show which end each kept piece comes from. The head is "/shows/" and all 40 y's,
    // 7 + 40 = 47; the tail is 42 z's and ".fdoc", 42 + 5 = 47.
    const std::string name96 = std::string(40, 'y') + std::string(44, 'z');
    const struct {
        const char* behaviour;
        std::string name;
        std::string title;
    } cases[] = {
        {"95 characters are shown whole", name95, "1 /shows/" + name95 + ".fdoc"},
        {"96 characters keep their first and last 47", name96,
         "1 " + ("/shows/" + name96).substr(0, 47) + "..." +
             (name96 + ".fdoc").substr(name96.size() + 5 - 47)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.behaviour);
        const FNPath path = showPath(c.name);
        EXPECT_EQ(text8(GApplication::recentMenuTitle(0, path)), c.title);
        // The number in front adds two characters: 2 + 95 = 97 for the whole path, and 2 + 47 + 3
        // + 47 = 99 for the shortened one.
        EXPECT_EQ(text8(GApplication::recentMenuTitle(0, path)).size(), c.name == name95 ? 97u : 99u);
    }

    // A menu that went is no longer rebuilt.
    menu->release();
    // A pointer still kept to the released menu would be used by this add.
    add("after");
    EXPECT_EQ(list->at(0) ? nativeText(*list->at(0)) : "", "/shows/after.fdoc");
}

// Here the new menu also gets a place in the File menu, which needs an application in mode 0 and
// its menu bar made first.
TEST_F(RecentDocuments, withOneMenuBarTheMenuIsPlacedBeforeQuit) {
    application->release();
    application = new RecentFrameApplication(0);
    UMenuBar* bar = application->createMenuBar();
    ASSERT_NE(bar, nullptr);
    UMenu* file = application->getFileMenu();
    ASSERT_NE(file, nullptr);
    add("a");
    UMenu* menu = application->createRecentDocumentsMenu(u"Recent");
    const int32 quit = file->indexOf(file->findItemByTag(UApplication::kQuitTag));
    // The checks reach back to quit - 3. The expected order is an item titled "~-~", the recent
    // menu, another "~-~", then Quit.
    ASSERT_GE(quit, 3);
    EXPECT_EQ(file->getItem(quit - 2), menu);
    EXPECT_EQ(text8(file->getItem(quit - 1)->getTitle()), "~-~");
    EXPECT_EQ(text8(file->getItem(quit - 3)->getTitle()), "~-~");
    EXPECT_EQ(recentMenuTitles(*menu), std::vector<std::string>{"1 /shows/a.fdoc"}) << "filled at once";
    // The File menu shows this menu too, but the test has a reference of its own to give back, as
    // it has for the bar.
    menu->release();
    bar->release();
}

TEST_F(RecentDocuments, choosingAnEntryOpensItOrOffersToDropAMissingFile) {
    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    temp.writeFile("Here.fdoc", "x");
    FNPath here = temp.path("Here.fdoc");
    FNPath gone = temp.path("Gone.fdoc");
    list->add(&gone);
    // Added last, so Here.fdoc is index 0 and Gone.fdoc index 1, the tags chosen below.
    list->add(&here);

    EXPECT_EQ(choose(0), 1);
    // The 0 at the end says that the document was asked for with reopen false.
    EXPECT_EQ(application->opened, std::vector<std::string>{nativeText(here) + " 0"});
    // The message still counts as handled and gives 1, unlike the message with an unknown name
    // below, which gives 0.
    EXPECT_EQ(choose(7), 1) << "out of range: nothing happens";
    EXPECT_EQ(application->opened.size(), 1u);
    FMessage can(UMenuItem::kCanSelectMessage);
    EXPECT_EQ(list->handleMessage(&can), 1);
    FMessage other("Other");
    EXPECT_EQ(list->handleMessage(&other), 0);

    // The answer that removes the path must come last, since the rows before it need Gone.fdoc to
    // stay at index 1.
    const struct {
        const char* behaviour;
        int32 answer;
        int32 countAfter;
    } cases[] = {{"Keep", 2, 2}, {"closed without a choice", 0, 2}, {"Remove", 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.behaviour);
        UAlertController::setAnswer(c.answer);
        EXPECT_EQ(choose(1), 1);
        EXPECT_EQ(text8(UAlertController::getLastText()),
                  "File \"Gone.fdoc\" does not exist. Do you want to remove it from the recent file list?");
        EXPECT_EQ(list->count(), c.countAfter);
        EXPECT_EQ(application->opened.size(), 1u) << "a missing file is not opened";
    }
    // A path that is not listed is refused without a question.
    const int32 alerts = UAlertController::countAlerts();
    EXPECT_FALSE(application->checkRecentDocument(&gone));
    EXPECT_FALSE(application->checkRecentDocument(nullptr));
    EXPECT_EQ(UAlertController::countAlerts(), alerts);

    // Without an application choosing opens nothing.
    list->setApplication(nullptr);
    EXPECT_EQ(choose(0), 1);
    EXPECT_EQ(application->opened.size(), 1u);
    // Bound again so that TearDown really sees the list forget its application, instead of finding
    // the pointer null already.
    list->setApplication(application);
}

// Writes the list to attributes and reads it into a second list, then feeds that list a set made
// by hand with entries it has to refuse.
TEST_F(RecentDocuments, theAttributeFormKeepsTheOrderAndReadsOnlyDistinctAbsolutePaths) {
    add("older");
    add("newer");
    FAttributes stored;
    ASSERT_TRUE(list->storeAttributes(stored));
    EXPECT_EQ(stored.getListCount(GRecentDocumentPaths::kPathsList), 2);

    GRecentDocumentPaths copy;
    EXPECT_FALSE(copy.wasRestored());
    ASSERT_TRUE(copy.restoreAttributes(stored));
    // The flag tells a list read from storage from one merely filled by add. The tests of the
    // defaults pool further down rest on this difference.
    EXPECT_TRUE(copy.wasRestored());
    EXPECT_EQ(pathsOf(copy), (std::vector<std::string>{"/shows/newer.fdoc", "/shows/older.fdoc"}))
        << "missing files stay: the defaults are not checked against the disk";

    // Each entry is the path's own attribute set: "Name", the folder under "Path", the kind.
    stored.rewindList(GRecentDocumentPaths::kPathsList);
    FAttributes* first = stored.getNextFromSubList(GRecentDocumentPaths::kPathsList);
    ASSERT_NE(first, nullptr);
    String name;
    String folder;
    EXPECT_TRUE(first->getString("Name", name));
    EXPECT_TRUE(first->getString("Path", folder));
    EXPECT_EQ(text8(name), "newer.fdoc");
    // The folder of /shows/newer.fdoc is stored with backslashes in place of the slashes, with one
    // at the end.
    EXPECT_EQ(text8(folder), "\\shows\\");
    first->release();

    FAttributes damaged;
    // Of these six only the first a and c may survive. The others are a relative path, a folder, a
    // path without text and a second a.
    const struct {
        const char16* path;
        int16 kind;
    } entries[] = {{u"/shows/a.fdoc", FPath::kFile},   {u"relative/b.fdoc", FPath::kFile},
                   {u"/shows/folder", FPath::kFolder}, {u"", FPath::kFile},
                   {u"/shows/a.fdoc", FPath::kFile},   {u"/shows/c.fdoc", FPath::kFile}};
    for (const auto& e : entries) {
        FNPath path(e.path, e.kind);
        // The path object ends with each turn of the loop, so the set has to keep its data and not
        // the object.
        damaged.storeObjectToSubList(GRecentDocumentPaths::kPathsList, &path, false);
    }
    // With a and c in front, 98 of these 120 fit before the maximum of 100 is reached.
    for (int i = 0; i < 120; ++i) {
        FNPath path(String(("/shows/m" + std::to_string(i) + ".fdoc").c_str()).text16(), FPath::kFile);
        damaged.storeObjectToSubList(GRecentDocumentPaths::kPathsList, &path, false);
    }
    // The list still holds newer and older from the first restore; neither may stand in front of
    // what is read now.
    ASSERT_TRUE(copy.restoreAttributes(damaged));
    const std::vector<std::string> read = pathsOf(copy);
    ASSERT_EQ(read.size(), 100u);
    EXPECT_EQ(read[0], "/shows/a.fdoc");
    EXPECT_EQ(read[1], "/shows/c.fdoc");
    EXPECT_EQ(read[2], "/shows/m0.fdoc");

    // The clone shares the application pointer with the list but has path objects of its own, so
    // releasing it leaves the entries of the list alone.
    GRecentDocumentPaths* clone = static_cast<GRecentDocumentPaths*>(list->clone());
    EXPECT_EQ(pathsOf(*clone), pathsOf(*list));
    EXPECT_EQ(clone->getApplication(), application);
    EXPECT_NE(clone->at(0), list->at(0)) << "its own copies";
    clone->release();
}

// Both files exist when the list is saved and one is deleted before loading, so the path has to be
// dropped by load. The attribute form, by contrast, keeps missing files.
TEST_F(RecentDocuments, theBinaryFormDropsPathsWhoseFilesHaveGone) {
    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    temp.writeFile("Kept.fdoc", "x");
    temp.writeFile("Gone.fdoc", "x");
    FNPath kept = temp.path("Kept.fdoc");
    FNPath gone = temp.path("Gone.fdoc");
    list->add(&kept);
    list->add(&gone);
    FMemoryStream stream;
    {
        // True opens the archive for writing, false for reading. The blocks end each archive
        // before the stream or the loaded list is used further.
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(list->save(writer));
    }
    std::remove(temp.nativeOf("Gone.fdoc").c_str());
    // Without this the reader would start behind the data just written.
    stream.rewind();
    GRecentDocumentPaths read;
    {
        CmBinaryArchive reader(&stream, false);
        EXPECT_TRUE(read.load(reader));
    }
    EXPECT_EQ(pathsOf(read), std::vector<std::string>{nativeText(kept)});
}

// The user's settings in a folder of the test's own.
class RecentDocumentsSettings : public RecentDocuments {
protected:
    // The settings folder and names are redirected before the base SetUp creates the application,
    // so that it works with the test's folder from its first moment. TearDown goes the opposite
    // way round.
    void SetUp() override {
        ASSERT_TRUE(temp.ok());
        configHome.set(temp.nativeOf("config").c_str());
        FNPath::setApplicationFolderNames(u"Tolvane", u"Recent Test");
        RecentDocuments::SetUp();
    }
    void TearDown() override {
        RecentDocuments::TearDown();
        FNPath::setApplicationFolderNames(nullptr, nullptr);
    }
    // Relative to the temporary folder. The folder above the file carries the title given to
    // RecentFrameApplication with "_64" behind it, not the second name set in SetUp.
    static constexpr const char* kLegacyFile = "config/Tolvane/Recent Frame_64/Recent Files.xml";
    TempFolder temp;
    // Declared after temp and therefore destroyed before it, so the override ends before the
    // folder object it points into.
    ScopedEnv configHome{"XDG_CONFIG_HOME", nullptr};
};

// Builds the old XML file by hand. A relative path, an entry without text and a duplicate are
// mixed in, and only a and c may come through.
TEST_F(RecentDocumentsSettings, theListOfEarlierBuildsStartsTheListAndIsNotWrittenAgain) {
    EXPECT_FALSE(list->importSettingsFile()) << "no file";
    std::string items;
    for (const char* entry : {"/shows/a.fdoc", "relative/b.fdoc", "", "/shows/a.fdoc", "/shows/c.fdoc"})
        items += std::string("   <item value=\"") + entry + "\"/>\n";
    // Each level is made by a call of its own, parent first.
    temp.makeFolder("config");
    temp.makeFolder("config/Tolvane");
    temp.makeFolder("config/Tolvane/Recent Frame_64");
    const std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<RecentFiles>\n"
                             "  <list name=\"Paths\" type=\"string\">\n" +
                             items + "  </list>\n</RecentFiles>\n";
    temp.writeFile(kLegacyFile, text);
    // Stands for a document opened before the import. Imported paths must go behind it and keep
    // the order of the file.
    add("opened-at-start");
    ASSERT_TRUE(list->importSettingsFile());
    EXPECT_EQ(pathsOf(*list),
              (std::vector<std::string>{"/shows/opened-at-start.fdoc", "/shows/a.fdoc", "/shows/c.fdoc"}));
    // Two changes after the import, one adding and one emptying: a list that wrote back to its
    // source would alter the file.
    add("later");
    list->removeAll();
    EXPECT_EQ(temp.readFile(kLegacyFile), text) << "the old file is never written";

    // The text breaks off inside a tag, so it cannot be parsed as XML.
    temp.writeFile(kLegacyFile, "<RecentFiles><list name=\"Paths\"");
    EXPECT_FALSE(list->importSettingsFile()) << "a broken file";
}

// The pool files a saver under its class name below "AutoSavers". A renamed class would no longer
// match a list stored earlier.
TEST_F(RecentDocumentsSettings, theDefaultsPoolKeepsTheListUnderItsClassName) {
    add("kept");
    FDefaultPool pool;
    pool.addAutoSaver(list);
    FAttributes file;
    ASSERT_TRUE(pool.storeAttributes(file));
    FAttributes* savers = file.getAttributes("AutoSavers");
    ASSERT_NE(savers, nullptr);
    FAttributes* own = savers->getAttributes("GRecentDocumentPaths");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->getListCount(GRecentDocumentPaths::kPathsList), 1);
    // The list lives on after this local pool, so it is taken out before the pool goes.
    pool.removeAutoSaver(list);
}

// The start-up reads the settings file of earlier builds only when the defaults held no list.
TEST_F(RecentDocumentsSettings, theDefaultsTellWhetherTheyHeldAList) {
    // This list only serves to get attributes in the form the defaults have. Each row then
    // restores into a new pool and a new list.
    GRecentDocumentPaths kept;
    const FNPath path = showPath("kept");
    kept.add(&path);
    FDefaultPool writer;
    writer.addAutoSaver(&kept);
    FAttributes withList;
    ASSERT_TRUE(writer.storeAttributes(withList));
    writer.removeAutoSaver(&kept);

    const struct {
        const char* behaviour;
        FAttributes* file;
        bool restored;
        std::vector<std::string> paths;
    } cases[] = {
        {"defaults with the list", &withList, true, {"/shows/kept.fdoc"}},
        {"defaults without it", nullptr, false, {"/shows/before.fdoc"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.behaviour);
        GRecentDocumentPaths read;
        const FNPath before = showPath("before");
        // Present before the defaults arrive: a stored list must replace this path, and defaults
        // without a list must leave it alone.
        read.add(&before);
        FDefaultPool pool;
        FAttributes empty;
        pool.restoreAttributes(c.file ? *c.file : empty);
        // The list joins a pool that already holds the data, and afterLoad follows. The test with
        // a real file keeps the same order: fill the pool, add the saver, call afterLoad.
        pool.addAutoSaver(&read);
        pool.afterLoad();
        pool.removeAutoSaver(&read);
        EXPECT_EQ(read.wasRestored(), c.restored);
        EXPECT_EQ(pathsOf(read), c.paths);
    }
}

// A list the user emptied is still a list the defaults hold: the next start does not take the
// settings file of earlier builds again.
TEST_F(RecentDocumentsSettings, anEmptiedListIsKeptByTheDefaultsFile) {
    // An empty list and no list must stay different things, so wasRestored has to be true at the
    // end although the count is 0.
    GRecentDocumentPaths emptied;
    {
        FDefaultPool writer;
        writer.addAutoSaver(&emptied);
        writer.afterLoad();
        // The two pools share no object; what the reader sees has to come through the file saved
        // here in the fixture's settings folder.
        ASSERT_TRUE(writer.save(false));
        writer.removeAutoSaver(&emptied);
    }
    GRecentDocumentPaths read;
    FDefaultPool reader;
    ASSERT_TRUE(reader.load());
    reader.addAutoSaver(&read);
    reader.afterLoad();
    reader.removeAutoSaver(&read);
    EXPECT_TRUE(read.wasRestored());
    EXPECT_EQ(read.count(), 0);
}

TEST(RecentDocumentsClasses, areMadeByTheirRegisteredNames) {
    const struct {
        const char* name;
        const char* base;
    } classes[] = {{"GRecentDocumentPaths", "CmObject"},
                   {"GMaxUndoValue", "UValue"},
                   {"UOnlineHelp", "CmObject"},
                   {"UDocumentationEntry", "CmObject"}};
    for (const auto& c : classes) {
        SCOPED_TRACE(c.name);
        FUnknown* made = ClassFactory::instance()->createInstance(c.name);
        CmObject* object = castToCmObject(made);
        ASSERT_NE(object, nullptr);
        // With false only the exact class counts; without it base classes count too. The two
        // checks together pin both the class and its place below the base.
        EXPECT_TRUE(object->isTypeOf(c.name, false));
        EXPECT_TRUE(object->isTypeOf(c.base));
        // Only the first row makes a list; for the other classes the cast gives null and the block
        // is skipped.
        if (auto* list = dynamic_cast<GRecentDocumentPaths*>(object)) {
            EXPECT_EQ(list->getMaximum(), 100);
            EXPECT_EQ(list->count(), 0);
        }
        made->release();
    }
}

// Text that begins with a number gives that number, so "7 steps" becomes 7. Text without one, such
// as "many", gives the maximum of 100000, which is shown as "oo".
TEST(GMaxUndoValue, theLargestValueStandsForUnlimitedAndShowsAsInfinity) {
    GMaxUndoValue value(1, 100000);
    EXPECT_TRUE(value.isTypeOf("GMaxUndoValue"));
    EXPECT_TRUE(value.isTypeOf("UValue"));
    EXPECT_FALSE(value.isTypeOf("UValue", false));
    const struct {
        const char16* typed;
        int32 value;
        const char* shown;
    } cases[] = {
        {u"250", 250, "250"},    {u"100000", 100000, "oo"}, {u"oo", 100000, "oo"},
        {u"many", 100000, "oo"}, {u"7 steps", 7, "7"},      {u"", 100000, "oo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(text8(c.typed));
        // No row expects 3, so text that was ignored cannot pass on the value left by the row
        // before. Several rows in a sequence expect the same 100000.
        value.setValue(3);
        value.plugSetText(c.typed);
        EXPECT_EQ(value.getValue(), c.value);
        String shown;
        value.toString(shown);
        EXPECT_EQ(text8(shown), c.shown);
    }
    GMaxUndoValue* copy = static_cast<GMaxUndoValue*>(value.clone());
    EXPECT_EQ(copy->getMax(), 100000);
    EXPECT_EQ(copy->getValue(), value.getValue());
    copy->release();
}

// Registers the preferences with a local manager, checks how they are filed, and then follows the
// undo limit and the knob mode to the static settings behind them.
TEST(GApplicationPreferences, theFlagBitsChooseWhatIsRegisteredAndUnlimitedUndoIsMinusOne) {
    // Without a manager nothing is registered, and nothing fails.
    GApplication::registerPreferences(0x3F);
    GPreferenceManager manager;
    GPreferenceManager::install(&manager);
    ASSERT_EQ(GPreferenceManager::instance(), &manager);
    // The mask leaves 0x37, the six low bits without 0x8.
    GApplication::registerPreferences(0x3F & ~0x8);
    std::vector<std::string> names;
    for (GPreference* preference : testsupport::filedPreferences(manager))
        names.push_back(text8(testsupport::folderOf(manager, preference)) + " | " +
                        text8(preference->getTitle()));
    // Depth first: the folders in the order they were made, each with its entries as filed.
    EXPECT_EQ(names, (std::vector<std::string>{"Editing/Controls | Knob Mode",
                                               "Editing/Controls | Slider Mode", "Editing | Drag Delay",
                                               "General | Show Tips", "General | Maximum Undo Steps"}))
        << "no \"Use Undo Branches\" without bit 0x8";
    GApplication::registerPreferences(0x3F & ~0x8);
    EXPECT_EQ(testsupport::countFiled(manager), 5) << "registered once";

    // What the preferences dialog shows and where the settings keep each value.
    const struct {
        const char16* path;
        const char* key;
        const char* title;
        const char* sortKey;
        int32 type;
        int32 max; // of the value; 0: none checked
        const char* unit;
    } rows[] = {
        {u"Editing/Controls", "Knob Mode", "Knob Mode", "z Controls", GPreferenceValue::kOptionMenu, 2, ""},
        {u"Editing/Controls", "Slider Mode", "Slider Mode", "z Controls", GPreferenceValue::kOptionMenu, 3,
         ""},
        {u"General", "Show Tips", "Show Tips", "edit", GPreferenceValue::kCheckBox, 0, ""},
        {u"Editing", "Drag Delay", "Drag Delay", "edit", GPreferenceValue::kValueBox, 500, "ms"},
        {u"General", "Maximum Undo", "Maximum Undo Steps", "edit undo", GPreferenceValue::kValueBox, 100000,
         ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        // Looked up by the settings key, which may differ from the title: "Maximum Undo" is shown
        // as "Maximum Undo Steps".
        auto* preference = dynamic_cast<GPreferenceValue*>(testsupport::filedUnderKey(manager, row.key));
        ASSERT_NE(preference, nullptr);
        EXPECT_EQ(text8(preference->getTitle()), row.title);
        EXPECT_EQ(text8(preference->getSortKey()), row.sortKey);
        EXPECT_EQ(testsupport::folderOf(manager, preference), String(row.path));
        EXPECT_EQ(text8(preference->getGroup()), "GApplication");
        EXPECT_EQ(text8(preference->getKey()), row.key);
        EXPECT_EQ(preference->getControlKind(), row.type);
        EXPECT_EQ(text8(preference->getUnit()), row.unit);
        ASSERT_NE(preference->getValue(), nullptr);
        // The check box row has 0 here, so its maximum is not looked at.
        if (row.max) {
            EXPECT_EQ(preference->getValue()->getMax(), row.max);
        }
    }

    auto* undo = dynamic_cast<GPreferenceValue*>(testsupport::filedUnderKey(manager, "Maximum Undo"));
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(text8(undo->getSortKey()), "edit undo");
    EXPECT_EQ(text8(undo->getGroup()), "GApplication");
    ASSERT_NE(dynamic_cast<GMaxUndoValue*>(undo->getValue()), nullptr);
    // The limit is static and would reach other tests, so it is kept here and put back after the
    // table below.
    const int32 limitBefore = GActionProcessor::getHistoryLimit();
    // The word holds no number, so the value goes to its maximum of 100000, and apply hands that
    // on as -1.
    undo->getValue()->plugSetText(u"unlimited");
    undo->apply();
    EXPECT_EQ(GActionProcessor::getHistoryLimit(), -1) << "\"oo\" turns undo into unlimited";
    // An unlimited history reads back as the value's maximum, shown as "oo"; a limit as itself.
    const struct {
        int32 limit;
        int32 value;
        const char* shown;
    } reads[] = {{-1, 100000, "oo"}, {250, 250, "250"}};
    for (const auto& r : reads) {
        SCOPED_TRACE(r.limit);
        GActionProcessor::setHistoryLimit(r.limit);
        // With false the callback reads the current setting into the value, the opposite direction
        // of the apply above.
        undo->getChangeCallback()(undo->getValue(), false);
        EXPECT_EQ(undo->getValue()->getValue(), r.value);
        String shown;
        undo->getValue()->toString(shown);
        EXPECT_EQ(text8(shown), r.shown);
    }
    GActionProcessor::setHistoryLimit(limitBefore);

    auto* knob = dynamic_cast<GPreferenceValue*>(testsupport::filedUnderKey(manager, "Knob Mode"));
    ASSERT_NE(knob, nullptr);
    const int16 knobBefore = GApplication::knobMode;
    // With true the change reaches the static knob mode at once; no apply is called here, as it
    // was for the undo limit.
    knob->getValue()->setValueWith(0, true);
    EXPECT_EQ(GApplication::knobMode, 0);
    GApplication::knobMode = knobBefore;
}

} // namespace
