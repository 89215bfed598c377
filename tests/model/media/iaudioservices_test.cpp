// The audio-services seam as the pool uses it: what is installed, and the disk-streaming hold that
// must be given back on every way out of a walk.
#include "sequencer/model/media/iaudioservices.h"

#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "tests/support/model/fakeaudioservices.h"
#include "tests/support/model/fakepoolwindows.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A walk that holds the streaming back and leaves early (by a return or by an exception).
int32 audioSeamWalkThatLeavesEarly(bool stopPlayback, bool byException) {
    // A named local, so its destructor runs on the return as well as during unwinding.
    DiskStreamingSuspension hold(stopPlayback);
    if (byException) throw std::runtime_error("walk failed");
    // The result is computed before `hold` is destroyed, so 1 means streaming was suspended during
    // the walk. Without installed services the null check gives 0.
    return IAudioServices::instance() && IAudioServices::instance()->isDiskStreamingSuspended() ? 1 : 0;
}

} // namespace

TEST(AudioServicesSeam, InstallingPutsBackWhatWasThereBefore) {
    IAudioServices* before = IAudioServices::instance();
    {
        FakeAudioServices outer;
        EXPECT_EQ(IAudioServices::instance(), &outer);
        {
            FakeAudioServices inner;
            EXPECT_EQ(IAudioServices::instance(), &inner);
        }
        EXPECT_EQ(IAudioServices::instance(), &outer);
    }
    EXPECT_EQ(IAudioServices::instance(), before);
}

TEST(AudioServicesSeam, StreamingHoldIsGivenBackOnEveryWayOut) {
    struct Case {
        const char* name;
        bool stopPlayback;
        bool byException;
    };
    const Case cases[] = {
        {"return, playback kept", false, false},
        {"return, playback stopped", true, false},
        {"exception, playback stopped", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh services for each row start the counters at zero, so exactly one suspension is
        // expected whichever way the walk ends.
        FakeAudioServices services;
        if (c.byException) {
            EXPECT_THROW(audioSeamWalkThatLeavesEarly(c.stopPlayback, true), std::runtime_error);
        } else {
            EXPECT_EQ(audioSeamWalkThatLeavesEarly(c.stopPlayback, false), 1);
        }
        EXPECT_FALSE(services.isDiskStreamingSuspended());
        EXPECT_EQ(services.countSuspensions(), 1);
        // Playback stops are counted apart from suspensions: the first row suspends once and stops
        // nothing.
        EXPECT_EQ(services.countPlaybackStops(), c.stopPlayback ? 1 : 0);
    }
}

TEST(AudioServicesSeam, NestedHoldsStayUntilTheOutermostEnds) {
    FakeAudioServices services;
    {
        DiskStreamingSuspension outer(false);
        {
            DiskStreamingSuspension inner(true);
            // The holds count up rather than switch: the depth goes 1, 2, then back to 1 when
            // `inner` ends, so streaming is still suspended until `outer` ends too.
            EXPECT_EQ(services.getSuspendDepth(), 2);
        }
        EXPECT_TRUE(services.isDiskStreamingSuspended());
    }
    EXPECT_FALSE(services.isDiskStreamingSuspended());
    // The deepest value is a high-water mark and stays at 2 after the depth has returned to 0.
    EXPECT_EQ(services.getDeepestSuspension(), 2);
}

TEST(AudioServicesSeam, HoldWithoutServicesDoesNothing) {
    // `install` hands back the previous instance, which has to be put back below or later tests
    // would run without it.
    IAudioServices* before = IAudioServices::install(nullptr);
    EXPECT_EQ(audioSeamWalkThatLeavesEarly(true, false), 0);
    IAudioServices::install(before);
}

TEST(AudioServicesSeam, StandInSortsFileTypesByKind) {
    FakeAudioServices services;
    struct Case {
        const char* name;
        int32 anyOf;
        int32 noneOf;
        int32 expected;
    };
    // Import offers the readable types, conversion the writable ones that are not encoded.
    const Case cases[] = {
        {"import", IAudioServices::kReadableKind, 0, 3},
        {"conversion", IAudioServices::kWritableKind, IAudioServices::kEncodedKind, 2},
        {"any", 0, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An owning list gets copies it may release; the stand-in's own types stay.
        for (int16 ownership : {CmContainer::kNotOwning, CmContainer::kOwning}) {
            // A new list for each round, destroyed before the next one, so an owning list has
            // released its items by the time the same services are asked again.
            CmLinkedList list;
            list.setOwnership(ownership);
            EXPECT_EQ(services.collectFileTypes(list, c.anyOf, c.noneOf), c.expected > 0);
            EXPECT_EQ(list.count(), c.expected);
        }
    }
}

TEST(PoolWindowsSeam, StepProgressKeepsBothBars) {
    FakePoolWindows windows;
    EXPECT_EQ(IPoolWindows::instance(), &windows);
    PStepProgress* progress = windows.createStepProgress(u"Converting files...", true);
    // The step bar (2 of 5) and the value bar (100 of 32768) are set in turn and read back
    // together, so neither may overwrite the other.
    progress->setStepCount(5);
    progress->setStepPosition(2);
    progress->setStepText(ConstString(u"take.wav"));
    progress->setRange(0, 32768);
    progress->setValue(100);
    EXPECT_EQ(progress->getStepCount(), 5);
    EXPECT_EQ(progress->getStepPosition(), 2);
    EXPECT_EQ(progress->getValue(), 100);
    EXPECT_EQ(progress->getMaximum(), 32768);
    EXPECT_FALSE(progress->isCancelled());
    // The title is read after the progress is gone, so `windows` keeps its own record of it, in
    // narrow text.
    progress->release();
    ASSERT_EQ(windows.getProgressTitles().size(), 1u);
    EXPECT_EQ(windows.getProgressTitles()[0], "Converting files...");
}
