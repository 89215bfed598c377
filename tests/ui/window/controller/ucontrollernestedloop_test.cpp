// Event loops started from inside a delivered message (a modal dialog, a popup, a tracking loop,
// a progress step) keep getting posted messages and deferred changes, each once and in posting
// order, and a message that posts itself again and pumps cannot recurse without end.
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "tests/support/ui/fakeeventhandler.h"
#include "tests/support/ui/ucontrollertestclock.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<std::string> nestedJournal;

class JournalView : public FObject {
public:
    void update(FUnknown*, int32 message) override {
        nestedJournal.push_back("change " + std::to_string(message));
    }
};

class NamedTarget : public CmObject {
public:
    explicit NamedTarget(std::string name) : name(std::move(name)) {}
    int32 handleMessage(FMessage* message) override {
        const std::string id = message->getID();
        nestedJournal.push_back(name + ":" + id);
        if (onMessage) onMessage(id);
        return 1;
    }
    std::string name;
    std::function<void(const std::string&)> onMessage;
};

// One turn of an event loop that runs inside a delivered message.
struct LoopKind {
    const char* name;
    std::function<void(UController&)> turn;
};

const std::vector<LoopKind>& loopKinds() {
    static const std::vector<LoopKind> kinds = {
        {"modal dialog loop", [](UController& c) { c.dispatchNextEvent(); }},
        {"tracking loop", [](UController& c) { c.flushEvents(); }},
        {"drag loop", [](UController& c) { c.processPendingEvent(); }},
        {"progress step",
         [](UController& c) {
             TestClock::advance(UController::kCheckInterval + 1);
             c.checkEvents();
         }},
    };
    return kinds;
}

class UControllerNestedLoop : public ::testing::Test {
protected:
    void SetUp() override {
        nestedJournal.clear();
        messenger = FMessenger::instance();
        ASSERT_NE(messenger, nullptr);
        // Other tests put stand-ins into the seam.
        FMessenger::connectToIdle();
        // The frame's timer: every flush and every dispatched event runs the idle step.
        platform.onFlush = [this] { controller.idle(); };
        platform.onDispatch = [this] { controller.idle(); };
        model.addDependent(&view);
    }
    void TearDown() override {
        model.removeDependent(nullptr);
        messenger->cancelMessages(&dialog);
        messenger->cancelMessages(&other);
    }

    void post(NamedTarget& target, const char8* id) { messenger->postMessage(&target, new FMessage(id)); }

    ScopedTestClock clock;
    FakeEventHandler platform;
    UController controller;
    FMessenger* messenger = nullptr;
    FObject model;
    JournalView view;
    NamedTarget dialog{"dialog"};
    NamedTarget other{"other"};
};

} // namespace

// "open" runs a loop until "close" arrives, the way a dialog waits for its close request. The
// message queued behind "open" and the ones posted from inside the loop all arrive inside it, in
// posting order and once each, and a change deferred meanwhile reaches its view.
TEST_F(UControllerNestedLoop, loopStartedByAMessageGetsTheMessagesPostedAfterIt) {
    for (const LoopKind& kind : loopKinds()) {
        SCOPED_TRACE(kind.name);
        nestedJournal.clear();
        bool closed = false;
        int turns = 0;
        dialog.onMessage = [&](const std::string& id) {
            if (id == "close") closed = true;
            if (id != "open") return;
            model.notifyChangedLater(5);
            post(dialog, "close");
            post(other, "after");
            while (!closed && turns < 20) {
                kind.turn(controller);
                ++turns;
            }
            nestedJournal.push_back("loop returned");
        };
        post(dialog, "open");
        post(other, "queued");
        controller.idle();
        EXPECT_TRUE(closed) << "the loop never got its close request";
        EXPECT_EQ(nestedJournal, (std::vector<std::string>{"dialog:open", "change 5", "other:queued",
                                                           "dialog:close", "other:after", "loop returned"}));
        EXPECT_FALSE(messenger->isMessagePending(nullptr, nullptr));
        controller.idle();
        EXPECT_EQ(nestedJournal.size(), 6u) << "a message was delivered twice";
    }
}

// A loop inside a loop inside a message: each level gets the messages it waits for, and the
// outer one finishes after the inner one returned.
TEST_F(UControllerNestedLoop, loopsNestTwoDeep) {
    bool innerClosed = false;
    bool outerClosed = false;
    dialog.onMessage = [&](const std::string& id) {
        if (id == "close") outerClosed = true;
        if (id != "open") return;
        post(other, "open");
        for (int turns = 0; !outerClosed && turns < 20; ++turns) controller.dispatchNextEvent();
    };
    other.onMessage = [&](const std::string& id) {
        if (id == "close") innerClosed = true;
        if (id != "open") return;
        post(other, "close");
        for (int turns = 0; !innerClosed && turns < 20; ++turns) controller.flushEvents();
        post(dialog, "close");
    };
    post(dialog, "open");
    controller.idle();
    EXPECT_TRUE(innerClosed);
    EXPECT_TRUE(outerClosed);
    EXPECT_EQ(nestedJournal,
              (std::vector<std::string>{"dialog:open", "other:open", "other:close", "dialog:close"}));
}

// A message that posts itself again and pumps at once: every delivery starts another nested
// delivery. The nesting stops at a bounded depth and the rest waits for later idle steps, still
// in order and never twice.
TEST_F(UControllerNestedLoop, selfRepostingPumpingMessageNestsBoundedly) {
    for (const LoopKind& kind : loopKinds()) {
        SCOPED_TRACE(kind.name);
        nestedJournal.clear();
        int depth = 0;
        int deepest = 0;
        int sequence = 0;
        std::vector<int> seen;
        dialog.onMessage = [&](const std::string& id) {
            seen.push_back(std::stoi(id.substr(4)));
            ++depth;
            deepest = std::max(deepest, depth);
            const std::string next = "tick" + std::to_string(++sequence);
            post(dialog, next.c_str());
            kind.turn(controller);
            --depth;
        };
        post(dialog, "tick0");
        controller.idle();
        EXPECT_LE(deepest, UController::kMaxNestedDeliveries);
        for (int step = 0; step < 3; ++step) controller.idle();
        for (size_t i = 0; i < seen.size(); ++i)
            ASSERT_EQ(seen[i], static_cast<int>(i)) << "out of order or twice";
        EXPECT_TRUE(messenger->isMessagePending(&dialog)) << "the last tick waits for the next step";
        messenger->cancelMessages(&dialog);
    }
}

// Entering the idle step again straight from a delivered message (not through an event loop)
// delivers nothing: the delivery around it is still under way.
TEST_F(UControllerNestedLoop, directIdleFromAMessageDeliversNothing) {
    dialog.onMessage = [&](const std::string& id) {
        if (id != "open") return;
        post(other, "after");
        controller.idle();
        controller.deliverDeferredUpdates();
        nestedJournal.push_back("handler returned");
    };
    post(dialog, "open");
    controller.idle();
    EXPECT_EQ(nestedJournal, (std::vector<std::string>{"dialog:open", "handler returned"}));
    controller.idle();
    EXPECT_EQ(nestedJournal.back(), "other:after");
}

namespace {

class NestedPopupLoop : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        FMessenger::connectToIdle();
        // The frame's timer runs the idle step between events; after many turns without the
        // close request the window is closed anyway, so that a failing test cannot hang.
        events.onDispatch = [this] {
            if (++turns > 50 && popup && popup->isWindowOpen()) popup->close();
            controller.idle();
        };
    }
    void TearDown() override {
        FMessenger::instance()->cancelMessages(&opener);
        FMessenger::instance()->cancelMessages(&closer);
        WindowTest::TearDown();
    }

    FakeEventHandler events;
    NamedTarget opener{"opener"};
    NamedTarget closer{"closer"};
    JournalWindow* popup = nullptr;
    int turns = 0;
};

} // namespace

// A popup window opened from a delivered message closes on a request posted after its loop began.
TEST_F(NestedPopupLoop, popupOpenedByAMessageClosesOnAPostedRequest) {
    opener.onMessage = [&](const std::string&) {
        popup = openWindow("popup", UWindow::kPopup);
        popup->addRef();
        FMessenger::instance()->postMessage(&closer, new FMessage("close"));
        controller.runPopupLoop(popup);
        nestedJournal.push_back("loop returned");
    };
    closer.onMessage = [&](const std::string&) {
        if (popup && popup->isWindowOpen()) popup->close();
    };
    nestedJournal.clear();
    FMessenger::instance()->postMessage(&opener, new FMessage("open"));
    controller.idle();
    EXPECT_EQ(nestedJournal, (std::vector<std::string>{"opener:open", "closer:close", "loop returned"}));
    EXPECT_LE(turns, 50) << "the popup never got its close request";
    if (popup) popup->release();
}
