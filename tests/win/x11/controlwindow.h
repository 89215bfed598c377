// `seamtest::ControlWindowTest`: the on-screen setting of the value-control tests (sliders,
// knobs): a `UController`, a document window at (100, 100, 460, 330) shown, painted and focused,
// the controls a test adds in `addControls`, and values whose edits reach an `EditRecorder`
// journal (with their numbers), so that a test counts the "BeginEdit"/"EndEdit" pairs of one
// gesture. The hand moves the pointer and the buttons from the tester's connection while this
// thread runs the program's loop. `ControlIdleScript` runs scripted steps at the idle steps of a
// modal loop that holds the thread (a popup's). Main thread only.
#pragma once

#include "tests/support/ui/valuetest.h"
#include "tests/win/x11/x11fixture.h"

#include "sequencer/base/values/upoint.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

class UController;
class UIntValue;
class UValue;
class UView;

namespace seamtest {

class TypedWindow;

// Runs the next step at each idle step it hears; answers 0 once no step is left.
class ControlIdleScript : public CmObject {
public:
    int32 handleMessage(FMessage*) override;
    std::deque<std::function<void()>> steps;
};

class ControlWindowTest : public X11Test {
protected:
    using Journal = std::vector<std::string>;

    void SetUp() override;
    void TearDown() override;

    // Adds the test's controls to window(), before it is focused and the journal is cleared.
    virtual void addControls() = 0;
    // The window's style (a sizable window for the tests that resize it).
    virtual uint32 windowStyle() const { return 0; }

    // The value starts at start and reports its edits to the journal (tag 7); the fixture keeps
    // a reference until the test ends.
    UValue* recordedValue(UIntValue* value, int32 start);
    bool pump(const std::function<bool()>& pred, uint32 timeoutMs = 2000);
    void settle(uint32 ms = 60);
    static UPoint screenOf(UView* view, const UPoint& client);
    // Presses at the first point (client coordinates), moves through the others, releases at
    // the last one, and runs the loop until the view (when tracking tells) has let go.
    void drag(UView* view, const std::vector<UPoint>& points, const std::function<bool()>& letGo = {});
    // The pointer's point on the screen.
    UPoint pointer();
    // The journal so far, which starts again empty.
    Journal take();
    static int32 count(const Journal& journal, const char* entry);
    // One "BeginEdit" and one "EndEdit" since the last take.
    void expectOnePair(const char* what);

    EditRecorder recorder;
    ControlIdleScript script;
    UController* controller = nullptr;
    TypedWindow* window = nullptr;
    std::vector<UValue*> values;
    plat::HWnd hwnd = 0;
};

} // namespace seamtest
