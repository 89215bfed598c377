// `UCustomMenuBar`: a menu bar drawn inside a window, over the application's `UMenuBar`: one
// `UMenuBarButton` per visible menu of the bar, left to right, with gap pixels between them. With
// bitmap buttons (style bit 0x1) a menu whose skin has the bitmap "bmMenuBar<key>Button" (key: the
// untranslated title, its "&" marks dropped) shows that bitmap alone; every other menu gets a text
// button over the bar's button bitmap (or the scheme's look without one). Active, the bar hooks
// its menu bar into its window (the window's keys and commands reach the menus); bar flag 0x8 is
// handed to the menu bar as its "no shown bar" flag, so the window draws no strip of its own.
//
// A click on a button pops its menu up below it. While a menu is open the bar gets idle calls:
// when the pointer moves onto another button, the open menu's tracking is cancelled and that
// button is asked to pop up its menu by a posted "popup" (which it posts again while a menu is
// still open), so the second popup starts only after the first one has returned. Left and Right in
// an open menu move to the neighbouring buttons in the same way.
//
// The buttons follow the bar: they are built again when the bar's menu count changes. Each
// title's mnemonic (given to the bar's menus as the buttons are built) is kept: Alt with it
// opens that menu (`openByKey`, which the menu bar's key handling asks).
//
// The menus pop up through the popup the platform installs (`setMenuPopup`); without one through
// the menu's own popup (`UMenu::popup`). Holds a reference on the menu bar and the button bitmap.
// Main thread only.
#pragma once

#include "sequencer/ui/controls/buttons/utextswitch.h"
#include "sequencer/ui/views/uview.h"

class UBitmap;
class UFont;
class UKeyCode;
class UMenu;
class UMenuBar;
class UMenuItem;

class UMenuBarButton;

class UCustomMenuBar : public UView {
public:
    CMOBJECT_CLASS(UCustomMenuBar, UView)

    enum BarFlags : int32 {
        // A font was given with setFont: text buttons take it.
        kOwnFont = 0x1,
        // Buttons are skin bitmaps named after the titles where the skin has them.
        kBitmapButtons = 0x2,
        // The menu bar is hooked into the window.
        kActive = 0x4,
        // Handed to the menu bar as its flag 0x8 (no shown bar of the window's own).
        kPassFlag8 = 0x8
    };
    // The skin bitmap of a title's button; %s is the title's translation key.
    static constexpr const char8* kButtonBitmapName = "bmMenuBar%sButton";

    // Shows menu with its top left at a screen point until a choice or a cancel; answers the
    // chosen entry (through the submenus it led to) with a reference for the caller, or null,
    // and performs nothing. step (may be null) receives -1 or 1 when Left or Right ended the
    // popup, else 0. owner is the button that opened it.
    using MenuPopup = UMenuItem* (*)(UMenu* menu, const UPoint& screen, UView* owner, int32* step);
    // Answers the popup installed before; null: the menus' own popup.
    static MenuPopup setMenuPopup(MenuPopup popup);
    static MenuPopup getMenuPopup();
    // A menu title or entry as shown: the mnemonic marks ("&") dropped, "&&" kept as one "&".
    static String shownTitle(const String& title);

    // menu null: the application's menu bar (the UI controller's). Style bit 0x1: bitmap
    // buttons. passFlag8: bar flag 0x8.
    UCustomMenuBar(const URect& frame, UMenuBar* menu, UBitmap* buttonBitmap, int32 style, int32 gap,
                   bool passFlag8);
    UCustomMenuBar(const UCustomMenuBar&) = delete;
    UCustomMenuBar& operator=(const UCustomMenuBar&) = delete;
    ~UCustomMenuBar() override;

    CmObject* clone() const override { return nullptr; }

    // While a menu is open: the pointer over another button switches to its menu.
    void onIdle(int64 tick) override;
    // Active: the window's menu bar becomes none, then the view base.
    void removed(UView* parent) override;
    // Active: the window's menu bar becomes the bar's menu, then the view base.
    void attached(UView* parent) override;
    // The buttons are built again first when the bar's menu count changed.
    bool onMouseDown(const UPoint& where) override;
    bool drawSubViews(const URect& update) override;

    // Nothing for the current menu bar; else the buttons are built anew for it.
    void setMenu(UMenuBar* menu);
    UMenuBar* getMenuBar() const { return menuBar; }
    // Every text button takes a copy.
    void setFont(const UFont& font);
    const UFont* getFont() const { return (barFlags & kOwnFont) ? &font : nullptr; }
    void setActive(bool active);
    bool isActive() const { return (barFlags & kActive) != 0; }
    // The menu whose popup runs (a reference while set); idle calls while it is not null.
    void setOpenMenu(UMenu* menu);
    UMenu* getOpenMenu() const { return shownMenu; }
    // Builds the buttons again from the menu bar's menus.
    void updateTitles();

    int32 getBarFlags() const { return barFlags; }
    bool hasTitledBitmaps() const { return (barFlags & kBitmapButtons) != 0; }
    int32 getSpacing() const { return gap; }
    UBitmap* getButtonBitmap() const { return buttonBitmap; }

    int32 countTitles() const;
    // The index-th button; null outside the list.
    UMenuBarButton* getButton(int32 index) const;
    // The button that opens menu; null for none.
    UMenuBarButton* findButton(const UMenu* menu) const;
    // The index of the button of menu; -1 for none.
    int32 indexOfMenu(const UMenu* menu) const;
    // The index of the title's mnemonic in its shown title; -1 for none.
    int32 getMnemonicIndex(int32 index) const;
    // Pops up the index-th button's menu at once, or posts it "popup" while a menu is open;
    // false outside the list.
    bool openMenu(int32 index);
    // Alt with a title's mnemonic opens that title's menu: true. False for other keys.
    bool openByKey(const UKeyCode& key);
    // The active in-window bar over menuBar in an open window opens the menu of the key.
    static bool openByKey(UMenuBar* menuBar, const UKeyCode& key);

private:
    void buildButtons();
    void rebuildWhenChanged();
    void hookMenuBar(bool on);

    UMenuBar* menuBar = nullptr;
    UMenu* shownMenu = nullptr;
    UBitmap* buttonBitmap = nullptr;
    UFont font;
    int32 barFlags = 0;
    int32 gap = 0;
    int32 takenMenuCount = -1;
};

// One title of a custom menu bar: a text switch (style 0x800501: on/off, "immediate",
// "rollover", "blend") whose title is drawn left-aligned and vertically centred, or a skin
// bitmap without title. A press pops up its menu below it (`popupMenu`); a "popup" message does
// the same, or is posted again while the bar still has a menu open. Its menu is kept alive by
// the bar's menu bar.
class UMenuBarButton : public UTextSwitch {
public:
    CMOBJECT_CLASS(UMenuBarButton, UTextSwitch)

    static constexpr uint32 kButtonStyle = kOnOff | kImmediate | kRollover | kBlend;
    static constexpr int32 kTitleAlignment = 0x1;
    // Room beside the title's text.
    static constexpr int32 kTitlePadding = 12;
    static constexpr const char8* kPopupMessage = "popup";

    UMenuBarButton(const URect& frame, UBitmap* bitmap, UMenu* item, const char16* title);
    UMenuBarButton(const UMenuBarButton& other) = default;

    CmObject* clone() const override { return new UMenuBarButton(*this); }

    // "popup": see above; 1. Every other message answers 0.
    int32 handleMessage(FMessage* message) override;
    // The text switch's press, then the popup.
    bool onMouseDown(const UPoint& where) override;
    // Withdraws the view's cursor request, then the rollover highlight.
    bool onMouseEnter(const UPoint& where) override;
    // Text width + 12 by the attach flags (left, right, else centred); nothing without a title.
    void sizeToContent(int32 marginX, int32 marginY) override;

    UMenu* getItem() const { return item; }
    // Pressed look, the bar's open menu, the menu's entries brought up to date, the popup below
    // the button, then the chosen entry performed.
    void popupMenu();

private:
    UCustomMenuBar* getBar() const;
    // One popup of the menu; the button asked to pop up next (a reference), or null.
    UMenuBarButton* popupOnce(UCustomMenuBar& bar);

    UMenu* item = nullptr; // kept by the bar's menu bar
};
