// The signature command and the paths that build it: the exchange done twice, undo and redo
// through the project's history, setting a signature at a position ("Add Signature" or "Modify
// Signature"), and the signature event's setter with and without a command target.
#include "sequencer/model/time/signature/msignaturecommands.h"

#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/time/signature/msignaturetracknode.h"
#include "sequencer/model/time/signature/mtimesignatureevent.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "tests/model/time/signature/signatureediting.h"

#include <gtest/gtest.h>

namespace {

MTimeSignatureEvent* signatureAt(SignatureProject& p, int64 bar) {
    for (CmIDLink* link = p.track->getSignatureNode()->getEvents().getHead(); link; link = link->getNext()) {
        auto* s = static_cast<MTimeSignatureEvent*>(link);
        if (s->getBar() == bar) return s;
    }
    return nullptr;
}

TEST(TimeSignatureCommand, exchangesTheSignatureEachRun) {
    SignatureProject p("4/4@0 6/8@2");
    MTimeSignatureEvent* event = signatureAt(p, 2);
    MTimeSignatureCommand::Extras extras{{2, 2, 2, 1}};
    auto* command = new MTimeSignatureCommand(event, p.track->getSignatureNode(), 7, 8, &extras);
    ASSERT_NE(command->getExtras(), nullptr);

    ASSERT_TRUE(MCommand::execute(command));
    EXPECT_EQ(p.signatures(), "4/4@0 7/8@2");
    EXPECT_EQ(event->getSubNumerator(0), 2);
    EXPECT_EQ(event->getSignatureFlags(), 1);
    // Readers see the new bar length at once: bar 3 starts 1680 ticks after bar 2.
    EXPECT_DOUBLE_EQ(p.track->getBarPosition(3, 0, 0.0), 3840.0 + 1680.0);
    // The command now holds what it replaced: a second run restores it.
    EXPECT_EQ(command->getNumerator(), 6);
    ASSERT_TRUE(MCommand::execute(command));
    EXPECT_EQ(p.signatures(), "4/4@0 6/8@2");
    EXPECT_EQ(event->getSubNumerator(0), 0);
    EXPECT_EQ(event->getSignatureFlags(), 0);
    EXPECT_DOUBLE_EQ(p.track->getBarPosition(3, 0, 0.0), 3840.0 + 1440.0);

    // Its objects, merging with a command of the same event, and its copy.
    CmArray nodes, objects;
    command->getObjects(&nodes, &objects);
    EXPECT_EQ(nodes.count(), 1);
    EXPECT_EQ(objects.at(0), event);
    auto* same = new MTimeSignatureCommand(event, p.track->getSignatureNode(), 3, 4);
    auto* other = new MTimeSignatureCommand(signatureAt(p, 0), p.track->getSignatureNode(), 3, 4);
    EXPECT_TRUE(command->merge(same->getInterface()));
    EXPECT_FALSE(command->merge(other->getInterface()));
    auto* copy = static_cast<MTimeSignatureCommand*>(command->clone());
    ASSERT_NE(copy->getExtras(), nullptr);
    EXPECT_NE(copy->getExtras(), command->getExtras());
    for (MCommand* c : {static_cast<MCommand*>(command), static_cast<MCommand*>(same),
                        static_cast<MCommand*>(other), static_cast<MCommand*>(copy)})
        c->release();

    // Extras equal to the event's are not kept; an empty command fails.
    MTimeSignatureCommand::Extras current{};
    MTimeSignatureCommand plain(event, p.track->getSignatureNode(), 5, 4, &current);
    EXPECT_EQ(plain.getExtras(), nullptr);
    MTimeSignatureCommand empty;
    EXPECT_FALSE(MCommand::execute(&empty));
}

// setSignatureAt changes the signature of the bar holding the position, one undo step each.
TEST(TimeSignatureCommand, setSignatureAtIsOneUndoStep) {
    struct Case {
        const char* before;
        int64 position;
        int16 numerator, denominator;
        const char* after;
    };
    const Case cases[] = {
        {"4/4@0", 3840, 3, 4, "4/4@0 3/4@2"},       // a new signature at bar 2
        {"4/4@0", 4000, 3, 4, "4/4@0 3/4@2"},       // inside bar 2
        {"4/4@0 6/8@2", 3840, 3, 4, "4/4@0 3/4@2"}, // the one at bar 2 changes
        {"4/4@0", 0, 7, 8, "7/8@0"},                // the first one changes
    };
    for (const Case& c : cases) {
        SignatureProject p(c.before);
        p.track->setSignatureAt(c.position, c.numerator, c.denominator);
        EXPECT_EQ(p.signatures(), c.after) << c.before << " at " << c.position;
        ASSERT_TRUE(p.history()->undo());
        EXPECT_EQ(p.signatures(), c.before);
        ASSERT_TRUE(p.history()->redo());
        EXPECT_EQ(p.signatures(), c.after);
        // The 32-bit form does the same.
        ASSERT_TRUE(p.history()->undo());
        p.track->setSignatureAt32(int32(c.position), c.numerator, c.denominator);
        EXPECT_EQ(p.signatures(), c.after);
    }
}

TEST(TimeSignatureCommand, setSignatureAtOutsideTheHistory) {
    // Positions before the origin belong to the first signature's bars: nothing is set there.
    SignatureProject before("4/4@0");
    before.track->setSignatureAt(-100, 3, 4);
    EXPECT_EQ(before.signatures(), "4/4@0");
    EXPECT_FALSE(before.history()->undo());

    // A locked track does not change.
    SignatureProject locked("4/4@0");
    locked.track->setFlag(MEvent::kFullEditLock, true);
    locked.track->setSignatureAt(3840, 3, 4);
    EXPECT_EQ(locked.signatures(), "4/4@0");
    EXPECT_FALSE(locked.history()->undo());
    locked.track->setFlag(MEvent::kFullEditLock, false);

    // While the root is being built the change is made directly, without an undo step.
    SignatureProject building("4/4@0");
    building.root->setUpdatesSuspended(true);
    building.track->setSignatureAt(3840, 3, 4);
    EXPECT_EQ(building.signatures(), "4/4@0 3/4@2");
    EXPECT_FALSE(building.history()->undo());

    // A track of no project.
    MSignatureTrackEvent* loose = MSignatureTrackEvent::createWithDefault();
    loose->setSignatureAt(1920, 5, 4);
    TBarInfo info;
    ASSERT_TRUE(loose->getBarInfo(1920.0, info));
    EXPECT_EQ(info.numerator, 5);
    loose->release();
}

// The event's setter: set directly without a target or with one that only executes; with a
// collecting target a command that undo and redo reach; refused without a signature node.
TEST(TimeSignatureCommand, setSignatureThroughACommandTarget) {
    SignatureProject p("4/4@0 6/8@2");
    MTimeSignatureEvent* event = signatureAt(p, 2);
    ISignatureEvent* signature = event;

    EXPECT_EQ(signature->setSignature(nullptr, 5, 8, nullptr), kResultOk);
    EXPECT_EQ(p.signatures(), "4/4@0 5/8@2");

    MCommandTarget executing;
    ASSERT_EQ(executing.setMode(MCommandTarget::kExecuteOnly), 0);
    EXPECT_EQ(signature->setSignature(nullptr, 6, 8, &executing), kResultOk);
    EXPECT_EQ(p.signatures(), "4/4@0 6/8@2");

    MCommandTarget collecting;
    EXPECT_EQ(signature->setSignature(nullptr, 3, 4, &collecting), kInvalidArgument);
    EXPECT_EQ(signature->setSignature(p.rootContext, 3, 4, &collecting), kInvalidArgument);
    EXPECT_EQ(p.signatures(), "4/4@0 6/8@2");
    EXPECT_EQ(signature->setSignature(p.context, 3, 4, &collecting), kResultOk);
    EXPECT_EQ(p.signatures(), "4/4@0 6/8@2");
    collecting.commit(p.root->getRootInterface(), u"Signature");
    EXPECT_EQ(p.signatures(), "4/4@0 3/4@2");
    ASSERT_TRUE(p.history()->undo());
    EXPECT_EQ(p.signatures(), "4/4@0 6/8@2");
    ASSERT_TRUE(p.history()->redo());
    EXPECT_EQ(p.signatures(), "4/4@0 3/4@2");
}

} // namespace
