/*
 * Checks the sequencer's start-up: which earlier settings are taken over, which action follows the
 * start, how the schemes, skin and commands are set up, and how the open-options dialog behaves.
 * The first tests call static functions with tables of input and expected result. The later ones
 * build a RecordingApplication on private temporary folders and read back the calls and dialog
 * runs it records. Much of the state is process-wide (settings name, edition table, command
 * manager, default pool, alert counter), so tests set it before use and put it back or compare
 * against a value taken beforehand. Recent documents are added before a dialog is built.
 */
#include "sequencer/app/application/psequencerapplication.h"
#include "sequencer/app/project/popendocumentoptions.h"

#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/buttons/utextcontrol.h"
#include "sequencer/ui/controls/lists/ustringlist.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/script/iscriptengine.h"
#include "sequencer/ui/script/uiscriptcontext.h"
#include "sequencer/ui/skin/fskinmanager.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/tools/geditmodifiers.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/window/application/gapplication.h"
#include "sequencer/ui/window/application/gdocument.h"
#include "sequencer/ui/window/application/grecentdocumentpaths.h"
#include "sequencer/ui/window/application/uhelpcontrols.h"
#include "sequencer/ui/window/application/uonlinehelp.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/win/edition/editionstore.h"
#include "tests/app/psequencerapplicationtesting.h"
#include "tests/support/stagedskin.h"
#include "tests/support/standardfolders.h"
#include "tests/support/ui/commandkeys.h"
#include "tests/support/ui/scopeddefaultscheme.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Constructs the Strings in place from the literals. An empty list gives an empty vector, which
// the case without siblings relies on.
std::vector<String> names(std::initializer_list<const char16*> list) {
    std::vector<String> out;
    for (const char16* name : list) out.emplace_back(name);
    return out;
}

// The earlier version's settings: the highest version not above this one.
TEST(SequencerStartup, choosesThePreviousSettingsFolder) {
    // The version is read from the name, here 2, and the siblings are measured against it.
    const String current(u"Marrick Live 2_64");
    const struct {
        const char* label;
        std::vector<String> siblings;
        // Index into siblings, or -1 when none qualifies. With 1.9 and 1.10 the answer is 1,
        // because 10 is greater than 9 as a number although "1.9" sorts later as text. "2 _64" has
        // the same version but a different name, so the skipping of the own folder does not catch
        // it and it is taken.
        int32 chosen;
    } cases[] = {
        {"highest below", names({u"Marrick Live 1_64", u"Marrick Live 1.5_64", u"Marrick Live 3_64"}), 1},
        {"own folder skipped", names({u"Marrick Live 2_64"}), -1},
        {"no _64 folder", names({u"Marrick Live 2 Backup"}), -1},
        {"other product", names({u"Brevant 1_64"}), -1},
        {"prefix ignores case", names({u"marrick live 1_64"}), 0},
        {"digit runs compare as numbers", names({u"Marrick Live 1.9_64", u"Marrick Live 1.10_64"}), 1},
        {"unnumbered stands in alone", names({u"Marrick Live_64"}), 0},
        {"numbered wins over unnumbered", names({u"Marrick Live_64", u"Marrick Live 1_64"}), 1},
        {"numbered first keeps", names({u"Marrick Live 1_64", u"Marrick Live_64"}), 0},
        {"only newer", names({u"Marrick Live 3_64", u"Marrick Live 10_64"}), -1},
        {"the same version elsewhere", names({u"Marrick Live 2 _64"}), 0},
        {"nothing", names({}), -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PSequencerApplication::choosePreviousSettingsFolder(current, c.siblings), c.chosen)
            << c.label;
}

TEST(SequencerStartup, settingsNameIsTheProductAndItsGeneration) {
    const String before = UApplication::getSettingsFolderName();
    PSequencerApplication::setSettingsName();
    EXPECT_EQ(utf8(PSequencerApplication::getSettingsName()), "Marrick Live 2");
    // The name is static and would carry over into later tests, so it is handed back with null.
    UApplication::setSettingsFolderName(nullptr);
}

// The four rows are the complete truth table: legacy fonts are wanted when exactly one of the two
// holds, the system being Windows XP or the marker being set.
TEST(SequencerStartup, legacyFontsMarkerInvertsTheDefault) {
    const struct {
        bool marker;
        const char16* system;
        bool defined;
    } cases[] = {
        {false, u"Windows XP", true},
        {true, u"Windows XP", false},
        {false, u"Linux", false},
        {true, u"Linux", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PSequencerApplication::wantsLegacyFonts(c.marker, String(c.system)), c.defined)
            << c.marker << " " << utf8(String(c.system));
}

TEST(SequencerStartup, eastAsianLanguagesHaveTheirFontConditions) {
    const struct {
        int32 language;
        const char* condition;
    } cases[] = {
        {3, "JAPANESE_FONTS"}, {9, "CHINESE_FONTS"}, {17, "KOREAN_FONTS"}, {0, nullptr}, {1, nullptr}};
    for (const auto& c : cases) {
        const char8* found = PSequencerApplication::asianFontCondition(c.language);
        // Found conditions are compared by their text. A language without one must give a null
        // pointer, and an empty string would not pass.
        if (c.condition)
            EXPECT_STREQ(found, c.condition) << c.language;
        else
            EXPECT_EQ(found, nullptr) << c.language;
    }
}

// Without Control, 0 to 5 come back unchanged and values outside that range, such as 7 and -1,
// become 5. With Control the configured value no longer counts: 0 and 3 both give 5, the action
// that shows the options dialog.
TEST(SequencerStartup, startupActionChoice) {
    const struct {
        int32 configured;
        bool control;
        int32 run;
    } cases[] = {
        {0, false, 0}, {1, false, 1}, {2, false, 2},  {3, false, 3}, {4, false, 4},
        {5, false, 5}, {7, false, 5}, {-1, false, 5}, {0, true, 5},  {3, true, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PSequencerApplication::chooseStartupAction(c.configured, c.control), c.run)
            << c.configured << (c.control ? " with Control" : "");
}

// A null text counts as empty, but the prefix is still written when it is asked for, so null with
// progress gives the prefix and its trailing space.
TEST(SequencerStartup, splashTextWithAndWithoutProgressPrefix) {
    EXPECT_EQ(utf8(PSequencerApplication::composeSplashText(u"Devices", true)), "Initializing: Devices");
    EXPECT_EQ(utf8(PSequencerApplication::composeSplashText(nullptr, true)), "Initializing: ");
    EXPECT_EQ(utf8(PSequencerApplication::composeSplashText(u"Devices", false)), "Devices");
    EXPECT_EQ(utf8(PSequencerApplication::composeSplashText(nullptr, false)), "");
}

// Fixture with an application living in private folders. The folders are declared before the
// application, so they exist when SetUp builds it and are destroyed after it.
class SequencerStartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings name comes before the application, so that whatever the construction
        // derives from it already sees this version's name.
        PSequencerApplication::setSettingsName();
        app = SharedPtr<RecordingApplication>::adopt(new RecordingApplication(u"Marrick Live"));
    }
    void TearDown() override {
        // The application goes first, while the settings name and the edition table it worked with
        // are still in place. Both of those are static and are then reset for the next test.
        app = nullptr;
        UApplication::setSettingsFolderName(nullptr);
        EditionStore::clear();
    }

    // Below the test's folder: the vendor folder, this version's settings and an earlier one's.
    static constexpr const char* kVendor = "config/Tolvane";
    // Path below the temporary folder. Without an argument it is this version's folder itself,
    // with no trailing slash; "Defaults.xml" is appended after a slash.
    static std::string settings(const std::string& relative = "") {
        return std::string(kVendor) + "/Marrick Live 2_64" + (relative.empty() ? "" : "/" + relative);
    }
    // Writes one file into a sibling settings folder, making the folders it needs first. For
    // "Presets/a.preset" the last slash is at index 7, so substr(0, 7) gives "Presets" to be made
    // below the base; a plain file name skips that step.
    void makeEarlier(const std::string& folder, const std::string& file, const std::string& content) {
        const std::string base = std::string(kVendor) + "/" + folder;
        folders.temp.makeFolder(base);
        const size_t slash = file.rfind('/');
        if (slash != std::string::npos) folders.temp.makeFolder(base + "/" + file.substr(0, slash));
        folders.temp.writeFile(base + "/" + file, content);
    }

    PrivateSettingsFolders folders;
    SharedPtr<RecordingApplication> app;
};

TEST_F(SequencerStartupTest, firstStartCopiesTheEarlierVersionsSettings) {
    ASSERT_TRUE(folders.temp.exists(settings())) << "the frame makes this version's folder";
    makeEarlier("Marrick Live 1.5_64", "Defaults.xml", "earlier defaults");
    makeEarlier("Marrick Live 1.5_64", "Presets/a.preset", "preset");
    // A folder without files in the source, to see that the copy leaves no empty folder behind.
    folders.temp.makeFolder(std::string(kVendor) + "/Marrick Live 1.5_64/Empty");
    // A second candidate with other content: version 1 is lower than 1.5, so its "older defaults"
    // must not turn up in the copy.
    makeEarlier("Marrick Live 1_64", "Defaults.xml", "older defaults");

    FNPath found(FPath::kFolder);
    ASSERT_TRUE(app->locatePreviousSettingsFolder(found));
    EXPECT_EQ(utf8(found.getName()), "Marrick Live 1.5_64");

    // Takes no path: it finds the earlier folder by itself, so the lookup above is a separate
    // check and not a step the copy needs.
    app->copyEarlierSettings();
    EXPECT_EQ(folders.temp.readFile(settings("Defaults.xml")), "earlier defaults");
    EXPECT_EQ(folders.temp.readFile(settings("Presets/a.preset")), "preset");
    EXPECT_FALSE(folders.temp.exists(settings("Empty"))) << "empty folders are removed after the copy";
}

// Both versions have a Defaults.xml here. The file already in this version's folder must keep its
// content when the copy runs.
TEST_F(SequencerStartupTest, settingsOfThisVersionAreNeverReplaced) {
    makeEarlier("Marrick Live 1_64", "Defaults.xml", "earlier defaults");
    folders.temp.writeFile(settings("Defaults.xml"), "current defaults");
    app->copyEarlierSettings();
    EXPECT_EQ(folders.temp.readFile(settings("Defaults.xml")), "current defaults");
}

TEST_F(SequencerStartupTest, linkedSiblingFoldersAreNotTaken) {
    folders.temp.makeFolder("elsewhere");
    folders.temp.writeFile("elsewhere/Defaults.xml", "somebody else's");
    // The link bears the name of a version 1 folder, which would otherwise be chosen, so the
    // refusal can rest only on its being a link. symlink answers 0 on success, and without the
    // link the test would prove nothing.
    ASSERT_EQ(symlink(folders.temp.nativeOf("elsewhere").c_str(),
                      folders.temp.nativeOf(std::string(kVendor) + "/Marrick Live 1_64").c_str()),
              0);
    FNPath found(FPath::kFolder);
    EXPECT_FALSE(app->locatePreviousSettingsFolder(found));
    app->copyEarlierSettings();
    EXPECT_FALSE(folders.temp.exists(settings("Defaults.xml")));
}

// The two switches are turned off in turn, so each condition is seen to follow its own switch.
// notepad and keyEditInspector must be defined in all three cases, whatever the switches say.
TEST_F(SequencerStartupTest, skinConditionsFollowTheEditionSwitches) {
    const struct {
        const char* label;
        float keyboard;
        float pageview;
        bool keyboardDefined;
        bool pageviewDefined;
    } cases[] = {
        {"both on", 1.0f, 1.0f, true, true},
        {"keyboard off", 0.0f, 1.0f, false, true},
        {"page view off", 1.0f, 0.0f, true, false},
    };
    for (const auto& c : cases) {
        // Rows of the previous case must not remain in the static table when the next ones are
        // loaded.
        EditionStore::clear();
        const EditionRow rows[] = {{"VIRTUAL_KEYBOARD_STUDIO_DEVICE", c.keyboard},
                                   {"SCORE_PAGEVIEW", c.pageview}};
        EditionStore::loadEditionTable(rows, 2);
        // A new wizard per case starts without the conditions the previous case defined; otherwise
        // a condition that should now be missing could still be found. It is destroyed at the end
        // of the loop body.
        UIWizard::setInstance(new UIWizard);
        app->defineSkinConditions();
        UIWizard* wizard = UIWizard::instance();
        EXPECT_TRUE(wizard->isConditionDefined("notepad")) << c.label;
        EXPECT_TRUE(wizard->isConditionDefined("keyEditInspector")) << c.label;
        EXPECT_EQ(wizard->isConditionDefined("virtualKeyboard"), c.keyboardDefined) << c.label;
        EXPECT_EQ(wizard->isConditionDefined("pageview"), c.pageviewDefined) << c.label;
        UIWizard::destroyInstance();
    }
}

// A blocked start answers false but has loaded the edition table once by then. The help menu
// stands for what would come later and must still be null.
TEST_F(SequencerStartupTest, blockedStartLoadsOnlyTheEditionTable) {
    app->setStartBlocked(true);
    EXPECT_FALSE(app->startup());
    EXPECT_EQ(app->editionLoads, 1);
    EXPECT_EQ(app->getHelpUrlMenu(), nullptr) << "nothing after the edition table";
}

// The application's schemes: the default scheme (the look of every view without one of its own)
// is also the main scheme, which the tool palettes and the editors' windows are built in.
TEST_F(SequencerStartupTest, theDefaultSchemeIsInstalledAsTheApplicationsMainScheme) {
    ScopedDefaultScheme made; // the application keeps a default scheme it finds
    // Cleared first, so that finding the default scheme here afterwards proves that createSchemes
    // installed it. It is cleared again at the end because the scoped scheme goes away with the
    // test.
    UScheme::setApplicationScheme(nullptr);
    EXPECT_TRUE(app->createSchemes());
    EXPECT_EQ(UScheme::getApplicationScheme(), &made.get());
    EXPECT_NE(UScheme::getDialogScheme(), nullptr);
    UScheme::setApplicationScheme(nullptr);
}

// The start-up switches the macros off, also when it is blocked.
TEST_F(SequencerStartupTest, theStartSwitchesTheMacrosOff) {
    GCommandManager* commands = GCommandManager::instance();
    // The command manager is shared by the whole process, so its flags are saved here and written
    // back at the end. The macros are then switched on, so that finding them off must be the work
    // of the start.
    const int32 flags = commands->flags;
    commands->setMacrosEnabled(true);
    app->setStartBlocked(true);
    EXPECT_FALSE(app->startup());
    EXPECT_FALSE(commands->areMacrosEnabled());
    commands->flags = flags;
}

// The start-up procedure registers the frame's standard table before the application's own;
// while the manager is locked (the live application's start-up) it registers nothing.
TEST(SequencerStartup, theStartupProcedureRegistersTheStandardTableUnlessLocked) {
    // Exactly one procedure may carry this name at this level; a second one would run the
    // registration twice.
    EXPECT_EQ(countProcedures(true, PSequencerApplication::kCommandsProcedureName,
                              PSequencerApplication::kCommandsProcedureLevel),
              1);
    int32 rows = 0;
    GApplication::getCommandTable(rows);
    struct Case {
        bool locked;
        int32 categories;
        bool saveNewVersion;
    };
    const Case cases[] = {{false, 3, true}, {true, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locked ? "locked" : "unlocked");
        // A manager of its own per case, so commands registered in one run, or in the shared
        // manager, cannot influence the count of the other.
        GCommandManager manager;
        manager.setLocked(c.locked);
        PSequencerApplication::registerStartupCommands(&manager);
        EXPECT_EQ(manager.categories.count(), c.categories);
        GCommand* command = manager.findCommand("File", "Save New Version");
        EXPECT_EQ(command != nullptr, c.saveNewVersion);
        if (command) {
            // The key must lead back to the very object found by name, so pointers are compared.
            // The key code is S with Control and Alternate together.
            EXPECT_EQ(commandForKey(manager, UKeyCode(u'S', 0, UKeyCode::kControl | UKeyCode::kAlternate)),
                      command);
        }
    }
}

// The tool registrations bind the drag and select functions and offer the tools' key commands,
// which a locked manager refuses.
TEST(SequencerStartup, theToolRegistrationsBindTheDragAndSelectFunctions) {
    struct Case {
        bool locked;
        bool commands;
    };
    // The same registration runs against an unlocked and a locked manager. The names must be found
    // in the first and missing in the second.
    for (const Case& c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.locked ? "locked" : "unlocked");
        GCommandManager manager;
        manager.setLocked(c.locked);
        PSequencerApplication::registerToolSettings(&manager);
        for (const char8* name : {"Next Tool", "Previous Tool", "Select Tool", "Range Tool", "Size Tool",
                                  "Draw Tool", "Curve Tool", "Popup Tools", "Tool 1", "Tool 10"})
            EXPECT_EQ(manager.findCommand("Tool", name) != nullptr, c.commands) << name;
        // The numbered commands end at 10, so this lookup is null in both runs.
        EXPECT_EQ(manager.findCommand("Tool", "Tool 11"), nullptr);
    }
    EXPECT_TRUE(GEditModifierPool::isPreferencePageEnabled());
    struct Binding {
        const char8* group;
        const char8* function;
        int32 mask;
    };
    // Expected modifier masks by group and function. They live in the shared modifier pool and not
    // in the manager, so they are looked up once, after both runs.
    const Binding bindings[] = {
        {"Drag & Drop", "Copy", 2},
        {"Drag & Drop", "Shared Copy", 3},
        {"Drag & Drop", "Constraint Direction", 4},
        {"Select Tool", "Split Event", 2},
        {"Select Tool", "Slip Event", 6},
        {"Select Tool", "Edit Velocity", 5},
        {"Range Tool", "Exclude Row", 4},
        {"Range Tool", "Select Full Vertical", 5},
        {"Size Objects", "Disable Snapping", 4},
        {"Size Objects", "Repeat Event", 2},
        {"Size Objects", "Common Position", 0},
        {"Size Objects", "Time Stretch", 0},
    };
    for (const Binding& b : bindings) {
        SCOPED_TRACE(std::string(b.group) + "/" + b.function);
        GEditModifiers* group = GEditModifierPool::instance()->getModifiers(b.group);
        // The group is used on the next line, so a missing one has to end the test here.
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->getModifier(b.function), b.mask);
    }
    GEditModifiers* size = GEditModifierPool::instance()->getModifiers("Size Objects");
    ASSERT_NE(size, nullptr);
    // Two of the four functions have mask 0, which means unbound. The count shows that they are
    // registered all the same and can be listed on the preference page.
    EXPECT_EQ(size->countModifiers(), 4) << "the unbound functions are on the page as well";
}

TEST_F(SequencerStartupTest, startWithoutSkinIsBlocked) {
    // No skin pack exists for the test program: the start ends with the alert and blocks.
    UAlertController::setAnswer(1);
    // The alert counter is static and runs on across tests, so the check is for one more than
    // before and not for a fixed number.
    const int32 alerts = UAlertController::countAlerts();
    EXPECT_FALSE(app->startGuiResources());
    EXPECT_TRUE(app->isStartBlocked());
    EXPECT_EQ(UAlertController::countAlerts(), alerts + 1);
    EXPECT_EQ(utf8(UAlertController::getLastText()), "Could not load GUI Resources!\n");
}

TEST_F(SequencerStartupTest, startFindsTheSkinPacksOfTheProgramFolderFirst) {
    // The program folder is the one the build staged the program's skin beside.
    StandardFoldersAt program(stagedProgramFolder());
    UAlertController::setAnswer(1);
    app->startGuiResources();
    FSkinManager* manager = FSkinManager::instance();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->countPacks(), 1);
    // The staged file's native path is converted to the framework's own path form first, because
    // the paths the manager lists are in that form.
    String expected = FNFileSystem::fromNativePath(stagedSkinFile().c_str());
    String listed;
    manager->getPack(0)->getPath()->getFullPath(listed);
    EXPECT_EQ(utf8(listed), utf8(expected));
    String defaultSkin;
    manager->getDefaultSkinPath().getFullPath(defaultSkin);
    EXPECT_EQ(utf8(defaultSkin), utf8(expected));
}

TEST_F(SequencerStartupTest, theStartLeavesSkinScriptingOffEvenWithAScriptEngineAtHand) {
    // Skin scripts could perform any command: the program never switches scripting on, so an
    // installed engine is never even made.
    static int32 enginesAsked = 0;
    // The lambda below captures nothing, so it can reach the counter only because it is static.
    // Being static, the counter keeps its value when the test is repeated in one process and is
    // therefore reset.
    enginesAsked = 0;
    const FUID engineId(0x7A1C22D3, 0x4B5E6F70, 0x8192A3B4, 0xC5D6E7F8);
    ASSERT_TRUE(FComponentRegistry::instance().registerCompiledIn(
        IScriptEngine::kComponentCategory, u"Counting Engine", 1,
        [](FObject*, FComponentDescription*) -> FUnknown* {
            // Counts the request and delivers no engine. The global script context alone could not
            // show whether an engine had been asked for, since it would be null either way if the
            // creation failed.
            ++enginesAsked;
            return nullptr;
        },
        &engineId));
    StandardFoldersAt program(stagedProgramFolder());
    UAlertController::setAnswer(1);
    EXPECT_TRUE(app->startGuiResources());
    EXPECT_EQ(UIScriptContext::getGlobal(), nullptr);
    EXPECT_EQ(enginesAsked, 0);
    // The registry outlives the test, so the counting entry is taken out again and later tests do
    // not meet it.
    FComponentRegistry::instance().removeComponent(engineId);
}

// Fixture for the configured start-up action. The action is stored in the shared default pool, so
// it is removed there before the base fixture takes the application down.
class StartupActionTest : public SequencerStartupTest {
protected:
    void TearDown() override {
        if (FDefaultPool* pool = FDefaultPool::instance()) pool->removeDefaults("GApplication");
        SequencerStartupTest::TearDown();
    }
    // Stores the action and runs it as the start would. The records are emptied first, so the
    // expectations cover this run alone.
    void run(int32 action) {
        app->calls.clear();
        app->dialogRuns = 0;
        FDefaultPool::instance()->setInt("GApplication", "Startup Action", action);
        app->runStartupAction();
    }
};

TEST_F(StartupActionTest, eachActionOpensWhatItNames) {
    FNPath recent(u"\\tmp\\show\\show.rlpr", FPath::kFile);
    app->addRecentDocument(&recent);
    // Converted with the same helpers the later path comparison uses, so the expected call text
    // has the path in the notation of the record.
    const std::string recentText = utf8(pathText(recent));
    const struct {
        int32 action;
        std::vector<std::string> calls;
        int32 dialogRuns;
    } cases[] = {
        {0, {}, 0},
        {1, {"openDocument " + recentText + " 0"}, 0},
        {2, {"openDocument template"}, 0},
        {3, {"openDocument null 0"}, 0},
        {4, {"newDocument 0"}, 0},
        {5, {}, 1},
        {7, {}, 1},
    };
    for (const auto& c : cases) {
        run(c.action);
        // An action of 7 is still read back as 7 although the dialog is shown for it: the fallback
        // to 5 happens in the choice and does not alter the stored value.
        EXPECT_EQ(app->getStartupAction(), c.action) << "the stored action is read first";
        EXPECT_EQ(app->calls, c.calls) << c.action;
        EXPECT_EQ(app->dialogRuns, c.dialogRuns) << c.action;
    }
}

// The counterpart to the action with a recent entry: with an empty list there is no path to open,
// and no document call may be recorded.
TEST_F(StartupActionTest, lastProjectWithoutRecentEntryOpensNothing) {
    run(PSequencerApplication::kOpenLastProject);
    EXPECT_TRUE(app->calls.empty());
}

TEST_F(StartupActionTest, controlHeldShowsTheOpenOptions) {
    // The held key is simulated through the test platform. The configured action does nothing by
    // itself, so the one dialog run must come from Control. The key is let go before the checks,
    // so that a failing check cannot leave it held.
    folders.platform.heldModifiers = UController::kControl;
    run(PSequencerApplication::kDoNothing);
    folders.platform.heldModifiers = 0;
    EXPECT_EQ(app->dialogRuns, 1);
    EXPECT_TRUE(app->calls.empty());
}

TEST_F(StartupActionTest, openDocumentsLeaveTheActionUndone) {
    auto* document = new GDocument;
    app->addDocument(document);
    // Gives up the reference from new. The application's own reference keeps the document alive
    // until removeDocument, which still needs the pointer.
    document->release();
    run(PSequencerApplication::kShowOpenDialog);
    EXPECT_TRUE(app->calls.empty());
    app->removeDocument(document);
}

TEST_F(SequencerStartupTest, openOptionsHandOnTheirChoice) {
    // Stands in for the user's choice in the dialog. The message is created here and no pointer to
    // it is kept, so releasing it is left to the receiver. Type 0 must arrive as a new document.
    app->dialogAnswer = [] {
        auto* message = new FMessage("StartupAction");
        message->setInt("Type", 0);
        return message;
    };
    app->showOpenOptions();
    EXPECT_EQ(app->dialogRuns, 1);
    EXPECT_EQ(app->calls, std::vector<std::string>{"newDocument 0"});
}

TEST_F(SequencerStartupTest, openOptionsWithoutChoiceQuitTheStandaloneApplication) {
    FMessenger* messenger = FMessenger::instance();
    ASSERT_NE(messenger, nullptr);
    UController* controller = app->getController();
    // An older Quit could satisfy the check below, so pending messages are dropped first. They are
    // dropped again at the end, so the Quit posted here is not delivered during a later test.
    messenger->cancelMessages(controller);
    app->showOpenOptions();
    EXPECT_TRUE(messenger->isMessagePending(controller, "Quit"));
    messenger->cancelMessages(controller);
}

TEST_F(SequencerStartupTest, openOptionsDoNotRunTwiceAtOnce) {
    // The answer is produced while the dialog is still running, so the call inside it is a nested
    // one and must be refused: the count stays at 1. The cast gives the lambda the return type
    // FMessage* and not std::nullptr_t.
    app->dialogAnswer = [this] {
        app->showOpenOptions();
        return static_cast<FMessage*>(nullptr);
    };
    app->showOpenOptions();
    EXPECT_EQ(app->dialogRuns, 1);
    if (FMessenger* messenger = FMessenger::instance()) messenger->cancelMessages(app->getController());
    // The guard is lifted when the dialog returns.
    app->dialogAnswer = nullptr;
    // The counter is not reset in between, so 2 means that this second call did run the dialog.
    app->showOpenOptions();
    EXPECT_EQ(app->dialogRuns, 2);
    if (FMessenger* messenger = FMessenger::instance()) messenger->cancelMessages(app->getController());
}

// Fixture for the dialog itself. The dialog receives the address of result and leaves its message
// there; the test then owns that reference. TearDown releases one that remains, for instance after
// a failed assertion ended the test early.
class OpenDocumentOptionsTest : public SequencerStartupTest {
protected:
    SharedPtr<POpenDocumentOptions> makeDialog() {
        return SharedPtr<POpenDocumentOptions>::adopt(new POpenDocumentOptions(app.get(), &result));
    }
    void TearDown() override {
        if (result) result->release();
        SequencerStartupTest::TearDown();
    }
    FMessage* result = nullptr;
};

TEST_F(OpenDocumentOptionsTest, emptyRecentListMakesNewProjectTheDefault) {
    auto dialog = makeDialog();
    EXPECT_TRUE(dialog->isTypeOf("POpenDocumentOptions"));
    EXPECT_TRUE(dialog->isTypeOf("UModalDialog"));
    EXPECT_EQ(utf8(POpenDocumentOptions::makeTitle(String(u"Marrick Live"))),
              "Marrick Live Open Document Options");
    EXPECT_EQ(dialog->countEntries(), 0);
    EXPECT_FALSE(dialog->isOpenSelectionEnabled());
    EXPECT_EQ(dialog->getDefaultButtonTag(), POpenDocumentOptions::kNewProjectTag);
    EXPECT_EQ(String(dialog->getLastButtonTitle()).compare(ConstString(u"Quit")), 0);
}

TEST_F(OpenDocumentOptionsTest, sameNamesShowFullPaths) {
    // Same file name in different folders. The names alone could not tell the entries apart, so
    // the list switches to full paths, and backslashes given here come back as the platform's
    // slashes.
    FNPath a(u"\\tmp\\a\\Show.rlpr", FPath::kFile);
    FNPath b(u"\\tmp\\b\\Show.rlpr", FPath::kFile);
    app->addRecentDocument(&a);
    app->addRecentDocument(&b);
    auto dialog = makeDialog();
    ASSERT_EQ(dialog->countEntries(), 2);
    EXPECT_TRUE(dialog->showsFullPaths());
    EXPECT_EQ(utf8(dialog->getEntryText(0)), "/tmp/b/Show.rlpr")
        << "the most recent first, as the platform writes it";
    EXPECT_EQ(utf8(dialog->getEntryText(1)), "/tmp/a/Show.rlpr");
    EXPECT_TRUE(dialog->isOpenSelectionEnabled());
    EXPECT_EQ(dialog->getDefaultButtonTag(), POpenDocumentOptions::kOpenSelectionTag);
    // Margin 6, button height 20, row height 16 and button width 110 give a minimum width of 110 +
    // 18 + 120 = 248. The maximum height is 18 + 16 * 3 + 20 = 86, one row more than the two
    // entries, and is returned as computed even though it lies below the minimum of 150.
    const auto limits = dialog->getSizeLimits(6, 20, 16, 110);
    EXPECT_EQ(limits.maxWidth, 800);
    EXPECT_EQ(limits.minWidth, 110 + 18 + 120);
    EXPECT_EQ(limits.minHeight, 150);
    EXPECT_EQ(limits.maxHeight, 18 + 16 * 3 + 20);
}

TEST_F(OpenDocumentOptionsTest, distinctNamesShowNames) {
    const FNPath show(u"\\tmp\\a\\Show.rlpr", FPath::kFile);
    const FNPath gig(u"\\tmp\\b\\Gig.rlpr", FPath::kFile);
    app->addRecentDocument(&show);
    app->addRecentDocument(&gig);
    auto dialog = makeDialog();
    EXPECT_FALSE(dialog->showsFullPaths());
    EXPECT_EQ(utf8(dialog->getEntryText(0)), "Gig.rlpr");
    // Names need less room than full paths, so the maximum width is 500 here against 800 there.
    EXPECT_EQ(dialog->getSizeLimits(6, 20, 16, 110).maxWidth, 500);
}

// The first argument is the scheme's width, the others are title widths. The widest title plus 20
// counts when it exceeds the scheme's: 50 + 20 = 70 stays below 80, while 70 + 20 = 90 replaces
// 60.
TEST_F(OpenDocumentOptionsTest, buttonWidthFitsTheLongestTitle) {
    EXPECT_EQ(POpenDocumentOptions::buttonWidth(80, 50, 40, 30), 80);
    EXPECT_EQ(POpenDocumentOptions::buttonWidth(60, 50, 70, 30), 90);
}

// Type and Path together carry the choice: 1 with a path opens that document, 1 without one asks
// for another, 0 starts a new project. Open Selection with nothing selected leaves the same
// message as New Project. Quit is handled but leaves none, and an unknown tag is not handled.
TEST_F(OpenDocumentOptionsTest, buttonsLeaveTheirMessage) {
    FNPath recent(u"\\tmp\\a\\Show.rlpr", FPath::kFile);
    app->addRecentDocument(&recent);
    const struct {
        const char* label;
        int32 selection;
        int32 tag;
        bool handled;
        bool message;
        int64 type;
        bool path;
    } cases[] = {
        {"open selection", 0, POpenDocumentOptions::kOpenSelectionTag, true, true, 1, true},
        {"open selection without selection", -1, POpenDocumentOptions::kOpenSelectionTag, true, true, 0,
         false},
        {"new project", 0, POpenDocumentOptions::kNewProjectTag, true, true, 0, false},
        {"open other", 0, POpenDocumentOptions::kOpenOtherTag, true, true, 1, false},
        {"quit", 0, POpenDocumentOptions::kQuitTag, true, false, 0, false},
        {"other tag", 0, 7, false, false, 0, false},
    };
    for (const auto& c : cases) {
        auto dialog = makeDialog();
        dialog->selectEntry(c.selection);
        EXPECT_EQ(dialog->onButton(c.tag), c.handled) << c.label;
        ASSERT_EQ(result != nullptr, c.message) << c.label;
        // Without a message there is nothing more to look at, and the lines below would
        // dereference null.
        if (!result) continue;
        EXPECT_TRUE(result->isMessage("StartupAction")) << c.label;
        EXPECT_EQ(result->getInt("Type"), c.type) << c.label;
        FNPath* path = castToFNPath(result->getObject("Path"));
        EXPECT_EQ(path != nullptr, c.path) << c.label;
        if (path) {
            EXPECT_EQ(utf8(pathText(*path)), utf8(pathText(recent))) << c.label;
        }
        // Released and set to null for the next case, whose first check on result expects null
        // when its button leaves no message.
        result->release();
        result = nullptr;
    }
}

// The dialog's views laid out from its scheme: margin b, button height c, list rows, button width.
class OpenDocumentOptionsViews : public OpenDocumentOptionsTest {
protected:
    static constexpr int32 b = 6;
    static constexpr int32 c = 26;
    static constexpr int32 row = 15;
    // Wider than any title + 20: the buttons' width w.
    static constexpr int32 w = 150;
    // The metrics must be in the scheme before a dialog is made, because the expected frames are
    // computed from them. They are set after the base fixture has built the application.
    void SetUp() override {
        OpenDocumentOptionsTest::SetUp();
        UScheme& metrics = scheme.get();
        metrics.setMetric(UScheme::kMargin, b);
        metrics.setMetric(UScheme::kButtonHeight, c);
        metrics.setMetric(UScheme::getMetricIndex("listrowheight"), row);
        metrics.setMetric(UScheme::kButtonWidth, w);
    }
    void TearDown() override {
        // The help is a static instance. If it stayed, dialogs of later tests would get a help
        // button too.
        UOnlineHelp::destroyInstance();
        OpenDocumentOptionsTest::TearDown();
    }
    void addRecent(std::initializer_list<const char16*> paths) {
        for (const char16* text : paths) {
            FNPath path(text, FPath::kFile);
            app->addRecentDocument(&path);
        }
    }
    // A view that was not found gives a default rectangle, so the comparison fails with a message
    // and the test does not crash on a null pointer.
    static FRect frameOf(const UView* view) { return view ? view->getFrameRect().rect : FRect(); }
    ScopedDefaultScheme scheme;
};

TEST_F(OpenDocumentOptionsViews, theListAndTheButtonsStandAtTheirPlaces) {
    addRecent({u"\\tmp\\a\\Show.rlpr", u"\\tmp\\b\\Gig.rlpr"});
    auto dialog = makeDialog();
    // Laid out in 400 x 200; two entries need less height, so the size limits hold the dialog at
    // its minimum height, and what follows the bottom edge moves up with it.
    const int32 height = dialog->getClientHeight();
    EXPECT_EQ(height, 150);
    EXPECT_EQ(dialog->getClientWidth(), 400);
    UStringList* list = dialog->getRecentList();
    ASSERT_NE(list, nullptr);
    // (b, b, 400 - w - 2b, 200 - 2b - c), shortened by the list to whole rows.
    const FRect listFrame = frameOf(list);
    EXPECT_EQ(listFrame.left, b);
    EXPECT_EQ(listFrame.top, b);
    EXPECT_EQ(listFrame.right, 400 - w - 2 * b);
    // With a height of 150 the limit is 150 - 12 - 26 = 112. Cutting to whole rows takes off less
    // than one row of 15, so the bottom lies above 97 and at most at 112.
    EXPECT_LE(listFrame.bottom, height - 2 * b - c);
    EXPECT_GT(listFrame.bottom, height - 2 * b - c - row);
    EXPECT_EQ(list->getAttach(), uint32(UView::kAttachAll));
    ASSERT_EQ(list->getRowCount(), 2);
    EXPECT_EQ(utf8(list->getString(0)), "Gig.rlpr");
    EXPECT_EQ(utf8(list->getString(1)), "Show.rlpr");

    // The rectangle (b, b, w, c) moved to (400 - w - b, b), then down by b + c per button.
    const int32 left = 400 - w - b;
    const struct {
        int32 tag;
        const char* title;
        int32 top;
        uint32 attach;
    } buttons[] = {
        {POpenDocumentOptions::kOpenSelectionTag, "Open Selection", b,
         UView::kAttachTop | UView::kAttachRight},
        {POpenDocumentOptions::kOpenOtherTag, "Open Other...", 2 * b + c,
         UView::kAttachTop | UView::kAttachRight},
        {POpenDocumentOptions::kNewProjectTag, "New Project", 3 * b + 2 * c,
         UView::kAttachTop | UView::kAttachRight},
        {POpenDocumentOptions::kQuitTag, "Quit", height - c - b, UView::kAttachRight | UView::kAttachBottom},
    };
    for (const auto& button : buttons) {
        SCOPED_TRACE(button.title);
        UControl* made = UModalDialog::findControlByTag(dialog.get(), button.tag);
        ASSERT_NE(made, nullptr);
        // The type is checked by name before the static_cast below, which does no check of its
        // own.
        ASSERT_TRUE(made->isTypeOf("UTextControl"));
        EXPECT_EQ(utf8(static_cast<UTextControl*>(made)->getTitle()), button.title);
        // The original rectangle runs from b to w and from b to c, so a button is one margin
        // smaller than the metrics: 144 wide and 20 high, with its right edge at 388.
        EXPECT_EQ(frameOf(made), FRect(left, button.top, left + w - b, button.top + c - b));
        EXPECT_EQ(made->getAttach(), button.attach);
    }
    EXPECT_EQ(dialog->getDefaultButton(), UModalDialog::findControlByTag(dialog.get(), 1));
    EXPECT_TRUE(UModalDialog::findControlByTag(dialog.get(), 1)->isEnabled());
}

TEST_F(OpenDocumentOptionsViews, theButtonsAreAsWideAsTheWidestTitle) {
    // Too narrow for the titles, so the title widths decide and not the scheme.
    scheme.get().setMetric(UScheme::kButtonWidth, 10);
    auto dialog = makeDialog();
    UControl* open = UModalDialog::findControlByTag(dialog.get(), POpenDocumentOptions::kOpenSelectionTag);
    ASSERT_NE(open, nullptr);
    UScheme* dialogScheme = UScheme::getDialogScheme();
    // The titles have to be measured in the font the dialog uses: the dialog scheme's when there
    // is one, otherwise the default scheme's.
    const UFont& font = (dialogScheme ? dialogScheme : &scheme.get())->getFont(UScheme::kLabelFont);
    int32 widest = 0;
    for (const char16* title : {u"Open Selection", u"Open Other...", u"New Project"})
        widest = std::max(widest, font.getStringWidth(title));
    ASSERT_GT(widest, 0);
    const int32 wide = widest + POpenDocumentOptions::kButtonPadding;
    // If the widest title were 90 and the padding 20, wide would be 110: the button runs from 284
    // to 388 and the list ends at 278. The right edge does not depend on the width, so wider
    // buttons take their room from the list.
    EXPECT_EQ(frameOf(open), FRect(400 - wide - b, b, 400 - 2 * b, c));
    EXPECT_EQ(frameOf(dialog->getRecentList()).right, 400 - wide - 2 * b);
}

TEST_F(OpenDocumentOptionsViews, sizeLimitsFollowTheEntries) {
    const struct {
        const char* label;
        std::initializer_list<const char16*> recent;
        int32 maxWidth;
    } cases[] = {
        {"none", {}, 500},
        {"two names", {u"\\tmp\\a\\Show.rlpr", u"\\tmp\\b\\Gig.rlpr"}, 500},
        {"two Shows", {u"\\tmp\\a\\Show.rlpr", u"\\tmp\\b\\Show.rlpr"}, 800},
    };
    // Named c2 because c is the button height of the fixture, which the expected bottom still
    // needs inside the loop.
    for (const auto& c2 : cases) {
        SCOPED_TRACE(c2.label);
        // The recent list belongs to the application and keeps its entries between cases. Left
        // over, they would add rows to the expected height and could make names collide.
        if (GRecentDocumentPaths* recent = GApplication::getRecentDocuments()) recent->removeAll();
        addRecent(c2.recent);
        auto dialog = makeDialog();
        URect limits;
        dialog->getSizeLimits(limits);
        // The rectangle holds limits and not a place: left and top are the minimum width and
        // height, right and bottom the maximum. The minimum width is 150 + 18 + 120 = 288; the
        // maximum height is 59 without entries and 89 with two.
        EXPECT_EQ(limits.rect.left, w + 3 * b + 120);
        EXPECT_EQ(limits.rect.top, 150);
        EXPECT_EQ(limits.rect.right, c2.maxWidth);
        EXPECT_EQ(limits.rect.bottom, 3 * b + row * (static_cast<int32>(c2.recent.size()) + 1) + c);
    }
}

// The default button depends on whether the list has entries and not on the selection. Return with
// entries but no selection therefore still presses Open Selection, which leaves type 0 without a
// path.
TEST_F(OpenDocumentOptionsViews, returnPressesTheDefaultButton) {
    const struct {
        const char* label;
        std::initializer_list<const char16*> recent;
        int32 selection;
        int32 defaultTag;
        int64 type;
        bool path;
    } cases[] = {
        {"empty list: New Project", {}, -1, POpenDocumentOptions::kNewProjectTag, 0, false},
        {"a selected entry: Open Selection",
         {u"\\tmp\\a\\Show.rlpr"},
         0,
         POpenDocumentOptions::kOpenSelectionTag,
         1,
         true},
        {"no selection: Open Selection",
         {u"\\tmp\\a\\Show.rlpr"},
         -1,
         POpenDocumentOptions::kOpenSelectionTag,
         0,
         false},
    };
    for (const auto& c2 : cases) {
        SCOPED_TRACE(c2.label);
        if (GRecentDocumentPaths* recent = GApplication::getRecentDocuments()) recent->removeAll();
        addRecent(c2.recent);
        auto dialog = makeDialog();
        UControl* open =
            UModalDialog::findControlByTag(dialog.get(), POpenDocumentOptions::kOpenSelectionTag);
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->isEnabled(), c2.recent.size() > 0);
        EXPECT_EQ(dialog->getDefaultButton(), UModalDialog::findControlByTag(dialog.get(), c2.defaultTag));
        // Building the dialog with an empty list disables Open Selection. That change of state
        // must not leave a message, and checking before the key press separates the two.
        EXPECT_EQ(result, nullptr) << "disabling a button is no press";
        dialog->getRecentList()->setSelection(c2.selection);
        // The Return key without a character or modifiers. The dialog has to report the key as
        // handled and leave the default button's message in result.
        EXPECT_TRUE(dialog->onKeyDown(UKeyCode(0, UKeyCode::kReturn, 0)));
        ASSERT_NE(result, nullptr);
        EXPECT_TRUE(result->isMessage("StartupAction"));
        EXPECT_EQ(result->getInt("Type"), c2.type);
        EXPECT_EQ(result->getObject("Path") != nullptr, c2.path);
        result->release();
        result = nullptr;
    }
}

TEST_F(OpenDocumentOptionsViews, aHelpButtonOnlyOnceTheHelpExists) {
    // The order matters: once loaded, the help stays until TearDown, so the case without it has to
    // come first.
    for (bool help : {false, true}) {
        SCOPED_TRACE(help ? "with help" : "without help");
        if (help) UOnlineHelp::loadHelpMap(FNPath(u"/nowhere/Help", FPath::kFolder));
        // The load has to produce an instance even from this folder, since the button depends on
        // the instance alone.
        ASSERT_EQ(UOnlineHelp::instance() != nullptr, help);
        auto dialog = makeDialog();
        const UView* found = nullptr;
        // The button is found by its type while walking the direct sub views, because no tag is
        // known for it here.
        for (UView* sub = dialog->getFirstSubView(); sub; sub = dialog->getNextSubView(sub))
            if (sub->isTypeOf("UHelpButton")) found = sub;
        ASSERT_EQ(found != nullptr, help);
        if (!found) continue;
        EXPECT_EQ(
            static_cast<const UHelpButton*>(found)->getHelpLocator().compare(ConstString(u"open options")),
            0);
        // The button sits in the lower left corner, one margin from both edges, across from Quit
        // at the lower right.
        EXPECT_EQ(frameOf(found).left, b);
        EXPECT_EQ(frameOf(found).bottom, dialog->getClientHeight() - b);
    }
}

} // namespace
