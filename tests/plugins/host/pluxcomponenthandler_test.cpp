// The plug-in's callbacks through the host's component handler: on the main thread they reach
// the target at once; from another thread (as the test plug-in's editor edits from its own
// thread) they are queued and delivered by the main loop's message step, in order and on the
// main thread, and a detached handler drops what is queued.
#include "sequencer/plugins/host/pluxcomponenthandler.h"

#include "sequencer/foundation/messages/fmessenger.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Records each callback with whether it ran on the thread that made the target.
class RecordingTarget : public IPluxCallbackTarget {
public:
    tresult beginEdit(Plux::ParamID id) override { return note("begin " + std::to_string(id)); }
    tresult performEdit(Plux::ParamID id, Plux::ParamValue value) override {
        return note("perform " + std::to_string(id) + " " + std::to_string(value));
    }
    tresult endEdit(Plux::ParamID id) override { return note("end " + std::to_string(id)); }
    tresult restartComponent(int32 flags) override { return note("restart " + std::to_string(flags)); }
    tresult setDirty(bool state) override { return note("dirty " + std::to_string(state)); }
    tresult requestOpenEditor(const char8* name) override {
        note(std::string("open ") + name);
        return std::string(name) == "editor" ? kResultOk : kNotImplemented;
    }
    tresult startGroupEdit() override { return note("startGroup"); }
    tresult finishGroupEdit() override { return note("finishGroup"); }
    tresult notifyUnitSelection(Plux::UnitID unitId) override {
        return note("unit " + std::to_string(unitId));
    }
    tresult notifyProgramListChange(Plux::ProgramListID listId, int32 programIndex) override {
        return note("programList " + std::to_string(listId) + " " + std::to_string(programIndex));
    }

    std::vector<std::string> calls;
    bool allOnMainThread = true;

private:
    tresult note(const std::string& call) {
        calls.push_back(call);
        if (std::this_thread::get_id() != owner) allOnMainThread = false;
        return kResultOk;
    }
    std::thread::id owner = std::this_thread::get_id();
};

// Every callback of the three interfaces once, in a fixed order, as a plug-in makes them.
void callEverything(PluxComponentHandler& handler, std::vector<tresult>& answers) {
    answers.push_back(handler.beginEdit(7));
    answers.push_back(handler.performEdit(7, 0.25));
    answers.push_back(handler.performEdit(7, 0.5));
    answers.push_back(handler.endEdit(7));
    answers.push_back(handler.restartComponent(4));
    answers.push_back(handler.setDirty(true));
    answers.push_back(handler.requestOpenEditor("view"));
    answers.push_back(handler.startGroupEdit());
    answers.push_back(handler.finishGroupEdit());
    answers.push_back(handler.notifyUnitSelection(2));
    answers.push_back(handler.notifyProgramListChange(3, 1));
}

const std::vector<std::string> kEverything = {
    "begin 7",   "perform 7 0.250000", "perform 7 0.500000", "end 7",  "restart 4",       "dirty 1",
    "open view", "startGroup",         "finishGroup",        "unit 2", "programList 3 1",
};

void dispatch() {
    ASSERT_NE(FMessenger::instance(), nullptr);
    FMessenger::instance()->dispatchMessages();
}

} // namespace

TEST(PluxComponentHandler, answersTheThreeCallbackInterfaces) {
    RecordingTarget target;
    auto* handler = new PluxComponentHandler(&target);
    const TUID ids[] = {IPluxComponentHandler::iid, IPluxComponentHandler2::iid, IPluxUnitHandler::iid,
                        FUnknown::iid};
    for (const TUID& iid : ids) {
        void* answer = nullptr;
        ASSERT_EQ(handler->queryInterface(iid, &answer), kResultOk);
        static_cast<FUnknown*>(answer)->release();
    }
    EXPECT_EQ(handler->getRefCount(), 1);
    handler->release();
}

TEST(PluxComponentHandler, onTheMainThreadCallbacksReachTheTargetAtOnceWithItsAnswers) {
    RecordingTarget target;
    auto* handler = new PluxComponentHandler(&target);
    std::vector<tresult> answers;
    callEverything(*handler, answers);
    EXPECT_EQ(target.calls, kEverything);
    EXPECT_EQ(answers[6], kNotImplemented) << "the target's answer to an editor it does not know";
    EXPECT_EQ(handler->countQueued(), 0);
    handler->release();
}

// An editor thread's edits are never run on that thread: they wait for the main loop, which
// delivers them in the order they came.
TEST(PluxComponentHandler, callbacksFromAnotherThreadArePostedToTheMainThreadInOrder) {
    RecordingTarget target;
    auto* handler = new PluxComponentHandler(&target);
    std::vector<tresult> answers;
    std::thread editor([&] {
        callEverything(*handler, answers);
        for (int i = 0; i < 100; i++) handler->performEdit(1, i / 100.);
    });
    editor.join();
    EXPECT_TRUE(target.calls.empty()) << "nothing ran on the editor's thread";
    EXPECT_EQ(handler->countQueued(), int32(kEverything.size()) + 100);
    for (tresult answer : answers) EXPECT_EQ(answer, kResultOk);
    EXPECT_EQ(FMessenger::instance()->isMessagePending(static_cast<CmObject*>(handler),
                                                       PluxComponentHandler::kDeliverMessage),
              true);

    dispatch();
    ASSERT_EQ(target.calls.size(), kEverything.size() + 100);
    EXPECT_EQ(std::vector<std::string>(target.calls.begin(), target.calls.begin() + long(kEverything.size())),
              kEverything);
    EXPECT_EQ(target.calls.back(), "perform 1 0.990000");
    EXPECT_TRUE(target.allOnMainThread);
    EXPECT_EQ(handler->countQueued(), 0);

    // A second burst posts again.
    std::thread again([&] { handler->endEdit(1); });
    again.join();
    dispatch();
    EXPECT_EQ(target.calls.back(), "end 1");
    handler->release();
}

TEST(PluxComponentHandler, detachingDropsWhatIsQueuedAndRefusesLaterCallbacks) {
    RecordingTarget target;
    auto* handler = new PluxComponentHandler(&target);
    std::thread editor([&] { handler->performEdit(3, 0.75); });
    editor.join();
    ASSERT_EQ(handler->countQueued(), 1);
    handler->detach();
    EXPECT_EQ(handler->countQueued(), 0);
    EXPECT_FALSE(FMessenger::instance()->isMessagePending(static_cast<CmObject*>(handler)));
    tresult late = kResultOk;
    std::thread after([&] { late = handler->beginEdit(3); });
    after.join();
    EXPECT_EQ(late, kResultFalse);
    EXPECT_EQ(handler->beginEdit(3), kResultFalse);
    dispatch();
    EXPECT_TRUE(target.calls.empty());
    EXPECT_EQ(handler->getRefCount(), 1) << "the cancelled message gave its reference back";
    handler->release();
}

// A plug-in's editor name is kept up to 127 characters while it waits for the main loop.
TEST(PluxComponentHandler, aQueuedEditorRequestKeepsABoundedName) {
    RecordingTarget target;
    auto* handler = new PluxComponentHandler(&target);
    std::string longName(300, 'n');
    std::thread editor([&] {
        handler->requestOpenEditor(longName.c_str());
        handler->requestOpenEditor(nullptr);
    });
    editor.join();
    dispatch();
    ASSERT_EQ(target.calls.size(), 2u);
    EXPECT_EQ(target.calls[0], "open " + std::string(PluxComponentHandler::kMaxEditorName, 'n'));
    EXPECT_EQ(target.calls[1], "open ");
    handler->release();
}
