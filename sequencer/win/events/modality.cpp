/*
 * Keeps track of which windows are disabled while something modal runs, so that the same ones can
 * be enabled again. Sections and modal windows share one count, and whichever finds it at 0 is the
 * outermost and does the wide disabling. Sections save and restore the current modal window
 * through their caller, while ModalWindowStack keeps its own list of entries, newest first. Each
 * begin or enter needs its matching end or leave, or the count never returns to 0 and the
 * outermost windows stay disabled.
 */
#include "sequencer/win/events/modality.h"

#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/win/events/mseventhandler.h"
#include "sequencer/win/plat/window.h"
#include "sequencer/win/window/iplatformwindow.h"
#include "sequencer/win/window/windowlinks.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

class SeamWindows final : public ModalityWindows {
public:
    std::vector<plat::HWnd> topLevelWindows() override { return plat::enumTopLevel(); }
    bool isEnabled(plat::HWnd hwnd) override { return plat::isEnabled(hwnd); }
    bool isVisible(plat::HWnd hwnd) override { return plat::isVisible(hwnd); }
    bool isToolWindow(plat::HWnd hwnd) override {
        return (plat::getWindowLong(hwnd, plat::GWL_EXSTYLE) & plat::WS_EX_TOOLWINDOW) != 0;
    }
    void enable(plat::HWnd hwnd, bool on) override { plat::enableWindow(hwnd, on); }
    void activate(plat::HWnd hwnd) override {
        plat::activate(hwnd);
        const plat::HWnd focus = plat::getFocus();
        // When the focus is on a child of hwnd, its root is hwnd and it stays put, so activating a
        // dialog does not move the user out of the field being edited.
        if (!focus || plat::getRoot(focus) != hwnd) plat::setFocus(hwnd);
    }
    plat::HWnd frameWindow() override { return MsEventHandler::getFrameWindow(); }
};

SeamWindows seamWindows;
ModalityWindows* replacementModality = nullptr;

plat::HWnd currentModalWindow = 0;
int32 enablingInProgress = 0;
// Filled by the outermost section and emptied when the count is back at 0; inner sections leave it
// alone.
std::vector<plat::HWnd> disabledToolWindows;
// Stands in for the desktop's modal-section count while no desktop keeps one.
int32 sectionCount = 0;

struct ModalEntry {
    UWindow* window;
    plat::HWnd hwnd;
    // The windows this one disabled when it came (the modal window before it) or took over from
    // one that ended under it; it gives them back when it ends.
    std::vector<plat::HWnd> disabledBelow;
};
std::vector<ModalEntry> modalWindows; // newest first
std::vector<plat::HWnd> rememberedWindows;

// While the flag is set getModalWindow answers 0. The flag is a plain on and off, not a count, so
// it is already off again after the first of two nested calls ends.
void enableThroughPlatform(plat::HWnd hwnd, bool on) {
    // The window procedure must not re-enable the current modal window during this call.
    setEnablingInProgress(1);
    modalityWindows().enable(hwnd, on);
    setEnablingInProgress(0);
}

} // namespace

ModalityWindows& modalityWindows() {
    return replacementModality ? *replacementModality : seamWindows;
}

void setModalityWindows(ModalityWindows* windows) {
    replacementModality = windows;
}

int32 modalSectionCount() {
    UDesktop* desktop = UDesktop::instance();
    return desktop ? desktop->getModalCount() : sectionCount;
}

// On a desktop only the sign of delta matters, so one call opens or closes a single section.
void changeModalSectionCount(int32 delta) {
    if (UDesktop* desktop = UDesktop::instance()) {
        if (delta > 0)
            desktop->beginModalSection();
        else if (delta < 0 && desktop->getModalCount() > 0)
            desktop->endModalSection();
        return;
    }
    // An unmatched close stops at 0; a negative count would keep the next section from being
    // recognised as the outermost.
    sectionCount = std::max(0, sectionCount + delta);
}

void findOwnerWindow(plat::HWnd& owner) {
    if (owner) return;
    UWindow* found = windowlinks::firstWindowOfType(2);
    if (!found) found = windowlinks::activeWindow();
    if (!found) found = windowlinks::firstWindowOfType(0);
    if (!found) found = windowlinks::firstWindowOfType(1);
    owner = found ? windowlinks::handleOf(found) : 0;
    // A window found above but without a native handle leads straight here; the later candidates
    // are not tried.
    if (!owner) owner = modalityWindows().frameWindow();
}

void beginModalSection(plat::HWnd& saved, plat::HWnd& owner) {
    saved = currentModalWindow;
    currentModalWindow = 0;
    findOwnerWindow(owner);
    // Tested before the count goes up, so 0 means that no section or modal window is open yet.
    if (modalSectionCount() == 0) {
        ModalityWindows& windows = modalityWindows();
        disabledToolWindows.clear();
        const plat::HWnd frame = windows.frameWindow();
        for (plat::HWnd hwnd : windows.topLevelWindows()) {
            if (hwnd == frame || !windows.isEnabled(hwnd) || !windows.isVisible(hwnd) ||
                !windows.isToolWindow(hwnd))
                continue;
            disabledToolWindows.push_back(hwnd);
        }
        // Disabling starts only once the list is complete, so each window is judged by its state
        // before the section began.
        for (plat::HWnd hwnd : disabledToolWindows) windows.enable(hwnd, false);
    }
    changeModalSectionCount(1);
}

void endModalSection(plat::HWnd saved) {
    // The count drops first: closing the outermost section takes it from 1 to 0, and the test
    // below then gives the tool windows back.
    changeModalSectionCount(-1);
    if (modalSectionCount() == 0) {
        ModalityWindows& windows = modalityWindows();
        for (plat::HWnd hwnd : disabledToolWindows) windows.enable(hwnd, true);
        disabledToolWindows.clear();
    }
    // The value must come from the matching beginModalSection, so nested sections have to close in
    // reverse order.
    currentModalWindow = saved;
}

void setModalWindow(plat::HWnd hwnd) {
    currentModalWindow = hwnd;
}

plat::HWnd getModalWindow() {
    return enablingInProgress ? 0 : currentModalWindow;
}

void setEnablingInProgress(int32 on) {
    enablingInProgress = on;
}

void activateFrame() {}

void enableFrame(bool) {}

void bringToFront() {
    UWindow* main = windowlinks::mainWindow();
    if (!main) return;
    // The frame stays hidden here, so it cannot be the one the window manager raises: the main
    // window itself is raised and focused, then activated.
    if (IPlatformWindow* platform = windowlinks::platformWindowOf(main)) platform->activate();
    windowlinks::activate(main, true);
}

bool setMdiBackground(uint32) {
    return false;
}

void ModalWindowStack::enter(UWindow* window, plat::HWnd hwnd) {
    ModalityWindows& windows = modalityWindows();
    // Read before this window is counted; afterwards the count would be at least 1 and every
    // window would look nested.
    const bool nested = modalSectionCount() > 0;
    changeModalSectionCount(1);
    ModalEntry entry{window, hwnd, {}};
    if (nested) {
        // The list can be empty here when only a modal section is open; then there is no earlier
        // modal window to disable.
        if (!modalWindows.empty()) {
            enableThroughPlatform(modalWindows.front().hwnd, false);
            entry.disabledBelow.push_back(modalWindows.front().hwnd);
        }
    } else {
        enableFrame(false);
        rememberedWindows.clear();
        const plat::HWnd frame = windows.frameWindow();
        for (plat::HWnd other : windows.topLevelWindows()) {
            if (other == frame || other == hwnd || !windows.isEnabled(other) || !windows.isVisible(other))
                continue;
            // Windows that were already disabled are left out, so leave does not enable something
            // another part of the program had disabled.
            rememberedWindows.push_back(other);
        }
        // Set before the others are disabled, so code that runs during those calls already sees
        // hwnd as the modal window.
        setModalWindow(hwnd);
        for (plat::HWnd other : rememberedWindows) windows.enable(other, false);
    }
    modalWindows.insert(modalWindows.begin(), std::move(entry));
}

// Handles three cases: a window ending under a newer one, the newest one ending with others still
// open, and the last one ending. For example, with A, B and C opened in turn, C holds B and B
// holds A. If B ends first, C takes over A and holds both; when C ends, B is enabled, then A is
// enabled and activated.
void ModalWindowStack::leave(UWindow* window, plat::HWnd hwnd) {
    ModalityWindows& windows = modalityWindows();
    changeModalSectionCount(-1);
    const auto found = std::find_if(modalWindows.begin(), modalWindows.end(), [&](const ModalEntry& e) {
        return e.window == window && e.hwnd == hwnd;
    });
    std::vector<plat::HWnd> giveBack;
    if (found != modalWindows.begin() && found != modalWindows.end()) {
        // A window that ends under a newer modal one stays disabled, like everything the newer
        // one keeps from the user: the newer one gives it back, with what it had disabled, when
        // it ends itself.
        std::vector<plat::HWnd>& heir = std::prev(found)->disabledBelow;
        // Must come before the erase, which destroys the list being copied. The heir sits earlier
        // in the vector, so erasing does not move it.
        heir.insert(heir.end(), found->disabledBelow.begin(), found->disabledBelow.end());
        modalWindows.erase(found);
        setModalWindow(modalWindows.front().hwnd);
        return;
    }
    if (found != modalWindows.end()) {
        // Moved out because the entry is about to be erased, while the handles are needed further
        // down.
        giveBack = std::move(found->disabledBelow);
        modalWindows.erase(found);
    }
    if (modalSectionCount() > 0) {
        enableThroughPlatform(hwnd, true);
        const plat::HWnd previous = modalWindows.empty() ? 0 : modalWindows.front().hwnd;
        // The earlier window becomes the modal one again before anything is enabled, so the calls
        // below run with the right one on record.
        if (previous) setModalWindow(previous);
        for (plat::HWnd other : giveBack)
            if (other != previous) enableThroughPlatform(other, true);
        if (previous) {
            enableThroughPlatform(previous, true);
            windows.activate(previous);
        }
    } else {
        setModalWindow(0);
        enableFrame(true);
        // Holds the modal windows that ended under this one: if A ends while B is open, A stays
        // disabled until B ends here.
        for (plat::HWnd other : giveBack) windows.enable(other, true);
        for (plat::HWnd other : rememberedWindows) windows.enable(other, true);
        rememberedWindows.clear();
    }
}

UWindow* ModalWindowStack::top() {
    return modalWindows.empty() ? nullptr : modalWindows.front().window;
}

plat::HWnd ModalWindowStack::topHandle() {
    return modalWindows.empty() ? 0 : modalWindows.front().hwnd;
}

// Returns the live list, which the next outermost enter or leave changes; copy it to keep it.
const std::vector<plat::HWnd>& ModalWindowStack::remembered() {
    return rememberedWindows;
}

// Only the records are dropped: no window is enabled, a desktop's own section count is untouched,
// and a replacement set with setModalityWindows stays in use.
void ModalWindowStack::reset() {
    modalWindows.clear();
    rememberedWindows.clear();
    disabledToolWindows.clear();
    currentModalWindow = 0;
    enablingInProgress = 0;
    sectionCount = 0;
}
