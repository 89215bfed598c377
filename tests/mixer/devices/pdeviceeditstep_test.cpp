// Device edit steps: a plug-in's undo objects recorded as entries of the studio's undo history
// while the editor is open, purged from every history when the editor closes or the node goes.

#include "sequencer/mixer/devices/pdeviceeditstep.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/devices/ideviceinterfaces.h"
#include "sequencer/mixer/devices/pdevicenode.h"
#include "sequencer/mixer/devices/pdevicetree.h"
#include "sequencer/mixer/studio/pstudio.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/window/core/windowmessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<std::string> calls;

// A plug-in undo object that logs its calls; undo and redo answer the given results.
class FakeUndoObject : public FObject, public PluxUndoObject {
public:
    FakeUndoObject(const char* name, int32 id) : name(name), id(id) {}

    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == PluxUndoObject::iid) {
            addRef();
            *obj = static_cast<PluxUndoObject*>(this);
            return kResultOk;
        }
        return FObject::queryInterface(iid, obj);
    }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    int32 undo() override {
        calls.push_back("undo " + name);
        return undoResult;
    }
    int32 redo() override {
        calls.push_back("redo " + name);
        return redoResult;
    }
    int32 getId() override { return id; }

    std::string name;
    int32 id;
    int32 undoResult = 0;
    int32 redoResult = 0;
};

class FakeEditStepAutomation : public FObject, public IDeviceAutomation {
public:
    tresult queryInterface(const TUID& iid, void** obj) override { return FObject::queryInterface(iid, obj); }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    void nodeAdded(PDeviceNode*) override {}
    void nodeRemoved(PDeviceNode*) override {}
    void writeEnabledChanged(bool) override {}
    void readEnabledChanged(bool) override {}
    bool isReading() override { return reading; }
    bool isWriting() override { return writing; }
    bool isDisabled() override { return false; }
    void setDisabled(bool) override {}
    bool recordValue(double, PDeviceNode*, UValue*) override { return true; }

    bool reading = false;
    bool writing = false;
};

int32 send(PDeviceNode* node, const char8* id) {
    auto* message = new FMessage(id);
    const int32 result = node->handleMessage(message);
    message->release();
    return result;
}

int32 countEntries(GActionProcessor* history) {
    CmLinkedList done;
    CmLinkedList undone;
    history->getActions(done, undone);
    return done.count() + undone.count();
}

std::string describe(GAction* action) {
    String text;
    if (!action || !action->getDescription(text)) return "<none>";
    text.toMultiByte();
    return text.text8();
}

std::string title(GAction* action) {
    if (!action) return "<none>";
    String text(action->getTitle());
    text.toMultiByte();
    return text.text8();
}

// The studio as the application makes it with a project's undo history, and a plug-in's
// controller node "Editor" inside the device "Synth" of the studio's device tree.
class DeviceEditStepTest : public ::testing::Test {
protected:
    void SetUp() override {
        UpdateHandler::instance(true);
        GActionProcessor::setClock(&fakeClock);
        clock = 0;
        calls.clear();
        studio = new PStudio;
        history = new GActionProcessor;
        studio->setUndoHistory(history);
        synth = new PDeviceNode("Synth", u"Synth", tree.getRootNode());
        tree.addDevice(synth);
        editor = new PDeviceNode("Editor", u"Editor", synth);
        synth->addChild(editor);
    }
    void TearDown() override {
        tree.removeDevice(synth);
        synth->release();
        studio->release();
        PStudio::clearInstance();
        history->release();
        PDeviceNode::setUndoHooks(nullptr, nullptr);
        GActionProcessor::setClock(nullptr);
        UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
    }

    // Commits the objects as one package of the node; the package's answer, or -1 without one.
    static int32 commit(PDeviceNode* node, std::vector<FakeUndoObject*> objects,
                        const char16* text = u"Edit") {
        IUndoPackage* package = createUndoPackage(node);
        if (!package) return -1;
        for (FakeUndoObject* object : objects)
            EXPECT_EQ(package->add(static_cast<PluxUndoObject*>(object)), kResultOk);
        const int32 result = package->commit(text);
        package->release();
        return result;
    }

    static int64 fakeClock() { return clock; }
    static inline int64 clock = 0;

    PStudio* studio = nullptr;
    GActionProcessor* history = nullptr;
    PDeviceTree tree;
    PDeviceNode* synth = nullptr;
    PDeviceNode* editor = nullptr;
};

TEST_F(DeviceEditStepTest, APackageIsGivenOnlyWhileTheEditorIsOpenAndAutomationIsIdle) {
    struct Case {
        const char* what;
        bool editorOpen;
        bool withHistory;
        bool reading;
        bool writing;
        bool given;
    };
    const Case cases[] = {
        {"open editor", true, true, false, false, true},
        {"closed editor", false, true, false, false, false},
        {"no undo history", true, false, false, false, false},
        {"automation reads", true, true, true, false, false},
        {"automation writes", true, true, false, true, false},
    };
    for (const Case& c : cases) {
        auto* node = new PDeviceNode("Plugin", u"Plugin", nullptr);
        auto* automation = new FakeEditStepAutomation;
        node->setAutomation(automation);
        automation->reading = c.reading;
        automation->writing = c.writing;
        if (c.editorOpen) send(node, WindowMessage::kWindowized);
        studio->setUndoHistory(c.withHistory ? history : nullptr);
        EXPECT_EQ(canRecordUndo(node), c.given) << c.what;
        IUndoPackage* package = createUndoPackage(node);
        EXPECT_EQ(package != nullptr, c.given) << c.what;
        if (package) package->release();
        automation->reading = automation->writing = false;
        node->release();
        automation->release();
    }
    EXPECT_FALSE(canRecordUndo(nullptr));
    PStudio::clearInstance();
    send(editor, WindowMessage::kWindowized);
    EXPECT_FALSE(canRecordUndo(editor)) << "without a studio";
}

// A target that asks for a package while the history performs it.
class AskingTarget : public GActionTarget {
public:
    explicit AskingTarget(PDeviceNode* node) : node(node) {}
    bool doIt() override {
        packageWhileBusy = createUndoPackage(node) != nullptr;
        return true;
    }
    bool undoIt() override { return true; }
    bool redoIt() override { return true; }
    PDeviceNode* node;
    bool packageWhileBusy = true;
};

TEST_F(DeviceEditStepTest, NoPackageWhileTheHistoryPerformsAnAction) {
    send(editor, WindowMessage::kWindowized);
    auto* target = new AskingTarget(editor);
    EXPECT_TRUE(GAction::performTarget(target->getInterface(), u"Other", history));
    EXPECT_FALSE(target->packageWhileBusy);
    target->release();
}

TEST_F(DeviceEditStepTest, OneCommitOfTwoObjectsIsOneEntryWhoseUndoAndRedoCallBoth) {
    send(editor, WindowMessage::kWindowized);
    EXPECT_EQ(getActionFlags(editor), kActionRecordingOpen);
    auto* first = new FakeUndoObject("first", 1);
    auto* second = new FakeUndoObject("second", 2);
    EXPECT_EQ(commit(editor, {first, second}, u"Filter Cutoff"), kResultOk);
    EXPECT_EQ(countEntries(history), 1);
    GAction* action = history->getUndoAction();
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->countTargets(), 2);
    EXPECT_EQ(title(action), "Filter Cutoff");
    // The root of the device tree names nothing.
    EXPECT_EQ(describe(action), "Synth\\Editor, Synth\\Editor");
    EXPECT_EQ(getActionFlags(editor), kActionRecordingOpen | kActionEntriesRecorded);
    EXPECT_TRUE(calls.empty()) << "the plug-in made the edit already";

    EXPECT_TRUE(history->undo());
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "undo first"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "undo second"), calls.end());
    calls.clear();
    EXPECT_TRUE(history->redo());
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "redo first"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "redo second"), calls.end());

    // An undo object that answers failure fails the undo of the entry.
    first->undoResult = 1;
    EXPECT_FALSE(history->undo());
    first->release();
    second->release();
}

TEST_F(DeviceEditStepTest, ACommitThatRecordsNothingAnswersOneAndReleasesTheObjects) {
    send(editor, WindowMessage::kWindowized);
    auto* object = new FakeUndoObject("kept", 1);

    IUndoPackage* empty = createUndoPackage(editor);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->commit(u"Nothing"), kResultFalse);
    // What is no undo object is refused.
    auto* plain = new FObject;
    EXPECT_EQ(empty->add(plain), kResultFalse);
    EXPECT_EQ(empty->add(nullptr), kResultFalse);
    plain->release();
    empty->release();

    IUndoPackage* late = createUndoPackage(editor);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->add(static_cast<PluxUndoObject*>(object)), kResultOk);
    EXPECT_EQ(object->getRefCount(), 2);
    send(editor, WindowMessage::kBeforeClose); // recording closes between request and commit
    EXPECT_EQ(late->commit(u"Late"), kResultFalse);
    EXPECT_EQ(object->getRefCount(), 1);
    late->release();

    EXPECT_EQ(countEntries(history), 0);
    EXPECT_EQ(getActionFlags(editor), 0);
    object->release();
}

TEST_F(DeviceEditStepTest, ClosingTheEditorPurgesItsEntriesAndRemovesActionFlags) {
    auto* other = new PDeviceNode("Other", u"Other", synth);
    synth->addChild(other);
    send(editor, WindowMessage::kWindowized);
    send(other, WindowMessage::kWindowized);
    auto* a = new FakeUndoObject("a", 1);
    auto* b = new FakeUndoObject("b", 2);
    auto* c = new FakeUndoObject("c", 3);
    EXPECT_EQ(commit(editor, {a, b}), kResultOk);
    clock += GActionProcessor::kMergeWindow;
    EXPECT_EQ(commit(other, {c}), kResultOk);
    clock += GActionProcessor::kMergeWindow;
    EXPECT_EQ(commit(editor, {b}), kResultOk);
    EXPECT_EQ(countEntries(history), 3);

    // A change between docked and floating keeps recording and entries.
    send(editor, WindowMessage::kTypeChange);
    send(editor, WindowMessage::kBeforeClose);
    send(editor, WindowMessage::kWindowized);
    EXPECT_EQ(countEntries(history), 3);
    EXPECT_TRUE(canRecordUndo(editor));

    send(editor, WindowMessage::kBeforeClose);
    EXPECT_EQ(countEntries(history), 1);
    EXPECT_EQ(describe(history->getUndoAction()), "Synth\\Other");
    EXPECT_EQ(findAttributeValue(*editor->getAttributeList(), PDeviceEditStep::kActionFlagsKey), nullptr);
    EXPECT_FALSE(canRecordUndo(editor));
    // The history released the purged steps and with them the undo objects.
    EXPECT_EQ(a->getRefCount(), 1);
    EXPECT_EQ(b->getRefCount(), 1);
    EXPECT_EQ(getActionFlags(other), kActionRecordingOpen | kActionEntriesRecorded);

    synth->removeChild(other);
    other->release();
    EXPECT_EQ(countEntries(history), 0) << "the node's destructor purges";
    for (FakeUndoObject* object : {a, b, c}) object->release();
}

TEST_F(DeviceEditStepTest, SuccessiveCommitsOfTheSameIdMergeWithinTheMergeWindow) {
    struct Case {
        const char* what;
        int32 secondId;
        int64 later;
        int32 entries;
    };
    const Case cases[] = {
        {"same id at once", 7, 0, 1},
        {"other id", 8, 0, 2},
        {"same id after the window", 7, GActionProcessor::kMergeWindow, 2},
    };
    for (const Case& c : cases) {
        send(editor, WindowMessage::kWindowized);
        auto* first = new FakeUndoObject("first", 7);
        auto* second = new FakeUndoObject("second", c.secondId);
        EXPECT_EQ(commit(editor, {first}), kResultOk) << c.what;
        clock += c.later;
        EXPECT_EQ(commit(editor, {second}), kResultOk) << c.what;
        EXPECT_EQ(countEntries(history), c.entries) << c.what;
        send(editor, WindowMessage::kBeforeClose);
        EXPECT_EQ(countEntries(history), 0) << c.what;
        first->release();
        second->release();
        clock += GActionProcessor::kMergeWindow;
    }
}

TEST_F(DeviceEditStepTest, AStepCopySharesNodeAndUndoObject) {
    auto* object = new FakeUndoObject("x", 1);
    auto* step = new Plux::UndoStep(object, editor);
    auto* copy = static_cast<Plux::UndoStep*>(step->clone());
    EXPECT_EQ(copy->getNode(), editor);
    EXPECT_EQ(copy->getUndoObject(), static_cast<PluxUndoObject*>(object));
    EXPECT_EQ(object->getRefCount(), 3);
    EXPECT_TRUE(copy->isTypeOf("PDeviceEditStep") && copy->isTypeOf("GActionTarget"));
    EXPECT_TRUE(copy->merge(step->getInterface()));
    copy->release();
    step->release();
    EXPECT_EQ(object->getRefCount(), 1);
    object->release();

    PDeviceEditStep orphan(nullptr);
    String text;
    EXPECT_FALSE(orphan.getDescription(text));
    EXPECT_FALSE(orphan.doIt());
}

// A step kept in the history of a project that is no longer active must go with its node:
// purging only the studio's current history would leave it pointing at a freed node, and
// describing or undoing it later would read freed memory.
TEST_F(DeviceEditStepTest, ANodeLeavesNoStepInAnyHistoryAlsoNotInAnInactiveOne) {
    struct Case {
        const char* what;
        bool closeEditorFirst;
    };
    const Case cases[] = {{"the editor closes", true}, {"the node is destroyed", false}};
    for (const Case& c : cases) {
        auto* plugin = new PDeviceNode("Plugin", u"Plugin", synth);
        synth->addChild(plugin);
        send(plugin, WindowMessage::kWindowized);
        auto* object = new FakeUndoObject("edit", 1);
        EXPECT_EQ(commit(plugin, {object}), kResultOk) << c.what;
        EXPECT_EQ(countEntries(history), 1) << c.what;

        // Another project becomes active: its history is the studio's now.
        auto* otherProject = new GActionProcessor;
        studio->setUndoHistory(otherProject);
        if (c.closeEditorFirst) send(plugin, WindowMessage::kBeforeClose);
        synth->removeChild(plugin);
        plugin->release();

        EXPECT_EQ(countEntries(history), 0) << c.what;
        EXPECT_EQ(history->getUndoAction(), nullptr) << c.what;
        EXPECT_EQ(describe(history->getUndoAction()), "<none>") << c.what;
        EXPECT_FALSE(history->undo()) << c.what;
        EXPECT_EQ(object->getRefCount(), 1) << c.what;
        object->release();

        studio->setUndoHistory(history);
        otherProject->release();
        clock += GActionProcessor::kMergeWindow;
    }
}

} // namespace
