#include "sequencer/ui/window/controller/ucontroller.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/threads/messagedispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> controllerJournal;

class Model : public FObject {};

class View : public FObject {
public:
    void update(FUnknown*, int32 message) override {
        controllerJournal.push_back("change " + std::to_string(message));
    }
};

Model* messageTarget = nullptr;

// Stands in for the messenger: a posted message that defers a change of the model.
void dispatchOneMessage() {
    controllerJournal.push_back("message");
    if (messageTarget) messageTarget->notifyChangedLater(9);
}

class UControllerIdle : public ::testing::Test {
protected:
    void SetUp() override {
        controllerJournal.clear();
        handler = UpdateHandler::instance(true);
        ASSERT_NE(handler, nullptr);
        ASSERT_EQ(FObject::getUpdateHandler(), static_cast<IUpdateHandler*>(handler));
        model.addDependent(&view);
        // The messenger of the test program stays cut off only while a test runs.
        previousDispatcher = setPostedMessageDispatcher(nullptr);
    }
    void TearDown() override {
        setPostedMessageDispatcher(previousDispatcher);
        messageTarget = nullptr;
        model.removeDependent(nullptr);
    }

    UpdateHandler* handler = nullptr;
    PostedMessageDispatcher previousDispatcher = nullptr;
    UController controller;
    Model model;
    View view;
};

} // namespace

TEST_F(UControllerIdle, deliversMergedDeferredChanges) {
    model.notifyChangedLater(1);
    model.notifyChangedLater(1);
    model.notifyChangedLater(3);
    EXPECT_TRUE(controllerJournal.empty()) << "deferred changes wait for the idle step";
    controller.idle();
    EXPECT_EQ(controllerJournal, (std::vector<std::string>{"change 1", "change 3"}));
    controller.idle();
    EXPECT_EQ(controllerJournal.size(), 2u);
}

TEST_F(UControllerIdle, deliversChangesThenMessagesThenTheirChanges) {
    setPostedMessageDispatcher(&dispatchOneMessage);
    messageTarget = &model;
    model.notifyChangedLater(1);
    controller.idle();
    EXPECT_EQ(controllerJournal, (std::vector<std::string>{"change 1", "message", "change 9"}));
}

TEST_F(UControllerIdle, suspendedIdleDeliversNothingUntilResumed) {
    setPostedMessageDispatcher(&dispatchOneMessage);
    model.notifyChangedLater(1);
    controller.suspendIdle(true);
    controller.idle();
    controller.deliverDeferredUpdates();
    EXPECT_TRUE(controllerJournal.empty());
    controller.suspendIdle(false);
    controller.idle();
    EXPECT_EQ(controllerJournal, (std::vector<std::string>{"change 1", "message"}));
}

TEST_F(UControllerIdle, nestedIdleFromDeliveryReturnsAtOnce) {
    class Reentering : public FObject {
    public:
        explicit Reentering(UController& controller) : controller(controller) {}
        void update(FUnknown*, int32) override {
            ++calls;
            controller.idle();
            deliveredInside = controllerJournal.size();
        }
        UController& controller;
        int calls = 0;
        size_t deliveredInside = 99;
    } reentering(controller);
    Model other;
    other.addDependent(&reentering);
    other.notifyChangedLater(1);
    model.notifyChangedLater(2);
    controller.idle();
    EXPECT_EQ(reentering.calls, 1);
    EXPECT_EQ(reentering.deliveredInside, 0u) << "the nested idle step delivered the queue";
    EXPECT_EQ(controllerJournal, (std::vector<std::string>{"change 2"}));
    other.removeDependent(nullptr);
}
