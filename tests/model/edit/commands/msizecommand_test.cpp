// Size commands: the exchange with its void, failing and reporting paths, the edge moves computed
// through a context in the same and in another time domain, the type test of the family, merging,
// and undo and redo through a project's history back to exactly the stored model.
#include "sequencer/model/edit/commands/msizecommand.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/ui/commands/gactionnode.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "tests/model/edit/commands/mstoredforms.h"
#include "tests/support/bytes.h"
#include "tests/support/nodeuserevent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Tolerance for values computed through a context. Values after an undo are compared exactly
// instead, because undo puts back the stored number and computes nothing.
constexpr double kSizeEps = 1e-9;

// Time as the action processor sees it while the fixture's clock is installed. It sits at
// namespace level because the clock is handed over as a plain function pointer, which can carry no
// state; the fixture sets it back to 0 for each test.
int64 sizeFakeNow = 0;
int64 sizeFakeClock() {
    return sizeFakeNow;
}

// An event with its own times, extra length and snap offset; it journals the setters it is
// called with, so tests see order and arguments.
class SizedEvent : public NodeUserEvent {
public:
    FOBJECT_TYPE(SizedEvent, NodeUserEvent)

    SizedEvent(double start, double length, double offset, double extra = 0.0)
        : start(start), length(length), offset(offset), extra(extra) {}

    // The copy takes the four values but starts with an empty journal.
    CmObject* clone() const override { return new SizedEvent(start, length, offset, extra); }
    // Setters journal first and then store. A test that assigns the field directly leaves no
    // journal entry, which is how tests arrange a starting state. std::to_string writes six
    // decimals, so 25 is journaled as "start 25.000000".
    void setStart(double value) override {
        journal.push_back("start " + std::to_string(value));
        start = value;
    }
    double getStart() const override { return start; }
    void setLength(double value) override {
        journal.push_back("length " + std::to_string(value));
        length = value;
    }
    double getLength() const override { return length; }
    void setOffset(double value) override {
        journal.push_back("offset " + std::to_string(value));
        offset = value;
    }
    double getOffset() const override { return offset; }
    double getExtraLength() const override { return extra; }
    void setExtraLength(double value) override {
        journal.push_back("extra " + std::to_string(value));
        extra = value;
    }
    // The shift is journaled and not kept, so it shows up in the journal but not in the getters
    // here or in the "Extra" attribute.
    void setSnapOffset(double value) override { journal.push_back("snap " + std::to_string(value)); }
    int32 getStackingKind() const override { return kStackByPriority; }
    // Adds the extra length to what the base event stores, so that comparing stored forms also
    // catches a change of that component. Without this line an undo that lost the extra length
    // could pass unnoticed.
    bool storeAttributes(FAttributes& tree) override {
        const bool done = MEvent::storeAttributes(tree);
        tree.setFloat("Extra", extra);
        return done;
    }

    double start, length, offset, extra;
    std::vector<std::string> journal;
};

// A list node that counts its change reports.
class SizeCountingNode : public MListNode {
public:
    SizeCountingNode() : MListNode(u"Node") {}
    // Counts the report and then passes it on, so the node still reacts as a plain list node does.
    void eventChanged(MEvent* event, bool contentChanged) override {
        ++changes;
        MListNode::eventChanged(event, contentChanged);
    }
    int changes = 0;
};

// A node that hands out no write accessor, as the base data node does.
class SizeClosedNode : public MListNode {
public:
    SizeClosedNode() : MListNode(u"Closed") {}
    // Refuses write mode alone; other modes get the list node's accessor, so a command can fail
    // here only for want of write access.
    MAccessor* newAccessor(int32 mode) override {
        return mode == kWrite ? nullptr : MListNode::newAccessor(mode);
    }
};

// A seconds node holding three events (at 0, 10 and 20 s; the node takes over their references)
// and a context bound to it.
class SizeCommands : public ::testing::Test {
public:
    // The event at 10 s goes in last, after those at 0 and 20 s, yet tests expect the order 0, 10,
    // 20, so the node places it by its start. The journal and the change counter are cleared
    // afterwards so that tests see just what their commands do.
    SizeCommands() {
        for (double s : {0.0, 20.0}) {
            auto* other = new SizedEvent(s, 1.0, 0.0);
            EXPECT_TRUE(node->addEvent(other));
        }
        EXPECT_TRUE(node->addEvent(event));
        event->journal.clear();
        node->changes = 0;
        GActionProcessor::setClock(&sizeFakeClock);
        sizeFakeNow = 0;
    }
    // The clock is taken out first so that no later test runs on the fake time. The context goes
    // before the node it is bound to.
    ~SizeCommands() override {
        GActionProcessor::setClock(nullptr);
        context->release();
        node->release();
    }

    // Members are initialised in the order they are declared, so the node must stand before the
    // context that receives it. The event is not released by the fixture, since the node took over
    // its reference.
    SizeCountingNode* node = new SizeCountingNode;
    SizedEvent* event = new SizedEvent(10.0, 4.0, 1.0);
    MContext* context = new MContext(nullptr, node);
    SizeClosedNode closed;
};

// Executing swaps values between command and event: the event goes from 2.0 to 3.5 and the command
// then holds 2.0. Undo is the same swap again, which is why the command holds 3.5 afterwards and
// why each direction gives one change report.
TEST_F(SizeCommands, anOffsetExchangeAppliesUndoesAndReportsOncePerExchange) {
    // Assigned directly, so the journal stays empty until the command runs.
    event->offset = 2.0;
    MOffsetCommand command(event, node, 3.5);
    ASSERT_TRUE(MCommand::execute(&command));
    EXPECT_EQ(event->offset, 3.5);
    EXPECT_EQ(command.getOffsetValue(), 2.0);
    EXPECT_EQ(node->changes, 1);
    ASSERT_TRUE(MCommand::unexecute(&command));
    EXPECT_EQ(event->offset, 2.0);
    EXPECT_EQ(command.getOffsetValue(), 3.5);
    EXPECT_EQ(node->changes, 2);
    // Only the offset was set: the extent stays as it was.
    EXPECT_EQ(event->journal, (std::vector<std::string>{"offset 3.500000", "offset 2.000000"}));
    EXPECT_EQ(event->start, 10.0);
    EXPECT_EQ(event->length, 4.0);
}

// Void and failed both leave the event alone but answer differently: a void command returns true
// with kActionVoid, a failed one returns false with kActionFailed.
TEST_F(SizeCommands, nothingToChangeIsVoidAndFailuresChangeNothing) {
    struct Case {
        const char* behaviour;
        std::function<MSizeCommand*(SizeCommands&)> make;
        bool result;
        int32 state;
    };
    // Each case isolates one cause. The empty mask comes with the values 3, 3, 3, which all differ
    // from the event's 10, 4, 1, so the mask alone makes it void; the closed node gets the valid
    // length 6, so the missing accessor alone makes it fail.
    const std::vector<Case> cases = {
        {"stored values equal to the event's are void",
         [](SizeCommands& f) { return new MSizeCommand(f.event, f.node, 10.0, 4.0, 1.0); }, true,
         kActionVoid},
        {"an empty mask selects nothing and is void",
         [](SizeCommands& f) {
             auto* c = new MSizeCommand(f.event, f.node, 3.0, 3.0, 3.0);
             c->setMask(0);
             return c;
         },
         true, kActionVoid},
        {"a negative length fails", [](SizeCommands& f) { return new MLengthCommand(f.event, f.node, -0.5); },
         false, kActionFailed},
        {"a node without a write accessor fails",
         [](SizeCommands& f) { return new MLengthCommand(f.event, &f.closed, 6.0); }, false, kActionFailed},
        {"an empty instance refuses to run", [](SizeCommands&) { return new MSizeCommand; }, false,
         kActionFailed},
        {"a length that is not a number fails",
         [](SizeCommands& f) { return new MLengthCommand(f.event, f.node, std::nan("")); }, false,
         kActionFailed},
        {"an infinite start fails",
         [](SizeCommands& f) { return new MSizeCommand(f.event, f.node, HUGE_VAL, 4.0, 1.0); }, false,
         kActionFailed},
        {"an offset that is not a number fails",
         [](SizeCommands& f) { return new MOffsetCommand(f.event, f.node, std::nan("")); }, false,
         kActionFailed},
        {"an infinite extra length fails",
         [](SizeCommands& f) { return new MSizeCommand(f.event, f.node, 10.0, 4.0, 1.0, HUGE_VAL); }, false,
         kActionFailed},
    };
    // All cases share the fixture's event and need no reset between them, because none may change
    // it. The stored form, update flags, change count and journal are checked separately: a setter
    // called with an equal value would leave the form as it was but show in the journal.
    for (const Case& c : cases) {
        MSizeCommand* command = c.make(*this);
        const std::string before = storedForm(event);
        const uint32 flags = node->getUpdateFlags();
        EXPECT_EQ(command->getInterface()->perform(MCommand::kExecute), c.result) << c.behaviour;
        EXPECT_EQ(command->getState(), c.state) << c.behaviour;
        EXPECT_EQ(storedForm(event), before) << c.behaviour;
        EXPECT_EQ(node->getUpdateFlags(), flags) << c.behaviour;
        EXPECT_EQ(node->changes, 0) << c.behaviour;
        EXPECT_TRUE(event->journal.empty()) << c.behaviour;
        command->release();
    }
    // A length of zero is a length.
    MLengthCommand zero(event, node, 0.0);
    EXPECT_TRUE(MCommand::execute(&zero));
    EXPECT_EQ(event->length, 0.0);
}

// Each command works out its values when it is built, and the mask says which of them are
// exchanged. Components outside the mask must stay at the event's own values.
TEST_F(SizeCommands, edgeMovesComputeTheirValuesInTheContextsDomain) {
    struct Case {
        const char* name;
        std::function<MSizeCommand*(SizeCommands&)> make;
        uint16 mask;
        double start, length, offset;
    };
    using S = MSizeCommand;
    // The event runs from 10 to 14 with offset 1. Sizing the start to 12 keeps the end: length 14
    // - 12 = 2, offset 1 + 2 = 3; moving the start gives the same length but leaves the offset at
    // 1. Sizing the end to 16 gives length 6, or 16 - 11 = 5 from the reference start 11, while
    // the event's start stays 10. Moving the end shifts the offset by the change in length: 1 + (4
    // - 6) = -1.
    const std::vector<Case> cases = {
        {"size start keeps end and content",
         [](SizeCommands& f) { return new MSizeStartCommand(f.event, f.context, 12); },
         S::SizeStart | S::SizeLength | S::SizeOffset, 12, 2, 3},
        {"move start lets the content follow",
         [](SizeCommands& f) { return new MMoveStartCommand(f.event, f.context, 12); },
         S::SizeStart | S::SizeLength, 12, 2, 1},
        {"size end changes the length",
         [](SizeCommands& f) { return new MSizeEndCommand(f.event, f.context, 16); }, S::SizeLength, 10, 6,
         1},
        {"size end from a reference start",
         [](SizeCommands& f) { return new MSizeEndCommand(f.event, f.context, 16, 11.0); }, S::SizeLength, 10,
         5, 1},
        {"move end anchors the content at the end",
         [](SizeCommands& f) { return new MMoveEndCommand(f.event, f.context, 16); },
         S::SizeLength | S::SizeOffset, 10, 6, -1},
    };
    for (const Case& c : cases) {
        MSizeCommand* command = c.make(*this);
        EXPECT_EQ(command->getMask(), c.mask) << c.name;
        EXPECT_EQ(command->getNode(), node) << c.name;
        // An edge move carries -1 as its extra length. That value is not written to the event: in
        // the macro test below an extra length of 0.25 survives a move of the end.
        EXPECT_EQ(command->getExtraLengthValue(), -1.0) << c.name;
        ASSERT_TRUE(MCommand::execute(command)) << c.name;
        EXPECT_NEAR(event->start, c.start, kSizeEps) << c.name;
        EXPECT_NEAR(event->length, c.length, kSizeEps) << c.name;
        EXPECT_NEAR(event->offset, c.offset, kSizeEps) << c.name;
        // Undoing also restores 10, 4, 1 for the next case, whose command reads the event when it
        // is made.
        ASSERT_TRUE(MCommand::unexecute(command)) << c.name;
        EXPECT_EQ(event->start, 10.0) << c.name;
        EXPECT_EQ(event->length, 4.0) << c.name;
        EXPECT_EQ(event->offset, 1.0) << c.name;
        command->release();
    }
}

// Starts and edge positions are in the node's seconds, lengths and offsets in the samples of the
// event's content, so each result mixes two units.
TEST_F(SizeCommands, edgeMovesMeasureAnEventOfAnotherDomainInItsOwnUnits) {
    // The event shows samples at 48 kHz: 4 s long with 1 s of content before its start.
    auto* content = new MListNode(u"Samples");
    content->setTimeDomain(TTimeDomain(TTimeDomain::kSamples, 48000.0));
    // The event keeps its own reference on the content, so the test's can go at once and the
    // pointer stays usable until the event's data node is cleared at the end.
    event->setDataNode(content);
    content->release();
    event->length = 4 * 48000.0;
    event->offset = 48000.0;
    // The domain of an event's lengths is answered by the edit handler of the context's object.
    auto* host = new SizedEvent(0.0, 100.0, 0.0);
    // The cases read the fixture's context, so the member itself is swapped. The original is kept
    // here and put back at the end for the destructor to release.
    MContext* seconds = context;
    context = new MContext(host, node);
    // Makes sure the context really answers in samples; with seconds on both sides the cases below
    // would not test a conversion.
    ASSERT_TRUE(context->getEventTimeDomain(event).isSameAs(content->getTimeDomain()));
    struct Case {
        const char* name;
        std::function<MSizeCommand*(SizeCommands&)> make;
        double start, length, offset;
    };
    // At 48000 samples a second the event has length 192000 and offset 48000. Sizing the start to
    // 12 leaves 2 s, so length 96000, and adds 2 s to the offset: 48000 + 96000 = 144000. Moving
    // the end to 16 gives length 288000 and offset 48000 + (192000 - 288000) = -48000.
    const std::vector<Case> cases = {
        {"size start", [](SizeCommands& f) { return new MSizeStartCommand(f.event, f.context, 12); }, 12,
         2 * 48000.0, 3 * 48000.0},
        {"size end", [](SizeCommands& f) { return new MSizeEndCommand(f.event, f.context, 16); }, 10,
         6 * 48000.0, 48000.0},
        {"size end from a reference start",
         [](SizeCommands& f) { return new MSizeEndCommand(f.event, f.context, 16, 11.0); }, 10, 5 * 48000.0,
         48000.0},
        {"move end", [](SizeCommands& f) { return new MMoveEndCommand(f.event, f.context, 16); }, 10,
         6 * 48000.0, -48000.0},
    };
    // The values are read without executing, so the event stays the same for every case.
    // Components outside a command's mask still hold the event's values, such as start 10 for a
    // size end.
    for (const Case& c : cases) {
        MSizeCommand* command = c.make(*this);
        EXPECT_NEAR(command->getStartValue(), c.start, 1e-6) << c.name;
        EXPECT_NEAR(command->getLengthValue(), c.length, 1e-6) << c.name;
        EXPECT_NEAR(command->getOffsetValue(), c.offset, 1e-6) << c.name;
        command->release();
    }
    // The temporary context goes before the host it refers to.
    context->release();
    context = seconds;
    host->release();
    event->setDataNode(nullptr);
}

// Passing the event at 20 means the node has to reorder its list on execute, undo and redo, or its
// order would no longer match the starts.
TEST_F(SizeCommands, aStartChangeKeepsTheNodesOrderAndOnlyAnUndoReportsTheShift) {
    // The start moves from 10 to 25 behind the event at 20, then back.
    MSizeCommand command(event, node, 25.0, 4.0, 1.0, -1.0, true);
    // Leaves length and offset out of the exchange, so no setter for them appears in the journal.
    command.setMask(MSizeCommand::SizeStart);
    ASSERT_TRUE(command.getInterface()->perform(MCommand::kExecute));
    EXPECT_EQ(startsOf(node), (std::vector<double>{0, 20, 25}));
    ASSERT_TRUE(command.getInterface()->perform(MCommand::kUndo));
    EXPECT_EQ(startsOf(node), (std::vector<double>{0, 10, 20}));
    ASSERT_TRUE(command.getInterface()->perform(MCommand::kRedo));
    // The snap entry is 25 - 10 = 15, the distance the undo moved the start back, and it follows
    // the start setter. Execute and redo journal the start alone.
    EXPECT_EQ(event->journal, (std::vector<std::string>{"start 25.000000", "start 10.000000",
                                                        "snap 15.000000", "start 25.000000"}));
}

// A start change may move the event within its list, so the command must first know that the node
// holds it. Here the new start is still applied, but the event stays without a list. It ran from 5
// to 6, so the move to 6 also leaves it with length zero, which is allowed.
TEST_F(SizeCommands, anEventTheNodeDoesNotHoldIsNeverInsertedIntoIt) {
    auto* loose = new SizedEvent(5.0, 1.0, 0.0);
    MSizeStartCommand command(loose, context, 6.0);
    ASSERT_TRUE(MCommand::execute(&command));
    EXPECT_EQ(loose->start, 6.0);
    EXPECT_EQ(loose->getList(), nullptr);
    EXPECT_EQ(startsOf(node), (std::vector<double>{0, 10, 20}));
    loose->release();
}

// Two answers about the family differ on purpose of the test: the registered parent of
// MMoveEndCommand is MSizeEndCommand, yet castToMSizeCommand gives null for it. Code that picks
// out size commands by that cast therefore passes over moves of the end.
TEST_F(SizeCommands, theFamilyNamesItsClassesAndMovesOfTheEndAreNoSizeCommands) {
    struct Case {
        const char* name;
        bool sizeCommand;
        const char* parent;
    };
    const std::vector<Case> cases = {
        {"MSizeCommand", true, "MCommand"},
        {"MLengthCommand", true, "MSizeCommand"},
        {"MOffsetCommand", true, "MSizeCommand"},
        {"MSizeStartCommand", true, "MSizeCommand"},
        {"MSizeEndCommand", true, "MSizeCommand"},
        {"MMoveStartCommand", true, "MSizeStartCommand"},
        {"MMoveEndCommand", false, "MSizeEndCommand"},
    };
    for (const Case& c : cases) {
        const MetaClass* meta = ClassFactory::instance()->findByName(c.name);
        ASSERT_NE(meta, nullptr) << c.name;
        ASSERT_NE(meta->getParent(), nullptr) << c.name;
        EXPECT_STREQ(meta->getParent()->getClassName(), c.parent) << c.name;
        // Instances made by the factory are empty: they carry no event or node and serve for type
        // questions and cloning here. The test owns the reference and gives it back below.
        FUnknown* made = meta->createInstance();
        ASSERT_NE(made, nullptr) << c.name;
        MCommand* command = castToMCommand(made);
        ASSERT_NE(command, nullptr) << c.name;
        EXPECT_STREQ(command->getClassName(), c.name);
        EXPECT_EQ(castToMSizeCommand(made) != nullptr, c.sizeCommand) << c.name;
        EXPECT_TRUE(command->isTypeOf("FObject")) << c.name;
        // A subclass that did not override cloning would come back under its parent's name, which
        // the next check would catch.
        auto* copy = static_cast<MCommand*>(command->clone());
        EXPECT_STREQ(copy->getClassName(), c.name);
        copy->release();
        made->release();
    }
    // The same holds for a command built with an event and a context: both type tests deny the
    // size family, while MCommand is still confirmed.
    MMoveEndCommand moveEnd(event, context, 16);
    EXPECT_FALSE(moveEnd.isTypeOf("MSizeEndCommand"));
    EXPECT_FALSE(moveEnd.hasCommand("MSizeCommand"));
    EXPECT_TRUE(moveEnd.hasCommand("MCommand"));
}

// The comparison goes by event, node and mask, not by class: a size end to 17 merges with a length
// command because both exchange the length alone.
TEST_F(SizeCommands, aNewerCommandMergesOnlyWithTheSameEventNodeAndMask) {
    auto* other = new SizedEvent(30.0, 1.0, 0.0);
    MLengthCommand older(event, node, 5.0);
    struct Case {
        const char* behaviour;
        std::unique_ptr<MSizeCommand, void (*)(MSizeCommand*)> newer;
        bool merges;
    };
    // Commands are reference counted, so the pointer's deleter releases instead of deleting.
    auto own = [](MSizeCommand* c) {
        return std::unique_ptr<MSizeCommand, void (*)(MSizeCommand*)>(c,
                                                                      [](MSizeCommand* p) { p->release(); });
    };
    // Filled by push_back because the cases hold unique pointers, which cannot be copied out of an
    // initializer list.
    std::vector<Case> cases;
    cases.push_back({"a second length", own(new MLengthCommand(event, node, 6.0)), true});
    cases.push_back(
        {"a size end changes the length too", own(new MSizeEndCommand(event, context, 17)), true});
    cases.push_back({"an offset has another mask", own(new MOffsetCommand(event, node, 2.0)), false});
    cases.push_back({"a move end is no size command", own(new MMoveEndCommand(event, context, 16)), false});
    cases.push_back({"another event", own(new MLengthCommand(other, node, 6.0)), false});
    cases.push_back({"another node", own(new MLengthCommand(event, &closed, 6.0)), false});
    for (const Case& c : cases) {
        EXPECT_EQ(older.getInterface()->merge(c.newer->getInterface()), c.merges) << c.behaviour;
        // Merging takes no value over from the newer command. Once executed, the older one holds
        // the value from before its edit, and that is what the undo of the joined entry needs.
        EXPECT_EQ(older.getLengthValue(), 5.0) << c.behaviour;
    }
    other->release();
}

// Two length edits 799 ms apart become one history entry; one undo restores the stored form from
// before the first, one redo the form after the second. 800 ms apart they stay two entries.
TEST_F(SizeCommands, sizeEditsInsideTheMergeWindowUndoAndRedoAsOneEntry) {
    struct Case {
        int64 gap;
        int32 entries;
    };
    // The pair marks the edge of the window: 799 is still inside, 800 is already outside.
    for (const Case& c : {Case{799, 1}, Case{800, 2}}) {
        auto* root = new MRoot;
        GActionProcessor* history = root->getActionProcessor();
        // The previous round ends with a redo at length 6, so the start value is set again.
        event->length = 4.0;
        const std::string before = storedForm(event);
        // The clock moves after each edit, so the second is performed exactly one gap after the
        // first. When they merge, the first command holds 4 and the event 6; undo swaps them, and
        // redo swaps them back to 6 without passing through 5.
        for (double length : {5.0, 6.0}) {
            auto* command = new MLengthCommand(event, node, length);
            EXPECT_TRUE(MCommand::perform(command, u"Size", root));
            // The history keeps its own reference, so undo and redo below still reach the command.
            command->release();
            sizeFakeNow += c.gap;
        }
        const std::string after = storedForm(event);
        int32 entries = 0;
        // Counts from the current node up through the parents; the history's root stands for the
        // state before any edit and is not an entry.
        for (GActionNode* e = history->getCurrent(); e && e != history->getRoot(); e = e->getParent())
            ++entries;
        EXPECT_EQ(entries, c.entries) << "gap " << c.gap;
        for (int32 k = 0; k < c.entries; k++) ASSERT_TRUE(history->undo());
        EXPECT_EQ(storedForm(event), before) << "gap " << c.gap;
        // With every entry undone the history is back where it began and counts as unmodified.
        EXPECT_FALSE(history->isModified());
        for (int32 k = 0; k < c.entries; k++) ASSERT_TRUE(history->redo());
        EXPECT_EQ(storedForm(event), after) << "gap " << c.gap;
        EXPECT_EQ(event->length, 6.0);
        sizeFakeNow += 10000;
        root->release();
    }
}

// The move of the end is built before the macro runs, so it computes from 10, 4, 1: length 20 - 10
// = 10 and offset 1 + (4 - 10) = -5. The offset thus passes through 0.5 and 0.75 to -5. Undoing
// last to first returns it to 1, whereas first to last would end at 0.75.
TEST_F(SizeCommands, aMacroOfEveryComponentUndoesAndRedoesToTheStoredForms) {
    const std::string before = storedForm(event);
    MMacroCommand macro;
    macro.add(new MSizeCommand(event, node, 12.0, 3.0, 0.5, 0.25));
    macro.add(new MOffsetCommand(event, node, 0.75));
    macro.add(new MMoveEndCommand(event, context, 20.0));
    ASSERT_TRUE(MCommand::execute(&macro));
    const std::string after = storedForm(event);
    EXPECT_EQ(event->extra, 0.25);
    // The second round shows that a redo leaves the commands holding the values the next undo
    // needs.
    for (int round = 0; round < 2; round++) {
        ASSERT_TRUE(MCommand::unexecute(&macro));
        EXPECT_EQ(storedForm(event), before) << round;
        EXPECT_EQ(startsOf(node), (std::vector<double>{0, 10, 20}));
        ASSERT_TRUE(macro.getInterface()->perform(MCommand::kRedo));
        EXPECT_EQ(storedForm(event), after) << round;
    }
}

} // namespace
