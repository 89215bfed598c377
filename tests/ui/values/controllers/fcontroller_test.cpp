/*
 * Checks what a bare controller answers, how it keeps and copies named objects, and how a group
 * walks its children for messages, conditions and dotted names. The helper controllers give fixed
 * answers, write the calls they receive into a shared journal, or leave their group in the middle
 * of a call. An object made with new starts with one reference that belongs to the test, so an
 * asserted count is that one plus whatever a controller, group or copy holds. The order of the
 * journal entries is the order in which a group asked its children.
 */
#include "sequencer/ui/values/controllers/fcontroller.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/values/controllers/fcontrollergroup.h"
#include "sequencer/ui/values/controllers/uvaluecontainer.h"
#include "tests/support/ui/valuetest.h"

#include <string>
#include <vector>

namespace {

// A child controller with a fixed answer to every message; it records what it was asked.
class AnsweringController : public FController {
public:
    // The journal is not owned and may be null, in which case nothing is recorded. Several
    // children can write into one journal.
    explicit AnsweringController(int32 answer = 0, std::vector<std::string>* journal = nullptr,
                                 const char* label = "")
        : answer(answer), journal(journal), label(label) {}
    // The journal entry is written before the echo, so it is there even if the nested call adds
    // more entries. What the echoed call returned goes into echoAnswer only and does not change
    // this child's own answer.
    int32 handleMessage(FMessage* message) override {
        if (journal) journal->push_back(label);
        if (echoTo) echoAnswer = echoTo->handleMessage(message);
        return answer;
    }
    // The name is appended to a std::string, so it must not be null. The question mark keeps these
    // entries apart from message entries: child A asked for isWarning writes "A?isWarning". With
    // the default empty condition the answer is false for every non-empty name.
    bool checkCondition(const char8* name) override {
        if (journal) journal->push_back(label + "?" + name);
        return condition == name;
    }

    int32 answer;
    std::vector<std::string>* journal;
    std::string label;
    std::string condition;
    // A controller this child sends every message back into, and what it answered.
    IController* echoTo = nullptr;
    // Starts at -1 so that a returned 0 can be told from never having been asked.
    int32 echoAnswer = -1;
};

// Marks an entry of the named objects as one that copies leave out.
class MarkingController : public FController {
public:
    // The entry must already have been stored with setObject, since namedObjects is used here
    // without a check. A failed ASSERT_NE leaves only this helper, and the calling test runs on.
    void markNotCopied(const char8* name) {
        FStringIDAttribute key(name, 0, true);
        auto* entry = static_cast<FAttributeValue*>(namedObjects->find(&key));
        ASSERT_NE(entry, nullptr);
        auto* marked = new FStringIDAttribute(name, FAttributeValue::kCreateNotCopied, false);
        // The object is read from the old entry while that entry is still in the collection, then
        // the old entry is removed before the new one of the same name is added.
        marked->setInterface(entry->getInterface(), FAttributeValue::kShared);
        namedObjects->remove(entry);
        namedObjects->add(marked);
    }
};

// These live outside the controller because they are read after it has been destroyed. They keep
// their values between cases, so the test resets them before each call.
bool selfRemoverGone = false;
bool goneDuringItsOwnCall = false;

// Takes itself out of its group while it answers; the group holds its only reference.
class SelfRemovingController : public FController {
public:
    explicit SelfRemovingController(FControllerGroup* group) : group(group) {}
    ~SelfRemovingController() override { selfRemoverGone = true; }
    // Answering 1 ends the group's walk, so the group returns straight after the child has removed
    // itself.
    int32 handleMessage(FMessage*) override {
        leave();
        return 1;
    }
    bool checkCondition(const char8*) override {
        leave();
        return true;
    }
    // Touches nothing of its own after the removal: it may be gone by then.
    void leave() {
        // The member is read into a local before the call, and only that local and file-level
        // flags are used from here on.
        FControllerGroup* from = group;
        from->removeController(getController());
        // Samples the flag while this call is still running: true would mean that removeController
        // had already run the destructor.
        goneDuringItsOwnCall = selfRemoverGone;
    }
    // Not owned; the group has to outlive this child, as it does in the test below.
    FControllerGroup* group;
};

using FControllerTest = ValueTest;

} // namespace

// Each successful query adds one reference to the controller itself, whichever interface was asked
// for: the count goes from 1 to 2 and the release brings it back to 1.
TEST_F(FControllerTest, answersBothControllerInterfacesCountingOnTheObject) {
    // A controller on the stack must never be released down to zero, so every reference taken from
    // it here is given back before the scope ends.
    FController controller;
    struct Case {
        const char* name;
        TUID iid;
    } cases[] = {{"IController", IController::iid}, {"IPlugController", IPlugController::iid}};
    for (const Case& c : cases) {
        void* obj = nullptr;
        ASSERT_EQ(controller.queryInterface(c.iid, &obj), kResultOk) << c.name;
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(controller.getRefCount(), 2) << c.name;
        // fromInterface adds no reference, as the single release below is enough to return to 1.
        EXPECT_EQ(FController::fromInterface(static_cast<FUnknown*>(obj)), &controller) << c.name;
        static_cast<FUnknown*>(obj)->release();
        EXPECT_EQ(controller.getRefCount(), 1) << c.name;
    }
    EXPECT_STREQ(controller.getClassName(), "FController");
    EXPECT_TRUE(controller.isTypeOf("CmObject"));
    EXPECT_TRUE(controller.isTypeOf("FObject"));
    // isTypeOf also accepts the names of base classes, while isA accepts only the object's own
    // class.
    EXPECT_FALSE(controller.isA("CmObject"));
}

TEST_F(FControllerTest, baseAnswersTheBuildersDefaults) {
    FController controller;
    IController* face = controller.getController();
    // The address of a local int stands for a view. It may be passed along and compared but not
    // dereferenced, which holds because the base controller does nothing with a view beyond
    // returning it.
    int viewStandIn = 0;
    UView* view = reinterpret_cast<UView*>(&viewStandIn);
    FMessage message("Anything");
    EXPECT_EQ(face->handleMessage(&message), 0);
    EXPECT_EQ(face->findValue("gain"), nullptr);
    EXPECT_FALSE(face->checkCondition("hasButton2"));
    EXPECT_EQ(face->getObject("child"), nullptr);
    EXPECT_EQ(face->createView("placeholder", nullptr), nullptr);
    EXPECT_EQ(face->onViewCreated(view, nullptr), view) << "the builder keeps every view";
    face->onViewBuilt(view, nullptr);
    EXPECT_EQ(controller.getPlugController()->getPlugValue("gain"), nullptr);
}

// With true the entry takes a reference, so the count goes from 1 to 2. With false only the
// pointer is kept and the count stays at 1, so the caller must keep such an object alive while it
// is listed.
TEST_F(FControllerTest, namedObjectsHoldAReferenceOnlyWhenShared) {
    FController controller;
    auto* shared = new FController;
    auto* plain = new FController;
    EXPECT_TRUE(controller.setObject(shared->getController(), "shared", true));
    EXPECT_TRUE(controller.setObject(plain->getController(), "plain", false));
    EXPECT_EQ(shared->getRefCount(), 2);
    EXPECT_EQ(plain->getRefCount(), 1);
    EXPECT_EQ(controller.getObject("shared"), shared->getController());
    EXPECT_EQ(controller.getObject("plain"), plain->getController());
    EXPECT_EQ(controller.getObject("Shared"), nullptr) << "names compare with case";

    // Overwriting gives the old reference back; null removes the entry.
    EXPECT_TRUE(controller.setObject(plain->getController(), "shared", false));
    // The reference of the replaced entry is given up (2 to 1) even though the new entry was
    // stored without one.
    EXPECT_EQ(shared->getRefCount(), 1);
    EXPECT_EQ(controller.getObject("shared"), plain->getController());
    EXPECT_TRUE(controller.setObject(nullptr, "shared", false));
    EXPECT_EQ(controller.getObject("shared"), nullptr);
    // A missing name is refused and no reference stays behind, which the count of 1 below
    // confirms.
    EXPECT_FALSE(controller.setObject(shared->getController(), "", true));
    EXPECT_FALSE(controller.setObject(shared->getController(), nullptr, true));
    EXPECT_EQ(shared->getRefCount(), 1);

    // Replacing an entry by itself keeps the object alive.
    EXPECT_TRUE(controller.setObject(shared->getController(), "again", true));
    // From here the entry holds the only reference. Storing the same object again must therefore
    // take the new reference before giving up the old one, or the object would be destroyed in
    // between.
    shared->release();
    EXPECT_TRUE(controller.setObject(shared->getController(), "again", true));
    EXPECT_EQ(shared->getRefCount(), 1);
    EXPECT_EQ(controller.getObject("again"), shared->getController());
    // Only plain is released: the last reference to shared belongs to the entry "again", not to
    // the test.
    plain->release();
}

TEST_F(FControllerTest, copyLeavesOutEntriesMarkedNotCopied) {
    MarkingController original;
    auto* kept = new FController;
    auto* left = new FController;
    original.setObject(kept->getController(), "kept", true);
    original.setObject(left->getController(), "left", true);
    original.markNotCopied("left");
    CmObject* copy = original.clone();
    auto* controller = static_cast<FController*>(copy);
    EXPECT_EQ(controller->getObject("kept"), kept->getController());
    EXPECT_EQ(controller->getObject("left"), nullptr);
    // The copy lists the same object, not a duplicate of it: one reference for the test, one for
    // the original's entry and one for the copy's entry make 3.
    EXPECT_EQ(kept->getRefCount(), 3) << "the copy's entry holds its own reference";
    copy->release();
    EXPECT_EQ(kept->getRefCount(), 2);

    // A controller in which no object was ever stored must also be copyable, and its copy must
    // still answer lookups with null.
    FController empty;
    CmObject* emptyCopy = empty.clone();
    EXPECT_EQ(static_cast<FController*>(emptyCopy)->getObject("kept"), nullptr);
    emptyCopy->release();
    kept->release();
    left->release();
}

TEST_F(FControllerTest, registeredClassesAreMadeByName) {
    struct Case {
        const char* name;
        const char* type;
    } cases[] = {{"FController", "FController"},
                 {"UValueContainer", "UValueContainer"},
                 {"FControllerEntry", "FControllerEntry"},
                 {"UValueLinker", "UValueLinker"}};
    for (const Case& c : cases) {
        FUnknown* made = ClassFactory::instance()->createInstance(c.name);
        CmObject* object = castToCmObject(made);
        ASSERT_NE(object, nullptr) << c.name;
        EXPECT_TRUE(object->isA(c.type)) << c.name;
        // The test owns the one reference of the created instance and gives it back through the
        // cast pointer, so made must not be released as well.
        object->release();
    }
}

//------------------------------------------------------------------------------------------------
// Controller groups

TEST_F(FControllerTest, groupAsksChildrenInOrderUntilOneHandlesTheMessage) {
    // An answer of 1 ends the walk at once. An answer of 2 is remembered while later children are
    // still asked, and is returned if none of them gives 1. With 2, 1, 0 the group asks A and B,
    // returns 1 and never reaches C. An answer of -1 counts as not handled, so -1, 0 gives 0.
    struct Case {
        std::vector<int32> answers;
        int32 expected;
        std::vector<std::string> asked;
    } cases[] = {
        {{2, 0}, 2, {"A", "B"}},         {{1, 0}, 1, {"A"}},
        {{0, 0}, 0, {"A", "B"}},         {{2, 1, 0}, 1, {"A", "B"}},
        {{0, 2, 0}, 2, {"A", "B", "C"}}, {{-1, 0}, 0, {"A", "B"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> journal;
        FControllerGroup group;
        for (size_t i = 0; i < c.answers.size(); ++i) {
            // Labels follow the index, so child 0 is A and child 1 is B. The temporary string
            // behind the label lasts until the end of this statement, which is enough because the
            // constructor copies it.
            auto* child =
                new AnsweringController(c.answers[i], &journal, std::string(1, char('A' + i)).c_str());
            group.addController(child->getClassName(), child->getController());
            // The group has its own reference by now, so dropping the test's one leaves the group
            // as the only holder.
            child->release();
        }
        FMessage message("Ping");
        EXPECT_EQ(group.getController()->handleMessage(&message), c.expected) << c.answers.size();
        EXPECT_EQ(journal, c.asked);
    }
}

// The group asks echo, echo sends the message back into the group, and that nested call returns 0
// without asking anyone. The outer walk then goes on to next, which gives 2. Without this guard
// echo and the group would call each other without end.
TEST_F(FControllerTest, groupDoesNotForwardAMessageThatComesBackWhileDispatching) {
    std::vector<std::string> journal;
    FControllerGroup group;
    auto* echo = new AnsweringController(0, &journal, "echo");
    auto* next = new AnsweringController(2, &journal, "next");
    echo->echoTo = group.getController();
    group.addController("echo", echo->getController());
    group.addController("next", next->getController());
    FMessage message("Ping");
    EXPECT_EQ(group.handleMessage(&message), 2);
    EXPECT_EQ(echo->echoAnswer, 0) << "the message sent back into the group is not handled";
    EXPECT_EQ(journal, (std::vector<std::string>{"echo", "next"}));
    // Once the walk is over the group dispatches again.
    journal.clear();
    // The guard has to be lifted when a walk ends; if it stayed set, this second call would return
    // 0 and leave the journal empty.
    EXPECT_EQ(group.handleMessage(&message), 2);
    EXPECT_EQ(journal.size(), 2u);
    echo->release();
    next->release();
}

TEST_F(FControllerTest, aChildThatLeavesItsGroupWhileAnsweringLivesToTheEndOfItsCall) {
    struct Case {
        const char* what;
        bool condition;
    };
    const Case cases[] = {{"message", false}, {"condition", true}};
    for (const Case& c : cases) {
        FControllerGroup group;
        auto* child = new SelfRemovingController(&group);
        group.addController("child", child->getController());
        // Now the group holds the only reference, so the removal inside the call would destroy the
        // child at once unless the group keeps another one while it waits for the answer.
        child->release();
        // The first case leaves selfRemoverGone true, so without this reset the second case would
        // see a stale value.
        selfRemoverGone = goneDuringItsOwnCall = false;

        FMessage message("Ping");
        if (c.condition)
            EXPECT_TRUE(group.checkCondition("any")) << c.what;
        else
            EXPECT_EQ(group.handleMessage(&message), 1) << c.what;
        EXPECT_FALSE(goneDuringItsOwnCall) << c.what;
        EXPECT_TRUE(selfRemoverGone) << c.what << ": released once its call returned";
        EXPECT_EQ(group.countControllers(), 0) << c.what;
    }
}

TEST_F(FControllerTest, groupConditionIsTrueAsSoonAsOneChildAnswersIt) {
    std::vector<std::string> journal;
    FControllerGroup group;
    auto* a = new AnsweringController(0, &journal, "A");
    auto* b = new AnsweringController(0, &journal, "B");
    auto* c = new AnsweringController(0, &journal, "C");
    // Only B knows isWarning, so the walk asks A, then B, and stops there without asking C.
    b->condition = "isWarning";
    for (auto* child : {a, b, c}) {
        group.addController(child->label.c_str(), child->getController());
        child->release();
    }
    EXPECT_TRUE(group.checkCondition("isWarning"));
    EXPECT_EQ(journal, (std::vector<std::string>{"A?isWarning", "B?isWarning"}));
    journal.clear();
    // No child has this condition, so false is returned only after all three have been asked.
    EXPECT_FALSE(group.checkCondition("hasButton2"));
    EXPECT_EQ(journal.size(), 3u);
}

TEST_F(FControllerTest, groupResolvesDottedPathsAndFallsBackToThePlainName) {
    FControllerGroup group;
    auto* mixer = new FController;
    auto* strip = new FController;
    auto* literal = new FController;
    mixer->setObject(strip->getController(), "strip", true);
    group.addController("mixer", mixer->getController());
    // The same controller is listed under names that themselves contain a dot, so the returned
    // pointer tells whether a name was taken as a path or as a whole.
    group.addController("mixer.strip", literal->getController());
    group.addController("mixer.bus", literal->getController());

    // With path resolving on, the path wins: "mixer.strip" leads to the object stored in mixer,
    // and spaces around the parts are ignored. With it off, the whole name is compared and literal
    // is found. For "mixer.bus" mixer has no such object, so the whole name is tried next.
    // "mixer." matches neither way and gives null.
    struct Case {
        bool resolvePaths;
        const char* name;
        IController* expected;
    } cases[] = {
        {true, "mixer.strip", strip->getController()},
        {true, " mixer . strip ", strip->getController()},
        {false, "mixer.strip", literal->getController()},
        {true, "mixer.bus", literal->getController()}, // bus is not found through mixer
        {true, "mixer", mixer->getController()},
        {true, "Mixer", nullptr},
        {true, "mixer.", nullptr},
        {true, "", nullptr},
        {true, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // All cases share one group, so the switch is set anew for each of them.
        group.setResolvePaths(c.resolvePaths);
        EXPECT_EQ(group.findController(c.name), c.expected)
            << (c.name ? c.name : "(null)") << " " << c.resolvePaths;
    }
    // getObject falls back to the group's own named objects.
    group.setObject(strip->getController(), "own", false);
    EXPECT_EQ(group.getObject("own"), strip->getController());
    EXPECT_EQ(group.getObject("mixer"), mixer->getController());
    // These give back the test's own references only. The group holds mixer once and literal
    // twice, and mixer holds strip, so all three last until the group goes.
    mixer->release();
    strip->release();
    literal->release();
}

TEST_F(FControllerTest, groupHoldsAReferenceOnEachChildUntilItIsRemoved) {
    auto* child = new FController;
    auto* other = new FController;
    {
        FControllerGroup group;
        group.addController("child", child->getController());
        group.addController("other", other->getController());
        EXPECT_EQ(child->getRefCount(), 2);
        EXPECT_EQ(group.getControllerAt(1), other->getController());
        EXPECT_STREQ(group.getControllerNameAt(0), "child");
        EXPECT_EQ(group.getControllerAt(2), nullptr);
        // An index below zero or equal to the count (2 here) gives null.
        EXPECT_EQ(group.getControllerAt(-1), nullptr);
        EXPECT_EQ(group.getControllerNameAt(2), nullptr);
        // A group reports the name of the base class, so its class name cannot be used to tell it
        // from a single controller.
        EXPECT_STREQ(group.getClassName(), "FController");

        CmObject* copy = group.clone();
        // One reference each for the test, the group and the copy make 3.
        EXPECT_EQ(child->getRefCount(), 3) << "a copied entry holds a reference of its own";
        copy->release();
        EXPECT_EQ(child->getRefCount(), 2);

        group.removeController(child->getController());
        // The test's own reference remains, so the pointer may still be passed to the second
        // removal below.
        EXPECT_EQ(child->getRefCount(), 1);
        EXPECT_EQ(group.countControllers(), 1);
        group.removeController(child->getController());
        EXPECT_EQ(group.countControllers(), 1) << "removing a child that is not there changes nothing";
    }
    // The group still held other when the block ended, and its destructor gave that reference
    // back.
    EXPECT_EQ(other->getRefCount(), 1);
    child->release();
    other->release();
}
