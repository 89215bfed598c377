// Film-strip animations: the frames each direction and repeat mode runs through, the end of a
// run that does not repeat with "AnimationDone" for its view, and the frame drawn. Frames come
// from a "GDI+" strip bitmap.
#include "sequencer/ui/script/ufilmstripanimation.h"

#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/bitmaps/ufilmstrip.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/win/urect.h"
#include "tests/support/ui/animationtest.h"
#include "tests/ui/graphics/gdiplusbitmapfixture.h"
#include "tests/ui/graphics/piecerecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Counts the "AnimationDone" messages it gets.
class DoneView : public UView {
public:
    DoneView() : UView(URect(FRect(0, 0, 4, 4)), nullptr) {}
    // Answers 1 for every message and passes nothing on to UView, so only the count changes.
    int32 handleMessage(FMessage* message) override {
        if (message->isMessage(UFilmStripAnimation::kAnimationDoneMessage)) done++;
        return 1;
    }
    int32 done = 0;
};

class FilmStripAnimationTest : public GdiPlusBitmapTest {
protected:
    void SetUp() override {
        GdiPlusBitmapTest::SetUp();
        UBitmap* image = makeFilledBitmap(4, 16, 0xFF102030u);
        // An image 16 high cut into frames of 4 gives four frames, 0 to 3. The strip has an
        // interval of 50 and stands at frame 2, which is neither end of a run, so a start at 0 or
        // 3 can be told from staying put.
        strip = new UFilmStrip(image, 4, UFilmStrip::kVertical, 50, 2);
        // The strip goes on using the image, so the test gives up its own reference here.
        image->release();
    }
    void TearDown() override {
        // Strip and view go before the base fixture's teardown, since the strip's image is a GDI+
        // bitmap made through that fixture.
        strip->release();
        view->release();
        GdiPlusBitmapTest::TearDown();
    }
    UFilmStrip* strip = nullptr;
    DoneView* view = new DoneView;
};

} // namespace

TEST_F(FilmStripAnimationTest, runsTheFramesOfItsDirectionAndRepeatMode) {
    struct Case {
        const char* name;
        int32 playMode, animationMode;
        std::vector<int32> frames; // shown at each tick
        int32 done;                // "AnimationDone" messages
    };
    // Direction sits in the high four bits of the animation mode: 0x10 forward, 0x20 backward,
    // 0x30 both. Play mode 1 repeats and 0 runs once. Back and forth shows frame 3 once at its
    // turn but frame 0 twice, as the last of one cycle and the first of the next. A single run
    // shows its last frame again at the fifth tick, the one that ends it and sends the message.
    const Case cases[] = {
        {"forward, repeating", 17, 0x10, {0, 1, 2, 3, 0, 1, 2, 3, 0}, 0},
        {"back and forth", 1, 0x30, {0, 1, 2, 3, 2, 1, 0, 0, 1, 2}, 0},
        {"backward, repeating", 1, 0x20, {3, 2, 1, 0, 3, 2}, 0},
        {"forward once", 0, 0x10, {0, 1, 2, 3, 3}, 1},
        {"backward once", 0, 0x20, {3, 2, 1, 0, 0}, 1},
    };
    for (const Case& c : cases) {
        view->done = 0;
        UFilmStripAnimation animation(view, strip);
        EXPECT_EQ(animation.getFrame(), 2) << c.name << ": made at the strip's current frame";
        EXPECT_EQ(animation.getInterval(), 50) << c.name << ": the strip's interval";
        animation.setPlayMode(c.playMode);
        // The extra low bits must not reach the mode, just as the high bits of the play mode must
        // not. For the first case 17 and 0x1F combine to 0x11.
        animation.setAnimationMode(c.animationMode | 0x0F);
        EXPECT_EQ(animation.getMode(), (c.playMode & 0x0F) | (c.animationMode & 0xF0)) << c.name;
        animation.start();
        EXPECT_TRUE(animation.isRunning()) << c.name;
        std::vector<int32> shown;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            tickAnimationTimer(1);
            // The shown frame is the one this tick displayed. getFrame may already be one further,
            // as the restart test below sees.
            shown.push_back(animation.getShownFrame());
        }
        EXPECT_EQ(shown, c.frames) << c.name;
        EXPECT_EQ(view->done, c.done) << c.name;
        EXPECT_EQ(animation.isRunning(), c.done == 0) << c.name;
        // The repeating cases are still running here, and the animation is a local that goes at
        // the end of this round.
        animation.stop();
    }
}

TEST_F(FilmStripAnimationTest, aStopRequestEndsTheCycleOrWithInterruptTheNextStep) {
    struct Case {
        const char* name;
        int32 animationMode;
        int32 ticksAfterRequest; // until the run has ended
    };
    // Six ticks have shown 0, 1, 2, 3, 0, 1. Without interrupt the cycle goes on with 2 and 3 and
    // the third tick ends it. 0x50 is forward, 0x10, with the interrupt bit 0x40 added, and ends
    // at the first tick.
    const Case cases[] = {
        {"at the end of the cycle", 0x10, 3},
        {"interrupt", 0x50, 1},
    };
    for (const Case& c : cases) {
        view->done = 0;
        UFilmStripAnimation animation(view, strip);
        animation.setPlayMode(1);
        animation.setAnimationMode(c.animationMode);
        animation.start();
        tickAnimationTimer(6); // 0, 1, 2, 3, 0, 1
        animation.markStopped();
        // Stops one tick short of the expected end. With interrupt that is no tick at all, so the
        // request alone must not have ended the run.
        tickAnimationTimer(c.ticksAfterRequest - 1);
        EXPECT_TRUE(animation.isRunning()) << c.name;
        tickAnimationTimer(1);
        EXPECT_FALSE(animation.isRunning()) << c.name;
        // An interrupted run reports its end once, the same as one that finished its cycle.
        EXPECT_EQ(view->done, 1) << c.name;
    }
}

TEST_F(FilmStripAnimationTest, startingAgainWhileRunningChangesNothing) {
    UFilmStripAnimation animation(view, strip);
    animation.setPlayMode(1);
    animation.start();
    tickAnimationTimer(1);
    animation.start();
    // One tick showed frame 0 and moved on to 1. Had the second start begun a new run, the frame
    // would be back at 0.
    EXPECT_EQ(animation.getFrame(), 1);
    animation.stop();
    EXPECT_FALSE(animation.isRunning());
    animation.start();
    EXPECT_EQ(animation.getFrame(), 0) << "a new run starts from the first frame";
    animation.stop();
}

TEST_F(FilmStripAnimationTest, drawsTheFrameReachedAtTheTopLeftOfTheSizeRect) {
    UFilmStripAnimation animation(view, strip);
    PieceRecorder recorder;
    // Not started yet, so the strip's current frame 2 is drawn: it begins at 2 * 4 = 8, giving the
    // source 0,8,4,12.
    EXPECT_TRUE(animation.draw(recorder, URect(FRect(0, 0, 4, 4)), URect(FRect(0, 0, 4, 4))));
    animation.start();
    tickAnimationTimer(1);
    // After the start and one tick the frame reached is 1, with the source 0,4,4,8. The target
    // stays at 0,0 in both draws.
    EXPECT_TRUE(animation.draw(recorder, URect(FRect(0, 0, 4, 4)), URect(FRect(0, 0, 4, 4))));
    EXPECT_EQ(recorder.pieces, (std::vector<std::string>{"0,8,4,12 -> 0,0,4,4", "0,4,4,8 -> 0,0,4,4"}));
    animation.stop();

    // A missing strip is allowed: the interval falls back to the default, start does nothing and
    // draw answers false.
    UFilmStripAnimation none(view, nullptr);
    EXPECT_EQ(none.getInterval(), UFilmStripAnimation::kDefaultInterval);
    none.start();
    EXPECT_FALSE(none.isRunning()) << "nothing to run without a film strip";
    EXPECT_FALSE(none.draw(recorder, URect(), URect()));
}
