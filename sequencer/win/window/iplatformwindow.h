// `IPlatformWindow`: how a `UWindow` drives the native window behind it. The window system never
// touches an X window itself; it holds the interface a `MsWindow` hands out when the window
// opens and calls it to show, move, repaint, enable and capture, to run the modal loop and to
// reach the offscreen surface of overlay windows. `IOffscreenUpdate` is the second interface of
// the same object: the screen draw device calls it when it has drawn an overlay's content.
//
// Windows reach `MsWindow::create` and `MsWindow::createOverlay` only through
// `platformWindowFactory`, which tests point at fakes. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

struct FRect;
class UColor;
class UPoint;
class UView;
class UWindow;

class IPlatformWindow : public FUnknown {
public:
    // {F932FF7E-47C6-47B5-81A8-BDB53AC3C780}
    static constexpr TUID iid = makeTUID(0xF932FF7E, 0x47C647B5, 0x81A8BDB5, 0x3AC3C780);
    // {215E774A-0A33-4A9D-B353-85CD020BACE2}: the extension id, answered by the same part.
    static constexpr TUID extensionIid = makeTUID(0x215E774A, 0x0A334A9D, 0xB35385CD, 0x020BACE2);

    // Modal states of setModal and getModalState.
    enum ModalState : int32 { kModalLoop = 0, kModal = 1, kNotModal = 2 };
    // Show-state bits of setShowState.
    enum ShowState : int32 { kRestore = 0, kMinimize = 1, kMaximize = 2 };

    // Shows (as the window's show state and style ask) or hides the native window.
    virtual void show(bool visible) = 0;
    virtual void setTitle(const char16* title) = 0;
    // position: where the outer frame goes; size: the client size.
    virtual void setSize(const UPoint& position, const UPoint& size) = 0;
    // Paints pending invalid areas now.
    virtual void update() = 0;
    virtual void center() = 0;
    // Restores a minimized window, activates it and brings it to the top.
    virtual void activate() = 0;
    virtual bool enable(bool state) = 0;
    // rect in window (client) coordinates.
    virtual void invalidate(const FRect& rect) = 0;
    virtual void drawBackground(const FRect& rect) = 0;
    // kMinimize, else kMaximize, else restore.
    virtual void setShowState(int32 flags) = 0;
    // The native window (the X window id), as a pointer-sized value.
    virtual void* getHandle() = 0;
    virtual void clientToScreen(UPoint& point) = 0;
    // Only 0x4 (the maximize box) changes anything.
    virtual void setStyle(int32 bit, bool on) = 0;
    // Reserved slot: does nothing.
    virtual void reserved() = 0;
    // A translucent window below 1.0, opaque at 1.0; nothing for overlays.
    virtual void setOpacity(float opacity) = 0;
    // Moves the pixels of area (window coordinates) by delta and invalidates what it uncovers.
    virtual void scroll(const FRect& area, const UPoint& delta) = 0;
    virtual void convertPoint(int32 toType, UPoint& point) = 0;
    // kModalLoop runs a modal loop until the state changes or the UI quits; kModal begins a
    // modal section the caller runs itself; kNotModal ends it.
    virtual void setModal(int32 state) = 0;
    virtual int32 getModalState() = 0;
    // Takes (on) or releases the pointer capture; true.
    virtual bool setMouseCapture(bool on) = 0;
    virtual bool addTooltip(UView* view, const char16* text) = 0;
    virtual bool removeTooltip(UView* view) = 0;
    virtual void setTransparencyColor(const UColor& colour) = 0;
    // The restored rectangle of a maximized window; false when it cannot be read.
    virtual bool getRestoredRect(FRect& out) = 0;
    // Overlay windows: a memory DC (`win32::HDC`) holding a 32-bit top-down DIB section of the
    // client size, made on demand and kept while the size stays; null for other windows or an
    // empty client area.
    virtual void* getOffscreenDC() = 0;

protected:
    ~IPlatformWindow() = default;
};

class IOffscreenUpdate : public FUnknown {
public:
    // {52232AAD-E562-4DE7-830E-1E2498AED74F}
    static constexpr TUID iid = makeTUID(0x52232AAD, 0xE5624DE7, 0x830E1E24, 0x98AED74F);

    // The overlay's content has been drawn into dc (the DC getOffscreenDC gave): its
    // premultiplied pixels go on screen (at once, or at the next idle step for a window with
    // "collectRedraw").
    virtual void update(void* dc) = 0;

protected:
    ~IOffscreenUpdate() = default;
};

// Where windows get their platform windows. Each function answers the new platform window
// with one reference (the caller releases it), or null when none can be made.
struct PlatformWindowFactory {
    // parent: the native handle of the parent for child windows (type 7), else null (an owner
    // is chosen).
    IPlatformWindow* (*create)(UWindow* window, void* parent);
    // A transparent, non-activating window over parentWindow for an overlay view; rect in
    // screen coordinates.
    IPlatformWindow* (*createOverlay)(UWindow* window, const FRect& rect, IPlatformWindow* parentWindow);
};

// The factory in use: the one set with setPlatformWindowFactory, else the platform's own
// (`MsWindow`).
const PlatformWindowFactory& platformWindowFactory();
// Replaces the factory (tests give fakes); null goes back to the platform's own. The caller
// keeps the factory alive while it is set.
void setPlatformWindowFactory(const PlatformWindowFactory* factory);
