// `MsWindow`: the native window behind one `UWindow`. It owns the seam window (`plat::HWnd`),
// its tooltip window and size grip and the window's drop-target registration, and hands the
// `UWindow` the `IPlatformWindow` through which the window system drives it (show, move, size,
// enable, repaint, tooltips, opacity, overlays and the modal loop). `IOffscreenUpdate` is its
// third part: the screen draw device tells it when an overlay's content is drawn.
//
// Painting: every paint goes through the screen draw device (uscreen.h), one window device per
// paint rectangle; an overlay's paint goes into its 32-bit top-down DIB section, whose
// premultiplied pixels `MsWindow` hands to `plat::presentLayered`.
//
// Made only by `create` and `createOverlay` (through `platformWindowFactory`); the `UWindow`
// holds the one reference and releases it when it closes, which destroys the native window.
// The seam window's user data holds the `MsWindow` from construction until WM_DESTROY, so the
// window procedure (nativewindowproc.h) finds it. Top-level windows are separate windows owned
// by the hidden frame window (the separate-window mode). Main thread only.
#pragma once

#include "sequencer/win/plat/plattypes.h"
#include "sequencer/win/window/iplatformwindow.h"

class FMessage;
class OleDropTarget;
class UView;
class UWindow;

namespace plat {
enum class Role;
}

// The window types of `UWindow::getWindowType`.
enum WindowType : int32 {
    kDocumentWindow = 0,
    kPanelWindow = 1,
    kModalDialogWindow = 2,
    kPopupWindow = 3,
    kFullScreenWindow = 4,
    kDesktopWindow = 5,
    kOverlayWindow = 6,
    kChildWindow = 7,
    kRenderWindow = 8,
};

// The style bits of a `UWindow` that decide its native window.
enum WindowStyleBits : uint32 {
    kStyleSizable = 0x1,
    kStyleMaximizable = 0x4,
    kStyleMinimizeCaption = 0x8,
    kStyleSystemCaption = 0x10,
    kStyleCaptionOnly = 0x40,
    kStyleFramed = 0x80,
    kStyleSizeGrip = 0x800,
    kStyleNoActivate = 0x10000,
    kStyleTopmost = 0x400000,
    kStyleAnimated = 0x800000,
    kStyleOwnContext = 0x1000000,
    // Shown while its owner is active, hidden while it is not (a palette).
    kStyleFollowsOwnerActivation = 0x4000000,
};

// What a window's type and style bits make of its native window.
struct NativeWindowStyle {
    uint32 style = 0;
    uint32 exStyle = 0;
    plat::Role role;
    const char* windowClass = nullptr;
    // Whether an owner is chosen (a desktop window and a child window get none).
    bool chooseOwner = true;
};

// The candidates for the owner of a top-level window, already read from the window system.
struct OwnerCandidates {
    plat::HWnd parentWindow = 0; // the root window of the parent UI window's platform window
    plat::HWnd modalOwner = 0;   // the owner `findOwnerWindow` picks (modal dialogs)
    plat::HWnd mainWindow = 0;   // the root window of the desktop's main window
    plat::HWnd frame = 0;        // the hidden frame window
};

class MsWindow : public CmObject, public IPlatformWindow, public IOffscreenUpdate {
public:
    FOBJECT_TYPE(MsWindow, CmObject)

    // Window classes; the first two main ones differ only in the class style of the seam.
    static constexpr const char* kWindowClass = "TolvaneWindowClass";
    static constexpr const char* kMdiWindowClass = "TolvaneMDIWindowClass";
    static constexpr const char* kOwnContextWindowClass = "TolvaneWindowClassODC";

    // Makes the native window of window; parent is the parent's `plat::HWnd` (as a pointer-sized
    // value), required for child windows and otherwise null (an owner is chosen). Answers the
    // `IPlatformWindow` part with one reference, or null when the native window cannot be made.
    static IPlatformWindow* create(UWindow* window, void* parent);
    // A transparent, non-activating window over parentWindow (an `MsWindow`), rect in screen
    // coordinates; null when parentWindow is no `MsWindow` or the window cannot be made.
    static IPlatformWindow* createOverlay(UWindow* window, const FRect& rect, IPlatformWindow* parentWindow);
    // The animation of windows with kStyleAnimated: a fade in (AW_BLEND) over durationMs; other
    // animations and duration 0 show at once.
    static void setShowAnimation(int32 flags, int32 durationMs);
    static void getShowAnimation(int32& flags, int32& durationMs);

    // The native style, extended style, role and class for a window type and style bits.
    static NativeWindowStyle nativeStyle(int32 type, uint32 styleBits);
    // The owner of a top-level window without a given parent; may add to exStyle (a full-screen
    // window that is never activated gets no owner and becomes a tool window).
    static plat::HWnd chooseOwner(int32 type, uint32 styleBits, const OwnerCandidates& candidates,
                                  uint32& exStyle);

    // The `MsWindow` behind an interface pointer (its object part, then the type test), or null.
    static MsWindow* cast(FUnknown* unknown);
    // The `MsWindow` kept in a native window's user data, or null.
    static MsWindow* fromHandle(plat::HWnd hwnd);
    // Registers the three main window classes (once); false when the seam refused them.
    static bool registerWindowClasses();
    // Unregisters the classes that were registered; run at exit.
    static void unregisterWindowClasses();

    // FUnknown: the two platform-window ids give the `IPlatformWindow` part, the offscreen id
    // the `IOffscreenUpdate` part; every other id goes to `FObject`.
    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override;
    uint32 release() override;

    // "Idle": presents a collected overlay redraw; true for "Idle", else false.
    int32 handleMessage(FMessage* message) override;
    // Never copied: the native window, its surface and registration belong to one object.
    CmObject* clone() const override { return nullptr; }

    // Added operations: a native window is not a native control, not a text field, and keeps the
    // pointer position relative to its client area.
    virtual bool isNativeControl() const { return false; }
    virtual bool isTextEdit() const { return false; }
    virtual bool getClientMousePosition(UPoint& out);

    // IPlatformWindow, in slot order.
    void show(bool visible) override;
    void setTitle(const char16* title) override;
    void setSize(const UPoint& position, const UPoint& size) override;
    void update() override;
    void center() override;
    void activate() override;
    bool enable(bool state) override;
    void invalidate(const FRect& rect) override;
    void drawBackground(const FRect& rect) override;
    void setShowState(int32 flags) override;
    void* getHandle() override;
    void clientToScreen(UPoint& point) override;
    void setStyle(int32 bit, bool on) override;
    void reserved() override {}
    void setOpacity(float opacity) override;
    void scroll(const FRect& area, const UPoint& delta) override;
    void convertPoint(int32 toType, UPoint& point) override;
    void setModal(int32 state) override;
    int32 getModalState() override { return modalState; }
    bool setMouseCapture(bool on) override;
    bool addTooltip(UView* view, const char16* text) override;
    bool removeTooltip(UView* view) override;
    void setTransparencyColor(const UColor& colour) override;
    bool getRestoredRect(FRect& out) override;
    void* getOffscreenDC() override;

    // IOffscreenUpdate.
    void update(void* dc) override;

    UWindow* getWindow() const { return window; }
    plat::HWnd getHwnd() const { return hwnd; }
    plat::HWnd getSizeGrip() const { return sizeGrip; }
    plat::HWnd getTooltip() const { return tooltip; }
    int32 getType() const { return type; }
    bool isRedrawPending() const { return redrawPending; }

    // Tells the `UWindow` its outer and client rectangles after the native window moved or (with
    // sizeChanged) was resized; nothing for a minimized window.
    void updateBounds(bool sizeChanged);
    // Puts the size grip into the bottom-right corner of the client area, hidden while maximized.
    void placeSizeGrip();
    // Called when the native window is destroyed: revokes the drop target and forgets the handle.
    void nativeDestroyed();

protected:
    MsWindow(UWindow* window, plat::HWnd hwnd, plat::HWnd sizeGrip, plat::HWnd tooltip,
             OleDropTarget* dropTarget);
    ~MsWindow() override;

private:
    // Shows the window fading in over the show animation's duration.
    void showBlended(int32 command);
    // Puts an overlay's pixels on screen: the own offscreen context's, or those of another
    // memory context handed to `update` before the overlay made its own.
    void present(void* dc);
    void dropOffscreen();

    UWindow* window = nullptr; // not counted: the window owns this object
    plat::HWnd hwnd = 0;
    plat::HWnd sizeGrip = 0;
    plat::HWnd tooltip = 0;
    OleDropTarget* dropTarget = nullptr; // one reference, registered with the seam
    // Overlays: a 32-bit top-down DIB section of the client size, selected into a memory DC.
    void* offscreenBitmap = nullptr;   // win32::HBITMAP
    void* offscreenPrevious = nullptr; // what the DC held before it (given back before DeleteDC)
    void* offscreenBits = nullptr;     // its premultiplied pixels, rows of width * 4 bytes
    void* offscreenDC = nullptr;       // win32::HDC
    int32 offscreenWidth = 0;
    int32 offscreenHeight = 0;
    bool redrawPending = false;
    int32 type = 0;
    int32 modalState = kNotModal;
};
