/*
 * Checks the way from a help locator to an opened page, and the documentation list, manuals and
 * help controls around it. A help map ties each locator to a document and a topic; showHelp looks
 * the locator up, finds the page in that document's folder and starts a program with its file
 * address. The help instance, the spawner and the alert answer are static, so the fixtures set
 * them up and reset them around each test. Tests of the map, the list and manuals mostly use their
 * own UOnlineHelp objects, while the controls go through the shared instance, which loadHelpMap
 * creates.
 */
#include "sequencer/ui/window/application/uonlinehelp.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fshellactions.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/skin/uiviewclasses.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/application/uhelpcontrols.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The address passed at each program start, in order. The spawner is a plain function, so the list
// cannot be a member of the fixtures.
std::vector<std::string> helpOpened;
// The first argument is the program and the second the address. A start without an address is
// recorded as an empty text, so it still shows up in the list.
bool recordHelpSpawn(const std::vector<std::string>& argv) {
    helpOpened.push_back(argv.size() > 1 ? argv[1] : std::string());
    return true;
}

struct HelpMapLine {
    const char* locator;
    int32 document;
    const char* topic;
};

TEST(HelpMap, documentLinesPrefixTheirTopicsAndCommentsAndSpacesAreDropped) {
    // Covers an entry before the first document, a carriage return, blanks around and inside the
    // key and value, a single slash that starts no comment, a key without a value, and a last line
    // with neither colon nor line end.
    const std::string text = "// the program's help\n"
                             "early: start.htm\n"
                             "<Main Help>\n"
                             "edit: editing.htm\n"
                             "  two  inner  spaces  :  a  topic  here  \r\n"
                             "/slash: slashed.htm\n"
                             "no value:\n"
                             "<Mixer>\n"
                             "mixer:mixer.htm#faders\n"
                             "\tgone";
    UOnlineHelp help;
    // Neither the key without a value nor the unfinished last line counts as a format error; both
    // are passed over.
    ASSERT_TRUE(help.readHelpMap(text.data(), static_cast<int64>(text.size())));
    ASSERT_EQ(help.countDocuments(), 2);
    EXPECT_EQ(help.getDocumentName(0), "Main Help");
    EXPECT_EQ(help.getDocumentName(1), "Mixer");
    // "early" stands before the first document line and still belongs to document 0. Outer blanks
    // are dropped, but the double blanks inside keys and topics stay.
    const HelpMapLine lines[] = {
        {"early", 0, "start.htm"},
        {"edit", 0, "editing.htm"},
        {"two  inner  spaces", 0, "a  topic  here"},
        {"/slash", 0, "slashed.htm"},
        {"mixer", 1, "mixer.htm#faders"},
    };
    for (const HelpMapLine& line : lines) {
        SCOPED_TRACE(line.locator);
        // Starts at -1 so that an expected 0 proves the lookup wrote it.
        int32 document = -1;
        std::string topic;
        ASSERT_TRUE(help.lookUp(line.locator, document, topic));
        EXPECT_EQ(document, line.document);
        EXPECT_EQ(topic, line.topic);
    }
    EXPECT_EQ(help.countMapEntries(), 5) << "a line without value and a key at the end map nothing";
    int32 document = -1;
    std::string topic;
    // A failed lookup still fills both results: the topic becomes the locator itself and the
    // document falls back to 0.
    EXPECT_FALSE(help.lookUp("unknown", document, topic));
    EXPECT_EQ(topic, "unknown");
    EXPECT_EQ(document, 0);
}

TEST(HelpMap, aColonInAValueEndsTheReadingAndLongLinesAreSkippedWhole) {
    // Keys may have up to 255 characters. This pair lies on either side of that limit.
    const std::string key255(255, 'k');
    const std::string key256(256, 'l');
    // The document prefix counts towards the value's limit: 252 characters plus 3 fit, while 253
    // plus 3 make 256 and do not.
    const std::string value255(255 - 3, 'v'); // with the "[0]" prefix: 255
    const std::string value256(256 - 3, 'w');
    // The over-long value is followed by a colon that must vanish with its line, or reading would
    // already stop there. The real error comes last but one, so the lines before and after it show
    // what is kept.
    const std::string text = "<Doc>\n" + key255 + ": fits.htm\n" + key256 + ": cut.htm\n" +
                             "short: " + value255 + "\n" + "longer: " + value256 +
                             ":colon skipped with its line\n" + "after: after.htm\n" + "bad: one:two\n" +
                             "never: read.htm\n";
    UOnlineHelp help;
    EXPECT_FALSE(help.readHelpMap(text.data(), static_cast<int64>(text.size())))
        << "the colon is a format error";
    int32 document = 0;
    std::string topic;
    EXPECT_TRUE(help.lookUp(key255.c_str(), document, topic));
    EXPECT_FALSE(help.lookUp(key256.c_str(), document, topic)) << "not cut into a shorter key";
    // A key cut to the limit would be found under these first 255 characters.
    EXPECT_FALSE(help.lookUp(key256.substr(0, 255).c_str(), document, topic));
    EXPECT_TRUE(help.lookUp("short", document, topic));
    // The topic comes back without the prefix, so all 252 characters are compared and nothing
    // more.
    EXPECT_EQ(topic, value255);
    EXPECT_FALSE(help.lookUp("longer", document, topic));
    EXPECT_TRUE(help.lookUp("after", document, topic)) << "the line after a long one is read";
    EXPECT_FALSE(help.lookUp("bad", document, topic));
    EXPECT_FALSE(help.lookUp("never", document, topic)) << "entries before the error stay, none after";
}

// Builds a small help tree in a temporary folder and sends program starts to the recorder. Each
// test begins without a shared help instance and loads the map itself if it needs one.
class OnlineHelpFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.ok());
        helpOpened.clear();
        FShellActions::setSpawner(&recordHelpSpawn);
        UAlertController::setAnswer(1);
        temp.makeFolder("Help");
        temp.makeFolder("Help/Main");
        // Left empty on purpose: the language test needs only the folder to exist.
        temp.makeFolder("Help/Main_de");
        temp.makeFolder("Help/Mixer");
        temp.writeFile("Help/Main/editing.htm", "<html/>");
        temp.writeFile("Help/Main/index.html", "<html/>");
        temp.writeFile("Help/Mixer/mixer.htm", "<html/>");
        // This file exists above the help folder, exactly where "../../secret.htm" leads from
        // Help/Main. If the climb opens nothing, that is because it was refused and not because
        // the page is missing.
        temp.writeFile("secret.htm", "<html/>");
        // loadHelpMap is given only the folder and finds the map in it under this name.
        temp.writeFile("Help/help map.txt",
                       "<Main>\nedit: editing.htm#top\nmissing: gone.htm\n"
                       "climb: ../../secret.htm\nabsolute: /etc/passwd\nrooted: /editing.htm\n<Mixer>\n"
                       "mixer: mixer.htm\n");
        // An instance left by an earlier test would bring its own map and folder along.
        UOnlineHelp::destroyInstance();
    }
    void TearDown() override {
        UOnlineHelp::destroyInstance();
        FShellActions::setSpawner(nullptr);
        UAlertController::setAnswer(1);
    }
    // Expected addresses come from the same function that makes file addresses, so the tests
    // compare which file was chosen and not how an address is written.
    std::string urlOf(const std::string& relative) { return FShellActions::fileUrl(temp.nativeOf(relative)); }

    TempFolder temp;
};

TEST_F(OnlineHelpFolder, aLocatorOpensThePageOfItsTopicInItsDocumentsFolder) {
    ASSERT_TRUE(UOnlineHelp::loadHelpMap(temp.path("Help", FPath::kFolder)));
    UOnlineHelp* help = UOnlineHelp::instance();
    ASSERT_NE(help, nullptr);
    // The answer tells whether the locator was known, not whether a page opened: "missing",
    // "climb" and "absolute" answer true and open nothing. "toc" and "index" are not in the map
    // and lead to the main document's index page. A "#top" in the topic does not reach the opened
    // address, and a leading slash still means the document's own folder.
    const struct {
        const char* locator;
        bool answer;
        std::vector<std::string> opened;
        int32 document;
    } cases[] = {
        {"edit", true, {urlOf("Help/Main/editing.htm")}, 0},
        {"mixer", true, {urlOf("Help/Mixer/mixer.htm")}, 1},
        {"missing", true, {}, 0},
        {"climb", true, {}, 0},
        {"absolute", true, {}, 0}, // no "etc" folder in the document's folder
        {"rooted", true, {urlOf("Help/Main/editing.htm")}, 0},
        {"toc", true, {urlOf("Help/Main/index.html")}, 0},
        {"index", true, {urlOf("Help/Main/index.html")}, 0},
        {"unknown", false, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locator);
        helpOpened.clear();
        // The count runs on from case to case, so only its change is compared.
        const int32 alerts = UAlertController::countAlerts();
        EXPECT_EQ(help->showHelp(c.locator), c.answer);
        EXPECT_EQ(helpOpened, c.opened);
        // Only "mixer" moves this to 1; the next case brings it back to 0, even though its page
        // does not exist.
        EXPECT_EQ(UOnlineHelp::getLastDocument(), c.document);
        EXPECT_EQ(UAlertController::countAlerts(), alerts) << "a page that is missing shows nothing";
    }
}

TEST_F(OnlineHelpFolder, withoutAHelpMapEveryLocatorTellsThatTheManualIsMissing) {
    // The failed load still leaves an instance behind, and that instance is what can tell the user
    // about the missing manual. An unknown locator in a loaded map, by contrast, fails without an
    // alert.
    EXPECT_FALSE(UOnlineHelp::loadHelpMap(temp.path("Nowhere", FPath::kFolder)));
    UOnlineHelp* help = UOnlineHelp::instance();
    ASSERT_NE(help, nullptr) << "made by the first load, also one that fails";
    EXPECT_FALSE(help->showHelp("edit"));
    EXPECT_EQ(text8(UAlertController::getLastText()), "Could not find the manual !\n");
    EXPECT_TRUE(helpOpened.empty());
}

TEST_F(OnlineHelpFolder, aDocumentWithAFolderInTheUsersLanguageTakesIt) {
    // An object of its own instead of the shared instance, so the test must release it.
    auto* help = new UOnlineHelp;
    help->setHelpFolder(temp.path("Help", FPath::kFolder));
    help->setLanguage("de");
    // Documents without any topics are a valid map.
    const std::string text = "<Main>\n<Mixer>\n";
    ASSERT_TRUE(help->readHelpMap(text.data(), static_cast<int64>(text.size())));
    // Needs the folder, the language and the documents set above: it looks for each name with
    // "_de" added below the help folder and keeps the plain name where there is no such folder.
    help->applyLanguage();
    EXPECT_EQ(help->getDocumentName(0), "Main_de");
    EXPECT_EQ(help->getDocumentName(1), "Mixer") << "no German folder";
    help->release();
}

TEST_F(OnlineHelpFolder, theDocumentationListKeepsItsEntriesInsideItsFolder) {
    // Answers for the list's conditions; only "live" holds, so "studio" must remove its document.
    class Conditions : public IHelpConditions {
    public:
        bool holds(const char8* condition) override { return std::string(condition) == "live"; }
    } conditions;
    temp.makeFolder("documentation");
    // Only the two guides are written. Live.pdf and Nested.pdf stay missing, which shows that
    // files are not looked for while the list is read.
    temp.writeFile("documentation/Guide.pdf", "%PDF");
    temp.writeFile("documentation/Guide_de.pdf", "%PDF");
    const std::string list = R"(<?xml version="1.0" encoding="utf-8"?>
<documents>
  <doc file="Guide.pdf" title="Guide">
    <translation id="de" file="Guide_de.pdf" title="Anleitung"/>
    <translation id="fr" file="Guide_fr.pdf" title="Guide FR"/>
  </doc>
  <doc file="Live.pdf" title="Live" condition="live"/>
  <doc file="Studio.pdf" title="Studio" condition="studio"><translation id="de" file="Guide_de.pdf" title="X"/></doc>
  <doc file="../secret.htm" title="Climb"/>
  <doc file="/etc/passwd" title="Absolute"/>
  <doc file="Untitled.pdf"/>
  <group><doc file="Nested.pdf" title="Nested"/></group>
</documents>)";
    temp.writeFile("documentation/helpdocuments.xml", list);
    UOnlineHelp help;
    help.setLanguage("de");
    FNPath file = temp.path("documentation/helpdocuments.xml");
    ASSERT_TRUE(help.loadDocumentationList(&file, &conditions));
    std::vector<std::string> titles;
    for (int32 i = 0; i < help.countDocumentationEntries(); ++i)
        titles.push_back(text8(help.getDocumentationEntry(i)->title) + " " +
                         text8(help.getDocumentationEntry(i)->path->getName()));
    // Guide takes both file and title from its German translation. Studio drops out through its
    // condition, although its own translation names an existing file. The two paths outside the
    // folder and the document without a title are left out as well, while the one inside a group
    // is found.
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Anleitung Guide_de.pdf", "Live Live.pdf", "Nested Nested.pdf"}));
    // The second load is refused but the entries stay, as the menu made next still has all three.
    EXPECT_FALSE(help.loadDocumentationList(&file, &conditions)) << "loaded once";

    UMenu* menu = help.createDocumentationMenu(&file, &conditions);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(text8(menu->getTitle()), "Documentation");
    ASSERT_EQ(menu->countItems(), 3);
    EXPECT_EQ(text8(menu->getItem(0)->getTitle()), "Anleitung");
    // The tag is the entry's index in the list, counted from 0.
    EXPECT_EQ(menu->getItem(2)->getTag(), 2);
    EXPECT_EQ(menu->getItem(0)->getTarget(), &help);
    EXPECT_TRUE(menu->getItem(0)->canSelect()) << "the items can be chosen";
    // The caller owns the menu. It can go before the messages below, since choosing an entry uses
    // only the tag and the list in the help object.
    menu->release();

    FMessage select(UMenuItem::kSelectMessage);
    select.setInt(UMenuItem::kTagAttribute, 0);
    EXPECT_EQ(help.handleMessage(&select), 1);
    EXPECT_EQ(helpOpened, std::vector<std::string>{urlOf("documentation/Guide_de.pdf")});
    // The message counts as handled even when the file turns out to be missing; the user then gets
    // the alert.
    select.setInt(UMenuItem::kTagAttribute, 1);
    EXPECT_EQ(help.handleMessage(&select), 1);
    EXPECT_EQ(text8(UAlertController::getLastText()), "Could not find the manual !\n")
        << "Live.pdf is missing";
    FMessage other("Other");
    EXPECT_EQ(help.handleMessage(&other), 0);

    UOnlineHelp broken;
    // The length of 15 covers the whole text, which breaks off inside a tag. Nothing may remain of
    // a list that cannot be read.
    EXPECT_FALSE(broken.readDocumentationList("<documents><doc", 15, temp.folder(), nullptr));
    EXPECT_EQ(broken.countDocumentationEntries(), 0);
    // Without entries there is no menu at all, not an empty one.
    EXPECT_EQ(broken.createDocumentationMenu(nullptr, nullptr), nullptr);
}

TEST_F(OnlineHelpFolder, aManualIsOpenedInTheUsersLanguageWhereThereIsOne) {
    temp.makeFolder("documentation");
    temp.writeFile("documentation/Manual_de.pdf", "%PDF");
    temp.writeFile("documentation/Manual.pdf", "%PDF");
    temp.writeFile("documentation/Only.pdf", "%PDF");
    FNPath folder = temp.path("documentation", FPath::kFolder);
    UOnlineHelp help;
    // With German set, "Manual" leads to Manual_de.pdf, while "Only" falls back to Only.pdf. With
    // checkOnly the answer just tells whether a file was found, and nothing is opened.
    const struct {
        const char* language;
        const char16* name;
        bool checkOnly;
        bool answer;
        std::vector<std::string> opened;
    } cases[] = {
        {"de", u"Manual", false, true, {urlOf("documentation/Manual_de.pdf")}},
        {"us", u"Manual", false, true, {urlOf("documentation/Manual.pdf")}},
        {"de", u"Only", false, true, {urlOf("documentation/Only.pdf")}},
        {"de", u"Only", true, true, {}},
        {"de", u"Missing", true, false, {}},
        {"us", u"../secret", true, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(text8(c.name));
        helpOpened.clear();
        // One help object serves all cases, so the language has to be set anew for each.
        help.setLanguage(c.language);
        const int32 alerts = UAlertController::countAlerts();
        EXPECT_EQ(help.openManual(c.name, &folder, c.checkOnly), c.answer);
        EXPECT_EQ(helpOpened, c.opened);
        EXPECT_EQ(UAlertController::countAlerts(), alerts) << "checkOnly and success ask nothing";
        // Stops at the first failing case, whose name the trace then shows.
        if (HasFailure()) break;
    }
    helpOpened.clear();
    EXPECT_FALSE(help.openManual(u"Missing", &folder, false));
    // Looking backwards from position 0 finds the text only at the very start, so this checks how
    // the message begins. The path follows it.
    EXPECT_EQ(text8(UAlertController::getLastText()).rfind("Could not find the manual !\n", 0), 0u);
    EXPECT_NE(text8(UAlertController::getLastText()).find("Missing"), std::string::npos) << "the path tried";
}

// Value changes reach their controls through the update handler.
void pressHelp(UControl& control, int32 state) {
    control.getValue()->setValue(state);
    // Delivers the change now, or the control would not have reacted yet when the caller checks.
    UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
}

TEST_F(OnlineHelpFolder, helpControlsShowTheirLocatorsHelpWhenPressed) {
    // A null title gives the button its default text.
    UHelpButton button(URect(FRect(0, 0, 60, 20)), nullptr, "edit");
    EXPECT_EQ(text8(button.getTitle()), "Help");
    EXPECT_TRUE(button.isTypeOf("UTextButton"));
    pressHelp(button, 1);
    EXPECT_TRUE(helpOpened.empty()) << "no help before the help map was loaded";
    // Back to 0, so that the next press is a change of value again.
    pressHelp(button, 0);

    ASSERT_TRUE(UOnlineHelp::loadHelpMap(temp.path("Help", FPath::kFolder)));
    pressHelp(button, 1);
    EXPECT_EQ(helpOpened, std::vector<std::string>{urlOf("Help/Main/editing.htm")});
    helpOpened.clear();
    pressHelp(button, 0);
    EXPECT_TRUE(helpOpened.empty()) << "only a press shows help";

    UHelpSwitch helpSwitch(URect(FRect(0, 0, 60, 20)), u"Mixer Help", "mixer");
    EXPECT_EQ(text8(helpSwitch.getTitle()), "Mixer Help");
    pressHelp(helpSwitch, 1);
    EXPECT_EQ(helpOpened, std::vector<std::string>{urlOf("Help/Mixer/mixer.htm")});
    // The copy has a reference of its own to release, and it must carry the locator along.
    UHelpSwitch* copy = static_cast<UHelpSwitch*>(helpSwitch.clone());
    EXPECT_EQ(text8(copy->getHelpLocator()), "mixer");
    copy->release();
}

TEST_F(OnlineHelpFolder, theSkinMakesHelpControlsWithTheirLocators) {
    const struct {
        const char8* skinClass;
        const char* type;
    } classes[] = {{UHelpButton::kSkinClass, "UHelpButton"}, {UHelpSwitch::kSkinClass, "UHelpSwitch"}};
    // The factories are found by class name, so registration has to come before the lookup below.
    ASSERT_TRUE(UHelpButton::registerSkinClasses());
    for (const auto& c : classes) {
        SCOPED_TRACE(c.skinClass);
        UIViewElement element(c.skinClass, "help", FRect(0, 0, 60, 20));
        element.setProperty("help", "mixer");
        UIViewClasses::Factory factory = UIViewClasses::find(c.skinClass);
        ASSERT_NE(factory, nullptr);
        UView* view = factory(element, nullptr, nullptr);
        ASSERT_NE(view, nullptr);
        // Must hold before the casts below, which do not check the type themselves.
        ASSERT_TRUE(view->isTypeOf(c.type));
        // The locator is read through the concrete class, so the cast is chosen by the expected
        // type name.
        const String locator = std::string(c.type) == "UHelpButton"
                                   ? static_cast<UHelpButton*>(view)->getHelpLocator()
                                   : static_cast<UHelpSwitch*>(view)->getHelpLocator();
        EXPECT_EQ(text8(locator), "mixer");
        view->release();
    }
}

// Has the window fixture as its base instead of the help folder, so it resets the help state
// itself. The base's tear-down is called explicitly because this override replaces it.
class HelpControlsInAWindow : public WindowTest {
protected:
    void TearDown() override {
        UOnlineHelp::destroyInstance();
        FShellActions::setSpawner(nullptr);
        WindowTest::TearDown();
    }
};

TEST_F(HelpControlsInAWindow, attachedControlsGiveTheWindowTheirLocator) {
    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    temp.makeFolder("Help");
    temp.makeFolder("Help/Main");
    temp.writeFile("Help/Main/mixer.htm", "<html/>");
    temp.writeFile("Help/help map.txt", "<Main>\nmixer: mixer.htm\n");
    helpOpened.clear();
    FShellActions::setSpawner(&recordHelpSpawn);
    ASSERT_TRUE(UOnlineHelp::loadHelpMap(temp.path("Help", FPath::kFolder)));

    JournalWindow* window = openWindow("w");
    // Set before any control is attached, so each later change of the key comes from a control.
    window->setHelpKey("mixer");
    auto* plain = new UHelpButton(URect(FRect(0, 0, 60, 20)));
    window->addSubView(plain);
    EXPECT_EQ(window->getHelpKey(), "mixer") << "a button without a locator keeps the window's";
    // With no locator of its own the button asks its window, whose key "mixer" leads to mixer.htm.
    pressHelp(*plain, 1);
    EXPECT_EQ(helpOpened,
              std::vector<std::string>{FShellActions::fileUrl(temp.nativeOf("Help/Main/mixer.htm"))})
        << "and shows the window's help";

    // The map has no "edit" topic, which does not matter here: only the key handed to the window
    // is checked, and nothing is pressed.
    auto* located = new UHelpButton(URect(FRect(0, 30, 60, 50)), nullptr, "edit");
    window->addSubView(located);
    EXPECT_EQ(window->getHelpKey(), "edit");
    located->setHelpLocator("tracks");
    EXPECT_EQ(window->getHelpKey(), "tracks") << "a new locator reaches the window";

    // Made without a locator, the switch replaces "tracks" with an empty key, where the button
    // above left the key alone.
    auto* helpSwitch = new UHelpSwitch(URect(FRect(0, 60, 60, 80)));
    window->addSubView(helpSwitch);
    EXPECT_EQ(window->getHelpKey(), "") << "a switch always gives its locator, also an empty one";
    window->close();
}

} // namespace
