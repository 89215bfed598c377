// The on-screen harness of the skin's controls: a fixture skin (by default "controls",
// tests/data/ui/skins/controls/skin.xml; a test names another folder with `skinFolder`) loaded
// by the program's own skin manager, one of its templates (by default "Controls", the whole window) built
// into a document window on the X server, and the user's hand driven by xdotool.
//
// - Set-up: a fresh default scheme, a `UController` for the timers and deferred updates, a new
//   global `UIWizard` that loads the skin folder, the test's values published on the recording
//   controller (`publishValues`), the template built with that controller into a window at
//   (kWindowLeft, kWindowTop) of the template's size, shown, focused and painted. A template
//   the skin lacks fails the set-up; inside it a "view" whose template is empty or missing
//   builds an empty view, so every family's file may be a placeholder.
// - Views: `view(name)` finds a built view by name (depth first, as the skin named it);
//   `screenRect(name)` gives its frame on the screen as the desktop's view map has it: the set-up
//   points SEQ_TEST_VIEWMAP at a file of its own, the desktop's idle step writes the named views
//   there as it does for a program driven from outside, and the rectangle is read back from that
//   file (the first line of the name; the map lists visible views only). Views without a name (a radio
//   group's buttons) are placed from the view tree (`screenRect(const UView*)`); `treeRect(name)` does the
//   same by name.
// - The hand: `clickAt`, `doubleClickAt`, `dragFromTo`, `moveTo` and `pressKey` run xdotool
//   (`mousemove --sync` first, an argument vector, never a shell) while this thread keeps the
//   program's loop running, so the controls' tracking loops and timers go on as for a user;
//   the *View forms aim at a view's centre, or at a point of it given in its own frame.
// - `controller()`: the recording controller the controls bind to. Its values are published by
//   name; `record(value)` makes a value report its edits to the journal, so a test counts the
//   "BeginEdit"/"EndEdit" pairs of one gesture (`countEdits`).
// - Dialogs: a skin dialog that a click (or a call) opens runs its own modal loop, and the
//   click's xdotool run returns only once that loop has ended. What the test does inside the
//   dialog goes into `whenModal(step)`: the step runs once, from inside that loop, as soon as a
//   new modal window is open and shown; it may use the hand, the pump and pictures, and ends with
//   the dialog closed (by a click, a key or `endDialog`). `modalWindow()` is the dialog then,
//   `viewIn(window, name)` finds its views by name.
// - Pictures: `screenshot(name)` keeps <build>/test-artefacts/ui/<name>.png (xwd + convert, see
//   tests/support/windowpicture.h); `viewPixels(name)` reads a view's pixels back from the
//   server (0x00RRGGBB, rows top-down) and `pixelAt` one pixel of the screen; `startGrabbing`
//   reads a view's pixels every 10 ms from inside whatever loop runs (a click's too) until
//   `stopGrabbing` hands the frames over, for looks that change while a gesture runs (fades).
//
// Main thread only.
#pragma once

#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"
#include "tests/support/ui/skincontroller.h"
#include "tests/support/ui/valuetest.h"
#include "tests/win/x11/x11fixture.h"

#include "sequencer/base/objects/ftypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class UController;
class UScheme;
class UView;
class UWindow;
class UValue;
class UIWizard;

namespace seamtest {

class TypedWindow;

// The controller the fixture skin's controls bind to: values by name (SkinTestController) and a
// journal of the edit messages of the values it records.
class SkinWindowController : public SkinTestController {
public:
    // The value reports its edits ("BeginEdit", "EndEdit", each change) to the journal; tag is
    // the tag the journal notes it by.
    void record(UValue* value, int32 tag);
    // How often the journal holds entry ("BeginEdit", "EndEdit").
    int32 countEdits(const char* entry) const;
    const std::vector<std::string>& journal() const { return edits.journal; }
    void clearJournal() { edits.journal.clear(); }

private:
    EditRecorder edits;
};

class SkinWindowTest : public X11Test {
protected:
    // Where the window's client area lies on the screen.
    static constexpr int32 kWindowLeft = 20;
    static constexpr int32 kWindowTop = 20;

    void SetUp() override;
    void TearDown() override;

    // The fixture skin's folder below the test data folder; its skin.xml is loaded.
    virtual const char* skinFolder() const { return "ui/skins/controls"; }
    // The template built into the window.
    virtual const char8* templateName() const { return "Controls"; }
    // Publishes the values the controls bind to, before the template is built.
    virtual void publishValues(SkinWindowController&) {}

    // The built view of that name (depth first); null when there is none.
    UView* view(const char8* name) const;
    // The view's frame on the screen from the view map, waiting (running the loop) up to 3 s
    // for the desktop to write it; an empty rectangle (and a failure) when the map has no such
    // view.
    plat::Rect screenRect(const char8* name) const;
    // The same read from the view tree; empty without the view.
    plat::Rect treeRect(const char8* name) const;
    // A point of the view's frame (its own coordinates) on the screen.
    plat::Point screenPoint(const char8* name, int32 x, int32 y) const;
    // The centre of the view on the screen.
    plat::Point centreOf(const char8* name) const;
    // The same for a view found otherwise (a radio group's nameless buttons).
    static plat::Rect screenRect(const UView* view);
    static plat::Point centreOf(const UView* view);

    // The hand. Each moves the pointer with --sync first; false (with xdotool's words in the
    // failure) when xdotool could not run or failed.
    bool moveTo(plat::Point where);
    bool clickAt(plat::Point where, unsigned int button = 1);
    bool doubleClickAt(plat::Point where);
    // Presses at from, moves to to in steps while held, releases there.
    bool dragFromTo(plat::Point from, plat::Point to);
    // A key or combination in xdotool's words ("Return", "shift+Down", "a").
    bool pressKey(const char* keys);
    bool clickView(const char8* name) { return clickAt(centreOf(name)); }
    bool doubleClickView(const char8* name) { return doubleClickAt(centreOf(name)); }
    // Runs xdotool with the arguments while the program's loop runs.
    bool runXdotool(const std::vector<std::string>& args);
    // xdotool's words for a move to where from the pointer's point from; the pointer's point now.
    static std::vector<std::string> moveWords(plat::Point where, plat::Point from);
    plat::Point pointerNow();

    // Runs the program's loop until pred holds; false after timeoutMs.
    bool pump(const std::function<bool()>& pred, uint32 timeoutMs = 3000) const;
    // Runs the program's loop for ms.
    void settle(uint32 ms = 100) const;

    // The step runs once from inside the next modal window's loop, once the window is shown.
    void whenModal(std::function<void()> step);
    // Whether the step given to whenModal has run.
    bool modalStepRan() const { return modalRan; }
    // The newest modal window; null without one.
    static UWindow* modalWindow();
    // The view of that name below root (depth first); null for none.
    static UView* viewIn(UView* root, const char8* name);

    // Keeps a picture of the window (the skin's window, or the one given) as
    // <build>/test-artefacts/ui/<name>.png; its path, or "" (with a non-fatal failure saying why).
    std::string screenshot(const char* name, UWindow* of = nullptr);
    // The view's pixels as the server shows them; empty without the view.
    std::vector<uint32> viewPixels(const char8* name);
    // One pixel of the screen, 0x00RRGGBB.
    uint32 pixelAt(plat::Point where);
    // Frames of the view (placed by the view tree) every 10 ms until stopGrabbing, which answers
    // them in order; one grab at a time.
    void startGrabbing(const char8* name);
    std::vector<std::vector<uint32>> stopGrabbing();

    SkinWindowController& controller() { return *recording; }
    UIWizard& wizard() const { return *skin; }
    TypedWindow& window() const { return *shown; }
    UView& root() const { return *built; }
    plat::HWnd handle() const { return hwnd; }

private:
    // The view map's line of that name as a rectangle; false without one.
    bool viewMapRect(const std::string& name, plat::Rect& out) const;
    // The modal step's timer tick: runs the step once a new modal window is shown.
    static void modalTick(plat::HWnd, uint32, uint64, uint32);

    // The grab timer's tick.
    static void grabTick(plat::HWnd, uint32, uint64, uint32);

    UView* grabbed = nullptr;
    uint64 grabTimer = 0;
    std::vector<std::vector<uint32>> frames;
    std::function<void()> modalStep;
    UWindow* modalBefore = nullptr;
    uint64 modalTimer = 0;
    bool modalRan = false;

    std::unique_ptr<TempFolder> mapFolder;
    std::unique_ptr<ScopedEnv> mapVariable;
    UScheme* scheme = nullptr;
    UController* uiController = nullptr;
    UIWizard* skin = nullptr;
    SkinWindowController* recording = nullptr;
    UView* built = nullptr;
    bool builtAdded = false;
    TypedWindow* shown = nullptr;
    plat::HWnd hwnd = 0;
};

} // namespace seamtest
