// `UCustomMenuBar`: a menu bar drawn inside a window, over the application's `UMenuBar`: one
// title per visible menu of the bar, left to right, with spacing pixels between them (and, when
// titled bitmaps are on, the menu's icon bitmap from the skin before its title). It shows and
// takes clicks only while switched on. A click on a title opens that menu below it through the
// menu popup the platform installs (`setMenuPopup`); without one the click is kept as the open
// request (getOpenIndex) and nothing is shown. The titles follow the bar: they are taken again
// when switched on, on updateTitles and when the bar's menu count changes.
//
// Each title's mnemonic (given to the bar's menus as the titles are taken) is underlined; Alt with
// it opens that menu (`openByKey`, which the bar's key handling asks), and while a menu is open
// Left and Right move to the neighbouring titles.
//
// Holds a reference on the menu bar. Main thread only.
#pragma once

#include "sequencer/ui/views/uview.h"

#include <vector>

class UFont;
class UKeyCode;
class UMenu;
class UMenuBar;

class UCustomMenuBar : public UView {
public:
    CMOBJECT_CLASS(UCustomMenuBar, UView)

    // Shows menu below anchor (the title's rectangle in window coordinates); true when a choice
    // was made.
    using MenuPopup = bool (*)(UMenu* menu, UView* bar, const URect& anchor);
    // Answers the popup installed before; null removes it.
    static MenuPopup setMenuPopup(MenuPopup popup);
    // A menu title or entry as shown: the mnemonic marks ("&") dropped, "&&" kept as one "&".
    static String shownTitle(const String& title);

    // menuBar may be null (no titles). Starts switched off.
    UCustomMenuBar(const URect& frame, UMenuBar* menuBar, bool titledBitmaps, int32 spacing);
    UCustomMenuBar(const UCustomMenuBar&) = delete;
    UCustomMenuBar& operator=(const UCustomMenuBar&) = delete;
    ~UCustomMenuBar() override;

    CmObject* clone() const override { return nullptr; }

    bool drawSubViews(const URect& update) override;
    bool onMouseDown(const UPoint& where) override;

    // Switching on takes the titles from the bar.
    void setActive(bool on);
    bool isActive() const { return active; }
    // The bar and every title take the font.
    void setFont(const UFont& font);
    const UFont* getFont() const { return font; }
    void updateTitles();

    UMenuBar* getMenuBar() const { return menuBar; }
    bool hasTitledBitmaps() const { return titledBitmaps; }
    int32 getSpacing() const { return spacing; }
    int32 countTitles() const;
    // Null outside the list.
    UMenu* getTitleMenu(int32 index) const;
    // The title as shown (mnemonic marks dropped); null outside the list.
    const String* getTitleText(int32 index) const;
    // The title's rectangle in client coordinates; false outside the list.
    bool getTitleRect(int32 index, URect& out) const;
    // The title under where (client coordinates); -1 for none.
    int32 findTitleAt(const UPoint& where) const;
    // Opens the title's menu (see above); false when not shown.
    bool openMenu(int32 index);
    // The title whose menu was asked to open last; -1 for none.
    int32 getOpenIndex() const { return openIndex; }
    // The index of the title's underlined character in its text; -1 for none.
    int32 getMnemonicIndex(int32 index) const;
    // Alt with a title's mnemonic opens that title's menu: true. False for other keys.
    bool openByKey(const UKeyCode& key);
    // The active in-window bar over menuBar opens the menu of the key (`openByKey`).
    static bool openByKey(UMenuBar* menuBar, const UKeyCode& key);
    // The index of the title of menu; -1 for none.
    int32 indexOfMenu(const UMenu* menu) const;
    // Marks the title as open (-1: none) while the popup runs it.
    void showOpen(int32 index);

private:
    struct Title;
    void layoutTitles();

    UMenuBar* menuBar;
    bool titledBitmaps;
    int32 spacing;
    bool active = false;
    int32 openIndex = -1;
    int32 takenMenuCount = -1;
    UFont* font = nullptr;
    std::vector<Title> titles;
};
