// The command target outside components create by class id: every operation through
// `ICommandTarget`, each with bad arguments answering kInvalidArgument and submitting nothing;
// outside commands in `ZidCommand`s; the edit options.
#include "sequencer/model/edit/target/mzidcommandtarget.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/context/meditcontext.h"
#include "sequencer/model/edit/events/meventhandler.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtracklist.h"
#include "sequencer/model/project/mtransfermatrix.h"
#include "sequencer/model/project/mtransfertrack.h"
#include "sequencer/ui/commands/gactionnode.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/window/core/uhostlist.h"
#include "tests/model/edit/commands/mstoredforms.h"
#include "tests/model/edit/meventtesting.h"
#include "tests/support/model/handledtesttrack.h"
#include "tests/support/model/historysteps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Takes every event into its tracks.
class TargetTestHandler : public MEventHandler {
public:
    // A null object is refused before its type is asked, and the context plays no part in the
    // answer. The handler therefore turns no event away, and the refusals the tests expect have to
    // come from the command target itself.
    bool handlesObject(FObject* object, MContext*) override { return object && object->isTypeOf("MEvent"); }
};

// One handler serves the tracks of all projects in these tests. It is a function-local static, so
// it is made on first use and outlives each project, and the tracks can hold its plain address.
TargetTestHandler& targetTestHandler() {
    static TargetTestHandler handler;
    return handler;
}

// An outside command that notes its calls and answers a fixed execute result; it names an event
// and an object that is none.
class TargetOutsideCommand : public CmObject, public IOutsideCommand {
public:
    FOBJECT_TYPE(TargetOutsideCommand, CmObject)
    explicit TargetOutsideCommand(tresult answer, MEvent* named = nullptr) : answer(answer), named(named) {}
    // A copy is not needed even when the ZidCommand around this object is cloned: the clone takes
    // one more reference to the same outside command, as the count of 3 in
    // outsideCommandsRunThroughZidCommands shows.
    CmObject* clone() const override { return nullptr; }
    // Answers the outside interface itself and leaves other ids to CmObject. The cast is needed
    // because the object has two bases and the pointer stored in obj must be that of the
    // IOutsideCommand part. The reference added here belongs to the caller.
    tresult queryInterface(const TUID& id, void** obj) override {
        if (id == IOutsideCommand::iid) {
            addRef();
            *obj = static_cast<IOutsideCommand*>(this);
            return kResultOk;
        }
        return CmObject::queryInterface(id, obj);
    }
    // Both bases lead to the single count in CmObject, so a reference taken through
    // IOutsideCommand shows in the getRefCount the tests read, and the last release through either
    // side ends the object.
    uint32 addRef() override { return CmObject::addRef(); }
    uint32 release() override { return CmObject::release(); }
    // The fixed answer decides what follows a commit: kResultOk lets the command into the history,
    // kResultFailed keeps it out. The call is logged in both cases, so a failed run still leaves
    // an 'e'.
    tresult execute() override {
        log += 'e';
        return answer;
    }
    tresult undo() override {
        log += 'u';
        return kResultOk;
    }
    tresult redo() override {
        log += 'r';
        return kResultOk;
    }
    // Fills the caller's list with the named event, if there is one, and then with a CmArray,
    // which is no event. A ZidCommand passing these on must drop the second, so the test counts
    // one object where two were named.
    tresult getObjects(FUnknown* objectList) override {
        IHostList* list = nullptr;
        // A successful query hands over a counted list, which is released below. When it fails,
        // nothing has been made yet and there is nothing to give back.
        if (objectList->queryInterface(IHostList::iid, reinterpret_cast<void**>(&list)) != kResultOk)
            return kResultFailed;
        if (named) list->add(static_cast<FObject*>(named));
        auto* other = new CmArray(0, -1);
        list->add(static_cast<FObject*>(other));
        // Gives up the reference from new. From here the array lives as long as the list holds it.
        other->release();
        list->release();
        return kResultOk;
    }
    // Gives the pointer through which the object is submitted, the same one queryInterface answers
    // for IOutsideCommand::iid. It adds no reference.
    IOutsideCommand* outside() { return this; }

    tresult answer;
    // Borrowed, with no reference taken: the event has to outlive any call of getObjects. Null
    // means the command names no event.
    MEvent* named;
    // One letter per call, in the order of the calls: 'e' for execute, 'u' for undo, 'r' for redo.
    // "eur" thus reads as run once, undone once and redone once.
    std::string log;
};

// A project of two tracks in a track list, with a root context and one context per track, and
// an event on the first track at 1 s.
struct TargetProject {
    // Builds from the root down: the list is in the root before tracks are added, and the contexts
    // come after the tracks they are made for. The fixture keeps its own reference to the list,
    // which the destructor gives back.
    TargetProject() {
        root = new MRoot;
        root->setLength(600.0);
        trackList = new MTrackList(u"Tracks");
        root->setDataNode(trackList);
        for (int i = 0; i < 2; i++) {
            auto* node = new MListNode(u"Track");
            auto* track = new HandledTestTrack(node, &targetTestHandler());
            // The track holds its node from here on, so the reference from new is dropped. The
            // track itself is not released after addEvent, here or in the destructor: its life is
            // left to the list, as that of the event below is left to its node.
            node->release();
            trackList->addEvent(track);
            tracks.push_back(track);
        }
        rootContext = new MEditContext(root);
        for (MTrackEvent* track : tracks) trackContexts.push_back(new MEditContext(rootContext, track));
        // Starts at 1 s and lasts 1 s, so it spans 1 to 2. The ranges in the tests are chosen
        // around this: 0.5 to 3.5 covers it whole, while an end at 1.5 cuts through it.
        event = new LiveEvent(1.0, 1.0);
        trackNode(0)->addEvent(event);
    }
    TargetProject(const TargetProject&) = delete;
    TargetProject& operator=(const TargetProject&) = delete;
    // The track contexts go before the root context they were made from, and all contexts before
    // the root. The fixture's reference to the list is dropped last, which keeps the tree standing
    // while the root is destroyed.
    ~TargetProject() {
        for (MEditContext* context : trackContexts) context->release();
        rootContext->release();
        // The root goes while its tree is whole: its history and the edit in progress point
        // into it.
        root->release();
        trackList->release();
    }

    // The cast holds because the constructor gives each track an MListNode. The index is that of
    // the tracks vector, 0 or 1, and is not checked.
    MListNode* trackNode(int i) const { return static_cast<MListNode*>(tracks[size_t(i)]->getDataNode()); }
    // This and the next two give uncounted pointers in the form the target's interface takes. They
    // are good as long as the project lives, and callers do not release them.
    FUnknown* rootUnknown() const { return static_cast<FObject*>(root); }
    FUnknown* context(int i) const { return static_cast<FObject*>(trackContexts[size_t(i)]); }
    FUnknown* listContext() const { return static_cast<FObject*>(rootContext); }
    // Text of the whole project for comparing before and after: the stored list, then the content
    // of the two original tracks' nodes. The tracks come from the vector and not from the list, so
    // a track that a test has removed or moved is still written, in its old place. That works
    // while something, such as the undo step, keeps a removed track alive.
    std::string form() const {
        std::string all = storedForm(trackList);
        for (int i = 0; i < 2; i++) all += "#" + modelForm(trackNode(i));
        return all;
    }
    GActionProcessor* history() const { return root->getActionProcessor(); }
    int32 entries() const { return historySteps(history()); }

    MRoot* root;
    MTrackList* trackList;
    std::vector<MTrackEvent*> tracks;
    MEditContext* rootContext;
    std::vector<MEditContext*> trackContexts;
    LiveEvent* event;
};

// A target made by class id, as an outside component makes it.
struct TargetHandle {
    // The object made is asked for the command target interface and then released, so the one
    // reference left is the one in target. A failure is reported with EXPECT because gtest's
    // ASSERT macros return from the function and cannot be used in a constructor; both pointers
    // then stay null.
    explicit TargetHandle(const TUID& classId = ICommandTarget::kClassId) {
        FUnknown* made = ClassFactory::instance()->createInstance(classId);
        EXPECT_NE(made, nullptr);
        if (made && made->queryInterface(ICommandTarget::iid, reinterpret_cast<void**>(&target)) == kResultOk)
            object = static_cast<MZidCommandTarget*>(castToCmObject(target));
        if (made) made->release();
    }
    TargetHandle(const TargetHandle&) = delete;
    TargetHandle& operator=(const TargetHandle&) = delete;
    ~TargetHandle() {
        if (target) target->release();
    }
    // Calls written with an arrow go through the public interface, as an outside component's
    // would. Calls through the object member reach the implementation, to look at its macro and
    // mode.
    ICommandTarget* operator->() const { return target; }
    // Asks for the pending macro without having one made. A handle whose creation failed answers
    // false, so a missing target cannot pass for one that submitted nothing.
    bool submittedNothing() const { return object && object->getMacro(false) == nullptr; }

    ICommandTarget* target = nullptr;
    // The same object as target, seen as its implementation class. It carries no reference of its
    // own and ends with target.
    MZidCommandTarget* object = nullptr;
};

// What the fake transfer operations saw.
struct TargetTransferProbe {
    MTransferMatrix* matrix = nullptr;
    uint32 flags = 0;
    // Starts at a value that none of the tests pastes at, so a probe that was not called differs
    // from one that was.
    double position = -1.0;
};
TargetTransferProbe targetTransferProbe;

// Gives a new, empty matrix whatever the root and the range. Its first reference passes to the
// caller, and the test releases the result it gets from copyRange.
MTransferMatrix* targetCopyRange(MRoot*, double, double) {
    return new MTransferMatrix;
}

// Notes the arguments and claims success without adding a command to the macro. The matrix is kept
// as a bare pointer, good for comparing with the one the test still holds.
bool targetImportMatrix(MRoot*, MTransferMatrix* matrix, double position, uint32 flags, MMacroCommand*) {
    targetTransferProbe.matrix = matrix;
    targetTransferProbe.flags = flags;
    targetTransferProbe.position = position;
    return true;
}

} // namespace

// Either class id gives a command target in mode 0 without macro, under both interface ids; the
// third gives the edit options.
TEST(CommandTargetInterface, theClassIdsMakeATargetInModeZeroAndTheOptions) {
    for (const TUID& id : {ICommandTarget::kClassId, ICommandTarget::kSecondClassId}) {
        TargetHandle handle(id);
        ASSERT_NE(handle.object, nullptr);
        EXPECT_EQ(handle.object->getMode(), MCommandTarget::kCollect);
        EXPECT_TRUE(handle.submittedNothing());
        // The second interface id has to lead to the very same pointer, not to another view of the
        // object. The query adds a reference, hence the release.
        ICommandTarget* second = nullptr;
        ASSERT_EQ(
            handle.target->queryInterface(ICommandTarget::kSecondIid, reinterpret_cast<void**>(&second)),
            kResultOk);
        EXPECT_EQ(second, handle.target);
        second->release();
    }
    FUnknown* made = ClassFactory::instance()->createInstance(IEditOptions::kClassId);
    ASSERT_NE(made, nullptr);
    IEditOptions* options = nullptr;
    ASSERT_EQ(made->queryInterface(IEditOptions::iid, reinterpret_cast<void**>(&options)), kResultOk);
    made->release();
    FTaggedValue value;
    struct Row {
        const char8* name;
        tresult result;
    };
    // The name must match exactly: a difference in case is refused like an unknown name, and a
    // null name is refused as well.
    for (const Row& row :
         {Row{"automation-follows-events", kResultOk}, Row{"Automation-Follows-Events", kInvalidArgument},
          Row{"other", kInvalidArgument}, Row{nullptr, kInvalidArgument}}) {
        SCOPED_TRACE(row.name ? row.name : "null");
        EXPECT_EQ(options->getOption(row.name, &value), row.result);
    }
    // The switch is bound by address, so the option reads this local variable. It must be unbound
    // before the function ends, or later reads would go to a dead stack slot. Bound to 1 the
    // option gives the integer 1; unbound it gives 0 and still answers kResultOk.
    uint8 follows = 1;
    bindEditSwitch(EditSwitch::kAutomationFollowsEvents, &follows);
    ASSERT_EQ(options->getOption(IEditOptions::kAutomationFollowsEvents, &value), kResultOk);
    EXPECT_EQ(value.getKind(), FTaggedValue::kInteger);
    EXPECT_EQ(value.value.intValue, 1);
    bindEditSwitch(EditSwitch::kAutomationFollowsEvents, nullptr);
    ASSERT_EQ(options->getOption(IEditOptions::kAutomationFollowsEvents, &value), kResultOk);
    EXPECT_EQ(value.value.intValue, 0);
    options->release();
}

// Every operation with arguments the target must refuse: wrong types, objects of another
// project, tracks where events belong and the reverse, events outside the context's node.
TEST(CommandTargetInterface, everyOperationRefusesBadArgumentsAndSubmitsNothing) {
    struct Row {
        const char* behaviour;
        // Receives the target, the project under test and a second, unrelated one. The lambdas
        // capture fo by reference, which is good because the rows do not outlive the test.
        std::function<tresult(ICommandTarget*, TargetProject&, TargetProject&)> call;
    };
    auto fo = [](CmObject* object) { return static_cast<FObject*>(object); };
    const std::vector<Row> rows = {
        {"insert: no context",
         [&](ICommandTarget* t, TargetProject&, TargetProject&) {
             auto* event = new LiveEvent(2.0);
             const tresult r = t->insert(nullptr, fo(event));
             // insert does not take over the caller's reference: the caller releases its own
             // whether the insert was accepted or refused.
             event->release();
             return r;
         }},
        {"insert: the root is no context",
         [&](ICommandTarget* t, TargetProject& p, TargetProject&) {
             auto* event = new LiveEvent(2.0);
             const tresult r = t->insert(p.rootUnknown(), fo(event));
             event->release();
             return r;
         }},
        {"insert: a node is no event",
         [&](ICommandTarget* t, TargetProject& p, TargetProject&) {
             return t->insert(p.context(0), fo(p.trackNode(1)));
         }},
        {"insert: an event already in a node",
         [&](ICommandTarget* t, TargetProject& p, TargetProject&) {
             // The event sits in the node of track 0 and the context is that of track 1. It would
             // be welcome there if it were free, so the refusal comes from its having a parent
             // already.
             return t->insert(p.context(1), fo(p.event));
         }},
        {"insert: a track into a track's node",
         [&](ICommandTarget* t, TargetProject& p, TargetProject&) {
             auto* node = new MListNode(u"New");
             // The track is new and has no parent, so what is left to refuse is its kind: a
             // track's node takes events, and tracks belong in the list.
             auto* track = new HandledTestTrack(node, &targetTestHandler());
             node->release();
             const tresult r = t->insert(p.context(0), fo(track));
             track->release();
             return r;
         }},
        {"insert: into a context of another project",
         [&](ICommandTarget* t, TargetProject& p, TargetProject& other) {
             auto* event = new LiveEvent(2.0);
             // Binds the target to p with a valid edit that changes nothing: the range from 100 to
             // 101 holds no event. The insert that follows would be in order for a fresh target
             // and fails because its context belongs to the other project.
             EXPECT_EQ(t->removeRange(p.rootUnknown(), 100.0, 1.0), kResultOk);
             const tresult r = t->insert(other.context(0), fo(event));
             event->release();
             return r;
         }},
        {"remove: an event of another track",
         [&](ICommandTarget* t, TargetProject& p, TargetProject&) {
             return t->remove(p.context(1), fo(p.event));
         }},
        {"remove: an event of another project",
         [&](ICommandTarget* t, TargetProject& p, TargetProject& other) {
             EXPECT_EQ(t->removeRange(p.rootUnknown(), 100.0, 1.0), kResultOk);
             // The event really is in the node of this context, so the binding to p made one line
             // above is what gets the call refused.
             return t->remove(other.context(0), fo(other.event));
         }},
        {"remove: a track from a track's node",
         [&](ICommandTarget* t, TargetProject& p, TargetProject&) {
             return t->remove(p.context(0), fo(p.tracks[0]));
         }},
        {"moveToContext: no target",
         [&](ICommandTarget* t, TargetProject& p, TargetProject&) {
             return t->moveToContext(p.context(0), nullptr, fo(p.event));
         }},
        {"moveToContext: the same node",
         [&](ICommandTarget* t, TargetProject& p, TargetProject&) {
             return t->moveToContext(p.context(0), p.context(0), fo(p.event));
         }},
        {"moveToContext: not in the source",
         [&](ICommandTarget* t, TargetProject& p, TargetProject&) {
             return t->moveToContext(p.context(1), p.context(0), fo(p.event));
         }},
        {"moveToContext: into another project",
         [&](ICommandTarget* t, TargetProject& p, TargetProject& other) {
             return t->moveToContext(p.context(0), other.context(1), fo(p.event));
         }},
        {"moveTrack: an event is no track",
         [&](ICommandTarget* t, TargetProject& p, TargetProject&) {
             return t->moveTrack(p.listContext(), fo(p.event), 0);
         }},
        {"moveTrack: a track's node is no track list",
         [&](ICommandTarget* t, TargetProject& p, TargetProject&) {
             return t->moveTrack(p.context(0), fo(p.tracks[1]), 0);
         }},
        {"moveTrack: index past the end",
         [&](ICommandTarget* t, TargetProject& p, TargetProject&) {
             // The list holds two tracks and the moved one is among them, so 0 and 1 are the valid
             // places and 2 is the first refused.
             return t->moveTrack(p.listContext(), fo(p.tracks[1]), 2);
         }},
        {"moveTrack: negative index",
         [&](ICommandTarget* t, TargetProject& p, TargetProject&) {
             return t->moveTrack(p.listContext(), fo(p.tracks[1]), -1);
         }},
        {"copyRange: no root",
         [&](ICommandTarget* t, TargetProject&, TargetProject&) {
             FUnknown* result = nullptr;
             return t->copyRange(nullptr, 0.0, 1.0, &result);
         }},
        {"copyRange: no result",
         [&](ICommandTarget* t, TargetProject& p, TargetProject&) {
             return t->copyRange(p.rootUnknown(), 0.0, 1.0, nullptr);
         }},
        {"paste: no transfer matrix",
         [&](ICommandTarget* t, TargetProject& p, TargetProject&) {
             return t->paste(p.rootUnknown(), fo(p.event), 0.0, 0);
         }},
        {"paste: no root",
         [&](ICommandTarget* t, TargetProject&, TargetProject&) {
             auto* matrix = new MTransferMatrix;
             const tresult r = t->paste(nullptr, fo(matrix), 0.0, 0);
             matrix->release();
             return r;
         }},
        {"removeRange: a context is no root",
         [&](ICommandTarget* t, TargetProject& p, TargetProject&) {
             return t->removeRange(p.context(0), 0.0, 1.0);
         }},
        {"removeRange: negative length",
         [&](ICommandTarget* t, TargetProject& p, TargetProject&) {
             return t->removeRange(p.rootUnknown(), 2.0, -1.0);
         }},
        {"removeTime: no root", [&](ICommandTarget* t, TargetProject&,
                                    TargetProject&) { return t->removeTime(nullptr, 0.0, 1.0, true); }},
        {"removeTime: end before start",
         [&](ICommandTarget* t, TargetProject& p, TargetProject&) {
             return t->removeTime(p.rootUnknown(), 2.0, 1.0, true);
         }},
        {"removeTime: infinite end",
         [&](ICommandTarget* t, TargetProject& p, TargetProject&) {
             // HUGE_VAL is infinity here, which passes a plain check that the end is not before
             // the start and so needs a refusal of its own.
             return t->removeTime(p.rootUnknown(), 0.0, HUGE_VAL, false);
         }},
        {"submitCommand: no outside command",
         [&](ICommandTarget* t, TargetProject& p, TargetProject&) { return t->submitCommand(fo(p.event)); }},
        {"submitCommand: null",
         [&](ICommandTarget* t, TargetProject&, TargetProject&) { return t->submitCommand(nullptr); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.behaviour);
        // Each row gets two new projects and a new target, so a binding or a pending macro from
        // one row cannot influence the next.
        TargetProject p;
        TargetProject other;
        const std::string before = p.form();
        const std::string otherBefore = other.form();
        TargetHandle handle;
        MMacroCommand* macroBefore = nullptr;
        EXPECT_EQ(row.call(handle.target, p, other), kInvalidArgument);
        // A row may first submit a valid removal to bind the target to its project: only that.
        MMacroCommand* macro = handle.object->getMacro(false);
        // macroBefore is null, since the handle is new. The condition thus reads: no macro at all,
        // or, in the two rows that call removeRange on p first, a macro with just that one
        // command.
        EXPECT_TRUE(macro == macroBefore || (macro && macro->countCommands() == 1));
        // Committing after a refusal must leave both trees as they were. The steps of p are not
        // counted, because two rows commit a valid removal there; the other project must have
        // none.
        handle->commit(nullptr, u"Edit");
        EXPECT_EQ(p.form(), before);
        EXPECT_EQ(other.form(), otherBefore);
        EXPECT_EQ(other.entries(), 0);
    }
}

// Each operation submits its edit; commit makes one undo step that gives back the stored trees
// exactly, and redo the edited ones.
TEST(CommandTargetInterface, everyOperationSubmitsOneUndoableStep) {
    struct Row {
        const char* behaviour;
        std::function<tresult(ICommandTarget*, TargetProject&)> call;
        // Looks at the model after the commit. It would fail before, as the target in its first
        // mode just collects.
        std::function<bool(TargetProject&)> done;
    };
    auto fo = [](CmObject* object) { return static_cast<FObject*>(object); };
    const std::vector<Row> rows = {
        {"insert an event",
         [&](ICommandTarget* t, TargetProject& p) {
             // Track 1 starts empty, so one event in its node afterwards is the inserted one.
             auto* event = new LiveEvent(3.0);
             const tresult r = t->insert(p.context(1), fo(event));
             event->release();
             return r;
         },
         [](TargetProject& p) { return p.trackNode(1)->getEventCount() == 1; }},
        {"insert a track",
         [&](ICommandTarget* t, TargetProject& p) {
             auto* node = new MListNode(u"New");
             auto* track = new HandledTestTrack(node, &targetTestHandler());
             node->release();
             const tresult r = t->insert(p.listContext(), fo(track));
             track->release();
             return r;
         },
         [](TargetProject& p) { return p.trackList->getEventCount() == 3; }},
        {"remove an event",
         [&](ICommandTarget* t, TargetProject& p) { return t->remove(p.context(0), fo(p.event)); },
         [](TargetProject& p) { return p.trackNode(0)->getEventCount() == 0; }},
        {"remove a track",
         [&](ICommandTarget* t, TargetProject& p) { return t->remove(p.listContext(), fo(p.tracks[1])); },
         [](TargetProject& p) { return p.trackList->getEventCount() == 1; }},
        {"move an event to another track",
         [&](ICommandTarget* t, TargetProject& p) {
             return t->moveToContext(p.context(0), p.context(1), fo(p.event));
         },
         [](TargetProject& p) {
             return p.event->getParentNode() == p.trackNode(1) && p.event->getStart() == 1.0;
         }},
        {"move a track",
         [&](ICommandTarget* t, TargetProject& p) {
             return t->moveTrack(p.listContext(), fo(p.tracks[1]), 0);
         },
         [](TargetProject& p) { return p.trackList->getEventAt(0) == p.tracks[1]; }},
        {"remove a range",
         [&](ICommandTarget* t, TargetProject& p) { return t->removeRange(p.rootUnknown(), 0.5, 3.0); },
         [](TargetProject& p) { return p.trackNode(0)->getEventCount() == 0; }},
        {"remove time closing the gap",
         [&](ICommandTarget* t, TargetProject& p) { return t->removeTime(p.rootUnknown(), 0.0, 0.5, true); },
         [](TargetProject& p) { return p.event->getStart() == 0.5; }},
        {"remove time leaving the gap",
         [&](ICommandTarget* t, TargetProject& p) { return t->removeTime(p.rootUnknown(), 0.0, 1.5, false); },
         [](TargetProject& p) {
             return p.trackNode(0)->getEventCount() == 1 && p.event->getParentNode() == nullptr;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.behaviour);
        TargetProject p;
        // Several rows take the event out of its node, yet done and the undo check still use it.
        // This extra reference keeps it alive apart from the tree and the history, and is given
        // back at the end of the row.
        p.event->addRef();
        const std::string before = p.form();
        {
            // The target is gone before the step is checked, so undo and redo must work from what
            // the history itself holds.
            TargetHandle handle;
            ASSERT_EQ(row.call(handle.target, p), kResultOk);
            ASSERT_NE(handle.object->getMacro(false), nullptr);
            EXPECT_EQ(p.form(), before); // collected, not yet done
            handle->commit(p.rootUnknown(), u"Outside Edit");
        }
        EXPECT_TRUE(row.done(p));
        ASSERT_EQ(p.entries(), 1);
        const std::string edited = p.form();
        // Without a difference between the two forms, the undo and redo check below would pass for
        // an edit that did nothing.
        EXPECT_NE(edited, before);
        expectUndoRedo(
            p.history(), [&] { return p.form(); }, before, edited);
        p.event->release();
    }
}

// An outside command is held by its ZidCommand (and by copies of it), runs on commit, undoes and
// redoes; one whose execute fails enters no history and is never asked to undo.
TEST(CommandTargetInterface, outsideCommandsRunThroughZidCommands) {
    for (tresult answer : {kResultOk, kResultFailed}) {
        SCOPED_TRACE(answer);
        TargetProject p;
        auto* outside = new TargetOutsideCommand(answer, p.event);
        {
            TargetHandle handle;
            ASSERT_EQ(handle->submitCommand(outside->outside()), kResultOk);
            // One reference is the test's and one the ZidCommand's. Cloning the ZidCommand makes
            // it 3, and releasing the clone brings it back to 2.
            EXPECT_EQ(outside->getRefCount(), 2);
            MMacroCommand* macro = handle.object->getMacro(false);
            ASSERT_NE(macro, nullptr);
            auto* zid = static_cast<ZidCommand*>(macro->getCommand(0));
            EXPECT_TRUE(zid->isTypeOf("ZidCommand"));
            EXPECT_TRUE(zid->isTypeOf("MCommand"));
            CmObject* copy = zid->clone();
            EXPECT_EQ(outside->getRefCount(), 3);
            copy->release();
            CmArray objects(0, -1);
            zid->getObjects(nullptr, &objects);
            // The outside command named the event and an array. The array is not passed on, as it
            // is no event.
            ASSERT_EQ(objects.count(), 1);
            EXPECT_EQ(objects.at(0), p.event);
            handle->commit(p.rootUnknown(), u"Outside");
        }
        if (answer == kResultOk) {
            EXPECT_EQ(outside->log, "e");
            ASSERT_EQ(p.entries(), 1);
            ASSERT_TRUE(p.history()->undo());
            ASSERT_TRUE(p.history()->redo());
            EXPECT_EQ(outside->log, "eur");
        } else {
            EXPECT_EQ(outside->log, "e");
            EXPECT_EQ(p.entries(), 0);
            // The history is empty, so there is nothing to undo and the result of the call is of
            // no interest. What counts is that the log stays at "e".
            p.history()->undo();
            EXPECT_EQ(outside->log, "e");
        }
        // After a successful commit the history still holds the command, and it goes with the
        // project at the end of this pass. After a failed one this is the last reference.
        outside->release();
    }
    // Execute and collect: a failing outside command is released at once, never undone.
    TargetProject p;
    auto* failing = new TargetOutsideCommand(kResultFailed);
    {
        TargetHandle handle;
        // Accepted because nothing has been submitted yet. With a command pending the same call is
        // refused, as setModeAndCommitStayWithTheTargetsProject shows.
        ASSERT_EQ(handle->setMode(MCommandTarget::kExecuteAndCollect), kResultOk);
        // In this mode the command runs during the submit, without a commit. Its failure does not
        // show in the answer, which is kResultOk; it shows in the count of 1, the test's own
        // reference, and in the missing macro.
        ASSERT_EQ(handle->submitCommand(failing->outside()), kResultOk);
        EXPECT_EQ(failing->getRefCount(), 1);
        EXPECT_TRUE(handle.submittedNothing());
    }
    EXPECT_EQ(failing->log, "e");
    failing->release();
    // A ZidCommand around no outside command must answer false to each of the three calls and not
    // reach through the null pointer.
    ZidCommand empty(nullptr);
    EXPECT_FALSE(empty.doIt());
    EXPECT_FALSE(empty.undoIt());
    EXPECT_FALSE(empty.redoIt());
}

// copyRange and paste go to the root's own copy and import of its tracks: a copy of a range the
// root copies nothing of fails; a copied range pastes back as one undo step. A probe installed in
// their place sees paste's flags translated (0x3F gives 0x1991).
TEST(CommandTargetInterface, copyAndPasteGoThroughTheRootsTransfer) {
    TargetProject p;
    // The operations are static and shared by all targets. An empty set selects the root's own
    // transfer, and the test puts it back at the end so that later tests do not run into the
    // fakes.
    MZidCommandTarget::setTransferOperations({});
    {
        MRoot* empty = new MRoot;
        TargetHandle handle;
        FUnknown* result = nullptr;
        // The root is a valid argument without tracks, so the answer is kResultFailed and not
        // kInvalidArgument. The result stays null, and a copy leaves no macro since it edits
        // nothing.
        EXPECT_EQ(handle->copyRange(static_cast<FObject*>(empty), 0.0, 1.0, &result), kResultFailed);
        EXPECT_EQ(result, nullptr);
        EXPECT_TRUE(handle.submittedNothing());
        empty->release();
    }
    {
        const std::string before = p.form();
        FUnknown* result = nullptr;
        {
            TargetHandle handle;
            // The range starts half a second before the event at 1.0. Pasting keeps that distance,
            // so with the paste at 10.0 the new event starts at 10.5.
            ASSERT_EQ(handle->copyRange(p.rootUnknown(), 0.5, 2.5, &result), kResultOk);
            ASSERT_NE(result, nullptr);
            CmObject* matrix = castToCmObject(result);
            ASSERT_NE(matrix, nullptr);
            EXPECT_TRUE(matrix->isTypeOf("MTransferMatrix"));
            // 0x10: the matrix's entries are containers of events.
            ASSERT_EQ(handle->paste(p.rootUnknown(), result, 10.0, 0x10), kResultOk);
            EXPECT_EQ(p.form(), before); // collected, not yet done
            handle->commit(p.rootUnknown(), u"Outside Paste");
        }
        // The matrix came with a reference for the caller. It is dropped before undo and redo run,
        // so the step may not depend on the test holding it.
        result->release();
        ASSERT_EQ(p.entries(), 1);
        ASSERT_EQ(p.trackNode(0)->getEventCount(), 2);
        EXPECT_EQ(p.trackNode(0)->getEventAt(1)->getStart(), 10.5);
        const std::string edited = p.form();
        expectUndoRedo(
            p.history(), [&] { return p.form(); }, before, edited);
    }
    MZidCommandTarget::setTransferOperations({&targetCopyRange, &targetImportMatrix});
    {
        TargetHandle handle;
        FUnknown* result = nullptr;
        ASSERT_EQ(handle->copyRange(p.rootUnknown(), 0.0, 1.0, &result), kResultOk);
        ASSERT_NE(result, nullptr);
        CmObject* matrix = castToCmObject(result);
        ASSERT_NE(matrix, nullptr);
        EXPECT_TRUE(matrix->isTypeOf("MTransferMatrix"));
        ASSERT_EQ(handle->paste(p.rootUnknown(), result, 4.0, 0x3F), kResultOk);
        // paste must hand on the very matrix it was given, not a copy of it.
        EXPECT_EQ(targetTransferProbe.matrix, matrix);
        EXPECT_EQ(targetTransferProbe.flags, 0x1991u);
        EXPECT_EQ(targetTransferProbe.position, 4.0);
        // The fake import added no command, yet a macro exists: paste makes it before or while
        // calling the import. The handle ends without a commit, so no step reaches the project.
        EXPECT_NE(handle.object->getMacro(false), nullptr);
        result->release();
    }
    MZidCommandTarget::setTransferOperations({});
    struct Row {
        uint32 in;
        uint32 out;
    };
    // Each of the six known bits is translated by itself, and bits above them are dropped. All six
    // together give 0x1 + 0x10 + 0x80 + 0x100 + 0x800 + 0x1000 = 0x1991.
    for (const Row& row : {Row{0x1, 0x1}, Row{0x2, 0x10}, Row{0x4, 0x80}, Row{0x8, 0x100}, Row{0x10, 0x800},
                           Row{0x20, 0x1000}, Row{0xFFFFFFC0, 0}, Row{0x3F, 0x1991}})
        EXPECT_EQ(MZidCommandTarget::translatePasteFlags(row.in), row.out) << row.in;
}

// setMode answers as the target does; a commit to another project's root goes to the target's
// own project.
TEST(CommandTargetInterface, setModeAndCommitStayWithTheTargetsProject) {
    TargetProject p;
    TargetProject other;
    TargetHandle handle;
    // This first accepted edit ties the target to p and leaves a command pending. Both matter
    // below: the pending command makes setMode refuse, and the tie sends the commit to p although
    // the other root is named.
    ASSERT_EQ(handle->remove(p.context(0), static_cast<FObject*>(p.event)), kResultOk);
    EXPECT_EQ(handle->setMode(MCommandTarget::kExecuteAndCollect), kInvalidArgument);
    handle->commit(other.rootUnknown(), u"Remove");
    EXPECT_EQ(other.entries(), 0);
    EXPECT_EQ(p.entries(), 1);
    EXPECT_EQ(p.trackNode(0)->getEventCount(), 0);
}

// A track moves between the project's list and a folder's through the move-track command, one
// undo step each way; a track moved into its own list, or one further down, would hold itself and
// is refused with nothing submitted.
TEST(CommandTargetInterface, moveTrackReachesFolderListsButNeverATracksOwn) {
    // The project's list holds track A and folder F; F's list holds track B, and B's folder G
    // (inside F) holds nothing.
    auto* root = new MRoot;
    root->setLength(600.0);
    auto* list = new MTrackList(u"Tracks");
    root->setDataNode(list);
    // The track holds the node after this, so the callers may pass a node straight from new. Their
    // pointers to the folder lists stay usable as long as the folder tracks live.
    auto makeTrack = [](MDataNode* node) {
        auto* track = new HandledTestTrack(node, &targetTestHandler());
        node->release();
        return track;
    };
    MTrackEvent* a = makeTrack(new MListNode(u"A"));
    auto* folderList = new MTrackList(u"F");
    MTrackEvent* folder = makeTrack(folderList);
    MTrackEvent* b = makeTrack(new MListNode(u"B"));
    auto* innerList = new MTrackList(u"G");
    MTrackEvent* inner = makeTrack(innerList);
    // Gives the starting places the rows count on: A at 0 and F at 1 in the project's list, B at 0
    // and G at 1 in F's.
    list->addEvent(a);
    list->addEvent(folder);
    folderList->addEvent(b);
    folderList->addEvent(inner);
    // The contexts are nested like the folders, each made from the one around it, so they are
    // released from the innermost outwards.
    auto* rootContext = new MEditContext(root);
    auto* folderContext = new MEditContext(rootContext, folder);
    auto* innerContext = new MEditContext(folderContext, inner);
    auto fo = [](CmObject* object) { return static_cast<FObject*>(object); };
    struct Row {
        const char* behaviour;
        MEditContext* context;
        MTrackEvent* track;
        int32 index;
        tresult answer;
        MDataNode* lands; // the list that holds the track afterwards
        int32 at;         // and its index there
    };
    // A comes from outside, so F's list with its two tracks takes indexes 0 to 2, where 2 appends,
    // and 3 is refused. For refused rows the last two values name the place the track already has.
    const std::vector<Row> rows = {
        {"into the folder, first", folderContext, a, 0, kResultOk, folderList, 0},
        {"into the folder, last", folderContext, a, 2, kResultOk, folderList, 2},
        {"out of the folder", rootContext, b, 0, kResultOk, list, 0},
        {"past the folder's end", folderContext, a, 3, kInvalidArgument, list, 0},
        {"the folder into itself", folderContext, folder, 0, kInvalidArgument, list, 1},
        {"the folder into a folder inside it", innerContext, folder, 0, kInvalidArgument, list, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.behaviour);
        const std::string before = storedForm(list);
        TargetHandle handle;
        ASSERT_EQ(handle->moveTrack(fo(row.context), fo(row.track), row.index), row.answer);
        if (row.answer != kResultOk) {
            // A refused move leaves nothing to commit or undo, so the row ends after checking that
            // the track kept its parent.
            EXPECT_TRUE(handle.submittedNothing());
            EXPECT_EQ(row.track->getParentNode(), row.lands);
            continue;
        }
        handle->commit(fo(root), u"Move Track");
        EXPECT_EQ(row.track->getParentNode(), row.lands);
        EXPECT_EQ(row.lands->getEventAt(row.at), row.track);
        const std::string edited = storedForm(list);
        EXPECT_NE(edited, before);
        ASSERT_TRUE(root->getActionProcessor()->undo());
        EXPECT_EQ(storedForm(list), before);
        ASSERT_TRUE(root->getActionProcessor()->redo());
        EXPECT_EQ(storedForm(list), edited);
        // Leaves the tree as it was at the start. The next row relies on this: with A still in F,
        // for example, index 3 would no longer be tested against a list of two.
        ASSERT_TRUE(root->getActionProcessor()->undo());
    }
    innerContext->release();
    folderContext->release();
    rootContext->release();
    root->release();
    list->release();
}

// An event moves to another track through the builder's move between contexts: as one undo step,
// and not at all when its position is locked.
TEST(CommandTargetInterface, moveToContextKeepsAPositionLockedEventInPlace) {
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked" : "free");
        TargetProject p;
        p.event->setFlag(MEvent::kPositionLock, locked);
        // Taken after the flag is set, so the comparison below shows the effect of the move alone.
        const std::string before = p.form();
        {
            TargetHandle handle;
            // Answers kResultOk for the locked event too. The lock shows after the commit instead:
            // the event is still in track 0, the form is unchanged and the history has no step.
            ASSERT_EQ(handle->moveToContext(p.context(0), p.context(1), static_cast<FObject*>(p.event)),
                      kResultOk);
            handle->commit(p.rootUnknown(), u"Move");
        }
        EXPECT_EQ(p.event->getParentNode(), locked ? p.trackNode(0) : p.trackNode(1));
        EXPECT_EQ(p.event->getStart(), 1.0);
        if (locked) {
            EXPECT_EQ(p.form(), before);
            EXPECT_EQ(p.entries(), 0);
            continue;
        }
        ASSERT_EQ(p.entries(), 1);
        expectUndoGivesBack(
            p.history(), [&] { return p.form(); }, before);
    }
}
