// `UIWizardService`: the skin system as loaded modules reach it: a component created by the
// class factory under any of the four class ids below (each creation makes a new component and
// answers its main service interface). It owns a private skin manager (`UIWizard`) that the
// module loads its skin into, from a skin path, from description text in memory or from a skin
// package in memory (a resource archive read through its archive reader, entry names checked,
// and the skin reader with its bounds), and builds views, windows, popups and dialogs from
// its templates with the module's controller object (iplugcomponent.h) wrapped in a
// `UPluginController`. While it builds, its skin manager is the current one; the previous one is
// always put back.
//
// Results are status codes: kOk, kFailed or kInvalidArgument. The windows it opened are closed
// when the component goes; a window closed before tells the component (window listener).
//
// The plug-in view operations present a built view as a plug-in editor view: the first-generation
// host view, or the current `UHostPlugView` (resizable when the template has size limits).
//
// The skin interface applies the private skin to a module's list of skin entries: every active
// entry gets the skin's bitmaps whose colour-group flags meet its type flags and the colours of
// the scheme section. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/ui/window/windows/iwindow.h"

#include <vector>

class IPlugComponentController;
class UBitmap;
class UIWizard;
class UView;
class UWindow;

// The main service interface, in slot order.
class IUIWizardService : public FUnknown {
public:
    // {4B699972-0708-41EB-9CCA-42E160F5FA2D}
    static constexpr TUID iid = makeTUID(0x4B699972, 0x070841EB, 0x9CCA42E1, 0x60F5FA2D);

    // path must be an `FNPath`.
    virtual tresult loadSkin(FUnknown* path) = 0;
    virtual tresult loadSkinFromMemory(const void* data, int32 size) = 0;
    virtual tresult loadSkinPackage(const void* data, int32 size) = 0;
    virtual tresult addDescription(const char8* text) = 0;
    // kOk when the dialog was confirmed.
    virtual tresult runDialog(const char8* templateName, IPlugComponentController* controller) = 0;
    // window (may be null) receives the window's interface, no reference added.
    virtual tresult openDocumentWindow(const char8* templateName, IPlugComponentController* controller,
                                       IWindow** window) = 0;
    virtual tresult openFloatingWindow(const char8* templateName, IPlugComponentController* controller,
                                       IWindow** window) = 0;
    // view receives the built view; the caller owns it.
    virtual tresult createView(const char8* templateName, IPlugComponentController* controller,
                               UView** view) = 0;
    // bitmap receives the skin's bitmap, no reference added.
    virtual tresult findBitmap(const char8* name, UBitmap** bitmap) = 0;
    virtual tresult createPlugView(const char8* templateName, IPlugComponentController* controller,
                                   FUnknown** out) = 0;
    virtual tresult createHostPlugView(const char8* templateName, IPlugComponentController* controller,
                                       FUnknown** out) = 0;
    virtual tresult openPopup(const char8* templateName, IPlugComponentController* controller, bool keepOpen,
                              IWindow** window) = 0;
    virtual tresult openPopupWithTime(const char8* templateName, IPlugComponentController* controller,
                                      int32 time, IWindow** window) = 0;

protected:
    ~IUIWizardService() = default;
};

// The colour interface.
class IUIWizardColors : public FUnknown {
public:
    // {2E1B7C5A-9F30-4D6B-8A41-3C5E7D9F1B24}
    static constexpr TUID iid = makeTUID(0x2E1B7C5A, 0x9F304D6B, 0x8A413C5E, 0x7D9F1B24);

    // The first "color" entry of the scheme section of that name that resolves: its ARGB value
    // and its group.
    virtual tresult findColorEntry(const char8* name, uint32* argb, int32* index) = 0;
    virtual tresult findColor(const char8* name, uint32* argb) = 0;

protected:
    ~IUIWizardColors() = default;
};

// One entry of a module's skin list.
class IUIWizardSkinEntry : public FUnknown {
public:
    // {6B0F3D21-5C8E-4A17-9E42-0D7C1A93B5E6}
    static constexpr TUID iid = makeTUID(0x6B0F3D21, 0x5C8E4A17, 0x9E420D7C, 0x1A93B5E6);

    // Only active entries take the skin.
    virtual bool isActive() = 0;
    // Met by the colour-group flags of the bitmaps the entry takes.
    virtual uint32 getTypeFlags() = 0;
    // A bitmap element of the skin by its name; the bitmap is borrowed.
    virtual void applyBitmap(const char8* name, UBitmap* bitmap) = 0;
    // A colour of the skin's scheme section by its name, as ARGB.
    virtual void applyColor(const char8* name, uint32 argb) = 0;

protected:
    ~IUIWizardSkinEntry() = default;
};

// A module's list of skin entries.
class IUIWizardSkinList : public FUnknown {
public:
    // {3D94A7C0-1E2B-4F58-B6A3-72C05E9D4F18}
    static constexpr TUID iid = makeTUID(0x3D94A7C0, 0x1E2B4F58, 0xB6A372C0, 0x5E9D4F18);

    virtual int32 countEntries() = 0;
    // Null outside the list; no reference added.
    virtual IUIWizardSkinEntry* getEntry(int32 index) = 0;

protected:
    ~IUIWizardSkinList() = default;
};

// The skin interface, in slot order.
class IUIWizardSkin : public FUnknown {
public:
    // {9A5E2C71-0B3D-4E86-A1F4-5C7D2E0B9A63}
    static constexpr TUID iid = makeTUID(0x9A5E2C71, 0x0B3D4E86, 0xA1F45C7D, 0x2E0B9A63);

    // list must answer `IUIWizardSkinList`, else kInvalidArgument; kOk after applying.
    virtual tresult applySkin(FUnknown* list) = 0;
    // Offers nothing: out becomes null, kFailed.
    virtual tresult getSkinObject(FUnknown** out) = 0;
    // Offers nothing: kFailed.
    virtual tresult releaseSkin() = 0;

protected:
    ~IUIWizardSkin() = default;
};

class UIWizardService : public FObject,
                        public IUIWizardService,
                        public IUIWizardSkin,
                        public IUIWizardColors,
                        public IWindowListener {
public:
    FOBJECT_TYPE(UIWizardService, FObject)

    // The four class ids the component is created by (also accepted as interface ids).
    static constexpr TUID kClassIds[4] = {
        makeTUID(0x4B699972, 0x070841EB, 0x9CCA42E1, 0x60F5FA2D),
        makeTUID(0x8C0DB48D, 0x2E974D18, 0x98529AE4, 0xF712ACE7),
        makeTUID(0xE370ECCB, 0x734C4963, 0x9C62A86F, 0x4BF92E03),
        makeTUID(0x83424C65, 0xEFD34800, 0xBD108C37, 0x0499F9D4),
    };
    enum Status : tresult { kOk = 0, kFailed = 1, kInvalidArgument = static_cast<tresult>(0x80070057) };

    UIWizardService();
    UIWizardService(const UIWizardService&) = delete;
    UIWizardService& operator=(const UIWizardService&) = delete;
    ~UIWizardService() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    tresult loadSkin(FUnknown* path) override;
    tresult loadSkinFromMemory(const void* data, int32 size) override;
    tresult loadSkinPackage(const void* data, int32 size) override;
    tresult addDescription(const char8* text) override;
    tresult runDialog(const char8* templateName, IPlugComponentController* controller) override;
    tresult openDocumentWindow(const char8* templateName, IPlugComponentController* controller,
                               IWindow** window) override;
    tresult openFloatingWindow(const char8* templateName, IPlugComponentController* controller,
                               IWindow** window) override;
    tresult createView(const char8* templateName, IPlugComponentController* controller,
                       UView** view) override;
    tresult findBitmap(const char8* name, UBitmap** bitmap) override;
    tresult createPlugView(const char8* templateName, IPlugComponentController* controller,
                           FUnknown** out) override;
    tresult createHostPlugView(const char8* templateName, IPlugComponentController* controller,
                               FUnknown** out) override;
    tresult openPopup(const char8* templateName, IPlugComponentController* controller, bool keepOpen,
                      IWindow** window) override;
    tresult openPopupWithTime(const char8* templateName, IPlugComponentController* controller, int32 time,
                              IWindow** window) override;

    tresult applySkin(FUnknown* list) override;
    tresult getSkinObject(FUnknown** out) override;
    tresult releaseSkin() override;

    // Walks the list and hands each active entry the skin manager's bitmaps whose colour-group
    // flags (bits 0 to 8) meet the entry's type flags and the colours of its scheme section.
    static void processActiveEntries(IUIWizardSkinList& list, UIWizard& wizard);

    tresult findColorEntry(const char8* name, uint32* argb, int32* index) override;
    tresult findColor(const char8* name, uint32* argb) override;

    // A window the component opened closes: it leaves the list.
    void windowClosing(IWindow* window) override;

    UIWizard* getWizard() const { return wizard; }
    int32 countWindows() const { return static_cast<int32>(windows.size()); }

    // The window algorithm shared by the window and popup operations (type: the open state).
    tresult openWindow(const char8* templateName, IPlugComponentController* controller, int32 type,
                       IWindow** window, UWindow** opened = nullptr);

private:
    UIWizard* wizard;
    std::vector<UWindow*> windows;
};
