// The controller part: every operation reaches the owner's member of the same name, references
// count on the owner, and an owner without the template-filling operations answers like a
// controller with no named objects and no custom views.
#include "sequencer/ui/values/controllers/fcontrollerpart.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// An owner with only the required operations.
struct MinimalOwner {
    // The reference is counted before the pointer is handed out. An unknown id clears the output,
    // so a caller never keeps a stale pointer.
    tresult queryInterface(const TUID& iid, void** obj) {
        if (iid == IController::iid) {
            addRef();
            *obj = static_cast<IController*>(&part);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() { return ++references; }
    // Only counts and never deletes, because the owners in these tests live on the stack.
    uint32 release() { return --references; }
    int32 handleMessage(FMessage*) { return 7; }
    UValue* findValue(const char8*) { return nullptr; }
    bool checkCondition(const char8* name) { return std::strcmp(name, "Yes") == 0; }

    uint32 references = 1;
    FControllerPart<MinimalOwner> part{this};
};

// An owner that answers every operation itself.
struct FullOwner : MinimalOwner {
    // Returns the part inherited from MinimalOwner, which is a different object from fullPart, so
    // the test can tell that the answer came from the owner.
    FUnknown* getObject(const char8*) { return &part; }
    bool setObject(FUnknown* object, const char8*, bool shared) {
        stored = object;
        storedShared = shared;
        return true;
    }
    UView* createView(const char8*, UIViewElement*) { return created; }
    UView* onViewCreated(UView*, UIViewElement*) { return nullptr; }
    void onViewBuilt(UView* view, UIViewElement*) { built = view; }

    // The inherited part is typed on MinimalOwner and knows nothing of the operations added here.
    // Calls have to go through this part to reach them.
    FControllerPart<FullOwner> fullPart{this};
    FUnknown* stored = nullptr;
    bool storedShared = false;
    // A made-up address that is only compared; nothing may dereference it.
    UView* created = reinterpret_cast<UView*>(0x10);
    UView* built = nullptr;
};

TEST(ControllerPartTest, countsAndQueriesOnTheOwner) {
    MinimalOwner owner;
    IController* controller = &owner.part;
    EXPECT_EQ(2u, controller->addRef());
    EXPECT_EQ(1u, controller->release());
    void* obj = nullptr;
    EXPECT_EQ(kResultOk, controller->queryInterface(IController::iid, &obj));
    EXPECT_EQ(controller, obj);
    // The query through the part raised the owner's count from 1 to 2. It need not be given back,
    // since the count does not decide how long the owner lives.
    EXPECT_EQ(2u, owner.references);
    // A null message is fine because this owner ignores it; 7 is simply its fixed answer.
    EXPECT_EQ(7, controller->handleMessage(nullptr));
    EXPECT_TRUE(controller->checkCondition("Yes"));
    EXPECT_FALSE(controller->checkCondition("No"));
}

TEST(ControllerPartTest, anOwnerWithoutTemplateOperationsAnswersLikeAnEmptyController) {
    MinimalOwner owner;
    IController* controller = &owner.part;
    auto* view = reinterpret_cast<UView*>(0x20);
    EXPECT_EQ(nullptr, controller->getObject("Any"));
    EXPECT_FALSE(controller->setObject(controller, "Any", true));
    EXPECT_EQ(nullptr, controller->createView("Any", nullptr));
    // Without an operation of the owner's the view comes back unchanged, whereas FullOwner below
    // turns the same call into null.
    EXPECT_EQ(view, controller->onViewCreated(view, nullptr));
    controller->onViewBuilt(view, nullptr);
}

TEST(ControllerPartTest, anOwnerWithTemplateOperationsAnswersThem) {
    FullOwner owner;
    IController* controller = &owner.fullPart;
    auto* view = reinterpret_cast<UView*>(0x20);
    EXPECT_EQ(static_cast<FUnknown*>(&owner.part), controller->getObject("Any"));
    EXPECT_TRUE(controller->setObject(controller, "Any", true));
    // The object, the shared flag and the result all travel through the part unchanged.
    EXPECT_EQ(controller, owner.stored);
    EXPECT_TRUE(owner.storedShared);
    EXPECT_EQ(owner.created, controller->createView("Any", nullptr));
    EXPECT_EQ(nullptr, controller->onViewCreated(view, nullptr));
    controller->onViewBuilt(view, nullptr);
    EXPECT_EQ(view, owner.built);
}

} // namespace
