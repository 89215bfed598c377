// The time control on a real X server, with the program's own controller and event handler:
// - Ctrl+C puts the value's time on the CLIPBOARD selection in the time's stored form, which
//   another client (xclip) reads back as that time; Ctrl+V takes it back after the value moved.
// - What other clients offer is refused: plain text, and bytes under the time's own form that
//   hold no time; the value stays as it was.
// - Pad + opens "Add Time" above the control; the offset typed there is added to the value.
// - The set-timecode dialog shows its "Start Position" time control; the timecode typed there
//   sets the project start so that the cursor shows it. Screenshot set-timecode.png (in
//   <build>/test-artefacts/ui), judged by the view tree and the field's pixels.
#include "tests/win/x11/programloop.h"
#include "tests/win/x11/typedwindow.h"
#include "tests/win/x11/x11fixture.h"

#include "sequencer/app/project/parrangement.h"
#include "sequencer/app/project/parrangesetup.h"
#include "sequencer/app/project/psettimecodedialog.h"
#include "sequencer/editors/time/ttimecontrol.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/model/time/values/ttimevalue.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/dialogs/umodaldialog.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/win/events/modality.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/selection.h"
#include "sequencer/win/plat/window.h"
#include "tests/app/parrangementfakesystem.h"
#include "tests/support/outsidetool.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <sys/stat.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Runs an outside tool on a thread of its own while the test pumps the program's loop, so that
// the program answers the tool's selection requests meanwhile.
ToolRun runWhilePumping(const std::vector<std::string>& argv, const std::string& input = {}) {
    ToolRun result;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        result = runTool(argv, input, 10000);
        done = true;
    });
    seamtest::pumpProgramLoop([&] { return done.load(); }, 15000);
    worker.join();
    return result;
}

std::string artefactsFolder() {
    const std::string folder = SEQ_UI_ARTEFACTS_DIR;
    ::mkdir(folder.c_str(), 0755);
    return folder;
}

class TimeControlOnX : public seamtest::X11Test {
protected:
    void SetUp() override {
        seamtest::X11Test::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(toolInstalled("xclip"));
        ModalWindowStack::reset();
        controller = new UController(1);
    }
    void TearDown() override {
        if (window && window->isWindowOpen()) window->close();
        if (controller) controller->idle(false);
        if (window) window->release();
        delete controller;
        ModalWindowStack::reset();
        seamtest::X11Test::TearDown();
    }
    bool pump(const std::function<bool()>& pred, uint32 timeoutMs = 5000) {
        return seamtest::pumpProgramLoop(pred, timeoutMs);
    }
    // A document window with the control, shown and holding the keyboard focus.
    void openWith(UView* view) {
        window = new seamtest::TypedWindow(UWindow::kDocument, 0, FRect(100, 100, 420, 200));
        window->addSubView(view);
        ASSERT_TRUE(window->open());
        window->addRef(); // the window system lets the open window go when it closes
        ASSERT_TRUE(pump([this] { return window->draws > 0; }));
        hwnd = seamtest::handleOf(window);
        ASSERT_NE(hwnd, 0u);
        XSetInputFocus(tester, hwnd, RevertToParent, CurrentTime);
        XSync(tester, False);
        ASSERT_TRUE(pump([this] { return plat::getFocus() == hwnd; }));
    }

    UController* controller = nullptr;
    seamtest::TypedWindow* window = nullptr;
    plat::HWnd hwnd = 0;
};

TEST_F(TimeControlOnX, copiedTimesRoundTripThroughTheClipboardAndForeignDataIsRefused) {
    auto* value = new TTimeValue(TTime(TTimeDomain(TTimeDomain::kSamples, 48000.0), 3000000000.5), false);
    value->setMax(4.0e9);
    auto* field = new TTimeControl(URect(FRect(10, 10, 300, 30)), 0, value, u"time");
    ASSERT_NO_FATAL_FAILURE(openWith(field));
    field->takeFocus();
    ASSERT_TRUE(pump([&] { return field->hasFocus(); }));

    // Ctrl+C: the clipboard is ours, in the time's own form.
    EXPECT_TRUE(field->onKeyDown(UKeyCode(u'c', 0, UKeyCode::kControl)));
    ASSERT_TRUE(plat::ownsClipboard());
    const ToolRun read =
        runWhilePumping({"xclip", "-selection", "clipboard", "-t", TTimeControl::kClipboardTarget, "-o"});
    ASSERT_TRUE(read.started && read.finished && read.exitCode == 0) << read.output;
    TTime copied;
    ASSERT_TRUE(TTimeControl::timeFromBytes(reinterpret_cast<const uint8*>(read.output.data()),
                                            read.output.size(), copied));
    EXPECT_EQ(copied.domain.type, TTimeDomain::kSamples);
    EXPECT_EQ(copied.value, 3000000000.5);

    // The value moves; Ctrl+V takes the copied time back.
    value->setValue(12.0);
    EXPECT_TRUE(field->onKeyDown(UKeyCode(u'v', 0, UKeyCode::kControl)));
    EXPECT_EQ(value->getTimeValue(), 3000000000.5);

    // Another client's text, and bytes under our form that hold no time: refused.
    struct Foreign {
        const char* name;
        const char* target;
        std::string bytes;
    };
    const Foreign offers[] = {
        {"plain text", "UTF8_STRING", "0:01:05.000"},
        {"no time under the time's form", TTimeControl::kClipboardTarget, "\x01\x02garbage"}};
    for (const Foreign& offer : offers) {
        SCOPED_TRACE(offer.name);
        value->setValue(77.0);
        // xclip serves the selection until one request has been answered, then ends.
        std::atomic<bool> served{false};
        ToolRun offered;
        std::thread offering([&] {
            offered = runTool({"xclip", "-selection", "clipboard", "-t", offer.target, "-loops", "1", "-i"},
                              offer.bytes, 10000);
            served = true;
        });
        ASSERT_TRUE(pump([] { return !plat::ownsClipboard(); }, 10000)) << "xclip never took the clipboard";
        // Our form is asked for: plain text is no time; the garbage is read and refused.
        EXPECT_TRUE(field->onKeyDown(UKeyCode(u'v', 0, UKeyCode::kControl)));
        EXPECT_EQ(value->getTimeValue(), 77.0);
        // Taking the clipboard back ends xclip.
        EXPECT_TRUE(field->onKeyDown(UKeyCode(u'c', 0, UKeyCode::kControl)));
        EXPECT_TRUE(pump([&] { return served.load(); }, 12000)) << "xclip did not end";
        offering.join();
    }
    value->release();
}

// A press held in the top quarter nudges at once and again while it is held (after 300 ms, then
// every 100 ms, from a UI timer: the loop keeps running meanwhile); a quick click nudges once,
// and nothing more happens after the release. The counts allow for a loaded machine, whose
// timers come late but never early.
TEST_F(TimeControlOnX, aHeldPressInANudgeZoneRepeatsUntilReleased) {
    auto* value = new TTimeValue(TTime(gSecondsDomain, 600.0), false);
    auto* field = new TTimeControl(URect(FRect(10, 10, 300, 50)), 0, value, u"time");
    ASSERT_NO_FATAL_FAILURE(openWith(field));
    // The seconds field (second from the right), in its top quarter, on the screen.
    const int32 x = field->getClientWidth() -
                    TTimeControl::fieldWidth(4, field->getTimeFields(), field->getGlyphMetrics()) - 3;
    UPoint where(x, 3);
    field->clientToScreen(where);
    moveMouse(where.x, where.y);
    pump([] { return false; }, 100);

    // A quick click: one step.
    button(1, true);
    button(1, false);
    // The press waits for a possible double click before it acts.
    ASSERT_TRUE(pump([&] { return value->getTimeValue() != 600.0; }, 3000));
    pump([] { return false; }, 600);
    EXPECT_EQ(value->getTimeValue(), 601.0);

    // Held for a second: the first step, then one after 300 ms and one every 100 ms.
    moveMouse(where.x - 4, where.y); // apart from the click before: no double click
    const double before = value->getTimeValue();
    button(1, true);
    pump([] { return false; }, 1000);
    button(1, false);
    pump([] { return false; }, 300);
    const double steps = value->getTimeValue() - before;
    EXPECT_GE(steps, 2.0);
    EXPECT_LE(steps, 9.0);
    const double released = value->getTimeValue();
    pump([] { return false; }, 500);
    EXPECT_EQ(value->getTimeValue(), released) << "it went on after the release";
    value->release();
}

// What the user does once the "Add Time" dialog shows: run by a timer from inside the dialog's
// modal loop (which runs inside the Pad + key), so that nothing is sent before the dialog is
// there to take it.
Display* addTimeTester = nullptr;
bool addTimeTyped = false;
UPoint addTimeDialogAt;

void typeIntoAddTime(plat::HWnd, uint32, uint64, uint32) {
    UModalDialog* dialog = TTimeControl::getAddTimeDialog();
    if (addTimeTyped || !dialog || !dialog->isWindowOpen()) return;
    addTimeTyped = true;
    addTimeDialogAt = UPoint(dialog->getFrameRect().rect.left, dialog->getFrameRect().rect.top);
    for (KeySym keysym : {XK_3, XK_Return}) {
        XTestFakeKeyEvent(addTimeTester, XKeysymToKeycode(addTimeTester, keysym), True, CurrentTime);
        XTestFakeKeyEvent(addTimeTester, XKeysymToKeycode(addTimeTester, keysym), False, CurrentTime);
    }
    XSync(addTimeTester, False);
}

// A dialog still open after this long is closed, so that a broken case fails instead of hanging.
void closeAddTime(plat::HWnd, uint32, uint64, uint32) {
    if (UModalDialog* dialog = TTimeControl::getAddTimeDialog()) dialog->endDialog(0);
}

// Pad + in a position's control opens "Add Time" above it, with its field at the opener's field
// (the minutes); the 3 typed there and Return add 3 minutes to the position and close it.
TEST_F(TimeControlOnX, padPlusAddsTheTimeTypedInTheAddTimeDialog) {
    auto* value = new TTimeValue(TTime(gSecondsDomain, 65.0), false);
    auto* field = new TTimeControl(URect(FRect(10, 60, 300, 80)), 0, value, u"time");
    ASSERT_NO_FATAL_FAILURE(openWith(field));
    field->takeFocus();
    ASSERT_TRUE(pump([&] { return field->hasFocus(); }));
    addTimeTester = tester;
    addTimeTyped = false;
    const uint64 actor = plat::setTimer(0, 0, 20, &typeIntoAddTime);
    const uint64 guard = plat::setTimer(0, 0, 10000, &closeAddTime);
    key(XK_KP_Add, true);
    key(XK_KP_Add, false);
    EXPECT_TRUE(pump([&] { return value->getTimeValue() == 65.0 + 180.0; }, 12000))
        << "the position is " << value->getTimeValue() << " s";
    plat::killTimer(0, actor);
    plat::killTimer(0, guard);
    EXPECT_TRUE(addTimeTyped) << "the dialog never showed";
    EXPECT_EQ(TTimeControl::getAddTimeDialog(), nullptr);
    // Above the control: its client origin on the screen, less its height and 25 pixels up and 3
    // to the left (the platform window's one-pixel border aside), not centred on the screen.
    UPoint origin(0, 0);
    field->clientToScreen(origin);
    EXPECT_NEAR(addTimeDialogAt.y, origin.y - field->getClientHeight() - 25, 1);
    EXPECT_NEAR(addTimeDialogAt.x, origin.x - 3, 1);
    value->release();
}

// The dialog of the set-timecode command as the user fills it in.
class SetTimecodeOnX : public TimeControlOnX {
protected:
    void SetUp() override {
        TimeControlOnX::SetUp();
        if (IsSkipped()) return;
        // The program's own scheme: its colours, fonts and metrics.
        scheme = new UScheme;
        scheme->initColors();
        scheme->initFonts();
        // Captions in black on the dialog's light background.
        scheme->setColor(UScheme::kLabelColor, UColor(0xFF000000u));
        UScheme::setDefaultScheme(scheme);
        UScheme::setDialogScheme(scheme);
        manager = new MProject;
        MProject::setInstance(manager);
        document = new PArrangement(nullptr);
        ASSERT_TRUE(TTimeControl::registerSkinClass());
    }
    void TearDown() override {
        if (dialog && dialog->isWindowOpen()) dialog->close();
        if (controller) controller->idle(false);
        if (dialog) dialog->release();
        if (document) document->release();
        MProject::setInstance(nullptr);
        if (manager) manager->release();
        UScheme::setDialogScheme(nullptr);
        UScheme::setDefaultScheme(nullptr);
        if (scheme) scheme->release();
        TimeControlOnX::TearDown();
    }

    UScheme* scheme = nullptr;
    MProject* manager = nullptr;
    FakeArrangementSystem system;
    FakeArrangementSystem::Scope scope{system};
    PArrangement* document = nullptr;
    PArrangeSetTimecodeDialog* dialog = nullptr;
};

TEST_F(SetTimecodeOnX, theTypedStartPositionMakesTheCursorShowIt) {
    PArrangeSetup& setup = *document->getSetup();
    setup.start = TTime(gSecondsDomain, 0.0);
    setup.frameType = TTimeDomain::kFrames25;
    system.position = 10.0;
    dialog = new PArrangeSetTimecodeDialog(document);
    CmArray found;
    dialog->collectSubViewsOfClass("TTimeControl", found, true);
    ASSERT_EQ(found.count(), 1);
    auto* field = static_cast<TTimeControl*>(found.at(0));
    ASSERT_TRUE(dialog->open());
    dialog->addRef();
    const plat::HWnd dialogWindow = seamtest::handleOf(dialog);
    ASSERT_NE(dialogWindow, 0u);
    XSetInputFocus(tester, dialogWindow, RevertToParent, CurrentTime);
    XSync(tester, False);
    ASSERT_TRUE(pump([&] { return plat::getFocus() == dialogWindow; }));
    field->takeFocus();
    ASSERT_TRUE(pump([&] { return field->hasFocus(); }));

    // The user types the hours with the keyboard: Left from the minutes, 0, 1, Return.
    for (KeySym keysym : {XK_Left, XK_0, XK_1, XK_Return}) {
        key(keysym, true);
        key(keysym, false);
    }
    ASSERT_TRUE(pump([&] { return dialog->getTimeValue()->getSeconds() == 3610.0; }))
        << "the field holds " << dialog->getTimeValue()->getSeconds() << " s";
    ASSERT_TRUE(pump([&] { return !(field->getControlFlags() & TTimeControl::kFieldEditing); }));

    // The picture of the dialog with the typed start position.
    dialog->invalidate();
    pump([] { return false; }, 300);
    const std::string dump = artefactsFolder() + "/set-timecode.xwd";
    const std::string picture = artefactsFolder() + "/set-timecode.png";
    const ToolRun shot =
        runWhilePumping({"xwd", "-silent", "-id", std::to_string(dialogWindow), "-out", dump});
    ASSERT_TRUE(shot.started && shot.finished && shot.exitCode == 0) << shot.output;
    const ToolRun converted = runTool({"convert", "xwd:" + dump, "png:" + picture}, {}, 20000);
    EXPECT_TRUE(converted.started && converted.exitCode == 0) << converted.output;
    ::unlink(dump.c_str());

    // Pixel probes on the server's picture of the control's text area: digits at the right end
    // and none at the left end.
    UPoint origin(0, 0);
    field->clientToWindow(origin);
    XImage* image = XGetImage(tester, dialogWindow, origin.x, origin.y, uint32(field->getClientWidth()),
                              uint32(field->getClientHeight()), AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    auto darkIn = [&](int from, int to) {
        int dark = 0;
        for (int x0 = from; x0 < to; ++x0)
            for (int y = 2; y < field->getClientHeight() - 2; ++y) {
                const unsigned long pixel = XGetPixel(image, x0, y);
                const int r = int(pixel >> 16) & 0xFF, g = int(pixel >> 8) & 0xFF, b = int(pixel) & 0xFF;
                if ((r * 3 + g * 6 + b) / 10 < 100) ++dark;
            }
        return dark;
    };
    const int width = field->getClientWidth();
    EXPECT_GT(darkIn(width / 2, width - 1), 0) << "no digits at the right of the field";
    EXPECT_EQ(darkIn(1, 8), 0) << "the digits do not stand at the right";
    XDestroyImage(image);

    // OK: the start moves so that the cursor (10 s) shows 1:00:10:00.
    dialog->findButtonValue(PArrangeSetTimecodeDialog::kOkTag)->plugSetValueEdited(1);
    EXPECT_DOUBLE_EQ(setup.start.convertTo(gSecondsDomain), 3600.0);
    EXPECT_TRUE(document->isModified());
}

} // namespace
