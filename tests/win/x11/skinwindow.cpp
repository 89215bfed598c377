/*
 * Builds a skin's template in a real window and gives tests the means to find its views, work them
 * with xdotool and read the result from the screen. SetUp puts up scheme, skin, recording
 * controller and window in that order, and TearDown takes them down from the window back.
 * Positions by name come from the view map file that the desktop writes, positions by view from
 * the view tree. Waiting runs the program's loop, because window and test share it; the timers for
 * modal steps and frame grabbing tick only while it runs.
 */
#include "tests/win/x11/skinwindow.h"

#include "tests/win/x11/programloop.h"
#include "tests/win/x11/typedwindow.h"
#include "tests/win/x11/x11readback.h"

#include "tests/support/outsidetool.h"
#include "tests/support/windowpicture.h"
#include "tests/support/xmltags.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktopviewmap.h"
#include "sequencer/win/events/modality.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/window.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace seamtest {

namespace {

// Searches depth first and takes a view before its children, so the root itself can be the answer
// and the first of several views with one name wins. A null root gives null.
UView* findSkinWindowView(UView* view, const std::string& name) {
    if (!view) return nullptr;
    if (view->getName().text8() == name) return view;
    for (UView* child = view->getFirstSubView(); child; child = view->getNextSubView(child))
        if (UView* found = findSkinWindowView(child, name)) return found;
    return nullptr;
}

// The file the desktop's view map is written to here.
constexpr const char* kSkinWindowViewMapFile = "viewmap.txt";

std::string skinWindowNumber(int32 n) {
    return std::to_string(n);
}

// The test whose modal step waits, and the one that grabs frames; one at a time.
SkinWindowTest* gSkinWindowModalWaiter = nullptr;
// The timer callbacks are static and get no pointer to the test, so they find it through these
// two.
SkinWindowTest* gSkinWindowGrabber = nullptr;

} // namespace

// Makes the journal's recorder the value's controller; the tag tells its edits from those of other
// values. The flag adds the begin and end messages of a gesture.
void SkinWindowController::record(UValue* value, int32 tag) {
    value->setController(&edits, tag, false);
    value->setFlag(UValue::kSendEditMessages, true);
}

// Compares whole entries, so "edit 2" does not count an "edit 21".
int32 SkinWindowController::countEdits(const char* entry) const {
    return static_cast<int32>(std::count(edits.journal.begin(), edits.journal.end(), std::string(entry)));
}

// The order matters: each part is in place before the next one uses it. An ASSERT that fails
// leaves the rest unset, which TearDown allows for.
void SkinWindowTest::SetUp() {
    X11Test::SetUp();
    if (IsSkipped()) return;
    // The stack outlives a single test, so a window left on it would be taken for this test's
    // dialog.
    ModalWindowStack::reset();
    mapFolder = std::make_unique<TempFolder>("skinwindow");
    ASSERT_TRUE(mapFolder->ok());
    // Set before the window opens, so that the desktop writes its map into this test's own folder,
    // where viewMapRect reads it.
    mapVariable = std::make_unique<ScopedEnv>(UDesktopViewMap::kPathVariable,
                                              mapFolder->nativeOf(kSkinWindowViewMapFile));
    scheme = new UScheme;
    scheme->initColors();
    scheme->initFonts();
    UScheme::setDefaultScheme(scheme);
    uiController = new UController(1);

    skin = new UIWizard;
    UIWizard::setInstance(skin);
    const std::string skinFile = std::string(skinFolder()) + "/skin.xml";
    const String path = FNFileSystem::fromNativePath(testDataPath(skinFile).c_str());
    ASSERT_TRUE(skin->loadSkin(FNPath(path.text16(), FPath::kFile)))
        << skin->getErrorText().text8() << " " << skin->getContextText().text8();
    skin->finish();

    recording = new SkinWindowController;
    // The values have to be published before the template is built with this controller on the
    // next line.
    publishValues(*recording);
    built = skin->createViewFromTemplate(templateName(), recording->getController());
    ASSERT_NE(built, nullptr) << "the skin has no template " << templateName();

    // The window takes the template's size: a template 400 wide gives a right edge of kWindowLeft
    // + 400.
    const FRect& size = built->getFrameRect().rect;
    shown = new TypedWindow(UWindow::kDocument, 0,
                            FRect(kWindowLeft, kWindowTop, kWindowLeft + static_cast<int32>(size.getWidth()),
                                  kWindowTop + static_cast<int32>(size.getHeight())),
                            u"Controls");
    // Moves the view to the window's origin, whatever position the template gave it.
    built->setSize(URect(FRect(0, 0, size.getWidth(), size.getHeight())), false);
    shown->addSubView(built);
    // From here on the view belongs to the window, and TearDown must not release it a second time.
    builtAdded = true;
    ASSERT_TRUE(shown->open());
    // A reference of the test's own keeps the window object alive after it is closed, so TearDown
    // can still ask it whether it is open.
    shown->addRef();
    ASSERT_TRUE(pump([this] { return shown->draws > 0; })) << "the window was never painted";
    hwnd = handleOf(shown);
    ASSERT_NE(hwnd, 0u);
    // The focus is set over the test's own connection. XSync makes sure the server has handled
    // that, and the wait below lasts until the program has heard of it too.
    XSetInputFocus(tester, hwnd, RevertToParent, CurrentTime);
    XSync(tester, False);
    ASSERT_TRUE(pump([this] { return plat::getFocus() == hwnd; })) << "the window never got the focus";
    settle(150);
}

// Runs after a skipped or half-finished SetUp as well, so each part is checked before it is taken
// down. Timers go first, as their callbacks use the views.
void SkinWindowTest::TearDown() {
    if (grabTimer) stopGrabbing();
    if (modalTimer) plat::killTimer(0, modalTimer);
    modalTimer = 0;
    if (gSkinWindowModalWaiter == this) gSkinWindowModalWaiter = nullptr;
    if (shown && shown->isWindowOpen()) shown->close();
    if (uiController) uiController->idle(false);
    // Gives back the reference taken in SetUp; the view built from the template goes with the
    // window.
    if (shown) shown->release();
    shown = nullptr;
    // The window took the builder's reference with the view; one not added yet is released here.
    if (built && !builtAdded) built->release();
    built = nullptr;
    if (recording) recording->release();
    recording = nullptr;
    if (skin) UIWizard::destroyInstance();
    skin = nullptr;
    delete uiController;
    uiController = nullptr;
    if (scheme) {
        // The default is cleared before the scheme is released, so that it does not point to a
        // scheme that is gone.
        UScheme::setDefaultScheme(nullptr);
        scheme->release();
    }
    scheme = nullptr;
    ModalWindowStack::reset();
    UFontFaceCache::clear();
    // The variable goes before the folder, so it does not name a deleted place.
    mapVariable.reset();
    mapFolder.reset();
    X11Test::TearDown();
}

// Searches the window's own tree only; views of a dialog need viewIn with the dialog as root.
UView* SkinWindowTest::view(const char8* name) const {
    return findSkinWindowView(built, name);
}

UView* SkinWindowTest::viewIn(UView* root, const char8* name) {
    return findSkinWindowView(root, name);
}

UWindow* SkinWindowTest::modalWindow() {
    return ModalWindowStack::top();
}

// Call this before the call that opens the dialog, since that one blocks. The window now on top is
// remembered, so a dialog that is already open does not start the step. One step can wait at a
// time; a second call replaces it.
void SkinWindowTest::whenModal(std::function<void()> step) {
    modalStep = std::move(step);
    modalRan = false;
    modalBefore = ModalWindowStack::top();
    gSkinWindowModalWaiter = this;
    if (!modalTimer) modalTimer = plat::setTimer(0, 0, 20, &SkinWindowTest::modalTick);
}

void SkinWindowTest::modalTick(plat::HWnd, uint32, uint64, uint32) {
    SkinWindowTest* test = gSkinWindowModalWaiter;
    if (!test || !test->modalStep) return;
    UWindow* top = ModalWindowStack::top();
    // Keeps waiting until a new window is on top, open and has a native handle; before that the
    // step could neither click it nor take its picture.
    if (!top || top == test->modalBefore || !top->isWindowOpen() || !handleOf(top)) return;
    // Taken out first: the step runs loops of its own, in which this timer ticks again.
    std::function<void()> step = std::move(test->modalStep);
    test->modalStep = nullptr;
    plat::killTimer(0, test->modalTimer);
    test->modalTimer = 0;
    // With step, timer and waiter all cleared, the step may itself call whenModal for a further
    // dialog.
    gSkinWindowModalWaiter = nullptr;
    // The dialog's first exposure passes before the step looks at it.
    test->settle(150);
    step();
    // Set once the step has returned, which includes a return through a failed ASSERT.
    test->modalRan = true;
}

plat::Rect SkinWindowTest::treeRect(const char8* name) const {
    return screenRect(view(name));
}

// Finds the first line with the name and turns its size into edges: left 100, top 50, width 40,
// height 20 become {100, 50, 140, 70}. The result is false, and out unchanged, when the file or
// the name is missing.
bool SkinWindowTest::viewMapRect(const std::string& name, plat::Rect& out) const {
    std::ifstream map(mapFolder->nativeOf(kSkinWindowViewMapFile));
    std::string line;
    while (std::getline(map, line)) {
        // <name> TAB <class> TAB <left> TAB <top> TAB <width> TAB <height>
        std::istringstream fields(line);
        std::string field, className;
        if (!std::getline(fields, field, '\t') || field != name) continue;
        // A line cut short counts as not found, so a caller that polls simply reads the file again
        // on its next try.
        int32 left = 0, top = 0, width = 0, height = 0;
        if (!std::getline(fields, className, '\t') || !(fields >> left >> top >> width >> height))
            return false;
        out = {left, top, left + width, top + height};
        return true;
    }
    return false;
}

// The desktop writes the map from the program's loop, so the lookup is repeated while that loop
// runs. Because of this, do not call it from a timer callback; the overload for a view does not
// pump.
plat::Rect SkinWindowTest::screenRect(const char8* name) const {
    plat::Rect found;
    if (pump([&] { return viewMapRect(name, found); })) return found;
    ADD_FAILURE() << "the view map " << mapFolder->nativeOf(kSkinWindowViewMapFile) << " has no view "
                  << name;
    return {};
}

// Computes the rectangle from the tree as it is now, without the map or a wait. frameToScreen
// changes the point in place, from the view's corner to the screen. A null view gives an empty
// rectangle.
plat::Rect SkinWindowTest::screenRect(const UView* found) {
    if (!found) return {};
    UPoint origin(0, 0);
    found->frameToScreen(origin);
    const FRect& frame = found->getFrameRect().rect;
    const auto left = static_cast<int32>(origin.x);
    const auto top = static_cast<int32>(origin.y);
    return {left, top, left + static_cast<int32>(frame.getWidth()),
            top + static_cast<int32>(frame.getHeight())};
}

// The offsets are not held to the view, so a point beside it can be asked for as well.
plat::Point SkinWindowTest::screenPoint(const char8* name, int32 x, int32 y) const {
    const plat::Rect rect = screenRect(name);
    return {rect.left + x, rect.top + y};
}

// Halves the sum of the edges: {100, 50, 140, 70} gives {120, 60}.
plat::Point SkinWindowTest::centreOf(const char8* name) const {
    const plat::Rect rect = screenRect(name);
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

plat::Point SkinWindowTest::centreOf(const UView* found) {
    const plat::Rect rect = screenRect(found);
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// Runs xdotool while the program's loop keeps going, since the window has to answer the input
// meanwhile. A result other than 0 adds a test failure with the command and its output, so callers
// need only the bool.
bool SkinWindowTest::runXdotool(const std::vector<std::string>& args) {
    // xdotool drives the display the window is on, which for the window-manager cases is not
    // $DISPLAY (CTest hands those cases a display of their own in $SEQ_WM_DISPLAY).
    std::vector<std::string> argv;
    if (const char* name = displayName(); name && *name)
        argv.insert(argv.end(), {"env", std::string("DISPLAY=") + name});
    argv.push_back("xdotool");
    argv.insert(argv.end(), args.begin(), args.end());
    std::string output;
    const int code = runPumping(
        argv, "", output,
        [](const std::function<bool()>& pred, uint32 ms) { return pumpProgramLoop(pred, ms); }, 10000, true);
    if (code == 0) return true;
    std::string words;
    for (const std::string& arg : argv) words += arg + " ";
    ADD_FAILURE() << words << "gave " << code << ": " << output
                  << (isToolInstalled("xdotool") ? "" : " (xdotool is not installed: run scripts/setup)");
    return false;
}

// xdotool's "mousemove --sync" waits for the pointer to move, which never happens when it is on
// the point already: such a move goes without "--sync".
std::vector<std::string> SkinWindowTest::moveWords(plat::Point where, plat::Point from) {
    const std::string x = skinWindowNumber(where.x), y = skinWindowNumber(where.y);
    if (where.x == from.x && where.y == from.y) return {"mousemove", x, y};
    return {"mousemove", "--sync", x, y};
}

// Without a connection, or when the query finds no position, the answer is {-1, -1}. That equals
// no point on the screen, so moveWords then asks for a real move.
plat::Point SkinWindowTest::pointerNow() {
    plat::Point at{-1, -1};
    if (!tester) return at;
    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned int mask = 0;
    if (XQueryPointer(tester, DefaultRootWindow(tester), &root, &child, &rootX, &rootY, &winX, &winY,
                      &mask)) {
        at.x = rootX;
        at.y = rootY;
    }
    return at;
}

bool SkinWindowTest::moveTo(plat::Point where) {
    return runXdotool(moveWords(where, pointerNow()));
}

// Move and click go into one xdotool run, so the click follows as soon as the move has arrived.
bool SkinWindowTest::clickAt(plat::Point where, unsigned int button) {
    std::vector<std::string> args = moveWords(where, pointerNow());
    args.insert(args.end(), {"click", skinWindowNumber(button)});
    return runXdotool(args);
}

bool SkinWindowTest::doubleClickAt(plat::Point where) {
    std::vector<std::string> args = moveWords(where, pointerNow());
    // The two presses are 80 ms apart; a longer delay risks their being taken for two single
    // clicks.
    args.insert(args.end(), {"click", "--repeat", "2", "--delay", "80", "1"});
    return runXdotool(args);
}

bool SkinWindowTest::dragFromTo(plat::Point from, plat::Point to) {
    std::vector<std::string> args = moveWords(from, pointerNow());
    args.insert(args.end(), {"mousedown", "1", "sleep", "0.1"});
    // The whole drag is put together before xdotool starts, so the pointer cannot be asked where
    // it is between the steps. Tracking the last point lets a step too short to change the
    // position go without "--sync", which would wait for ever.
    plat::Point last = from;
    constexpr int32 kSteps = 4;
    for (int32 step = 1; step <= kSteps; ++step) {
        // Multiplying before dividing makes the last step land exactly on the target: from 100 to
        // 190 the steps are 122, 145, 167 and 190.
        const int32 x = from.x + (to.x - from.x) * step / kSteps;
        const int32 y = from.y + (to.y - from.y) * step / kSteps;
        const std::vector<std::string> move = moveWords(plat::Point{x, y}, last);
        args.insert(args.end(), move.begin(), move.end());
        args.insert(args.end(), {"sleep", "0.05"});
        last = plat::Point{x, y};
    }
    args.insert(args.end(), {"sleep", "0.1", "mouseup", "1"});
    return runXdotool(args);
}

bool SkinWindowTest::pressKey(const char* keys) {
    return runXdotool({"key", "--clearmodifiers", keys});
}

bool SkinWindowTest::pump(const std::function<bool()>& pred, uint32 timeoutMs) const {
    return pumpProgramLoop(pred, timeoutMs);
}

void SkinWindowTest::settle(uint32 ms) const {
    const uint32 end = plat::getTickCount() + ms;
    // The signed difference stays right when the tick count wraps past zero. The timeout is 100 ms
    // longer than the wait, so normally the predicate ends it.
    pump([end] { return static_cast<int32>(plat::getTickCount() - end) >= 0; }, ms + 100);
}

// The test's own window counts its paintings, so the picture waits for a new one. Another window
// has no such counter here and gets a fixed 100 ms after it is invalidated.
std::string SkinWindowTest::screenshot(const char* name, UWindow* of) {
    plat::HWnd target = hwnd;
    if (of) {
        target = handleOf(of);
        of->invalidate();
        settle(100);
    } else {
        const int32 draws = shown->draws;
        shown->invalidate();
        pump([this, draws] { return shown->draws > draws; }, 1000);
    }
    std::string error;
    const std::string path = saveWindowPicture(target, SEQ_UI_ARTEFACTS_DIR, name, &error);
    if (path.empty()) ADD_FAILURE() << "no picture " << name << ": " << error;
    return path;
}

std::vector<uint32> SkinWindowTest::viewPixels(const char8* name) {
    const plat::Rect rect = screenRect(name);
    if (rect.empty()) return {};
    // Reads from the root window, so the result is what the screen shows there, including a window
    // lying on top.
    return readPixels(tester, DefaultRootWindow(tester), rect.left, rect.top, rect.width(), rect.height());
}

uint32 SkinWindowTest::pixelAt(plat::Point where) {
    const std::vector<uint32> pixels = readPixels(tester, DefaultRootWindow(tester), where.x, where.y, 1, 1);
    // A failed read gives 0xFFFFFFFF; real pixels are cut to 24 bits and so cannot be mistaken for
    // it.
    return pixels.empty() ? 0xFFFFFFFFu : pixels[0] & 0xFFFFFFu;
}

} // namespace seamtest

namespace seamtest {

// Frames are added only while the program's loop runs. The view is held as a plain pointer and
// must stay alive until stopGrabbing.
void SkinWindowTest::startGrabbing(const char8* name) {
    grabbed = view(name);
    ASSERT_NE(grabbed, nullptr) << name;
    frames.clear();
    gSkinWindowGrabber = this;
    grabTimer = plat::setTimer(0, 0, 10, &SkinWindowTest::grabTick);
}

// Hands the frames over to the caller and may be called when no timer is running.
std::vector<std::vector<uint32>> SkinWindowTest::stopGrabbing() {
    if (grabTimer) plat::killTimer(0, grabTimer);
    grabTimer = 0;
    if (gSkinWindowGrabber == this) gSkinWindowGrabber = nullptr;
    grabbed = nullptr;
    return std::move(frames);
}

void SkinWindowTest::grabTick(plat::HWnd, uint32, uint64, uint32) {
    SkinWindowTest* test = gSkinWindowGrabber;
    if (!test || !test->grabbed) return;
    // The position is taken again on each tick, so a view that moves is followed. It comes from
    // the tree, as looking it up by name would run the loop from within this callback.
    const plat::Rect rect = screenRect(test->grabbed);
    if (rect.empty()) return;
    test->frames.push_back(readPixels(test->tester, DefaultRootWindow(test->tester), rect.left, rect.top,
                                      rect.width(), rect.height()));
}

} // namespace seamtest
