// Modality and activation: the process-wide bookkeeping around modal windows and modal
// sections. A modal section (a native dialog, an error box) disables the floating tool windows
// while it runs; a modal window (`IPlatformWindow::setModal`) disables every other enabled
// window of ours while it runs, and a nested one disables the one before it. Each gives back
// exactly what it took: a window that was already disabled stays disabled.
//
// The functions work on `ModalityWindows`, the few native window operations they need: the
// seam's by default, a fake in tests. UI thread only; nothing here is locked.
#pragma once

#include "sequencer/win/plat/plattypes.h"

#include <vector>

class UWindow;

// The native window operations modality needs.
class ModalityWindows {
public:
    // Our top-level windows, front first.
    virtual std::vector<plat::HWnd> topLevelWindows() = 0;
    virtual bool isEnabled(plat::HWnd hwnd) = 0;
    virtual bool isVisible(plat::HWnd hwnd) = 0;
    // Whether the window is a floating tool window (WS_EX_TOOLWINDOW).
    virtual bool isToolWindow(plat::HWnd hwnd) = 0;
    virtual void enable(plat::HWnd hwnd, bool on) = 0;
    // Activates the window and gives it the keyboard focus unless the focus lies inside it.
    virtual void activate(plat::HWnd hwnd) = 0;
    // The hidden frame window, 0 when there is none.
    virtual plat::HWnd frameWindow() = 0;

protected:
    ~ModalityWindows() = default;
};

// The operations in use: the one set with setModalityWindows, else the seam's.
ModalityWindows& modalityWindows();
// Tests give a fake; null goes back to the seam's. Not owned.
void setModalityWindows(ModalityWindows* windows);

// The modal-section count of the desktop: how many modal sections and modal windows are open.
int32 modalSectionCount();
void changeModalSectionCount(int32 delta);

// The owner of a native modal window: a non-null owner stays; else the native window of the
// desktop's first modal dialog, else its active window, else its first document window, else
// its first panel; the frame window when there is none or it has no native window.
void findOwnerWindow(plat::HWnd& owner);
// Opens a modal section: saves the current modal window in saved and clears it, chooses owner,
// and (outermost section only) disables the enabled, visible tool windows other than the frame.
void beginModalSection(plat::HWnd& saved, plat::HWnd& owner);
// Closes it: the outermost section enables what its begin disabled; the modal window comes back.
void endModalSection(plat::HWnd saved);
void setModalWindow(plat::HWnd hwnd);
// The current modal window; 0 while an enable operation runs (so it may disable it).
plat::HWnd getModalWindow();
void setEnablingInProgress(int32 on);
// Nothing in the separate-window mode: the frame stays hidden and enabled.
void activateFrame();
void enableFrame(bool on);
// Raises and activates the desktop's main window, if there is one.
void bringToFront();
// There is no client area of a multiple-document frame here: false.
bool setMdiBackground(uint32 colour);

// The modal windows of `IPlatformWindow::setModal`, newest first.
class ModalWindowStack {
public:
    // Makes hwnd (the native window of window) modal. The outermost one disables the frame and
    // every other enabled, visible top-level window and remembers them; a nested one disables
    // the modal window before it.
    static void enter(UWindow* window, plat::HWnd hwnd);
    // Ends hwnd's modal state: a nested one enables, activates and focuses the modal window
    // before it; the outermost one enables exactly the remembered windows.
    static void leave(UWindow* window, plat::HWnd hwnd);
    // The newest modal window, or null.
    static UWindow* top();
    static plat::HWnd topHandle();
    // The windows the outermost modal window disabled and will enable again.
    static const std::vector<plat::HWnd>& remembered();
    // Forgets everything (tests, and the seam closing).
    static void reset();
};
