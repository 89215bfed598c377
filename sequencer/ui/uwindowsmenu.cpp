/*
 * Builds the Windows menu of a menu bar, keeps its list of open windows and carries out its window
 * commands. A block of fixed items comes first; behind it follow a separator and the window
 * entries, at most kMaxListed of them, while further windows wait in an overflow list. The menu
 * items themselves are the record of the listed windows, so lookups walk them and recognise an
 * entry by its tag and target. Commands arrive as messages, either by category and name through
 * interpret or by tag through canSelect and select, and the commands for all windows work on the
 * same list.
 */
#include "sequencer/ui/uwindowsmenu.h"

#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/translatedliteral.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/umenubar.h"
#include "sequencer/ui/window/application/uwindowmanager.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include <algorithm>

namespace {

// The texts are looked up while the menu is being built; a menu that already exists keeps the
// titles it got then.
TRANSLATED(kWindowMenuTitle, "Window");
TRANSLATED(kMinimizeText, "Minimize");
TRANSLATED(kMaximizeText, "Maximize");
TRANSLATED(kCloseAllText, "Close All");
TRANSLATED(kMinimizeAllText, "Minimize All");
TRANSLATED(kRestoreAllText, "Restore All");
TRANSLATED(kBrowserText, "Windows...");

const GCommandRow kWindowCommands[] = {
    {UWindowsMenu::kCategory, UWindowsMenu::kMinimizeName, 0, 0, 0, nullptr, nullptr},
    {UWindowsMenu::kCategory, UWindowsMenu::kMaximizeName, 0, 0, 0, nullptr, nullptr},
    {UWindowsMenu::kCategory, UWindowsMenu::kCloseAllName, 0, 0, 0, nullptr, nullptr},
    {UWindowsMenu::kCategory, UWindowsMenu::kMinimizeAllName, 0, 0, 0, nullptr, nullptr},
    {UWindowsMenu::kCategory, UWindowsMenu::kRestoreAllName, 0, 0, 0, nullptr, nullptr},
};

UCommandMenuItem* newSeparator() {
    return new UCommandMenuItem(String(UMenuItem::kSeparatorTitle), 0, nullptr, String(), 0);
}

// Both tag and target are tested because the other items may have the bar as target or none at
// all. The type test is what makes the cast in windowOf valid.
bool isWindowEntry(const UMenuItem* item) {
    return item && item->getTag() == UWindowsMenu::kWindowTag && item->getTarget() &&
           item->getTarget()->isTypeOf("UWindow");
}

UWindow* windowOf(const UMenuItem* item) {
    return isWindowEntry(item) ? static_cast<UWindow*>(item->getTarget()) : nullptr;
}

// Null counts as not minimizable, so callers can pass the current or front window without a test
// of their own.
bool isMinimizable(const UWindow* window) {
    return window && (window->getStyle() & UWindow::kMinimizeBox);
}

UWindow* currentWindow() {
    UDesktop* desktop = UDesktop::instance();
    return desktop ? desktop->getActiveWindow() : nullptr;
}

UWindow* frontWindow() {
    UDesktop* desktop = UDesktop::instance();
    return desktop ? desktop->getWindowAt(0) : nullptr;
}

// The window's parent window: none for a window without one or below the desktop.
UWindow* parentOf(const UWindow* window) {
    // The desktop ends the chain, so a loop over parentOf stops at the outermost real window and
    // the desktop never counts as a level.
    UWindow* owner = window->getOwner();
    if (!owner || owner->getWindowType() == UWindow::kDesktopType) return nullptr;
    return owner;
}

// True when window lies below ancestor (following the parent chain).
bool liesBelow(const UWindow* window, const UWindow* ancestor) {
    // The walk starts at the parent, so a window does not lie below itself; a null window lies
    // below nothing.
    for (UWindow* up = window ? parentOf(window) : nullptr; up; up = parentOf(up))
        if (up == ancestor) return true;
    return false;
}

} // namespace

UWindowsMenu::UWindowsMenu(UMenuBar* bar, int32 windowMode)
    : UMenu(String(FTranslatedString::get(kWindowMenuTitle)), 0, String()), bar(bar), windowMode(windowMode) {
    // With a command manager the entries are commands, found by category and name. Without one,
    // plain items with the bar as target take their place, and their choice is told apart by tag.
    if (GCommandManager* commands = GCommandManager::instance()) {
        commands->registerCommands(kWindowCommands, static_cast<int32>(std::size(kWindowCommands)));
        setFlags(getFlags() & ~kItemStatic);
        insertCommandItem(kCategory, kMinimizeName, FTranslatedString::get(kMinimizeText), -1, kMinimizeTag);
        insertCommandItem(kCategory, kMaximizeName, FTranslatedString::get(kMaximizeText), -1, kMaximizeTag);
        insertItem(newSeparator(), -1);
        // The commands for all windows are offered here only in window mode 0; other modes get
        // just Minimize and Maximize.
        if (windowMode == 0) {
            insertCommandItem(kCategory, kCloseAllName, FTranslatedString::get(kCloseAllText), -1,
                              kCloseAllTag);
            insertCommandItem(kCategory, kMinimizeAllName, FTranslatedString::get(kMinimizeAllText), -1,
                              kMinimizeAllTag);
            insertCommandItem(kCategory, kRestoreAllName, FTranslatedString::get(kRestoreAllText), -1,
                              kRestoreAllTag);
        }
    } else {
        setFlags(getFlags() | kItemStatic);
        addItem(String(FTranslatedString::get(kCloseAllText)), kCloseAllTag, bar);
        addItem(String(FTranslatedString::get(kMinimizeAllText)), kMinimizeAllTag, bar);
        addItem(String(FTranslatedString::get(kRestoreAllText)), kRestoreAllTag, bar);
    }
    if (windowMode == 0) {
        insertItem(newSeparator(), -1);
        // The window manager's workspaces, while they are switched on: a menu the manager keeps
        // up to date itself.
        if (UWindowManager::isEnabled())
            if (UWindowManager* manager = UWindowManager::instance()) {
                workspacesMenu = manager->createWorkspacesMenu();
                // The manager fills this submenu itself, so the flag keeps the bar's tidying away
                // from its separators and from the submenu while it is empty.
                workspacesMenu->setFlags(workspacesMenu->getFlags() | kItemStatic | kMenuNoTidy);
                insertItem(workspacesMenu, -1);
            }
        addItem(String(FTranslatedString::get(kBrowserText)), kBrowserTag, bar);
    }
    // Must stay the last step: whatever lies below this count is fixed, and whatever is added
    // later belongs to the window list. For example, mode 0 without a command manager or
    // workspaces gives three commands, a separator and the browser entry, so 5.
    fixedCount = countItems();
}

// This body runs before the base class is destroyed, so the manager forgets the submenu while the
// pointer is still good. The manager may already be gone, hence the test.
UWindowsMenu::~UWindowsMenu() {
    // The manager lists the menus it fills without owning them.
    if (workspacesMenu)
        if (UWindowManager* manager = UWindowManager::instance())
            manager->removeWorkspacesMenu(workspacesMenu);
}

// Only window mode 1 without a root lists its windows flat; then titles get no blanks and
// addWindow ignores the parents.
bool UWindowsMenu::isIndenting() const {
    return windowMode != 1 || getRoot() != nullptr;
}

UWindow* UWindowsMenu::getRoot() const {
    UWindow* frame = bar ? bar->getFrameWindow() : nullptr;
    return frame && (frame->getStateFlags() & kIndentingRoot) ? frame : nullptr;
}

String UWindowsMenu::entryTitle(UWindow* window) const {
    String title;
    if (isIndenting()) {
        // Two blanks per parent window between the window and the desktop or the root.
        const UWindow* root = getRoot();
        // A window with two parents below the desktop gets four blanks. If the outer parent is the
        // root, the walk stops there and two remain; a window directly below the root gets none.
        for (UWindow* up = parentOf(window); up && up != root; up = parentOf(up)) title.append(u"  ");
    }
    title.append(window->getName());
    return title;
}

UMenuItem* UWindowsMenu::makeEntry(UWindow* window) const {
    // Tag and target together are the marks isWindowEntry looks for, so an entry made in another
    // way would not be counted or found.
    auto* entry = new UCommandMenuItem(entryTitle(window), kWindowTag, window, String(), kItemStatic);
    // Always enabled: the window is there to be brought forward.
    entry->setEnabled(true);
    return entry;
}

int32 UWindowsMenu::countWindowEntries() const {
    int32 count = 0;
    for (int32 i = 0; i < countItems(); ++i)
        if (isWindowEntry(getItem(i))) ++count;
    return count;
}

// The index counts window entries only, skipping fixed items and separators. A negative or too
// large index runs through the list and gives null.
UWindow* UWindowsMenu::getWindowEntry(int32 index) const {
    for (int32 i = 0; i < countItems(); ++i)
        if (UWindow* window = windowOf(getItem(i)))
            if (index-- == 0) return window;
    return nullptr;
}

UMenuItem* UWindowsMenu::findWindowEntry(const UWindow* window) const {
    // Needed because windowOf gives null for fixed items: a null window would otherwise match the
    // first of them.
    if (!window) return nullptr;
    for (int32 i = 0; i < countItems(); ++i) {
        UMenuItem* item = getItem(i);
        if (windowOf(item) == window) return item;
    }
    return nullptr;
}

// Lists the window at the end or, when indenting, behind its parent's group. In a full menu either
// the new window or the last entry goes to the overflow list.
void UWindowsMenu::addWindow(UWindow* window) {
    if (!window) return;
    const int32 type = window->getWindowType();
    if (type == UWindow::kPopup || type == UWindow::kOverlay) return;
    // A window is listed once: a second report of the same window changes nothing.
    if (findWindowEntry(window) || std::find(overflow.begin(), overflow.end(), window) != overflow.end())
        return;
    if (!(getFlags() & kItemEnabled)) setEnabled(true);
    const int32 listed = countWindowEntries();
    const bool full = listed >= kMaxListed;
    // The first window brings the separator between the fixed items and the list; removeWindow
    // takes it out again with the last entry.
    if (listed == 0) insertItem(newSeparator(), -1);

    UWindow* parent = parentOf(window);
    if (!isIndenting() || !parent) {
        if (full)
            overflow.push_back(window);
        else
            insertItem(makeEntry(window), -1);
        return;
    }

    // Behind the last entry of the parent or of a window below it.
    int32 position = countItems();
    // Takes the last match, so a new child follows its older siblings and their children. With
    // parent A at 9, its child at 10 and an unrelated window at 11, the position becomes 10, then
    // 11, and the new entry goes before the unrelated one. Without a match the position stays at
    // the item count, which means appending.
    for (int32 i = 0; i < countItems(); ++i) {
        UWindow* listedWindow = windowOf(getItem(i));
        if (listedWindow && (listedWindow == parent || liesBelow(listedWindow, parent))) position = i + 1;
    }
    if (position < countItems()) {
        if (full) {
            const int32 distance = position - fixedCount;
            if (distance > kMaxListed - 1) {
                // It waits at that place in the overflow list, or at its end when the list is
                // shorter: never out of every list.
                const size_t at = std::min(static_cast<size_t>(distance), overflow.size());
                overflow.insert(overflow.begin() + static_cast<std::ptrdiff_t>(at), window);
                return;
            }
            // The last entry makes room, and goes to the front of the overflow list because it
            // stood before all windows waiting there. Taking it out leaves the position valid,
            // since that was below the old item count.
            UMenuItem* last = getItem(countItems() - 1);
            if (UWindow* pushed = windowOf(last)) {
                overflow.insert(overflow.begin(), pushed);
                removeItem(last);
            }
        }
        insertItem(makeEntry(window), position);
        return;
    }
    if (full)
        overflow.push_back(window);
    else
        insertItem(makeEntry(window), -1);
}

void UWindowsMenu::removeWindow(UWindow* window) {
    if (!window) return;
    // A waiting window has no entry, so taking it off the overflow list leaves the menu as it is.
    auto waiting = std::find(overflow.begin(), overflow.end(), window);
    if (waiting != overflow.end()) {
        overflow.erase(waiting);
        return;
    }
    UMenuItem* entry = findWindowEntry(window);
    if (!entry) return;
    removeItem(entry);
    if (!overflow.empty()) {
        UWindow* next = overflow.front();
        // The window must leave the overflow list before addWindow is called, which would
        // otherwise take it for a window already reported and do nothing.
        overflow.erase(overflow.begin());
        addWindow(next);
    }
    // The comparison with fixedCount protects the fixed items: with a command manager and a mode
    // other than 0, the last of them is itself a separator and has to stay.
    if (countWindowEntries() == 0 && countItems() > fixedCount) {
        UMenuItem* last = getItem(countItems() - 1);
        if (last->isSeparator()) removeItem(last);
    }
}

// Only the title is made anew, with the blanks for the window's present parents; the entry keeps
// its place. A window in the overflow list has no entry and gives false.
bool UWindowsMenu::updateWindow(UWindow* window) {
    UMenuItem* entry = findWindowEntry(window);
    if (!entry) return false;
    entry->setTitle(entryTitle(window));
    return true;
}

// Every entry is set, not just the new one, so the former mark goes away. Null removes all marks.
void UWindowsMenu::checkCurrent(UWindow* current) {
    for (int32 i = 0; i < countItems(); ++i) {
        UMenuItem* item = getItem(i);
        if (UWindow* window = windowOf(item)) item->setChecked(window == current);
    }
}

// Returns a copy, menu order first and then the overflow list, so callers can change window states
// without walking a list that may change under them.
std::vector<UWindow*> UWindowsMenu::collectWindows() const {
    std::vector<UWindow*> windows;
    for (int32 i = 0; i < countItems(); ++i)
        if (UWindow* window = windowOf(getItem(i))) windows.push_back(window);
    windows.insert(windows.end(), overflow.begin(), overflow.end());
    return windows;
}

// The position moves on only past items that stay: fixed items, separators and windows that refuse
// to close. If the window at 9 closes, the next one slides to 9 and is visited there. A waiting
// window is reached once a freed place at or behind the position brings it into the menu.
void UWindowsMenu::closeAll() {
    int32 position = 0;
    while (position < countItems()) {
        UMenuItem* entry = getItem(position);
        UWindow* window = windowOf(entry);
        if (!window) {
            ++position;
            continue;
        }
        // The extra reference keeps the entry alive while its window closes, so its address cannot
        // be reused by a new item and the comparison below stays meaningful.
        entry->addRef();
        const bool closed = window->requestClose();
        const bool stillListed = getItem(position) == entry;
        entry->release();
        if (!closed) {
            ++position;
            continue;
        }
        // A closed window's entry has gone with it; one whose window was not the bar's child is
        // taken out here, so that no entry points at a closed window. The same place is visited
        // again either way.
        if (stillListed) removeWindow(window);
    }
}

// With execute false nothing changes and only the answer counts: 1 for possible, -1 for not
// possible now, 0 for an unknown name. The commands for all windows answer 1 even when none is
// listed.
int32 UWindowsMenu::interpret(const char8* name, bool execute) {
    const String command(name);
    UWindow* current = currentWindow();
    if (command == kMinimizeName) {
        if (!isMinimizable(current)) return -1;
        if (execute) current->setMinimized(true);
        return 1;
    }
    if (command == kMaximizeName) {
        if (!current || !(current->getStyle() & UWindow::kSizable)) return -1;
        // The command toggles: a window that is already maximized goes back.
        if (execute) current->setMaximized(!current->isMaximized());
        return 1;
    }
    if (command == kCloseAllName) {
        if (execute) closeAll();
        return 1;
    }
    // One loop serves both commands: the flag is true for minimizing and false for restoring.
    // Windows without a minimize box are passed over.
    const bool minimize = command == kMinimizeAllName;
    if (minimize || command == kRestoreAllName) {
        if (execute)
            for (UWindow* window : collectWindows())
                if (isMinimizable(window)) window->setMinimized(minimize);
        return 1;
    }
    return 0;
}

// Answers from the window at the front of the desktop and changes nothing.
int32 UWindowsMenu::canSelect(int32 tag) {
    UWindow* front = frontWindow();
    switch (tag) {
    case kMinimizeAllTag:
    case kCloseAllTag:
        return front ? 1 : 0;
    case kBrowserTag:
        return 1;
    case kMinimizeTag:
        return isMinimizable(front) ? 1 : 0;
    case kMaximizeTag:
        return front && (front->getStyle() & UWindow::kMaximizeBox) ? 1 : 0;
    default:
        // Restoring all windows and the window entries' own tag end up here: they need some window
        // on the desktop.
        return front ? 1 : 0;
    }
}

// Carries out an entry by its tag and answers 1 in each case, even when there was no window to act
// on or the tag is unknown.
int32 UWindowsMenu::select(int32 tag) {
    switch (tag) {
    case kBrowserTag:
        // The window browser is not part of this program: an open one comes forward.
        if (UDesktop* desktop = UDesktop::instance())
            if (UWindow* browser = desktop->findWindowByControllerClass(kBrowserClass))
                browser->activate(true);
        return 1;
    case kCloseAllTag:
        closeAll();
        return 1;
    case kMinimizeTag:
        if (UWindow* current = currentWindow()) {
            // The maximized state is ended first, so the window is not asked to be minimized while
            // still maximized.
            current->setMaximized(false);
            current->setMinimized(true);
        }
        return 1;
    case kMaximizeTag:
        if (UWindow* current = currentWindow()) current->setMaximized(!current->isMaximized());
        return 1;
    case kMinimizeAllTag: {
        // Both passes use the same snapshot, so they treat the same windows in the same order;
        // each maximized state is ended before the first window is minimized.
        const std::vector<UWindow*> windows = collectWindows();
        for (UWindow* window : windows)
            if (isMinimizable(window)) window->setMaximized(false);
        for (UWindow* window : windows)
            if (isMinimizable(window)) window->setMinimized(true);
        return 1;
    }
    case kRestoreAllTag:
        for (UWindow* window : collectWindows())
            if (isMinimizable(window)) window->setMinimized(false);
        return 1;
    default:
        return 1;
    }
}

namespace {

// The category and name of the command an "Interpret" or "CanInterpret" message carries: the
// command system sends its action, a window passes the command itself on. False without one.
bool readCommand(FMessage* message, String& category, String& name) {
    // The attribute may hold an action, a command or nothing. On false both strings are left as
    // the caller passed them.
    CmObject* object = message->getObject(GAction::kActionAttribute);
    if (auto* action = dynamic_cast<GAction*>(object)) {
        category = String(action->getCategory());
        name = String(action->getName());
        return true;
    }
    if (object && object->isTypeOf("GCommand")) {
        category = static_cast<GCommand*>(object)->getCategory();
        name = static_cast<GCommand*>(object)->getName();
        return true;
    }
    return false;
}

bool isCommandMessage(FMessage* message) {
    return message->isMessage(GAction::kInterpretMessage) ||
           message->isMessage(GAction::kCanInterpretMessage);
}

} // namespace

// Stands in for the command handling when a bar has no Windows menu: a command of this menu's
// category gives -1, one of another category gives 0. A message that is no command, or carries
// none that can be read, also gives -1.
int32 UWindowsMenu::answerWithoutMenu(FMessage* message) {
    if (!isCommandMessage(message)) return -1;
    String category;
    String name;
    if (!readCommand(message, category, name)) return -1;
    // Commands of other categories belong to other targets.
    return category.compare(String(kCategory)) != 0 ? 0 : -1;
}

int32 UWindowsMenu::handleCommandMessage(FMessage* message) {
    // Only the interpret message executes; its counterpart takes the same path but just asks.
    const bool execute = message->isMessage(GAction::kInterpretMessage);
    if (isCommandMessage(message)) {
        String category;
        String name;
        if (!readCommand(message, category, name)) return -1;
        // The category is tested before the name, so a command of the same name in another
        // category is left to its own target.
        if (category.compare(String(kCategory)) != 0) return 0;
        // The name is converted first because interpret takes 8-bit text.
        name.toMultiByte();
        return interpret(name.text8(), execute);
    }
    // Messages from plain menu items carry just a tag, which is enough to pick the case. Any other
    // message gives 0, not handled.
    if (message->isMessage(UMenuItem::kCanSelectMessage))
        return canSelect(static_cast<int32>(message->getInt(UMenuItem::kTagAttribute)));
    if (message->isMessage(UMenuItem::kSelectMessage))
        return select(static_cast<int32>(message->getInt(UMenuItem::kTagAttribute)));
    return 0;
}
