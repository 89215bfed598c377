/*
 * Checks which graphics device a UScreen draws through and how it occupies a window for the length
 * of a paint pass. Constructing one on an open window makes that window answer it from
 * getDrawDevice; destroying it ends the pass and puts back the device before it, if that still
 * exists. FakeDevices takes the place of the graphics factory and journals device creation,
 * beginDraw and endDraw, so the expected journals show both the kind of device and the order of
 * calls.
 */
#include "sequencer/win/window/uscreen.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/graphics.h"
#include "tests/support/ui/uwindowfixture.h"
#include "tests/win/window/uscreenfakes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Journal = std::vector<std::string>;

// A window on a fake platform window with a fake graphics factory behind every device.
class ScreenTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        devices = new FakeDevices;
        window = openWindow("w");
        // The handle exists only once the window is open. From here on the journal writes "handle"
        // for it and "other" for anything else.
        devices->expectedHandle = factory.fakeOf(window)->getHandle();
    }
    void TearDown() override {
        // The window goes first: a permanent device it still holds refers to the journal inside
        // devices. After that uninstall drops the factory's reference and release the test's own.
        window->close();
        devices->uninstall();
        devices->release();
        WindowTest::TearDown();
    }

    // One paint pass over rect, as the native window runs it.
    void paint(const FRect& rect) {
        const URect area(rect);
        // Lives on the stack, so the pass ends when paint returns and the callers see the state
        // after it.
        UScreen screen(window, nullptr, &area);
        UPoint origin;
        FObject* drawing = window->getDrawDevice(origin);
        EXPECT_EQ(drawing, &screen);
        // getDrawDevice hands out a reference of its own, which has to be given back.
        if (drawing) drawing->release();
        EXPECT_TRUE(screen.isPermanent() == devices->permanent);
        EXPECT_EQ(screen.getUpdateRect().rect, rect);
    }

    FakeDevices* devices = nullptr;
    JournalWindow* window = nullptr;
};

} // namespace

TEST_F(ScreenTest, paintsThroughTheWindowsPermanentDeviceMadeOnce) {
    paint(FRect(0, 0, 40, 30));
    paint(FRect(5, 5, 10, 10));
    // Two passes but a single creation: the second pass begins and ends on the device kept by the
    // window.
    EXPECT_EQ(devices->journal, (Journal{"permanent handle", "begin", "end", "begin", "end"}));
    EXPECT_NE(window->getPermanentDrawDevice(false), nullptr);
    // The window forgets the device once the pass is over.
    UPoint origin;
    EXPECT_EQ(window->getDrawDevice(origin), nullptr);
}

TEST_F(ScreenTest, aDeviceLostAtTheEndOfAPassIsMadeAnewForTheNext) {
    // A fake device copies this answer when it is made. The first device therefore reports the
    // loss, and the change to 0 further down affects only its successor.
    devices->endAnswer = Graphics::kDeviceLost;
    paint(FRect(0, 0, 40, 30));
    // The factory could make another device at this point, so the null shows that asking with
    // false doesn't create one.
    EXPECT_EQ(window->getPermanentDrawDevice(false), nullptr);
    devices->endAnswer = 0;
    paint(FRect(0, 0, 40, 30));
    EXPECT_EQ(devices->journal,
              (Journal{"permanent handle", "begin", "end", "permanent handle", "begin", "end"}));
    EXPECT_NE(window->getPermanentDrawDevice(false), nullptr);
}

TEST_F(ScreenTest, withoutPermanentDevicesEachPassGetsAWindowDeviceOnItsArea) {
    // The factory now refuses permanent devices and writes nothing to the journal when it does, so
    // the refusal leaves no entry.
    devices->permanent = false;
    paint(FRect(5, 6, 45, 36));
    // The area appears as place and size: 45 - 5 = 40 wide and 36 - 6 = 30 high. There is no
    // "begin" or "end", unlike with a permanent device.
    EXPECT_EQ(devices->journal, (Journal{"window handle (5, 6, 40, 30)"}));
    EXPECT_EQ(window->getPermanentDrawDevice(false), nullptr);
}

TEST_F(ScreenTest, aContextGetsAContextDevice) {
    int context = 0;
    devices->expectedHandle = &context;
    const URect area(FRect(1, 2, 11, 22));
    {
        UScreen screen(window, &context, &area);
        // The factory still offers permanent devices here; being given a context is what rules
        // them out.
        EXPECT_FALSE(screen.isPermanent());
        EXPECT_NE(screen.getBackEnd(), nullptr);
    }
    EXPECT_EQ(devices->journal, (Journal{"context handle (1, 2, 10, 20)"}));
}

TEST_F(ScreenTest, noWindowAndNoContextMakesNoDevice) {
    UScreen screen;
    EXPECT_EQ(screen.getBackEnd(), nullptr);
    EXPECT_EQ(screen.getWindow(), nullptr);
    EXPECT_TRUE(devices->journal.empty());
}

TEST_F(ScreenTest, aWindowWithoutPlatformWindowDrawsNothing) {
    // Never opened, so it has no native window, and it is released at the end instead of closed.
    // The screen still names it as its window.
    auto* closed = new JournalWindow("closed", UWindow::kDocument);
    {
        UScreen screen(closed, nullptr, nullptr);
        EXPECT_EQ(screen.getBackEnd(), nullptr);
        EXPECT_EQ(screen.getWindow(), closed);
    }
    EXPECT_TRUE(devices->journal.empty());
    closed->release();
}

namespace {

// An overlay's platform window: an offscreen context of its own and the offscreen update.
class OverlayPlatformWindow : public FakePlatformWindow, public IOffscreenUpdate {
public:
    using FakePlatformWindow::FakePlatformWindow;
    tresult queryInterface(const TUID& id, void** obj) override {
        if (id == IOffscreenUpdate::iid) {
            FakePlatformWindow::addRef();
            *obj = static_cast<IOffscreenUpdate*>(this);
            return kResultOk;
        }
        return FakePlatformWindow::queryInterface(id, obj);
    }
    // Both bases declare the counting methods; sending them to FakePlatformWindow keeps one count
    // for the object, whichever interface is used.
    uint32 addRef() override { return FakePlatformWindow::addRef(); }
    uint32 release() override { return FakePlatformWindow::release(); }
    void* getOffscreenDC() override { return &offscreen; }
    // Keeps each context it is asked to show, so the test can check the number of updates as well
    // as the surface.
    void update(void* dc) override { updates.push_back(dc); }

    int offscreen = 0;
    std::vector<void*> updates;
};

// Lets the test reach the window made inside the factory function. It holds no reference, so the
// test adds one before relying on it.
OverlayPlatformWindow* lastOverlay = nullptr;

IPlatformWindow* makeOverlay(UWindow* window, void* parent) {
    lastOverlay = new OverlayPlatformWindow(window, parent);
    return static_cast<FakePlatformWindow*>(lastOverlay);
}

IPlatformWindow* makeNoOverlay(UWindow*, const FRect&, IPlatformWindow*) {
    return nullptr;
}

} // namespace

TEST_F(ScreenTest, anOverlayDrawsIntoItsOffscreenSurfaceAndHasItShown) {
    const PlatformWindowFactory overlays{makeOverlay, makeNoOverlay};
    // The factory is passed by address and is a local of this test, so it has to be taken out
    // again before the test returns.
    setPlatformWindowFactory(&overlays);
    auto* overlay = new JournalWindow("overlay", UWindow::kOverlay);
    ASSERT_TRUE(overlay->open());
    OverlayPlatformWindow* platform = lastOverlay;
    ASSERT_NE(platform, nullptr);
    platform->addRef();
    devices->expectedHandle = &platform->offscreen;
    const URect area(FRect(0, 0, 20, 10));
    {
        UScreen screen(overlay, nullptr, &area);
        // Nothing is shown while the pass is running; the single update comes when the screen is
        // destroyed, with the context that was drawn into.
        EXPECT_TRUE(platform->updates.empty());
    }
    EXPECT_EQ(devices->journal, (Journal{"context handle (0, 0, 20, 10)"}));
    EXPECT_EQ(platform->updates, (std::vector<void*>{&platform->offscreen}));
    overlay->close();
    setPlatformWindowFactory(nullptr);
    platform->release();
}

TEST_F(ScreenTest, aDeviceMadeDuringAPassGivesTheWindowBackToThePass) {
    devices->permanent = false;
    const URect area(FRect(0, 0, 40, 30));
    // Stays until the test body ends, which is still before TearDown closes the window.
    UScreen pass(window, nullptr, &area);
    {
        const URect part(FRect(5, 5, 10, 10));
        UScreen inner(window, nullptr, &part);
        UPoint origin;
        FObject* drawing = window->getDrawDevice(origin);
        EXPECT_EQ(drawing, &inner);
        if (drawing) drawing->release();
    }
    UPoint origin;
    FObject* drawing = window->getDrawDevice(origin);
    EXPECT_EQ(drawing, &pass);
    if (drawing) drawing->release();
}

// A port's device made during a pass may be kept after the pass is over; when it goes at last,
// the window is not handed back the pass's device, which is gone by then, but the one before it.
TEST_F(ScreenTest, aDeviceKeptPastItsPassGivesTheWindowBackOnlyDevicesStillThere) {
    devices->permanent = false;
    struct Case {
        const char* name;
        bool outerDevice; // a device that drew before the pass and outlives everything
    };
    const Case cases[] = {{"nothing drew before the pass", false}, {"a device drew before the pass", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const URect area(FRect(0, 0, 40, 30));
        UScreen* outer = c.outerDevice ? new UScreen(window, nullptr, &area) : nullptr;
        auto* pass = new UScreen(window, nullptr, &area);
        auto* kept = new UScreen(window, nullptr, &area);
        // The pass goes while kept is the window's current device, so the window must go on
        // answering kept.
        pass->release();
        UPoint origin;
        FObject* drawing = window->getDrawDevice(origin);
        EXPECT_EQ(drawing, kept);
        if (drawing) drawing->release();
        kept->release();
        drawing = window->getDrawDevice(origin);
        // Without an outer device the cast leaves the pointer null, so the same line then expects
        // no device at all.
        EXPECT_EQ(drawing, static_cast<FObject*>(outer));
        if (drawing) drawing->release();
        if (outer) outer->release();
        drawing = window->getDrawDevice(origin);
        EXPECT_EQ(drawing, nullptr);
        if (drawing) drawing->release();
    }
}
