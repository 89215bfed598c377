// The on-screen harness of the skin's controls: the fixture skin "controls"
// (tests/data/ui/skins/controls/skin.xml) loaded by the program's own skin manager, one of its
// templates (by default "Controls", the whole window) built into a document window on the X
// server, and the user's hand driven by xdotool.
//
// - Set-up: a fresh default scheme, a `UController` for the timers and deferred updates, a new
//   global `UIWizard` that loads the skin folder, the test's values published on the recording
//   controller (`publishValues`), the template built with that controller into a window at
//   (kWindowLeft, kWindowTop) of the template's size, shown, focused and painted. A template
//   the skin lacks fails the set-up; a "view" naming a template that an include leaves empty
//   builds an empty view, so every family's file may be a placeholder.
// - Views: `view(name)` finds a built view by name (depth first, as the skin named it);
//   `screenRect(name)` gives its frame on the screen, read from the view tree in this process
//   (the same numbers the desktop's view map, SEQ_TEST_VIEWMAP, writes for a program driven from
//   outside; the tests here run in-process, so they read the tree itself).
// - The hand: `clickAt`, `doubleClickAt`, `dragFromTo`, `moveTo` and `pressKey` run xdotool
//   (`mousemove --sync` first, an argument vector, never a shell) while this thread keeps the
//   program's loop running, so the controls' tracking loops and timers go on as for a user;
//   the *View forms aim at a view's centre, or at a point of it given in its own frame.
// - `controller()`: the recording controller the controls bind to. Its values are published by
//   name; `record(value)` makes a value report its edits to the journal, so a test counts the
//   "BeginEdit"/"EndEdit" pairs of one gesture (`countEdits`).
// - Pictures: `screenshot(name)` keeps <build>/test-artefacts/ui/<name>.png (xwd + convert, see
//   tests/support/windowpicture.h); `viewPixels(name)` reads a view's pixels back from the
//   server (0x00RRGGBB, rows top-down) and `pixelAt` one pixel of the screen.
//
// Main thread only.
#pragma once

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

    // The template built into the window.
    virtual const char8* templateName() const { return "Controls"; }
    // Publishes the values the controls bind to, before the template is built.
    virtual void publishValues(SkinWindowController&) {}

    // The built view of that name (depth first); null when there is none.
    UView* view(const char8* name) const;
    // The view's frame on the screen; an empty rectangle when there is no such view.
    plat::Rect screenRect(const char8* name) const;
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

    // Runs the program's loop until pred holds; false after timeoutMs.
    bool pump(const std::function<bool()>& pred, uint32 timeoutMs = 3000);
    // Runs the program's loop for ms.
    void settle(uint32 ms = 100);

    // Keeps a picture of the window as <build>/test-artefacts/ui/<name>.png; its path, or "" (with
    // a non-fatal failure saying why).
    std::string screenshot(const char* name);
    // The view's pixels as the server shows them; empty without the view.
    std::vector<uint32> viewPixels(const char8* name);
    // One pixel of the screen, 0x00RRGGBB.
    uint32 pixelAt(plat::Point where);

    SkinWindowController& controller() { return *recording; }
    UIWizard& wizard() const { return *skin; }
    TypedWindow& window() const { return *shown; }
    UView& root() const { return *built; }
    plat::HWnd handle() const { return hwnd; }

private:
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
