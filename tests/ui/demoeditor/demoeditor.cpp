// The demo editor: the program's own main function over a small document application whose one
// window shows coloured boxes in two views inside a scroll view, under a test skin that has the
// tool bar's switch bitmaps ("ToolBarSwitches"). The demo editor's window cases (x11wm) start it
// as a child process, drive it with xdotool and read what it reports, as lines on standard
// output flushed at once:
//   "skin loaded" / "skin failed <reason>"
//   "toolbar switches <left> <middle> <right>"   the bitmaps "ToolBarSwitches" names
//   "window opened" / "window failed"; "window closed" (closing it quits)
//   "view <n> <x> <y> <width> <height>"           a viewer's client area in window coordinates
//   "box <view> <id> <left> <top> <right> <bottom>" a box, at the start and after every change
//   "tools <class>..."                            the edit controller's tools in their order
//   "selection <view> <id>..."                    a viewer's selection after each change
//   "toolbar <x> <y> <width> <height>"            the tool group in window coordinates
//   "tool <class>"                                the tool after each change of the tool index
//   "option <class> <index>"                      a tool's option after it changed
//   "action <name> [No Snapping] [Common Position] [SizeSelection]"
//                                                 a tool's action as a viewer carries it out
//   "removed <view> <id>"                         a box that an undo took out
//   "ready"                                       everything above was reported
//   "menu <title>" / "menu <submenu> > <title>"  the editor's context menu, entry by entry, as
//                                                 it pops up; "menu end" after its last entry
//   "tool popup rows <n>" / "tool popup rows -"   at the end: the popup toolbox's stored rows
//                                                 for the four tools ("requiredRowsFor_4_Tools")
//   "exit"
// Environment, optional: DEMOEDITOR_SKIN=<path of a skin.xml> instead of the test skin;
// DEMOEDITOR_POPUP_TOOLBOX=off turns the "Popup Toolbox" preference off (a right click then opens
// the toolbox only with a modifier held); DEMOEDITOR_CROSSHAIR=on switches both cross-hair lines
// on in their settings ("UCrossHairCursor"), which the draw tool then shows.
// DEMOEDITOR_COMMON_POSITION=<modifier mask> binds "Common Position" of "Size Objects" (unbound
// otherwise). DEMOEDITOR_UNDO_BRANCHES=on keeps undone edits in branches of the history (the
// "Undo Branches" preference), which the edit history window then draws. DEMOEDITOR_KEEP_DEFAULTS=on reads
// the defaults pool from the settings folder at the start and writes it back at the end (the window's size
// and place are kept under its settings key there).
//
// The window is the edit controller's, with one edit unit whose two viewers of boxes share the
// four standard tools (select, size, draw, line), and the tool bar row holds the controller's tool
// group built from "ToolBarSwitches". The tools' actions ("Move", "Duplicate", "Size",
// "LineManipulation") are undoable edits: Ctrl+Z undoes and Ctrl+Shift+Z redoes them. The tool
// keys are the digits, N and P; Control held while sizing switches snapping off.
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/standard/crosshaircursor.h"
#include "sequencer/ui/tools/geditmodifiers.h"
#include "sequencer/ui/tools/window/geditcontroller.h"
#include "sequencer/ui/tools/window/gsizemanipulator.h"
#include "sequencer/ui/tools/window/gtool.h"
#include "sequencer/ui/tools/window/gtoolpopup.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/views/ucontextmenu.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/application/gapplication.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/core/windowmessages.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/applicationentry.h"
#include "sequencer/win/urect.h"
#include "sequencer/win/window/mswindow.h"
#include "tests/support/programskin.h"
#include "tests/ui/demoeditor/demoboxes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace demoeditor;

// The skin element of the tool bar's switch bitmaps and its three properties.
constexpr const char8* kToolBarSwitches = "ToolBarSwitches";
constexpr const char8* kSwitchParts[] = {"left", "middle", "right"};

void report(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// The test skin (or DEMOEDITOR_SKIN) as the program's skin.
bool loadDemoSkin() {
    const char* file = std::getenv("DEMOEDITOR_SKIN");
    const std::string native = file && *file ? file : SEQ_DEMOEDITOR_SKIN;
    std::string error;
    if (!loadProgramSkin(native.c_str(), error)) {
        report("skin failed " + error);
        return false;
    }
    report("skin loaded");
    return true;
}

void reportToolbarSwitches() {
    UIWizard* wizard = UIWizard::instance();
    UPropertyCollection* switches = wizard && wizard->getDescription()
                                        ? wizard->getDescription()->findPropertyCollection(kToolBarSwitches)
                                        : nullptr;
    std::string line = "toolbar switches";
    for (const char8* part : kSwitchParts) {
        const String* bitmap = switches ? switches->findPropertyValue(part) : nullptr;
        line += " " + (bitmap ? std::string(bitmap->text8()) : std::string("-"));
    }
    report(line);
}

bool interpretsDemoFileCommand(FMessage* message);
void reportContextMenu(FMessage* message);

// The editor's controller: closing its window quits the program.
class DemoController : public GEditController {
public:
    int32 handleMessage(FMessage* message) override {
        if (message && message->isMessage(WindowMessage::kBeforeClose)) {
            report("window closed");
            if (UController* controller = UController::instance()) controller->postQuit();
        }
        if (interpretsDemoFileCommand(message)) return 1;
        const int32 answer = GEditController::handleMessage(message);
        if (message && message->isMessage(kContextMenuMessage) && answer != kContextMenuCancel)
            reportContextMenu(message);
        return answer;
    }
    // Reports "tool <class>" whenever the tool index changes the tool.
    void notify(CmObject* sender, int32 message) override {
        GEditController::notify(sender, message);
        if (sender == static_cast<CmObject*>(getToolIndexValue()) && message == 1)
            if (GTool* tool = getCurrentTool()) report(std::string("tool ") + tool->getClassName());
        if (sender && sender->isTypeOf("GTool", true) && message == 1)
            report(std::string("option ") + sender->getClassName() + " " +
                   std::to_string(static_cast<GTool*>(sender)->getOptionIndex()));
    }
};

void reportViews(DemoUnit& unit) {
    for (int32 i = 0; i < 2; ++i) {
        const DemoBoxView* view = unit.getBoxView(i);
        UPoint origin(0, 0);
        view->clientToWindow(origin);
        report("view " + std::to_string(view->getNumber()) + " " + std::to_string(origin.x) + " " +
               std::to_string(origin.y) + " " + std::to_string(view->getClientWidth()) + " " +
               std::to_string(view->getClientHeight()));
        view->reportBoxes();
    }
    if (UView* frame = unit.getFrame())
        if (UView* content = frame->getParent())
            if (UView* row = GEditController::findToolbar(content))
                if (UView* group = row->getFirstSubView()) {
                    UPoint origin(0, 0);
                    group->clientToWindow(origin);
                    report("toolbar " + std::to_string(origin.x) + " " + std::to_string(origin.y) + " " +
                           std::to_string(group->getClientWidth()) + " " +
                           std::to_string(group->getClientHeight()));
                }
    std::vector<GTool*> tools;
    if (GEditController* controller = unit.getEditController()) controller->collectTools(tools, true);
    std::string line = "tools";
    for (GTool* tool : tools) line += std::string(" ") + tool->getClassName();
    report(line);
}

// The tool commands with keys of the demo's own: "Tool 1" ... "Tool 4" on the digits, "Next Tool"
// on N and "Previous Tool" on P.
void registerToolKeys() {
    GCommandManager* manager = GCommandManager::instance();
    if (!manager) return;
    struct ToolKey {
        const char8* command;
        const char16* key;
    };
    const ToolKey keys[] = {{"Tool 1", u"1"},
                            {"Tool 2", u"2"},
                            {"Tool 3", u"3"},
                            {"Tool 4", u"4"},
                            {GEditController::kNextTool, u"N"},
                            {GEditController::kPreviousTool, u"P"}};
    for (const ToolKey& each : keys) {
        UKeyCode key;
        key.fromString(each.key);
        manager->registerCommand(GTool::kToolCategory, each.command, nullptr, &key);
    }
}

void applyTestSettings();
void reportStoredToolPopupRows();
void loadDemoDefaults();
void saveDemoDefaults();
// Undo and redo on their usual keys, the edit history on Ctrl+H; the application carries them
// out in the action processor of the active window.
void registerEditKeys() {
    GCommandManager* manager = GCommandManager::instance();
    if (!manager) return;
    const UKeyCode undo('Z', 0, UKeyCode::kControl);
    const UKeyCode redo('Z', 0, UKeyCode::kControl | UKeyCode::kShift);
    const UKeyCode history('H', 0, UKeyCode::kControl);
    manager->registerCommand(GCommand::kEditCategory, GCommand::kUndoName, nullptr, &undo);
    manager->registerCommand(GCommand::kEditCategory, GCommand::kRedoName, nullptr, &redo);
    manager->registerCommand(GCommand::kEditCategory, GCommand::kHistoryName, nullptr, &history);
}

// The edit modifiers of sizing: Control switches snapping off; "Common Position" is bound only
// when DEMOEDITOR_COMMON_POSITION gives its mask.
void registerSizeModifiers() {
    GEditModifierPool* pool = GEditModifierPool::instance();
    if (!pool || pool->getModifiers(GSizeManipulator::kModifierGroup)) return;
    auto* group = new GEditModifiers(GSizeManipulator::kModifierGroup);
    group->setModifier(GSizeManipulator::kDisableSnapping, UKeyCode::kControl);
    const char* common = std::getenv("DEMOEDITOR_COMMON_POSITION");
    group->setModifier(GSizeManipulator::kCommonPosition,
                       common && *common ? static_cast<int32>(std::strtol(common, nullptr, 10)) : 0);
    pool->addModifiers(group);
    group->release();
}

class DemoEditorApplication : public GApplication {
public:
    DemoEditorApplication() : GApplication(1, u"Demo Editor") {}

    void started() override {
        loadDemoDefaults();
        loadDemoSkin();
        reportToolbarSwitches();
        registerToolKeys();
        applyTestSettings();
        registerEditKeys();
        registerSizeModifiers();
        auto* controller = new DemoController;
        auto* unit = new DemoUnit(&report);
        controller->addUnit(unit);
        controller->setTool(controller->getCurrentTool());
        UWindow* window = controller->createWindow(URect(FRect(100, 100, 740, 580)),
                                                   kStyleFramed | kStyleMinimizeCaption | kStyleSizable);
        // The window holds the controller from now on.
        controller->release();
        // An open window holds itself (its close releases it); one that cannot open goes at once.
        const bool opened = window->open();
        report(opened ? "window opened" : "window failed");
        if (!opened) {
            window->release();
            return;
        }
        reportViews(*unit);
        report("ready");
    }
};

// The demo's own "File" command, which the editor interprets: the context menu leaves it out
// all the same.
constexpr const char8* kDemoFileCommand = "Save";

bool environmentSays(const char* name, const char* value) {
    const char* set = std::getenv(name);
    return set && std::strcmp(set, value) == 0;
}

// The preference and the cross-hair settings the environment asks for, and the demo's "File"
// command.
void applyTestSettings() {
    if (environmentSays("DEMOEDITOR_POPUP_TOOLBOX", "off")) GEditController::setPopupToolbox(false);
    if (environmentSays("DEMOEDITOR_UNDO_BRANCHES", "on"))
        GApplication::setUndoPreference(GApplication::kUndoBranches, 1);
    if (environmentSays("DEMOEDITOR_CROSSHAIR", "on"))
        if (FDefaultPool* pool = FDefaultPool::instance()) {
            pool->setInt(CrossHairCursor::kSettingsSection, CrossHairCursor::kShowVertical, 1);
            pool->setInt(CrossHairCursor::kSettingsSection, CrossHairCursor::kShowHorizontal, 1);
        }
    if (GCommandManager* manager = GCommandManager::instance())
        manager->registerCommand(GCommand::kFileCategory, kDemoFileCommand);
}

bool interpretsDemoFileCommand(FMessage* message) {
    if (!message || !message->isMessage(GAction::kCanInterpretMessage)) return false;
    CmObject* carried = message->getObject(GAction::kActionAttribute);
    auto* action = carried && carried->isTypeOf("GAction", true) ? static_cast<GAction*>(carried) : nullptr;
    return action && action->getCategory() == GCommand::kFileCategory &&
           std::strcmp(action->getName().text8(), kDemoFileCommand) == 0;
}

void reportMenuEntries(const UMenu& menu, const std::string& prefix) {
    for (int32 i = 0; i < menu.countItems(); ++i) {
        UMenuItem* item = menu.getItem(i);
        if (!item) continue;
        const std::string title = item->isSeparator() ? "-" : item->getTitle().text8();
        if (const UMenu* sub = UMenu::subMenuOf(item); sub && sub != &menu)
            reportMenuEntries(*sub, prefix + title + " > ");
        else
            report("menu " + prefix + title);
    }
}

// The context menu as the editor left it.
void reportContextMenu(FMessage* message) {
    CmObject* carried = message->getObject(kContextMenuKey);
    if (!carried || !carried->isTypeOf("UMenu", true)) return;
    reportMenuEntries(*static_cast<UMenu*>(carried), "");
    report("menu end");
}

void reportStoredToolPopupRows() {
    FDefaultPool* pool = FDefaultPool::instance();
    FDefaults* group = pool ? pool->getDefaults(GToolPopup::kDefaultsGroup, 0, false) : nullptr;
    char key[64];
    std::snprintf(key, sizeof key, GToolPopup::kRowsKeyFormat, 4);
    int32 rows = 0;
    report(group && group->getInt(key, rows) ? "tool popup rows " + std::to_string(rows)
                                             : std::string("tool popup rows -"));
}

// With DEMOEDITOR_KEEP_DEFAULTS=on the program's defaults (the window's saved size and place
// among them) come from the settings file at the start and go back to it at the end, so that a
// second run finds what the first left.
bool keepsDefaults() {
    return environmentSays("DEMOEDITOR_KEEP_DEFAULTS", "on");
}

void loadDemoDefaults() {
    if (!keepsDefaults()) return;
    if (FDefaultPool* pool = FDefaultPool::instance()) {
        pool->load();
        pool->afterLoad();
    }
}

void saveDemoDefaults() {
    if (!keepsDefaults()) return;
    if (FDefaultPool* pool = FDefaultPool::instance()) pool->save(true);
}

} // namespace

int applicationEntry() {
    auto* application = new DemoEditorApplication;
    application->run();
    saveDemoDefaults();
    application->release();
    reportStoredToolPopupRows();
    report("exit");
    return 0;
}
