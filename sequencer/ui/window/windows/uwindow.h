// `UWindow`: the top-level view of a view tree and the base of every document window, panel,
// dialog, popup, full-screen window, overlay and child window. Its subviews are its content; while
// it is open it holds one platform window (`IPlatformWindow`, made through
// `platformWindowFactory`) and releases it when it closes. It talks to an optional controller
// through named messages, keeps its geometry inside the monitors, remembers its size, position,
// monitor, opacity and subview state in the defaults pool between runs, dispatches the mouse to
// its views and tracks the view under the mouse, and handles the keys and messages no view took.
//
// Ownership: an open window holds itself; `close` ends with a release of the window, so whoever
// creates and opens a window hands its creation reference to the window system. `runModal` adds a
// reference before its loop, so the caller keeps a valid window afterwards and releases it.
//
// A window serves one open-close cycle. Closing is always requested first (`postClose`,
// `requestClose`, which may be refused) and happens later (`close`, which is unconditional), so a
// window never disappears in the middle of its own event handling.
//
// Drawing: `draw` fills the update area with the window's background before its views, because the
// platform window paints none; `drawContent` is the path without the fill. With "collectRedraw" on,
// redraw requests wait for the next idle step.
//
// The code is split by family: uwindow.cpp holds the life and the close protocol,
// uwindowgeometry.cpp the geometry, monitors and saved state, uwindowmouse.cpp and uwindowkeys.cpp
// the input, uwindowopenview.cpp the opening of a content view; every call a window makes into the
// desktop goes through uwindowdesk.h.
//
// Abstract: every concrete window answers its window type. Main thread only.
#pragma once

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/core/windowmessages.h"
#include "sequencer/ui/window/windows/iwindow.h"

#include <vector>

class FMessage;
class GActionProcessorBase;
class IPlatformWindow;
class UBaseView;
class UColor;
class UMenuBar;
namespace Graphics {
class IWindowDrawDevice;
} // namespace Graphics

class UWindow : public UView {
public:
    CMOBJECT_CLASS(UWindow, UView)

    // The messages the window sends its controller are named in WindowMessage.

    // Window types (getWindowType).
    enum Type : int32 {
        kDocument = 0,
        kFloating = 1,
        kModal = 2,
        kPopup = 3,
        kFullScreen = 4,
        kDesktopType = 5,
        kOverlay = 6,
        kChild = 7,
        kRender = 8,
    };

    // Style bits, set at construction and changed with setStyle.
    enum Style : uint32 {
        kSizable = 0x1,
        kStyleChangeable = 0x2, // may change on an open window; handed to the platform window
        kMaximizeBox = 0x4,
        kMinimizeBox = 0x8,
        kCloseButton = 0x10,
        kMenu = 0x20,
        kTitle = 0x40,
        kFrame = 0x80,
        kNoFocusOnFront = 0x100,
        kNoErase = 0x200,
        kFocusNavigation = 0x400,
        kSizeGrip = 0x800,
        kRememberSize = 0x1000,
        kRememberPos = 0x2000,
        kRememberViews = 0x4000,
        kClientMovable = 0x8000,
        kNoActivate = 0x10000,
        kCloseOnEnter = 0x20000,
        kCloseOnEscape = 0x40000,
        kCloseWindow = 0x60000,
        kDialogButtons = 0x80000,
        kAlwaysOnTop = 0x400000,
        kAnimatedShow = 0x800000,
        kOwnDeviceContext = 0x1000000,
        kFollowsOwnerActivation = 0x4000000,
        kTransparent = 0x8000000,
        kCustomLook = 0x10000000,
        // Skin words that stand for several bits.
        kWindowStyle = 0xFD,
        kPanelStyle = 0xD0,
        kDialogStyle = 0x800F0,
        kSkinStyle = 0x8200,
    };

    // Runtime state flags (never stored).
    enum StateFlags : uint32 {
        kDrawn = 0x1,
        kLayoutMaximized = 0x4,
        kCollecting = 0x10,
        kStateRestored = 0x20,
        kOwnBackground = 0x40,
        kClientDragging = 0x80,
        kRegistered = 0x100,
        kOpening = 0x200,
        kClosing = 0x400,
        kUserSizing = 0x800,
    };

    // Show states.
    enum ShowState : int32 { kNormal = 0, kMinimized = 1, kMaximized = 2 };

    // Mouse event types of handleMouseEvent.
    enum MouseEvent : int32 {
        kMouseMove = 0,
        kMouseExit = 1,
        kMouseDown = 2,
        kMouseUp = 3,
        kDragEnter = 4,
        kMouseLeave = 5,
        kDragOver = 6,
    };

    // The window-state interface a controller may offer: it stores and restores its own part of
    // the window-layout attributes.
    class IWindowState : public FUnknown {
    public:
        // {9F0511CA-2B5D-4BB7-B5F0-9B017A2BF1C1}
        static constexpr TUID iid = makeTUID(0x9F0511CA, 0x2B5D4BB7, 0xB5F09B01, 0x7A2BF1C1);
        virtual bool storeWindowState(UWindow* window, FAttributes& attributes) = 0;
        virtual bool restoreWindowState(UWindow* window, FAttributes& attributes) = 0;

    protected:
        ~IWindowState() = default;
    };

    // The context interface a controller may offer: the action processor that becomes current
    // while the window is active.
    class IWindowContext : public FUnknown {
    public:
        // {D0576847-2259-480A-9771-CDC92116A5EF}
        static constexpr TUID iid = makeTUID(0xD0576847, 0x2259480A, 0x9771CDC9, 0x2116A5EF);
        // No reference added; null when there is none.
        virtual FUnknown* getActionProcessor() = 0;

    protected:
        ~IWindowContext() = default;
    };

    // The optional option interface a platform window may answer (setPlatformOption,
    // queryPlatformOption); what the option means is the platform layer's.
    class IPlatformOption : public FUnknown {
    public:
        // {22490244-2F1E-49ED-8C3D-37386D425E10}
        static constexpr TUID iid = makeTUID(0x22490244, 0x2F1E49ED, 0x8C3D3738, 0x6D425E10);
        virtual bool queryOption(int32 value) = 0;
        virtual void setOption(bool on) = 0;

    protected:
        ~IPlatformOption() = default;
    };

    UWindow();
    // With kCustomLook the native decorations (0x10, 0x20, 0x40, 0x80, 0x80000) are removed.
    UWindow(const URect& frame, uint32 style, const char16* title);
    // The view part, flags, style, limits, background, help key, persistence, opacity and show
    // state; the copy is not open and holds no platform window, controller, menu bar, scheme,
    // child windows or listeners.
    UWindow(const UWindow& other);
    ~UWindow() override;

    // The window an interface belongs to, or null; no reference added.
    static UWindow* fromUnknown(FUnknown* unknown);
    static UWindow* cast(FObject* object);

    // --- UView behaviour a window answers for itself ------------------------------------------
    // Also answers `IWindow`.
    tresult queryInterface(const TUID& iid, void** obj) override;
    // Window-layout attributes.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    int32 handleMessage(FMessage* message) override;
    // Fills the update area with the window's background, then draws its views (drawContent).
    // The platform window paints no background of its own (it would flicker under the back
    // buffer), so what no view covers would show whatever lay beneath the window: a dialog
    // opened over the main window showed the main window's menu bar in its first row.
    bool draw(const URect& update) override;
    // Fills rect (client coordinates) with the background through the platform window.
    virtual bool eraseBackground(const URect& rect);
    bool activate(bool active) override;
    // rect in window coordinates; false without a platform window, for an empty rectangle or
    // while another window is the exclusive redraw window.
    bool invalidateRect(const URect& rect) override;
    bool isCollectingUpdates() const override;
    // Whether the window is open (shown).
    bool isShowing() const override;
    // Opens the window; the same as open.
    bool show() override;
    // Hides the platform window; false without one.
    bool hide() override;
    UScheme* getScheme() const override;
    // The own background (kOwnBackground), else entry 17 of the scheme.
    const UBrush* getBackgroundBrush(UView* requester) const override;
    bool onMouseDown(const UPoint& where) override;
    bool onMouseUp(const UPoint& where) override;
    bool onMouseMove(const UPoint& where) override;
    bool onMouseEnter(const UPoint& where) override;
    bool onMouseExit(const UPoint& where) override;
    // The window coordinates of the last mouse event, else the desktop's mouse position.
    bool getMousePosition(UPoint& out) override;
    // The controller's current mouse buttons.
    int32 getMouseButtons() const override;
    void setEnabled(bool enabled) override;
    bool isEnabled() const override;
    bool onKeyDown(const UKeyCode& key) override;
    // Handed to the sole base-view content, else false.
    bool onKeyUp(const UKeyCode& key) override;
    // Sets the title (setTitle).
    void setName(const char16* text) override;
    // With a platform window: the frame as it reports it (setFrame). Without one the frame is a
    // view rectangle like any other.
    bool setSize(const URect& frame, bool invalidate) override;
    bool moved() override;
    bool resized(const URect& oldFrame) override;
    // Asked while the user drags a border: the view's constraint, then the size limits; false
    // when the rectangle was changed.
    bool constrainSize(URect& frame) override;
    void updateClientRect() override;
    // The window itself; a child window answers its parent's window.
    UWindow* getWindow() const override;
    // True while a platform window exists.
    bool isWindowOpen() const override;
    // Window coordinates are the window's own client coordinates: nothing to add.
    void getWindowOffset(UPoint& offset) const override;

    // --- Window operations -------------------------------------------------------------------
    // 0 document, 1 floating, 2 modal, 3 popup, 4 full screen, 5 desktop, 6 overlay, 7 child,
    // 8 render.
    virtual int32 getWindowType() const = 0;
    // A modal loop runs for the window (platform modal state 0).
    virtual bool isModal() const;
    // Modal without a loop of its own (platform modal state 1).
    virtual bool isModalWithoutLoop() const;
    virtual void setPlatformOption(bool on);
    // Redraws now: nothing while updates are collected.
    virtual void redraw();
    // The close request: may be refused (false) by canClose, the controller or a child.
    virtual bool requestClose();
    virtual bool canClose();
    // Closes unconditionally (nothing while opening or closing) and releases the window.
    virtual void close();
    virtual bool minimized(bool state);
    virtual bool maximized(bool state);
    // Moves and resizes to target over duration milliseconds; true. A running resize animation
    // stops first without jumping to its target.
    virtual bool animateToFrame(const URect& target, int32 duration);
    // The running resize animation, or null (not owned).
    FObject* getResizeAnimation() const { return resizeAnimation; }
    // Called by a resize animation that lets go of the window.
    void clearResizeAnimation(FObject* animation);
    virtual void setPosition(const UPoint& position);
    virtual void getPosition(UPoint& position) const;
    // Client size.
    virtual void setSize(const UPoint& size);
    virtual void getSize(UPoint& size) const;
    // Minimum width and height in left and top, maximum width and height in right and bottom.
    virtual void setSizeLimits(const URect& limits);
    virtual void getSizeLimits(URect& limits) const;
    virtual void center();
    virtual void sizeStarted();
    virtual void sizeEnded();
    using UView::bringToFront;
    // Brings the platform window to the front and gives the focus view the keyboard focus.
    virtual void bringToFront();
    virtual bool isFrontOfType();
    virtual void setBackground(const UBrush& brush);
    virtual void setOpacity(float value);
    virtual UView* getFocusView() const;
    virtual void setFocusView(UView* view);
    virtual bool isFocusView(const UView* view) const;
    // Keeps a reference and attaches the bar while a platform window exists. True.
    virtual bool setMenuBar(UMenuBar* menuBar);
    virtual void addChildWindow(UWindow* window);
    virtual bool removeChildWindow(UWindow* window);
    virtual UWindow* getOwner() const;
    virtual const std::vector<UWindow*>& getChildWindows() const;
    virtual void setHelpKey(const char8* key);
    void setHelpKey(const char16* key);
    // Moves the window onto monitor index keeping its place relative to the monitor.
    virtual bool setMonitor(int32 index);
    // The monitor holding the client area's centre; -1 when none does.
    virtual int32 getMonitor() const;
    virtual bool queryPlatformOption(int32 value);
    virtual int32 getResizeMargin() const { return 20; }
    virtual UScheme* getDefaultScheme() const;
    virtual bool constrainsToMonitors() const;
    // The window's own draw port (made on first use), with a reference for the caller; while
    // updates are collected a new port bound to no window.
    virtual FObject* getDrawPort();

    // Drawing through the platform window: paints what was invalidated now. A window without a
    // platform window object (a stand-in) draws its collected update region itself.
    virtual void drawNow();
    // Looks again which view is under the mouse after a view moved.
    virtual void checkMouseOverView();
    // Drops the view as hover, focus and mouse-over view (a view that goes away).
    virtual void forgetView(UView* view);
    // Window (client) coordinates to screen coordinates and back, through the platform window
    // when there is one.
    virtual void windowToScreen(UPoint& p) const;
    virtual void screenToWindow(UPoint& p) const;

    // The sole subview when it is a base view, else null.
    UBaseView* getBaseViewContent() const;

    // --- Lifecycle ---------------------------------------------------------------------------
    // Opens a content view in a window of the kind state asks for (defined with the base views).
    static UWindow* openView(UBaseView* view, int32 state, bool center = false, bool openNow = true,
                             UWindow* owner = nullptr);
    // Opens the platform window and shows the window; true when open afterwards. False once the
    // window has been closed: it is not opened a second time.
    virtual bool open();
    // Posts a deferred "closeWindow" to the window. True.
    static bool postClose(UWindow* window);
    static constexpr const char8* kCloseWindowMessage = "closeWindow";
    // Runs the window modally (not for document windows).
    void runModal();
    void setModal(bool state);

    // The controller (held with a reference; the window itself is never kept).
    void setController(FUnknown* controller);
    FUnknown* getController() const { return controller; }
    // The action processor the controller's context interface (IWindowContext) answers, when it
    // is one; null otherwise. No reference added.
    GActionProcessorBase* getContextProcessor() const;
    // Sends a message with "Window" set to this window to the controller; 0 without one.
    int32 sendToController(const char8* messageId);
    int32 sendToController(FMessage* message);
    // Hands message to a controller given as any interface (its controller part when it has
    // one, else its object's message entry), held for the call; 0 without a target.
    static int32 sendMessageTo(FUnknown* target, FMessage* message);

    // Sets or clears style bits. Nothing changes when setting and any given bit is set already,
    // or clearing and none is. With a platform window only the bits 0x100, 0x400, 0x1000 to
    // 0x8000, 0x20000, 0x40000 and 0x4000000 change, with either 0x2 or 0x4 (handed to the
    // platform window); anything else is refused.
    void setStyle(uint32 bits, bool on);
    // Replaces the whole style; only while there is no platform window.
    void setStyleBeforeOpen(uint32 bits);
    uint32 getStyle() const { return style; }
    uint32 getStateFlags() const { return stateFlags; }
    void setStateFlags(uint32 bits, bool on);

    // Show states.
    void setShowState(int32 state);
    void recordShowState(int32 state);
    void setMinimized(bool state);
    void setMaximized(bool state);
    bool isMinimized() const { return showState == kMinimized; }
    // Process-wide: while on, an open window's child windows are minimized and restored with
    // it; while off (the start), only a restore is passed on, to children without a minimize box.
    static void setChildWindowsFollowOwner(bool state);
    static bool getChildWindowsFollowOwner();
    bool isMaximized() const { return showState == kMaximized; }
    int32 getShowState() const { return showState; }

    // --- Geometry ----------------------------------------------------------------------------
    // The frame as the platform window reports it after a move or a size change. True.
    bool setFrame(const URect& frame);
    // Replaces the frame and the client rectangle at once (the platform's bounds report).
    void setFrameAndClient(const URect& frame, const URect& client, int32 flags);
    // Batches geometry changes into one move and resize of the platform window. A flag, not a
    // counter: nesting callers remember the previous state and give it back.
    void collectUpdates(bool state);
    // Keeps the window reachable: corrects a proposed position; true when it changed it.
    bool constrainToMonitors(UPoint& position) const;
    // Not maximized and not a full-screen window.
    bool isArrangeable() const;
    // The saved-state group name, computed once when empty.
    const String& getPersistenceName();
    void setPersistenceName(const char8* name);
    void setPersistenceName(const char16* name);
    // 1: centre when the window opens without a restored position.
    void setCenterOnCreate(int32 value) { centerOnCreate = value; }
    int32 getCenterOnCreate() const { return centerOnCreate; }
    int32 getPersistenceVersion() const { return persistenceVersion; }
    void setPersistenceVersion(int32 version) { persistenceVersion = version; }
    float getOpacity() const { return opacity; }

    // --- Mouse -------------------------------------------------------------------------------
    // A platform mouse event; point in window coordinates. True when handled.
    bool handleMouseEvent(int32 type, const UPoint& point, int32 buttons, int32 modifiers);
    bool trackHover(const UPoint& point);
    // A view moved: when it is the hover view, hover tracking runs again after the event.
    void scheduleHoverUpdate(UView* view);
    void setHoverView(UView* view);
    UView* getHoverView() const { return hoverView; }
    // where in window coordinates.
    void startClientDrag(const UPoint& where);
    void endClientDrag();
    // The hover view (kept for the views that ask by this name).
    UView* getMouseOverView() const { return hoverView; }
    void setMouseOverView(UView* view) { setHoverView(view); }

    // --- Keys, messages, appearance -----------------------------------------------------------
    void setTitle(const char16* title);
    UMenuBar* getMenuBar() const { return menuBar; }
    bool canCloseAll();
    void setFocusController(FUnknown* focus);
    FUnknown* getFocusController() const { return focusController; }
    // Holds a reference; null goes back to the default scheme.
    void setScheme(UScheme* scheme);
    void setTransparencyColor(const UColor& colour);
    // Looks the colour up in the application's colour scheme; an unknown name does nothing.
    void setTransparencyColorByName(const char8* name);
    const String& getHelpKey() const { return helpKey; }
    // Restricts invalidation to one window; null lifts it and repaints the others.
    static void setExclusiveRedrawWindow(UWindow* window);
    static UWindow* getExclusiveRedrawWindow();
    // The update region collected by a window without a platform window object.
    const FRect& getUpdateRegion() const { return updateRegion; }

    // The window's `IWindow` part; no reference added.
    IWindow* getWindowInterface() { return &windowPart; }
    IPlatformWindow* getPlatformWindow() const { return platformWindow; }

    // The window's permanent draw device, borrowed from its "permanentDD" attribute (which holds
    // the only long-lived reference). With create and none kept, the process factory is asked for
    // one on the native window (an embedded window hands its platform object's painter); back
    // ends that make none ("GDI+", "GDI") leave it null and store nothing.
    Graphics::IWindowDrawDevice* getPermanentDrawDevice(bool create);
    // Removes the "permanentDD" attribute, releasing the device; the next paint makes a new one.
    void releasePermanentDrawDevice();
    // On: the integer attribute "collectRedraw" = 1 (the list made when the window has none), by
    // which the platform window collects redraw requests and carries them out at the next idle
    // step instead of at once. Off: the attribute goes.
    void setCollectRedraw(bool on);
    static constexpr const char8* kCollectRedrawAttribute = "collectRedraw";

    // Copies are made by the window classes that allow cloning.
    CmObject* clone() const override { return nullptr; }

protected:
    // Marks the window drawn, then draws like a view; no background (a window that clears what
    // it redraws draws through this).
    bool drawContent(const URect& update);
    // An update area in frame-local coordinates as the client coordinates a port draws in.
    URect frameToClient(const URect& update) const;
    // Whether the platform's bounds reports (setFrameAndClient) set the frame; a view that owns a
    // platform window but is laid out as a subview keeps its own frame.
    virtual bool followsPlatformBounds() const { return true; }
    // Makes the platform window through the factory; false when none can be made. Subclasses
    // that stand in for a platform window answer true without one.
    virtual bool createPlatformWindow();
    // Hides and releases the platform window.
    virtual void destroyPlatformWindow();
    // A window whose platform window is a stand-in (createPlatformWindow answered true without
    // making one) is not held by itself while open, stays out of the desktop's window list and
    // may be opened again after close.
    bool isStandIn() const { return platformCreated && !platformWindow; }
    // Saved state: read at the first open, written by the close of a registered window.
    void restoreSavedState(UPoint& position, bool& hasPosition, bool& center, bool& maximize);
    void saveState();
    // Takes over what a skin template gave as view attributes before the platform window is made:
    // "centerOnCreate" (an int above 0 centres the window when no position is restored) and
    // "transparencyColor" (a colour); both attributes are removed.
    void takeViewAttributes();
    // runModal without the cursor handling: open, tell the controller, run the platform's loop.
    void runModalLoop();
    // The "Before Close" step of a registered window.
    void beforeClose();
    // Each subview's view state, in order, under "Views".
    void storeSubViewStates(FAttributes& attributes);
    void restoreSubViewStates(FAttributes& attributes);
    // The size grip's size (metric 6 of the scheme).
    int32 sizeGripMetric() const;
    bool hasPlatform() const { return platformCreated; }

    uint32 stateFlags = 0;
    IPlatformWindow* platformWindow = nullptr;
    FUnknown* controller = nullptr;
    FUnknown* focusController = nullptr;
    URect sizeLimits;
    UBrush* background = nullptr;
    String helpKey;
    String persistenceName;
    int32 persistenceVersion = 0;
    UMenuBar* menuBar = nullptr;
    uint32 style = 0;
    float opacity = 1.0f;
    int32 showState = kNormal;
    UView* focusView = nullptr;
    UView* hoverView = nullptr;
    UScheme* scheme = nullptr;
    std::vector<UWindow*> childWindows;
    UWindow* owner = nullptr;
    std::vector<IWindowListener*> listeners;

    // Whether a platform window (or a stand-in for one) exists.
    bool platformCreated = false;
    // The window's open (shown) flag.
    bool shown = false;
    // Maximize after showing, asked for by the saved state.
    bool maximizeOnShow = false;
    // Centre when opened without a restored position (the skin's "centerOnCreate").
    int32 centerOnCreate = 0;
    // Where the current collection of geometry updates began.
    UPoint collectPosition;
    UPoint collectClientSize;
    // Window coordinates of the last mouse event, while the mouse is in the window.
    bool hasMouseLocation = false;
    UPoint mouseLocation;
    // Applied when the platform window is created; owned.
    UColor* transparencyColor = nullptr;
    // The running resize animation; not owned (it removes itself).
    FObject* resizeAnimation = nullptr;
    // The cached draw port; owned.
    FObject* drawPort = nullptr;
    FRect updateRegion;
    // The client rectangle before the last size change, for the layout of the subviews.
    FRect previousClient;

private:
    static UWindow*& exclusiveRedrawWindowRef();

    class WindowPart : public IWindow {
    public:
        explicit WindowPart(UWindow* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }
        void attachToDesktop() override;
        void setOwner(FUnknown* newOwner) override;
        bool show(bool visible) override;
        void setShowState(int32 state) override;
        void bringToFront() override { owner->bringToFront(); }
        const char16* getTitle() override;
        void setTitle(const char16* title) override { owner->setTitle(title); }
        bool requestClose() override { return owner->requestClose(); }
        void redraw() override { owner->redraw(); }
        void addListener(IWindowListener* listener) override;
        void removeListener(IWindowListener* listener) override;
        IValuePlug* getValue(const char8* name) override;

    private:
        UWindow* owner;
    };

    WindowPart windowPart{this};
};

// `UPanel`: the floating tool window (type 1); its background is the own brush, else entry 19 of
// its scheme (the popup and panel background).
class UPanel : public UWindow {
public:
    CMOBJECT_CLASS(UPanel, UWindow)

    UPanel();
    UPanel(const URect& frame, uint32 style, const char16* title);
    UPanel(const UPanel& other) = default;

    int32 getWindowType() const override { return kFloating; }
    const UBrush* getBackgroundBrush(UView* requester) const override;
    CmObject* clone() const override { return new UPanel(*this); }
};
