// `UMenuValue`, the integer value behind option menus and pop-up choosers: its choices are the
// entries of a `UMenu`, its text is the title of the chosen entry, and the menu is what the option
// menu pops up. The value counts its choices by leaf index (the chosen entry's position among
// all entries that are no submenu, depth first) or, in tag mode, by the chosen entry's tag.
//
// The range follows the menu only through `setMenu` and `updateRange`. Stepping skips separators
// and never wraps; a text that names no entry is ignored; a value that names no entry shows " - ".
// `makeMenu` builds the popup menu of any value: a menu value's own menu, for another value one
// entry per integer of its range. The value holds one reference on its menu; clones share it.
// Main thread only, as every value.
#pragma once

#include "sequencer/ui/imenuinterfaces.h"
#include "sequencer/ui/values/uintvalue.h"

class UMenu;
class UMenuItem;

// The menu value as other components see it.
class IMenuValue : public FUnknown {
public:
    // {5B0E9C41-7A2D-4F63-9E18-C4D27A6B3F05}
    static constexpr TUID iid = makeTUID(0x5B0E9C41, 0x7A2D4F63, 0x9E18C4D2, 0x7A6B3F05);

    virtual void setTagMode(bool on) = 0;
    virtual bool isTagMode() = 0;
    // The menu's IMenu, no reference added; null without a menu.
    virtual IMenu* getMenu() = 0;
    virtual void updateRange() = 0;
    virtual void beforePopup() = 0;

protected:
    ~IMenuValue() = default;
};

class UMenuValue : public UIntValue {
public:
    CMOBJECT_CLASS(UMenuValue, UIntValue)

    enum MenuFlags : int32 {
        kTagMode = 0x1,            // the value is the chosen entry's tag, else its leaf index
        kRefreshBeforePopup = 0x2, // the menu refreshes its entries' enabled states before popping up
        kPopupMessages = 0x4,      // the controller hears "MenuValueBeforePopup"/"MenuValueAfterPopup"
    };

    // The menu gets a reference added (null makes an empty one); the range follows it.
    explicit UMenuValue(UMenu* menu = nullptr, int32 menuFlags = 0);
    // Value, range, menu flags and the same menu with a reference added.
    UMenuValue(const UMenuValue& other);
    ~UMenuValue() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    CmObject* clone() const override { return new UMenuValue(*this); }

    // Releases the previous menu; keeps the given one with a reference added or makes an empty
    // one; marks it as showing no mnemonics; then updateRange.
    void setMenu(UMenu* menu);
    UMenu* getMenu() const { return menu; }
    void setTagMode(bool on);
    bool isTagMode() const { return (menuFlags & kTagMode) != 0; }
    int32 getMenuFlags() const { return menuFlags; }
    void setMenuFlags(int32 newFlags) { menuFlags = newFlags; }
    // Tag mode: minimum and maximum over the leaves' tags (0..0 for an empty menu), the value left
    // alone. Index mode: 0 to leaves - 1, a value below the minimum raised to it.
    void updateRange();

    // Called by the option menu before it shows the menu and after it was closed.
    virtual void beforePopup();
    virtual void afterPopup();

    // Any tag is a valid value in tag mode; else the integer rule.
    int32 limitValue(int32 value) const override;
    // To the previous (next) entry that is no separator, as an edit; nothing at the ends.
    void decrement() override;
    void increment() override;
    // The converter's text, else the chosen entry's title, " - " for none or a separator.
    void toString(String& out) override;
    // The converter first, else the first leaf whose title equals the text (case-sensitive) is
    // chosen as an edit; no match changes nothing.
    void plugSetText(const char16* text) override;

    // The chosen entry: by leaf index, or in tag mode the menu's own entry with the tag before
    // one of its submenus' (a submenu itself is never chosen); null when none.
    UMenuItem* getChosenItem() const;

    // The value itself when it is a menu value, the target of a value proxy when that is one,
    // else null.
    static UMenuValue* asMenuValue(UValue* value);
    // The popup menu of a value with a reference for the caller (null for a null value, or for a
    // menu value without a menu). Choosing an entry sends "MenuSelect" with the entry's tag to
    // target. Unless noCheck, the current choice is checked. Columns above 1 break the entries of
    // a built menu into columns of that many; columns 1 lets the native menu break them itself.
    static UMenu* makeMenu(UValue* value, FObject* target, int32 columns, bool noCheck);

    // Calls beforePopup at once and afterPopup when it ends; a null value does nothing.
    class PopupScope {
    public:
        explicit PopupScope(UMenuValue* value);
        ~PopupScope();
        PopupScope(const PopupScope&) = delete;
        PopupScope& operator=(const PopupScope&) = delete;

    private:
        UMenuValue* value;
    };

protected:
    // Sets the value of the leaf at index as an edit: its tag in tag mode, the index otherwise.
    void chooseLeaf(int32 index);
    // The leaf index stepping starts from; found is false in tag mode when no entry has the tag.
    int32 chosenLeafIndex(bool& found) const;
    // Sends the popup message to the controller and follows the menu again.
    void sendPopupMessage(const char8* id);

    UMenu* menu = nullptr;
    int32 menuFlags = 0;

private:
    class MenuValuePart : public IMenuValue {
    public:
        explicit MenuValuePart(UMenuValue* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }
        void setTagMode(bool on) override { owner->setTagMode(on); }
        bool isTagMode() override { return owner->isTagMode(); }
        IMenu* getMenu() override;
        void updateRange() override { owner->updateRange(); }
        void beforePopup() override { owner->beforePopup(); }

    private:
        UMenuValue* owner;
    };

    MenuValuePart menuValuePart{this};
};
