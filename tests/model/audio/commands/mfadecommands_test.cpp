// The fade and volume-curve commands in a small project's history: every kind is undone and
// redone back to exactly the stored project; runs that find their value in place leave no entry;
// quick successions merge into one step on one event, never across events; what is marked
// changed; the fade objects and curves that come and go; copies, registration and the paths
// without write access.
#include "sequencer/model/audio/commands/mfadecommands.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/model/audio/mfade.h"
#include "sequencer/model/audio/minterpolator.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "tests/support/model/audiocommandproject.h"
#include "tests/support/model/curvepoints.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class FadeCommands : public testing::Test, protected AudioCommandProject {};

// A node that counts what it is told changed and can refuse its write access.
class FadeCountingNode : public MListNode {
public:
    FadeCountingNode() : MListNode(u"Counting") {}
    void eventChanged(MEvent* event, bool contentChanged) override {
        changed.push_back(event);
        contents.push_back(contentChanged);
        MListNode::eventChanged(event, contentChanged);
    }
    MAccessor* newAccessor(int32 mode) override {
        return closed && mode == kWrite ? nullptr : MListNode::newAccessor(mode);
    }
    std::vector<MEvent*> changed;
    // Whether each change was one of the content (what plays).
    std::vector<bool> contents;
    bool closed = false;
};

TEST_F(FadeCommands, everyKindUndoesAndRedoesToTheStoredProject) {
    struct Case {
        const char* edit;
        std::function<MCommand*(AudioCommandProject&)> make;
    };
    const Case cases[] = {
        {"fade-in length",
         [](AudioCommandProject& p) {
             p.third->setFadeInLength(100.0);
             return new MFadeInLengthCommand(p.third, p.trackNode, 4410.0);
         }},
        {"fade-out length of a crossfade",
         [](AudioCommandProject& p) { return new MFadeOutLengthCommand(p.left, p.trackNode, 30000.0); }},
        {"fade-out length of a bent curve",
         [](AudioCommandProject& p) {
             MInterpolator* bent = makeLinearFadeOutCurve(22050.0);
             curvetesting::addCurvePoints(bent, {{7000.0, 0.2}, {13001.3, 0.1}});
             p.left->getFadeOut()->setCurve(bent);
             return new MFadeOutLengthCommand(p.left, p.trackNode, 30000.0);
         }},
        {"fade-in length on a missing fade",
         [](AudioCommandProject& p) { return new MFadeInLengthCommand(p.third, p.trackNode, 4410.0); }},
        {"fade-out length in a part",
         [](AudioCommandProject& p) {
             p.inPart->setFadeOutLength(5.0);
             return new MFadeOutLengthCommand(p.inPart, p.partContent, 100.0);
         }},
        {"fade-out curve replaced",
         [](AudioCommandProject& p) {
             MInterpolator* bent = makeLinearFadeOutCurve(7.0);
             curvetesting::addCurvePoints(bent, {{2.0, 0.2}});
             return new MFadeOutCurveCommand(p.left, p.trackNode, bent);
         }},
        {"fade-in curve removed",
         [](AudioCommandProject& p) { return new MFadeInCurveCommand(p.right, p.trackNode, nullptr); }},
        {"fade-in splice",
         [](AudioCommandProject& p) { return new MFadeInSpliceCommand(p.right, p.trackNode, 0.25); }},
        {"fade-out splice",
         [](AudioCommandProject& p) { return new MFadeOutSpliceCommand(p.left, p.trackNode, 0.9); }},
        {"fade-out removed", [](AudioCommandProject& p) { return new MFadeOutRemoveCommand(p.left); }},
        {"fade-in removed", [](AudioCommandProject& p) { return new MFadeInRemoveCommand(p.right); }},
        {"volume curve set",
         [](AudioCommandProject& p) {
             return new MVolumeCurveCommand(p.third, p.trackNode, makeLinearFadeInCurve(44100.0));
         }},
        {"volume curve removed",
         [](AudioCommandProject& p) {
             p.third->setVolumeCurve(makeLinearFadeOutCurve(44100.0));
             return new MVolumeCurveCommand(p.third, p.trackNode, nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        AudioCommandProject p;
        ASSERT_NO_FATAL_FAILURE(p.expectOneStepThatUndoesAndRedoes(c.make(p), u"Fade"));
    }
}

TEST_F(FadeCommands, aValueAlreadyInPlaceLeavesNoEntry) {
    struct Case {
        const char* edit;
        std::function<MCommand*(AudioCommandProject&)> make;
    };
    const Case cases[] = {
        {"the same fade-in length",
         [](AudioCommandProject& p) { return new MFadeInLengthCommand(p.right, p.trackNode, 0.5 * kRate); }},
        {"fade-out length 0 without fade",
         [](AudioCommandProject& p) { return new MFadeOutLengthCommand(p.third, p.trackNode, 0.0); }},
        {"no curve on no curve",
         [](AudioCommandProject& p) { return new MFadeInCurveCommand(p.third, p.trackNode, nullptr); }},
        {"splice 0.5 without fade",
         [](AudioCommandProject& p) { return new MFadeOutSpliceCommand(p.third, p.trackNode, 0.5); }},
        {"removing a missing fade", [](AudioCommandProject& p) { return new MFadeInRemoveCommand(p.third); }},
        {"no volume curve on none",
         [](AudioCommandProject& p) { return new MVolumeCurveCommand(p.third, p.trackNode, nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        AudioCommandProject p;
        const std::string before = p.form();
        MCommand* command = c.make(p);
        command->addRef();
        MCommand::perform(command, u"Fade", p.root);
        command->release();
        EXPECT_EQ(command->getState(), kActionVoid);
        command->release();
        EXPECT_EQ(p.entries(), 0);
        EXPECT_TRUE(p.form() == before);
    }
}

// A length on a missing fade makes the fade; undo takes that fade away again (the event stores
// no fade, as before) and redo gives the same fade object back with its curve.
TEST_F(FadeCommands, aLengthMakesAMissingFadeAndUndoTakesItAway) {
    for (bool outEdge : {false, true}) {
        SCOPED_TRACE(outEdge ? "fade-out" : "fade-in");
        AudioCommandProject p;
        auto fadeOf = [&] {
            return outEdge ? static_cast<MFade*>(p.third->getFadeOut())
                           : static_cast<MFade*>(p.third->getFadeIn());
        };
        const std::string before = p.form();
        MFadeLengthCommandBase* command = outEdge
                                              ? static_cast<MFadeLengthCommandBase*>(
                                                    new MFadeOutLengthCommand(p.third, p.trackNode, 4410.0))
                                              : static_cast<MFadeLengthCommandBase*>(
                                                    new MFadeInLengthCommand(p.third, p.trackNode, 4410.0));
        ASSERT_TRUE(MCommand::execute(command));
        MFade* made = fadeOf();
        ASSERT_NE(made, nullptr);
        MInterpolator* curve = made->getCurve();
        EXPECT_DOUBLE_EQ(made->getLength(), 4410.0);
        EXPECT_DOUBLE_EQ(command->getLength(), 0.0);
        const std::string after = p.form();
        ASSERT_TRUE(MCommand::unexecute(command));
        EXPECT_EQ(fadeOf(), nullptr);
        EXPECT_EQ(command->getHeldFade(), made);
        EXPECT_TRUE(p.form() == before);
        ASSERT_TRUE(MCommand::execute(command));
        EXPECT_EQ(fadeOf(), made);
        EXPECT_EQ(made->getCurve(), curve);
        EXPECT_EQ(command->getHeldFade(), nullptr);
        EXPECT_TRUE(p.form() == after);
        // A copy made while the fade is out shares it; the original's end leaves it alive.
        ASSERT_TRUE(MCommand::unexecute(command));
        auto* copy = static_cast<MFadeLengthCommandBase*>(command->clone());
        command->release();
        EXPECT_EQ(copy->getHeldFade(), made);
        copy->release();
    }
}

// A splice on a missing fade runs: nothing changes in the model, and the command keeps the
// splice the model reported.
TEST_F(FadeCommands, aSpliceOnAMissingFadeRunsAndKeepsTheReportedHalf) {
    auto* command = new MFadeOutSpliceCommand(third, trackNode, 0.3);
    const std::string before = form();
    ASSERT_TRUE(MCommand::execute(command));
    EXPECT_EQ(command->getState(), kActionDone);
    EXPECT_DOUBLE_EQ(command->getSplice(), 0.5);
    EXPECT_EQ(third->getFadeOut(), nullptr);
    EXPECT_TRUE(form() == before);
    command->release();
}

// Within the merge window a series of lengths on one event is one step whose undo gives the
// length from before the series and whose redo the last; another event, or a pause longer than
// the window, starts a step of its own.
TEST_F(FadeCommands, quickSuccessionsMergeOnOneEventOnly) {
    third->setFadeInLength(1.0);
    third->setFadeOutLength(1.0);
    const std::string before = form();
    now() = 1000;
    ASSERT_TRUE(perform(new MFadeOutLengthCommand(left, trackNode, 1000.0)));
    now() = 1500;
    ASSERT_TRUE(perform(new MFadeOutLengthCommand(left, trackNode, 2000.0)));
    now() = 2200;
    ASSERT_TRUE(perform(new MFadeOutLengthCommand(left, trackNode, 3000.0)));
    EXPECT_EQ(entries(), 1);
    const std::string series = form();
    now() = 2400;
    ASSERT_TRUE(perform(new MFadeOutLengthCommand(third, trackNode, 500.0)));
    EXPECT_EQ(entries(), 2) << "another event";
    now() = 2600;
    ASSERT_TRUE(perform(new MFadeInLengthCommand(third, trackNode, 500.0)));
    EXPECT_EQ(entries(), 3) << "another class";
    now() = 5000;
    ASSERT_TRUE(perform(new MFadeInLengthCommand(third, trackNode, 700.0)));
    EXPECT_EQ(entries(), 4) << "after the window";

    for (int k = 0; k < 3; ++k) ASSERT_TRUE(history()->undo());
    EXPECT_TRUE(form() == series);
    EXPECT_DOUBLE_EQ(left->getFadeOutLength(), 3000.0);
    ASSERT_TRUE(history()->undo());
    EXPECT_TRUE(form() == before);
    ASSERT_TRUE(history()->redo());
    EXPECT_DOUBLE_EQ(left->getFadeOutLength(), 3000.0);
}

// A merged series that began on a missing fade undoes to the event without the fade and redoes
// to the last length.
TEST_F(FadeCommands, aMergedSeriesFromAMissingFadeUndoesToNoFade) {
    const std::string before = form();
    now() = 1000;
    ASSERT_TRUE(perform(new MFadeInLengthCommand(third, trackNode, 1000.0)));
    now() = 1400;
    ASSERT_TRUE(perform(new MFadeInLengthCommand(third, trackNode, 2500.0)));
    EXPECT_EQ(entries(), 1);
    ASSERT_TRUE(history()->undo());
    EXPECT_EQ(third->getFadeIn(), nullptr);
    EXPECT_TRUE(form() == before);
    ASSERT_TRUE(history()->redo());
    EXPECT_DOUBLE_EQ(third->getFadeInLength(), 2500.0);
}

// Lengths rescale a bent curve there and back; through a series with a length of 0 (the curve set
// aside) and a merge, every undo and redo gives the curve's points back bit for bit.
TEST_F(FadeCommands, aBentCurveComesBackExactlyThroughASeries) {
    MInterpolator* bent = makeLinearFadeOutCurve(22050.0);
    curvetesting::addCurvePoints(bent, {{7000.0, 0.2}, {13001.3, 0.1}, {17777.7, 0.05}});
    left->getFadeOut()->setCurve(bent);
    std::vector<std::string> forms{form()};
    const std::pair<int64, double> steps[] = {{1000, 30000.0}, {3000, 0.0}, {5000, 11111.1}, {5300, 12345.6}};
    for (const auto& [time, value] : steps) {
        now() = time;
        ASSERT_TRUE(perform(new MFadeOutLengthCommand(left, trackNode, value)));
        if (time != 5300)
            forms.push_back(form());
        else
            forms.back() = form();
    }
    ASSERT_EQ(entries(), 3);
    for (int round = 0; round < 2; ++round) {
        for (size_t k = forms.size() - 1; k-- > 0;) {
            ASSERT_TRUE(history()->undo());
            EXPECT_TRUE(form() == forms[k]) << "undo to step " << k << ", round " << round;
        }
        for (size_t k = 1; k < forms.size(); ++k) {
            ASSERT_TRUE(history()->redo());
            EXPECT_TRUE(form() == forms[k]) << "redo to step " << k << ", round " << round;
        }
    }
}

TEST_F(FadeCommands, theRemoveCommandsNeverMerge) {
    auto* first = new MFadeInRemoveCommand(right);
    auto* newer = new MFadeInRemoveCommand(right);
    EXPECT_FALSE(first->merge(newer->getInterface()));
    auto* lengths = new MFadeInLengthCommand(right, trackNode, 1.0);
    auto* later = new MFadeInLengthCommand(right, trackNode, 2.0);
    auto* otherNode = new MFadeInLengthCommand(right, secondNode, 2.0);
    EXPECT_TRUE(lengths->merge(later->getInterface()));
    EXPECT_FALSE(lengths->merge(otherNode->getInterface()));
    EXPECT_FALSE(lengths->merge(first->getInterface()));
    EXPECT_FALSE(lengths->merge(lengths->getInterface())) << "never with itself";
    for (MCommand* c :
         {static_cast<MCommand*>(first), static_cast<MCommand*>(newer), static_cast<MCommand*>(lengths),
          static_cast<MCommand*>(later), static_cast<MCommand*>(otherNode)})
        c->release();
}

// A fade length on a crossfaded edge tells the node about both partners, on do and on undo.
TEST_F(FadeCommands, aCrossfadedEdgeMarksBothPartners) {
    auto* node = new FadeCountingNode;
    MAudioEvent* a = addEvent(node, 0.0, 2.0);
    MAudioEvent* b = addEvent(node, 1.5, 2.0);
    MAudioEvent::linkCrossfade(a, b);
    struct Case {
        const char* edit;
        MCommand* command;
        MAudioEvent* first;
        MAudioEvent* partner;
    } cases[] = {
        {"fade-out of the left", new MFadeOutLengthCommand(a, node, 9000.0), a, b},
        {"fade-in of the right", new MFadeInLengthCommand(b, node, 9000.0), b, a},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.edit);
        node->changed.clear();
        ASSERT_TRUE(MCommand::execute(c.command));
        EXPECT_EQ(node->changed, (std::vector<MEvent*>{c.first, c.partner}));
        node->changed.clear();
        ASSERT_TRUE(MCommand::unexecute(c.command));
        EXPECT_EQ(node->changed, (std::vector<MEvent*>{c.first, c.partner}));
        c.command->release();
    }
    EXPECT_DOUBLE_EQ(a->getFadeOutLength(), 0.0);
    node->release();
}

// Every change but a splice's changes what plays: the node hears of it as a content change, and a
// splice as a change of the event only.
TEST_F(FadeCommands, onlyASpliceIsNoContentChange) {
    auto* node = new FadeCountingNode;
    MAudioEvent* event = addEvent(node, 0.0, 2.0);
    event->setFadeInLength(100.0);
    event->setFadeOutLength(100.0);
    struct Case {
        const char* edit;
        MCommand* command;
        bool content;
    } cases[] = {
        {"fade-in length", new MFadeInLengthCommand(event, node, 50.0), true},
        {"fade-out curve", new MFadeOutCurveCommand(event, node, makeLinearFadeOutCurve(3.0)), true},
        {"fade-in splice", new MFadeInSpliceCommand(event, node, 0.2), false},
        {"fade-out splice", new MFadeOutSpliceCommand(event, node, 0.7), false},
        {"volume curve", new MVolumeCurveCommand(event, node, makeLinearFadeInCurve(3.0)), true},
        {"fade-out removed", new MFadeOutRemoveCommand(event), true},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.edit);
        node->changed.clear();
        node->contents.clear();
        ASSERT_TRUE(MCommand::execute(c.command));
        EXPECT_EQ(node->changed, std::vector<MEvent*>{event});
        EXPECT_EQ(node->contents, std::vector<bool>{c.content});
        c.command->release();
    }
    node->release();
}

// Without write access nothing changes and the run fails; the curve commands also fail without
// a node.
TEST_F(FadeCommands, noWriteAccessFailsAndChangesNothing) {
    auto* node = new FadeCountingNode;
    MAudioEvent* event = addEvent(node, 0.0, 2.0);
    event->setFadeInLength(100.0);
    node->closed = true;
    const std::string before = modelForm(node);
    MCommand* commands[] = {
        new MFadeInLengthCommand(event, node, 5.0),
        new MFadeInCurveCommand(event, node, makeLinearFadeInCurve(3.0)),
        new MFadeInSpliceCommand(event, node, 0.1),
        new MFadeInRemoveCommand(event),
        new MVolumeCurveCommand(event, node, makeLinearFadeInCurve(3.0)),
        new MFadeInCurveCommand(event, nullptr, makeLinearFadeInCurve(3.0)),
        new MVolumeCurveCommand(event, nullptr, makeLinearFadeInCurve(3.0)),
    };
    for (MCommand* command : commands) {
        SCOPED_TRACE(command->getClassName());
        EXPECT_FALSE(MCommand::execute(command));
        EXPECT_TRUE(modelForm(node) == before);
        command->release();
    }
    node->closed = false;
    node->release();
}

// A null curve takes the fade's curve away (its length then reads 0) and undo gives the very same
// curve object back; a curve on a missing fade makes the fade, and undo leaves the fade without
// curve.
TEST_F(FadeCommands, curvesComeAndGoAsObjects) {
    MInterpolator* original = right->getFadeIn()->getCurve();
    auto* remove = new MFadeInCurveCommand(right, trackNode, nullptr);
    ASSERT_TRUE(MCommand::execute(remove));
    EXPECT_EQ(right->getFadeIn()->getCurve(), nullptr);
    EXPECT_DOUBLE_EQ(right->getFadeInLength(), 0.0);
    EXPECT_EQ(remove->getCurve(), original);
    ASSERT_TRUE(MCommand::unexecute(remove));
    EXPECT_EQ(right->getFadeIn()->getCurve(), original);
    remove->release();

    ASSERT_EQ(third->getFadeOut(), nullptr);
    MInterpolator* given = makeLinearFadeOutCurve(300.0);
    auto* make = new MFadeOutCurveCommand(third, trackNode, given);
    ASSERT_TRUE(MCommand::execute(make));
    ASSERT_NE(third->getFadeOut(), nullptr);
    EXPECT_EQ(third->getFadeOut()->getCurve(), given);
    EXPECT_DOUBLE_EQ(third->getFadeOutLength(), 300.0);
    ASSERT_TRUE(MCommand::unexecute(make));
    ASSERT_NE(third->getFadeOut(), nullptr);
    EXPECT_EQ(third->getFadeOut()->getCurve(), nullptr);
    EXPECT_EQ(make->getCurve(), given);
    make->release();
}

// Removing gives the same fade object back on undo; a command destroyed while its fade is out
// frees it, and a copy keeps its own reference.
TEST_F(FadeCommands, aRemovedFadeIsHeldUntilUndoOrTheEnd) {
    MFadeOut* fade = left->getFadeOut();
    auto* remove = new MFadeOutRemoveCommand(left);
    EXPECT_EQ(remove->getNode(), trackNode);
    ASSERT_TRUE(MCommand::execute(remove));
    EXPECT_EQ(left->getFadeOut(), nullptr);
    EXPECT_EQ(remove->getRemovedFade(), fade);
    ASSERT_TRUE(MCommand::unexecute(remove));
    EXPECT_EQ(left->getFadeOut(), fade);
    EXPECT_EQ(remove->getRemovedFade(), nullptr);
    ASSERT_TRUE(MCommand::execute(remove));

    fade->addRef();
    auto* copy = static_cast<MFadeOutRemoveCommand*>(remove->clone());
    EXPECT_EQ(copy->getRemovedFade(), fade);
    remove->release();
    EXPECT_EQ(copy->getRemovedFade(), fade);
    // Ours, the copy's.
    EXPECT_EQ(fade->release(), 1u);
    copy->release();
}

// A copy shares its curve with a reference of its own: destroying it leaves the original's.
TEST_F(FadeCommands, aCopySharesItsCurve) {
    MInterpolator* curve = makeLinearFadeInCurve(10.0);
    auto* command = new MVolumeCurveCommand(third, trackNode, curve);
    auto* copy = static_cast<MVolumeCurveCommand*>(command->clone());
    EXPECT_EQ(copy->getCurve(), curve);
    EXPECT_EQ(copy->getState(), command->getState());
    EXPECT_EQ(copy->getFlags(), command->getFlags());
    copy->release();
    ASSERT_TRUE(MCommand::execute(command));
    EXPECT_EQ(third->getVolumeCurve(), curve);
    EXPECT_EQ(curve->countPoints(), 2);
    command->release();
}

TEST_F(FadeCommands, theClassesAreMadeByNameEmptyAndRefuseToRun) {
    for (const char8* name : {"MFadeInLengthCommand", "MFadeOutLengthCommand", "MFadeInCurveCommand",
                              "MFadeOutCurveCommand", "MFadeInSpliceCommand", "MFadeOutSpliceCommand",
                              "MFadeInRemoveCommand", "MFadeOutRemoveCommand", "MVolumeCurveCommand"}) {
        SCOPED_TRACE(name);
        const MetaClass* meta = ClassFactory::instance()->findByName(name);
        ASSERT_NE(meta, nullptr);
        EXPECT_EQ(meta->getVersion(), 0);
        EXPECT_EQ(meta->getParent(), &MCommand::metaClass);
        MCommand* command = castToMCommand(meta->createInstance(), name);
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->getState(), kActionNew);
        EXPECT_FALSE(MCommand::execute(command));
        CmLinkedList nodes;
        CmLinkedList objects;
        command->getObjects(&nodes, &objects);
        EXPECT_EQ(nodes.count(), 0);
        command->release();
    }
}

} // namespace
