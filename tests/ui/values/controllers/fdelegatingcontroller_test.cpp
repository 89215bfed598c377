/*
 * Checks a controller that passes its calls on to an exchangeable target and is itself part of a
 * larger object. The target used here answers differently from an empty controller, so a call that
 * is not passed on shows up as a wrong result. Three things are covered in turn: the answers
 * without a target, the answers with one, and the reference held on the target while it is set,
 * exchanged and dropped. References taken through the controller's own interface count on the
 * embedding object, while those taken through the target's interfaces count on the target.
 */
#include "sequencer/ui/values/controllers/fdelegatingcontroller.h"

#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/values/controllers/fcontroller.h"
#include "sequencer/ui/values/controllers/uvaluecontainer.h"
#include "tests/support/ui/valuetest.h"

namespace {

// Two distinct addresses that stand for views. They are only compared and must not be
// dereferenced.
int viewStandIns[2];
UView* const kBuiltView = reinterpret_cast<UView*>(&viewStandIns[0]);
UView* const kCustomView = reinterpret_cast<UView*>(&viewStandIns[1]);

// A target whose every answer differs from the base controller's, so that passing on shows.
class AnsweringTarget : public UValueContainer {
public:
    // The value can then be found by its name "power" through the controller and by its tag 7
    // directly on the target.
    AnsweringTarget() { addBoolValue(this, 7, "power"); }
    int32 handleMessage(FMessage*) override { return 1; }
    bool checkCondition(const char8* name) override {
        return ConstString(name).compare(ConstString("isWarning")) == 0;
    }
    UView* createView(const char8*, UIViewElement*) override { return kCustomView; }
    // Null differs from the unchanged view that is returned when there is no target.
    UView* onViewCreated(UView*, UIViewElement*) override { return nullptr; }
    void onViewBuilt(UView* view, UIViewElement*) override { lastBuilt = view; }

    UView* lastBuilt = nullptr;
};

// An object that embeds the delegating controller and counts its references on itself.
class Embedding : public FObject {
public:
    // Both counting methods go to the owner, so the part, being a member, is never deleted through
    // a count of its own. It lives exactly as long as the object around it.
    class Part : public FDelegatingController {
    public:
        explicit Part(Embedding* owner) : owner(owner) {}
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }

    private:
        // A plain pointer without a reference; a counted one would make the object keep itself
        // alive.
        Embedding* owner;
    };
    Part delegating{this};
};

using FDelegatingControllerTest = ValueTest;

} // namespace

TEST_F(FDelegatingControllerTest, withoutATargetAnswersLikeAnEmptyController) {
    Embedding embedding;
    IController* face = &embedding.delegating;
    FMessage message("Ping");
    EXPECT_EQ(face->handleMessage(&message), 0);
    EXPECT_EQ(face->findValue("power"), nullptr);
    EXPECT_FALSE(face->checkCondition("isWarning"));
    EXPECT_EQ(face->getObject("child"), nullptr);
    EXPECT_EQ(face->createView("placeholder", nullptr), nullptr);
    EXPECT_EQ(face->onViewCreated(kBuiltView, nullptr), kBuiltView) << "the builder keeps every child view";
    face->onViewBuilt(kBuiltView, nullptr);

    struct Case {
        const char* name;
        TUID iid;
        bool answered;
    } cases[] = {{"FUnknown", FUnknown::iid, true},
                 {"IController", IController::iid, true},
                 {"IPlugController", IPlugController::iid, false},
                 {"IValuePlug", IValuePlug::iid, false}};
    for (const Case& c : cases) {
        // The output starts non-null so that a failed query has to clear it visibly.
        void* obj = reinterpret_cast<void*>(&message);
        const tresult result = face->queryInterface(c.iid, &obj);
        if (c.answered) {
            EXPECT_EQ(result, kResultOk) << c.name;
            EXPECT_EQ(obj, face) << c.name;
            EXPECT_EQ(embedding.getRefCount(), 2)
                << c.name << ": the reference counts on the embedding object";
            // Brings the embedding object back to 1, so the next case starts from the same count.
            face->release();
        } else {
            EXPECT_EQ(result, kNoInterface) << c.name;
            EXPECT_EQ(obj, nullptr) << c.name;
        }
    }
    EXPECT_EQ(embedding.getRefCount(), 1);
}

TEST_F(FDelegatingControllerTest, passesEveryOperationButStoringOnToTheTarget) {
    auto* target = new AnsweringTarget;
    auto* stored = new FController;
    auto* other = new FController;
    target->setObject(stored->getController(), "child", true);
    Embedding embedding;
    embedding.delegating.setTarget(target->getController());
    IController* face = &embedding.delegating;

    FMessage message("Ping");
    EXPECT_EQ(face->handleMessage(&message), 1);
    EXPECT_EQ(face->findValue("power"), target->findValueByTag(7));
    EXPECT_TRUE(face->checkCondition("isWarning"));
    EXPECT_EQ(face->createView("placeholder", nullptr), kCustomView);
    EXPECT_EQ(face->onViewCreated(kBuiltView, nullptr), nullptr);
    face->onViewBuilt(kBuiltView, nullptr);
    EXPECT_EQ(target->lastBuilt, kBuiltView);

    // Storing is the one operation that is not passed on: the call returns false, the target keeps
    // its own "child", and no reference is taken on other.
    EXPECT_FALSE(face->setObject(other->getController(), "child", true));
    EXPECT_EQ(face->getObject("child"), stored->getController()) << "the target's object stays";
    EXPECT_EQ(other->getRefCount(), 1);

    // The controller id answers the delegating part; other ids are the target's.
    void* obj = nullptr;
    ASSERT_EQ(face->queryInterface(IController::iid, &obj), kResultOk);
    EXPECT_EQ(obj, face);
    face->release();
    ASSERT_EQ(face->queryInterface(IPlugController::iid, &obj), kResultOk);
    EXPECT_EQ(obj, target->getPlugController());
    // This interface belongs to the target, so its count rises: one for the test, one for the
    // delegating controller and one for the query make 3.
    EXPECT_EQ(target->getRefCount(), 3);
    static_cast<IPlugController*>(obj)->release();

    target->release();
    stored->release();
    other->release();
}

TEST_F(FDelegatingControllerTest, exchangingTheTargetMovesTheHeldReference) {
    auto* first = new FController;
    auto* second = new FController;
    {
        FDelegatingController* held = nullptr;
        Embedding embedding;
        held = &embedding.delegating;
        held->setTarget(first->getController());
        // Setting the same target again must leave the count at 2, one for the test and one for
        // the controller.
        held->setTarget(first->getController());
        EXPECT_EQ(first->getRefCount(), 2) << "the same target twice holds one reference";
        held->setTarget(second->getController());
        EXPECT_EQ(first->getRefCount(), 1);
        EXPECT_EQ(second->getRefCount(), 2);
        // Null is a valid target: the held reference is given up and the controller is empty
        // again.
        held->setTarget(nullptr);
        EXPECT_EQ(second->getRefCount(), 1);
        EXPECT_EQ(held->getTarget(), nullptr);
        // Leaves a target in place so that the destructor has a reference to give back at the end
        // of the block.
        held->setTarget(first->getController());
    }
    EXPECT_EQ(first->getRefCount(), 1) << "the destructor releases the target";

    // A target kept alive only by the delegating controller survives being set again.
    Embedding embedding;
    auto* only = new FController;
    embedding.delegating.setTarget(only->getController());
    // The controller now has the only reference. Setting the same target again would destroy it if
    // the old reference were dropped before the new one was taken.
    only->release();
    embedding.delegating.setTarget(only->getController());
    EXPECT_EQ(only->getRefCount(), 1);
    second->release();
    first->release();
}
