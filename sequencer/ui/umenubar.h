// `UMenuBar`: the main menu of a window: an ordered list of drop-down menus (`UMenu`) that routes
// the three menu events of the platform layer: a key stroke that may be a shortcut
// (`handleKey`), the choice of an entry by its command id (`handleCommand`) and the opening of a
// drop-down (`prepareMenu`). It also keeps the entries of the open windows for its window list
// (`addWindowEntry`, `removeWindowEntry`, `updateWindowEntry`).
//
// Until native menu bars exist, `attach` only records the frame window (and marks the bar
// attached); no native bar is made. The bar holds one reference on each of its menus and none on
// the windows it lists. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

#include <vector>

class UKeyCode;
class UMenu;
class UMenuItem;
class UWindow;

class UMenuBar : public CmObject {
public:
    CMOBJECT_CLASS(UMenuBar, CmObject)

    enum Flags : int32 { kBarAttached = 0x1, kBarNoNativeBar = 0x8 };

    UMenuBar();
    // The same menus (each with a reference of the copy's own), Windows and Help menus, frame
    // window and flags; the window entries are not copied.
    UMenuBar(const UMenuBar& other);
    UMenuBar& operator=(const UMenuBar&) = delete;
    ~UMenuBar() override;

    CmObject* clone() const override { return new UMenuBar(*this); }

    // Takes over the caller's reference. False for null or a menu already in the bar.
    bool addMenu(UMenu* menu);
    // Remembers the menu as the Help menu and adds it.
    bool setHelpMenu(UMenu* menu);
    // The bar's reference goes to the caller; false when the menu is not in the bar.
    bool removeMenu(UMenu* menu);
    int32 countMenus() const { return static_cast<int32>(menus.size()); }
    UMenu* getMenu(int32 index) const;
    UMenu* getWindowsMenu() const { return windowsMenu; }
    UMenu* getHelpMenu() const { return helpMenu; }
    // The first menu whose title (without mnemonic marks) equals name, ignoring case.
    UMenu* findMenuByName(const char8* name) const;

    // Records the frame window (null: the application's frame) and marks the bar attached.
    bool attach(UWindow* frameWindow);
    bool detach();
    bool isAttached() const { return (flags & kBarAttached) != 0; }
    UWindow* getFrameWindow() const { return frameWindow; }
    int32 getFlags() const { return flags; }
    void setFlags(int32 value) { flags = value; }
    bool tidyAll();

    // The first entry (menus in order, entries in order, submenus of entries without a key
    // searched in place) whose key equals the stroke is selected: true. With kBarNoNativeBar, the
    // Alt key alone is swallowed (true).
    bool handleKey(const UKeyCode& key);
    // Selects the visible entry with the command id, found through the visible submenus; only
    // while attached and for nativeMenuId 0 (a menu choice).
    bool handleCommand(int32 nativeMenuId, int32 commandId);
    // A drop-down is about to open: the menu found by its handle refreshes its entries' enabled
    // states. False when the handle names no menu of the bar.
    bool prepareMenu(void* barHandle, void* menuHandle);

    // The window entries of the window list: one per window, in the order added.
    void addWindowEntry(UWindow* window);
    void removeWindowEntry(UWindow* window);
    // Tells the entry that its window's title changed; false when the window has no entry.
    bool updateWindowEntry(UWindow* window);
    int32 countWindowEntries() const { return static_cast<int32>(windowEntries.size()); }
    UWindow* getWindowEntry(int32 index) const;

private:
    std::vector<UMenu*> menus;
    UMenu* windowsMenu = nullptr;
    UMenu* helpMenu = nullptr;
    UWindow* frameWindow = nullptr;
    int32 flags = 0;
    std::vector<UWindow*> windowEntries;
};
