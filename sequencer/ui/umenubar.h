// `UMenuBar`: the main menu of a window: an ordered list of drop-down menus (`UMenu`) that is
// shown as the platform's menu bar while it is attached to a frame window. It routes the three
// menu events of the platform layer: a key stroke that may be a shortcut (`handleKey`), the
// choice of an entry by its command id (`handleCommand`) and the opening of a drop-down
// (`prepareMenu`). It carries the Windows menu (`addWindowsMenu`, sequencer/ui/uwindowsmenu.h),
// which lists the open windows and offers the window commands, and answers `IMenuBar` for
// plug-ins (sequencer/ui/imenuinterfaces.h).
//
// The bar is detached (no shown bar) or attached (kBarAttached): `attach` builds the shown bar
// through the platform menu and inserts every menu that is not hidden; when the shown bar
// cannot be made, `attach` answers false and the bar stays detached, so the caller knows that
// its menus are not reachable. With kBarNoNativeBar no shown bar is made on purpose (a window
// that draws the bar itself) and attaching succeeds.
//
// The bar is the parent of its menus and holds one reference on each; it holds none on the
// windows it lists. While it has a Windows menu it is a dependent of the desktop, which tells it
// when the current window changes. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/ui/imenuinterfaces.h"
#include "sequencer/ui/values/menus/umenu.h"

#include <vector>

class IPlatformMenu;
class UKeyCode;
class UWindow;
class UWindowsMenu;

class UMenuBar : public CmObject, public UMenuParent {
public:
    CMOBJECT_CLASS(UMenuBar, CmObject)

    enum Flags : int32 { kBarAttached = 0x1, kBarNoNativeBar = 0x8 };

    UMenuBar();
    // The same menus (each with a reference of the copy's own), Windows and Help menus, frame
    // window and flags, and no shown bar.
    UMenuBar(const UMenuBar& other);
    UMenuBar& operator=(const UMenuBar&) = delete;
    ~UMenuBar() override;

    CmObject* clone() const override { return new UMenuBar(*this); }
    // Answers IMenuBar; else as CmObject.
    tresult queryInterface(const TUID& iid, void** obj) override;
    // The Windows menu hears the desktop's change of the current window.
    void update(FUnknown* changed, int32 message) override;
    // The Windows menu's commands ("Interpret"/"CanInterpret" of the category "Windows",
    // "MenuCanSelect" and "MenuSelect" of its entries): 1 handled or possible, -1 not possible
    // now (also for every one of them without a Windows menu), 0 not for the bar (a command of
    // another category, with or without a Windows menu).
    int32 handleMessage(FMessage* message) override;

    // Takes over the caller's reference and becomes the menu's parent; a shown bar shows it
    // unless it is hidden. False for null or a menu already in the bar.
    bool addMenu(UMenu* menu);
    // Remembers the menu as the Help menu (its entries are never asked whether they can be
    // chosen) and adds it.
    bool setHelpMenu(UMenu* menu);
    // Takes the menu out of the shown bar; the bar's reference goes to the caller. False when the
    // menu is not in the bar.
    bool removeMenu(UMenu* menu);
    int32 countMenus() const { return static_cast<int32>(menus.size()); }
    UMenu* getMenu(int32 index) const;
    int32 indexOfMenu(const UMenuItem* menu) const;
    UMenu* getWindowsMenu() const;
    UMenu* getHelpMenu() const { return helpMenu; }
    // The first menu whose name equals name, ignoring case.
    UMenu* findMenuByName(const char8* name) const;

    // Builds the shown bar in the frame window (null: the application's frame) unless it exists;
    // false when it cannot be made (the bar stays detached). See above.
    bool attach(UWindow* frameWindow);
    // Removes the shown bar; true.
    bool detach();
    bool isAttached() const { return (flags & kBarAttached) != 0; }
    UWindow* getFrameWindow() const { return frameWindow; }
    int32 getFlags() const { return flags; }
    void setFlags(int32 value) { flags = value; }
    // The shown bar, or null while detached.
    IPlatformMenu* getNativeMenu() const override { return nativeBar; }
    // Tidies every menu that allows it (separators, empty submenus); true.
    bool tidyAll();
    // Redraws the shown bar in its frame window.
    void redraw();
    // The mnemonics of the bar's menus, chosen over the bar as over one menu.
    void assignMnemonics();
    // Shows or hides one menu in the shown bar (a menu's visibility changed); nothing while
    // detached. The bar is redrawn.
    void insertNative(UMenuItem* menu) override;
    void removeNative(UMenuItem* menu) override;
    // A menu of the shown bar changed: the bar is drawn again.
    void nativeChanged() override { redraw(); }

    // The first entry (menus in order, entries in order, submenus of entries without a key
    // searched in place) whose key equals the stroke is selected: true. Hidden and disabled
    // entries take part. With kBarNoNativeBar, the Alt key alone is swallowed (true). Else Alt
    // with a menu's mnemonic opens that menu in the bar drawn inside a window, when one shows.
    bool handleKey(const UKeyCode& key);
    // Selects the visible entry with the command id that lies in a menu of the native menu id,
    // found through the visible submenus; only while attached. The standard editing commands
    // (tags 8 to 15) are offered to the text field being edited first.
    bool handleCommand(int32 nativeMenuId, int32 commandId);
    // A drop-down is about to open: when the shown bar owns barHandle, the first menu whose shown
    // menu owns menuHandle refreshes its entries' enabled states; true. Else false.
    bool prepareMenu(void* barHandle, void* menuHandle);

    // Builds the Windows menu for the application's window mode and appends it; false when the
    // bar has one. The second form builds it for the given window mode.
    bool addWindowsMenu();
    bool addWindowsMenu(int32 windowMode);
    // Lists a window in the Windows menu (or its overflow list); nothing without one.
    void addWindowEntry(UWindow* window);
    // Forgets a window; the first window of the overflow list takes the free place.
    void removeWindowEntry(UWindow* window);
    // The window's entry shows its title again; false when the window has no entry.
    bool updateWindowEntry(UWindow* window);
    // The windows listed in the Windows menu, in menu order (the overflow list not counted).
    int32 countWindowEntries() const;
    UWindow* getWindowEntry(int32 index) const;

private:
    class BarPart : public IMenuBar {
    public:
        explicit BarPart(UMenuBar* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }
        int32 countMenus() override { return owner->countMenus(); }
        IMenu* getMenu(int32 index) override;
        IMenu* findMenu(const char8* path) override;
        tresult addMenu(IMenu* menu) override;
        tresult removeMenu(IMenu* menu) override;
        tresult update() override;

    private:
        UMenuBar* owner;
    };

    // The menu's place among the shown menus: the shown menus before it.
    int32 nativePosition(const UMenuItem* menu) const;
    void releaseNativeBar();

    std::vector<UMenu*> menus;
    UWindowsMenu* windowsMenu = nullptr;
    UMenu* helpMenu = nullptr;
    UWindow* frameWindow = nullptr;
    IPlatformMenu* nativeBar = nullptr;
    int32 flags = 0;
    // A dependent of the desktop and a command target since the Windows menu was made.
    bool listening = false;
    BarPart barPart{this};
};
