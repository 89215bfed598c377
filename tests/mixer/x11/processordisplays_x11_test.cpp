// The channel processors' displays as a user meets them on a real X server, in the
// "processordisplays" fixture skin (tests/data/mixer/skins/processordisplays): a large compressor
// curve and a small input filter shape whose popup holds a large one, their values published by
// the test's controller as the processors' controllers publish them, the hand driven by xdotool.
// - 300 pixels of horizontal drag on the compressor sweep the threshold over its whole range;
//   with Shift held the same drag moves it a tenth as far, and the ratio stays;
// - a click on the input filter's left half toggles the low cut and opens nothing; a hold there
//   opens the popup, whose display takes the drag: left drives the low-cut frequency to 0, which
//   switches the cut off, and the popup closes with the release;
// - band 2's handle on the channel EQ's curve view, dragged up and right, raises the band's gain
//   and frequency to what the release point maps to, and a 1 kHz sine through the EQ's own
//   operator then measures 24 x the new curve there (within 0.1 dB);
// - pictures of each display hovered and not, and of the popup while it is open, in
//   <build>/test-artefacts/mixer/.
#include "tests/win/x11/skinwindow.h"
#include "tests/win/x11/typedwindow.h"
#include "tests/win/x11/x11readback.h"

#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/processors/components/builtincomponent.h"
#include "sequencer/mixer/processors/components/processorcomponents.h"
#include "sequencer/mixer/processors/pluxctrleq.h"
#include "sequencer/mixer/processors/pluxctrlinputfilter.h"
#include "sequencer/mixer/processors/views/compressordisplay.h"
#include "sequencer/mixer/processors/views/ieqcurve.h"
#include "sequencer/mixer/processors/views/inputfilterdisplay.h"
#include "sequencer/mixer/processors/views/pluxeqdisplay.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/values/ufloatvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/popups/upopupwindow.h"
#include "sequencer/win/plat/window.h"
#include "tests/support/plugins/channelpanners.h"
#include "tests/support/plugins/fedeq.h"
#include "tests/support/windowpicture.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Runs its step at every idle step of the program's loops (a display's drag loop's too).
class DisplayIdleScript : public CmObject {
public:
    int32 handleMessage(FMessage* message) override {
        if (message && message->isMessage("Idle") && step) step();
        return 0;
    }
    std::function<void()> step;
};

// The open popup holding an equipment display, or null.
UPopupWindow* openEquipmentPopup() {
    UDesktop* desktop = UDesktop::instance();
    for (int32 i = 0; desktop && i < desktop->getWindowCount(); ++i) {
        UWindow* window = desktop->getWindowAt(i);
        if (window && window->isTypeOf(EquipmentDisplayBase::kPopupWindowClass, true) &&
            window->isWindowOpen())
            return static_cast<UPopupWindow*>(window);
    }
    return nullptr;
}

class ProcessorDisplaysOnX : public seamtest::SkinWindowTest {
protected:
    const char* skinFolder() const override { return "mixer/skins/processordisplays"; }
    const char8* templateName() const override { return "Displays"; }
    void publishValues(seamtest::SkinWindowController& values) override {
        threshold = static_cast<UFloatValue*>(
            values.publish(ProcessorComponents::kCompThreshold, new UFloatValue(-60.f, 0.f)));
        ratio = static_cast<UFloatValue*>(
            values.publish(ProcessorComponents::kCompRatio, new UFloatValue(1.f, 8.f)));
        values.publish(PluxCtrlInputFilter::kInputGainName, new UFloatValue(-48.f, 48.f))
            ->setNormalized(0.5f);
        values.publish(PluxCtrlInputFilter::kInputPhaseName, new UFloatValue(0.f, 1.f));
        lowOn = static_cast<UFloatValue*>(
            values.publish(PluxCtrlInputFilter::kLowCutOnName, new UFloatValue(0.f, 1.f)));
        lowFreq = static_cast<UFloatValue*>(
            values.publish(PluxCtrlInputFilter::kLowCutFreqName, new UFloatValue(0.f, 1.f)));
        highOn = static_cast<UFloatValue*>(
            values.publish(PluxCtrlInputFilter::kHighCutOnName, new UFloatValue(0.f, 1.f)));
        values.publish(PluxCtrlInputFilter::kHighCutFreqName, new UFloatValue(0.f, 1.f))->setNormalized(0.7f);
        threshold->setNormalized(0.5f);
        ratio->setNormalized(0.4f);
        lowFreq->setNormalized(0.5f);
        highOn->setNormalized(1.f);
        // A channel EQ at the engine's rate and block, its curve view made by its own view factory
        // through the maker the program's start-up installs.
        if (installChannelPanners() && installChannelProcessors()) eq = new FedEq(256, 96000.);
        previousEqMaker = PluxCtrlEQ::installDisplayMaker(&PluxEqDisplay::make);
        // The displays, made for their elements as the processors' controllers make them.
        IController* controller = values.getController();
        values.makeView = [this, controller](const char8* name, UIViewElement* element) -> UView* {
            const URect size(element ? element->getSizeRect() : FRect());
            const std::string which(name);
            if (which == PluxCtrlEQ::kDisplayElementNames[0])
                return eq ? eq->createView(name, element) : nullptr;
            if (which == "CompressorDisplay") return new CompressorDisplay(size, controller);
            if (which == "InputFilterDisplay") {
                auto* display = new InputFilterDisplay(size, controller, u"InputFilterDisplay");
                display->setPopupTemplate("InputFilterPopup");
                return display;
            }
            if (which == "InputFilterPopupDisplay")
                return new InputFilterDisplay(size, controller, u"InputFilterPopupDisplay");
            return nullptr;
        };
    }
    // A point of a display's client area on the screen.
    plat::Point clientPoint(const char8* name, int32 x, int32 y) {
        UView* display = view(name);
        if (!display) return plat::Point{0, 0};
        UPoint where(x, y);
        display->clientToScreen(where);
        return plat::Point{where.x, where.y};
    }
    // Keeps a picture of the skin's window under that name.
    void picture(const char* name) {
        settle(200);
        const std::string path = saveWindowPicture(handle(), SEQ_MIXER_ARTEFACTS_DIR, name);
        EXPECT_FALSE(path.empty()) << name;
    }
    // Presses at from, holds still for holdMs, moves to to in steps and releases there; with
    // shift the Shift key is held throughout.
    bool holdAndDrag(plat::Point from, plat::Point to, int32 holdMs, bool shift = false) {
        std::vector<std::string> args = moveWords(from, pointerNow());
        if (shift) args.insert(args.end(), {"keydown", "shift"});
        args.insert(args.end(), {"mousedown", "1", "sleep", std::to_string(holdMs / 1000.0)});
        plat::Point last = from;
        constexpr int32 kSteps = 10;
        for (int32 step = 1; step <= kSteps; ++step) {
            const plat::Point at{from.x + (to.x - from.x) * step / kSteps,
                                 from.y + (to.y - from.y) * step / kSteps};
            const std::vector<std::string> move = moveWords(at, last);
            args.insert(args.end(), move.begin(), move.end());
            args.insert(args.end(), {"sleep", "0.03"});
            last = at;
        }
        args.insert(args.end(), {"sleep", "0.1", "mouseup", "1"});
        if (shift) args.insert(args.end(), {"keyup", "shift"});
        return runXdotool(args);
    }

    void TearDown() override {
        seamtest::SkinWindowTest::TearDown();
        PluxCtrlEQ::installDisplayMaker(previousEqMaker);
        if (eq) eq->release();
        eq = nullptr;
    }
    PluxEqDisplay* eqDisplay() {
        UView* found = view(PluxCtrlEQ::kDisplayElementNames[0]);
        return found && found->isTypeOf("PluxEqDisplay") ? static_cast<PluxEqDisplay*>(found) : nullptr;
    }

    // The colour the server shows at a client point of a view.
    uint32 pixelOf(const char8* name, int32 x, int32 y) {
        const plat::Point at = clientPoint(name, x, y);
        const std::vector<uint32> pixels =
            seamtest::readPixels(tester, DefaultRootWindow(tester), at.x, at.y, 1, 1);
        return pixels.empty() ? 0xFFFFFFFF : pixels[0] & 0xFFFFFF;
    }

    FedEq* eq = nullptr;
    PluxCtrlEQ::DisplayMaker previousEqMaker = nullptr;
    UFloatValue* threshold = nullptr;
    UFloatValue* ratio = nullptr;
    UFloatValue* lowOn = nullptr;
    UFloatValue* lowFreq = nullptr;
    UFloatValue* highOn = nullptr;
};

TEST_F(ProcessorDisplaysOnX, bothDisplaysAreDrawnHoveredAndNot) {
    ASSERT_NE(view("CompressorDisplay"), nullptr);
    ASSERT_NE(view("InputFilterDisplay"), nullptr);
    ASSERT_TRUE(moveTo(plat::Point{5, 900}));
    picture("processor-displays");
    ASSERT_TRUE(moveTo(clientPoint("CompressorDisplay", 150, 100)));
    ASSERT_TRUE(
        pump([&] { return static_cast<EquipmentDisplayBase*>(view("CompressorDisplay"))->isHovered(); }));
    picture("compressor-display-hovered");
    ASSERT_TRUE(moveTo(clientPoint("InputFilterDisplay", 10, 10)));
    ASSERT_TRUE(
        pump([&] { return static_cast<EquipmentDisplayBase*>(view("InputFilterDisplay"))->isHovered(); }));
    EXPECT_EQ(InputFilterDisplay::getHoverZone(), InputFilterDisplay::kLowCut);
    picture("inputfilter-display-hovered");
}

TEST_F(ProcessorDisplaysOnX, threeHundredPixelsSweepTheThresholdAndShiftMakesItTenTimesFiner) {
    threshold->setNormalized(0.f);
    ASSERT_TRUE(holdAndDrag(clientPoint("CompressorDisplay", 0, 100),
                            clientPoint("CompressorDisplay", 300, 100), 100));
    settle(100);
    EXPECT_NEAR(threshold->plugGetNormalized(), 1.f, 0.01f) << "300 pixels: the whole range";
    EXPECT_FLOAT_EQ(ratio->plugGetNormalized(), 0.4f) << "a horizontal drag leaves the ratio";
    // The moved curve is drawn: a whole repaint leaves the curve layer clean, its picture kept.
    auto* display = static_cast<EquipmentDisplayBase*>(view("CompressorDisplay"));
    display->invalidate();
    EXPECT_TRUE(pump([&] { return (display->getDirtyBits() & EquipmentDisplayBase::kCurveDirty) == 0; }))
        << "the curve layer stays dirty: its picture would never follow the values";

    threshold->setNormalized(0.f);
    ASSERT_TRUE(holdAndDrag(clientPoint("CompressorDisplay", 0, 100),
                            clientPoint("CompressorDisplay", 300, 100), 100, true));
    settle(100);
    EXPECT_NEAR(threshold->plugGetNormalized(), 0.1f, 0.005f) << "with Shift: a tenth";
    EXPECT_FLOAT_EQ(ratio->plugGetNormalized(), 0.4f);
}

TEST_F(ProcessorDisplaysOnX, aClickTogglesTheLowCutAndAHoldDragsItOffInThePopup) {
    ASSERT_NE(view("InputFilterDisplay"), nullptr);
    lowOn->setNormalized(0.f);
    ASSERT_TRUE(clickAt(clientPoint("InputFilterDisplay", 8, 15)));
    settle(300);
    EXPECT_EQ(lowOn->plugGetNormalized(), 1.f) << "a click on the left half switches the low cut on";
    EXPECT_EQ(openEquipmentPopup(), nullptr) << "a click opens no popup while it toggles";
    EXPECT_EQ(highOn->plugGetNormalized(), 1.f);

    // A hold on the left half: the popup opens and its display takes the drag to the left.
    bool pictured = false;
    bool sawPopup = false;
    int32 shownSteps = 0;
    auto* script = new DisplayIdleScript;
    script->step = [&] {
        UPopupWindow* popup = openEquipmentPopup();
        if (!popup || pictured) return;
        sawPopup = true;
        // Pictured once it has been painted over a few idle steps.
        if (!popup->isShowing() || ++shownSteps < 20) return;
        const std::string path =
            saveWindowPicture(seamtest::handleOf(popup), SEQ_MIXER_ARTEFACTS_DIR, "inputfilter-popup");
        EXPECT_FALSE(path.empty());
        pictured = true;
    };
    UController::instance()->addIdleListener(script);
    const plat::Point from = clientPoint("InputFilterDisplay", 8, 15);
    ASSERT_TRUE(holdAndDrag(from, plat::Point{from.x - 200, from.y}, 1200));
    UController::instance()->removeIdleListener(script);
    script->release();
    settle(300);
    EXPECT_TRUE(sawPopup) << "the hold opened the popup";
    EXPECT_TRUE(pictured) << "the popup's picture is kept";
    EXPECT_EQ(lowFreq->plugGetNormalized(), 0.f) << "dragged left, the low-cut frequency reaches 0";
    EXPECT_EQ(lowOn->plugGetNormalized(), 0.f) << "and the low cut is off";
    EXPECT_EQ(openEquipmentPopup(), nullptr) << "the popup closes with the release";
}

// 24 x the EQ's curve at hz (dB): its finest grid, read between the two points around hz on the
// logarithmic axis.
double eqCurveDbAt(PluxCtrlEQ& eq, double hz) {
    IEqCurve* curve = nullptr;
    if (eq.queryInterface(IEqCurve::iid, reinterpret_cast<void**>(&curve)) != kResultOk || !curve)
        return -1000.;
    constexpr int32 kCount = PluxEqDisplay::kMaxPointCount;
    std::vector<float> values(size_t(kCount), 0.f);
    const bool got = curve->getCurve(kCount, values.data()) == kResultOk;
    curve->release();
    if (!got) return -1000.;
    const double at = std::log(hz / 20.) / std::log(1000.) * (kCount - 1);
    const int32 below = int32(at);
    const double share = at - below;
    return 24. * (values[size_t(below)] * (1. - share) + values[size_t(below) + 1] * share);
}

TEST_F(ProcessorDisplaysOnX, bandTwoDraggedUpAndRightRaisesItsGainAndFrequencyAsTheSineMeasures) {
    ASSERT_NE(eq, nullptr);
    ASSERT_NE(eq->effect, nullptr) << "the EQ's operator runs";
    PluxEqDisplay* display = eqDisplay();
    ASSERT_NE(display, nullptr) << "the EQ's view factory made its curve view for the element";
    EXPECT_TRUE(display->hasCurveInterface());
    EXPECT_EQ(display->getClientWidth(), 200) << "the plate bitmap gives the size";

    // Band 2 on at 500 Hz, 0 dB: its handle appears at the idle step.
    ASSERT_TRUE(eq->setControl(PluxCtrlEQ::kOnControl + 1, 1., true));
    ASSERT_TRUE(eq->setControl(PluxCtrlEQ::kGainControl + 1, 0.5, true));
    ASSERT_TRUE(eq->setControl(PluxCtrlEQ::kFrequencyControl + 1,
                               ProcessorComponents::eqFrequencyToNormalized(500.), true));
    ASSERT_TRUE(pump([&] { return display->isHandleVisible(1) && !display->isDirty(); }));
    const UPoint handle = display->getHandle(1);
    EXPECT_EQ(handle.y, display->getCenterY()) << "0 dB lies on the centre line";
    const double startDb = eqCurveDbAt(*eq, 1000.);

    ASSERT_TRUE(moveTo(plat::Point{5, 900}));
    picture("eq-display");
    ASSERT_TRUE(moveTo(clientPoint(PluxCtrlEQ::kDisplayElementNames[0], handle.x, handle.y)));
    picture("eq-display-hovered");

    // Up by 15 and right by 15 pixels with the left button.
    const UPoint release(handle.x + 15, handle.y - 15);
    ASSERT_TRUE(holdAndDrag(clientPoint(PluxCtrlEQ::kDisplayElementNames[0], handle.x, handle.y),
                            clientPoint(PluxCtrlEQ::kDisplayElementNames[0], release.x, release.y), 100));
    ASSERT_TRUE(pump([&] { return display->getActiveBand() < 0 && !display->isDirty(); }));
    UValue* gain = eq->findValue("band2:gain");
    UValue* freq = eq->findValue("band2:freq");
    ASSERT_NE(gain, nullptr);
    ASSERT_NE(freq, nullptr);
    EXPECT_EQ(gain->getValue(), display->gainPositionAt(release.y)) << "the gain the release point maps to";
    String text;
    freq->toString(text);
    const double hz = std::atof(String(text).text8());
    EXPECT_NEAR(hz, std::trunc(display->frequencyAt(release.x)), 1.)
        << "the frequency the release point maps to";
    EXPECT_GT(hz, 800.) << "right raises the frequency";
    EXPECT_GT(gain->plugGetNormalized(), 0.6) << "up raises the gain";
    EXPECT_NE(eq->findValue("band2:on")->getValue(), 0) << "the band stays on inside the view";
    EXPECT_LT(display->getHandle(1).y, handle.y) << "the handle follows";
    EXPECT_GT(display->getHandle(1).x, handle.x);
    picture("eq-display-dragged");

    // What the curve now draws at 1 kHz is what a 1 kHz sine through the EQ measures.
    const double expected = eqCurveDbAt(*eq, 1000.);
    EXPECT_GT(expected, startDb + 3.) << "the raised band lifts 1 kHz";
    EXPECT_NEAR(eq->sineLevelDb(1000.), expected, 0.1);
}

// The handle bitmaps of the fixture skin (their centre pixel) and the lit pixel at the top left of
// its band number "2".
constexpr uint32 kEqDotNormalCentre = 0xFFFFFF;
constexpr uint32 kEqDotBypassedCentre = 0x808080;
constexpr uint32 kEqNumberInk = 0xD0D0D0;

TEST_F(ProcessorDisplaysOnX, whileBypassedTheHandlesAreGreyAndCarryNoNumbers) {
    ASSERT_NE(eq, nullptr);
    PluxEqDisplay* display = eqDisplay();
    ASSERT_NE(display, nullptr);
    ASSERT_TRUE(eq->setControl(PluxCtrlEQ::kOnControl + 1, 1., true));
    ASSERT_TRUE(eq->setControl(PluxCtrlEQ::kGainControl + 1, 0.625, true));
    ASSERT_TRUE(eq->setControl(PluxCtrlEQ::kFrequencyControl + 1,
                               ProcessorComponents::eqFrequencyToNormalized(500.), true));
    ASSERT_TRUE(pump([&] { return display->isHandleVisible(1) && !display->isDirty(); }));
    const UPoint handle = display->getHandle(1);
    ASSERT_GE(handle.y - 12, 0) << "the number is drawn above the handle";
    UValue* bypass = eq->findValue(PluxCtrlInternalEffect::kBypassName);
    ASSERT_NE(bypass, nullptr);
    ASSERT_TRUE(moveTo(plat::Point{5, 900}));

    const char8* name = PluxCtrlEQ::kDisplayElementNames[0];
    struct Case {
        int32 bypassed;
        uint32 dot;
        bool numbered;
    };
    for (const Case& c : {Case{1, kEqDotBypassedCentre, false}, Case{0, kEqDotNormalCentre, true}}) {
        SCOPED_TRACE(c.bypassed ? "bypassed" : "not bypassed");
        bypass->setValueWith(c.bypassed, true);
        ASSERT_TRUE(pump([&] { return display->isBypassed() == (c.bypassed != 0) && !display->isDirty(); }));
        display->invalidate();
        settle(200);
        EXPECT_EQ(pixelOf(name, handle.x, handle.y), c.dot);
        EXPECT_EQ(pixelOf(name, handle.x - 2, handle.y - 12) == kEqNumberInk, c.numbered);
        if (c.bypassed) picture("eq-display-bypassed");
    }
}

} // namespace
