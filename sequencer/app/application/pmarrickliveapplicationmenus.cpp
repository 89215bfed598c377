// The live application's menu bar: File, Edit and Project, and the Help menu of the family.

#include "sequencer/app/application/pmarrickliveapplication.h"

#include "sequencer/app/application/plivecommandtable.h"
#include "sequencer/audio/projectfilterregistry.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/translatedliteral.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/settings/flocale.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/umenubar.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/window/application/ulinkcollection.h"
#include "sequencer/ui/window/application/uonlinehelp.h"

#include <algorithm>

namespace {

TRANSLATED(kFileTitle, "File");
TRANSLATED(kEditTitle, "Edit");
TRANSLATED(kProjectTitle, "Project");
TRANSLATED(kHelpTitle, "Help");
TRANSLATED(kLanguageTitle, "Language");
TRANSLATED(kRecentProjectsTitle, "Recent Projects");
TRANSLATED(kAboutText, "About %s");
TRANSLATED(kExportFilterText, "Export %s File");

const char16* wideMenuText(const char8* text) {
    return WideLiteralCache::instance()->wideString(text);
}

// One command item of a menu table; a null title is a separator.
struct CommandItem {
    const char8* title;
    const char8* category;
    const char8* name;
    int32 tag;
    const char8* identifier; // the item's platform name, or null
    const char8* icon;       // or null
};

void addSeparator(UMenu* menu) {
    menu->insertItem(new UCommandMenuItem(String(UMenuItem::kSeparatorTitle), 0, nullptr));
}

UMenuItem* addCommand(GApplication& app, UMenu* menu, const CommandItem& item, int32 flags = 0) {
    if (!item.title) {
        addSeparator(menu);
        return nullptr;
    }
    FTranslatedString title = {wideMenuText(item.title), nullptr};
    UMenuItem* made = app.insertMenuCommand(menu, item.category, item.name, FTranslatedString::get(title), -1,
                                            item.tag, item.icon ? wideMenuText(item.icon) : nullptr, flags);
    if (made && item.identifier) made->setName(String(item.identifier));
    return made;
}

const CommandItem kFileItemsBeforeExport[] = {
    {"New Project...", GCommand::kFileCategory, GCommand::kNewName, 1, "kNewMenuItem", nullptr},
    {"Open...", GCommand::kFileCategory, GCommand::kOpenName, 2, "kOpenMenuItem", nullptr},
    {"Close", GCommand::kFileCategory, GCommand::kCloseName, 3, "kCloseMenuItem", nullptr},
    {nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"Save", GCommand::kFileCategory, GCommand::kSaveName, 4, "kSaveMenuItem", nullptr},
    {"Save As...", GCommand::kFileCategory, GCommand::kSaveAsName, 5, "kSaveAsMenuItem", nullptr},
    {nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"Audio Mixdown...", GCommand::kFileCategory, PMarrickLiveApplication::kCommandExportAudioMixdown, 0,
     nullptr, nullptr},
};

const CommandItem kFileItemsAfterExport[] = {
    {nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"Key Commands...", GCommand::kFileCategory, GCommand::kKeyCommandsName, 0, nullptr, nullptr},
    {"Preferences...", GCommand::kFileCategory, GCommand::kPreferencesName, 0, "preferences item", nullptr},
    {"Settings...", GCommand::kProjectCategory, PLiveCommandTable::kSettings, 0, nullptr, nullptr},
};

const CommandItem kEditItems[] = {
    {"Undo", GCommand::kEditCategory, GCommand::kUndoName, 8, "kUndoMenuItem", nullptr},
    {"Redo", GCommand::kEditCategory, GCommand::kRedoName, 9, "kRedoMenuItem", nullptr},
    {nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"Cut", GCommand::kEditCategory, GCommand::kCutName, 10, "kCutMenuItem", nullptr},
    {"Copy", GCommand::kEditCategory, GCommand::kCopyName, 11, "kCopyMenuItem", nullptr},
    {"Paste", GCommand::kEditCategory, GCommand::kPasteName, 12, "kPasteMenuItem", nullptr},
    {"Delete", GCommand::kEditCategory, GCommand::kDeleteName, 13, "kDeleteMenuItem", nullptr},
    {"Duplicate", GCommand::kEditCategory, "Duplicate", 0, nullptr, nullptr},
    {"Split at Cursor", GCommand::kEditCategory, "Split at Cursor", 0, nullptr, nullptr},
    {nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"Select All", GCommand::kEditCategory, GCommand::kSelectAllName, 14, "kSelectAllMenuItem", nullptr},
    {"Select None", GCommand::kEditCategory, GCommand::kSelectNoneName, 15, "kSelectNoneMenuItem", nullptr},
    {"Select Under Cursor", GCommand::kEditCategory, "Select All Events under Cursor", 0, nullptr, nullptr},
    {nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"Global Editing (All Tracks)", GCommand::kEditCategory, PLiveCommandTable::kGlobalEditing, 0, nullptr,
     nullptr},
};

const CommandItem kProjectItems[] = {
    {"Add Audio Tracks...", GCommand::kProjectCategory, PMarrickLiveApplication::kCommandAddAudioTracks, 0,
     nullptr, "bmAudioIcon"},
    {"Restore Default Setup", GCommand::kProjectCategory,
     PMarrickLiveApplication::kCommandRestoreDefaultSetup, 0, nullptr, "bmAudioIcon"},
    {"Show Marker Track", GCommand::kProjectCategory, PLiveCommandTable::kShowMarkerTrack, 0, nullptr,
     "bmMarkerIcon"},
    {"Remove Selected Tracks", GCommand::kProjectCategory, "Remove Track", 0, nullptr, nullptr},
    {nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"Delete Unused Audio Files", GCommand::kProjectCategory, PLiveCommandTable::kDeleteUnusedAudioFiles, 0,
     nullptr, nullptr},
    {nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"PLUX Performance", "Devices", "PLUX Performance", 0, nullptr, nullptr},
    {"Notepad", GCommand::kProjectCategory, "Notepad", 0, nullptr, nullptr},
};

// The Edit menu's own flag.
constexpr int32 kEditMenuFlag = 0x80;

} // namespace

void PMarrickLiveApplication::registerCommandTable() {
    GCommandManager* commands = GCommandManager::instance();
    PLiveCommandTable::registerWith(commands);
    // The frame's commands too ("Save New Version" with Ctrl+Alt+S among them); rows the live
    // table has already change nothing.
    const bool locked = commands->isLocked();
    commands->setLocked(false);
    GApplication::registerCommands();
    // The manager's own action, which steps through the user's alternative key sets: a command
    // without a key, so that the key-command editor lists it and a user can give it one.
    commands->registerCommand(GCommand::kFileCategory, GCommandManager::kToggleAlternateKeyCommandsName);
    commands->setLocked(locked);
}

UMenuBar* PMarrickLiveApplication::createMenuBar() {
    GCommandManager* commands = GCommandManager::instance();
    const bool locked = commands->isLocked();
    commands->setLocked(false);
    auto* bar = new UMenuBar;
    for (UMenu* menu : {createFileMenu(), createEditMenu(), createProjectMenu()})
        if (menu) bar->addMenu(menu);
    if (UMenu* help = createHelpMenu()) bar->setHelpMenu(help);
    commands->setLocked(locked);
    return bar;
}

UMenu* PMarrickLiveApplication::createFileMenu() {
    auto* menu = new UMenu(String(FTranslatedString::get(kFileTitle)));
    menu->setName(String("File"));
    for (const CommandItem& item : kFileItemsBeforeExport) addCommand(*this, menu, item);
    // The project export filters of the AAF kind.
    if (ProjectFilterRegistry* filters = getProjectFilterRegistry()) {
        for (int32 i = 0; i < filters->countExportFilters(); ++i) {
            IProjectFilter* filter = filters->getExportFilter(i);
            if (!filter || !filter->getName().contains(ConstString("AAF"), ConstString::kCaseInsensitive))
                continue;
            String title;
            title.printf(FTranslatedString::get(kExportFilterText), filter->getName().text16());
            const String name(filter->getName());
            insertMenuCommand(menu, "Export", name.text8(), title.text16(), -1, 0);
        }
    }
    for (const CommandItem& item : kFileItemsAfterExport) addCommand(*this, menu, item);

    // One item per language, at most kMaxLanguageItems; the application answers them.
    auto* languages = new UMenu(String(FTranslatedString::get(kLanguageTitle)));
    const int32 count = std::min(FLocale::kLanguageCount, kMaxLanguageItems);
    for (int32 i = 0; i < count; ++i)
        languages->addItem(String(FLocale::getLanguageName(i)), kLanguageFirstTag + i, this);
    menu->addItem(languages);

    addSeparator(menu);
    if (UMenu* recent = createRecentDocumentsMenu(FTranslatedString::get(kRecentProjectsTitle)))
        menu->addItem(recent);
    addSeparator(menu);
    addCommand(*this, menu, {"Quit", GCommand::kFileCategory, GCommand::kQuitName, 7, "quit item", nullptr});
    return menu;
}

UMenu* PMarrickLiveApplication::createEditMenu() {
    auto* menu = new UMenu(String(FTranslatedString::get(kEditTitle)));
    menu->setName(String("Edit"));
    menu->setFlags(menu->getFlags() | kEditMenuFlag);
    // Undo and Redo start disabled. They stay entries that ask their command whether they can be
    // chosen (no static flag), so the menu's refresh enables them while the history holds a step.
    for (const CommandItem& item : kEditItems) {
        UMenuItem* made = addCommand(*this, menu, item);
        if (made && (item.tag == 8 || item.tag == 9)) made->setEnabled(false);
    }
    return menu;
}

UMenu* PMarrickLiveApplication::createProjectMenu() {
    auto* menu = new UMenu(String(FTranslatedString::get(kProjectTitle)));
    menu->setName(String("Project"));
    for (const CommandItem& item : kProjectItems) addCommand(*this, menu, item);
    return menu;
}

UMenu* PMarrickLiveApplication::createHelpMenu() {
    auto* menu = new UMenu(String(FTranslatedString::get(kHelpTitle)));
    menu->setName(String("Help"));
    // The links of "urls.xml" in the program folder's "help" folder (read once; a missing file
    // adds none), the "Documentation" submenu of the documentation list loaded at start-up (when
    // it has entries), then the about item.
    if (LinkCollectionMenuController* links = getHelpLinkMenu()) {
        links->loadLinks(FNPath(u"urls.xml", FNPath::kProgramFolder, FPath::kFile, u"help"));
        links->fillMenu(menu);
    }
    if (UOnlineHelp* help = UOnlineHelp::instance())
        if (UMenu* documentation = help->createDocumentationMenu(nullptr, nullptr))
            menu->insertItem(documentation);
    String title;
    const String product(getName());
    title.printf(FTranslatedString::get(kAboutText), product.text16());
    menu->addItem(title, kAboutTag, this);
    return menu;
}
