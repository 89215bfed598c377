// `UMenuTreePopupupSelector`: the menu tree selector offered through a menu-popup interface, for
// a host option menu: `popup` runs the selector for the host's menu below the host, and while it
// runs the focus can be moved (`scroll`), the focused entry asked and opened, and the popup
// closed with or without accepting; an accepted leaf becomes the host's value as an option menu
// sets it. A listener hears the outcome once. Nothing in the program creates one yet. Main
// thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class UMenu;
class UMenuItem;
class UOptionMenu;
class UPopupMenuTreeController;
class UPopupWindow;

// Told once how a menu popup ended.
class IMenuPopupListener : public FUnknown {
public:
    // {5C1D3E0B-7A2F-4B61-9E3C-2D7F41A8B690}
    static constexpr TUID iid = makeTUID(0x5C1D3E0B, 0x7A2F4B61, 0x9E3C2D7F, 0x41A8B690);
    // item: the chosen item, none when nothing was chosen.
    virtual void menuPopupEnded(UMenuItem* item, bool accepted) = 0;

protected:
    ~IMenuPopupListener() = default;
};

// A menu shown as a popup for a host. Each answers kResultOk, kResultFalse (did nothing or the
// answer no), or kInvalidArgument.
class IMenuPopupSelector : public FUnknown {
public:
    // {BF1A6910-AEBA-4F41-9691-A63B0508892A}
    static constexpr TUID iid = makeTUID(0xBF1A6910, 0xAEBA4F41, 0x9691A63B, 0x0508892A);
    // Runs the popup below the host until it ends; kResultFalse when it runs already.
    virtual tresult popup() = 0;
    // Moves the focus n rows (up for negative n); 0 is an invalid argument.
    virtual tresult scroll(int32 n) = 0;
    // kResultOk when the focused entry has sub-entries, else kResultFalse.
    virtual tresult focusHasSubItems() = 0;
    virtual tresult openFocused() = 0;
    virtual tresult close(bool accept) = 0;
    // Held with one reference; null clears it.
    virtual tresult setListener(IMenuPopupListener* listener) = 0;

protected:
    ~IMenuPopupSelector() = default;
};

// Closes a popup, accepting when an item was chosen.
class IPopupCloser : public FUnknown {
public:
    // {8E4B2C17-3D95-4A0E-B7F2-6C19D0E5A343}
    static constexpr TUID iid = makeTUID(0x8E4B2C17, 0x3D954A0E, 0xB7F26C19, 0xD0E5A343);
    virtual tresult closePopup() = 0;

protected:
    ~IPopupCloser() = default;
};

class UMenuTreePopupupSelector : public CmObject, public IMenuPopupSelector, public IPopupCloser {
public:
    CMOBJECT_CLASS(UMenuTreePopupupSelector, CmObject)

    UMenuTreePopupupSelector();
    // host and menu are referenced; monitor: the number of the monitor to open on (-1: the
    // host's).
    UMenuTreePopupupSelector(UOptionMenu* host, UMenu* menu, int32 monitor);
    UMenuTreePopupupSelector(const UMenuTreePopupupSelector&) = delete;
    UMenuTreePopupupSelector& operator=(const UMenuTreePopupupSelector&) = delete;
    ~UMenuTreePopupupSelector() override;

    CmObject* clone() const override { return nullptr; }
    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return CmObject::addRef(); }
    uint32 release() override { return CmObject::release(); }

    tresult popup() override;
    tresult scroll(int32 n) override;
    tresult focusHasSubItems() override;
    tresult openFocused() override;
    tresult close(bool accept) override;
    tresult setListener(IMenuPopupListener* listener) override;
    tresult closePopup() override;

    bool isRunning() const { return window != nullptr; }
    // The running selector's controller, or none.
    UPopupMenuTreeController* getController() const { return controller; }

private:
    // Ends once: the accepted item sets the host's value; the listener hears it and goes.
    void finish(bool accept);

    UOptionMenu* host = nullptr;
    UMenu* menu = nullptr;
    int32 monitor = -1;
    IMenuPopupListener* listener = nullptr;
    UPopupMenuTreeController* controller = nullptr;
    UPopupWindow* window = nullptr;
    bool finished = false;
};
