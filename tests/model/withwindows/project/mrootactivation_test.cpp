// Activation of project roots: each project's device setup comes back when it is activated again
// (the archive from its file first, then the snapshot of its last deactivation, else the studio's
// defaults), the undo history and the transport's maps follow the active project, neighbours hear
// of the activation in order, the construction state ends at the first activation, closing roots
// keep no setup, and the idle step reaches the active root only.
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/model/edit/commands/mcommand.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/project/iroot.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrack.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtracklist.h"
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/model/time/transport/itransportdevice.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "tests/mixer/studio/studiotesting.h"
#include "tests/model/project/fakemixerchannel.h"
#include "tests/support/model/plaintransportdevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace studiotesting;

namespace {

constexpr int32 kDefaultValue = 1;

std::vector<std::string>& log() {
    return callLog();
}

void activationDeliverAll() {
    UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
}

// A device whose settings belong to the project: its reset puts the default value back.
class ActivationProjectDevice : public LoggingDevice {
public:
    explicit ActivationProjectDevice(const char8* name) : LoggingDevice(name, u"Device") {
        value = kDefaultValue;
    }
    void reset() override {
        LoggingDevice::reset();
        value = kDefaultValue;
    }
};

// A track that logs what it hears: "before Name", "activate Name", "deactivate Name".
class LoggingTrack : public MTrackEvent {
public:
    explicit LoggingTrack(const char* name) : MTrackEvent(makeNode(), nullptr), name(name) {
        getDataNode()->release();
    }
    int32 handleMessage(FMessage* message) override {
        if (message && message->isMessage("Before Activate")) log().push_back("before " + name);
        return MTrackEvent::handleMessage(message);
    }
    bool activate() override {
        log().push_back("activate " + name);
        return MTrackEvent::activate();
    }
    bool deactivate() override {
        log().push_back("deactivate " + name);
        return MTrackEvent::deactivate();
    }

private:
    static MDataNode* makeNode() { return new MTrackList(u"Content"); }
    std::string name;
};

class ActivationFakeDocument : public IProjectDocument {
public:
    void rootChanged(IRoot*, int32) override {}
    const char16* getTitle() override { return u"Project"; }
    void setTitle(const char16*) override {}
    const FNPath* getFilePath() override { return nullptr; }
    void setChanged() override {}
    void filePathChanged(const FNPath&) override {}
    void projectActivated(IRoot* root) override {
        log().push_back(std::string("document activated") + (activating(root) ? " while activating" : ""));
    }
    void projectDeactivating(IRoot*) override { log().push_back("document deactivating"); }

private:
    static bool activating(IRoot* root) {
        IRootInfo* info = nullptr;
        if (root->queryInterface(IRootInfo::iid, reinterpret_cast<void**>(&info)) != kResultOk || !info)
            return false;
        const bool running = info->isActivationRunning();
        info->release();
        return running;
    }
};

class FakeRateProvider : public ISampleRateProvider {
public:
    double getSampleRate() override { return 48000.0; }
    double getSecondSampleRate() override { return 48000.0; }
    int32 getSampleSize() override { return 24; }
    void onProjectActivated() override { log().push_back("provider activated"); }
};

class FakeTransportDevice : public PlainTransportDevice {
public:
    void setMarkerTrack(FUnknown* track) override {
        log().push_back(track ? "transport marker" : "transport no marker");
        markerTrack = track;
    }
    void setProjectLength(const TTime& length) override {
        log().push_back("transport length " + std::to_string(int(length.convertTo(TTimeDomain()))));
    }
    TTime getSongPosition() override { return TTime(TTimeDomain::kSeconds, 1.0, 5.0); }
    void locate(const TTime& position, int32 reason) override {
        log().push_back("transport locate " + std::to_string(int(position.convertTo(TTimeDomain()))) + " " +
                        std::to_string(reason));
    }

    FUnknown* markerTrack = nullptr;
};

// A recorded command: adds to a counter.
class ActivationAddCommand : public MCommand {
public:
    explicit ActivationAddCommand(int32& value) : value(value) {}
    CmObject* clone() const override { return new ActivationAddCommand(value); }
    bool doIt() override {
        ++value;
        return true;
    }
    bool undoIt() override {
        --value;
        return true;
    }
    void getObjects(CmContainer*, CmContainer*) override {}

private:
    int32& value;
};

// Heard as "delivered" when the deferred change it watches arrives.
class DeliveryWatch : public FObject {
public:
    void update(FUnknown*, int32 message) override {
        if (message == 1) log().push_back("delivered");
    }
};

class ActivationTest : public StudioTest {
protected:
    void SetUp() override {
        StudioTest::SetUp();
        UpdateHandler::instance(true);
        studio->setKeepPortRegistry(true);
        device = new ActivationProjectDevice("Mixer");
        ASSERT_TRUE(studio->addDevice(device, PDeviceNode::kNodeStateInProject));
    }
    void TearDown() override {
        for (MRoot* root : roots) {
            root->deactivate();
            root->release();
        }
        roots.clear();
        activationDeliverAll();
        StudioTest::TearDown();
    }

    // A new project whose track list holds one logging track.
    MRoot* newProject() {
        auto* root = new MRoot(nullptr);
        auto* list = new MTrackList(u"Tracks");
        root->setDataNode(list);
        list->release();
        EXPECT_TRUE(list->addEvent(new LoggingTrack("Track")));
        roots.push_back(root);
        return root;
    }

    // The device record of a project file in its older binary form, holding the device's value.
    static FMemoryStream* deviceArchive(int32 value, int32 count = 1) {
        auto* stream = new FMemoryStream;
        FMemoryStream* block = stateBlock(value);
        writeBinaryRecord(*stream, {{"Mixer", block}}, count);
        block->release();
        return stream;
    }

    // A snapshot the studio takes while the device holds value.
    FAttributes* snapshotOf(int32 value) {
        const int32 current = device->value;
        device->value = value;
        auto* snapshot = new FAttributes;
        EXPECT_TRUE(studio->storeDeviceStates(*snapshot));
        device->value = current;
        return snapshot;
    }

    // Deactivates the active project (if any) and activates root, as the project manager does.
    bool switchTo(MRoot* root) {
        if (active) active->deactivate();
        active = root;
        return root->activate();
    }

    ActivationProjectDevice* device = nullptr;
    std::vector<MRoot*> roots;
    MRoot* active = nullptr;
};

// Each of two projects keeps its own settings of a project-state device: the archive read from
// the file at the first activation, the snapshot of the last deactivation afterwards, a reset for
// a new project. The undo history of the active project is the studio's.
TEST_F(ActivationTest, eachProjectsDeviceSettingsComeBackWhenItIsActivatedAgain) {
    MRoot* a = newProject();
    MRoot* b = newProject();
    b->setDeviceArchive(deviceArchive(22));

    struct Step {
        MRoot* root;
        int32 expected; // the device's value right after the switch
        int32 changeTo; // what the user then sets while the project is active
    };
    const Step steps[] = {
        {a, kDefaultValue, 11}, // a new project: the studio's defaults
        {b, 22, 23},            // from the file
        {a, 11, 12},            // the snapshot of a's deactivation
        {b, 23, 24},            // the snapshot of b's
        {a, 12, 12},
    };
    for (const Step& step : steps) {
        const std::string which = step.root == a ? "a" : "b";
        EXPECT_TRUE(switchTo(step.root)) << which;
        EXPECT_EQ(device->value, step.expected) << which;
        EXPECT_FALSE(step.root->hasDeviceArchive()) << which;
        EXPECT_FALSE(step.root->hasDeviceSnapshot()) << which;
        EXPECT_EQ(studio->getUndoHistory(), step.root->getActionProcessor()) << which;
        device->value = step.changeTo;
    }
    a->deactivate();
    active = nullptr;
    EXPECT_EQ(device->value, kDefaultValue);
    EXPECT_EQ(studio->getUndoHistory(), nullptr);
    EXPECT_TRUE(a->hasDeviceSnapshot());
}

// The archive goes before the snapshot, the snapshot before a reset; what is used is consumed,
// and a setup the studio cannot take makes the activation answer false with every other step
// done.
TEST_F(ActivationTest, theStoredSetupIsUsedInOrderOfPreferenceAndConsumed) {
    struct Case {
        const char* what;
        int32 archiveValue;  // 0: no archive
        int32 archiveCount;  // the entry count the archive claims
        int32 snapshotValue; // 0: no snapshot
        bool failRestore;
        bool result;
        int32 expected;
        bool reset;
    };
    const Case cases[] = {
        {"archive", 22, 1, 0, false, true, 22, false},
        {"snapshot", 0, 1, 33, false, true, 33, false},
        {"both: the file's wins", 22, 1, 33, false, true, 22, false},
        {"neither: defaults", 0, 1, 0, false, true, kDefaultValue, true},
        {"forged archive count", 22, 5, 0, false, false, 22, false},
        {"device refuses the snapshot", 0, 1, 33, true, false, 7, false},
    };
    for (const Case& c : cases) {
        MRoot* root = newProject();
        if (c.archiveValue) root->setDeviceArchive(deviceArchive(c.archiveValue, c.archiveCount));
        if (c.snapshotValue) root->setDeviceSnapshot(snapshotOf(c.snapshotValue));
        device->value = 7;
        device->failRestore = c.failRestore;
        device->resets = 0;

        EXPECT_EQ(root->activate(), c.result) << c.what;
        EXPECT_EQ(device->value, c.expected) << c.what;
        EXPECT_EQ(device->resets > 0, c.reset) << c.what;
        EXPECT_FALSE(root->hasDeviceArchive()) << c.what;
        EXPECT_FALSE(root->hasDeviceSnapshot()) << c.what;
        // The rest of the activation ran.
        EXPECT_TRUE(root->isActive()) << c.what;
        EXPECT_TRUE(root->isQueueingChanges()) << c.what;
        EXPECT_EQ(studio->getUndoHistory(), root->getActionProcessor()) << c.what;
        device->failRestore = false;
        root->deactivate();
    }
}

// While active, the project's setup for its "Devices" record is the studio's current one; once
// inactive, the snapshot of its deactivation; before its first activation, none.
TEST_F(ActivationTest, theDeviceSnapshotForTheFileFollowsTheState) {
    MRoot* root = newProject();
    EXPECT_EQ(root->getDeviceSnapshot(), nullptr);

    auto valueIn = [](FAttributes* snapshot) {
        int32 value = -1;
        if (snapshot) {
            if (FAttributes* section = snapshot->getAttributes("Mixer")) section->getInt("Value", value);
            snapshot->release();
        }
        return value;
    };
    root->activate();
    device->value = 41;
    EXPECT_EQ(valueIn(root->getDeviceSnapshot()), 41);
    device->value = 42;
    EXPECT_EQ(valueIn(root->getDeviceSnapshot()), 42);
    root->deactivate();
    device->value = 43; // another project's setting now
    EXPECT_EQ(valueIn(root->getDeviceSnapshot()), 42);
}

// The neighbours hear of activation and deactivation in order: the transport device, the
// sample-rate provider, the studio's setup, the time and marker tracks, "Before Activate" to every track
// before the tracks are activated, the devices' post-activation step, the locate to the song
// position, the document while the activation still runs. The modified flag is left alone.
TEST_F(ActivationTest, activationTellsItsNeighboursInOrderAndKeepsTheModifiedState) {
    ActivationFakeDocument document;
    FakeRateProvider provider;
    FakeTransportDevice transportDevice;
    ITransportDevice::setDevice(&transportDevice);

    for (bool modified : {false, true}) {
        MRoot* root = newProject();
        root->setOwnerDocument(&document);
        root->setSampleRateProvider(&provider);
        root->setLength(12.0);
        auto* marker = new LoggingTrack("Marker");
        root->setMarkerTrack(marker);
        marker->release();
        if (modified)
            root->setModified();
        else
            root->markSaved();
        log().clear();

        EXPECT_TRUE(root->activate());
        const std::vector<std::string> activation = {"transport length 12",
                                                     "transport marker",
                                                     "provider activated",
                                                     "reset Mixer",
                                                     "activate Marker",
                                                     "before Track",
                                                     "before Marker",
                                                     "activate Track",
                                                     "projectActivated Mixer",
                                                     "transport locate 5 7",
                                                     "document activated while activating"};
        EXPECT_EQ(log(), activation) << modified;
        EXPECT_EQ(root->isModified(), modified);
        EXPECT_FALSE(root->isActivating());
        EXPECT_TRUE(root->wasActivatedOnce());

        log().clear();
        EXPECT_TRUE(root->deactivate());
        const std::vector<std::string> deactivation = {"document deactivating", "deactivate Marker",
                                                       "transport no marker", "deactivate Track",
                                                       "reset Mixer"};
        EXPECT_EQ(log(), deactivation) << modified;
        EXPECT_EQ(root->isModified(), modified);
        root->setOwnerDocument(nullptr);
        root->setSampleRateProvider(nullptr);
    }
    ITransportDevice::setDevice(nullptr);
}

// The transport's bound follows the active project's length, also when the length changes after
// the activation (a take that grew the project, an edit); an inactive project tells it nothing.
TEST_F(ActivationTest, theTransportFollowsTheActiveProjectsLength) {
    FakeTransportDevice transportDevice;
    ITransportDevice::setDevice(&transportDevice);
    MRoot* a = newProject();
    MRoot* b = newProject();
    a->setLength(7200.0);
    switchTo(a);
    log().clear();
    a->fitLengthToEvents();
    a->setLength(9000.0);
    b->setLength(60.0);
    a->setLength(9000.0);
    EXPECT_EQ(log(), std::vector<std::string>({"transport length 9000"}));
    ITransportDevice::setDevice(nullptr);
}

// A marker track that replaces the active project's reaches the transport device, which then
// locates to its markers; an inactive project's replacement waits for its activation.
TEST_F(ActivationTest, aNewMarkerTrackOfTheActiveProjectReachesTheTransport) {
    FakeTransportDevice transportDevice;
    ITransportDevice::setDevice(&transportDevice);
    MRoot* a = newProject();
    MRoot* b = newProject();
    switchTo(a);
    auto* replacement = new LoggingTrack("New Marker");
    a->setMarkerTrack(replacement);
    replacement->release();
    EXPECT_EQ(transportDevice.markerTrack, static_cast<FUnknown*>(static_cast<FObject*>(replacement)));
    EXPECT_EQ(transportDevice.markerTrack, a->getRootInterface()->getMarkerTrackInterface());

    log().clear();
    auto* inactive = new LoggingTrack("Other Marker");
    b->setMarkerTrack(inactive);
    inactive->release();
    EXPECT_EQ(std::count(log().begin(), log().end(), "transport marker"), 0);
    EXPECT_EQ(transportDevice.markerTrack, a->getRootInterface()->getMarkerTrackInterface());
    switchTo(b);
    EXPECT_EQ(transportDevice.markerTrack, b->getRootInterface()->getMarkerTrackInterface());
    ITransportDevice::setDevice(nullptr);
}

// The transport runs on the active project's maps and on its own defaults while none is active.
TEST_F(ActivationTest, theTransportFollowsTheActiveProjectsMaps) {
    TGTransport transport;
    TTempoTrack* defaults = transport.getTempoTrack();
    MRoot* a = newProject();
    MRoot* b = newProject();
    for (MRoot* root : {a, b, a}) {
        switchTo(root);
        EXPECT_EQ(transport.getTempoTrack(), root->getTempoTrack());
        EXPECT_EQ(transport.getSignatureTrack(), root->getSignatureTrack());
    }
    a->deactivate();
    active = nullptr;
    EXPECT_EQ(transport.getTempoTrack(), defaults);
}

// A root released while still active leaves neither its history with the studio (its commands
// point into the freed tree) nor its maps with the transport nor its marker track with the
// transport device.
TEST_F(ActivationTest, aRootReleasedWhileActiveTakesItsHistoryAndMapsAlong) {
    TGTransport transport;
    TTempoTrack* defaults = transport.getTempoTrack();
    UController controller;
    FakeTransportDevice transportDevice;
    ITransportDevice::setDevice(&transportDevice);
    auto* root = new MRoot(nullptr);
    auto* marker = new LoggingTrack("Marker");
    root->setMarkerTrack(marker);
    marker->release();
    root->activate();
    ASSERT_EQ(studio->getUndoHistory(), root->getActionProcessor());
    ASSERT_EQ(transport.getTempoTrack(), root->getTempoTrack());
    log().clear();
    root->release();
    EXPECT_EQ(studio->getUndoHistory(), nullptr);
    EXPECT_EQ(transport.getTempoTrack(), defaults);
    EXPECT_EQ(std::count(log().begin(), log().end(), "transport no marker"), 1);
    controller.idle(); // no idle call reaches the freed root
    ITransportDevice::setDevice(nullptr);
}

// The first activation ends the construction state; a project without events first has every
// deferred change delivered, before the devices' post-activation step. A later activation
// changes nothing of it.
TEST_F(ActivationTest, theFirstActivationEndsTheConstructionState) {
    struct Case {
        const char* what;
        bool withTrack;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"no events", false, {"delivered", "projectActivated Mixer"}},
        {"with a track", true, {"projectActivated Mixer"}},
    };
    for (const Case& c : cases) {
        auto* root = new MRoot(nullptr);
        roots.push_back(root);
        auto* list = new MTrackList(u"Tracks");
        root->setDataNode(list);
        list->release();
        if (c.withTrack) {
            auto* track = new MTrackEvent(new MTrackList(u"Content"), nullptr);
            track->getDataNode()->release(); // the track holds its content
            ASSERT_TRUE(list->addEvent(track)) << c.what;
        }
        EXPECT_FALSE(root->isQueueingChanges()) << c.what;

        DeliveryWatch watch;
        FObject changed;
        changed.addDependent(&watch);
        UpdateHandler::instance()->deferUpdates(&changed, 1);
        log().clear();
        root->activate();
        std::vector<std::string> heard;
        std::copy_if(log().begin(), log().end(), std::back_inserter(heard), [](const std::string& entry) {
            return entry == "delivered" || entry == "projectActivated Mixer";
        });
        EXPECT_EQ(heard, c.expected) << c.what;
        EXPECT_TRUE(root->isQueueingChanges()) << c.what;

        root->deactivate();
        activationDeliverAll();
        UpdateHandler::instance()->deferUpdates(&changed, 1);
        log().clear();
        root->activate();
        EXPECT_EQ(std::count(log().begin(), log().end(), "delivered"), 0) << c.what;
        root->deactivate();
        UpdateHandler::instance()->cancelDeferedChanges(&changed);
        changed.removeDependent(&watch);
    }
}

// A closing root keeps no device snapshot and has every deferred change delivered at the end of
// its deactivation; an ordinary one keeps its snapshot and leaves the changes for the idle step.
TEST_F(ActivationTest, aClosingRootKeepsNoSetupAndDeliversItsChanges) {
    for (bool closing : {false, true}) {
        MRoot* root = newProject();
        root->activate();
        DeliveryWatch watch;
        FObject changed;
        changed.addDependent(&watch);
        UpdateHandler::instance()->deferUpdates(&changed, 1);
        if (closing) root->setClosing();
        log().clear();
        root->deactivate();
        EXPECT_EQ(root->hasDeviceSnapshot(), !closing) << closing;
        EXPECT_EQ(std::count(log().begin(), log().end(), "delivered"), closing ? 1 : 0) << closing;
        UpdateHandler::instance()->cancelDeferedChanges(&changed);
        changed.removeDependent(&watch);
    }
}

// The UI controller's idle step reaches the active root on every step: a recording closed after
// an earlier idle still becomes its undo step "Record". Every message is answered with 1; only
// "Idle" has an effect.
TEST_F(ActivationTest, theActiveRootDeliversItsRecordingsOnEveryIdleStep) {
    UController controller;
    MRoot* root = newProject();
    root->activate();
    GActionProcessor* history = root->getActionProcessor();

    int32 value = 0;
    auto record = [&] {
        MMacroCommand* macro = root->getOpenMacro(true);
        auto* command = new ActivationAddCommand(value);
        EXPECT_TRUE(MCommand::execute(command));
        macro->add(command);
        root->releaseOpenMacro(macro);
    };
    for (int32 round = 0; round < 2; round++) {
        const int64 before = history->getCurrentPosition();
        record();
        FMessage other("Other");
        EXPECT_EQ(root->handleMessage(&other), 1);
        EXPECT_EQ(history->getCurrentPosition(), before) << round;
        controller.idle();
        ASSERT_NE(history->getCurrentPosition(), before) << round;
        EXPECT_EQ(String(history->getUndoAction()->getTitle()), String(u"Record")) << round;
        controller.idle(); // the root stays on the list, with nothing to deliver
    }
    // An inactive root joins the list for a closed recording alone.
    root->deactivate();
    const int64 before = history->getCurrentPosition();
    record();
    controller.idle();
    EXPECT_NE(history->getCurrentPosition(), before);
}

// Mixer channels are the studio's, shared by the projects: each project's tracks give their
// channels the project's settings on activation and take them back on deactivation, also when a
// snapshot was taken for a save while the project was active.
TEST_F(ActivationTest, eachProjectsChannelSettingsComeBackAcrossSwitches) {
    auto* mixer = new fakemixer::FakeMixer("Channels");
    mixer->addRef();
    ASSERT_TRUE(studio->addDevice(mixer, 0));
    MRoot* a = newProject();
    MRoot* b = newProject();
    std::vector<MTrack*> connections;
    for (MRoot* root : {a, b}) {
        auto* connection = new MTrack(root, PDeviceConnection("Channels", 3));
        auto* track = new MTrackEvent(new MTrackList(u"Content"), connection);
        track->getDataNode()->release();
        connection->release();
        connections.push_back(connection);
        ASSERT_TRUE(root->getContentNode()->addEvent(track));
    }

    struct Step {
        MRoot* root;
        int32 expected; // the channel's setting right after the switch
        int32 saved;    // set, then snapshot for a save (0: no save)
        int32 changeTo; // set afterwards
    };
    const Step steps[] = {
        {a, 0, 5, 6},               // a new project: the channel is reset
        {b, 0, 0, 9}, {a, 6, 0, 7}, // the change after a's save is not lost
        {b, 9, 4, 4}, {a, 7, 0, 7}, {b, 4, 0, 4},
    };
    for (const Step& step : steps) {
        const std::string which = step.root == a ? "a" : "b";
        switchTo(step.root);
        fakemixer::FakeChannel* channel = mixer->channel(3);
        ASSERT_NE(channel, nullptr) << which;
        EXPECT_EQ(channel->volume, step.expected) << which;
        if (step.saved) {
            channel->volume = step.saved;
            connections[step.root == a ? 0 : 1]->snapshotDeviceAttributes();
        }
        channel->volume = step.changeTo;
    }
    active->deactivate();
    active = nullptr;
    EXPECT_FALSE(mixer->isAllocated(3));
    studio->removeDevice(mixer);
    mixer->release();
}

} // namespace
