/*
 * Attaches reactions to events of a view and checks which of them runs, is stopped or is released
 * as events are fired. The collection is one shared instance, so each test relies on its reactions
 * leaving it again, through removeView or the view's destructor. Recording handlers write what is
 * asked of them into a journal, and its order shows that a running reaction is stopped before the
 * next one starts. The last test puts a real film-strip animation behind a reaction and moves it
 * with the animation timer.
 */
#include "sequencer/ui/script/uieventcollection.h"

#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/bitmaps/ufilmstrip.h"
#include "sequencer/ui/script/ufilmstripanimation.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/win/urect.h"
#include "tests/support/ui/animationtest.h"
#include "tests/support/ui/recordingeventhandler.h"
#include "tests/ui/graphics/gdiplusbitmapfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Journal = std::vector<std::string>;

} // namespace

TEST(UIEventCollection, firingRunsOneReactionOfAViewAtATime) {
    struct Case {
        const char* name;
        std::vector<int32> fired;
        Journal journal;
    };
    // The collection remembers which reaction of a view is running. A different reaction stops it
    // now, before its own execute. The same one is executed again with no stop in between. An
    // event without a reaction, or -1, asks it to stop later. If nothing is running, neither kind
    // of event leaves a trace.
    const Case cases[] = {
        {"an event with a reaction", {UIEventCollection::kSwitchOn}, {"on execute"}},
        {"another stops the running one first",
         {UIEventCollection::kSwitchOn, UIEventCollection::kSwitchOff},
         {"on execute", "on stop now", "off execute"}},
        {"the same again runs it again",
         {UIEventCollection::kSwitchOn, UIEventCollection::kSwitchOn},
         {"on execute", "on execute"}},
        {"an event without a reaction lets the running one end its cycle",
         {UIEventCollection::kSwitchOn, UIEventCollection::kMouseOut},
         {"on execute", "on stop later"}},
        {"no event at all", {UIEventCollection::kSwitchOn, -1}, {"on execute", "on stop later"}},
        {"nothing runs yet", {UIEventCollection::kMouseOut}, {}},
        {"an event out of range", {UIEventCollection::kEventCount}, {}},
    };
    UIEventCollection& events = UIEventCollection::instance();
    for (const Case& c : cases) {
        // Declared outside the inner block because the handlers still write their release into it
        // while the view is being destroyed.
        Journal journal;
        {
            UView view(URect(FRect(0, 0, 10, 10)), u"v");
            // The collection takes over the new handler; the test keeps no reference and releases
            // nothing itself.
            events.setHandler(&view, UIEventCollection::kSwitchOn, new RecordingEventHandler("on", journal));
            events.setHandler(&view, UIEventCollection::kSwitchOff,
                              new RecordingEventHandler("off", journal));
            EXPECT_TRUE(events.isEnabled());
            for (int32 event : c.fired) events.fire(&view, event);
            EXPECT_EQ(journal, c.journal) << c.name;
            // Cleared before the block ends, so the check after it sees only what the view's
            // destruction caused.
            journal.clear();
        }
        // The view's destructor drops its reactions.
        EXPECT_EQ(journal, (Journal{"on released", "off released"})) << c.name;
    }
}

TEST(UIEventCollection, aReplacedOrFinishedReactionIsNoLongerTheRunningOne) {
    UIEventCollection& events = UIEventCollection::instance();
    Journal journal;
    UView view(URect(FRect(0, 0, 10, 10)), u"v");
    // A second view without reactions, to see that lookups go by view and not by event alone.
    UView other(URect(FRect(0, 0, 10, 10)), u"w");
    EXPECT_FALSE(events.hasHandlers(&view));
    EXPECT_EQ(events.getHandler(&view, UIEventCollection::kSwitchOn), nullptr);
    auto* first = new RecordingEventHandler("first", journal);
    events.setHandler(&view, UIEventCollection::kSwitchOn, first);
    EXPECT_TRUE(events.hasHandlers(&view));
    EXPECT_FALSE(events.hasHandlers(&other)) << "handlers belong to their view";
    EXPECT_EQ(events.getHandler(&view, UIEventCollection::kSwitchOn), first);
    events.fire(&view, UIEventCollection::kSwitchOn);
    // A running reaction that is replaced is released and no longer stopped.
    events.setHandler(&view, UIEventCollection::kSwitchOn, new RecordingEventHandler("second", journal));
    // An event without a reaction would write "first stop later" if the replaced handler still
    // counted as the running one. The second handler has not been executed yet, so it is not asked
    // to stop either.
    events.fire(&view, UIEventCollection::kMouseOut);
    EXPECT_EQ(journal, (Journal{"first execute", "first released"}));
    journal.clear();
    // One that ended on its own is not asked to stop.
    events.fire(&view, UIEventCollection::kSwitchOn);
    // The handler reports its own end here, which clears the running reaction, so the following
    // event has nothing to stop.
    events.getHandler(&view, UIEventCollection::kSwitchOn)->finished();
    events.fire(&view, UIEventCollection::kMouseOut);
    EXPECT_EQ(journal, (Journal{"second execute"}));
    journal.clear();
    // Releases the remaining reaction while the view itself lives on, and the view then counts as
    // having none.
    events.removeView(&view);
    EXPECT_FALSE(events.hasHandlers(&view));
    EXPECT_EQ(journal, (Journal{"second released"}));
    // A handler for an event out of range is released at once.
    events.setHandler(&view, 6, new RecordingEventHandler("stray", journal));
    EXPECT_FALSE(events.hasHandlers(&view));
    // The journal was not cleared after removeView, so the earlier release stands before that of
    // the stray handler.
    EXPECT_EQ(journal, (Journal{"second released", "stray released"}));
}

namespace {

// Counts the "AnimationDone" messages of the animations that draw into it.
class ReactionView : public UView {
public:
    ReactionView() : UView(URect(FRect(0, 0, 4, 4)), nullptr) {}
    // The count tells how many runs reported their end; the answer is 1 whatever the message.
    int32 handleMessage(FMessage* message) override {
        if (message->isMessage(UFilmStripAnimation::kAnimationDoneMessage)) done++;
        return 1;
    }
    int32 done = 0;
};

using AnimationExecutorTest = GdiPlusBitmapTest;

} // namespace

TEST_F(AnimationExecutorTest, playsTheViewsAnimationAndStopsItAtOnceOrAtTheEndOfItsCycle) {
    UBitmap* image = makeFilledBitmap(4, 16, 0xFF102030u);
    // Four frames again, this time with the strip standing at frame 0.
    UFilmStrip* strip = new UFilmStrip(image, 4, UFilmStrip::kVertical, 50, 0);
    image->release();
    // Made with new because the test releases it halfway, to see what its destruction does to the
    // running animation.
    auto* view = new ReactionView;
    auto* animation = new UFilmStripAnimation(view, strip);
    animation->setPlayMode(1); // repeats until stopped
    animation->addRef();       // the test's own, to look at it after the executor went
    UIEventCollection& events = UIEventCollection::instance();
    Journal journal;
    // The executor takes over the reference that came from new. Together with the test's own that
    // makes two owners, and the count of 1 at the end shows that the executor gave its share back.
    events.setHandler(view, UIEventCollection::kMouseOver, new UAnimationExecutor(animation));
    events.setHandler(view, UIEventCollection::kMouseDown, new RecordingEventHandler("down", journal));
    // One tick per frame, so four ticks for this strip.
    const auto stepCycle = [&] { tickAnimationTimer(strip->getFrameCount()); };

    events.fire(view, UIEventCollection::kMouseOver);
    EXPECT_TRUE(animation->isRunning());
    stepCycle();
    EXPECT_TRUE(animation->isRunning()) << "a repeating run goes on";

    // An event without a reaction lets the running cycle be the last.
    events.fire(view, UIEventCollection::kMouseOut);
    EXPECT_TRUE(animation->isRunning());
    // The request came between two cycles, and four more ticks are enough for the run to end and
    // send its one message.
    stepCycle();
    EXPECT_FALSE(animation->isRunning());
    EXPECT_EQ(view->done, 1);

    // Started again, it repeats again; another reaction of the view stops it at once.
    events.fire(view, UIEventCollection::kMouseOver);
    stepCycle();
    EXPECT_TRUE(animation->isRunning()) << "a new start forgets the stop at the cycle's end";
    // No tick follows before the check: the other reaction stops the animation inside fire, and
    // not at the end of the cycle as the mouse-out above did.
    events.fire(view, UIEventCollection::kMouseDown);
    EXPECT_FALSE(animation->isRunning());
    EXPECT_EQ(journal, (Journal{"down execute"}));

    // The executor stops the animation when the view's reactions go.
    events.fire(view, UIEventCollection::kMouseOver);
    EXPECT_TRUE(animation->isRunning());
    // The test's reference is the last one, so the view is destroyed here and its reactions go
    // with it. The pointer must not be used after this line, while the animation can still be
    // asked through the reference added above.
    view->release();
    EXPECT_FALSE(animation->isRunning());
    EXPECT_EQ(animation->getRefCount(), 1) << "the executor released its reference";
    // The animation plays the strip, so it is let go first and the strip after it.
    animation->release();
    strip->release();
}
