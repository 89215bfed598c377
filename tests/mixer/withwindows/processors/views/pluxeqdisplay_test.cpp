// The EQ curve view over a real channel EQ and its curve provider: the layout and the pixel
// mappings, the curve and the handles recomputed on the idle step after a band change (and only
// then), the bands the options enable, a double-click switching a band off, a click in empty
// space revealing the band of its frequency, the Q drag with its dead zone, a handle dragged out
// of the view and back, and the view letting go of the EQ's values and of the EQ itself.
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/processors/pluxctrleq.h"
#include "sequencer/mixer/processors/views/ieqcurve.h"
#include "sequencer/mixer/processors/views/pluxeqdisplay.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/window/core/imainloop.h"
#include "tests/mixer/withwindows/processors/views/displaytesting.h"
#include "tests/support/plugins/channelpanners.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The tests drive one view over one EQ. Band settings go straight into the EQ's values; the view
// hears of them once the deferred changes are delivered, and its idle step then recomputes curve
// and handles, so a handle's position is read only after idle(). Mouse tests queue their steps
// first and then press on a client point; the steps run inside the press while the drag lasts.
// Results are read back from the EQ's values or from the view. Each test gets a new EQ, but the
// cases looped over within a test share it, so band states carry over from case to case.
class EqDisplayTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        ASSERT_TRUE(installChannelPanners());
        ASSERT_TRUE(installChannelProcessors());
        eq = new PluxCtrlEQ;
        // Both installs have to come before the EQ is made. A full set of band tags is the sign
        // that its component is there, and a failure here keeps the test body from running.
        ASSERT_EQ(eq->getBandParamTags().size(), size_t(PluxCtrlEQ::kControlCount))
            << "the EQ component loaded";
    }
    void TearDown() override {
        // Views leave the window while the EQ they read still lives; only then is the test's own
        // reference released. The base class goes last because the window comes from it.
        window->removeAllSubViews();
        eq->release();
        DisplayTest::TearDown();
    }

    static void deliverChanges() { UpdateHandler::instance(true)->deliverDeferedChanges(nullptr); }
    // A view of 120 x 70 at (10, 10) of the window.
    PluxEqDisplay* makeView(uint32 options = 0, int32 width = 120, int32 height = 70) {
        return place(new PluxEqDisplay(URect(FRect(10, 10, 10 + width, 10 + height)), nullptr, nullptr,
                                       UPoint(0, 0), 4, eq, options));
    }
    UValue* band(int32 b, const char* suffix) {
        // Bands count from 0 in the tests but from 1 in the value names: band(1, "gain") finds
        // "band2:gain".
        const std::string name = "band" + std::to_string(b + 1) + ":" + suffix;
        return eq->findValue(name.c_str());
    }
    // Band b (from 0) on at hz with gainDb.
    void setBand(int32 b, double hz, double gainDb) {
        // A failed ASSERT_TRUE leaves only setBand, not the calling test, which then goes on with
        // the band half set.
        ASSERT_TRUE(eq->setControl(PluxCtrlEQ::kOnControl + b, 1., true));
        // The control takes 0 to 1 for -24 to +24 dB: 0 dB gives 0.5, +12 dB gives 12 / 48 + 0.5 =
        // 0.75.
        ASSERT_TRUE(eq->setControl(PluxCtrlEQ::kGainControl + b, gainDb / 48. + 0.5, true));
        // The frequency goes in as typed text, so the value does its own conversion from Hz; any
        // fraction of hz is dropped first.
        const std::string digits = std::to_string(int(hz));
        std::u16string text(digits.begin(), digits.end());
        band(b, "freq")->plugSetText(text.c_str());
    }
    // The deferred changes delivered, then the view's idle step, as the UI's idle step does.
    void idle(PluxEqDisplay& view) {
        // The order matters: delivery marks the view dirty, and the idle message recomputes a view
        // so marked. The other way round the view would lag one step behind.
        deliverChanges();
        FMessage message(IMainLoop::kIdleMessage);
        view.handleMessage(&message);
    }
    // The press on a client point of the view, the pointer there first.
    bool pressAt(PluxEqDisplay& view, const UPoint& at, int32 buttons = HeldButton::kLeft,
                 bool twice = false) {
        held.moveOver(view, at);
        // The result says whether the view took the press. Queued steps have run by the time it
        // returns, yet the button still counts as down until liftOn.
        return held.press(view, buttons, at, twice);
    }
    double frequencyOf(int32 b) {
        String text;
        band(b, "freq")->toString(text);
        // This parses the number the value displays, so it is only as fine as that text;
        // comparisons with a computed frequency therefore allow 1 Hz.
        return std::atof(String(text).text8());
    }
    bool isOn(int32 b) { return band(b, "on")->getValue() != 0; }

    PluxCtrlEQ* eq = nullptr;
};

TEST_F(EqDisplayTest, theLayoutAndTheMappingsFollowTheSizeAndTheLabels) {
    struct Case {
        uint32 options;
        int32 width, height;
        int32 points, left, centerY;
    };
    // The point count is the width less both margins, held between two limits: 700 - 22 - 2 = 676
    // is cut to kMaxPointCount, and 25 - 22 - 2 = 1 is raised to kMinPointCount.
    const Case cases[] = {
        {0, 120, 70, 96, 22, 32},                             // 120 - 22 - 2, height / 2 - 3
        {PluxEqDisplay::kNoLabels, 120, 70, 114, 3, 35},      // 3 and 3, height / 2
        {0, 700, 100, PluxEqDisplay::kMaxPointCount, 22, 47}, // the curve arrives in 512 values
        {0, 25, 40, PluxEqDisplay::kMinPointCount, 22, 17},   // the mappings divide by count - 1
    };
    for (const Case& c : cases) {
        PluxEqDisplay* view = makeView(c.options, c.width, c.height);
        EXPECT_EQ(view->getPointCount(), c.points) << c.width;
        EXPECT_EQ(view->getLeftMargin(), c.left) << c.width;
        EXPECT_EQ(view->getCenterY(), c.centerY) << c.width;
        EXPECT_EQ(view->getYValues().size(), size_t(c.points));
        EXPECT_TRUE(view->hasCurveInterface());
        // The axis runs from 20 Hz at the left margin to 20000 Hz at the last point, which lies
        // count - 1 columns further on. Points left of the margin are held at 20 Hz, not
        // extrapolated.
        EXPECT_EQ(view->frequencyAt(c.left), 20.);
        EXPECT_EQ(view->frequencyAt(c.left - 5), 20.) << "left of the margin";
        EXPECT_NEAR(view->frequencyAt(c.left + c.points - 1), 20000., 0.5);
        EXPECT_EQ(view->xOfFrequency(20.f), c.left);
        // With centerY 32, +24 dB spans 27 pixels up to y 5. gainPositionAt maps back to the gain
        // value's own scale, 16383 at the centre and twice that at +24 dB; a curve value of 1
        // lands on the same height as +24 dB.
        EXPECT_EQ(view->yOfGain(0.f), c.centerY);
        EXPECT_EQ(view->yOfGain(24.f), 5) << "full scale 5 pixels from the top";
        EXPECT_EQ(view->yOfGain(-24.f), 2 * c.centerY - 6) << "the rounding truncates towards 0";
        EXPECT_EQ(view->gainPositionAt(c.centerY), 16383) << "the 0 dB line";
        EXPECT_EQ(view->gainPositionAt(5), 32766);
        EXPECT_EQ(view->yOfCurve(1.f), 5.f);
        window->removeSubView(view);
    }
    EXPECT_EQ(PluxEqDisplay::bandBound(3), 10000.f) << "the bounds come from the curve interface";
    EXPECT_EQ(PluxEqDisplay::bandBound(4), 20000.f);
}

TEST_F(EqDisplayTest, theCurveAndTheHandlesFollowTheBandsOnTheIdleStepAfterAChange) {
    PluxEqDisplay* view = makeView();
    for (float y : view->getYValues())
        EXPECT_EQ(y, float(view->getCenterY())) << "all bands off: the 0 dB line";
    for (int32 b = 0; b < 4; b++) EXPECT_FALSE(view->isHandleVisible(b));

    setBand(1, 1000., 12.);
    deliverChanges();
    EXPECT_TRUE(view->isDirty()) << "a band value told the view";
    EXPECT_FALSE(view->isHandleVisible(1)) << "nothing recomputed before the idle step";
    idle(*view);
    EXPECT_FALSE(view->isDirty());
    ASSERT_TRUE(view->isHandleVisible(1));
    const UPoint handle = view->getHandle(1);
    EXPECT_EQ(handle.x, view->xOfFrequency(1000.f));
    EXPECT_EQ(handle.y, view->yOfGain(12.f));

    // The drawn curve is the provider's, column by column.
    void* found = nullptr;
    // queryInterface hands out a counted reference, so it is paired with the release() below. The
    // provider must be asked for exactly the view's point count, or the columns would stand for
    // other frequencies.
    ASSERT_EQ(eq->queryInterface(IEqCurve::iid, &found), kResultOk);
    auto* curve = static_cast<IEqCurve*>(found);
    std::vector<float> values(size_t(view->getPointCount()));
    ASSERT_EQ(curve->getCurve(view->getPointCount(), values.data()), kResultOk);
    curve->release();
    for (int32 i = 0; i < view->getPointCount(); i++)
        EXPECT_FLOAT_EQ(view->getYValues()[size_t(i)], view->yOfCurve(values[size_t(i)])) << i;
    // Curve values are indexed from the left margin, so the margin comes off the handle's x. The
    // handle sits on a whole pixel whose frequency is only close to 1000 Hz, hence the tolerance.
    const int32 peak = handle.x - view->getLeftMargin();
    EXPECT_NEAR(view->getYValues()[size_t(peak)], float(view->yOfGain(12.f)), 1.5f) << "+12 dB at 1 kHz";

    // Bypass draws the same curve; only what the handles look like changes.
    EXPECT_FALSE(view->isBypassed());
    // No idle step follows: isBypassed() has to answer with the new state at once.
    eq->findValue("bypass")->setValueWith(1, true);
    EXPECT_TRUE(view->isBypassed());
}

TEST_F(EqDisplayTest, theOptionsEnableTheBandsThatMayGetHandles) {
    struct Case {
        uint32 options;
        bool enabled[4];
    };
    // Band b has the bit 0x20 << b, so 0x40 is the second band and 0x100 the fourth. With none of
    // these bits set, all four bands are enabled.
    const Case cases[] = {
        {0, {true, true, true, true}},
        {0x40, {false, true, false, false}},
        {0x20 | 0x100, {true, false, false, true}},
    };
    for (const Case& c : cases) {
        PluxEqDisplay* view = makeView(c.options);
        // Every band is switched on, at 300, 1200, 2700 and 4800 Hz, so a handle that stays hidden
        // can only be the options' doing.
        for (int32 b = 0; b < 4; b++) setBand(b, 300. * (b + 1) * (b + 1), 6.);
        idle(*view);
        for (int32 b = 0; b < 4; b++) {
            EXPECT_EQ(view->isBandEnabled(b), c.enabled[b]) << c.options << " band " << b;
            EXPECT_EQ(view->isHandleVisible(b), c.enabled[b]) << c.options << " band " << b;
        }
        window->removeSubView(view);
    }
}

TEST_F(EqDisplayTest, aClickInEmptySpaceRevealsTheBandOfItsFrequency) {
    struct Case {
        uint32 options;
        double hz;
        int32 revealed; // -1: nothing
    };
    // With all bands enabled each click finds its own band; 15000 Hz, for instance, lies between
    // bandBound(3) = 10000 and bandBound(4) = 20000. With only the second band enabled, 300 Hz
    // passes on to it from the disabled band below, but 7000 and 15000 Hz find no enabled band at
    // or above them and the press is refused.
    const Case cases[] = {
        {0, 300., 0},    {0, 3000., 1},    {0, 7000., 2},     {0, 15000., 3},
        {0x40, 300., 1}, {0x40, 3000., 1}, {0x40, 7000., -1}, {0x40, 15000., -1},
    };
    for (const Case& c : cases) {
        // The case before may have left a band on, which would both offer a handle to hit and
        // spoil the check of what was revealed.
        for (int32 b = 0; b < 4; b++) eq->setControl(PluxCtrlEQ::kOnControl + b, 0., true);
        PluxEqDisplay* view = makeView(c.options);
        // The click lands on a whole pixel, so the expected frequency is taken from at.x and not
        // from hz. Ten pixels above the centre line makes the gain differ from 0 dB.
        const UPoint at(view->xOfFrequency(float(c.hz)), view->getCenterY() - 10);
        const bool taken = pressAt(*view, at);
        EXPECT_EQ(taken, c.revealed >= 0) << c.options << " at " << c.hz;
        // When revealed is -1 no band matches, so all four must still be off. The EQ itself is
        // asked, which needs no idle step.
        for (int32 b = 0; b < 4; b++)
            EXPECT_EQ(isOn(b), b == c.revealed) << c.options << " at " << c.hz << " band " << b;
        if (c.revealed >= 0) {
            EXPECT_NEAR(frequencyOf(c.revealed), view->frequencyAt(at.x), 1.) << "placed at the click";
            EXPECT_EQ(band(c.revealed, "gain")->getValue(), view->gainPositionAt(at.y));
        }
        window->removeSubView(view);
    }
}

TEST_F(EqDisplayTest, aDoubleClickOnAHandleSwitchesItsBandOff) {
    PluxEqDisplay* view = makeView();
    setBand(2, 6000., -6.);
    idle(*view);
    ASSERT_TRUE(view->isHandleVisible(2));
    const double before = frequencyOf(2);
    UPoint near = view->getHandle(2);
    near.x += 3; // within 10 pixels
    // The press is 3 pixels beside the handle, so if it also moved the handle, the frequency read
    // below would differ.
    EXPECT_TRUE(pressAt(*view, near, HeldButton::kLeft, true));
    EXPECT_FALSE(isOn(2));
    EXPECT_EQ(frequencyOf(2), before) << "nothing else changes";
    idle(*view);
    EXPECT_FALSE(view->isHandleVisible(2));
}

TEST_F(EqDisplayTest, shiftDragsTheQOnlyAfterADeadZoneOfTenPixels) {
    PluxEqDisplay* view = makeView(0, 300, 120);
    setBand(1, 1000., 0.);
    // Starting in the middle leaves the Q room to move, so the expected steps aren't cut off at an
    // end of its range.
    eq->setControl(PluxCtrlEQ::kQControl + 1, 0.5, true);
    idle(*view);
    const UPoint h = view->getHandle(1);
    UValue* q = band(1, "q");
    UValue* gain = band(1, "gain");
    int32 startQ = 0, gainAtStart = 0;
    double hzAtStart = 0;
    std::vector<int32> seen;
    steps.push_back([&] {
        // The start values are read inside the drag, so whatever the press itself did is already
        // in them. Shift goes down only now, during the drag, together with the first move.
        startQ = q->getValue();
        gainAtStart = gain->getValue();
        hzAtStart = frequencyOf(1);
        held.moveOver(*view, UPoint(h.x - 6, h.y));
        held.holdModifiers(IMainLoop::kShift);
    });
    steps.push_back([&] {
        seen.push_back(q->getValue());
        held.moveOver(*view, UPoint(h.x - 15, h.y));
    });
    steps.push_back([&] {
        seen.push_back(q->getValue());
        held.moveOver(*view, UPoint(h.x - 15, h.y + 12));
    });
    // Each step reads what the move of the step before did, so the last move needs this step that
    // only reads.
    steps.push_back([&] { seen.push_back(q->getValue()); });
    EXPECT_TRUE(pressAt(*view, h));
    held.holdModifiers(0);
    ASSERT_EQ(seen.size(), size_t(3));
    EXPECT_EQ(seen[0], startQ) << "6 pixels: within the dead zone";
    // Each direction has its own dead zone and 90 Q steps a pixel beyond it: 15 left gives (15 -
    // 10) * 90 = 450, and 12 down adds (12 - 10) * 90 = 180, in all 630. Left and down raise the
    // Q.
    EXPECT_EQ(seen[1], startQ + 90 * 5) << "15 pixels left: 5 past it";
    EXPECT_EQ(seen[2], startQ + 90 * (5 + 2)) << "and 12 down";
    EXPECT_EQ(gain->getValue(), gainAtStart) << "Shift changes the Q only";
    EXPECT_EQ(frequencyOf(1), hzAtStart);
}

// What a drag of a handle changes, by the modifiers and buttons held from the press on: Control
// or the right button the gain only, Alt the frequency only, the middle button the Q only, the
// left button alone both gain and frequency.
TEST_F(EqDisplayTest, theModifiersAndButtonsChooseWhatADragChanges) {
    struct Case {
        const char* what;
        int32 buttons;
        int32 modifiers;
        bool gain;
        bool frequency;
        bool q;
    };
    const Case cases[] = {
        {"left alone", HeldButton::kLeft, 0, true, true, false},
        {"Control", HeldButton::kLeft, IMainLoop::kControl, true, false, false},
        {"right button", HeldButton::kRight, 0, true, false, false},
        {"Alt", HeldButton::kLeft, IMainLoop::kAlt, false, true, false},
        {"middle button", HeldButton::kMiddle, 0, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The EQ is shared by the cases, so the last case's view goes first and the band is set up
        // anew.
        window->removeAllSubViews();
        PluxEqDisplay* view = makeView(0, 300, 120);
        setBand(1, 1000., 0.);
        eq->setControl(PluxCtrlEQ::kQControl + 1, 0.5, true);
        idle(*view);
        const UPoint h = view->getHandle(1);
        UValue* q = band(1, "q");
        UValue* gain = band(1, "gain");
        const int32 gainBefore = gain->getValue();
        const int32 qBefore = q->getValue();
        const double hzBefore = frequencyOf(1);
        const UPoint to(h.x + 20, h.y - 15);
        stepTo(*view, to.x, to.y);
        // An empty step follows the move, in the place where the other drags read their results.
        steps.push_back([] {});
        held.holdModifiers(c.modifiers);
        EXPECT_TRUE(pressAt(*view, h, c.buttons));
        held.holdModifiers(0);
        // Gain and frequency follow the pointer's absolute position, while the Q counts pixels
        // from the start. The frequency is set in whole Hz, hence the trunc.
        if (c.gain)
            EXPECT_EQ(gain->getValue(), view->gainPositionAt(to.y));
        else
            EXPECT_EQ(gain->getValue(), gainBefore);
        if (c.frequency)
            EXPECT_NEAR(frequencyOf(1), std::trunc(view->frequencyAt(to.x)), 1.);
        else
            EXPECT_EQ(frequencyOf(1), hzBefore);
        // 20 pixels right and 15 up: each 10 pixels into its dead zone, 90 steps a pixel.
        EXPECT_EQ(q->getValue(), c.q ? qBefore + 90 * (-10 - 5) : qBefore);
    }
}

TEST_F(EqDisplayTest, aHandleDraggedOutOfTheViewSwitchesItsBandOffAndBackInOn) {
    PluxEqDisplay* view = makeView();
    setBand(0, 200., 0.);
    idle(*view);
    const UPoint h = view->getHandle(0);
    std::vector<bool> on;
    stepTo(*view, h.x, h.y + 5);
    // Heights are client coordinates, 0 being the view's top edge: -25 is outside but within the
    // 30 pixel border, -45 is beyond it, and 20 is inside again. Each step notes the state left by
    // the previous move, giving on, on, off, on.
    steps.push_back([&] {
        on.push_back(isOn(0));
        held.moveOver(*view, UPoint(h.x, -25)); // within the 30 pixels around the view
    });
    steps.push_back([&] {
        on.push_back(isOn(0));
        held.moveOver(*view, UPoint(h.x, -45));
    });
    steps.push_back([&] {
        on.push_back(isOn(0));
        held.moveOver(*view, UPoint(h.x, 20));
    });
    steps.push_back([&] { on.push_back(isOn(0)); });
    EXPECT_TRUE(pressAt(*view, h));
    EXPECT_EQ(on, (std::vector<bool>{true, true, false, true}));
    EXPECT_EQ(view->getActiveBand(), 0) << "until the button's up";
    EXPECT_TRUE(held.liftOn(*view, UPoint(h.x, 20)));
    EXPECT_EQ(view->getActiveBand(), -1);
}

TEST_F(EqDisplayTest, theSkinElementGivesTheOptionsAndThePlace) {
    struct Case {
        const char8* text;
        uint32 bits;
    };
    // Words may be parted by spaces or commas, and their bits are added up.
    const Case cases[] = {
        {"", 0},
        {"no-labels", PluxEqDisplay::kNoLabels},
        {"no-handles no-fill", PluxEqDisplay::kNoHandles | PluxEqDisplay::kNoFill},
        {"no-thick-line", PluxEqDisplay::kNoThickLine}, // not "no-line"'s bit
        {"no-line,enable-Band2,enable-Band4", PluxEqDisplay::kNoLine | 0x40 | 0x100},
        {"enable-Band1 enable-Band3", 0x20 | 0x80},
    };
    for (const Case& c : cases) EXPECT_EQ(PluxEqDisplay::parseOptions(c.text), c.bits) << c.text;

    // Without a background bitmap: 120 x 70 at the element's top left, its own size unused.
    auto* element = new UIViewElement("View", "ChannelEQDisplay", FRect(30, 40, 80, 90));
    element->addChild(new UIPropertyElement(u"options", u"no-labels enable-Band2"));
    UView* made = PluxEqDisplay::make(element, eq);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isTypeOf("PluxEqDisplay"));
    EXPECT_TRUE(made->getFrameRect().rect == FRect(30, 40, 150, 110));
    auto* view = static_cast<PluxEqDisplay*>(made);
    EXPECT_EQ(view->getOptions(), PluxEqDisplay::kNoLabels | 0x40u);
    EXPECT_EQ(view->getController(), eq);
    made->release();

    // The EQ's view factory makes it for its three element names through the installed maker.
    PluxCtrlEQ::DisplayMaker previous = PluxCtrlEQ::installDisplayMaker(&PluxEqDisplay::make);
    for (const char8* name : PluxCtrlEQ::kDisplayElementNames) {
        UView* byFactory = eq->createView(name, element);
        ASSERT_NE(byFactory, nullptr) << name;
        EXPECT_TRUE(byFactory->isTypeOf("PluxEqDisplay")) << name;
        byFactory->release();
    }
    UView* other = eq->createView("CompressorDisplay", element);
    // Another element name may give no view or one of another type, and both are accepted.
    EXPECT_TRUE(!other || !other->isTypeOf("PluxEqDisplay"));
    if (other) other->release();
    PluxCtrlEQ::installDisplayMaker(previous);
    delete element;
}

TEST_F(EqDisplayTest, withoutHandlesTheMouseIsIgnored) {
    PluxEqDisplay* view = makeView(PluxEqDisplay::kNoHandles);
    // The same press on a view with handles would reveal a band; here it must be refused and leave
    // the EQ untouched.
    EXPECT_FALSE(pressAt(*view, UPoint(40, 20)));
    for (int32 b = 0; b < 4; b++) EXPECT_FALSE(isOn(b));
}

TEST_F(EqDisplayTest, theViewLetsGoOfTheValuesAndOfTheEq) {
    PluxEqDisplay* view = makeView();
    EXPECT_EQ(view->countSubscriptions(), 4 * 5 + 1) << "five values a band and the bypass";
    // The clone subscribes to all 21 values itself and is in no window, so the test releases it.
    auto* copy = static_cast<PluxEqDisplay*>(view->clone());
    EXPECT_EQ(copy->countSubscriptions(), view->countSubscriptions());
    window->removeSubView(view); // the copy keeps arrays of its own
    setBand(3, 12000., 3.);
    idle(*copy);
    EXPECT_TRUE(copy->isHandleVisible(3));

    // The notice comes while the EQ is still alive, and the view must drop its subscriptions on
    // the notice alone.
    eq->notifyChanged(PluxCtrlInternalEffect::kChangeBeforeRelease);
    EXPECT_EQ(copy->countSubscriptions(), 0) << "the component's values go with it";

    PluxCtrlEQ* other = new PluxCtrlEQ;
    auto* follower =
        new PluxEqDisplay(URect(FRect(0, 0, 120, 70)), nullptr, nullptr, UPoint(0, 0), 4, other, 0);
    // The view holds no reference that would keep the EQ alive, so this release is the last one
    // and the view's pointer has to be cleared during it.
    other->release(); // destroyed: the view forgets it
    EXPECT_EQ(follower->getController(), nullptr);
    EXPECT_EQ(follower->countSubscriptions(), 0);
    follower->release();
    copy->release();
}

} // namespace
