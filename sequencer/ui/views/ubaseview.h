// `UBaseView`: the content view that is opened in a window of a chosen kind
// (`UWindow::openView`). It carries what its window needs (window style, size limits,
// background, scheme, help key, controller, settings name) and remembers in which kind of
// window it was shown last ("State" in its settings group).
//
// A base view that is its window's only subview (its "sole window") forwards position, size,
// title and showing to that window, adds the "Always on Top" and "Full Screen - Monitor %d"
// entries to the window's context menu and passes the window's messages to its controller.
// A view outlives its windows: `openView` moves it from one window to the next.
//
// It owns one reference on its controller. Main thread only.
#pragma once

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/views/uview.h"

class FUnknown;
class UMenu;

class UBaseView : public UView {
public:
    CMOBJECT_CLASS(UBaseView, UView)

    // View flags (`getViewFlags`).
    enum ViewFlags : uint32 {
        kRemembersState = 0x1,
        kPositionSet = 0x2,
        kOwnBackground = 0x4,
        kFocusController = 0x8,
        kAlwaysResizeToContent = 0x10,
        kStrippable = 0x20,
        kFullScreenAllowed = 0x40,
    };
    // Open states: the argument of `openView` and the saved "State".
    enum OpenState : int32 {
        kNoWindow = 0,
        kDocumentWindow = 1,
        kFloatingWindow = 2,
        kPopupWindow = 3,
        kSavedState = 4,
        kModalWindow = 5,
        kFullScreenWindow = 6,
    };
    // Tags of the context-menu entries; the full-screen entries are kTagFullScreen + monitor
    // index, monitors 1 to kMaxFullScreenMonitors.
    static constexpr int32 kTagAlwaysOnTop = 111000;
    static constexpr int32 kTagFullScreen = 111001;
    static constexpr int32 kMaxFullScreenMonitors = 10;

    UBaseView();
    UBaseView(const URect& frame, uint32 windowStyle, const char16* title);
    // The copy shares the controller (with a reference of its own) and the scheme.
    UBaseView(const UBaseView& other);
    ~UBaseView() override;

    CmObject* clone() const override { return new UBaseView(*this); }

    // New virtual operations.
    virtual void closeWindow();
    virtual void setHelpKey(const char16* key);

    // Overridden view operations.
    // Given to the sole window, unless this view is that window's controller; true either way.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    int32 handleMessage(FMessage* message) override;
    bool show() override;
    bool hide() override;
    UScheme* getScheme() const override;
    const UBrush* getBackgroundBrush(UView* requester) const override;
    bool onMouseDown(const UPoint& where) override;
    // The title: the view's name and the sole window's title.
    void setName(const char16* text) override;
    bool setSubViewSize(UView* subView, const URect& frame, bool invalidate) override;
    bool constrainSize(URect& client) override;
    void removed(UView* parent) override;
    void attached(UView* parent) override;

    // A controller that is itself a view is not kept (null instead). An exact "UBaseView" without
    // a settings name takes the controller's class name as its settings name.
    void setController(FUnknown* controller);
    FUnknown* getController() const { return controller; }
    // The view's window when the view is its only subview, else null.
    UWindow* getSoleWindow() const;

    // Forwarded to the sole window; without one they act on the frame. Sets kPositionSet.
    void setPosition(const UPoint& position);
    void getPosition(UPoint& position) const;
    // size.x is the width, size.y the height (client size of the sole window).
    using UView::setSize;
    void setSize(const UPoint& size);
    void getSize(UPoint& size) const;
    // Minimum width and height in left/top (-1: none), maximum in right/bottom.
    void setSizeLimits(const URect& limits);
    const URect& getSizeLimits() const { return sizeLimits; }
    // Copies the brush; sets kOwnBackground.
    void setBackground(const UBrush& brush);
    // Not referenced.
    void setSchemeReference(UScheme* scheme);
    const String& getHelpKey() const { return helpKey; }
    const String& getTemplateName() const { return templateName; }
    void setTemplateName(const char16* name);
    int32 getOpenState() const { return openState; }
    void setOpenState(int32 state) { openState = state; }
    const String& getSettingsName() const { return settingsName; }
    void setSettingsName(const char16* name);
    int32 getSettingsVersion() const { return settingsVersion; }
    void setSettingsVersion(int32 version) { settingsVersion = version; }
    uint32 getWindowStyle() const { return windowStyle; }
    void setWindowStyle(uint32 style) { windowStyle = style; }
    uint32 getViewFlags() const { return viewFlags; }
    void setViewFlags(uint32 bits, bool on);
    // While the window of a view with this switch on is the active window, the program's key
    // commands do not run: keys that its controls leave go nowhere (a window where the user
    // types settings, whose strokes must never start or stop a take). Not stored.
    void setKeyCommandsOff(bool on) { keyCommandsOff = on; }
    bool areKeyCommandsOff() const { return keyCommandsOff; }
    const UPoint& getSavedSize() const { return savedSize; }
    const UPoint& getSavedPosition() const { return savedPosition; }
    // The monitor a full-screen window opens on (the view attribute "monitor"); -1 when unset.
    int32 getMonitorAttribute() const;
    void setMonitorAttribute(int32 index);

    // Writes "State" into the view's settings group; without force an existing "State" stays
    // (false). An empty settings name becomes the class name first (not for an exact UBaseView).
    bool saveState(int32 state, bool force);
    // The saved "State", or fallback when there is none.
    int32 readSavedState(int32 fallback) const;
    // Sets or clears the sole window's restored-state flag.
    void setWindowStateRestored(bool state);
    void setFocusControllerEnabled(bool state);
    // With a controller and kFocusController the window makes the controller its focus
    // controller: true.
    bool takeWindowFocus();
    void bringWindowToFront();

    // Used by `UWindow::openView`.
    void setSavedGeometry(const UPoint& position, const UPoint& size);
    // The class name becomes the settings name when it is empty (not for an exact UBaseView).
    void deriveSettingsName();

protected:
    // Inserts the window context-menu entries into menu.
    void addContextMenuEntries(UMenu* menu);
    int32 onContextMenuSelect(int32 tag);
    // Hands the message to the controller: its handleMessage when it is an object, else its
    // controller message entry. 0 without a controller.
    int32 forwardToController(FMessage* message);
    // The controller unless it is the window's controller or this view.
    FUnknown* getOwnController() const;
    // Drops the window's focus controller when it is this view's controller.
    void dropFocusController();
    const UBrush* getOwnBackground() const { return background; }

    uint32 windowStyle = 0;
    int32 openState = kNoWindow;
    String settingsName;
    int32 settingsVersion = 0;
    String helpKey;
    FUnknown* controller = nullptr;
    String templateName;
    URect sizeLimits;
    UPoint savedSize;
    UPoint savedPosition;
    UBrush* background = nullptr;
    uint32 viewFlags = 0;
    UScheme* scheme = nullptr;
    bool keyCommandsOff = false;
};

// Accepts a `UBaseView` whose controller is the given one, or a `UWindow` whose controller is it
// (the window layouts find a controller's window or view with it). The controller is borrowed.
class UControllerFilter : public FObjectFilter {
public:
    explicit UControllerFilter(FUnknown* controller) : controller(controller) {}
    bool matches(FObject* object) override;

    FUnknown* controller;
};
