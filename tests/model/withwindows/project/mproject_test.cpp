// The project manager: the open projects newest and active first, the switch of the active
// project with its listener order, the studio's device setup and undo history following the
// active project, a running transport stopped and started again around the switch, removals,
// vetoes, re-entrant calls from listeners and the manager reached through the class registry.

#include "sequencer/model/project/mproject.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/mixer/studio/psolomanager.h"
#include "sequencer/model/edit/context/mactiveproject.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/ui/graphics/drawing/ucursor.h"
#include "sequencer/ui/window/application/gapplication.h"
#include "sequencer/ui/window/application/uwindowmanager.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "tests/mixer/studio/studiotesting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace studiotesting;

namespace {

constexpr int32 kProjectState = PDeviceNode::kNodeStateInProject;

// A device whose defaults (a reset) clear its setting.
class ProjectLoggingDevice : public LoggingDevice {
public:
    ProjectLoggingDevice() : LoggingDevice("Mixer", u"Mixer") {}
    void reset() override {
        LoggingDevice::reset();
        value = 0;
    }
};

// Writes every call as "<what> <project>" and may run a hook inside a call. Answers the two
// optional listener interfaces when asked to.
class ProjectEventsListener : public IProjectListener,
                              public IProjectLoadListener,
                              public IProjectActivationListener {
public:
    ProjectEventsListener(std::vector<std::string>& log, std::map<IRoot*, std::string>& names,
                          std::string tag = "")
        : log(log), names(names), tag(std::move(tag)) {}

    tresult queryInterface(const TUID& id, void** obj) override {
        if (id == IProjectLoadListener::iid && answersOptional) {
            *obj = static_cast<IProjectLoadListener*>(this);
            references++;
            return kResultOk;
        }
        if (id == IProjectActivationListener::iid && answersOptional) {
            *obj = static_cast<IProjectActivationListener*>(this);
            references++;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return ++references; }
    uint32 release() override { return --references; }

    void projectActivated(IRoot* root) override { call("activated", root); }
    void projectDeactivated(IRoot* root) override { call("deactivated", root); }
    void projectAdded(IRoot* root) override { call("added", root); }
    void projectRemoved(IRoot* root) override { call("removed", root); }
    int32 mayRemoveProject(IRoot* root) override {
        call("may remove", root);
        return veto ? 1 : 0;
    }
    void projectLoaded(IRoot* root, int32 flags) override {
        call("loaded", root);
        log.back() += " " + std::to_string(flags);
    }
    void projectActivating(IRoot* root) override { call("activating", root); }

    bool answersOptional = false;
    bool veto = false;
    int32 references = 0;
    std::function<void(const std::string&)> hook;

private:
    void call(const std::string& what, IRoot* root) {
        log.push_back(tag + what + " " + (root ? names[root] : "null"));
        if (hook) hook(what);
    }

    std::vector<std::string>& log;
    std::map<IRoot*, std::string>& names;
    std::string tag;
};

// The application's objects as the program makes them: the studio with one device whose settings
// belong to the project, the application object, the installed manager and two projects.
class ProjectManagerTest : public StudioTest {
protected:
    void SetUp() override {
        StudioTest::SetUp();
        studio->setKeepPortRegistry(true);
        mixer = new ProjectLoggingDevice;
        ASSERT_TRUE(studio->addDevice(mixer, kProjectState));
        application = new GApplication(1, u"Projects");
        manager = new MProject;
        MProject::setInstance(manager);
        a = newRoot("A");
        b = newRoot("B");
    }
    void TearDown() override {
        for (MRoot* root : {a, b})
            if (manager->getProjects().containsIdentical(root)) manager->removeProject(root);
        MProject::setInstance(nullptr);
        manager->release();
        for (MRoot* root : {a, b}) root->release();
        // Switches post "UpdateEditMenus" to the application; a message left queued would keep it
        // alive until the messenger itself goes at exit, after the desktop it needs.
        FMessenger::instance()->cancelMessages(static_cast<CmObject*>(application));
        application->release();
        StudioTest::TearDown();
    }

    MRoot* newRoot(const char* name) {
        auto* root = new MRoot(nullptr);
        names[root->getRootInterface()] = name;
        return root;
    }
    std::vector<std::string> order() const {
        std::vector<std::string> out;
        for (int32 i = 0; i < manager->countProjects(); i++)
            out.push_back(names.at(manager->getProject(i)->getRootInterface()));
        return out;
    }
    // The device setup of a project's file: the mixer's state as the older binary record.
    static FMemoryStream* deviceArchive(int32 value) {
        auto* stream = new FMemoryStream;
        FMemoryStream* block = stateBlock(value);
        writeBinaryRecord(*stream, {{"Mixer", block}});
        block->release();
        return stream;
    }

    LoggingDevice* mixer = nullptr;
    GApplication* application = nullptr;
    MProject* manager = nullptr;
    MRoot* a = nullptr;
    MRoot* b = nullptr;
    std::vector<std::string> log;
    std::map<IRoot*, std::string> names;
};

TEST_F(ProjectManagerTest, switchingTellsTheOldProjectsDeactivationFirstAndHandsTheNewOneTheStudio) {
    ProjectEventsListener listener(log, names);
    listener.answersOptional = true;
    manager->addListener(&listener);
    // Checked inside the calls: what each listener sees of the manager and the studio.
    std::vector<std::string> seen;
    listener.hook = [&](const std::string& what) {
        MRoot* active = manager->getActiveProject();
        seen.push_back(what + ": active " + (active ? names[active->getRootInterface()] : "none") +
                       (manager->isSwitching() ? ", switching" : "") +
                       (PSoloManager::instance()->isSuspended() ? ", solo suspended" : ""));
    };

    manager->addProject(a);
    manager->addProject(b);
    EXPECT_EQ(order(), (std::vector<std::string>{"B", "A"})) << "newest first";
    a->setDeviceArchive(deviceArchive(11)); // A was read from a file with its devices

    struct Step {
        MRoot* target;
        int32 valueBefore; // the mixer's setting while the previous project is active (0: left)
        std::vector<std::string> calls;
        int32 valueAfter; // what the studio holds for the new project
    };
    const std::vector<Step> steps = {
        {a, 0, {"activating A", "activated A"}, 11},                   // the archive read from A's file
        {b, 12, {"deactivated A", "activating B", "activated B"}, 0},  // B is new: the defaults
        {a, 22, {"deactivated B", "activating A", "activated A"}, 12}, // A's snapshot
        {b, 13, {"deactivated A", "activating B", "activated B"}, 22}, // B's snapshot
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(names[s.target->getRootInterface()] + " from value " + std::to_string(s.valueBefore));
        if (s.valueBefore) mixer->value = s.valueBefore;
        log.clear();
        seen.clear();
        ASSERT_TRUE(manager->setActiveProject(s.target));
        EXPECT_EQ(log, s.calls);
        EXPECT_EQ(manager->getActiveProject(), s.target);
        EXPECT_EQ(manager->getProject(0), s.target) << "the active project is first";
        EXPECT_EQ(manager->countProjects(), 2);
        EXPECT_FALSE(manager->isSwitching());
        EXPECT_FALSE(PSoloManager::instance()->isSuspended());
        EXPECT_EQ(mixer->value, s.valueAfter);
        EXPECT_EQ(studio->getUndoHistory(), s.target->getActionProcessor());
        EXPECT_EQ(application->getActionProcessor(), s.target->getActionProcessor());
        EXPECT_TRUE(isActiveProject(s.target));
        EXPECT_FALSE(isActiveProject(s.target == a ? b : a));
        ASSERT_NE(manager->getCurrentContext(), nullptr);
        EXPECT_EQ(manager->getCurrentContext()->getRoot(), s.target);
        EXPECT_FALSE(a->hasDeviceArchive()) << "the archive is consumed by the first activation";
        // Listeners hear of the old project while it is still active and of the new one once it
        // is; the devices are suspended meanwhile.
        if (s.calls.size() == 3) {
            EXPECT_EQ(seen.front(),
                      "deactivated: active " + s.calls[0].substr(12) + ", switching, solo suspended");
        }
        EXPECT_EQ(seen.back(),
                  "activated: active " + names[s.target->getRootInterface()] + ", switching, solo suspended");
        EXPECT_EQ(listener.references, 0) << "the queried interfaces are released";
    }

    // The active project again: nothing happens.
    log.clear();
    EXPECT_TRUE(manager->setActiveProject(b));
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(manager->setActiveProject(nullptr));

    // The devices were suspended and resumed around every switch, in that order.
    int32 suspends = 0, resumes = 0;
    for (const std::string& call : callLog()) {
        if (call == "suspend Mixer") {
            EXPECT_EQ(suspends++, resumes);
        }
        if (call == "resume Mixer") {
            EXPECT_EQ(++resumes, suspends);
        }
    }
    EXPECT_EQ(suspends, int32(steps.size()));
    manager->removeListener(&listener);
}

TEST_F(ProjectManagerTest, removingTheActiveProjectDeactivatesItAndLeavesNoneActive) {
    ProjectEventsListener listener(log, names);
    manager->addListener(&listener);
    UWindowManager* windows = UWindowManager::instance();
    ASSERT_NE(windows, nullptr);

    struct Case {
        const char* behaviour;
        std::function<void()> act;
        bool documentOpen;
    };
    const std::vector<Case> cases = {
        {"the first project opens the document state", [&] { manager->addProject(a); }, true},
        {"a second project leaves it", [&] { manager->addProject(b); }, true},
        {"a project already open is not added again", [&] { manager->addProject(a); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        c.act();
        EXPECT_EQ(windows->isDocumentOpen(), c.documentOpen);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"added A", "added B"}));

    ASSERT_TRUE(manager->setActiveProject(b));
    mixer->value = 5;
    log.clear();
    callLog().clear();

    // An inactive project goes without any deactivation.
    ASSERT_TRUE(manager->removeProject(a));
    EXPECT_EQ(log, (std::vector<std::string>{"removed A"}));
    EXPECT_TRUE(callLog().empty());
    EXPECT_EQ(manager->getActiveProject(), b);
    EXPECT_FALSE(manager->removeProject(a)) << "not open any more";
    EXPECT_TRUE(windows->isDocumentOpen());

    // The active one is closed: deactivated with the devices suspended, no snapshot taken.
    ASSERT_TRUE(manager->removeProject(b));
    EXPECT_EQ(log, (std::vector<std::string>{"removed A", "removed B"}));
    EXPECT_EQ(manager->getActiveProject(), nullptr);
    EXPECT_FALSE(isActiveProject(b));
    EXPECT_TRUE(b->isClosing());
    EXPECT_FALSE(b->hasDeviceSnapshot());
    EXPECT_EQ(manager->getCurrentContext(), nullptr) << "the context of a removed project goes";
    EXPECT_EQ(application->getChosenActionProcessor(), nullptr);
    EXPECT_EQ(studio->getUndoHistory(), nullptr);
    EXPECT_EQ(callLog().front(), "suspend Mixer");
    EXPECT_EQ(callLog().back(), "resume Mixer");
    EXPECT_EQ(manager->countProjects(), 0);
    EXPECT_FALSE(windows->isDocumentOpen()) << "the last project closes the document state";
    EXPECT_FALSE(manager->isRemoving());
    EXPECT_FALSE(manager->isSwitching());
    manager->removeListener(&listener);
}

// Listeners that call back into the manager meet the switch and removal states.
TEST_F(ProjectManagerTest, callsFromInsideASwitchOrRemovalAreRefused) {
    ProjectEventsListener listener(log, names);
    manager->addListener(&listener);
    manager->addProject(a);
    manager->addProject(b);
    ASSERT_TRUE(manager->setActiveProject(a));

    struct Case {
        const char* behaviour;
        const char* during;
        std::function<bool()> outer;
        std::function<bool()> inner;
    };
    const std::vector<Case> cases = {
        {"a switch during a switch", "deactivated", [&] { return manager->setActiveProject(b); },
         [&] { return manager->setActiveProject(b); }},
        {"a removal during a switch", "activated", [&] { return manager->setActiveProject(a); },
         [&] { return manager->removeProject(b); }},
        {"a switch during a removal", "removed", [&] { return manager->removeProject(b); },
         [&] { return manager->setActiveProject(b); }},
        {"a removal of the root being removed", "removed",
         [&] {
             manager->addProject(b);
             return manager->removeProject(b);
         },
         [&] { return manager->removeProject(b); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        std::vector<bool> answers;
        int heard = 0;
        listener.hook = [&](const std::string& what) {
            // Asked once, so that an inner call that is not refused cannot recurse for ever.
            if (what == c.during && heard++ == 0) answers.push_back(c.inner());
        };
        EXPECT_TRUE(c.outer());
        listener.hook = nullptr;
        EXPECT_EQ(answers, std::vector<bool>{false});
        EXPECT_EQ(heard, 1) << "listeners hear it once";
        EXPECT_FALSE(manager->isSwitching());
        EXPECT_FALSE(manager->isRemoving());
    }
    EXPECT_EQ(manager->getActiveProject(), a);
    EXPECT_EQ(order(), std::vector<std::string>{"A"});

    // A removal started from inside a removal leaves the outer one running: a switch asked after
    // the inner removal returned, still inside the outer one, is refused.
    manager->addProject(b);
    std::vector<bool> answers;
    bool nested = false;
    listener.hook = [&](const std::string& what) {
        if (what != "removed" || nested) return;
        nested = true;
        answers.push_back(manager->removeProject(a));
        answers.push_back(manager->setActiveProject(b));
    };
    EXPECT_TRUE(manager->removeProject(b));
    listener.hook = nullptr;
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
    EXPECT_FALSE(manager->isRemoving());
    EXPECT_EQ(manager->getActiveProject(), nullptr);
    manager->removeListener(&listener);
}

TEST_F(ProjectManagerTest, listenersAreAskedInOrderAndTheInterfaceAnswersByIndex) {
    ProjectEventsListener first(log, names, "1 ");
    ProjectEventsListener second(log, names, "2 ");
    second.answersOptional = true;
    manager->addListener(&first);
    manager->addListener(&second);
    manager->addListener(&first); // twice: hears everything twice

    EXPECT_TRUE(manager->canRemoveProject(a));
    EXPECT_EQ(log, (std::vector<std::string>{"1 may remove A", "2 may remove A", "1 may remove A"}));
    log.clear();
    second.veto = true;
    EXPECT_FALSE(manager->canRemoveProject(a));
    EXPECT_EQ(log, (std::vector<std::string>{"1 may remove A", "2 may remove A"}))
        << "none asked after a veto";
    second.veto = false;

    log.clear();
    manager->notifyProjectLoaded(a, 3);
    EXPECT_EQ(log, std::vector<std::string>{"2 loaded A 3"}) << "only load listeners";

    // A listener removed by an earlier callback of the same round is not called any more (its
    // owner may already have destroyed it); one added during a round hears the next one.
    {
        ProjectEventsListener late(log, names, "3 ");
        first.hook = [&](const std::string& what) {
            if (what != "added") return;
            manager->removeListener(&second);
            manager->addListener(&late);
        };
        log.clear();
        manager->addProject(b);
        first.hook = nullptr;
        EXPECT_EQ(log, (std::vector<std::string>{"1 added B", "1 added B"}));
        log.clear();
        EXPECT_TRUE(manager->canRemoveProject(b));
        EXPECT_EQ(log, (std::vector<std::string>{"1 may remove B", "1 may remove B", "3 may remove B",
                                                 "3 may remove B"}));
        manager->removeProject(b);
        // Back to the registrations before the block: first, second, first.
        for (ProjectEventsListener* gone : {&late, &late, &first, &first}) manager->removeListener(gone);
        for (ProjectEventsListener* back : {&first, &second, &first}) manager->addListener(back);
    }

    manager->removeListener(&first);
    log.clear();
    manager->addProject(a);
    EXPECT_EQ(log, (std::vector<std::string>{"2 added A", "1 added A"})) << "one registration removed";
    manager->removeListener(&first);
    manager->removeListener(&first); // not registered: nothing
    manager->removeListener(&second);
    EXPECT_TRUE(manager->canRemoveProject(a)) << "no listeners";

    manager->addProject(b);
    IProjectManager* iface = manager->getManagerInterface();
    struct Case {
        int32 index;
        MRoot* root;
    };
    for (const Case& c : std::vector<Case>{{-1, nullptr}, {0, b}, {1, a}, {2, nullptr}}) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(iface->getProject(c.index), c.root ? c.root->getRootInterface() : nullptr);
    }
    EXPECT_EQ(iface->countProjects(), 2);
    EXPECT_EQ(iface->getActiveProject(), nullptr);
    CmLinkedList pools;
    manager->collectPools(pools);
    ASSERT_EQ(pools.count(), 2);
    EXPECT_EQ(pools.at(0), b->getPool());
    EXPECT_EQ(pools.at(1), a->getPool());
}

TEST_F(ProjectManagerTest, theClassRegistryAnswersTheInstalledManagerOnly) {
    FUnknown* made = ClassFactory::instance()->createInstance(IProjectManager::iid);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made, static_cast<FUnknown*>(manager->getManagerInterface()));
    IProjectManager* queried = nullptr;
    EXPECT_EQ(made->queryInterface(IProjectManager::iid, reinterpret_cast<void**>(&queried)), kResultOk);
    EXPECT_EQ(queried, manager->getManagerInterface());
    queried->release();
    made->release();

    MProject::setInstance(nullptr);
    EXPECT_EQ(ClassFactory::instance()->createInstance(IProjectManager::iid), nullptr);
    EXPECT_FALSE(isActiveProject(a)) << "no manager: no project is active";
    MProject::setInstance(manager);

    // A copy holds its own reference to the context and is never the installed one.
    manager->addProject(a);
    ASSERT_TRUE(manager->setActiveProject(a));
    MContext* context = manager->getCurrentContext();
    ASSERT_NE(context, nullptr);
    EXPECT_FALSE(manager->setCurrentContext(context)) << "already held";
    auto* copy = static_cast<MProject*>(manager->clone());
    EXPECT_EQ(copy->getActiveProject(), a);
    EXPECT_EQ(copy->countProjects(), 1);
    EXPECT_EQ(copy->getCurrentContext(), context);
    copy->release();
    EXPECT_EQ(MProject::instance(), manager);
    EXPECT_EQ(manager->getCurrentContext()->getRoot(), a);
}

// A transport that plays when the switch starts is stopped for it and started again after it; a
// stopped one stays stopped.
TEST_F(ProjectManagerTest, aRunningTransportStopsForTheSwitchAndStartsAgain) {
    TGTransport transport;
    ASSERT_TRUE(transport.startClock());
    auto waitFor = [&](int32 state) {
        for (int32 i = 0; i < 400 && transport.getState() != state; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return transport.getState() == state;
    };
    ProjectEventsListener listener(log, names);
    manager->addListener(&listener);
    manager->addProject(a);
    manager->addProject(b);
    ASSERT_TRUE(manager->setActiveProject(a));

    struct Case {
        const char* behaviour;
        bool running;
        MRoot* target;
    };
    for (const Case& c : std::vector<Case>{{"running", true, b}, {"stopped", false, a}}) {
        SCOPED_TRACE(c.behaviour);
        if (c.running) {
            transport.start();
            ASSERT_TRUE(waitFor(TGTransport::Running));
        }
        std::vector<int32> requested;
        listener.hook = [&](const std::string&) { requested.push_back(transport.getRequested()); };
        ASSERT_TRUE(manager->setActiveProject(c.target));
        listener.hook = nullptr;
        const int32 stopped = TGTransport::kStopRequested;
        EXPECT_EQ(requested, (std::vector<int32>{stopped, stopped})) << "stopped while listeners hear of it";
        EXPECT_EQ(transport.getRequested(), c.running ? TGTransport::kStartRequested : stopped);
        EXPECT_TRUE(transport.isIdle()) << "the start was carried out before the switch ended";
        if (c.running) {
            EXPECT_TRUE(waitFor(TGTransport::Running));
            transport.stop();
            EXPECT_TRUE(waitFor(TGTransport::Stopped));
        }
    }
    manager->removeListener(&listener);
    transport.stopClock();
}

bool busyWhenSuspended = false;

// The devices are suspended under the busy cursor, which goes again afterwards unless it showed
// before.
TEST_F(ProjectManagerTest, switchesAndTheActiveProjectsRemovalRunUnderTheBusyCursor) {
    UController controller;
    UDesktop desktop;
    // A busy cursor of its own: the headless platform has no stock cursors.
    auto* wait = new UCursor;
    UCursor::registerCursor(wait, "wait");
    wait->release();
    mixer->onSuspend = [](LoggingDevice*) { busyWhenSuspended = UDesktop::instance()->isBusyCursorShown(); };
    manager->addProject(a);
    manager->addProject(b);

    struct Case {
        const char* behaviour;
        bool shownBefore;
        std::function<bool()> act;
    };
    const std::vector<Case> cases = {
        {"a switch", false, [&] { return manager->setActiveProject(a); }},
        {"a switch while the cursor shows", true, [&] { return manager->setActiveProject(b); }},
        {"removing the active project", false, [&] { return manager->removeProject(b); }},
        {"removing it while the cursor shows", true,
         [&] { return manager->setActiveProject(a) && manager->removeProject(a); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        if (c.shownBefore) desktop.setBusyCursor(true);
        busyWhenSuspended = false;
        EXPECT_TRUE(c.act());
        EXPECT_TRUE(busyWhenSuspended);
        EXPECT_EQ(desktop.isBusyCursorShown(), c.shownBefore);
        if (c.shownBefore) desktop.setBusyCursor(false);
    }
    EXPECT_EQ(manager->getActiveProject(), nullptr);
    mixer->onSuspend = nullptr;
    UCursor::registerCursor(nullptr, "wait");
}

// A document that releases its project without removing it leaves the manager pointing at no
// freed root: the root leaves the list (nobody is told) and the manager goes on working.
TEST_F(ProjectManagerTest, aRootReleasedWithoutRemovalLeavesTheList) {
    ProjectEventsListener listener(log, names);
    manager->addListener(&listener);
    MRoot* c = newRoot("C");
    for (MRoot* root : {a, c, b}) manager->addProject(root);
    ASSERT_EQ(order(), (std::vector<std::string>{"B", "C", "A"}));
    log.clear();
    c->release();
    EXPECT_EQ(order(), (std::vector<std::string>{"B", "A"}));
    EXPECT_TRUE(log.empty());
    CmArray pools;
    manager->collectPools(pools);
    EXPECT_EQ(pools.count(), 2);
    EXPECT_TRUE(manager->setActiveProject(a));
    EXPECT_EQ(order(), (std::vector<std::string>{"A", "B"}));
    // Forgetting the active root leaves no active project and no undo target of the application
    // behind, and tells nobody.
    ASSERT_EQ(application->getChosenActionProcessor(), a->getActionProcessor());
    log.clear();
    manager->forgetRoot(a);
    EXPECT_EQ(manager->getActiveProject(), nullptr);
    EXPECT_EQ(application->getChosenActionProcessor(), nullptr);
    EXPECT_EQ(order(), std::vector<std::string>{"B"});
    EXPECT_TRUE(log.empty());
    // The last root forgotten closes the document state as a removal does; the next project
    // opened sets it again.
    UWindowManager* windows = UWindowManager::instance();
    ASSERT_NE(windows, nullptr);
    EXPECT_TRUE(windows->isDocumentOpen());
    manager->forgetRoot(b);
    EXPECT_EQ(manager->countProjects(), 0);
    EXPECT_FALSE(windows->isDocumentOpen());
    EXPECT_TRUE(manager->setActiveProject(b));
    EXPECT_EQ(manager->getActiveProject(), b);
    EXPECT_TRUE(windows->isDocumentOpen());
    manager->removeListener(&listener);
}

} // namespace
