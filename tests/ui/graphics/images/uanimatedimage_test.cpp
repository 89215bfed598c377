// Animated image views: when the film-strip animation runs (auto-start on show and attach, the
// trigger value, hide and removal), the frame it draws, "AnimationDone" passed to the target, a
// copy running an animation of its own, and a bitmap that is no film strip drawing as a plain
// image. The views live in a test window; bitmaps come from the "GDI+" back end.
#include "sequencer/ui/graphics/images/uanimatedimage.h"

#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/bitmaps/ufilmstrip.h"
#include "sequencer/ui/script/ufilmstripanimation.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/win/urect.h"
#include "tests/support/ui/animationtest.h"
#include "tests/ui/graphics/images/imageviewfixture.h"
#include "tests/ui/views/viewfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using AnimatedImagePieces = std::vector<std::string>;

// Stands in as a view's message target: it notes the id of each message and answers 1, which means
// handled.
class DoneTarget : public CmObject {
public:
    int32 handleMessage(FMessage* message) override {
        ids.push_back(message->getID());
        return 1;
    }
    std::vector<std::string> ids;
};

// Shares one strip of four 4 x 4 frames stacked in a 4 x 16 bitmap, so frame n covers the rows
// from 4n to 4n + 4. The window is opened because a view has to be attached to start by itself.
class AnimatedImageTest : public ImageViewTest {
protected:
    void SetUp() override {
        ImageViewTest::SetUp();
        UBitmap* image = makeBitmap(4, 16, positionColour);
        strip = new UFilmStrip(image, 4, UFilmStrip::kVertical, 40, 0);
        image->release();
        window = new TestWindow(FRect(0, 0, 100, 100));
        ASSERT_TRUE(window->open());
    }
    void TearDown() override {
        // The window goes first, and with it the views a test left inside, while the strip and the
        // skin they use still exist.
        window->release();
        strip->release();
        ImageViewTest::TearDown();
    }
    // A view in the window, owned by it.
    UAnimatedImage* addView(int32 style, UValue* trigger) {
        auto* view = new UAnimatedImage(URect(FRect(0, 0, 4, 4)), strip, style, trigger, 17);
        // The window takes over the creation reference. removeSubView gives it back, so a test
        // that removes a view must release it too.
        window->addSubView(view);
        return view;
    }
    // A view without an animation counts as not running.
    bool running(UAnimatedImage* view) { return view->getAnimation() && view->getAnimation()->isRunning(); }

    UFilmStrip* strip = nullptr;
    TestWindow* window = nullptr;
};

} // namespace

// Takes each case through attach, hide, show and removal. Styles 0x28 and 0x29 differ only in bit
// 0x1, the auto-start; without it the trigger's value alone decides.
TEST_F(AnimatedImageTest, runsFromAttachingWithAutoStartOrANonZeroTrigger) {
    struct Case {
        const char* name;
        int32 style;
        int32 trigger; // -1: none
        bool runsWhenAttached;
    };
    const Case cases[] = {
        {"animate alone", 0x28, -1, false},
        {"animate with auto-start", 0x29, -1, true},
        {"trigger 0", 0x28, 0, false},
        {"trigger 1", 0x28, 1, true},
    };
    for (const Case& c : cases) {
        UIntValue* trigger = nullptr;
        if (c.trigger >= 0) {
            trigger = new UIntValue(0, 1);
            trigger->setValue(c.trigger);
            // Flushes the trigger's own change before a view is bound, so what the view does on
            // attaching follows from the value it finds and not from a late notification.
            deliverChanges();
        }
        UAnimatedImage* view = addView(c.style, trigger);
        EXPECT_EQ(running(view), c.runsWhenAttached) << c.name;
        view->hide();
        EXPECT_FALSE(running(view)) << c.name << ": hidden";
        view->show();
        EXPECT_EQ(running(view), c.runsWhenAttached) << c.name << ": shown again";
        window->removeSubView(view);
        EXPECT_FALSE(running(view)) << c.name << ": removed";
        view->release();
        if (trigger) {
            // A count of 1 means the destroyed view gave back its reference to the trigger.
            EXPECT_EQ(trigger->getRefCount(), 1) << c.name;
            trigger->release();
        }
    }
}

// The view is already attached and visible here, so each start and stop comes from a delivered
// change of the trigger.
TEST_F(AnimatedImageTest, theTriggerValueStartsAndStopsIt) {
    auto* trigger = new UIntValue(0, 1);
    UAnimatedImage* view = addView(0x28, trigger);
    EXPECT_FALSE(running(view));
    trigger->setValue(1);
    deliverChanges();
    EXPECT_TRUE(running(view));
    trigger->setValue(0);
    deliverChanges();
    EXPECT_FALSE(running(view));

    // A value bound for the frames is not acted on.
    auto* frames = new UIntValue(0, 5);
    // A plain image view would follow this value to frame 3, past its single bitmap, and show
    // nothing. Here the strip must stay.
    view->setValue(frames);
    deliverChanges();
    frames->setValue(3);
    deliverChanges();
    EXPECT_EQ(view->getBitmap(), strip);
    EXPECT_FALSE(running(view));
    view->setValue(nullptr);
    frames->release();
    // The view is still bound to the trigger until TearDown and keeps it by its own reference;
    // only the test's is dropped.
    trigger->release();
}

TEST_F(AnimatedImageTest, drawsTheFrameTheAnimationReached) {
    UAnimatedImage* view = addView(0x29, nullptr);
    EXPECT_EQ(piecesOf(*view, FRect(0, 0, 4, 4)), (AnimatedImagePieces{"0,0,4,4 -> 0,0,4,4"}));
    // Each tick moves on by one frame: two ticks from frame 0 reach frame 2, whose rows run from 2
    // * 4 = 8 to 12.
    tickAnimationTimer(2);
    EXPECT_EQ(piecesOf(*view, FRect(0, 0, 4, 4)), (AnimatedImagePieces{"0,8,4,12 -> 0,0,4,4"}));
    view->stopAnimation();
    EXPECT_FALSE(running(view));
}

TEST_F(AnimatedImageTest, animationDoneGoesToTheTargetAndCountsAsHandled) {
    UAnimatedImage* view = addView(0x28, nullptr);
    FMessage done(UFilmStripAnimation::kAnimationDoneMessage);
    FMessage other(UImage::kMouseDownMessage);
    EXPECT_EQ(view->handleMessage(&done), 1) << "handled without a target";
    auto* target = new DoneTarget;
    view->setMessageTarget(target);
    EXPECT_EQ(view->handleMessage(&done), 1);
    EXPECT_EQ(view->handleMessage(&other), 0);
    // Three messages were handled by hand, yet only one is listed: the first had no target, and
    // the mouse message is not passed on this way.
    EXPECT_EQ(target->ids, (std::vector<std::string>{"AnimationDone"}));

    // A run that does not repeat shows its four frames and ends at the next tick, telling the target.
    view->getAnimation()->setPlayMode(0);
    view->startAnimation();
    tickAnimationTimer(4);
    EXPECT_TRUE(running(view));
    tickAnimationTimer(1);
    EXPECT_FALSE(running(view));
    // The second entry was sent by the animation itself, through the view, when the run ended.
    EXPECT_EQ(target->ids, (std::vector<std::string>{"AnimationDone", "AnimationDone"}));
    // The view lives on until TearDown, so it must let go of the target first.
    view->setMessageTarget(nullptr);
    target->release();
}

TEST_F(AnimatedImageTest, aCopyRunsAnAnimationOfItsOwn) {
    UAnimatedImage* view = addView(0x29, nullptr);
    // Moves the mode away from the one the constructor set, so the comparison below shows that
    // clone copies it.
    view->getAnimation()->setAnimationMode(UFilmStripAnimation::kBackAndForth);
    auto* copy = static_cast<UAnimatedImage*>(view->clone());
    ASSERT_NE(copy->getAnimation(), nullptr);
    EXPECT_NE(copy->getAnimation(), view->getAnimation());
    EXPECT_EQ(copy->getAnimation()->getView(), copy);
    EXPECT_EQ(copy->getAnimation()->getFilmStrip(), strip);
    EXPECT_EQ(copy->getAnimation()->getMode(), view->getAnimation()->getMode());
    EXPECT_FALSE(copy->getAnimation()->isRunning());
    EXPECT_TRUE(copy->isAutoStart());
    // Destroys the original before the copy runs; an animation still tied to the old view would
    // now reach a dead object.
    window->removeSubView(view);
    view->release();
    // The original is gone; the copy's animation still tells the copy.
    copy->startAnimation();
    copy->getAnimation()->setPlayMode(0);
    // The copy sits in no window and was started by hand. Eight ticks are enough for one run back
    // and forth over the four frames.
    tickAnimationTimer(8);
    EXPECT_FALSE(copy->getAnimation()->isRunning());
    copy->release();
}

TEST_F(AnimatedImageTest, aBitmapThatIsNoFilmStripDrawsAsAPlainImage) {
    UBitmap* plain = makeBitmap(6, 3, positionColour);
    // Only the bitmap's type differs from the other tests: 0x29 asks for auto-start, but without a
    // film strip no animation is made, and startAnimation must cope with that. The empty rect
    // takes the bitmap's 6 x 3.
    UAnimatedImage view(URect(), plain, 0x29, nullptr, 17);
    EXPECT_EQ(view.getAnimation(), nullptr);
    view.startAnimation();
    EXPECT_EQ(piecesOf(view, FRect(0, 0, 10, 10)), (AnimatedImagePieces{"0,0,6,3 -> 0,0,6,3"}));
    plain->release();
}
