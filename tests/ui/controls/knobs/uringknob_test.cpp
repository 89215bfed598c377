// The ring knob, headless: the arcs its ring shows for single, centred and range knobs (with the
// reverse colour and the rollover markers), its inner disc, and the drags a press starts in each
// zone: markers without a jump, the nearer end following a click on the ring, the alternative
// value while Alt is held (with "FirstEntrance" to each value that starts being edited), and the
// reset. Drags are local loops: the scripted mouse moves run at each pass.
#include "sequencer/ui/controls/knobs/uringknob.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/tools/geditmodifiers.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/window/application/gapplication.h"
#include "tests/support/ui/heldbutton.h"
#include "tests/support/ui/recordingdrawdevice.h"
#include "tests/support/ui/uwindowfixture.h"
#include "tests/support/ui/valuetest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

// Puts ring knobs in a window, sets their values and checks the arcs, the disc, the kept image and
// the edits that a press makes. A press runs the knob's own drag loop, so a test first queues
// pointer moves with thenMoveTo and then calls press; the fixture's flush hook plays one move per
// pass and lifts the button once the queue is empty. The values write the messages they get into a
// journal held by the fixture, which shows the order in which they start being edited. Knobs are
// removed before the values they show are released.
constexpr float kRingTestPi = 3.14159265f;
// 100 x 100: radius 50, inner radius 37 at the default 75 %.
const FRect kRingFrame(10, 10, 110, 110);

// A value that records the messages it is sent, besides reporting its edits.
class EntranceValue : public UIntDefValue {
public:
    // Keeps a reference to the journal, so the vector has to outlive the value. With a range of 0
    // to 1000, position 0.2 on the ring reads as 200, and a reset shows as 500.
    EntranceValue(std::vector<std::string>& journal, const char* name)
        : UIntDefValue(0, 1000, 500), journal(journal), name(name) {}
    // Answers 1 without passing the message on to the base class.
    int32 handleMessage(FMessage* message) override {
        journal.push_back(std::string(message->getID()) + " " + name);
        return 1;
    }
    std::vector<std::string>& journal;
    std::string name;
};

class RingKnobTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window = openWindow("w");
        // The knob mode is shared by the whole application. The drags here are given as angles, so
        // they need the circular mode; TearDown puts the old one back for other tests.
        savedMode = GApplication::knobMode;
        GApplication::knobMode = UKnob::kModeCircular;
        // Runs at each pass of the drag loop. Lifting the button on an empty queue is what ends
        // the loop and lets press return.
        held.events.onFlush = [this] {
            if (steps.empty()) {
                held.events.buttons = 0;
                return;
            }
            // The step is copied out and popped before it runs, so the queue no longer holds it
            // while it executes.
            std::function<void()> step = steps.front();
            steps.pop_front();
            step();
        };
    }
    void TearDown() override {
        GApplication::knobMode = savedMode;
        window->close();
        deliverPosted();
        WindowTest::TearDown();
    }
    // The caller owns the new reference and has to release it.
    EntranceValue* value(const char* name, int32 start) {
        auto* made = new EntranceValue(messages, name);
        made->setValue(start);
        return made;
    }
    URingKnob* addRing(UValue* main, UValue* left, UValue* right, UValue* alternative, uint32 style = 0) {
        auto* knob = new URingKnob(URect(kRingFrame), main, left, right, alternative, style, nullptr, nullptr,
                                   nullptr, nullptr);
        window->addSubView(knob);
        return knob;
    }
    // Takes the knob out of the window first, then gives up the reference that is left with the
    // caller.
    void remove(UView* knob) {
        window->removeSubView(knob);
        knob->release();
    }
    // The pointer over a client point, and a press there.
    bool press(URingKnob& knob, const UPoint& where) {
        held.moveOver(knob, where);
        return held.press(knob, HeldButton::kLeft, where);
    }
    // Has to be called before press, since the steps run inside it. Modifiers of -1 leave the held
    // keys as they are, while 0 lets go of them. The knob is captured by reference and must live
    // until the step has run; the point is copied.
    void thenMoveTo(URingKnob& knob, const UPoint& where, int32 modifiers = -1) {
        steps.push_back([this, &knob, where, modifiers] {
            if (modifiers >= 0) held.holdModifiers(modifiers);
            held.moveOver(knob, where);
        });
    }

    std::vector<std::string> messages;
    HeldButton held{controller};
    ScopedTestClock clock;
    std::deque<std::function<void()>> steps;
    JournalWindow* window = nullptr;
    int16 savedMode = 0;
};

// A point at a display position on a circle of the given distance from the centre.
UPoint atPosition(float position, double distance = 44) {
    // Clockwise from 12 o'clock: position 0 at 225 degrees, 1 at 495.
    const double a = (225.0 + 270.0 * position) * 3.14159265358979 / 180;
    // Zero degrees points up and y grows downwards, hence plus sine for x and minus cosine for y.
    // Position 0.5 is 360 degrees and gives (50, 6); position 0 gives (19, 81). The default
    // distance of 44 lies on the ring, between the radii 37 and 50. Rounding to whole pixels can
    // turn the angle by almost a degree, so the drag tests compare with a tolerance.
    return UPoint(static_cast<int32>(std::lround(50 + std::sin(a) * distance)),
                  static_cast<int32>(std::lround(50 - std::cos(a) * distance)));
}

float degrees(float radians) {
    return radians * 180.f / kRingTestPi;
}

//------------------------------------------------------------------------------------------------
// The ring

TEST_F(RingKnobTest, theRingShowsTheArcOfTheValueFromItsStartOrFromTwelve) {
    struct Case {
        const char* name;
        uint32 style;
        int32 number;
        float start; // degrees clockwise from 3 o'clock
        float sweep;
    };
    // A centred 750 sweeps (0.75 - 0.5) * 270 = 67.5 from 12 o'clock at 270. A centred 250 starts
    // at 135 + 0.25 * 270 = 202.5 and ends at 270. Inverted, 250 leaves 0.75 * 270 = 202.5 to
    // show.
    const Case cases[] = {
        {"position 0 shows no arc", 0, 0, 135.f, 0.f},
        {"position 1 shows 270 degrees from 7:30", 0, 1000, 135.f, 270.f},
        {"centred at the middle shows no arc", URingKnob::kCentered, 500, 270.f, 0.f},
        {"centred at 0.75 grows clockwise from 12", URingKnob::kCentered, 750, 270.f, 67.5f},
        {"centred at 0.25 runs from the value to 12", URingKnob::kCentered, 250, 202.5f, 67.5f},
        {"invert shows the rest", UKnob::kInvert, 250, 135.f, 202.5f},
    };
    for (const Case& c : cases) {
        EntranceValue* main = value("main", c.number);
        URingKnob* knob = addRing(main, nullptr, nullptr, nullptr, c.style);
        EXPECT_TRUE(knob->isSingleRing()) << c.name;
        std::vector<URingKnob::Pie> pies;
        UColor fill;
        knob->getRingPies(pies, fill);
        // An arc without any sweep still counts as one pie.
        ASSERT_EQ(pies.size(), 1u) << c.name;
        EXPECT_NEAR(degrees(pies[0].start), c.start, 0.01f) << c.name;
        EXPECT_NEAR(degrees(pies[0].sweep), c.sweep, 0.01f) << c.name;
        EXPECT_EQ(fill, UColor(URingKnob::kRingColorIndex)) << c.name;
        remove(knob);
        main->release();
    }
}

TEST_F(RingKnobTest, aRangeShowsTheArcBetweenItsMarkersReversedWhenTheRightLiesBelow) {
    struct Case {
        const char* name;
        int32 left;
        int32 right;
        bool reversed;
    };
    // Both cases span 0.2 to 0.6, so the arc starts at 135 + 54 = 189 degrees and sweeps 108.
    // Swapping the ends changes the colour alone.
    const Case cases[] = {{"in order", 200, 600, false}, {"right below left", 600, 200, true}};
    for (const Case& c : cases) {
        EntranceValue* main = value("main", 500);
        EntranceValue* left = value("left", c.left);
        EntranceValue* right = value("right", c.right);
        URingKnob* knob = addRing(main, left, right, nullptr);
        EXPECT_FALSE(knob->isSingleRing());
        std::vector<URingKnob::Pie> pies;
        UColor fill;
        knob->getRingPies(pies, fill);
        ASSERT_EQ(pies.size(), 1u) << c.name;
        EXPECT_NEAR(degrees(pies[0].start), 135.f + 270.f * 0.2f, 0.01f) << c.name;
        EXPECT_NEAR(degrees(pies[0].sweep), 270.f * 0.4f, 0.01f) << c.name;
        EXPECT_EQ(fill, UColor(c.reversed ? URingKnob::kReverseColorIndex : URingKnob::kRingColorIndex))
            << c.name;
        remove(knob);
        main->release();
        left->release();
        right->release();
    }
}

TEST_F(RingKnobTest, rolloverShortensTheArcAndAddsMarkersWhileThePointerIsOver) {
    EntranceValue* main = value("main", 1000);
    URingKnob* knob = addRing(main, nullptr, nullptr, nullptr, URingKnob::kRollover);
    ASSERT_NE(knob->getRolloverValue(), nullptr);
    std::vector<URingKnob::Pie> pies;
    UColor fill;
    knob->getRingPies(pies, fill);
    EXPECT_EQ(pies.size(), 1u) << "no markers while the pointer is away";
    // Setting the rollover value to 1 stands for the pointer being over the knob, without a mouse
    // move.
    knob->getRolloverValue()->plugSetNormalizedWith(1.f, false);
    knob->getRingPies(pies, fill);
    ASSERT_EQ(pies.size(), 2u);
    // The value ends at 135 + 270 = 405 degrees. The marker is centred there, from 402.5 to 407.5,
    // and the arc stops where it begins. A sweep of 267.5 instead of the earlier 270 also shows
    // that the call replaces what the vector held.
    EXPECT_NEAR(degrees(pies[0].sweep), 267.5f, 0.01f);
    EXPECT_FALSE(pies[0].highlight);
    EXPECT_NEAR(degrees(pies[1].start), 402.5f, 0.01f);
    EXPECT_NEAR(degrees(pies[1].sweep), 5.f, 0.01f);
    EXPECT_TRUE(pies[1].highlight);
    remove(knob);
    main->release();
}

TEST_F(RingKnobTest, theInnerDiscFollowsItsShareOfTheWidth) {
    struct Case {
        int32 pixels;
        int32 percent;
        int32 innerRadius;
    };
    // Zero pixels means the default of 75 percent, whose radius of 37.5 is cut to 37. The other
    // sizes are shares of the 100 pixel width: 50 gives 50 percent and a radius of 25.
    const Case cases[] = {{0, 75, 37}, {50, 50, 25}, {100, 100, 50}};
    for (const Case& c : cases) {
        EntranceValue* main = value("main", 0);
        URingKnob* knob = addRing(main, nullptr, nullptr, nullptr);
        knob->setInnerSize(c.pixels);
        EXPECT_EQ(knob->getInnerPercent(), c.percent) << c.pixels;
        EXPECT_EQ(knob->getInnerRadius(), c.innerRadius) << c.pixels;
        remove(knob);
        main->release();
    }
}

TEST_F(RingKnobTest, theRingImageIsKeptUntilAValueItShowsChanges) {
    EntranceValue* main = value("main", 300);
    EntranceValue* left = value("left", 200);
    EntranceValue* right = value("right", 600);
    URingKnob* knob = addRing(main, left, right, nullptr);
    RecordingDrawDevice device;
    knob->drawBackground(device, false);
    UBitmap* first = knob->getRingImage();
    ASSERT_NE(first, nullptr);
    knob->drawBackground(device, false);
    EXPECT_EQ(knob->getRingImage(), first) << "reused";
    // None of the three starts at 500, so setting 0.5 is a real change for each of them.
    for (EntranceValue* changed : {main, left, right}) {
        changed->plugSetNormalizedWith(0.5f, false);
        // Changes are delivered late, so this one is pushed through before the check. The draw
        // that follows makes the image again, ready for the next value.
        UpdateHandler::instance()->deliverDeferedChanges(changed);
        EXPECT_EQ(knob->getRingImage(), nullptr) << changed->name;
        knob->drawBackground(device, false);
        EXPECT_NE(knob->getRingImage(), nullptr) << changed->name;
    }
    remove(knob);
    main->release();
    left->release();
    right->release();
}

//------------------------------------------------------------------------------------------------
// Drags

TEST_F(RingKnobTest, aClickOnTheRingOfARangeDragsTheNearerMarkerOrTheMarkerHit) {
    struct Case {
        const char* name;
        float click;
        float to;
        int32 left;
        int32 right;
    };
    // A click at 0.05 is 0.15 from the left end and 0.55 from the right one, so the left end jumps
    // to 50. In the last two cases the drag ends where it began, so the result is the jump itself.
    const Case cases[] = {
        // A click within 2.5 degrees of a marker drags it without a jump.
        {"near the left marker", 0.2f, 0.1f, 100, 600},
        {"near the right marker", 0.6f, 0.8f, 200, 800},
        // Elsewhere on the ring the nearer end jumps to the click.
        {"below the arc moves the left end", 0.05f, 0.05f, 50, 600},
        {"above the arc moves the right end", 0.9f, 0.9f, 200, 900},
    };
    for (const Case& c : cases) {
        EntranceValue* main = value("main", 500);
        EntranceValue* left = value("left", 200);
        EntranceValue* right = value("right", 600);
        URingKnob* knob = addRing(main, left, right, nullptr);
        thenMoveTo(*knob, atPosition(c.to));
        EXPECT_TRUE(press(*knob, atPosition(c.click))) << c.name;
        EXPECT_NEAR(left->getValue(), c.left, 8) << c.name;
        EXPECT_NEAR(right->getValue(), c.right, 8) << c.name;
        EXPECT_EQ(main->getValue(), 500) << c.name;
        remove(knob);
        main->release();
        left->release();
        right->release();
        messages.clear();
    }
}

TEST_F(RingKnobTest, theNearerEndMovesToTheClickInsideItsDragsEditBracket) {
    struct Case {
        const char* name;
        float click;
        int32 modifiers;
    };
    // There is no alternative value here, so Alt must not keep the left end from moving.
    const Case cases[] = {
        {"a plain click below the arc", 0.05f, 0},
        {"a click below the arc with Alt held", 0.05f, IMainLoop::kAlt},
    };
    for (const Case& c : cases) {
        EntranceValue* main = value("main", 500);
        EntranceValue* left = value("left", 200);
        EntranceValue* right = value("right", 600);
        EditRecorder recorder;
        left->setController(&recorder, 3, false);
        left->setFlag(UValue::kSendEditMessages, true);
        URingKnob* knob = addRing(main, left, right, nullptr);
        thenMoveTo(*knob, atPosition(c.click));
        held.holdModifiers(c.modifiers);
        EXPECT_TRUE(press(*knob, atPosition(c.click))) << c.name;
        held.holdModifiers(0);
        EXPECT_NEAR(left->getValue(), 50, 8) << c.name;
        const std::vector<std::string> journal = recorder.take();
        ASSERT_FALSE(journal.empty()) << c.name;
        // Begin first, end last and a single begin mean that the jump to the click belongs to the
        // same edit as the drag.
        EXPECT_EQ(journal.front(), UValue::kBeginEditMessage) << c.name << ": no edit before the bracket";
        EXPECT_EQ(journal.back(), UValue::kEndEditMessage) << c.name;
        EXPECT_EQ(std::count(journal.begin(), journal.end(), std::string(UValue::kBeginEditMessage)), 1)
            << c.name;
        // The recorder is local to this pass, so the value lets go of it first.
        left->setController(nullptr, 0, false);
        remove(knob);
        main->release();
        left->release();
        right->release();
        messages.clear();
    }
}

TEST_F(RingKnobTest, altSwitchesTheDragToTheAlternativeValueAndBack) {
    EntranceValue* main = value("main", 500);
    EntranceValue* alternative = value("alt", 500);
    URingKnob* knob = addRing(main, nullptr, nullptr, alternative);
    // Press on the ring (jumps the main value there), turn, hold Alt and turn, let go of Alt.
    thenMoveTo(*knob, atPosition(0.6f));
    // The keys change while the pointer stands still. The main value goes from 500 to 600, the
    // alternative from 500 to 600 as the pointer turns from 0.6 to 0.7, and the main value then
    // from 600 to 700. Taking the pointer's position instead of its turn would leave the main
    // value at 800.
    thenMoveTo(*knob, atPosition(0.6f), IMainLoop::kAlt);
    thenMoveTo(*knob, atPosition(0.7f));
    thenMoveTo(*knob, atPosition(0.7f), 0);
    thenMoveTo(*knob, atPosition(0.8f));
    EXPECT_TRUE(press(*knob, atPosition(0.5f)));
    // Each switch starts without a jump: the main value resumes at 0.6 and turns by the tenth
    // the mouse turned after Alt was let go.
    EXPECT_NEAR(main->getValue(), 700, 10);
    EXPECT_NEAR(alternative->getValue(), 600, 10) << "turned by the angle while Alt was held";
    EXPECT_EQ(messages,
              (std::vector<std::string>{"FirstEntrance main", "FirstEntrance alt", "FirstEntrance main"}));
    remove(knob);
    main->release();
    alternative->release();
}

TEST_F(RingKnobTest, cornersAreNoClickAndTheResetClickReturnsTheNearerMarker) {
    ASSERT_NE(bindResetClick(), nullptr);
    EntranceValue* main = value("main", 100);
    EntranceValue* left = value("left", 200);
    EntranceValue* right = value("right", 900);
    URingKnob* knob = addRing(main, left, right, nullptr);
    // The point is about 68 from the centre, beyond the radius of 50 though inside the square
    // frame.
    EXPECT_FALSE(knob->hitTest(UPoint(2, 2))) << "a corner is not the knob's";
    held.holdModifiers(IMainLoop::kControl);
    // 0.8 is 0.1 away from the right marker and 0.6 from the left one, so the right one is reset.
    EXPECT_TRUE(press(*knob, atPosition(0.8f)));
    held.holdModifiers(0);
    EXPECT_EQ(right->getValue(), 500) << "back to its default";
    EXPECT_EQ(left->getValue(), 200);
    held.holdModifiers(IMainLoop::kAlt | IMainLoop::kControl);
    EXPECT_TRUE(press(*knob, UPoint(50, 50)));
    held.holdModifiers(0);
    EXPECT_EQ(main->getValue(), 500) << "inside the disc the main value";
    remove(knob);
    main->release();
    left->release();
    right->release();
}

} // namespace
