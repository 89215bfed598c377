// The live application's menu bar: File, Edit and Project, and the Help menu of the family.

#include "sequencer/app/application/pmarrickliveapplication.h"

#include "sequencer/app/application/plivecommandtable.h"
#include "sequencer/audio/projectfilterregistry.h"
#include "sequencer/base/strings/fstandardtexts.h"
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
#include "sequencer/win/menuitemnames.h"

#include <algorithm>

namespace {

// The menu builders below look these titles up through FTranslatedString::get when a menu is made,
// so a finished menu keeps the text it was built with.
TRANSLATED(kFileTitle, "File");
TRANSLATED(kEditTitle, "Edit");
TRANSLATED(kProjectTitle, "Project");
TRANSLATED(kHelpTitle, "Help");
TRANSLATED(kLanguageTitle, "Language");
TRANSLATED(kRecentProjectsTitle, "Recent Projects");
// A format with one %s, filled with the product name in createHelpMenu. A translation has to keep
// that one placeholder, since printf is given exactly one text.
TRANSLATED(kAboutText, "About %s");
// Filled with the filter's name: a filter called "AAF" gives "Export AAF File". Translations have
// to keep the single %s here too.
TRANSLATED(kExportFilterText, "Export %s File");
// The command items' titles (beside the standard texts).
TRANSLATED(kNewProjectItemTitle, "New Project...");
TRANSLATED(kOpenItemTitle, "Open...");
TRANSLATED(kSaveAsItemTitle, "Save As...");
TRANSLATED(kAudioMixdownItemTitle, "Audio Mixdown...");
TRANSLATED(kKeyCommandsItemTitle, "Key Commands...");
TRANSLATED(kPreferencesItemTitle, "Preferences...");
TRANSLATED(kSettingsItemTitle, "Settings...");
TRANSLATED(kQuitItemTitle, "Quit");
TRANSLATED(kUndoItemTitle, "Undo");
TRANSLATED(kRedoItemTitle, "Redo");
TRANSLATED(kCutItemTitle, "Cut");
TRANSLATED(kCopyItemTitle, "Copy");
TRANSLATED(kPasteItemTitle, "Paste");
TRANSLATED(kDuplicateItemTitle, "Duplicate");
TRANSLATED(kSplitAtCursorItemTitle, "Split at Cursor");
TRANSLATED(kSelectUnderCursorItemTitle, "Select Under Cursor");
TRANSLATED(kGlobalEditingItemTitle, "Global Editing (All Tracks)");
TRANSLATED(kAddAudioTracksItemTitle, "Add Audio Tracks...");
TRANSLATED(kRestoreDefaultSetupItemTitle, "Restore Default Setup");
TRANSLATED(kShowMarkerTrackItemTitle, "Show Marker Track");
TRANSLATED(kRemoveSelectedTracksItemTitle, "Remove Selected Tracks");
TRANSLATED(kDeleteUnusedAudioFilesItemTitle, "Delete Unused Audio Files");
TRANSLATED(kPluxPerformanceItemTitle, "PLUX Performance");
TRANSLATED(kNotepadItemTitle, "Notepad");

// The tables hold icon names as narrow text, while insertMenuCommand is given wide text. The
// pointer comes from the shared cache, so callers here do not free it.
const char16* wideMenuText(const char8* text) {
    return WideLiteralCache::instance()->wideString(text);
}

// One command item of a menu table; a null title is a separator.
struct CommandItem {
    // Points to the translatable string, not to its text, so the tables can be constant while the
    // wording is looked up when the item is made. With null here, addCommand reads none of the
    // other fields.
    FTranslatedString* title;
    // Category and name together say which command the item stands for. The category need not
    // match the menu: the Settings row sits in the File menu but belongs to the project category.
    const char8* category;
    const char8* name;
    // Passed on to insertMenuCommand; rows without a number of their own carry 0. createEditMenu
    // also recognises Undo and Redo by it.
    int32 tag;
    const char8* identifier; // the item's platform name, or null
    const char8* icon;       // or null
};

void addSeparator(UMenu* menu) {
    menu->insertItem(new UCommandMenuItem(String(UMenuItem::kSeparatorTitle), 0, nullptr));
}

// Turns one table row into a menu item. The result is null for a separator row, and otherwise
// whatever insertMenuCommand returned, so a caller that goes on to change the item has to check it
// first.
UMenuItem* addCommand(GApplication& app, UMenu* menu, const CommandItem& item, int32 flags = 0) {
    if (!item.title) {
        addSeparator(menu);
        return nullptr;
    }
    UMenuItem* made =
        app.insertMenuCommand(menu, item.category, item.name, FTranslatedString::get(*item.title), -1,
                              item.tag, item.icon ? wideMenuText(item.icon) : nullptr, flags);
    // The title changes with the language, so the item also gets a fixed name where the row has
    // one. Rows with a null identifier keep the name insertMenuCommand left them with.
    if (made && item.identifier) made->setName(String(item.identifier));
    return made;
}

// Row order is menu order. The File menu is split over two tables because the export items between
// them depend on the filters found at run time.
const CommandItem kFileItemsBeforeExport[] = {
    {&kNewProjectItemTitle, GCommand::kFileCategory, GCommand::kNewName, 1, MenuItemNames::kNew, nullptr},
    {&kOpenItemTitle, GCommand::kFileCategory, GCommand::kOpenName, 2, MenuItemNames::kOpen, nullptr},
    {&FStandardTexts::kClose, GCommand::kFileCategory, GCommand::kCloseName, 3, MenuItemNames::kClose,
     nullptr},
    {nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {&FStandardTexts::kSave, GCommand::kFileCategory, GCommand::kSaveName, 4, MenuItemNames::kSave, nullptr},
    {&kSaveAsItemTitle, GCommand::kFileCategory, GCommand::kSaveAsName, 5, MenuItemNames::kSaveAs, nullptr},
    {nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {&kAudioMixdownItemTitle, GCommand::kFileCategory, PMarrickLiveApplication::kCommandExportAudioMixdown, 0,
     nullptr, nullptr},
};

// The leading separator belongs to this table, so it divides the two groups whether or not an
// export filter added an item before it.
const CommandItem kFileItemsAfterExport[] = {
    {nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {&kKeyCommandsItemTitle, GCommand::kFileCategory, GCommand::kKeyCommandsName, 0, nullptr, nullptr},
    {&kPreferencesItemTitle, GCommand::kFileCategory, GCommand::kPreferencesName, 0,
     MenuItemNames::kPreferences, nullptr},
    {&kSettingsItemTitle, GCommand::kProjectCategory, PLiveCommandTable::kSettings, 0, nullptr, nullptr},
};

// Title and command name may differ: "Select Under Cursor" runs "Select All Events under Cursor".
// Rewording a title is harmless, but changing a name points the item at another command. Tags 8
// and 9 are tested in createEditMenu and have to change in both places together.
const CommandItem kEditItems[] = {
    {&kUndoItemTitle, GCommand::kEditCategory, GCommand::kUndoName, 8, MenuItemNames::kUndo, nullptr},
    {&kRedoItemTitle, GCommand::kEditCategory, GCommand::kRedoName, 9, MenuItemNames::kRedo, nullptr},
    {nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {&kCutItemTitle, GCommand::kEditCategory, GCommand::kCutName, 10, MenuItemNames::kCut, nullptr},
    {&kCopyItemTitle, GCommand::kEditCategory, GCommand::kCopyName, 11, MenuItemNames::kCopy, nullptr},
    {&kPasteItemTitle, GCommand::kEditCategory, GCommand::kPasteName, 12, MenuItemNames::kPaste, nullptr},
    {&FStandardTexts::kDelete, GCommand::kEditCategory, GCommand::kDeleteName, 13, MenuItemNames::kDelete,
     nullptr},
    {&kDuplicateItemTitle, GCommand::kEditCategory, "Duplicate", 0, nullptr, nullptr},
    {&kSplitAtCursorItemTitle, GCommand::kEditCategory, "Split at Cursor", 0, nullptr, nullptr},
    {nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {&FStandardTexts::kSelectAll, GCommand::kEditCategory, GCommand::kSelectAllName, 14,
     MenuItemNames::kSelectAll, nullptr},
    {&FStandardTexts::kSelectNone, GCommand::kEditCategory, GCommand::kSelectNoneName, 15,
     MenuItemNames::kSelectNone, nullptr},
    {&kSelectUnderCursorItemTitle, GCommand::kEditCategory, "Select All Events under Cursor", 0, nullptr,
     nullptr},
    {nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {&kGlobalEditingItemTitle, GCommand::kEditCategory, PLiveCommandTable::kGlobalEditing, 0, nullptr,
     nullptr},
};

// Here too the command name is independent of the title: "Remove Selected Tracks" stands for
// "Remove Track", and the PLUX item uses the "Devices" category. The last field names the icon,
// which addCommand widens.
const CommandItem kProjectItems[] = {
    {&kAddAudioTracksItemTitle, GCommand::kProjectCategory, PMarrickLiveApplication::kCommandAddAudioTracks,
     0, nullptr, "bmAudioIcon"},
    {&kRestoreDefaultSetupItemTitle, GCommand::kProjectCategory,
     PMarrickLiveApplication::kCommandRestoreDefaultSetup, 0, nullptr, "bmAudioIcon"},
    {&kShowMarkerTrackItemTitle, GCommand::kProjectCategory, PLiveCommandTable::kShowMarkerTrack, 0, nullptr,
     "bmMarkerIcon"},
    {&kRemoveSelectedTracksItemTitle, GCommand::kProjectCategory, "Remove Track", 0, nullptr, nullptr},
    {nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {&kDeleteUnusedAudioFilesItemTitle, GCommand::kProjectCategory,
     PLiveCommandTable::kDeleteUnusedAudioFiles, 0, nullptr, nullptr},
    {nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {&kPluxPerformanceItemTitle, "Devices", "PLUX Performance", 0, nullptr, nullptr},
    {&kNotepadItemTitle, GCommand::kProjectCategory, "Notepad", 0, nullptr, nullptr},
};

// The Edit menu's own flag.
constexpr int32 kEditMenuFlag = 0x80;

} // namespace

// Registers the live table before the frame's commands. The order matters: where both have the
// same row, the one registered first stays.
void PMarrickLiveApplication::registerCommandTable() {
    GCommandManager* commands = GCommandManager::instance();
    PLiveCommandTable::registerWith(commands);
    // The frame's commands too ("Save New Version" with Ctrl+Alt+S among them); rows the live
    // table has already change nothing.
    const bool locked = commands->isLocked();
    commands->setLocked(false);
    // The qualified call runs the frame's own version directly, without virtual dispatch.
    GApplication::registerCommands();
    // The manager's own action, which steps through the user's alternative key sets: a command
    // without a key, so that the key-command editor lists it and a user can give it one.
    commands->registerCommand(GCommand::kFileCategory, GCommandManager::kToggleAlternateKeyCommandsName);
    // Puts back the state found on entry instead of simply locking, so a caller that had already
    // unlocked the manager finds it still unlocked.
    commands->setLocked(locked);
}

// Builds the whole bar while the command manager is unlocked and then restores its former lock
// state. The four menu builders rely on this and do not touch the lock themselves, so an early
// return added in between would have to restore it too.
UMenuBar* PMarrickLiveApplication::createMenuBar() {
    GCommandManager* commands = GCommandManager::instance();
    const bool locked = commands->isLocked();
    commands->setLocked(false);
    auto* bar = new UMenuBar;
    // A braced list is evaluated from left to right, so the menus are built as File, Edit,
    // Project, and all three exist before the first is added. A null menu is skipped.
    for (UMenu* menu : {createFileMenu(), createEditMenu(), createProjectMenu()})
        if (menu) bar->addMenu(menu);
    // Help is handed over through its own setter instead of being added with the other menus.
    if (UMenu* help = createHelpMenu()) bar->setHelpMenu(help);
    commands->setLocked(locked);
    return bar;
}

// Joins fixed rows from the two tables with parts known only at run time: export filters,
// languages and recent projects. Quit is added last, after its own separator.
UMenu* PMarrickLiveApplication::createFileMenu() {
    auto* menu = new UMenu(String(FTranslatedString::get(kFileTitle)));
    // The name stays "File" in every language; only the title above is translated.
    menu->setName(String("File"));
    for (const CommandItem& item : kFileItemsBeforeExport) addCommand(*this, menu, item);
    // The project export filters of the AAF kind.
    if (ProjectFilterRegistry* filters = getProjectFilterRegistry()) {
        for (int32 i = 0; i < filters->countExportFilters(); ++i) {
            IProjectFilter* filter = filters->getExportFilter(i);
            // The match ignores case and accepts the letters anywhere in the name, so "aaf export"
            // would qualify as well. Null filters are passed over.
            if (!filter || !filter->getName().contains(ConstString("AAF"), ConstString::kCaseInsensitive))
                continue;
            String title;
            title.printf(FTranslatedString::get(kExportFilterText), filter->getName().text16());
            // The command is registered for the item under the filter's own name in the "Export"
            // category, not under the translated title, so it stays the same when the language
            // changes.
            const String name(filter->getName());
            insertMenuCommand(menu, "Export", name.text8(), title.text16(), -1, 0);
        }
    }
    for (const CommandItem& item : kFileItemsAfterExport) addCommand(*this, menu, item);

    // One item per language, at most kMaxLanguageItems; the application answers them.
    auto* languages = new UMenu(String(FTranslatedString::get(kLanguageTitle)));
    // The cap keeps the tags within kLanguageFirstTag to kLanguageFirstTag + kMaxLanguageItems -
    // 1. With more languages than that, the later ones get no item.
    const int32 count = std::min(FLocale::kLanguageCount, kMaxLanguageItems);
    // The tag carries the language index: the third language has index 2 and the tag
    // kLanguageFirstTag + 2, so subtracting the first tag gives the index back. Reordering the
    // loop must keep that relation.
    for (int32 i = 0; i < count; ++i)
        languages->addItem(String(FLocale::getLanguageName(i)), kLanguageFirstTag + i, this);
    menu->addItem(languages);

    addSeparator(menu);
    if (UMenu* recent = createRecentDocumentsMenu(FTranslatedString::get(kRecentProjectsTitle)))
        menu->addItem(recent);
    addSeparator(menu);
    // This row is a temporary that lives until the call returns. addCommand may read it but must
    // not keep a reference to it, unlike the rows of the static tables.
    addCommand(
        *this, menu,
        {&kQuitItemTitle, GCommand::kFileCategory, GCommand::kQuitName, 7, MenuItemNames::kQuit, nullptr});
    return menu;
}

UMenu* PMarrickLiveApplication::createEditMenu() {
    auto* menu = new UMenu(String(FTranslatedString::get(kEditTitle)));
    menu->setName(String("Edit"));
    // The flag is added to those the menu already has, which a plain assignment would clear.
    menu->setFlags(menu->getFlags() | kEditMenuFlag);
    // Undo and Redo start disabled. They stay entries that ask their command whether they can be
    // chosen (no static flag), so the menu's refresh enables them while the history holds a step.
    for (const CommandItem& item : kEditItems) {
        // Null for the separator rows, hence the check before the item is disabled.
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
        // Loading comes before filling, because fillMenu puts in the links that are loaded by
        // then.
        links->loadLinks(FNPath(u"urls.xml", FNPath::kProgramFolder, FPath::kFile, u"help"));
        links->fillMenu(menu);
    }
    if (UOnlineHelp* help = UOnlineHelp::instance())
        if (UMenu* documentation = help->createDocumentationMenu(nullptr, nullptr))
            menu->insertItem(documentation);
    String title;
    const String product(getName());
    title.printf(FTranslatedString::get(kAboutText), product.text16());
    // The about item, like the language items, is added with a tag and this application as its
    // target, not as a command with category and name. It therefore has no row in the tables
    // above.
    menu->addItem(title, kAboutTag, this);
    return menu;
}
