/*
 * Tests a linker that moves target values to the relative position of one source value, and a
 * group that switches many values on or off and puts them back. Setting the source moves the
 * targets at once, while a later change of the source waits for its broadcast, so the tests call
 * deliver() before they read the targets. The linker holds no references to source or targets; it
 * watches for their destruction and drops them.
 */
#include "sequencer/ui/values/controllers/uvaluelinker.h"

#include "sequencer/ui/values/controllers/uvaluecontainer.h"
#include "sequencer/ui/values/controllers/uvalueenablegroup.h"
#include "sequencer/ui/values/uvalue.h"
#include "tests/support/ui/valuetest.h"

namespace {

using UValueLinkerTest = ValueTest;

} // namespace

TEST_F(UValueLinkerTest, targetsFollowTheSourcesPositionAsEdits) {
    EditRecorder recorder;
    // A range of 0 to 4 moves in quarters, so positions are easy to follow: 1 is a quarter, which
    // is 2 of 8 and 25 of 100.
    RangeValue source(0, 4);
    auto* eight = new RangeValue(0, 8, 1);
    auto* hundred = new RangeValue(0, 100, 2);
    eight->setController(&recorder, 1, false);
    hundred->setController(&recorder, 2, false);
    source.setValue(1);

    UValueLinker linker;
    linker.addTarget(eight);
    linker.addTarget(hundred);
    linker.addTarget(eight);
    EXPECT_EQ(linker.countTargets(), 2) << "a listed target is not added twice";
    recorder.journal.clear();
    // Synchronises right here, without a deliver(), and both targets report it as an edit.
    linker.setSource(&source);
    EXPECT_EQ(eight->getValue(), 2);
    EXPECT_EQ(hundred->getValue(), 25);
    EXPECT_EQ(recorder.journal, (std::vector<std::string>{"edit 1", "edit 2"}));

    // A change of the source reaches the targets when its broadcast is delivered.
    recorder.journal.clear();
    source.setValue(3);
    // Still 2, because setting the source has only queued its broadcast.
    EXPECT_EQ(eight->getValue(), 2);
    deliver();
    // 3 of 4 is three quarters: 6 of 8 and 75 of 100.
    EXPECT_EQ(eight->getValue(), 6);
    EXPECT_EQ(hundred->getValue(), 75);
    EXPECT_EQ(recorder.journal.size(), 2u);

    // A removed target is left where it is; the linker held no references.
    linker.removeTarget(hundred);
    source.setValue(4);
    deliver();
    EXPECT_EQ(eight->getValue(), 8);
    EXPECT_EQ(hundred->getValue(), 75);
    EXPECT_EQ(eight->getRefCount(), 1);
    EXPECT_EQ(hundred->getRefCount(), 1);
    // Still a target at this point, so its destruction has to reach the linker, which lives on
    // until the end of the test.
    eight->release();
    hundred->release();
}

TEST_F(UValueLinkerTest, destroyedSourceLeavesTargetsAndLinkerWithoutSource) {
    auto* source = new RangeValue(0, 4);
    RangeValue target(0, 8);
    UValueLinker linker;
    linker.addTarget(&target);
    source->setValue(1);
    linker.setSource(source);
    EXPECT_EQ(target.getValue(), 2);
    // The last reference. The linker must forget the source during this call, before anything is
    // delivered.
    source->release();
    EXPECT_EQ(linker.getSource(), nullptr);
    // Whatever was still queued must not move the target, which stays at 2.
    deliver();
    EXPECT_EQ(target.getValue(), 2);
}

TEST_F(UValueLinkerTest, targetDestroyedWhileLinkedIsDroppedAndNeverCalledAgain) {
    RangeValue source(0, 4);
    auto* doomed = new RangeValue(0, 8);
    RangeValue survivor(0, 8);
    UValueLinker linker;
    linker.setSource(&source);
    linker.addTarget(doomed);
    linker.addTarget(&survivor);
    doomed->release();
    EXPECT_EQ(linker.countTargets(), 1);
    // The list closes up: the survivor moves from index 1 to 0.
    EXPECT_EQ(linker.getTargetAt(0), &survivor);
    source.setValue(2);
    deliver();
    EXPECT_EQ(survivor.getValue(), 4) << "the next synchronisation only reaches the living target";
}

TEST_F(UValueLinkerTest, watchingATargetKeepsItsBroadcastSetting) {
    RangeValue source(0, 4);
    RangeValue quiet(0, 8);
    // Set before linking. The linker has to watch the target for its destruction, and doing so
    // must not clear this flag.
    quiet.setFlag(UValue::kNoDependents, true);
    UValueLinker linker;
    linker.setSource(&source);
    linker.addTarget(&quiet);
    EXPECT_TRUE(quiet.hasFlag(UValue::kNoDependents));
    EXPECT_FALSE(source.hasFlag(UValue::kNoDependents));
}

TEST_F(UValueLinkerTest, copyFollowsTheSameSource) {
    RangeValue source(0, 4);
    RangeValue first(0, 8), second(0, 8);
    UValueLinker linker;
    linker.setSource(&source);
    linker.addTarget(&first);
    CmObject* copy = linker.clone();
    auto* copied = static_cast<UValueLinker*>(copy);
    EXPECT_EQ(copied->getSource(), &source);
    // The copy has its own target list, so the original goes on moving the first value.
    copied->removeTarget(&first);
    copied->addTarget(&second);
    source.setValue(2);
    deliver();
    EXPECT_EQ(first.getValue(), 4);
    EXPECT_EQ(second.getValue(), 4);
    copy->release();
    // A quarter again: the first goes to 2, while the second keeps the 4 it got at half way.
    source.setValue(1);
    deliver();
    EXPECT_EQ(first.getValue(), 2);
    EXPECT_EQ(second.getValue(), 4) << "the released copy no longer follows the source";
}

TEST_F(UValueLinkerTest, sourceThatIsAlsoATargetStaysWatched) {
    auto* both = new RangeValue(0, 4);
    UValueLinker linker;
    // One object in both roles. Removing it as a target must not end the watch as source, and
    // clearing the source must not end the watch as target.
    linker.setSource(both);
    linker.addTarget(both);
    linker.removeTarget(both);
    linker.addTarget(both);
    linker.setSource(nullptr);
    both->release();
    EXPECT_EQ(linker.countTargets(), 0) << "the destruction was still heard";
}

//------------------------------------------------------------------------------------------------
// Enable groups

TEST_F(UValueLinkerTest, enableGroupPutsBackOnlyWhatItChanged) {
    struct Case {
        bool applied;
        std::vector<bool> before;
    } cases[] = {
        {false, {true, false, true}},
        {true, {false, true, false}},
        {false, {false, false, false}},
    };
    for (const Case& c : cases) {
        UValueContainer container;
        // The values share one name and tag, so the checks go by index.
        for (bool on : c.before) container.addBoolValue(nullptr, 0, "v")->getPlug()->setEnabled(on);
        UValueEnableGroup group;
        group.addAll(container);
        group.apply(c.applied);
        for (int32 i = 0; i < container.countValues(); ++i)
            EXPECT_EQ(container.getValueAt(i)->getPlug()->isEnabled(), c.applied) << i;
        // In the first row, applying false changes values 0 and 2, and those two go back to true.
        // In the last row nothing was changed, so nothing is put back.
        group.restore();
        for (int32 i = 0; i < container.countValues(); ++i)
            EXPECT_EQ(container.getValueAt(i)->getPlug()->isEnabled(), c.before[size_t(i)]) << i;
        // A second restore has nothing left to put back.
        container.getValueAt(0)->getPlug()->setEnabled(c.applied);
        group.restore();
        EXPECT_EQ(container.getValueAt(0)->getPlug()->isEnabled(), c.applied);
    }
}
