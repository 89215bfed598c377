// The equipment display base: the grid colours' fade with the display's size, the axis mapping,
// the grid labels, the hold threshold of the popup, the copy, the hover and focus reports to the
// strip's container, the cached layers (rebuilt only when dirty and asked for whole; a hook that
// misses a resource keeps the layer dirty), and the popup a focus hit opens: centred on the
// display, kept 10 pixels inside the monitor, its display focused, and closed by the next press.
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/processors/views/equipmentdisplaybase.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/window/popups/upopupwindow.h"
#include "tests/mixer/withwindows/processors/views/displaytesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using EquipmentDisplayBaseTest = DisplayTest;

EquipmentDisplayBase* makeBase(int32 width, int32 height, IController* controller = nullptr) {
    // The frame starts at the origin and has no margins, so until setMargins() is called the
    // client area is as large as the frame. The caller owns the reference.
    return new EquipmentDisplayBase(URect(FRect(0, 0, width, height)), controller, u"display");
}

TEST_F(EquipmentDisplayBaseTest, gridColoursFadeInWithTheClientSize) {
    struct Case {
        int32 width, height;
        // As fractions of the colour's own opacity; 0.75 is the most a class reaches.
        double x0, x1, y0, y1; // the ramp factors of the four classes
    };
    // Each factor is 0.75 times a ramp held between 0 and 1. For x0 the ramp is (width - 50) /
    // 450: 275 gives 225 / 450 = 0.5 and so 0.375, 50 and 40 give 0, 700 is held at 1. For x1 it
    // is (width - 200) / 400, so 275 gives 75 / 400. For y1 it is (height - 180) / 180: 300 gives
    // 120 / 180, and 165 is still below its start.
    const Case cases[] = {
        {400, 300, 0.75 * 350 / 450, 0.75 * 200 / 400, 0.75, 0.75 * 120 / 180},
        {50, 90, 0, 0, 0, 0},
        {40, 60, 0, 0, 0, 0},
        {700, 400, 0.75, 0.75, 0.75, 0.75},
        {275, 165, 0.375, 0.75 * 75 / 400, 0.375, 0},
    };
    for (const Case& c : cases) {
        EquipmentDisplayBase* display = makeBase(c.width, c.height);
        const double factors[4] = {c.x0, c.x1, c.y0, c.y1};
        // The order must match that of the factors above, as both are read with the same index.
        GridLineColor* colours[4] = {display->getXColor(0), display->getXColor(1), display->getYColor(0),
                                     display->getYColor(1)};
        for (int32 i = 0; i < 4; ++i) {
            ASSERT_NE(colours[i], nullptr);
            // The opacity is read back instead of taken as 0.5, because the stored one need only
            // be near it, and the 16-bit comparison below is exact.
            const double base = colours[i]->getBaseAlpha();
            EXPECT_NEAR(base, 0.5, 0.001) << "the default colour text's opacity";
            // The product is cut, not rounded: 0.75 * 0.5 * 65535 = 24575.6 would give 24575.
            EXPECT_EQ(colours[i]->alpha, uint16(int32(factors[i] * base * 65535)))
                << c.width << "x" << c.height << " class " << i;
            // A grid line counts as visible from an opacity above 0.01. The smallest one here that
            // is not 0, 0.75 * 75 / 400 * 0.5 = 0.07, is well above it.
            EXPECT_EQ(EquipmentDisplayBase::isVisibleColor(colours[i]), factors[i] * base > 0.01)
                << c.width << "x" << c.height << " class " << i;
        }
        display->release();
    }
}

TEST_F(EquipmentDisplayBaseTest, marginsShrinkTheClientAndRefadeTheGrid) {
    EquipmentDisplayBase* display = makeBase(440, 240);
    // 20 pixels at each side turn 440 x 240 into 400 x 200.
    display->setMargins(20, 20, 20, 20);
    EXPECT_EQ(display->getClientWidth(), 400);
    EXPECT_EQ(display->getClientHeight(), 200);
    EXPECT_TRUE(display->hasMargins());
    // This is the factor of a display 400 pixels wide. The frame's 440 would give 390 / 450, so
    // the fade goes by the client area and is computed anew when the margins change.
    EXPECT_EQ(display->getXColor(0)->alpha,
              uint16(int32(0.75 * 350 / 450 * display->getXColor(0)->getBaseAlpha() * 65535)));
    // The first two arguments are the left and top margins; the other two shrink the client area
    // without moving its origin.
    display->setMargins(0, 0, 10, 10);
    EXPECT_FALSE(display->hasMargins()) << "only a left or top margin moves the client origin";
    display->release();
}

TEST_F(EquipmentDisplayBaseTest, valuesMapToPixelsOnBothKinds) {
    // The odd sizes tell the two kinds apart: the logarithmic axis ends on the last pixel (300 and
    // 200), the linear one at the full size (301 and 201).
    EquipmentDisplayBase* display = makeBase(301, 201);
    display->setLogRange(20, 20000);
    display->setLinearRange(-60, 0);
    struct Case {
        int32 value, kind, x, y;
    };
    // 20 to 20000 are three decades, 100 pixels each across 300. 1000 lies log10(50) = 1.699
    // decades up: 169.9 is rounded to 170 across, 113.3 to 113 down. On the linear axis -30 is
    // half way, and 150.5 is cut to 150. Vertically the logarithmic kind grows downwards, while
    // the linear kind has its maximum at 0.
    const Case cases[] = {
        {1000, EquipmentDisplayBase::kLogarithmic, 170, 113},  {20, EquipmentDisplayBase::kLogarithmic, 0, 0},
        {20000, EquipmentDisplayBase::kLogarithmic, 300, 200}, {-60, EquipmentDisplayBase::kLinear, 0, 201},
        {-30, EquipmentDisplayBase::kLinear, 150, 100},        {0, EquipmentDisplayBase::kLinear, 301, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(display->valueToX(c.value, c.kind), c.x) << c.value << " kind " << c.kind;
        EXPECT_EQ(display->valueToY(c.value, c.kind), c.y) << c.value << " kind " << c.kind;
    }
    // Half way through three decades is a factor of 10 to the power 1.5, so the result is about
    // 632.
    EXPECT_NEAR(display->xToValue(150, EquipmentDisplayBase::kLogarithmic), 20 * std::pow(10.0, 1.5), 0.01);
    EXPECT_FLOAT_EQ(display->xToValue(0, EquipmentDisplayBase::kLinear), 0.f)
        << "the linear inverse runs from the maximum";
    EXPECT_FLOAT_EQ(display->xToValue(301, EquipmentDisplayBase::kLinear), -60.f);
    display->release();
}

TEST_F(EquipmentDisplayBaseTest, labelsDependOnTheKindNotTheAxis) {
    struct Case {
        int32 value, kind;
        const char* text;
    };
    // Logarithmic labels from 1000 on show whole thousands, with the rest dropped: 1999 is still
    // "1 k", and 999 stays as it is. Linear labels carry a plus sign above zero and none at zero.
    const Case cases[] = {
        {1000, EquipmentDisplayBase::kLogarithmic, "1 k"},
        {999, EquipmentDisplayBase::kLogarithmic, "999"},
        {20000, EquipmentDisplayBase::kLogarithmic, "20 k"},
        {1999, EquipmentDisplayBase::kLogarithmic, "1 k"},
        {0, EquipmentDisplayBase::kLinear, "0"},
        {5, EquipmentDisplayBase::kLinear, "+5"},
        {-5, EquipmentDisplayBase::kLinear, "-5"},
    };
    for (const Case& c : cases) {
        String text;
        EquipmentDisplayBase::labelText(c.value, c.kind, text);
        EXPECT_STREQ(text.text8(), c.text) << c.value;
    }
}

TEST_F(EquipmentDisplayBaseTest, theDragThresholdShrinksWithTheHold) {
    struct Case {
        double distance;
        int64 elapsed;
        bool passed;
    };
    // The pairs on either side of each limit fit (300 - elapsed)² / 1000 pixels: 90 at once, 40
    // after 100 ms, 10 after 200 ms. From 300 ms on the limit stays at 1 pixel, so a pointer that
    // has not moved at all does not pass however long the button is held.
    const Case cases[] = {
        {90, 0, true},     {89.9, 0, false}, {40, 100, true},   {39.9, 100, false}, {10, 200, true},
        {9.9, 200, false}, {1, 300, true},   {0.9, 300, false}, {1, 5000, true},    {0, 5000, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EquipmentDisplayBase::dragThresholdPassed(c.distance, c.elapsed), c.passed)
            << c.distance << " px after " << c.elapsed << " ms";
}

TEST_F(EquipmentDisplayBaseTest, aCopySharesTheGridAndHoldsTheController) {
    values->publishCompressor();
    // Counted after publishing and before the first display exists, so that a difference later on
    // comes from the displays.
    const int32 before = values->getRefCount();
    EquipmentDisplayBase* display = makeBase(300, 200, values->getController());
    display->setMargins(10, 10, 10, 10);
    display->setLogRange(20, 20000);
    display->addXGridLine(1000, 0);
    display->setPopupTemplate("Popup");
    EXPECT_GT(values->getRefCount(), before) << "the display holds its controller";
    // clone() returns a reference of its own, which the test has to release separately from the
    // original's.
    auto* copy = static_cast<EquipmentDisplayBase*>(display->clone());
    // The pointers are compared, not the colours: both displays use the same objects.
    EXPECT_EQ(copy->getXColor(0), display->getXColor(0)) << "the grid colours are shared";
    EXPECT_EQ(copy->valueToX(1000, EquipmentDisplayBase::kLogarithmic),
              display->valueToX(1000, EquipmentDisplayBase::kLogarithmic));
    EXPECT_TRUE(copy->hasPopupTemplate());
    EXPECT_EQ(copy->getDisplayController(), values->getController());
    // The original goes first on purpose. The copy must hold the shared colours itself, or the
    // next lines would read released objects.
    display->release();
    EXPECT_NE(copy->getXColor(0), nullptr);
    EXPECT_GT(copy->getXColor(0)->getRefCount(), 0);
    copy->release();
    // Exactly the starting count: a higher one would mean a controller that is never freed, a
    // lower one a reference given back twice.
    EXPECT_EQ(values->getRefCount(), before) << "both references are given back";
}

// A strip container that notes what its participants report.
class NotingContainer : public UView, public IFocusParticipantContainer {
public:
    NotingContainer() : UView(URect(FRect(0, 0, 300, 300)), u"strip") {}
    void participantRegistered(UFocusParticipant*, bool on) override {
        log.push_back(on ? "registered" : "unregistered");
    }
    void participantHovered(UFocusParticipant*, bool on) override {
        log.push_back(on ? "hover on" : "hover off");
    }
    void participantSelected(UFocusParticipant*, bool on) override {
        log.push_back(on ? "selected" : "deselected");
    }
    void participantMoved(UFocusParticipant*, const UPoint&) override { log.push_back("moved"); }
    // Kept in order of arrival, so that a test checks the sequence of the reports as well as their
    // number.
    std::vector<std::string> log;
};

TEST_F(EquipmentDisplayBaseTest, hoverAndFocusReachTheStripContainerAndDirtyTheLayers) {
    auto* strip = new NotingContainer;
    window->addSubView(strip);
    EquipmentDisplayBase* display = makeBase(120, 60);
    // Becoming a child is enough to register with the container; the display makes no further
    // call.
    strip->addSubView(display);
    EXPECT_EQ(strip->log, (std::vector<std::string>{"registered"}));
    strip->log.clear();

    // The handlers are called directly, without a pointer or focus manager. The enter and the move
    // together report the hover twice and the position once; the exit ends the hover.
    display->onMouseEnter(UPoint(5, 5));
    EXPECT_TRUE(display->isHovered());
    display->onMouseMove(UPoint(6, 5));
    display->onMouseExit(UPoint(200, 5));
    EXPECT_FALSE(display->isHovered());
    display->onFocusGained();
    display->onFocusLost();
    EXPECT_EQ(strip->log, (std::vector<std::string>{"hover on", "moved", "hover on", "hover off", "selected",
                                                    "deselected"}));
    EXPECT_EQ(display->getDirtyBits(), EquipmentDisplayBase::kScaleDirty | EquipmentDisplayBase::kCurveDirty);

    // The focus outline lies 4 pixels outside the 120 x 60 frame on every side, in the display's
    // own coordinates.
    URect outline;
    display->getFocusParticipant().getOutline(outline);
    EXPECT_EQ(outline.rect, FRect(-4, -4, 124, 64));

    strip->log.clear();
    // The removal gives the reference back and must also unregister the display; the container
    // would otherwise keep a participant that the release below frees.
    strip->removeSubView(display);
    EXPECT_EQ(strip->log, (std::vector<std::string>{"unregistered"}));
    display->release();
}

TEST_F(EquipmentDisplayBaseTest, noControllerOpensNoPopup) {
    EquipmentDisplayBase* display = place(makeBase(120, 60));
    // A template name is set and the button is held, which leaves the null controller as the thing
    // the popup lacks.
    display->setPopupTemplate("Popup");
    held.events.buttons = HeldButton::kLeft;
    controller.setMouseEvent(UPoint(0, 0), HeldButton::kLeft);
    EXPECT_FALSE(display->openPopup(false));
    // The one window is the fixture's own.
    EXPECT_EQ(desktop->getWindowCount(), 1);
}

// A parent that notes the rectangles it is asked to show.
class ShowingParent : public UView {
public:
    ShowingParent() : UView(URect(FRect(0, 0, 300, 200)), u"parent") {}
    // Notes the request and answers it here, so it goes no further up.
    bool makeRectVisible(const URect& rect, int32) override {
        asked.push_back(rect.rect);
        return true;
    }
    std::vector<FRect> asked;
};

TEST_F(EquipmentDisplayBaseTest, theFirstDisplayShowsItsParentWholeAndOthersTheirOutline) {
    auto* parent = new ShowingParent;
    EquipmentDisplayBase* first = makeBase(100, 50);
    EquipmentDisplayBase* second = makeBase(100, 50);
    parent->addSubView(first);
    parent->addSubView(second);
    // The rectangle passed in does not matter for the first child: the parent is asked for its
    // whole 300 x 200.
    EXPECT_TRUE(first->makeRectVisible(URect(FRect(10, 10, 20, 20)), 0));
    EXPECT_EQ(parent->asked, (std::vector<FRect>{FRect(0, 0, 300, 200)})) << "the parent's whole client area";
    parent->asked.clear();
    second->makeRectVisible(URect(FRect(10, 10, 20, 20)), 0);
    EXPECT_TRUE(parent->asked.empty()) << "the outline goes the ordinary way, to a scroll view (none here)";
    // Both displays went to the parent with addSubView(), so its release is the only one needed.
    parent->release();
}

// A display whose layer hooks answer as told and count their calls.
class CountingDisplay : public EquipmentDisplayBase {
public:
    // 140 x 80 with 20 pixels off at each side leaves a client area of 100 x 40, the rectangle a
    // whole repaint of the sub-views has to cover.
    CountingDisplay() : EquipmentDisplayBase(URect(FRect(0, 0, 140, 80)), nullptr, u"counting") {
        setMargins(20, 20, 20, 20);
    }
    // True tells the base class that the layer was drawn completely; false stands for a missing
    // resource and must keep the layer dirty.
    bool scaleAnswer = true;
    bool curveAnswer = true;
    int32 scaleCalls = 0;
    int32 curveCalls = 0;

protected:
    bool drawScaleLayer(UDrawPort&, const URect&) override {
        ++scaleCalls;
        return scaleAnswer;
    }
    bool drawCurveLayer(UDrawPort&, const URect&) override {
        ++curveCalls;
        return curveAnswer;
    }
};

TEST_F(EquipmentDisplayBaseTest, layersAreRebuiltOnlyWhenDirtyAndCleanOnlyWhenDrawnWhole) {
    // drawFrame() is asked in the frame's size and drawSubViews() in the client's, so "whole"
    // means a different rectangle for each of them. The part is too small for either.
    const URect frame(FRect(0, 0, 140, 80));
    const URect client(FRect(0, 0, 100, 40));
    const URect part(FRect(0, 0, 50, 20));
    auto* display = new CountingDisplay;
    display->drawFrame(part);
    display->drawSubViews(part);
    // Even a partial repaint has to build the dirty layers, since there is nothing valid in the
    // caches to show.
    EXPECT_EQ(display->scaleCalls, 1);
    EXPECT_EQ(display->curveCalls, 1);
    EXPECT_EQ(display->getDirtyBits(), EquipmentDisplayBase::kScaleDirty | EquipmentDisplayBase::kCurveDirty)
        << "a partial repaint leaves both layers dirty";

    display->drawFrame(frame);
    display->drawSubViews(client);
    EXPECT_EQ(display->getDirtyBits(), 0) << "whole repaints clean both layers";
    // Clean layers are asked for again, once whole and once in part; neither request may reach a
    // hook, so both counts stay at 2.
    display->drawFrame(frame);
    display->drawSubViews(part);
    EXPECT_EQ(display->scaleCalls, 2);
    EXPECT_EQ(display->curveCalls, 2) << "clean layers come from their caches";

    display->markDirty(EquipmentDisplayBase::kCurveDirty);
    // The curve hook now fails: two whole repaints call it twice, from 2 to 4, and leave its bit
    // set. The clean scale layer is not involved.
    display->curveAnswer = false;
    display->drawSubViews(client);
    display->drawSubViews(client);
    EXPECT_EQ(display->curveCalls, 4) << "a layer that missed a resource is tried again";
    EXPECT_EQ(display->getDirtyBits(), EquipmentDisplayBase::kCurveDirty);
    display->curveAnswer = true;
    display->drawSubViews(client);
    EXPECT_EQ(display->getDirtyBits(), 0);
    EXPECT_EQ(display->scaleCalls, 2) << "the scale layer was left alone";

    // Both bits were clear just before, so here they can only come from the focus change.
    display->onFocusGained();
    EXPECT_EQ(display->getDirtyBits(), EquipmentDisplayBase::kScaleDirty | EquipmentDisplayBase::kCurveDirty);
    display->release();
}

// A skin with the popup template of a display of that size, made by the test's controller.
class EquipmentPopupTest : public DisplayTest {
protected:
    // Set before the window opens. The monitor is small enough that a popup 200 pixels wide can
    // run past its edge, and one of 600 cannot fit at all.
    void beforeWindowOpens() override { platform.setMonitors({FRect(0, 0, 520, 300)}); }
    void SetUp() override {
        DisplayTest::SetUp();
        skin = new UIWizard;
        UIWizard::setInstance(skin);
        const std::string text = "<skin><templates>"
                                 "<template name=\"Small\" size=\"0,0,200,100\"><view name=\"Inner\" "
                                 "size=\"0,0,200,100\"/></template>"
                                 "<template name=\"Wide\" size=\"0,0,600,100\"><view name=\"Inner\" "
                                 "size=\"0,0,600,100\"/></template>"
                                 "</templates></skin>";
        // The templates must be there before a test asks for a popup; an ASSERT in SetUp() keeps
        // the test body from running without them.
        ASSERT_TRUE(skin->loadSkinText(text.c_str(), int32(text.size())));
        IController* controller = values->getController();
        // Building a template asks the controller for its named views. "Inner" becomes a second
        // equipment display of the template's size, and this is the one the popup focuses; other
        // names get no view.
        values->makeView = [controller](const char8* name, UIViewElement* element) -> UView* {
            if (std::string(name) != "Inner") return nullptr;
            return new EquipmentDisplayBase(URect(element->getSizeRect()), controller, u"inner");
        };
    }
    // The order matters: open popups hold displays that use the skin and the controller, so they
    // are closed first, then the skin goes, and the base fixture releases the controller last.
    void TearDown() override {
        closeAll();
        UIWizard::destroyInstance();
        DisplayTest::TearDown();
    }
    // Looks through the desktop's windows for the popup class and returns the first one that is
    // still open, or null. A popup that is closed but still listed is passed over.
    static UPopupWindow* openPopup() {
        UDesktop* desktop = UDesktop::instance();
        for (int32 i = 0; i < desktop->getWindowCount(); ++i)
            if (UWindow* w = desktop->getWindowAt(i))
                if (w->isTypeOf(EquipmentDisplayBase::kPopupWindowClass, true) && w->isWindowOpen())
                    return static_cast<UPopupWindow*>(w);
        return nullptr;
    }
    // The loop ends only because close() makes openPopup() pass the window over at once. Messages
    // posted by the closing are then delivered, so that none is left for the next case.
    void closeAll() {
        while (UPopupWindow* popup = openPopup()) popup->close();
        deliverPosted();
    }
    // Sends the message itself in place of a real press; the answer 1 means that the display has
    // handled it.
    void focusHit(EquipmentDisplayBase* display) {
        FMessage hit(UControl::kFocusHitMessage);
        EXPECT_EQ(display->handleMessage(&hit), 1);
    }

    UIWizard* skin = nullptr;
};

TEST_F(EquipmentPopupTest, aFocusHitOpensTheCentredPopupWithItsDisplayFocused) {
    struct Case {
        const char* what;
        const char* popupTemplate;
        FRect displayFrame; // in the window's client area
        int32 width;
        bool movedInside;
    };
    const Case cases[] = {
        {"inside the monitor: centred on the display", "Small", FRect(100, 100, 140, 130), 200, false},
        {"past the right edge: moved in, 10 pixels from it", "Small", FRect(350, 100, 390, 130), 200, true},
        {"larger than the monitor: it keeps its place", "Wide", FRect(100, 100, 140, 130), 600, false},
    };
    for (const Case& c : cases) {
        auto* display =
            place(new EquipmentDisplayBase(URect(c.displayFrame), values->getController(), u"small"));
        display->setPopupTemplate(c.popupTemplate);
        focusHit(display);
        UPopupWindow* popup = openPopup();
        ASSERT_NE(popup, nullptr) << c.what;
        // The window's place on the screen is not assumed: the client origin is converted to
        // screen coordinates, and half the display's width is added to get its centre.
        UPoint centre(0, 0);
        display->clientToScreen(centre);
        centre.x += display->getClientWidth() / 2;
        UPoint at;
        popup->getPosition(at);
        // Moved inside, the popup starts at 520 - 10 - 200 = 310. The popup of 600 pixels stays
        // centred even though it hangs over the monitor.
        if (c.movedInside)
            EXPECT_EQ(at.x, 520 - 10 - c.width) << c.what;
        else
            EXPECT_EQ(at.x, centre.x - c.width / 2) << c.what;
        UView* focus = popup->getFocusView();
        ASSERT_NE(focus, nullptr) << c.what;
        EXPECT_TRUE(focus->isTypeOf(EquipmentDisplayBase::kClassName, true))
            << c.what << ": the popup's display";
        // The focus must be in the display made for the popup, not in the small one that was hit.
        EXPECT_NE(focus, display);

        // The next press on a display only closes the open popup.
        focusHit(display);
        // Delivers what the closing has posted before the desktop is searched again.
        deliverPosted();
        EXPECT_EQ(openPopup(), nullptr) << c.what;
        // A failed EXPECT lets the loop go on, so a popup left open is closed here and cannot be
        // taken for the next case's.
        closeAll();
        window->removeSubView(display);
        display->release();
    }
}

TEST_F(EquipmentPopupTest, aMissingTemplateOpensNothing) {
    auto* display =
        place(new EquipmentDisplayBase(URect(FRect(100, 100, 140, 130)), values->getController(), u"small"));
    display->setPopupTemplate("NoSuchTemplate");
    // The template is looked up by name only when the popup is opened; the unknown name makes this
    // call return false, and no window is left behind.
    EXPECT_FALSE(display->openPopup(true));
    EXPECT_EQ(openPopup(), nullptr);
}

} // namespace
