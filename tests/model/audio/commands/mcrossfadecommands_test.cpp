// The crossfade commands in a small project's history: every kind undone and redone back to
// exactly the stored project; which sub-commands a crossfade is built of; a link refused after the
// sub-commands ran leaves nothing changed; the link and pass commands give back the fade length
// they changed; removal with and without resetting equal-power fades; void runs, merging, the
// order of the curve macro's undo, affected objects and registration.
#include "sequencer/model/audio/commands/mcrossfadecommands.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/model/audio/commands/mfadecommands.h"
#include "sequencer/model/audio/functions/maudioeventgathering.h"
#include "sequencer/model/audio/mfade.h"
#include "sequencer/model/audio/minterpolator.h"
#include "sequencer/model/audio/msimpleinterpolators.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "tests/support/model/audiocommandproject.h"
#include "tests/support/model/curvepoints.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// An equal-power curve over [0, length] rising (fade-in) or falling (fade-out).
MInterpolator* equalPowerCurve(double length, bool rising) {
    auto* curve = new MEqualPowerInterpolator;
    // For length 22050 and a falling curve the points are (0, 1), (11025, 0.5) and (22050, 0); a
    // rising one has the outer values exchanged.
    curvetesting::addCurvePoints(
        curve, {{0.0, rising ? 0.0 : 1.0}, {length / 2, 0.5}, {length, rising ? 1.0 : 0.0}}, false);
    // The range spans the same length as the points. pointsChanged comes last, once both points
    // and range are in place. The callers here hand the new curve on and do not release it.
    curve->setRange(0.0, length, 0.0, 1.0);
    curve->pointsChanged();
    return curve;
}

// A node that counts what it is told changed and refuses one write access: the one numbered
// `refused` (counted from 1; none while 0).
class CrossfadeCountingNode : public MListNode {
public:
    CrossfadeCountingNode() : MListNode(u"Crossfades") {}
    // Notes the event before passing the call on, so the list holds the order of the calls. Tests
    // compare that order, and an event told twice appears twice.
    void eventChanged(MEvent* event, bool contentChanged) override {
        changed.push_back(event);
        MListNode::eventChanged(event, contentChanged);
    }
    MAccessor* newAccessor(int32 mode) override {
        // Only write requests are counted, because && skips the increment for other modes. The
        // count is raised before it is compared, so the first request is 1 and a refused of 0
        // matches none. The match is for one number only: with refused at 5 the sixth request is
        // granted again, which a command needs to take its work back after a refusal.
        if (mode == kWrite && ++asked == refused) return nullptr;
        return MListNode::newAccessor(mode);
    }
    std::vector<MEvent*> changed;
    // Counts from the node's creation, preparation included, so a test that refuses a certain
    // request first sets it back to 0 or counts on from its current value.
    int asked = 0;
    int refused = 0;
};

class CrossfadeCommands : public testing::Test, protected AudioCommandProject {
protected:
    // The class names of the macro's sub-commands in order.
    static std::vector<std::string> subCommands(MMacroCommand* macro) {
        // The order is that of execution, so comparing the whole vector also fixes which
        // sub-command runs before which.
        std::vector<std::string> names;
        for (int32 k = 0; k < macro->countCommands(); ++k)
            names.push_back(macro->getCommand(k)->getClassName());
        return names;
    }
};

using CrossfadeMake = std::function<MCommand*(AudioCommandProject&)>;

// The changes a make function applies directly to the project belong to the state that undo must
// restore. Only the returned command goes through the history.
TEST_F(CrossfadeCommands, everyKindUndoesAndRedoesToTheStoredProject) {
    struct Case {
        const char* edit;
        CrossfadeMake make;
    };
    const Case cases[] = {
        // The events' fades are there without curves: undo of a curve given to a missing fade
        // leaves the fade object (see the fade commands).
        {"crossfading events whose fades have no curve",
         [](AudioCommandProject& p) {
             MAudioEvent* next = p.addEvent(p.trackNode, 5.75, 1.0);
             // A length of 0 leaves a fade object without a curve on each side, so the command has
             // to supply both curves and both lengths.
             p.third->setFadeOutLength(0.0);
             next->setFadeInLength(0.0);
             next->setFollowsOverlap(false);
             return new MCrossfadeCommand(p.third, next, p.trackContext, true);
         }},
        {"crossfading into a new partner",
         [](AudioCommandProject& p) {
             // left is already linked to right, so this crossfade must first give up that link,
             // and undo must bring it back together with the old fade length.
             MAudioEvent* next = p.addEvent(p.trackNode, 1.8, 0.5);
             next->setFadeInLength(0.0);
             return new MCrossfadeCommand(p.left, next, p.trackContext, false);
         }},
        {"crossfading in a part",
         [](AudioCommandProject& p) {
             // Starts at 1.25 inside the part, so the events lie in the part's content and not
             // directly on the track. The command has to find its node through the nested context.
             MAudioEvent* next = p.addEvent(p.partContent, 1.25, 1.0);
             p.inPart->setFadeOutLength(0.0);
             next->setFadeInLength(0.0);
             auto* part = new MContext(p.secondContext, p.part);
             MCommand* command = new MCrossfadeCommand(p.inPart, next, part, false);
             // The local reference ends before the command runs, so the command may not depend on
             // the caller to keep the context alive.
             part->release();
             return command;
         }},
        {"both crossfade curves",
         [](AudioCommandProject& p) {
             return new MCrossfadeCurveCommand(p.left, p.trackNode, equalPowerCurve(22050.0, false),
                                               equalPowerCurve(22050.0, true));
         }},
        {"asymmetric",
         [](AudioCommandProject& p) { return new MCrossfadeSymmetricCommand(p.left, p.trackNode, false); }},
        {"linking another partner",
         [](AudioCommandProject& p) {
             // Gives the new partner a fade of its own, so undo has to write 10 back. In the next
             // case there is no fade beforehand, and undo has to leave none behind.
             p.third->setFadeInLength(10.0);
             return new MCrossFadeLinkCommand(p.left, p.third, p.trackNode);
         }},
        {"linking a partner without fade",
         [](AudioCommandProject& p) { return new MCrossFadeLinkCommand(p.left, p.third, p.trackNode); }},
        {"unlinking",
         [](AudioCommandProject& p) { return new MCrossFadeLinkCommand(p.left, nullptr, p.trackNode); }},
        {"passing the link",
         [](AudioCommandProject& p) {
             // Passing changes the fade-out of the receiving event, where linking changes the
             // fade-in of the new partner; hence the other side is prepared here.
             p.third->setFadeOutLength(10.0);
             return new MCrossFadePassCommand(p.left, p.third, p.trackNode);
         }},
        {"passing the link to an event without fade",
         [](AudioCommandProject& p) { return new MCrossFadePassCommand(p.left, p.third, p.trackNode); }},
        {"removing",
         [](AudioCommandProject& p) { return new MCrossFadeRemoveCommand(p.left, p.trackNode, false); }},
        {"removing with reset fades",
         [](AudioCommandProject& p) {
             // Equal-power curves on both sides are what the reset takes off, so this case has
             // curves to save and restore. The last case asks for the same reset with the
             // project's own curves.
             p.left->getFadeOut()->setCurve(equalPowerCurve(22050.0, false));
             p.right->getFadeIn()->setCurve(equalPowerCurve(22050.0, true));
             return new MCrossFadeRemoveCommand(p.left, p.trackNode, true);
         }},
        {"removing with reset fades of other curves",
         [](AudioCommandProject& p) { return new MCrossFadeRemoveCommand(p.left, p.trackNode, true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        AudioCommandProject p;
        // The command is built before the helper is entered, and the macro carries a fatal failure
        // inside the helper out to this test.
        ASSERT_NO_FATAL_FAILURE(p.expectOneStepThatUndoesAndRedoes(c.make(p), u"Crossfade"));
    }
}

// Which sub-commands a crossfade of A into B is made of, and the link it makes.
TEST_F(CrossfadeCommands, aCrossfadeIsBuiltOfWhatItsEventsLack) {
    struct Case {
        const char* what;
        // Returns A and B after preparing the project.
        std::function<std::pair<MAudioEvent*, MAudioEvent*>(AudioCommandProject&)> prepare;
        bool symmetric;
        // Names in order of execution. An empty list means that the crossfade consists of the link
        // alone.
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"events without fades",
         [](AudioCommandProject& p) { return std::make_pair(p.third, p.addEvent(p.trackNode, 5.75, 1.0)); },
         false,
         {"MFadeOutCurveCommand", "MFadeOutLengthCommand", "MFadeInCurveCommand", "MFadeInLengthCommand"}},
        {"both with curves and no other partners",
         [](AudioCommandProject& p) {
             // Unlinks directly and leaves both fades with their curves, so nothing is missing but
             // the link itself.
             MAudioEvent::linkCrossfade(p.left, nullptr);
             return std::make_pair(p.left, p.right);
         },
         false,
         {}},
        {"both with curves, asymmetric, made symmetric",
         [](AudioCommandProject& p) {
             MAudioEvent::linkCrossfade(p.left, nullptr);
             // The flag on A decides: with it off and symmetric asked for, one sub-command is
             // added. With it on, as in the next case, the same request adds none.
             p.left->setFollowsOverlap(false);
             return std::make_pair(p.left, p.right);
         },
         true,
         {"MCrossfadeSymmetricCommand"}},
        {"symmetric asked of a symmetric one",
         [](AudioCommandProject& p) { return std::make_pair(p.left, p.right); },
         true,
         {}},
        {"already linked", [](AudioCommandProject& p) { return std::make_pair(p.left, p.right); }, false, {}},
        {"A crossfaded with C",
         [](AudioCommandProject& p) { return std::make_pair(p.left, p.addEvent(p.trackNode, 1.8, 0.5)); },
         false,
         {"MCrossFadeRemoveCommand", "MFadeOutLengthCommand", "MFadeInCurveCommand", "MFadeInLengthCommand"}},
        {"B crossfaded from Q",
         [](AudioCommandProject& p) {
             // Ends at 1.75 and so reaches into right, which is still linked from left. That link
             // belongs to B's side and has to be removed before B can get a new partner.
             MAudioEvent* a = p.addEvent(p.trackNode, 1.0, 0.75);
             // The non-zero length leaves nothing to add on A's side: neither a curve nor a length
             // command is expected for it.
             a->setFadeOutLength(100.0);
             return std::make_pair(a, p.right);
         },
         false,
         {"MCrossFadeRemoveCommand"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AudioCommandProject p;
        auto [a, b] = c.prepare(p);
        auto* command = new MCrossfadeCommand(a, b, p.trackContext, c.symmetric);
        // Checked before the run, because the constructor already decides on the sub-commands from
        // the state of the two events. Changing the events between construction and execution
        // would leave the list out of step with them.
        EXPECT_EQ(subCommands(command), c.expected);
        ASSERT_TRUE(MCommand::execute(command));
        // Both ends are checked, since a link is held as next partner on one event and previous
        // partner on the other. It has to be there even where the list of sub-commands is empty.
        EXPECT_EQ(a->getNextPartner(), b);
        EXPECT_EQ(b->getPrevPartner(), a);
        command->release();
    }
}

// Crossfades within the merge window merge only on the same two events: two link-only crossfades
// of different pairs are two steps, and undoing each takes its own link away.
TEST_F(CrossfadeCommands, crossfadesOfOtherEventsNeverMerge) {
    // Taking the existing link off leaves two events with complete fades, so the first crossfade
    // has only the link to make.
    MAudioEvent::linkCrossfade(left, nullptr);
    MAudioEvent* next = addEvent(trackNode, 5.75, 1.0);
    // Fades of 100 on both events spare the second crossfade its curve and length commands too.
    // Both steps are then pure links, where a wrong merge would be easiest to miss.
    third->setFadeOutLength(100.0);
    next->setFadeInLength(100.0);
    const std::string before = form();
    now() = 1000;
    ASSERT_TRUE(perform(new MCrossfadeCommand(left, right, trackContext, false), u"Crossfade"));
    const std::string first = form();
    // Only 200 after the first one, so it is the different events and not the time that keeps the
    // two apart.
    now() = 1200;
    ASSERT_TRUE(perform(new MCrossfadeCommand(third, next, trackContext, false), u"Crossfade"));
    EXPECT_EQ(entries(), 2);
    ASSERT_TRUE(history()->undo());
    EXPECT_EQ(third->getNextPartner(), nullptr);
    // The first undo must stop at the state between the two crossfades. A merged step would jump
    // past it.
    EXPECT_TRUE(form() == first);
    ASSERT_TRUE(history()->undo());
    EXPECT_TRUE(form() == before);

    auto* one = new MCrossfadeCommand(left, right, trackContext, false);
    auto* same = new MCrossfadeCommand(left, right, trackContext, false);
    auto* other = new MCrossfadeCommand(third, next, trackContext, false);
    // Same two events in the same order merge, although neither command has been run.
    EXPECT_TRUE(one->merge(same->getInterface()));
    EXPECT_FALSE(one->merge(other->getInterface()));
    for (MCommand* c :
         {static_cast<MCommand*>(one), static_cast<MCommand*>(same), static_cast<MCommand*>(other)})
        c->release();
}

// A crossfade that needs no sub-command still makes the link, as one undo step: the empty macro
// alone would count as void and drop the step while the link stays.
TEST_F(CrossfadeCommands, aLinkOnlyCrossfadeIsOneUndoStep) {
    MAudioEvent::linkCrossfade(left, nullptr);
    const std::string before = form();
    auto* command = new MCrossfadeCommand(left, right, trackContext, false);
    // The precondition of this test: with any sub-command the macro would count as done anyway,
    // and the link would not be what makes the step.
    ASSERT_EQ(command->countCommands(), 0);
    ASSERT_TRUE(MCommand::perform(command, u"Crossfade", root));
    // The history keeps its own hold on the performed command, so the undo below still works after
    // this release.
    command->release();
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(left->getNextPartner(), right);
    ASSERT_TRUE(history()->undo());
    EXPECT_EQ(left->getNextPartner(), nullptr);
    EXPECT_TRUE(form() == before);
}

// The lengths given to fades without curve are the overlap in each event's units, and the curves
// come from the crossfade preset.
TEST_F(CrossfadeCommands, newFadesCoverTheOverlap) {
    MAudioEvent* next = addEvent(trackNode, 5.75, 1.0);
    auto* command = new MCrossfadeCommand(third, next, trackContext, false);
    ASSERT_TRUE(MCommand::execute(command));
    // The new event starts at 5.75 and overlaps the end of third by 0.25, which at kRate units
    // gives 0.25 * kRate. The tolerance allows for rounding in the conversion.
    EXPECT_NEAR(third->getFadeOutLength(), 0.25 * kRate, 1e-6);
    EXPECT_NEAR(next->getFadeInLength(), 0.25 * kRate, 1e-6);
    ASSERT_NE(third->getFadeOut()->getCurve(), nullptr);
    ASSERT_NE(next->getFadeIn()->getCurve(), nullptr);
    // The direction matters as much as the presence of a curve: the outgoing event has to fall and
    // the incoming one to rise.
    EXPECT_FALSE(third->getFadeOut()->getCurve()->isRising());
    EXPECT_TRUE(next->getFadeIn()->getCurve()->isRising());
    command->release();

    // A crossfade into a new partner keeps A's curve and sets its length to the new overlap;
    // undo restores the old link and length.
    MAudioEvent* close = addEvent(trackNode, 1.8, 0.5);
    // Kept as a pointer, so the check after the run shows that it is the same curve object and not
    // an equal copy.
    MInterpolator* curve = left->getFadeOut()->getCurve();
    command = new MCrossfadeCommand(left, close, trackContext, false);
    ASSERT_TRUE(MCommand::execute(command));
    EXPECT_EQ(left->getFadeOut()->getCurve(), curve);
    // The new partner starts at 1.8 and left ends at 2.0, so the overlap shrinks from 0.5 to 0.2.
    // Only the length is changed for that.
    EXPECT_NEAR(left->getFadeOutLength(), 0.2 * kRate, 1e-6);
    // Replacing a partner must also clear the old partner's side, otherwise right would still
    // point back at left.
    EXPECT_EQ(right->getPrevPartner(), nullptr);
    ASSERT_TRUE(MCommand::unexecute(command));
    EXPECT_EQ(left->getNextPartner(), right);
    EXPECT_EQ(right->getPrevPartner(), left);
    EXPECT_NEAR(left->getFadeOutLength(), 0.5 * kRate, 1e-6);
    command->release();
}

// Fades without curve get copies of the crossfade preset's curves.
TEST_F(CrossfadeCommands, newCurvesComeFromTheCrossfadePreset) {
    // The two sides are held here and only pointed at by the preset.
    auto* preset = new FAttributes;
    FAttributes* sides[2] = {new FAttributes, new FAttributes};
    for (bool rising : {false, true}) {
        // The bool serves as index: sides[0] holds the falling curve for the fade-out, sides[1]
        // the rising one for the fade-in. The true hands the new curve over to its side, while the
        // false in the next call leaves the sides with this test.
        sides[rising]->setObject(CrossfadePreset::kCurve, equalPowerCurve(1.0, rising), true);
        preset->setObject(rising ? CrossfadePreset::kFadeIn : CrossfadePreset::kFadeOut, sides[rising],
                          false);
    }
    FDefaultPool::instance()->setObject(CrossfadePreset::kGroup, CrossfadePreset::kName, preset, 0);
    MAudioEvent* next = addEvent(trackNode, 5.75, 1.0);
    auto* command = new MCrossfadeCommand(third, next, trackContext, false);
    // Cleared straight after construction, so the command must have taken its curves from the
    // preset by then. The pool is one shared instance, and a preset left in it would reach the
    // tests that follow.
    FDefaultPool::instance()->setObject(CrossfadePreset::kGroup, CrossfadePreset::kName, nullptr, 0);
    // Only after the preset has left the pool, because the preset merely points at the two sides
    // and would otherwise be left with dangling pointers.
    for (FAttributes* side : sides) side->release();
    // Runs when preset and sides are already gone from the test's hands, which works only with
    // copied curves.
    ASSERT_TRUE(MCommand::execute(command));
    ASSERT_NE(third->getFadeOut()->getCurve(), nullptr);
    ASSERT_NE(next->getFadeIn()->getCurve(), nullptr);
    EXPECT_TRUE(third->getFadeOut()->getCurve()->isTypeOf("MEqualPowerInterpolator", false));
    EXPECT_TRUE(next->getFadeIn()->getCurve()->isTypeOf("MEqualPowerInterpolator", false));
    // The preset curves span a length of 1.0; the fade still gets the overlap, so only the shape
    // comes from the preset.
    EXPECT_NEAR(next->getFadeInLength(), 0.25 * kRate, 1e-6);
    command->release();
}

// When the write access for the link is refused after the sub-commands ran, the crossfade takes
// them back and fails: the fades are as before.
TEST_F(CrossfadeCommands, aRefusedLinkChangesNothing) {
    // The events lie on a separate node that can refuse a write, because the project's own track
    // node offers no such switch here.
    auto* node = new CrossfadeCountingNode;
    MAudioEvent* a = addEvent(node, 0.0, 2.0);
    MAudioEvent* b = addEvent(node, 1.5, 2.0);
    // Fades without curve, so that taking back the curves given to them restores them exactly.
    a->setFadeOutLength(0.0);
    b->setFadeInLength(0.0);
    auto* context = new MContext(rootContext, track);
    // Ties the track's context to the counting node, so the command asks this node for its write
    // accesses and not the track's regular one.
    context->bind(rootContext, track, node);
    const std::string before = nodeForm(node);
    auto* command = new MCrossfadeCommand(a, b, context, false);
    context->release();
    // The number the refusal below rests on: curve and length for each of the two fades make four
    // accesses, and the link is the fifth.
    ASSERT_EQ(command->countCommands(), 4);
    // One for each sub-command, then the link's.
    node->asked = 0;
    // Lets all four sub-commands run and refuses the link. Taking them back asks for further
    // accesses, from the sixth on, and those are granted.
    node->refused = 5;
    EXPECT_FALSE(MCommand::execute(command));
    EXPECT_TRUE(nodeForm(node) == before) << "the fades are as before";
    // A missing fade counts as length 0 here, so the check holds whether or not the fade object
    // exists.
    EXPECT_EQ(a->getFadeOut() ? a->getFadeOutLength() : 0.0, 0.0);
    EXPECT_EQ(b->getFadeIn() ? b->getFadeInLength() : 0.0, 0.0);
    EXPECT_EQ(a->getNextPartner(), nullptr);

    // The same on redo: after a run and its undo, a redo whose link is refused takes the redone
    // sub-commands back.
    node->asked = 0;
    node->refused = 0;
    // The command that just failed is run again, so a failed run must leave it in a state from
    // which it can start afresh.
    ASSERT_TRUE(MCommand::execute(command));
    ASSERT_TRUE(MCommand::unexecute(command));
    // Taken anew, because the redo has to fall back to the state after the undo.
    const std::string undone = nodeForm(node);
    // Five accesses for the run, five for the undo, four for the redone sub-commands.
    node->refused = node->asked + 5;
    // Run and undo have used ten accesses, so the refused one is number 15: the redone
    // sub-commands take 11 to 14 and the link is turned down. Redo is called on the command
    // itself, as no history takes part in this test.
    EXPECT_FALSE(command->performStep(MCommand::kRedo));
    EXPECT_TRUE(nodeForm(node) == undone) << "the fades are as after the undo";
    EXPECT_EQ(a->getNextPartner(), nullptr);
    command->release();
    node->refused = 0;
    node->release();
}

// The link command gives the new partner the fade-in length of the one it replaces on its first
// run; undo gives the new partner its own fade back, redo the given length again.
TEST_F(CrossfadeCommands, linkingAndPassingGiveBackTheLengthTheyChanged) {
    struct Case {
        const char* what;
        bool pass;
        // Without a fade the command has to create one, and undo must leave the event as it was,
        // not with an extra fade.
        bool hadFade;
    };
    const Case cases[] = {
        {"link, partner with a fade", false, true},
        {"link, partner without fade", false, false},
        {"pass, event with a fade", true, true},
        {"pass, event without fade", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AudioCommandProject p;
        MAudioEvent* other = p.third;
        if (c.hadFade) {
            if (c.pass)
                other->setFadeOutLength(300.0);
            else
                other->setFadeInLength(300.0);
        }
        // Reads the one length the command under test changes. It is evaluated at each call, so
        // the same expression serves before the run, after it, after undo and after redo.
        auto length = [&] { return c.pass ? other->getFadeOutLength() : other->getFadeInLength(); };
        const double own = length();
        const std::string before = p.form();
        MCommand* command =
            c.pass ? static_cast<MCommand*>(new MCrossFadePassCommand(p.left, other, p.trackNode))
                   : new MCrossFadeLinkCommand(p.left, other, p.trackNode);
        ASSERT_TRUE(MCommand::perform(command, u"Link", p.root));
        command->release();
        // The length comes from the event that gives up its place: right's fade-in when linking,
        // left's fade-out when passing. It is read after the run, so the giver must have kept its
        // own length.
        const double given = c.pass ? p.left->getFadeOutLength() : p.right->getFadeInLength();
        EXPECT_DOUBLE_EQ(length(), given);
        ASSERT_TRUE(p.history()->undo());
        EXPECT_DOUBLE_EQ(length(), own);
        // Compares the whole project as well, because equal lengths alone would not reveal a
        // leftover in the link or the fade objects.
        EXPECT_TRUE(p.form() == before);
        ASSERT_TRUE(p.history()->redo());
        // Redo has to give the same length as the first run, although undo has exchanged the
        // values in between.
        EXPECT_DOUBLE_EQ(length(), given);
    }
}

TEST_F(CrossfadeCommands, linkAndPassMoveTheLink) {
    auto* link = new MCrossFadeLinkCommand(left, third, trackNode);
    ASSERT_TRUE(MCommand::execute(link));
    EXPECT_EQ(left->getNextPartner(), third);
    EXPECT_EQ(right->getPrevPartner(), nullptr);
    // The run exchanges the partners: built with third, the command now holds right, the one to
    // link again on undo. After undo it holds third once more for a redo.
    EXPECT_EQ(link->getPartner(), right);
    ASSERT_TRUE(MCommand::unexecute(link));
    EXPECT_EQ(left->getNextPartner(), right);
    EXPECT_EQ(link->getPartner(), third);
    link->release();

    auto* pass = new MCrossFadePassCommand(left, third, trackNode);
    ASSERT_TRUE(MCommand::execute(pass));
    // Before, left was linked to right. Passing moves the start of the link to third and leaves
    // right as its end, so left has no next partner any more.
    EXPECT_EQ(left->getNextPartner(), nullptr);
    EXPECT_EQ(third->getNextPartner(), right);
    EXPECT_EQ(right->getPrevPartner(), third);
    // Source and target have changed places, so undo is the same move in the other direction.
    EXPECT_EQ(pass->getFrom(), third);
    EXPECT_EQ(pass->getTo(), left);
    ASSERT_TRUE(MCommand::unexecute(pass));
    EXPECT_EQ(left->getNextPartner(), right);
    EXPECT_EQ(third->getNextPartner(), nullptr);
    pass->release();
}

// Resetting takes equal-power curves off (kept for undo) and sets both lengths to 0; without
// reset no fade changes.
TEST_F(CrossfadeCommands, removalResetsEqualPowerFadesAndUndoGivesThemBack) {
    // Both pointers are kept to follow the curves: from the fades into the command on the run, and
    // back into the fades on undo.
    MInterpolator* out = equalPowerCurve(22050.0, false);
    MInterpolator* in = equalPowerCurve(22050.0, true);
    left->getFadeOut()->setCurve(out);
    right->getFadeIn()->setCurve(in);
    auto* reset = new MCrossFadeRemoveCommand(left, trackNode, true);
    ASSERT_TRUE(MCommand::execute(reset));
    EXPECT_EQ(left->getNextPartner(), nullptr);
    EXPECT_EQ(right->getPrevPartner(), nullptr);
    EXPECT_DOUBLE_EQ(left->getFadeOutLength(), 0.0);
    EXPECT_DOUBLE_EQ(right->getFadeInLength(), 0.0);
    EXPECT_EQ(left->getFadeOut()->getCurve(), nullptr);
    EXPECT_EQ(right->getFadeIn()->getCurve(), nullptr);
    // The curves leave the fades but must stay alive, since undo puts these very objects back.
    EXPECT_EQ(reset->getSavedFadeOutCurve(), out);
    EXPECT_EQ(reset->getSavedFadeInCurve(), in);
    ASSERT_TRUE(MCommand::unexecute(reset));
    EXPECT_EQ(left->getNextPartner(), right);
    EXPECT_DOUBLE_EQ(left->getFadeOutLength(), 22050.0);
    EXPECT_DOUBLE_EQ(right->getFadeInLength(), 22050.0);
    EXPECT_EQ(left->getFadeOut()->getCurve(), out);
    EXPECT_EQ(right->getFadeIn()->getCurve(), in);
    // Undo empties the command's store again, so a curve is held either by its fade or by the
    // command, not by both.
    EXPECT_EQ(reset->getSavedFadeOutCurve(), nullptr);
    reset->release();

    // Taken after the undo, with link, lengths and equal-power curves in place again, as the
    // starting point for the removal without reset.
    const std::string fades = form();
    auto* keep = new MCrossFadeRemoveCommand(left, trackNode, false);
    ASSERT_TRUE(MCommand::execute(keep));
    EXPECT_EQ(left->getNextPartner(), nullptr);
    EXPECT_DOUBLE_EQ(left->getFadeOutLength(), 22050.0);
    // The curve is still an equal-power one, so the reset flag alone decides whether it is taken
    // off.
    EXPECT_EQ(left->getFadeOut()->getCurve(), out);
    ASSERT_TRUE(MCommand::unexecute(keep));
    EXPECT_TRUE(form() == fades);
    keep->release();
}

// The symmetry decides where both partners' fades lie: both are marked changed, on do and undo.
TEST_F(CrossfadeCommands, theSymmetryMarksBothPartners) {
    auto* node = new CrossfadeCountingNode;
    MAudioEvent* a = addEvent(node, 0.0, 2.0);
    MAudioEvent* b = addEvent(node, 1.5, 2.0);
    MAudioEvent::linkCrossfade(a, b);
    auto* command = new MCrossfadeSymmetricCommand(a, node, false);
    // Drops what was reported while the events were added and linked, so the list shows the
    // command's own reports only.
    node->changed.clear();
    ASSERT_TRUE(MCommand::execute(command));
    EXPECT_FALSE(a->followsOverlap());
    // The exact list counts: each partner once, a before b, although only a's flag changes. If b
    // were left out, whatever follows the event changes would not learn that its fade has moved.
    EXPECT_EQ(node->changed, (std::vector<MEvent*>{a, b}));
    node->changed.clear();
    ASSERT_TRUE(MCommand::unexecute(command));
    EXPECT_TRUE(a->followsOverlap());
    // The order is the same on undo, unlike the curve macro further down, which goes backwards.
    EXPECT_EQ(node->changed, (std::vector<MEvent*>{a, b}));
    command->release();
    node->release();
}

// Each command meets a state that already matches its request. The removal asks for a reset as
// well, but without a partner there is no crossfade to reset.
TEST_F(CrossfadeCommands, settingsAlreadyInPlaceLeaveNoEntry) {
    struct Case {
        const char* what;
        CrossfadeMake make;
    };
    const Case cases[] = {
        {"symmetric on a symmetric crossfade",
         [](AudioCommandProject& p) { return new MCrossfadeSymmetricCommand(p.left, p.trackNode, true); }},
        {"removing without partner",
         [](AudioCommandProject& p) { return new MCrossFadeRemoveCommand(p.third, p.trackNode, true); }},
        {"crossfading what is crossfaded",
         [](AudioCommandProject& p) { return new MCrossfadeCommand(p.left, p.right, p.trackContext, true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AudioCommandProject p;
        const std::string before = p.form();
        p.perform(c.make(p), u"Crossfade");
        // perform may report what it likes about a void run; what counts is that no entry appears
        // and the project text stays equal.
        EXPECT_EQ(p.entries(), 0);
        EXPECT_TRUE(p.form() == before);
    }
}

// The curve macro undoes the fade-in curve first, then the fade-out curve; two of them on one
// crossfade within the merge window are one step.
TEST_F(CrossfadeCommands, theCurveMacroUndoesInReverseAndMerges) {
    auto* node = new CrossfadeCountingNode;
    MAudioEvent* a = addEvent(node, 0.0, 2.0);
    MAudioEvent* b = addEvent(node, 1.5, 2.0);
    MAudioEvent::linkCrossfade(a, b);
    a->setFadeOutLength(100.0);
    b->setFadeInLength(100.0);
    auto* curves =
        new MCrossfadeCurveCommand(a, node, equalPowerCurve(100.0, false), equalPowerCurve(100.0, true));
    EXPECT_EQ(subCommands(curves), (std::vector<std::string>{"MFadeOutCurveCommand", "MFadeInCurveCommand"}));
    ASSERT_TRUE(MCommand::execute(curves));
    // Cleared after the run, so that only the undo's order is seen.
    node->changed.clear();
    ASSERT_TRUE(MCommand::unexecute(curves));
    // The fade-in belongs to b and the fade-out to a, so b before a shows the sub-commands taken
    // back from last to first.
    EXPECT_EQ(node->changed, (std::vector<MEvent*>{b, a}));
    curves->release();
    node->release();

    const std::string before = form();
    now() = 100;
    perform(new MCrossfadeCurveCommand(left, trackNode, equalPowerCurve(22050.0, false),
                                       equalPowerCurve(22050.0, true)),
            u"Curves");
    // 300 after the first curves and on the same crossfade, so the linear curves join that step.
    // One undo must then lead back past both, to the curves the project started with.
    now() = 400;
    perform(
        new MCrossfadeCurveCommand(left, trackNode, makeLinearFadeOutCurve(1.0), makeLinearFadeInCurve(1.0)),
        u"Curves");
    EXPECT_EQ(entries(), 1);
    now() = 600;
    perform(new MCrossFadeRemoveCommand(left, trackNode, false), u"Remove");
    now() = 700;
    // The first removal took the link, and a removal without partner is void. Linking by hand
    // gives the second one something to remove; this change itself is not in the history.
    MAudioEvent::linkCrossfade(left, right);
    perform(new MCrossFadeRemoveCommand(left, trackNode, false), u"Remove");
    // One merged curve step and two removals. The removals are just 100 apart and on the same
    // event, so time cannot be what separates them.
    EXPECT_EQ(entries(), 3) << "the single commands never merge";
    ASSERT_TRUE(history()->undo());
    ASSERT_TRUE(history()->undo());
    // The link has also been set by hand between the steps, so it is put in place once more before
    // the last undo, which only has curves to bring back.
    MAudioEvent::linkCrossfade(left, right);
    ASSERT_TRUE(history()->undo());
    EXPECT_TRUE(form() == before);
}

TEST_F(CrossfadeCommands, affectedObjects) {
    struct Case {
        const char* what;
        CrossfadeMake make;
        // Compared in order. Linking names the partner it gives up as well as the new one, so
        // {left, right, third}; unlinking an event without partner names only that event.
        std::vector<CmObject*> objects;
    };
    // The expected objects are members of this fixture, so the commands have to be built on the
    // same project and not on a new one per case.
    AudioCommandProject& p = *this;
    const Case cases[] = {
        {"crossfade",
         [](AudioCommandProject& q) { return new MCrossfadeCommand(q.third, q.left, q.trackContext, false); },
         {third, left}},
        {"link",
         [](AudioCommandProject& q) { return new MCrossFadeLinkCommand(q.left, q.third, q.trackNode); },
         {left, right, third}},
        {"unlink",
         [](AudioCommandProject& q) { return new MCrossFadeLinkCommand(q.third, nullptr, q.trackNode); },
         {third}},
        {"pass",
         [](AudioCommandProject& q) { return new MCrossFadePassCommand(q.left, q.third, q.trackNode); },
         {left, third}},
        {"remove",
         [](AudioCommandProject& q) { return new MCrossFadeRemoveCommand(q.left, q.trackNode, false); },
         {left, right}},
        {"symmetric",
         [](AudioCommandProject& q) { return new MCrossfadeSymmetricCommand(q.left, q.trackNode, false); },
         {left}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MCommand* command = c.make(p);
        CmLinkedList nodes;
        CmLinkedList objects;
        command->getObjects(&nodes, &objects);
        // Ends the test on a wrong count before the head of the list is read.
        ASSERT_EQ(nodes.count(), 1);
        EXPECT_EQ(nodes.getHead()->object, trackNode);
        std::vector<CmObject*> found;
        // Walks the links in list order, so the comparison with the expected vector also checks
        // the order.
        for (const CmLink* link = objects.getHead(); link; link = link->next) found.push_back(link->object);
        EXPECT_EQ(found, c.objects);
        // Both lists are optional: a caller may leave them out and the command has to cope with
        // null.
        command->getObjects(nullptr, nullptr);
        command->release();
    }
}

TEST_F(CrossfadeCommands, theClassesAreMadeByName) {
    struct Case {
        const char8* name;
        const MetaClass* parent;
    };
    const Case cases[] = {
        {"MCrossfadeCommand", &MMacroCommand::metaClass},
        {"MCrossfadeCurveCommand", &MCommand::metaClass},
        {"MCrossfadeSymmetricCommand", &MCommand::metaClass},
        {"MCrossFadeLinkCommand", &MCommand::metaClass},
        {"MCrossFadePassCommand", &MCommand::metaClass},
        {"MCrossFadeRemoveCommand", &MCommand::metaClass},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MetaClass* meta = ClassFactory::instance()->findByName(c.name);
        ASSERT_NE(meta, nullptr);
        EXPECT_EQ(meta->getParent(), c.parent);
        EXPECT_EQ(meta->getVersion(), 0);
        MCommand* command = castToMCommand(meta->createInstance(), c.name);
        ASSERT_NE(command, nullptr);
        // Singles out the curve macro: a macro by type, but registered directly under MCommand.
        // Made by name it has no sub-commands and still runs to kActionDone. MCrossfadeCommand is
        // registered under MMacroCommand and takes the other branch: without events it refuses,
        // like the single commands.
        if (command->isTypeOf("MMacroCommand", true) && meta->getParent() == &MCommand::metaClass)
            EXPECT_TRUE(MCommand::execute(command) && command->getState() == kActionDone) << "an empty macro";
        else
            EXPECT_FALSE(MCommand::execute(command)) << "an empty command refuses to run";
        command->release();
    }
    auto* curves = new MCrossfadeCurveCommand;
    // The type query follows the class itself and finds the macro, although the registered parent
    // is MCommand. Code that asks only the metaclass would miss it.
    EXPECT_TRUE(curves->isTypeOf("MMacroCommand", true));
    curves->release();
}

} // namespace
