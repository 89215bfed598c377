// The user's side of the window manager's workspaces: the Workspaces menus, the workspace number
// in the Window menu's title and the layout and workspace key commands (see uwindowmanager.h).
// Everything here waits for the manager to be switched on.
#include "sequencer/ui/window/application/uwindowmanager.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/translatedliteral.h"
#include "sequencer/base/values/frect.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/umenubar.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/views/ubaseview.h"
#include "sequencer/ui/window/application/gapplication.h"
#include "sequencer/ui/window/application/unewlayoutdialog.h"
#include "sequencer/ui/window/application/uwindowlayout.h"
#include "sequencer/ui/window/application/uwindowmanagercontroller.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/core/idialogs.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/urect.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

TRANSLATED(kWorkspacesMenuTitle, "Workspaces");
TRANSLATED(kLockWorkspaceText, "Lock Active Workspace");
TRANSLATED(kUnlockWorkspaceText, "Unlock Active Workspace");
TRANSLATED(kNewWorkspaceText, "New Workspace");
TRANSLATED(kOrganizeWorkspacesText, "Organize...");
TRANSLATED(kMoreWorkspacesText, "More...");
// The number fills %d and the workspace's name is appended, so the second workspace "Mix" shows as
// "(2) - Mix", or "(2.) - Mix" when it is locked.
TRANSLATED(kWorkspaceItemFormat, "(%d) - ");
TRANSLATED(kLockedWorkspaceItemFormat, "(%d.) - ");
TRANSLATED(kWindowMenuText, "Window");
TRANSLATED(kWindowTitleFormat, " (%d)");
TRANSLATED(kLockedWindowTitleFormat, " (%d.)");
TRANSLATED(kActivateWorkspaceTitle, "Activate Workspace:");

constexpr uint8 kAlt = UKeyCode::kAlternate;
constexpr uint8 kCtrl = UKeyCode::kControl;

// The workspace key commands; "Workspace 1" to "Workspace 9" on Alt + Pad1 to Pad9.
const GCommandRow kWorkspaceCommandRows[] = {
    {UWindowManager::kWorkspacesCategory, UWindowManager::kNewCommand, 0, UKeyCode::kPad0, kCtrl, nullptr,
     nullptr},
    {UWindowManager::kWorkspacesCategory, UWindowManager::kLockCommand, 0, UKeyCode::kPad0, kAlt, nullptr,
     nullptr},
    {UWindowManager::kWorkspacesCategory, UWindowManager::kOrganizeCommand, 'W', 0, 0, nullptr, nullptr},
    {UWindowManager::kWorkspacesCategory, "Workspace 1", 0, UKeyCode::kPad0 + 1, kAlt, nullptr, nullptr},
    {UWindowManager::kWorkspacesCategory, "Workspace 2", 0, UKeyCode::kPad0 + 2, kAlt, nullptr, nullptr},
    {UWindowManager::kWorkspacesCategory, "Workspace 3", 0, UKeyCode::kPad0 + 3, kAlt, nullptr, nullptr},
    {UWindowManager::kWorkspacesCategory, "Workspace 4", 0, UKeyCode::kPad0 + 4, kAlt, nullptr, nullptr},
    {UWindowManager::kWorkspacesCategory, "Workspace 5", 0, UKeyCode::kPad0 + 5, kAlt, nullptr, nullptr},
    {UWindowManager::kWorkspacesCategory, "Workspace 6", 0, UKeyCode::kPad0 + 6, kAlt, nullptr, nullptr},
    {UWindowManager::kWorkspacesCategory, "Workspace 7", 0, UKeyCode::kPad0 + 7, kAlt, nullptr, nullptr},
    {UWindowManager::kWorkspacesCategory, "Workspace 8", 0, UKeyCode::kPad0 + 8, kAlt, nullptr, nullptr},
    {UWindowManager::kWorkspacesCategory, "Workspace 9", 0, UKeyCode::kPad0 + 9, kAlt, nullptr, nullptr},
    {UWindowManager::kWorkspacesCategory, UWindowManager::kWorkspaceXCommand, 0, UKeyCode::kPad0,
     kAlt | kCtrl, nullptr, nullptr},
};

bool startsWith(const ConstString& text, const char8* prefix) {
    // Null text matches nothing. The comparison is case-sensitive and says nothing about what
    // follows the prefix; numberFrom settles whether a number is there.
    const char8* chars = text.text8();
    return chars && std::strncmp(chars, prefix, std::strlen(prefix)) == 0;
}

// The number a command name carries from the position on ("Layout 3" from 7 gives 3); 0 when
// there is none.
int32 numberFrom(const ConstString& name, size_t from) {
    const char8* chars = name.text8();
    // The length check keeps the offset inside the text: "Workspace" has 9 characters, so reading
    // from 10 gives 0. Text that doesn't start with a number, such as the "X" of "Workspace X",
    // also gives 0, which callers take as no number.
    if (!chars || std::strlen(chars) <= from) return 0;
    return std::atoi(chars + from);
}

void setWindowsMenuTitle(UMenuBar* bar, const String& title) {
    UMenu* menu = bar ? bar->getWindowsMenu() : nullptr;
    // The title is set only when it differs, so repeated refreshes leave an unchanged menu alone.
    // A missing bar or Window menu is skipped.
    if (menu && menu->getTitle().compare(title) != 0) menu->setTitle(title);
}

} // namespace

void UWindowManager::registerKeyCommands() {
    GCommandManager::instance()->registerCommands(kWorkspaceCommandRows,
                                                  static_cast<int32>(std::size(kWorkspaceCommandRows)));
}

// ---- Menus

UMenu* UWindowManager::createWorkspacesMenu() {
    auto* menu = new UMenu(String(FTranslatedString::get(kWorkspacesMenuTitle)));
    // Filled directly, whether or not a document is open; the next updateMenus while switched on
    // empties and disables the menu if there is none.
    fillWorkspacesMenu(*menu);
    workspacesMenus.push_back(menu);
    return menu;
}

void UWindowManager::removeWorkspacesMenu(UMenu* menu) {
    // Must run before the menu is deleted, since updateMenus goes through these bare pointers. A
    // menu that isn't in the list changes nothing.
    workspacesMenus.erase(std::remove(workspacesMenus.begin(), workspacesMenus.end(), menu),
                          workspacesMenus.end());
}

// Appends the items without clearing the menu, so a refill has to remove the old ones first, as
// updateMenus does. Each item targets the manager and carries a tag, which handleMessage turns
// back into an operation.
void UWindowManager::fillWorkspacesMenu(UMenu& menu) {
    // Bound items perform their key command and show its key; only a GApplication binds.
    GApplication* application = GApplication::instance();
    auto bind = [application](UMenuItem* item, const char8* name) {
        if (application && item) application->bindMenuItem(item, kWorkspacesCategory, name);
    };
    const bool locked = activeWorkspace && activeWorkspace->isLocked();
    UMenuItem* lock = menu.addItem(
        String(FTranslatedString::get(locked ? kUnlockWorkspaceText : kLockWorkspaceText)), kLockTag, this);
    bind(lock, kLockCommand);
    // The item stays disabled because handleMessage answers the can-select query with "keep
    // state".
    if (lock && !activeWorkspace) lock->setEnabled(false);
    bind(menu.addItem(String(FTranslatedString::get(kNewWorkspaceText)), kNewWorkspaceTag, this),
         kNewCommand);
    bind(menu.addItem(String(FTranslatedString::get(kOrganizeWorkspacesText)), kOrganizeTag, this),
         kOrganizeCommand);
    menu.addItem(String(UMenuItem::kSeparatorTitle), 0, this);
    // With 12 workspaces the menu lists the first 9 and ends with "More...".
    const int32 shown = std::min(countWorkspaces(), kMaxMenuWorkspaces);
    for (int32 n = 1; n <= shown; ++n) {
        UWindowLayout* workspace = workspaces[static_cast<size_t>(n - 1)];
        String title = formatNumbered(
            FTranslatedString::get(workspace->isLocked() ? kLockedWorkspaceItemFormat : kWorkspaceItemFormat),
            n);
        title.append(workspace->getName());
        // The tag encodes the position: n = 1 gives 1026, which is kFirstWorkspaceTag, and
        // handleMessage subtracts that again to get index 0.
        UMenuItem* item = menu.addItem(title, kNewWorkspaceTag + n, this);
        if (item && workspace == activeWorkspace) item->setChecked(true);
        // The item must be bound to the key that really activates this workspace. With layout IDs
        // in use, the second workspace with ID 4 belongs to "Workspace 4"; otherwise it belongs to
        // "Workspace 2". An ID outside 1 to 9, such as the default -1, has no key command, so the
        // item stays unbound and works through its tag alone.
        const int32 k = hasOption(kUseLayoutIDs) ? workspace->getID() : n;
        if (k >= 1 && k <= kMaxMenuWorkspaces) {
            // Room enough: k has one digit here, so the longest name is 11 characters plus the
            // terminator.
            char8 command[16];
            std::snprintf(command, sizeof command, "Workspace %d", static_cast<int>(k));
            bind(item, command);
        }
    }
    // "More..." shares the organizer's tag, so choosing it opens the window that manages the
    // complete list.
    if (countWorkspaces() > kMaxMenuWorkspaces)
        menu.addItem(String(FTranslatedString::get(kMoreWorkspacesText)), kOrganizeTag, this);
}

String UWindowManager::getWindowMenuTitle() const {
    String title(FTranslatedString::get(kWindowMenuText));
    // The number is the position counted from 1, even when layout IDs are in use. An active
    // workspace at index 1 gives "Window (2)", or "Window (2.)" when locked. Without an open
    // document the plain title remains.
    if (activeWorkspace && isDocumentOpen())
        title.append(
            formatNumbered(FTranslatedString::get(activeWorkspace->isLocked() ? kLockedWindowTitleFormat
                                                                              : kWindowTitleFormat),
                           getActiveWorkspaceIndex() + 1));
    return title;
}

void UWindowManager::updateMenus() {
    if (!isEnabled()) return;
    for (UMenu* menu : workspacesMenus) {
        // Menus are rebuilt from scratch, so names, check marks, lock texts and key bindings
        // follow the current lists. Without a document they are left empty and disabled.
        menu->removeAllItems();
        if (isDocumentOpen()) {
            menu->setEnabled(true);
            fillWorkspacesMenu(*menu);
        } else {
            menu->setEnabled(false);
        }
    }
    const String title = getWindowMenuTitle();
    UController* application = UController::instance();
    // An application-wide menu bar is the one place to retitle. Where there is none, the bar of
    // each desktop window is retitled instead.
    if (UMenuBar* bar = application ? application->getMenuBar() : nullptr) {
        setWindowsMenuTitle(bar, title);
    } else if (UDesktop* desktop = UDesktop::instance()) {
        for (int32 i = 0; i < desktop->getWindowCount(); ++i)
            if (UWindow* window = desktop->getWindowAt(i)) setWindowsMenuTitle(window->getMenuBar(), title);
    }
    notifyChanged(1);
}

// ---- Commands

int32 UWindowManager::handleMessage(FMessage* message) {
    // Returns 1 once a command or menu choice was taken, even if it changed nothing, and 0 for
    // messages that are not the manager's. -1 stands for switched off, a missing action, a
    // cancelled number entry or a menu choice without an open document.
    if (!isEnabled()) return -1;
    if (!message) return 0;
    if (message->isMessage(GAction::kInterpretMessage)) {
        if (!isDocumentOpen()) return 0;
        auto* action = dynamic_cast<GAction*>(message->getObject(GAction::kActionAttribute));
        if (!action) return -1;
        const ConstString category = action->getCategory();
        const ConstString name = action->getName();
        if (category.compare(ConstString(kLayoutCategory)) == 0) {
            if (name.compare(ConstString(kNewCommand)) == 0) {
                newLayout(true);
            } else if (name.compare(ConstString(kRecaptureCommand)) == 0) {
                recaptureLayout();
            } else if (name.compare(ConstString(kOrganizeCommand)) == 0) {
                openOrganizer();
            } else if (startsWith(name, "Layout")) {
                // The number starts after "Layout ", at offset 7. "Layout 3" restores index 2, or
                // the layout whose ID is 3 when layout IDs are in use.
                const int32 number = numberFrom(name, 7);
                if (number > 0)
                    restoreLayout(hasOption(kUseLayoutIDs) ? indexOfID(number, false) : number - 1);
            }
            // Any name in this category counts as handled, including one that matches no branch.
            return 1;
        }
        if (category.compare(ConstString(kWorkspacesCategory)) == 0) {
            int32 number = 0;
            if (name.compare(ConstString(kNewCommand)) == 0) {
                newWorkspace(true);
            } else if (name.compare(ConstString(kLockCommand)) == 0) {
                toggleWorkspaceLock(getActiveWorkspaceIndex());
            } else if (name.compare(ConstString(kOrganizeCommand)) == 0) {
                openOrganizer();
            } else if (name.compare(ConstString(kWorkspaceXCommand)) == 0) {
                // The number passed to the dialog starts at 1. If the entry fails or there are no
                // dialogs, the method leaves before anything is activated.
                number = 1;
                IDialogs* dialogs = IDialogs::instance();
                if (!dialogs || !dialogs->numberInput(number, FTranslatedString::get(kActivateWorkspaceTitle),
                                                      IDialogs::kZeroIsNoNumber, IDialogs::kFirstTimeout,
                                                      IDialogs::kKeyTimeout))
                    return -1;
            } else if (startsWith(name, "Workspace")) {
                number = numberFrom(name, 10);
            }
            // New, Lock and Organize leave the number at 0 and so skip this step. "Workspace 3"
            // activates index 2, or the workspace with ID 3 when layout IDs are in use.
            if (number > 0)
                activateWorkspace(hasOption(kUseLayoutIDs) ? indexOfID(number, true) : number - 1);
            return 1;
        }
        return 0;
    }
    // The items of the Workspaces menus keep the state their fill gave them (a refresh of the
    // menu would otherwise disable every item that targets the manager).
    if (message->isMessage(UMenuItem::kCanSelectMessage)) return UMenuItem::kCanSelectKeepState;
    if (message->isMessage(UMenuItem::kSelectMessage)) {
        if (!isDocumentOpen()) return -1;
        // Menu tags always carry positions, whatever the layout ID option says, unlike the numbers
        // in key commands. The single tags lie outside the ranges 4 to 1003 and 1026 to 2025, so
        // the order of these tests doesn't matter. Tag 1028 activates workspace index 2.
        const int64 tag = message->getInt(UMenuItem::kTagAttribute);
        if (tag == kNewLayoutTag)
            newLayout(true);
        else if (tag == kNewWorkspaceTag)
            newWorkspace(true);
        else if (tag == kRecaptureTag)
            recaptureLayout();
        else if (tag == kOrganizeLayoutsTag || tag == kOrganizeTag)
            openOrganizer();
        else if (tag == kLockTag)
            toggleWorkspaceLock(getActiveWorkspaceIndex());
        else if (tag >= kFirstLayoutTag && tag <= kLastLayoutTag)
            restoreLayout(static_cast<int32>(tag - kFirstLayoutTag));
        else if (tag >= kFirstWorkspaceTag && tag <= kLastWorkspaceTag)
            activateWorkspace(static_cast<int32>(tag - kFirstWorkspaceTag));
        return 1;
    }
    return 0;
}

void UWindowManager::openOrganizer() {
    UDesktop* desktop = UDesktop::instance();
    if (!desktop) return;
    // One organizer at a time: an existing one is recognised by its controller's class name and
    // raised, so this string has to match that class.
    if (UWindow* open = desktop->findWindowByControllerClass("UWindowManagerController")) {
        open->bringToFront();
        return;
    }
    UIWizard* skin = UIWizard::instance();
    if (!skin) return;
    auto* controller = new UWindowManagerController;
    // A skin without the template shows no organizer.
    UView* view = skin->createViewFromTemplate(kOrganizerTemplate, controller->getController());
    if (!view) {
        // No view took the controller over, so the reference made above is dropped here.
        controller->release();
        return;
    }
    UBaseView* content = nullptr;
    // A template that already yields a UBaseView becomes the window's content as it is, and keeps
    // a controller it brought along.
    if (view->isTypeOf("UBaseView")) {
        content = static_cast<UBaseView*>(view);
        if (!content->getController()) content->setController(controller->getController());
    } else {
        // Any other view is wrapped in a base view of its own size. The size is taken before
        // setSize moves the view to the origin: a frame from (40, 30) to (440, 330) becomes (0, 0)
        // to (400, 300).
        const FRect& frame = view->getFrameRect().rect;
        const URect size(FRect(0, 0, frame.getWidth(), frame.getHeight()));
        content = new UBaseView(size, UWindow::kPanelStyle, u"");
        content->setController(controller->getController());
        view->setSize(size, false);
        view->setAttach(UView::kAttachAll);
        // A view the wrapper did not accept still belongs to this method and is released; the
        // window then opens with empty content.
        if (!content->addSubView(view)) view->release();
    }
    // The window takes over the content's reference, the content holds the controller.
    UWindow* window = UWindow::openView(content, UBaseView::kFloatingWindow);
    if (window) {
        desktop->addChildWindow(window);
        desktop->activateFocusOf(window);
    } else {
        // Without a window nobody took the content over, so it is released here.
        content->release();
    }
    // Drops the reference from creation on both paths; an open organizer keeps its controller
    // through the content.
    controller->release();
}

// ---- The layout dialog

namespace {
// Process-wide and not tied to a manager instance, so a replacement stays in place until
// setLayoutDialog is called again, even if the manager is destroyed and remade.
UWindowManager::LayoutDialog layoutDialogHook = nullptr;
} // namespace

void UWindowManager::setLayoutDialog(LayoutDialog dialog) {
    layoutDialogHook = dialog;
}

bool UWindowManager::runLayoutDialog(UWindowLayout& layout, const char16* title) {
    // The replacement gets the same layout and title as the real dialog and its answer is returned
    // unchanged, so callers can't tell the two apart.
    return layoutDialogHook ? layoutDialogHook(layout, title) : UNewLayoutDialog::runOn(layout, title);
}
