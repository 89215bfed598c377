// `UDesktop`: the root of the window system, one per process, made by the UI controller and
// reached through `UDesktop::instance` (null until then). It is itself a window (type 5) that
// spans the screen and is never opened as a platform window.
//
// It keeps the registered windows (front-most first) and the windows with a role: the active
// window, the main window, the window under the mouse and the one holding the mouse capture. It
// holds the application's keyboard focus (with the view being edited in place), the views that
// want idle time, the cursor with its stack and the busy cursor, the count of running modal
// sections and the sticky target of wheel scrolling. It finds windows by type, controller,
// class, name and model, closes every window when the program quits, routes wheel events and
// Tab/arrow-key focus navigation, answers the monitors and screen areas, and offers
// `IDesktopAutomation` to components.
//
// Views tell it when they go away (it drops them from every role, without notifications); the
// focus views and the wheel target are weak references, cleared when their view is destroyed.
// Main thread only.
#pragma once

#include "sequencer/ui/window/desktop/idesktopautomation.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"

#include <vector>

class CmContainer;
class UBitmap;
class UCursor;
class UDesktop;

// The shape of the desktop's window lookups: one question asked of each registered window.
class UWindowFilter {
public:
    virtual ~UWindowFilter() = default;
    virtual bool accept(UWindow* window) = 0;
};

class UDesktop : public UWindow {
public:
    CMOBJECT_CLASS(UDesktop, UWindow)

    // Desktop meanings of the window state flags.
    enum DesktopFlags : uint32 {
        kClosing = 0x400,               // closeAllWindows runs or has succeeded
        kBringDocumentToFront = 0x2000, // a document window went; bring the next one forward
        kRestoringLayout = 0x4000,      // focus does not follow activation meanwhile
        kFrameWindowExists = 0x8000     // set by the platform's frame window
    };
    // The change message sent to the dependents when the active window changed.
    static constexpr int32 kActiveWindowChanged = 10002;
    // The sticky wheel target holds for this long and this far (Euclidean, window pixels).
    static constexpr int32 kWheelStickMilliseconds = 1000;
    static constexpr double kWheelStickDistance = 5.0;
    // The wheel message routed to the views: the float distance, the axis (1 vertical,
    // 2 horizontal) and, when the device scrolls inverted, "Inverted" 1.
    static constexpr const char8* kWheelMessage = "Wheel";
    // Sent to a window's message handler when one of its views loses or takes the focus, with
    // the view under kFocusViewKey.
    static constexpr const char8* kViewLooseFocusMessage = "OnViewLooseFocus";
    static constexpr const char8* kViewTakeFocusMessage = "OnViewTakeFocus";
    static constexpr const char8* kFocusViewKey = "View";
    static constexpr const char8* kWheelDistanceKey = "Distance";
    static constexpr const char8* kWheelAxisKey = "Axis";
    static constexpr const char8* kWheelInvertedKey = "Inverted";
    // closeWindows gives up after this many closings.
    static constexpr int32 kMaxCloseWindows = 1000;

    // The first desktop made becomes the instance until it is destroyed. Its frame is the
    // screen rectangle.
    UDesktop();
    ~UDesktop() override;

    int32 getWindowType() const override { return 5; }
    CmObject* clone() const override { return nullptr; }
    // IDesktopAutomation under its three ids; never IWindow; else as FObject answers.
    tresult queryInterface(const TUID& iid, void** obj) override;
    // Hands the message to every registered window (those that close on the way are skipped); 1.
    int32 handleMessage(FMessage* message) override;
    // A registered window destroyed without closing leaves the list and every role.
    void update(FUnknown* changed, int32 message) override;

    static UDesktop* instance();
    // The automation interface (no reference added).
    IDesktopAutomation* getAutomation() { return &automation; }

    // --- window registry ---

    // A window that opens goes to the front; unless it is a child window or "noactivate", a
    // running in-place edit ends first.
    void registerWindow(UWindow* window);
    // A window that closes leaves the list and every role except the active window (its
    // deactivation clears that); a document window asks for the next one to come forward.
    // While the desktop is closing only the removal happens. True.
    bool unregisterWindow(UWindow* window);
    bool hasWindow(UWindow* window) const;
    int32 getWindowCount() const { return static_cast<int32>(windows.size()); }
    // The registered window at that place in the list (0 is the front-most), or null.
    UWindow* getWindowAt(int32 index) const;
    void moveToFront(UWindow* window);
    void moveToBack(UWindow* window);

    // --- lookups, front-most first ---

    UWindow* findWindow(UWindowFilter& filter) const;
    bool collectWindows(UWindowFilter& filter, CmContainer* out) const;
    UWindow* findWindowOfType(int32 type) const;
    // The window is the front-most of its own type.
    bool isFrontOfType(UWindow* window) const;
    UWindow* findWindowByController(FUnknown* controller) const;
    // Controllers of that class (with base classes); a null name accepts every window.
    UWindow* findWindowByControllerClass(const char8* className) const;
    bool collectWindowsByControllerClass(const char8* className, CmContainer* out) const;
    // Windows that, or whose first subview, are of that class; null accepts all.
    bool collectWindowsOfClass(const char8* className, CmContainer* out) const;
    UWindow* findWindowByViewName(const ConstString& name) const;
    // The message windows are asked with to tell whether they show a model, and its objects.
    static constexpr const char8* kModelCompareMessage = "ModelCompare";
    static constexpr const char8* kModelAttribute = "Model";
    static constexpr const char8* kModelsAttribute = "Models";
    // Windows of that class that answer 1 to "ModelCompare" with "Model" (or "Models"); a null
    // model matches every window of the class.
    UWindow* findWindowByModel(const char8* className, CmObject* model) const;
    UWindow* findWindowByModels(const char8* className, CmObject* models) const;
    UWindow* findWindowByNameAndModel(const char8* persistenceName, CmObject* model) const;
    bool collectWindowsByModel(const char8* className, CmContainer* out, CmObject* model) const;
    bool collectWindowsByModels(const char8* className, CmContainer* out, CmObject* models) const;
    // Every window's subviews of that class.
    void collectSubViewsOfClass(const char8* className, CmContainer* out, bool deep) const;

    // --- quitting and closing ---

    // Asks the desktop's close request (the application and every window may refuse); on
    // success every window is closed and the closing flag stays set. False when refused.
    bool closeAllWindows();
    // Closes the first accepted window and looks again, at most kMaxCloseWindows times; true
    // when any was closed.
    bool closeWindows(UWindowFilter& filter);
    bool isClosing() const;

    // --- roles, activation and modal state ---

    // The last window activated that is neither a popup nor a full-screen window.
    UWindow* activeWindow() const { return active; }
    UWindow* getActiveWindow() const { return active; }
    // Records the window as the active one without activating it or telling the dependents, as
    // a press tracked inside a window does for its duration; a window that is not registered
    // (closed or never opened) records none.
    void setActiveWindow(UWindow* window);
    UWindow* getMainWindow() const { return mainWindow; }
    void setMainWindow(UWindow* window) { mainWindow = window; }
    UWindow* getMouseWindow() const { return mouseWindow; }
    // Ignores render windows (type 8).
    void setMouseWindow(UWindow* window);
    UWindow* getCaptureWindow() const { return captureWindow; }
    // Gives the mouse capture to the window (null releases it); refuses render windows; the
    // window under the mouse, when another, gets a mouse exit.
    void setCaptureWindow(UWindow* window);
    // Called by a window's activation: moves the focus with it and records the active window
    // (popup and full-screen windows are not recorded).
    void windowActivated(UWindow* window, bool active);
    // Called by a window's destructor: the window stops being the active, mouse, capture and
    // main window, and the focus and edited views inside it are forgotten. Nothing is asked of
    // the window or its views (their derived parts may be gone already): the views are found
    // through their plain parent pointers and nobody is told of the focus they lose.
    void windowDestroyed(UWindow* window);
    void beginModalSection();
    void endModalSection();
    int32 getModalCount() const { return modalCount; }
    // A modal section runs; the desktop answers both of a window's modal questions with it.
    bool isModal() const override;
    bool isModalWithoutLoop() const override { return isModal(); }
    // The layout-restoring and frame-window flags (kRestoringLayout, kFrameWindowExists).
    void setDesktopFlag(uint32 flag, bool on);
    bool hasDesktopFlag(uint32 flag) const;

    // --- focus ---

    UView* getFocusView() const override;
    // Moves the application's keyboard focus; nested calls are dropped.
    void setFocusView(UView* view) override;
    // The view's window makes it its focus view, then that window's focus becomes the desktop's.
    void focusView(UView* view);
    bool activateFocusOf(UWindow* window);
    void restoreFocus();
    void clearFocusView();
    // A native child of the window (a plug-in's editor) takes the keyboard: the newest desktop
    // clears its focus view when that lies in the window. False without a desktop.
    static bool clearFocusViewIn(UWindow* window);
    UView* getLastFocusView() const;
    UView* getEditingView() const { return editingView; }
    void setEditingView(UView* view) { editingView = view; }
    void endEditing(UWindow* window);
    void forgetView(UView* view) override;
    // Tab and arrow-key focus movement (direction 0 order, 1 horizontal, 2 vertical; flags bit
    // 1 skips views kept out of remote focus).
    bool navigateFocus(bool forward, bool arrowKeys, int32 direction, int32 flags);
    // Tab, Shift+Tab, Left and Right without Alt, Ctrl or Meta; true when handled.
    virtual bool onNavigationKey(const UKeyCode& key);

    // --- idle ---

    // Adds the view to, or removes it from, the views that receive onIdle on each idle step.
    void enableIdle(UView* view, bool on);
    bool isIdleEnabled(const UView* view) const;
    // The desktop's part of the controller's idle step: each idle view's onIdle, in list order,
    // then the next document window forward when one went.
    void onIdle(int64 now) override;

    // --- wheel ---

    // One wheel event at point (window coordinates) over window; flags bit 1: inverted. The
    // view that takes it keeps taking the following ones within 1 s and 5 pixels.
    bool routeWheel(double dx, double dy, const UPoint& point, UWindow* window, int32 flags);
    UView* getWheelTarget() const;

    // --- overrides of the window ---

    bool activate(bool active) override;
    // The mouse in screen coordinates: asked of the window under the mouse, else the platform.
    bool getMouseLocation(UPoint& out);
    bool getMousePosition(UPoint& out) override;
    bool onDragEnter(const UPoint& where, UDragPack* drag) override;
    bool onDragLeave(const UPoint& where, UDragPack* drag) override;
    // True when the drag carries an item the application can open.
    bool onDragInside(const UPoint& where, UDragPack* drag) override;
    // Brings the application to the front and opens each item it can open: 2 when any opened.
    int32 onDrop(const UPoint& where, UDragPack* drag) override;
    // The desktop is never closed like a window.
    void close() override;
    bool open() override { return false; }
    // A new screen draw device for the desktop, with one reference for the caller.
    FObject* getDrawPort() override;
    // Only a window without an owner becomes the desktop's child.
    void addChildWindow(UWindow* window) override;

    // --- cursors ---

    // The current cursor (a reference is kept) and the view that set it; false only for the
    // sentinel (UCursor*)-1. While the busy cursor shows, only the remembered cursor changes.
    bool setCursor(UCursor* cursor, UView* owner);
    UCursor* getCursor() const { return cursor; }
    UView* getCursorOwner() const { return cursorOwner; }
    bool pushCursor(UCursor* cursor, UView* owner);
    // False when the stack is missing or empty.
    bool popCursor();
    bool isBusyCursorShown() const { return busyCursor != nullptr; }
    // The busy cursor shown, or null.
    UCursor* getBusyCursor() const { return busyCursor; }
    // On: the cursor (null: "wait") shows until the busy cursor goes off again.
    void setBusyCursor(bool on, UCursor* cursor = nullptr);
    // Shows the busy cursor, else the current one, else "arrow".
    void updateCursor();
    void showCursor(bool show);

    // --- monitors and screen areas ---

    int32 getMonitorCount() const;
    int32 getPrimaryMonitor() const;
    bool getMonitorRect(int32 index, URect& out, bool workArea) const;
    // The first monitor whose rectangle holds the point (right and bottom exclusive); -1 when none.
    int32 findMonitor(const UPoint& point) const;
    // Moves r inside the monitor holding point (shrunk by inset) when it fits; false when no
    // monitor holds the point.
    bool moveIntoMonitor(const UPoint& point, URect& r, int32 inset) const;
    const URect& getScreenRect();
    void getScreenRect(URect& out) { out.rect = getScreenRect().rect; }
    void updateScreenRect();
    const URect& getMainScreenArea();
    // Centres r in the main window, else (several monitors) the monitor under the mouse or the
    // primary one, else the main screen area.
    URect& centerWindowRect(URect& r);
    const URect& getDocumentArea();
    void setMousePosition(const UPoint& point);
    // A new bitmap of the screen pixels of r; null when they cannot be read.
    UBitmap* grabScreen(const URect& r);

private:
    // A view pointer that clears itself when the view is destroyed (the view's change 2).
    class WeakView : public FObject {
    public:
        WeakView() = default;
        WeakView(const WeakView&) = delete;
        WeakView& operator=(const WeakView&) = delete;
        ~WeakView() override { set(nullptr); }
        UView* get() const { return target; }
        void set(UView* view);
        void update(FUnknown* changed, int32 message) override;
        uint32 addRef() override { return 1; }
        uint32 release() override { return 1; }

    private:
        UView* target = nullptr;
    };

    class AutomationPart : public IDesktopAutomation {
    public:
        explicit AutomationPart(UDesktop* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }
        IValuePlug* getValueAtMouse() override;
        IWindow* getFrontDocumentWindow() override;
        IWindow* getFrontPanel() override;
        tresult findValueAtMouse(IValuePlug** inOut, IString* nameOut) override;
        tresult getMousePosition(int32* x, int32* y) override;
        tresult setMousePosition(int32 x, int32 y) override;

    private:
        UDesktop* owner;
    };

    // The value under the mouse, wrapped in a new proxy (one reference), and its name.
    IValuePlug* findValueAtMouse(bool include, String* name);
    bool sendWheel(UView* view, FMessage* horizontal, FMessage* vertical);
    void clearWindowRoles(UWindow* window);
    // Forgets the type recorded at registration and answers it (-1 when none).
    int32 dropRegistration(UWindow* window);
    static void retainCursor(UCursor* cursor);
    static void releaseCursor(UCursor* cursor);
    // Asks the cursor's platform cursor to become the current one; "arrow" for null.
    static void displayCursor(UCursor* cursor);
    // The named cursor ("arrow", "wait"), no reference added; null when there is none.
    static UCursor* namedCursor(const char8* name);

    WeakView focusViewRef;
    WeakView previousFocusView;
    WeakView pendingFocusView;
    WeakView lastFocusView;
    UView* editingView = nullptr;
    UWindow* active = nullptr;
    UWindow* mouseWindow = nullptr;
    UWindow* captureWindow = nullptr;
    UWindow* mainWindow = nullptr;
    std::vector<UWindow*> windows;
    // The type each window had when it registered: a window's destructor unregisters it when
    // it can no longer answer its type.
    std::vector<std::pair<UWindow*, int32>> registeredTypes;
    int32 modalCount = 0;
    UCursor* cursor = nullptr;
    UView* cursorOwner = nullptr;
    UCursor* busyCursor = nullptr;
    CmLinkedList idleViews;
    int32 lastWheelTick = 0;
    UPoint lastWheelPoint;
    WeakView wheelTarget;
    std::vector<std::pair<UCursor*, UView*>>* cursorStack = nullptr;
    int32 cursorHidden = 0;
    URect mainScreenArea;
    URect documentArea;
    AutomationPart automation{this};
};
