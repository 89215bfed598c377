// `UWindowsMenu`: the menu bar's Windows menu ("Window"): commands on the current window
// (Minimize, Maximize) and, in window mode 0, on all windows (Close All, Minimize All, Restore
// All, the window browser "Windows..."), followed by one entry per listed window, which brings
// its window to the front. In window mode 1 (separate top-level windows, the program's mode) it
// lists the child windows of the window that owns the bar, in mode 0 all windows.
//
// At most kMaxListed windows have an entry; the others wait in the overflow list and take a
// place when a listed window goes. A window is always listed or waiting while it is open: when
// the place a child window would take under its parent lies beyond the overflow list, it waits
// at the list's end. Popup and overlay windows are never listed. The entry of the desktop's
// current window carries the check mark.
//
// The menu is made and owned by its `UMenuBar` (the bar holds the one reference); it reports the
// class name "UMenu". It holds no reference on the windows it lists; a window leaves it
// (`removeWindow`) before it goes. Main thread only.
#pragma once

#include "sequencer/ui/values/menus/umenu.h"

#include <vector>

class FMessage;
class UMenuBar;
class UWindow;

class UWindowsMenu : public UMenu {
public:
    // Entry tags.
    static constexpr int32 kMinimizeAllTag = -1000;
    static constexpr int32 kRestoreAllTag = -999;
    static constexpr int32 kCloseAllTag = -998;
    static constexpr int32 kBrowserTag = -997;
    static constexpr int32 kWindowTag = -996;
    static constexpr int32 kMinimizeTag = -995;
    static constexpr int32 kMaximizeTag = -994;
    // The category of the window commands and their names.
    static constexpr const char8* kCategory = "Windows";
    static constexpr const char8* kMinimizeName = "Minimize";
    static constexpr const char8* kMaximizeName = "Maximize";
    static constexpr const char8* kCloseAllName = "Close All";
    static constexpr const char8* kMinimizeAllName = "Minimize All";
    static constexpr const char8* kRestoreAllName = "Restore All";
    // The class of the window browser window.
    static constexpr const char8* kBrowserClass = "GWindowsBrowserWindow";
    // Window entries beyond this wait in the overflow list.
    static constexpr int32 kMaxListed = 10;
    // The window state bit of a bar's frame window that lists its descendants indented.
    static constexpr uint32 kIndentingRoot = 0x8;

    // Builds the fixed entries for the window mode (0 or 1); bar is the target of the entries
    // that the bar answers itself.
    UWindowsMenu(UMenuBar* bar, int32 windowMode);
    UWindowsMenu(const UWindowsMenu&) = delete;
    UWindowsMenu& operator=(const UWindowsMenu&) = delete;
    ~UWindowsMenu() override;

    int32 getWindowMode() const { return windowMode; }
    // The number of entries the menu had before any window was listed.
    int32 getFixedCount() const { return fixedCount; }

    void addWindow(UWindow* window);
    void removeWindow(UWindow* window);
    // False when the window has no entry.
    bool updateWindow(UWindow* window);
    // Checks exactly the entry of current (null: none).
    void checkCurrent(UWindow* current);

    int32 countWindowEntries() const;
    // The window of the index-th window entry, or null.
    UWindow* getWindowEntry(int32 index) const;
    // The entry whose target is the window, or null.
    UMenuItem* findWindowEntry(const UWindow* window) const;
    const std::vector<UWindow*>& getOverflow() const { return overflow; }

    // The window commands the bar receives; see UMenuBar::handleMessage.
    int32 handleCommandMessage(FMessage* message);
    // The answer of a bar without a Windows menu: 0 for a command of another category, else -1.
    static int32 answerWithoutMenu(FMessage* message);

private:
    bool isIndenting() const;
    UWindow* getRoot() const;
    String entryTitle(UWindow* window) const;
    UMenuItem* makeEntry(UWindow* window) const;
    // The windows of the window entries, then the waiting ones.
    std::vector<UWindow*> collectWindows() const;
    // Asks every listed window to close; a window that refuses keeps its entry.
    void closeAll();
    int32 interpret(const char8* name, bool execute);
    int32 canSelect(int32 tag);
    int32 select(int32 tag);

    UMenuBar* bar;
    int32 windowMode;
    int32 fixedCount = 0;
    std::vector<UWindow*> overflow;
    UMenu* workspacesMenu = nullptr; // the window manager's, held as one of the entries
};
