/*
 * Checks how skin packs are found, judged, listed and chosen, using real files in temporary
 * folders. A scan starts from the program folder, validates each candidate by its header and fills
 * the manager's list; the current pack, the menus and the menu tags are all positions in that
 * list. Choosing a pack only queues a message, so a test has to dispatch the messenger's queue
 * before it can see a load. The standard folders, the alert answer, the running application and
 * the wizard are shared state, which the fixtures and tests set up before the manager is used.
 */
#include "sequencer/ui/skin/fskinmanager.h"

#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fresourcearchive.h"
#include "sequencer/foundation/files/fvirtualfilesystem.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uidescriptionreader.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/win/uapplication.h"
#include "tests/support/standardfolders.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"
#include "tests/support/ui/fakeeventhandler.h"
#include "tests/ui/skin/skinpackfixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace {

// A skin description with a header naming its skin and, when given, the application it is for.
std::string skinText(const char* name, const char* application = nullptr) {
    // The name must not be null, because it is appended to a std::string. A null application
    // leaves its line out altogether, which is not the same as an empty value.
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<skin>\n<header>\n";
    text += std::string("<info name=\"Skin-Name\" value=\"") + name + "\"/>\n";
    if (application) text += std::string("<info name=\"Application\" value=\"") + application + "\"/>\n";
    text += "</header>\n</skin>\n";
    return text;
}

// The path relative to the test's folder, with "/" separators.
std::string skinPackRelative(const TempFolder& folder, const FPath* path) {
    // A null path gives an empty string, so a missing path shows up as a failed comparison rather
    // than a crash.
    if (!path) return std::string();
    String full;
    path->getFullPath(full);
    std::string text = full.text8();
    for (char& c : text)
        if (c == '\\') c = '/';
    const std::string root = folder.native + "/";
    // rfind with position 0 matches only at the start, so this is a prefix test. With the root
    // "/tmp/t/" the path "/tmp/t/app/skins" becomes "app/skins". A path outside the folder comes
    // back whole, which is how the bare default name "skin" gets through unchanged.
    return text.rfind(root, 0) == 0 ? text.substr(root.size()) : text;
}

// Keeps the manager's own order, so a comparison with an expected list checks the order of the
// packs as well as which ones are there.
std::vector<std::string> listedSkinPacks(const TempFolder& folder, const FSkinManager& manager) {
    std::vector<std::string> listed;
    for (int32 i = 0; i < manager.countPacks(); ++i)
        listed.push_back(skinPackRelative(folder, manager.getPack(i)->getPath()));
    return listed;
}

// The program folder is "app/bin" inside the test's folder.
class SkinScan : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test works on a folder
        // that could not be made.
        ASSERT_TRUE(folder.ok());
        folder.makeFolder("app");
        folder.makeFolder("app/bin");
    }
    void TearDown() override {
        // Several tests keep their manager on the stack or release it themselves, so there may be
        // no shared instance left by now, hence the check.
        if (FSkinManager::instance()) FSkinManager::instance()->release();
    }

    // The order of these two members matters: standard is built from folder's path, so folder has
    // to be constructed first, and it is destroyed last. The path is handed over before SetUp
    // creates "app/bin" on disk.
    TempFolder folder{"skinscan"};
    StandardFoldersAt standard{folder.nativeOf("app/bin")};
};

TEST_F(SkinScan, findsThePacksOfTheSkinsFolderAndTheDefaultSkin) {
    struct Case {
        const char* what;
        // Each folder is listed after its parent, since they are created one by one in this order.
        // "app" and "app/bin" are made for every case and are not repeated here.
        std::vector<std::string> folders;
        std::vector<std::string> files; // each written as a skin description
        std::vector<std::string> listed;
        const char* defaultSkin; // the default skin's path; "" when no pack has the default name
    };
    const Case cases[] = {
        {"a folder without its description is no pack", {"app/bin/Skins", "app/bin/Skins/Dark"}, {}, {}, ""},
        {"a folder holding skin.xml is a pack by its description",
         {"app/bin/Skins", "app/bin/Skins/Dark"},
         {"app/bin/Skins/Dark/skin.xml"},
         {"app/bin/Skins/Dark/skin.xml"},
         ""},
        {"an XML file beside a folder of the same name: the one listed later is the default",
         {"app/bin/Skins", "app/bin/Skins/skin"},
         {"app/bin/Skins/skin/skin.xml", "app/bin/Skins/skin.xml"},
         {"app/bin/Skins/skin/skin.xml", "app/bin/Skins/skin.xml"},
         "app/bin/Skins/skin.xml"},
        {"other files are passed over",
         {"app/bin/Skins"},
         {"app/bin/Skins/notes.txt", "app/bin/Skins/Light.xml"},
         {"app/bin/Skins/Light.xml"},
         ""},
        {"without Skins the parent's skins folder is scanned",
         {"app/skins"},
         {"app/skins/Light.xml"},
         {"app/skins/Light.xml"},
         ""},
        {"the grandparent's skins folder is the next one",
         {"skins"},
         {"skins/skin.xml"},
         {"skins/skin.xml"},
         "skins/skin.xml"},
        {"Skins in the program folder comes before skins above it",
         {"app/bin/Skins", "app/skins"},
         {"app/bin/Skins/A.xml", "app/skins/B.xml"},
         {"app/bin/Skins/A.xml"},
         ""},
        {"a lower-case skins folder in the program folder is not looked at",
         {"app/bin/skins"},
         {"app/bin/skins/A.xml"},
         {},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gets a temporary folder of its own, so files written for one case cannot be
        // found by the scan of the next. The standard folders are pointed at it for one pass of
        // the loop, in place of the fixture's.
        TempFolder run{"skinscan"};
        ASSERT_TRUE(run.ok());
        run.makeFolder("app");
        run.makeFolder("app/bin");
        StandardFoldersAt here(run.nativeOf("app/bin"));
        for (const std::string& name : c.folders) run.makeFolder(name);
        // Every file gets the same valid description, "notes.txt" included. That file is therefore
        // passed over because of its name and not because of what it holds.
        for (const std::string& name : c.files) run.writeFile(name, skinText("Some Skin"));
        FSkinManager manager;
        // The result is compared with the number of packs listed, so a scan that finds nothing
        // returns 0 and leaves the list empty.
        EXPECT_EQ(manager.scan(u"skin"), static_cast<int32>(c.listed.size()));
        EXPECT_EQ(listedSkinPacks(run, manager), c.listed);
        // Without a pack of the default name the path holds the name alone.
        const std::string defaultSkin = *c.defaultSkin ? c.defaultSkin : "skin";
        EXPECT_EQ(skinPackRelative(run, &manager.getDefaultSkinPath()), defaultSkin);
    }
}

TEST_F(SkinScan, skinsIsLookedForAtMostThreeFoldersAboveTheProgramFolder) {
    // The program folder is "a/b/c/bin": its parent is "a/b/c", then "a/b", then "a".
    struct Case {
        const char* skins;
        bool found;
    };
    // From "a/b/c/bin" the first three entries lie one, two and three folders up. The last one
    // lies beside "a", four folders up, and is out of reach.
    const Case cases[] = {{"a/b/c/skins", true}, {"a/b/skins", true}, {"a/skins", true}, {"skins", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skins);
        TempFolder run{"skinscan"};
        ASSERT_TRUE(run.ok());
        for (const char* name : {"a", "a/b", "a/b/c", "a/b/c/bin"}) run.makeFolder(name);
        StandardFoldersAt here(run.nativeOf("a/b/c/bin"));
        // Only one skins folder exists in each case, so a pack that is found can have come from
        // nowhere else.
        run.makeFolder(c.skins);
        const std::string pack = std::string(c.skins) + "/Light.xml";
        run.writeFile(pack, skinText("Light"));
        FSkinManager manager;
        EXPECT_EQ(manager.scan(u"skin"), c.found ? 1 : 0);
        EXPECT_EQ(listedSkinPacks(run, manager),
                  c.found ? std::vector<std::string>{pack} : std::vector<std::string>{});
    }
}

TEST_F(SkinScan, aPackMetAgainIsListedOnce) {
    folder.makeFolder("app/bin/Skins");
    folder.writeFile("app/bin/Skins/Light.xml", skinText("Light"));
    FSkinManager manager;
    EXPECT_EQ(manager.scan(u"skin"), 1);
    // The second scan meets the same file and still returns 1: the list neither grows to 2 nor
    // loses the pack.
    EXPECT_EQ(manager.scan(u"skin"), 1);
    // addPack also answers true for a pack that is already listed. True therefore means that the
    // pack is in the list, not that the list has grown, as the count of 1 below shows.
    EXPECT_TRUE(manager.addPack(folder.path("app/bin/Skins/Light.xml")));
    EXPECT_EQ(manager.countPacks(), 1);
    EXPECT_TRUE(manager.contains(folder.path("app/bin/Skins/Light.xml")));
}

TEST_F(SkinScan, aResourceArchiveHoldingSkinXmlIsAPack) {
    // The handler is registered before anything is scanned, because the description to be found
    // lies inside an archive file and not in a folder on disk.
    ASSERT_TRUE(registerResourceArchiveHandler());
    folder.makeFolder("app/bin/Skins");
    // Each archive packs a folder of the test's: one with a description, one without.
    for (const char* name : {"Dark", "Empty"}) {
        const std::string source = std::string("sources/") + name;
        folder.makeFolder("sources");
        folder.makeFolder(source);
        // Both sources hold a valid description, but in "Empty" it is called notes.txt. The two
        // archives differ in the name of their entry, and that decides which one is a pack.
        folder.writeFile(source + (std::string(name) == "Dark" ? "/skin.xml" : "/notes.txt"), skinText(name));
        FNPath from = folder.path(source, FPath::kFolder);
        FNPath packed = folder.path(std::string("app/bin/Skins/") + name + ".trf");
        auto* archive = new FResourceArchive(&packed);
        ASSERT_TRUE(archive->pack(&from, FResourceArchive::kPackRecursive, nullptr, nullptr));
        // The archive is closed and its reference given up inside the loop, so both files are
        // finished before the scan opens them.
        archive->close();
        archive->release();
    }
    FSkinManager manager;
    EXPECT_EQ(manager.scan(u"skin"), 1);
    EXPECT_EQ(listedSkinPacks(folder, manager), std::vector<std::string>{"app/bin/Skins/Dark.trf"});
    // The name comes from the header inside the archive. The file's own name would have given
    // "Dark.trf".
    EXPECT_EQ(utf8(manager.getPack(0)->skinName), "Dark");
}

TEST_F(SkinScan, aPackDescriptionLinkedFromOutsideThePackIsNotRead) {
    folder.makeFolder("app/bin/Skins");
    folder.makeFolder("app/bin/Skins/Linked");
    folder.writeFile("elsewhere.xml", skinText("Elsewhere"));
    // The linked file is a valid description, so following the link would make the scan return 1.
    // The link itself is asserted because without it the folder would be empty, and the 0 below
    // would prove nothing.
    ASSERT_EQ(::symlink(folder.nativeOf("elsewhere.xml").c_str(),
                        folder.nativeOf("app/bin/Skins/Linked/skin.xml").c_str()),
              0);
    FSkinManager manager;
    EXPECT_EQ(manager.scan(u"skin"), 0);
}

// Records the skins the menu asks to load instead of loading them.
class RecordingSkinManager : public FSkinManager {
public:
    // Takes the load message out of the normal path and notes the file name it carries, so no skin
    // is really loaded. Every other message goes on to the base class, which keeps the menu's
    // select messages working as usual.
    int32 handleMessage(FMessage* message) override {
        if (message && message->isMessage(kLoadSkinMessage)) {
            const FNPath* path = FNPath::fromUnknown(message->getUnknown(kPathAttribute));
            // A message without a usable path is noted as "(none)" rather than dropped, so it
            // still changes the count and the comparison fails visibly.
            loads.push_back(path ? std::string(path->getName().text8()) : std::string("(none)"));
            return 0;
        }
        return FSkinManager::handleMessage(message);
    }
    std::vector<std::string> loads;
};

TEST_F(SkinScan, aSkinLoadedFromOutsideTheListBecomesTheCurrentPackWithItsNames) {
    folder.writeFile("Other.xml", skinText("Other"));
    const std::string text = skinText("Loaded");
    // The file says "Other" and the parsed text says "Loaded". The two differ on purpose, so that
    // the display name shows which of them the pack's names were taken from.
    UIDescriptionReader reader(text.c_str(), static_cast<int32>(text.size()));
    ASSERT_TRUE(reader.parse(nullptr));
    UIDescription* description = reader.takeDescription(false);
    ASSERT_NE(description, nullptr);
    FSkinManager manager;
    // The path is not in the list yet, so this call adds it as well as making it current. The test
    // gives up its own reference to the description right afterwards, and the pack's names must
    // still be there.
    manager.setCurrentPack(folder.path("Other.xml"), description);
    description->release();
    ASSERT_EQ(manager.countPacks(), 1);
    ASSERT_EQ(manager.getCurrentPack(), manager.getPack(0));
    // The display name is the skin's name from the description, then " - ", then the file's name.
    EXPECT_EQ(utf8(manager.getCurrentPack()->getDisplayName()), "Loaded - Other.xml");
    UStringListValue* menu = manager.buildMenu();
    // The menu value is the current pack's position in the list, here 0 because it is the only
    // one.
    EXPECT_EQ(menu->getValue(), 0);
    menu->release();
}

TEST_F(SkinScan, theMenuNamesEachPackAndChoosesOneThroughTheQueue) {
    folder.makeFolder("app/bin/Skins");
    for (const char* name : {"A.xml", "B.xml", "C.xml"})
        folder.writeFile(std::string("app/bin/Skins/") + name, skinText(name));
    auto* manager = new RecordingSkinManager;
    ASSERT_EQ(manager->scan(u"skin"), 3);
    // The pack is already listed, so its path is enough to make it current and no description is
    // passed. B.xml is at position 1, which is the value and the checked item expected below.
    manager->setCurrentPack(folder.path("app/bin/Skins/B.xml"), nullptr);

    UStringListValue* value = manager->buildMenu();
    ASSERT_EQ(value->countStrings(), 3);
    EXPECT_EQ(String(value->getString(2)), manager->getPack(2)->getDisplayName());
    EXPECT_EQ(value->getValue(), 1);
    value->release();

    // The manager is passed in as the one to receive the choice; the item carries a submenu with
    // one entry for each pack, in list order.
    UMenuItem* item = manager->newSkinMenuItem(manager);
    UMenu* menu = UMenu::subMenuOf(item);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getTitle(), String(u"Skins"));
    ASSERT_EQ(menu->countItems(), 3);
    EXPECT_TRUE(menu->getItem(1)->isChecked());
    EXPECT_FALSE(menu->getItem(0)->isChecked());

    // The third entry is chosen: the load happens later, from the queue.
    menu->getItem(2)->select();
    EXPECT_TRUE(manager->loads.empty());
    // select() has only queued its work. The load message reaches the manager during this
    // dispatch, which is why loads is still empty on the line before.
    FMessenger::instance()->dispatchMessages();
    EXPECT_EQ(manager->loads, std::vector<std::string>{"C.xml"});

    // A tag out of range does nothing.
    for (int64 tag : {int64{3}, int64{-1}}) {
        FMessage select(UMenuItem::kSelectMessage);
        select.setInt(UMenuItem::kTagAttribute, tag);
        EXPECT_EQ(manager->handleMessage(&select), 1);
    }
    // The queue is run once more so that a load wrongly queued by one of the bad tags would arrive
    // and raise the count to 2.
    FMessenger::instance()->dispatchMessages();
    EXPECT_EQ(manager->loads.size(), 1u);
    item->release();
    manager->release();
}

// The packs a scan keeps depend on their header, read alone, and on the running application.
class SkinValidation : public SkinScan {
protected:
    void SetUp() override {
        // The base class makes "app/bin" first; the Skins folder can only be created inside it.
        SkinScan::SetUp();
        folder.makeFolder("app/bin/Skins");
        // The answer to alerts is fixed in advance, so a test that raises one does not depend on
        // anybody pressing a button. TearDown takes the setting back.
        UAlertController::setAnswer(1);
    }
    void TearDown() override {
        SkinScan::TearDown();
        UAlertController::resetAnswer();
    }
    // Writes the pack and answers whether validation passes it.
    bool validates(const std::string& text, bool verbose = false) {
        // Each call writes over the same Pack.xml and uses a new manager and pack, so no result
        // depends on the call before it.
        folder.writeFile("app/bin/Skins/Pack.xml", text);
        FSkinManager manager;
        FSkinPack pack(folder.path("app/bin/Skins/Pack.xml"));
        return manager.validate(pack, verbose);
    }

    // The platform is declared before the application so that it exists when the application is
    // created and outlives it at the end. The name given to the application is the one that a
    // pack's "Application" text is compared with.
    FakeEventHandler platform;
    SharedPtr<UApplication> app = SharedPtr<UApplication>::adopt(new UApplication(1, u"Marrick Live"));
};

// A header, and a body whose templates and resources are not all well placed.
std::string skinWithMisplacedBody(const char* application) {
    std::string text = "<skin>\n<header>\n";
    if (application) text += std::string("<info name=\"Application\" value=\"") + application + "\"/>\n";
    text += "</header>\n<resources>\n<color name=\"back\" value=\"#102030\"/>\n</resources>\n";
    text += "<template name=\"Stray\">\n<define name=\"inside\" value=\"1\"/>\n</template>\n</skin>\n";
    return text;
}

TEST_F(SkinValidation, theApplicationTextMustNameThisApplicationInAnyLetterCase) {
    struct Case {
        const char* application; // null: no "Application" text
        bool listed;
    };
    // The text has to contain the whole application name, with letter case ignored. "Marrick Live
    // 2 and Marrick Studio" contains "Marrick Live" and passes, while "Marrick" is only a part of
    // it and fails. A pack without the text is open to any application.
    const Case cases[] = {
        {"Marrick Live", true},    {"MARRICK LIVE", true}, {"Marrick Live 2 and Marrick Studio", true},
        {"Brevant Studio", false}, {"Marrick", false},     {nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.application ? c.application : "(none)");
        EXPECT_EQ(validates(skinText("Pack", c.application)), c.listed);
        // The rest of the file is not read: misplaced content does not count.
        EXPECT_EQ(validates(skinWithMisplacedBody(c.application)), c.listed);
    }
}

TEST_F(SkinValidation, theSameFileReadWholeStopsAtTheMisplacedColour) {
    const std::string text = skinWithMisplacedBody(nullptr);
    // This is the same text that validation passes in the test before. Parsing all of it fails,
    // which shows that validation really does stop after the header.
    UIDescriptionReader reader(text.c_str(), static_cast<int32>(text.size()));
    EXPECT_FALSE(reader.parse(nullptr));
    EXPECT_EQ(utf8(String(reader.getErrorText())), "Unexpected Tag!");
    String line;
    reader.formatLine(line);
    EXPECT_EQ(utf8(line), "Line 5");
}

TEST_F(SkinValidation, aPackNamingAnotherProgramIsNotListedOneWithoutApplicationIs) {
    folder.writeFile("app/bin/Skins/Other.xml", skinText("Other", "Brevant Studio"));
    folder.writeFile("app/bin/Skins/Plain.xml", skinText("Plain"));
    folder.writeFile("app/bin/Skins/Broken.xml", "<skin><header></skin>");
    FSkinManager manager;
    // Of the three files only Plain.xml is kept: Other.xml names another program, and Broken.xml
    // closes "skin" while "header" is still open.
    EXPECT_EQ(manager.scan(u"skin"), 1);
    EXPECT_EQ(listedSkinPacks(folder, manager), std::vector<std::string>{"app/bin/Skins/Plain.xml"});
    // Adding a pack by hand applies the same test as a scan. A refused pack and a missing file
    // both answer false and leave the list as it was.
    EXPECT_FALSE(manager.addPack(folder.path("app/bin/Skins/Other.xml")));
    EXPECT_FALSE(manager.addPack(folder.path("app/bin/Skins/Missing.xml")));
    EXPECT_EQ(manager.countPacks(), 1);
}

TEST_F(SkinValidation, verboseValidationTellsWhy) {
    struct Case {
        const char* what;
        std::string text;
        const char* alert;
        const char* where; // the end of the text: where the error is; "" for none
    };
    const Case cases[] = {
        {"a syntax error", "<skin>\n<header>\n</skin>\n", "Skin validation failed: ", "\nLine 3"},
        {"another program", skinText("Pack", "Brevant Studio"),
         "'Pack.xml' is no valid skin file for this application!", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The alert count runs on from test to test, so only the difference from this starting
        // value says anything.
        const int32 before = UAlertController::countAlerts();
        EXPECT_FALSE(validates(c.text, true));
        EXPECT_EQ(UAlertController::countAlerts(), before + 1);
        // Only the start of the alert is compared, because a syntax error is followed by details
        // from the parser.
        EXPECT_EQ(utf8(UAlertController::getLastText()).rfind(c.alert, 0), 0u)
            << utf8(UAlertController::getLastText());
        // Quiet validation shows nothing.
        EXPECT_FALSE(validates(c.text, false));
        // The count has not moved since the verbose call, so the quiet call failed without raising
        // an alert of its own.
        EXPECT_EQ(UAlertController::countAlerts(), before + 1);
    }
}

// A broken pack chosen from the skins menu is reported with the reader's error and line, and
// the look stays that of the skin loaded before.
TEST_F(SkinValidation, aBrokenPackChosenFromTheMenuIsReportedAndTheLookStays) {
    const std::string good = "<skin>\n"
                             "<header><info name=\"Skin-Name\" value=\"Good\"/></header>\n"
                             "<scheme><color name=\"back\" value=\"#102030\"/></scheme>\n"
                             "</skin>\n";
    // Valid as far as its header goes; a colour inside "resources" on line 7.
    const std::string broken = "<skin>\n"
                               "<header>\n"
                               "<info name=\"Skin-Name\" value=\"Broken\"/>\n"
                               "</header>\n"
                               "<scheme><color name=\"back\" value=\"#FF0000\"/></scheme>\n"
                               "<resources>\n"
                               "<color name=\"misplaced\" value=\"#00FF00\"/>\n"
                               "</resources>\n"
                               "</skin>\n";
    // The names start with A and B so that the good pack is at position 0 and the broken one at
    // position 1, the tag sent below.
    folder.writeFile("app/bin/Skins/A-Good.xml", good);
    folder.writeFile("app/bin/Skins/B-Broken.xml", broken);
    UIWizard* previous = UIWizard::instance();
    // The extra reference keeps the earlier wizard alive while another one is the instance; it is
    // put back at the end of the test.
    previous->addRef();
    UIWizard::setInstance(new UIWizard);
    auto* manager = new FSkinManager;
    ASSERT_EQ(manager->scan(u"skin"), 2) << "both headers are well-formed";
    // A good skin has to be loaded first, otherwise there would be no look to keep when the second
    // load fails.
    ASSERT_TRUE(app->loadSkin(folder.path("app/bin/Skins/A-Good.xml"), true));

    FMessage select(UMenuItem::kSelectMessage);
    select.setInt(UMenuItem::kTagAttribute, 1);
    const int32 before = UAlertController::countAlerts();
    // Handling the choice succeeds even though the pack is broken. The failure only comes up when
    // the queued load runs in the dispatch below.
    EXPECT_EQ(manager->handleMessage(&select), 1);
    FMessenger::instance()->dispatchMessages();
    EXPECT_EQ(UAlertController::countAlerts(), before + 1);
    EXPECT_EQ(utf8(UAlertController::getLastText()), "Skin parsing failed: Unexpected Tag!\nContext: Line 7");
    UColor back;
    ASSERT_TRUE(UIWizard::instance()->getDescription()->findColor("back", back));
    EXPECT_TRUE(back == UColor(uint32(0xFF102030u)));
    // The current pack must not move to the broken one either, or the menu would mark a skin that
    // is not in use.
    EXPECT_EQ(utf8(manager->getCurrentPack()->skinName), "Good");

    manager->release();
    UIWizard::setInstance(previous);
}

TEST_F(SkinValidation, thePackTakesItsNamesFromTheHeader) {
    const std::string text = "<skin><header>"
                             "<info name=\"Skin-Name\" value=\"Night\"/>"
                             "<info name=\"Author\" value=\"Ada\"/>"
                             "<info name=\"Contact\" value=\"ada@example.org\"/>"
                             "<info name=\"Comment\" value=\"Dark colours\"/>"
                             "</header></skin>";
    folder.writeFile("app/bin/Skins/Night.xml", text);
    FSkinManager manager;
    // The names are filled in while the scan validates the header; nothing is loaded or made
    // current here.
    ASSERT_EQ(manager.scan(u"skin"), 1);
    const FSkinPack* pack = manager.getPack(0);
    EXPECT_EQ(utf8(pack->skinName), "Night");
    EXPECT_EQ(utf8(pack->author), "Ada");
    EXPECT_EQ(utf8(pack->contact), "ada@example.org");
    EXPECT_EQ(utf8(pack->comment), "Dark colours");
    EXPECT_EQ(utf8(pack->getDisplayName()), "Night - Night.xml");
    // The header names no preview bitmap, so there is none, and callers have to expect null.
    EXPECT_EQ(pack->getPreview(), nullptr);
}

} // namespace

// The preview a pack offers is read from the pack's own files while its header is validated.
class SkinPackPreview : public skintest::SkinPackTest {};

TEST_F(SkinPackPreview, thePackShowsThePreviewBitmapItsHeaderNames) {
    struct Case {
        const char* what;
        const char* header;
        int32 width; // 0: no preview
    };
    // Only the first case gives a preview. In the second the file does not exist, and in the third
    // the file exists but the bitmap has another name. All three packs are still valid.
    const Case cases[] = {
        {"a preview", "<bitmap name=\"Preview-Bitmap\" path=\"images/preview.png\"/>", 3},
        {"a preview whose file is missing", "<bitmap name=\"Preview-Bitmap\" path=\"images/gone.png\"/>", 0},
        {"another header bitmap", "<bitmap name=\"Logo\" path=\"images/preview.png\"/>", 0},
    };
    // The image is written before the loop because validation itself reads the preview. Its width
    // of 3 is the number expected in the first case.
    writePatternedImage("images/preview.png", 3, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same skin.xml is written over for each case, so a new manager and pack are needed to
        // read it afresh.
        writePackFile("skin.xml", std::string("<skin><header><info name=\"Skin-Name\" value=\"Shown\"/>") +
                                      c.header + "</header></skin>");
        FSkinManager manager;
        FSkinPack pack(temp.path(std::string(kPack) + "/skin.xml"));
        ASSERT_TRUE(manager.validate(pack, false));
        EXPECT_EQ(utf8(pack.skinName), "Shown");
        if (c.width) {
            ASSERT_NE(pack.getPreview(), nullptr);
            EXPECT_EQ(pack.getPreview()->getWidth(), c.width);
        } else {
            EXPECT_EQ(pack.getPreview(), nullptr);
        }
    }
}
