// The event handler registry's fan-out and lifetime, and the event service's registration,
// bridge and observer broadcast.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/controller/ieventservice.h"
#include "sequencer/ui/window/controller/ueventhandlerregistry.h"
#include "sequencer/ui/window/controller/ueventservice.h"
#include "sequencer/ui/window/core/iapplicationobserver.h"
#include "sequencer/ui/window/windows/iwindow.h"
#include "sequencer/ui/window/windows/udocumentwindow.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> calls;

class RecordingHandler : public UEventHandler {
public:
    RecordingHandler(const char* name, bool answer) : name(name), answer(answer) {}

    bool onMouseDown(UWindow*, uint16 buttons) override { return record("down " + std::to_string(buttons)); }
    bool onMouseUp(UWindow*, uint16) override { return record("up"); }
    bool onMouseMove(UWindow*) override { return record("move"); }
    void onMouseLeave(UWindow*) override { record("leave"); }
    bool onMouseWheel(UWindow*, int32 x, int32 y, int32 a, int32 b) override {
        return record("wheel " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(a) + " " +
                      std::to_string(b));
    }
    bool onKeyDown(const UKeyCode& key) override { return record("key " + std::to_string(key.virtualKey)); }
    bool onKeyUp(const UKeyCode&) override { return record("keyup"); }
    void onWindowMoved(UWindow*) override { record("moved"); }
    void onWindowResized(UWindow*) override { record("resized"); }
    void onWindowOpened(UWindow*, bool opened) override { record(opened ? "opened" : "closing"); }
    void onApplicationActivated(bool active) override { record(active ? "active" : "inactive"); }
    void onCommandPerformed(const char8* category, const char8* command, const char16*) override {
        record(std::string("command ") + category + "/" + command);
    }

    bool record(const std::string& what) {
        calls.push_back(name + " " + what);
        if (onCall) onCall();
        return answer;
    }

    std::string name;
    bool answer;
    void (*onCall)() = nullptr;
};

class EventRegistry : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        UEventHandlerRegistry::terminate();
    }
    void TearDown() override { UEventHandlerRegistry::terminate(); }
};

} // namespace

TEST_F(EventRegistry, everyHandlerIsCalledInOrderAndAnyTrueConsumes) {
    struct Case {
        bool firstAnswer;
        bool secondAnswer;
        bool consumed;
    };
    const Case cases[] = {
        {false, false, false}, {true, false, true}, {false, true, true}, {true, true, true}};
    for (const Case& c : cases) {
        RecordingHandler a("a", c.firstAnswer);
        RecordingHandler b("b", c.secondAnswer);
        UEventHandlerRegistry::addHandler(&a);
        UEventHandlerRegistry::addHandler(&b);
        UEventHandler* current = UEventHandlerRegistry::getCurrent();
        ASSERT_NE(current, nullptr);
        calls.clear();
        EXPECT_EQ(current->onMouseDown(nullptr, 1), c.consumed);
        EXPECT_EQ(current->onKeyDown(UKeyCode(0, UKeyCode::kTab, 0)), c.consumed);
        EXPECT_EQ(current->onMouseWheel(nullptr, 3, 4, 1, -1), c.consumed);
        current->onWindowOpened(nullptr, true);
        current->onApplicationActivated(false);
        EXPECT_EQ(calls, (std::vector<std::string>{"a down 1", "b down 1", "a key 2", "b key 2",
                                                   "a wheel 3 4 1 -1", "b wheel 3 4 1 -1", "a opened",
                                                   "b opened", "a inactive", "b inactive"}));
        UEventHandlerRegistry::removeHandler(&a);
        UEventHandlerRegistry::removeHandler(&b);
    }
}

TEST_F(EventRegistry, existsExactlyWhileAHandlerIsRegistered) {
    RecordingHandler a("a", false);
    RecordingHandler b("b", false);
    EXPECT_EQ(UEventHandlerRegistry::getCurrent(), nullptr);
    UEventHandlerRegistry::removeHandler(&a);
    EXPECT_EQ(UEventHandlerRegistry::instance(), nullptr) << "removing without a registry makes none";

    UEventHandlerRegistry::addHandler(&a);
    UEventHandlerRegistry* first = UEventHandlerRegistry::instance();
    ASSERT_NE(first, nullptr);
    UEventHandlerRegistry::removeHandler(&b);
    EXPECT_EQ(UEventHandlerRegistry::instance(), first) << "an unknown handler changes nothing";
    EXPECT_EQ(first->countHandlers(), 1);

    UEventHandlerRegistry::removeHandler(&a);
    EXPECT_EQ(UEventHandlerRegistry::instance(), nullptr);
    EXPECT_EQ(UEventHandlerRegistry::getCurrent(), nullptr);

    UEventHandlerRegistry::addHandler(&b);
    ASSERT_NE(UEventHandlerRegistry::getCurrent(), nullptr) << "the next handler makes a new registry";
    calls.clear();
    UEventHandlerRegistry::getCurrent()->onMouseLeave(nullptr);
    EXPECT_EQ(calls, std::vector<std::string>{"b leave"});

    CmObject* copy = UEventHandlerRegistry::instance()->clone();
    EXPECT_EQ(static_cast<UEventHandlerRegistry*>(copy)->getHandler(0), &b);
    copy->release();
    EXPECT_NE(UEventHandlerRegistry::instance(), nullptr)
        << "a copy is not published and takes nothing along";
    EXPECT_TRUE(
        FObject::classNameIs(UEventHandlerRegistry::instance()->getClassName(), "UEventHandlerRegistry"));
}

namespace {

RecordingHandler* removedDuringCall = nullptr;

void removeOther() {
    if (removedDuringCall) {
        UEventHandlerRegistry::removeHandler(removedDuringCall);
        removedDuringCall = nullptr;
    }
}

} // namespace

TEST_F(EventRegistry, aHandlerMayRemoveHandlersWhileItIsTold) {
    RecordingHandler a("a", false);
    RecordingHandler b("b", false);
    a.onCall = &removeOther;
    UEventHandlerRegistry::addHandler(&a);
    UEventHandlerRegistry::addHandler(&b);
    removedDuringCall = &b;
    UEventHandlerRegistry::getCurrent()->onMouseMove(nullptr);
    EXPECT_EQ(calls, std::vector<std::string>{"a move"}) << "the count is read again after every call";

    removedDuringCall = &a;
    calls.clear();
    UEventHandlerRegistry::getCurrent()->onMouseMove(nullptr);
    EXPECT_EQ(calls, std::vector<std::string>{"a move"});
    EXPECT_EQ(UEventHandlerRegistry::instance(), nullptr) << "the last one leaving ends the registry";
}

// --- the event service ---

namespace {

class ExternalHandler : public IExternalEventHandler {
public:
    ExternalHandler(const char* name, tresult answer) : name(name), answer(answer) {}
    tresult queryInterface(const TUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }

    tresult onMouseDown(FUnknown*, int32 x, int32 y, uint16 b) override {
        return record("down " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(b));
    }
    tresult onMouseUp(FUnknown*, int32, int32, uint16) override { return record("up"); }
    tresult onMouseMove(FUnknown*, int32, int32) override { return record("move"); }
    tresult onMouseWheel(FUnknown*, int32, int32, int32 a, int32 b) override {
        return record("wheel " + std::to_string(a) + " " + std::to_string(b));
    }
    tresult onWindowMoved(FUnknown*, int32, int32) override { return record("moved"); }
    tresult onWindowSized(FUnknown*, int32, int32) override { return record("sized"); }
    tresult onWindowOpened(FUnknown*, bool opened) override { return record(opened ? "opened" : "closing"); }
    tresult onKeyDown(char16 c, uint8 key, uint8 mods) override {
        return record("key " + std::to_string(int(c)) + " " + std::to_string(key) + " " +
                      std::to_string(mods));
    }
    tresult onKeyUp(char16, uint8, uint8) override { return record("keyup"); }

    tresult record(const std::string& what) {
        calls.push_back(name + " " + what);
        return answer;
    }
    std::string name;
    tresult answer;
};

class Observer : public IApplicationObserver {
public:
    explicit Observer(const char* name) : name(name) {}
    tresult queryInterface(const TUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    void onCommand(const char8* category, const char8* command, const char16*) override {
        calls.push_back(name + " command " + category + "/" + command);
    }
    void onAction(const char8*, const char8* action, const char16*, const char16*) override {
        calls.push_back(name + " action " + action);
    }
    void onValueChanged(IValuePlug*) override { calls.push_back(name + " value"); }
    void onNotification(FUnknown*, int32) override { calls.push_back(name + " note"); }
    std::string name;
};

class EventService : public EventRegistry {
protected:
    void SetUp() override {
        EventRegistry::SetUp();
        service = new UEventService;
    }
    void TearDown() override {
        service->release();
        EventRegistry::TearDown();
    }
    UEventService* service = nullptr;
};

} // namespace

TEST_F(EventService, theFirstExternalHandlerAnsweringZeroConsumesTheEvent) {
    struct Case {
        tresult first;
        tresult second;
        bool consumed;
        std::vector<std::string> keyCalls;
    };
    const Case cases[] = {
        {kResultOk, kResultOk, true, {"x key 97 0 4"}},
        {kResultFalse, kResultOk, true, {"x key 97 0 4", "y key 97 0 4"}},
        {kResultFalse, kNotImplemented, false, {"x key 97 0 4", "y key 97 0 4"}},
    };
    for (const Case& c : cases) {
        ExternalHandler x("x", c.first);
        ExternalHandler y("y", c.second);
        ASSERT_EQ(service->addEventHandler(&x), kResultOk);
        ASSERT_EQ(service->addEventHandler(&y), kResultOk);
        UEventHandler* current = UEventHandlerRegistry::getCurrent();
        ASSERT_NE(current, nullptr) << "the bridge joins the registry with the first handler";
        calls.clear();
        EXPECT_EQ(current->onKeyDown(UKeyCode(u'a', 0, UKeyCode::kControl)), c.consumed);
        EXPECT_EQ(calls, c.keyCalls);
        calls.clear();
        EXPECT_EQ(current->onMouseWheel(nullptr, 1, 2, 120, 0), c.consumed);
        calls.clear();
        current->onWindowOpened(nullptr, false);
        current->onApplicationActivated(true);
        current->onMouseLeave(nullptr);
        EXPECT_EQ(calls, (std::vector<std::string>{"x closing", "y closing"}))
            << "window changes reach every handler; leave and activation are not passed on";
        EXPECT_EQ(service->removeEventHandler(&x), kResultOk);
        EXPECT_EQ(service->removeEventHandler(&y), kResultOk);
        EXPECT_EQ(UEventHandlerRegistry::getCurrent(), nullptr) << "the bridge leaves with the last handler";
    }
}

TEST_F(EventService, registrationKeepsOneEntryAndRefusesUnknownRemovals) {
    ExternalHandler x("x", kResultOk);
    Observer o("o");
    EXPECT_EQ(service->addEventHandler(&x), kResultOk);
    EXPECT_EQ(service->addEventHandler(&x), kResultOk);
    EXPECT_EQ(service->countEventHandlers(), 1);
    EXPECT_EQ(service->removeEventHandler(&x), kResultOk);
    EXPECT_EQ(service->removeEventHandler(&x), kInvalidArgument);
    EXPECT_EQ(service->removeObserver(&o), kInvalidArgument);
    EXPECT_EQ(service->addEventHandler(nullptr), kInvalidArgument);

    void* found = nullptr;
    ASSERT_EQ(service->queryInterface(IEventService::iid, &found), kResultOk);
    EXPECT_EQ(found, static_cast<IEventService*>(service));
    service->release();
    ASSERT_EQ(service->queryInterface(IApplicationObserver::iid, &found), kResultOk);
    EXPECT_EQ(found, service->getBroadcaster());
    service->release();
}

TEST_F(EventService, observersAreReachedThroughThePublishedBroadcaster) {
    Observer o("o");
    Observer p("p");
    ASSERT_EQ(getApplicationObserver(), nullptr);
    EXPECT_EQ(service->addObserver(&o), kResultOk);
    EXPECT_EQ(service->addObserver(&p), kResultOk);
    IApplicationObserver* published = getApplicationObserver();
    ASSERT_EQ(published, service->getBroadcaster());
    published->onCommand("File", "Save", u"Save");
    published->onAction("Edit", "Cut", u"Cut", u"");
    published->onValueChanged(nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"o command File/Save", "p command File/Save", "o action Cut",
                                               "p action Cut", "o value", "p value"}));
    EXPECT_EQ(service->removeObserver(&o), kResultOk);
    EXPECT_EQ(getApplicationObserver(), published);
    EXPECT_EQ(service->removeObserver(&p), kResultOk);
    EXPECT_EQ(getApplicationObserver(), nullptr) << "the last observer leaving withdraws the broadcaster";
}

TEST_F(EventService, destroyingTheServiceLeavesNoBridgeAndNoObserverBehind) {
    ExternalHandler x("x", kResultOk);
    Observer o("o");
    service->addEventHandler(&x);
    service->addObserver(&o);
    service->release();
    service = new UEventService;
    EXPECT_EQ(UEventHandlerRegistry::getCurrent(), nullptr);
    EXPECT_EQ(getApplicationObserver(), nullptr);
}

TEST_F(EventService, theClassFactoryHandsOutTheOneServiceByClassId) {
    FUnknown* made = ClassFactory::instance()->createInstance(IEventService::iid);
    ASSERT_NE(made, nullptr);
    FUnknown* again = ClassFactory::instance()->createInstance(IEventService::iid);
    EXPECT_EQ(made, again);
    EXPECT_EQ(made, static_cast<FUnknown*>(UEventService::instance(false)));
    again->release();
    made->release();
}

// --- with real windows ---

namespace {

class IdentityHandler : public ExternalHandler {
public:
    IdentityHandler() : ExternalHandler("x", kResultFalse) {}
    tresult onWindowOpened(FUnknown* window, bool opened) override {
        identities.push_back(window);
        return ExternalHandler::onWindowOpened(window, opened);
    }
    std::vector<FUnknown*> identities;
};

class WindowEvents : public WindowTest {
protected:
    void TearDown() override {
        UEventHandlerRegistry::terminate();
        WindowTest::TearDown();
    }
};

} // namespace

TEST_F(WindowEvents, openingAndClosingADocumentWindowReachesHandlersAndExternalHandlers) {
    calls.clear();
    RecordingHandler handler("h", false);
    UEventHandlerRegistry::addHandler(&handler);
    auto* service = new UEventService;
    IdentityHandler external;
    service->addEventHandler(&external);

    auto* window = new UDocWindow(URect(), UWindow::kSizable, u"Document");
    ASSERT_TRUE(window->open());
    void* expected = nullptr;
    ASSERT_EQ(window->queryInterface(IWindow::iid, &expected), kResultOk);
    static_cast<FUnknown*>(expected)->release();
    window->close();

    EXPECT_NE(std::find(calls.begin(), calls.end(), "h opened"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "h closing"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "x opened"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "x closing"), calls.end());
    ASSERT_FALSE(external.identities.empty());
    EXPECT_EQ(external.identities.front(), static_cast<FUnknown*>(expected))
        << "a window is its window interface";

    service->release();
    UEventHandlerRegistry::removeHandler(&handler);
}

namespace {

// A view that listens to the raw events itself, registered for itself.
class ListeningView : public UView, public RecordingHandler {
public:
    ListeningView() : RecordingHandler("view", false) { UEventHandlerRegistry::addHandler(this, this); }
};

} // namespace

TEST_F(EventRegistry, aDestroyedViewsHandlersAreDroppedAndHearNothingMore) {
    RecordingHandler other("other", false);
    RecordingHandler forKept("for kept", false);
    auto* listening = new ListeningView;
    auto* kept = new UView;
    UEventHandlerRegistry::addHandler(&other);
    UEventHandlerRegistry::addHandler(&forKept, kept);
    ASSERT_EQ(UEventHandlerRegistry::instance()->countHandlers(), 3);

    listening->release();
    ASSERT_NE(UEventHandlerRegistry::instance(), nullptr);
    ASSERT_EQ(UEventHandlerRegistry::instance()->countHandlers(), 2);
    EXPECT_EQ(UEventHandlerRegistry::instance()->getHandler(0), &other);
    EXPECT_EQ(UEventHandlerRegistry::instance()->getHandler(1), &forKept);
    calls.clear();
    UEventHandlerRegistry::getCurrent()->onKeyDown(UKeyCode(0, UKeyCode::kTab, 0));
    UEventHandlerRegistry::getCurrent()->onWindowMoved(nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"other key " + std::to_string(UKeyCode::kTab),
                                               "for kept key " + std::to_string(UKeyCode::kTab),
                                               "other moved", "for kept moved"}));

    // A handler registered without a view stays; the last one of a view going ends the registry
    // once nothing is left.
    kept->release();
    ASSERT_EQ(UEventHandlerRegistry::instance()->countHandlers(), 1);
    UEventHandlerRegistry::removeHandler(&other);
    EXPECT_EQ(UEventHandlerRegistry::instance(), nullptr);

    auto* alone = new ListeningView;
    alone->release();
    EXPECT_EQ(UEventHandlerRegistry::getCurrent(), nullptr) << "no handler is left for an event";
}

namespace {

int32 eventRegistryTakeCommand(GCommand&, int32, bool) {
    return 1;
}

} // namespace

// The registry is the command observer: every handler hears of a performed command that is
// enabled, and a handler leaving while it is told ends the notice safely.
TEST_F(EventRegistry, everyHandlerHearsOfAPerformedCommand) {
    GCommandManager::setDispatchHook(&eventRegistryTakeCommand);
    GCommand command("Observer Test", "Run");
    EXPECT_EQ(command.perform(0), 1) << "without a registry nothing is told";
    EXPECT_TRUE(calls.empty());

    RecordingHandler first("first", false), second("second", false);
    UEventHandlerRegistry::addHandler(&first);
    UEventHandlerRegistry::addHandler(&second);
    EXPECT_EQ(command.perform(0), 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first command Observer Test/Run",
                                               "second command Observer Test/Run"}));

    calls.clear();
    command.setEnabled(false);
    EXPECT_EQ(command.perform(0), -1);
    EXPECT_TRUE(calls.empty()) << "a disabled command is not performed";

    command.setEnabled(true);
    first.onCall = [] { UEventHandlerRegistry::terminate(); };
    EXPECT_EQ(command.perform(0), 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first command Observer Test/Run"}));
    GCommandManager::setDispatchHook(nullptr);
}
