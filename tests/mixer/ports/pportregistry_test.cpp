/*
 * Runs the port registry against fake devices and real settings files, one fresh singleton per
 * test. Devices register their ports; the registry finds them by ID, applies saved settings and
 * moves connections between device ports and the alias ports that stand in for absent ones.
 * Emptied alias ports are removed by a posted message, so tests deliver messages before counting
 * what is left. The registry pointer is valid until destroyInstance or terminate and must be
 * fetched again afterwards. Stored connections are tested by building worlds in which several ways
 * of resolving them compete.
 */
#include "sequencer/mixer/ports/pportregistry.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/settings/fsettingsfile.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/mixer/ports/paliasport.h"
#include "sequencer/mixer/ports/pportdescriptor.h"
#include "sequencer/mixer/ports/pportmapping.h"
#include "sequencer/mixer/ports/pportselectioninfo.h"
#include "tests/mixer/ports/fakeaudiodevice.h"
#include "tests/mixer/ports/typedport.h"
#include "tests/support/outsidetool.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Devices are reference counted; a test drops its reference at the end of the scope.
template <class Device> struct Held {
    // Takes over the reference that `new` gave the device and adds none of its own.
    explicit Held(Device* device) : device(device) {}
    ~Held() { reset(); }
    // A copy would release the same single reference a second time.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    // Lets a test remove a device in mid-scope, as when a driver goes away. Clearing the pointer
    // keeps the destructor from releasing it again.
    void reset() {
        if (device) device->release();
        device = nullptr;
    }
    Device* operator->() const { return device; }
    Device* get() const { return device; }
    Device* device;
};

// Stores each notification as an entry at the same index in both vectors. The port pointers are
// not referenced, so they may outlive their ports and are good for comparing only.
struct RegistryRecordingListener : IPortRegistryListener {
    void portChanged(IPort* port, int32 code) override {
        codes.push_back(code);
        ports.push_back(port);
    }
    int32 count(int32 code) const {
        int32 n = 0;
        // The comparison adds 1 for an equal code and 0 for another.
        for (int32 c : codes) n += c == code;
        return n;
    }
    std::vector<int32> codes;
    std::vector<IPort*> ports;
};

// Accepts null and a port without an ID, so a missing connection shows up as "(none)" in a failed
// comparison instead of crashing the test.
std::string idOf(PPort* port) {
    String id;
    if (!port || !port->getPortID(id)) return "(none)";
    return id.text8();
}

// Each test starts a fresh registry with the settings files in a folder of its own, as a new run
// of the program would.
class PortRegistryTest : public ::testing::Test {
protected:
    // The folder names must be set before the registry is used, because they make up the path of
    // its settings files. Destroying first drops an instance that may still exist from elsewhere.
    void SetUp() override {
        ASSERT_TRUE(temp.ok());
        FNPath::setApplicationFolderNames(u"Tolvane", u"Registry Test");
        PPortRegistry::destroyInstance();
        registry = PPortRegistry::instance();
        ASSERT_NE(registry, nullptr);
    }
    // The studio lookup is a plain pointer to an object of the test, so it is cleared here as
    // well, which also covers a test that returned early on a failed ASSERT.
    void TearDown() override {
        PPortRegistry::setStudioLookup(nullptr);
        PPortRegistry::destroyInstance();
        FNPath::setApplicationFolderNames(nullptr, nullptr);
    }

    // The next run: the registry is built again and the start-up procedure loads the file.
    void nextRun() {
        // instance() alone builds an empty registry; startUp is what reads the settings file. A
        // failed ASSERT here leaves only this helper, not the calling test.
        PPortRegistry::destroyInstance();
        ASSERT_TRUE(PPortRegistry::startUp());
        registry = PPortRegistry::instance();
    }
    // The main loop's delivery of posted messages ("CheckAliasPort").
    static void deliverMessages() {
        // More than one round, so that a message posted while another is handled can still arrive.
        for (int i = 0; i < 3; i++) FMessenger::instance()->dispatchMessages();
    }
    // The path relative to the temporary folder: the config folder from the environment variable,
    // then the two names given in SetUp, the second with "_64" appended.
    std::string file(const std::string& name) const { return "config/Tolvane/Registry Test_64/" + name; }

    // Must stay declared before configHome, whose initializer asks it for a path. In the reverse
    // order of destruction the environment is restored before the folder goes.
    TempFolder temp;
    ScopedEnv configHome{"XDG_CONFIG_HOME", temp.nativeOf("config")};
    // Borrowed from the singleton and not released by the tests.
    PPortRegistry* registry = nullptr;
};

// ---- the "Port Setup" file ----

TEST_F(PortRegistryTest, portSetupKeepsUserNamesHiddenSystemPortsAndMappingsAcrossRuns) {
    {
        // The inner scope ends the devices before the next run starts, so what shows up later can
        // only have come from the file.
        Held<FakeAudioDevice> jack(new FakeAudioDevice("JACK"));
        // The counts are capture ports, then playback ports; the true registers them.
        jack->addAudioPorts(2, 2, true);
        jack->capture(0)->setUserName(u"Vocals");
        jack->playback(1)->setVisible(false);
        Held<TypedPortDevice> synth(new TypedPortDevice("Synth"));
        synth->output("Port 1", "midi", "virtual")->setVisible(false);
        // A mapping is a pair of ID texts. No device called "Card" has to exist for it.
        registry->addIDMapping(String("I|Card|Out 3"), String("I|JACK|playback_1"));
        ASSERT_TRUE(registry->savePortSetup());
    }
    const std::string text = temp.readFile(file("Port Setup.xml"));
    EXPECT_TRUE(passesXmllint(text));
    EXPECT_NE(text.find("<PortSetup"), std::string::npos) << text;
    EXPECT_NE(text.find("Vocals"), std::string::npos);
    EXPECT_NE(text.find("Hidden"), std::string::npos);
    // Only "system" ports keep settings.
    EXPECT_EQ(text.find("Synth"), std::string::npos);

    // The file is loaded before any device exists. The settings wait in the registry and reach the
    // ports as they register below.
    nextRun();
    ASSERT_EQ(registry->countIDMappings(), 1);
    EXPECT_STREQ(registry->getIDMapping(0)->sourceID.text8(), "I|Card|Out 3");
    EXPECT_STREQ(registry->getIDMapping(0)->destID.text8(), "I|JACK|playback_1");
    Held<FakeAudioDevice> jack(new FakeAudioDevice("JACK"));
    jack->addAudioPorts(2, 2, true);
    EXPECT_STREQ(jack->capture(0)->getUserName().text8(), "Vocals");
    // Settings follow the port ID: the neighbours of the changed ports keep their defaults.
    EXPECT_TRUE(jack->capture(1)->getUserName().isEmpty());
    EXPECT_FALSE(jack->playback(1)->isVisible());
    EXPECT_TRUE(jack->playback(0)->isVisible());
    Held<TypedPortDevice> synth(new TypedPortDevice("Synth"));
    // Hidden in the first run, visible now, because a "virtual" port's setting was not written.
    EXPECT_TRUE(synth->output("Port 1", "midi", "virtual")->isVisible());
}

TEST_F(PortRegistryTest, portSetupWithNothingToKeepIsDeletedWithItsBackup) {
    {
        Held<FakeAudioDevice> jack(new FakeAudioDevice("JACK"));
        jack->addAudioPorts(1, 0, true);
        jack->capture(0)->setUserName(u"Vocals");
        ASSERT_TRUE(registry->savePortSetup());
        // A second save leaves the first file as the backup the loader falls back to.
        ASSERT_TRUE(registry->savePortSetup());
        ASSERT_TRUE(temp.exists(file("Port Setup_old.xml")));
    }
    // The new instance has not loaded the file and so has nothing to save. Saving then removes
    // both files; a backup left behind would bring "Vocals" back at the next start.
    PPortRegistry::destroyInstance();
    registry = PPortRegistry::instance();
    ASSERT_TRUE(registry->savePortSetup());
    EXPECT_FALSE(temp.exists(file("Port Setup.xml")));
    EXPECT_FALSE(temp.exists(file("Port Setup_old.xml")));
    // Starting up without any settings file counts as success, which the ASSERT inside checks.
    nextRun();
    EXPECT_EQ(registry->countPortSettings(), 0);
}

// A good file with two settings sets and two mappings, then broken or forged forms of it.
TEST_F(PortRegistryTest, brokenPortSetupRestoresWhatItCanAndReportsFalse) {
    {
        Held<FakeAudioDevice> jack(new FakeAudioDevice("JACK"));
        jack->addAudioPorts(2, 0, true);
        jack->capture(0)->setUserName(u"Vocals");
        jack->capture(1)->setUserName(u"Guitar");
        registry->addIDMapping(String("I|A|1"), String("I|B|1"));
        registry->addIDMapping(String("I|C|1"), String("I|D|1"));
        // Saved just once, so there is no backup that the loader could fall back to and that would
        // hide the damage done below.
        ASSERT_TRUE(registry->savePortSetup());
    }
    const std::string good = temp.readFile(file("Port Setup.xml"));
    // Replaces the first occurrence only, so that one entry of two breaks and the other shows what
    // is still restored.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        // An absent text has already been reported by the EXPECT, which doesn't stop the lambda;
        // the check keeps replace from throwing on npos.
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
    struct Case {
        const char* name;
        std::string content;
        // The expected return value of loadPortSetup. False doesn't mean that nothing was
        // restored, which is why the two counts are checked separately.
        bool whole;
        int32 settings;
        int32 mappings;
    };
    // A broken entry costs just itself: without its ID one settings set is lost, leaving 1, and
    // both mappings still load; without a DestID it is 2 and 1. A document that can't be read as a
    // whole gives 0 and 0.
    const Case cases[] = {
        {"good", good, true, 2, 2},
        {"cut in the middle", good.substr(0, good.size() / 2), false, 0, 0},
        {"not a document", "PortSetup", false, 0, 0},
        {"other root", replaced("PortSetup>", "Other>"), false, 0, 0},
        {"settings entry without ID", replaced("\"ID\"", "\"Nothing\""), false, 1, 2},
        {"mapping without DestID", replaced("\"DestID\"", "\"Elsewhere\""), false, 2, 1},
        {"empty", "", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new instance for every row, since the counts would otherwise include what the row
        // before had loaded.
        PPortRegistry::destroyInstance();
        temp.writeFile(file("Port Setup.xml"), c.content);
        registry = PPortRegistry::instance();
        EXPECT_EQ(registry->loadPortSetup(), c.whole);
        EXPECT_EQ(registry->countPortSettings(), c.settings);
        EXPECT_EQ(registry->countIDMappings(), c.mappings);
    }
}

// ---- registration and finding ----

TEST_F(PortRegistryTest, findsTheFirstRegisteredPortOfAnIdAndFollowsRenames) {
    // Two devices of one name give both output ports the same ID, "I|Card|Out 1". The registry has
    // to keep both and answer with the one registered first.
    Held<TypedPortDevice> first(new TypedPortDevice("Card"));
    Held<TypedPortDevice> second(new TypedPortDevice("Card"));
    TypedPort* a = first->output("Out 1", "audio", "system");
    TypedPort* b = second->output("Out 1", "audio", "system");
    EXPECT_EQ(registry->findPortByID(String("I|Card|Out 1")), a);
    // IDs are compared with case, and the direction letter is part of them.
    EXPECT_EQ(registry->findPortByID(String("i|Card|Out 1")), nullptr);
    EXPECT_EQ(registry->findPortByID(String("O|Card|Out 1")), nullptr);

    // After renaming a port the registry is told through portIDChanged. The device rename further
    // down needs no such call from the test.
    a->setName(u"Out 2");
    registry->portIDChanged(a);
    // The second port, covered by the first until now, answers for the ID as soon as that one has
    // left it.
    EXPECT_EQ(registry->findPortByID(String("I|Card|Out 1")), b);
    EXPECT_EQ(registry->findPortByID(String("I|Card|Out 2")), a);
    // A device rename moves all its ports.
    second->setName("Deck");
    EXPECT_EQ(registry->findPortByID(String("I|Deck|Out 1")), b);
    EXPECT_EQ(registry->findPortByID(String("I|Card|Out 1")), nullptr);
    // Back to one ID: the earlier registration answers again.
    a->setName(u"Out 1");
    registry->portIDChanged(a);
    second->setName("Card");
    // Order of registration decides, not order of renaming: `a` was first and wins again although
    // `b` has held the ID in between.
    EXPECT_EQ(registry->findPortByID(String("I|Card|Out 1")), a);
    EXPECT_TRUE(registry->unregisterPort(a));
    // Unregistering a port that is no longer registered changes nothing and reports false.
    EXPECT_FALSE(registry->unregisterPort(a));
    EXPECT_EQ(registry->findPortByID(String("I|Card|Out 1")), b);
    EXPECT_EQ(registry->findPortByNumber(b->getNumber()), b);
}

// Callers name IDs by narrow views, wide texts or strings; every form finds the same entries.
TEST_F(PortRegistryTest, idsOfEveryTextFormFindTheSameEntries) {
    Held<FakeAudioDevice> jack(new FakeAudioDevice("JACK"));
    jack->addAudioPorts(0, 1, true);
    PPort* playback = jack->playback(0);
    // Stores an entry even though the port still has its default values, so that findPortSettings
    // has something to find.
    registry->storePortSettings(playback);
    registry->addIDMapping(ConstString("I|Card|Out 1"), ConstString("I|JACK|playback_1"));
    const ConstString narrowID("I|JACK|playback_1"), narrowMapped("I|Card|Out 1");
    const ConstString wideID(u"I|JACK|playback_1"), wideMapped(u"I|Card|Out 1");
    const String asString("I|JACK|playback_1"), mappedString("I|Card|Out 1");
    struct Case {
        const char* name;
        const ConstString* id;
        const ConstString* mapped;
    };
    const Case cases[] = {
        {"narrow views", &narrowID, &narrowMapped},
        {"wide views", &wideID, &wideMapped},
        {"strings", &asString, &mappedString},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(registry->findPortByID(*c.id), playback);
        EXPECT_EQ(registry->findPort(*c.id), playback);
        EXPECT_NE(registry->findPortSettings(*c.id), nullptr);
        EXPECT_EQ(registry->findViaIDMapping(*c.mapped), playback);
        // No port has the ID "I|Card|Out 1", so findPort can only get here through the mapping to
        // playback_1. findPortByID is not asked about it.
        EXPECT_EQ(registry->findPort(*c.mapped), playback);
    }
    // Looking up leaves the caller's text as it was.
    EXPECT_FALSE(asString.isWide());
}

// The shut-down procedure: no peer keeps pointing at an alias port, no port stays marked as
// registered, no message waits for the gone registry, and nothing builds it again.
TEST_F(PortRegistryTest, shutDownLeavesNoPeerNoRegisteredPortAndNoMessage) {
    Held<TypedPortDevice> tracks(new TypedPortDevice("Tracks"));
    // The track inputs are not registered. They act purely as peers of the alias ports and can be
    // checked after the registry is gone.
    TypedPort* waiting = tracks->input("Track 1", "audio", nullptr, false);
    TypedPort* emptied = tracks->input("Track 2", "audio", nullptr, false);
    // No device "Card" exists, so each of the two inputs ends up connected to an alias port.
    ASSERT_TRUE(registry->connectToRecordedPort(waiting, PDeviceConnection("Card", "Out 1")));
    ASSERT_TRUE(registry->connectToRecordedPort(emptied, PDeviceConnection("Card", "Out 2")));
    // The emptied alias port asks for its check: a message waits for the registry.
    emptied->disconnectAll();
    // Taken while the registry still exists; after terminate it is used for nothing but asking
    // whether messages are pending.
    FUnknown* receiver = registry;
    ASSERT_TRUE(FMessenger::instance()->isMessagePending(receiver, "CheckAliasPort"));
    Held<FakeAudioDevice> jack(new FakeAudioDevice("JACK"));
    jack->addAudioPorts(1, 0, true);

    ASSERT_TRUE(PPortRegistry::terminate());
    // After terminate, instance() answers null instead of building a new registry.
    EXPECT_EQ(PPortRegistry::instance(), nullptr);
    // This input was still connected to its alias port when the registry went down, so the
    // connection must have been cut from the registry's side.
    EXPECT_EQ(waiting->countConnections(), 0);
    // The device itself is still alive and keeps its port; just the mark is taken off.
    EXPECT_FALSE(jack->capture(0)->hasFlag(PPort::kPortRegistered));
    EXPECT_FALSE(FMessenger::instance()->isMessagePending(receiver));
    deliverMessages();
    // Its device lets the port go without a registry to tell.
    jack.reset();
    EXPECT_EQ(PPortRegistry::instance(), nullptr);

    // A test may still start the next run.
    PPortRegistry::destroyInstance();
    // destroyInstance also lifts the block set by terminate, so instance() builds again, and the
    // result is empty.
    registry = PPortRegistry::instance();
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(registry->countPorts(), 0);
}

TEST_F(PortRegistryTest, listenersAndTheComponentInterface) {
    RegistryRecordingListener listener;
    registry->addListener(&listener);
    // Adding the same listener twice is not filtered out: one event arrives twice, hence the
    // counts of 2 below.
    registry->addListener(&listener);
    Held<TypedPortDevice> card(new TypedPortDevice("Card"));
    TypedPort* out = card->output("Out 1", "audio", "system");
    EXPECT_EQ(listener.count(kPortListChanged), 2);
    out->setUserName(u"Main");
    EXPECT_EQ(listener.count(kPortUserNameChanged), 2);
    // Takes away one of the two entries, so the next event arrives once. After the second removal
    // the count stays at 1.
    registry->removeListener(&listener);
    out->setVisible(false);
    EXPECT_EQ(listener.count(kPortVisibilityChanged), 1);
    registry->removeListener(&listener);
    out->setVisible(true);
    EXPECT_EQ(listener.count(kPortVisibilityChanged), 1);

    // The class factory leads to the registry that already exists: the interface obtained from the
    // created object is the very pointer getInterface returns, and it sees the one registered
    // port.
    FUnknown* made = ClassFactory::instance()->createInstance(IPortRegistry::kAlternativeIid);
    ASSERT_NE(made, nullptr);
    IPortRegistry* published = nullptr;
    ASSERT_EQ(made->queryInterface(IPortRegistry::iid, reinterpret_cast<void**>(&published)), kResultOk);
    EXPECT_EQ(published, registry->getInterface());
    EXPECT_EQ(published->countPorts(), 1);
    EXPECT_EQ(published->findPort("I|Card|Out 1"), out->getIPort());
    // A port that was never registered is disconnected and answers 1.
    auto* loose = new TypedPort(nullptr, "Loose", true, "audio", nullptr);
    loose->connect(out);
    EXPECT_EQ(published->removePort(loose->getIPort()), 1);
    EXPECT_EQ(out->countConnections(), 0);
    // Removing a registered port answers 0, and the list is empty afterwards.
    EXPECT_EQ(published->removePort(out->getIPort()), 0);
    EXPECT_EQ(published->countPorts(), 0);
    loose->release();
}

TEST_F(PortRegistryTest, selectionFilterChoosesPorts) {
    Held<TypedPortDevice> midi(new TypedPortDevice("Midi"));
    TypedPort* systemIn = midi->input("In", "midi", "system");
    TypedPort* proxyIn = midi->input("Proxy", "midi", "proxy");
    // Of a subtype that the filters below accept, but hidden. It turns up only where hidden ports
    // are asked for, so a filter leaves them out unless told otherwise.
    TypedPort* hiddenIn = midi->input("Hidden", "midi", "system");
    hiddenIn->setVisible(false);
    // Type and subtype are written with capitals here to show that the filter ignores case for
    // both.
    TypedPort* systemOut = midi->output("Out", "MIDI", "System");
    Held<TypedPortDevice> audio(new TypedPortDevice("Audio"));
    TypedPort* audioIn = audio->input("In", "audio", "system");
    audioIn->connect(systemOut);

    struct Case {
        const char* name;
        // Sets up a default filter for the row; whatever it doesn't call keeps its default.
        std::function<void(PPortSelectionInfo&)> setUp;
        std::vector<PPort*> expected;
    };
    // Direction 1 means inputs and 0 sources, visibility 1 means hidden, connection state 0 means
    // connected. The expected ports stand in the order in which they were registered.
    const std::vector<Case> cases = {
        {"inputs, midi, no virtual or proxy",
         [](PPortSelectionInfo& f) {
             f.setDirection(1), f.setType("midi"), f.excludeSubtype("virtual"), f.excludeSubtype("proxy");
         },
         {systemIn}},
        {"hidden only", [](PPortSelectionInfo& f) { f.setVisibility(1); }, {hiddenIn}},
        {"sources of any type ignoring case",
         [](PPortSelectionInfo& f) { f.setDirection(0), f.setType("midi"); },
         {systemOut}},
        {"connected", [](PPortSelectionInfo& f) { f.setConnectionState(0); }, {systemOut, audioIn}},
        {"accepted subtypes",
         [](PPortSelectionInfo& f) { f.addSubtype("proxy"), f.addSubtype("SYSTEM"); },
         {systemIn, proxyIn, systemOut, audioIn}},
        {"one device, one port excluded",
         [&](PPortSelectionInfo& f) { f.setDevice(midi.get()), f.excludePort(proxyIn); },
         {systemIn, systemOut}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PPortSelectionInfo filter;
        c.setUp(filter);
        CmArray found(0, 10);
        EXPECT_EQ(registry->collectPorts(filter, found), !c.expected.empty());
        // Must stop the test on a mismatch, because the loop below indexes the expected ports by
        // the number found.
        ASSERT_EQ(found.count(), int32(c.expected.size()));
        for (int32 i = 0; i < found.count(); i++) EXPECT_EQ(found.at(i), c.expected[size_t(i)]);
    }
    EXPECT_TRUE(registry->isDeviceNameInUse("Midi"));
    // Unlike types and subtypes, device names are compared with case.
    EXPECT_FALSE(registry->isDeviceNameInUse("midi"));
}

// ---- alias ports: the path the audio device layer takes ----

// "No Driver": every connected device port hands its connections to a hidden alias port.
void keepConnections(PPortRegistry* registry, PDevice* device) {
    // One index runs over the outputs and then the inputs: with 2 outputs and 1 input, i = 2 is
    // getInput(0). Moving connections leaves the device's own port lists alone, so the counts stay
    // valid during the loop.
    for (int32 i = 0; i < device->countOutputs() + device->countInputs(); i++) {
        PPort* port =
            i < device->countOutputs() ? device->getOutput(i) : device->getInput(i - device->countOutputs());
        // A port without connections has nothing to keep and would only produce an empty alias
        // port.
        if (port->countConnections() == 0) continue;
        PPort* alias = registry->replaceByAliasPort(port, true);
        ASSERT_NE(alias, nullptr);
        alias->setVisible(false);
    }
}

TEST_F(PortRegistryTest, audioPortsGoToHiddenAliasPortsAndComeBackInOrder) {
    RegistryRecordingListener listener;
    registry->addListener(&listener);
    Held<TypedPortDevice> tracks(new TypedPortDevice("Tracks"));
    TypedPort* first = tracks->input("Track 1", "audio");
    TypedPort* second = tracks->input("Track 2", "audio");
    TypedPort* third = tracks->input("Track 3", "audio");
    Held<TypedPortDevice> synth(new TypedPortDevice("Synth"));
    TypedPort* midiIn = synth->input("In", "midi", "system", false);

    // Two tracks share playback_1 and one uses playback_2, so that both the grouping and the order
    // of connections can be checked after each move.
    Held<FakeAudioDevice> jack(new FakeAudioDevice("JACK"));
    jack->addAudioPorts(0, 2, true);
    ASSERT_TRUE(first->connect(jack->playback(0)));
    ASSERT_TRUE(second->connect(jack->playback(0)));
    ASSERT_TRUE(third->connect(jack->playback(1)));
    // A MIDI connection to a device that is not there waits on an alias port of its own.
    ASSERT_TRUE(registry->connectToRecordedPort(midiIn, PDeviceConnection("Keys", "Out")));
    ASSERT_EQ(registry->countAliasPorts(), 1);

    // Two of the device's ports have connections, which adds two alias ports to the one for
    // "Keys".
    keepConnections(registry, jack.get());
    ASSERT_EQ(registry->countAliasPorts(), 3);
    // While the device port is still registered it is the one found by ID.
    EXPECT_EQ(registry->findPortByID(String("I|JACK|playback_1")), jack->playback(0));
    // Alias ports are listed in the order they were made: index 0 is the one for "Keys", index 1
    // the one for playback_1.
    PPort* alias = registry->getAliasPort(1);
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(idOf(alias), "I|JACK|playback_1");
    EXPECT_TRUE(alias->isSubtype("alias"));
    EXPECT_FALSE(alias->isVisible());
    ASSERT_EQ(alias->countConnections(), 2);
    EXPECT_EQ(alias->getConnection(0), first);
    EXPECT_EQ(alias->getConnection(1), second);
    // The connections are moved, not doubled.
    EXPECT_EQ(jack->playback(0)->countConnections(), 0);
    // Asking again gives the same alias port.
    EXPECT_EQ(registry->replaceByAliasPort(jack->playback(0), true), alias);

    // The device goes away without harm to the tracks, because their connections already sit on
    // the alias ports.
    jack.reset();
    EXPECT_EQ(first->getConnection(0), alias);
    // Forgets the notifications so far, so that the count of 4 below covers just the return of the
    // driver.
    listener.codes.clear();

    // The driver comes back: registration hands the connections back in their order.
    Held<FakeAudioDevice> again(new FakeAudioDevice("JACK"));
    again->addAudioPorts(0, 2, true);
    ASSERT_EQ(again->playback(0)->countConnections(), 2);
    EXPECT_EQ(again->playback(0)->getConnection(0), first);
    EXPECT_EQ(again->playback(0)->getConnection(1), second);
    EXPECT_EQ(again->playback(1)->getConnection(0), third);
    // The two audio alias ports are empty now but still listed. They go when their check messages
    // are delivered, which leaves the one for "Keys".
    EXPECT_EQ(registry->countAliasPorts(), 3);
    deliverMessages();
    EXPECT_EQ(registry->countAliasPorts(), 1);
    // Two device ports joined the list and two emptied alias ports left it.
    EXPECT_EQ(listener.count(kPortListChanged), 4);

    // A driver change: the same channels under another device name are re-mapped by name.
    keepConnections(registry, again.get());
    again.reset();
    Held<FakeAudioDevice> dummy(new FakeAudioDevice("Halyx Dummy"));
    dummy->addAudioPorts(0, 2, true);
    // Registration hands connections back by ID. The new device has another name, so nothing moves
    // yet.
    EXPECT_EQ(dummy->playback(0)->countConnections(), 0);
    // With true as the first argument nothing moves here. The call with false and the type "audio"
    // finds playback_1 and playback_2 again by their names on the new device.
    registry->checkMissingPorts(true, nullptr);
    EXPECT_EQ(dummy->playback(0)->countConnections(), 0);
    registry->checkMissingPorts(false, "audio");
    ASSERT_EQ(dummy->playback(0)->countConnections(), 2);
    EXPECT_EQ(dummy->playback(0)->getConnection(0), first);
    EXPECT_EQ(dummy->playback(1)->getConnection(0), third);
    deliverMessages();
    // What remains is the MIDI alias port, which the restriction to "audio" left with its
    // connection.
    ASSERT_EQ(registry->countAliasPorts(), 1);
    EXPECT_TRUE(registry->getAliasPort(0)->isType("midi"));
    EXPECT_EQ(midiIn->countConnections(), 1);

    // The device is deleted for good: its alias ports go at once, others stay.
    keepConnections(registry, dummy.get());
    EXPECT_EQ(registry->countAliasPorts(), 3);
    // Acts at once, without waiting for messages, and cuts the tracks' connections. Delivering the
    // messages afterwards must not take away the alias port for "Keys" as well.
    registry->removeAliasPortsOfDevice(dummy.get());
    EXPECT_EQ(registry->countAliasPorts(), 1);
    EXPECT_EQ(first->countConnections(), 0);
    EXPECT_EQ(third->countConnections(), 0);
    deliverMessages();
    EXPECT_EQ(registry->countAliasPorts(), 1);
    // The listener lives on the test's stack and the registry until TearDown, so it has to be
    // taken out first.
    registry->removeListener(&listener);
}

// ---- stored connections ----

// The ways a stored connection ("Rack\Card", "Out 3") can be resolved, each present or not; the
// first way of the resolving order that is present wins.
struct RegistryWorld {
    // The rows of the table fill these fields by position, so the order must stay and a new field
    // belongs at the end.
    bool byID = false;
    bool byPath = false;
    // The path leads to a device, but that device has no port of the recorded name.
    bool pathWithoutPort = false;
    bool inStudio = false;
    bool mapping = false;
    bool strictDescriptor = false;
    bool roleDescriptor = false;
    bool virtualDescriptor = false;
    // The descriptor's subtype written "System".
    bool capitalSubtype = false;
};

class FakeStudio : public IPortStudioLookup {
public:
    PDeviceNode* findDeviceNode(const char8* path) override {
        // Knows a single path, compared exactly, and answers null as long as no device is set for
        // it.
        return pathDevice && std::string(path) == "Rack\\Card" ? pathDevice : nullptr;
    }
    int32 countDevices() override { return int32(devices.size()); }
    PDevice* getDevice(int32 index) override { return devices[size_t(index)]; }

    // These pointers are borrowed; the test releases the devices itself.
    PDevice* pathDevice = nullptr;
    std::vector<PDevice*> devices;
};

TEST_F(PortRegistryTest, connectToRecordedPortResolvesInOrder) {
    struct Case {
        const char* name;
        RegistryWorld world;
        const char* expected;
    };
    // Besides the way it expects, a row usually switches on ways that come later in the order, so
    // a wrong order picks a port with another label. In the third row the studio does hold the
    // port, yet the mapping must win.
    const Case cases[] = {
        {"by ID before everything", {true, true, false, true, true, true, true}, "id"},
        {"by device path", {false, true, false, true, true, true, true}, "path"},
        {"a path device without the port skips the studio",
         {false, false, true, true, true, false, false},
         "mapping"},
        {"the studio's devices", {false, false, false, true, true, true, true}, "studio"},
        {"the first ID mapping", {false, false, false, false, true, true, true}, "mapping"},
        {"a descriptor matched strictly", {false, false, false, false, false, true, true}, "strict"},
        {"a descriptor of subtype System matched strictly",
         {false, false, false, false, false, true, false, false, true},
         "strict"},
        {"a descriptor matched by role, fewest connections",
         {false, false, false, false, false, false, true},
         "role"},
        {"a virtual descriptor is never matched",
         {false, false, false, false, false, false, false, true},
         "alias"},
        {"nothing at all", {}, "alias"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new registry for each row, so that no ports, mappings or descriptors carry over.
        PPortRegistry::destroyInstance();
        registry = PPortRegistry::instance();
        const RegistryWorld& w = c.world;
        FakeStudio studio;
        // Points at an object local to the loop body and is cleared at the end of each round
        // before that object goes.
        PPortRegistry::setStudioLookup(&studio);
        auto* tracks = new TypedPortDevice("Tracks");
        std::vector<PDevice*> devices;
        auto device = [&](const char8* name) {
            auto* made = new FakeAudioDevice(name);
            devices.push_back(made);
            return made;
        };
        // With registerIt false the port exists on its device but is unknown to the registry, so
        // it can be reached through the studio lookup only.
        auto source = [&](FakeAudioDevice* owner, const char8* name, bool registerIt,
                          const char8* role = nullptr) {
            auto* port = new FakeAudioPort(false, owner, name, owner->countOutputs());
            port->setRoleName(role);
            owner->addOutput(port, registerIt);
            return port;
        };
        std::map<std::string, PPort*> labelled;
        if (w.byID) labelled["id"] = source(device("Rack\\Card"), "Out 3", true);
        if (w.byPath) {
            FakeAudioDevice* atPath = device("Path Card");
            studio.pathDevice = atPath;
            labelled["path"] = source(atPath, "Out 3", false);
        }
        if (w.pathWithoutPort) studio.pathDevice = device("Empty Card");
        if (w.inStudio) {
            FakeAudioDevice* other = device("Elsewhere");
            // A decoy ahead of the right device: it has the port name but another device name, so
            // the search must pass it by.
            source(other, "Out 3", false);
            studio.devices.push_back(other);
            FakeAudioDevice* named = device("Rack\\Card");
            labelled["studio"] = source(named, "Out 3", false);
            studio.devices.push_back(named);
        }
        if (w.mapping) {
            labelled["mapping"] = source(device("Card2"), "Out 3", true);
            source(device("Card3"), "Out 1", true);
            // Two mappings for one source ID, both to ports that exist. The first one added has to
            // win.
            registry->addIDMapping(String("I|Rack\\Card|Out 3"), String("I|Card2|Out 3"));
            registry->addIDMapping(String("I|Rack\\Card|Out 3"), String("I|Card3|Out 1"));
        }
        if (w.strictDescriptor || w.roleDescriptor || w.virtualDescriptor) {
            FAttributes project;
            auto* entry = new FAttributes;
            // The descriptor carries the same ID as the stored connection. Its device is in no
            // descriptor row, so the role ports on "Other" count as being on another device.
            entry->setString8("ID", "I|Rack\\Card|Out 3");
            entry->setString8("Type", "audio");
            entry->setString8("Subtype", w.virtualDescriptor ? "virtual"
                                         : w.capitalSubtype  ? "System"
                                                             : "system");
            entry->setString8("Role", "L");
            project.addToSubList("PortDescriptors", entry);
            ASSERT_TRUE(registry->restorePortDescriptors(project));
        }
        // Same port name on another device, which is enough for a strict match.
        if (w.strictDescriptor) labelled["strict"] = source(device("Card4"), "Out 3", true);
        if (w.roleDescriptor || w.virtualDescriptor) {
            FakeAudioDevice* other = device("Other");
            // Three sources with the role "L" and names that don't match. "In 9" already has one
            // connection, "In 8" and "In 7" have none; the expected choice is "In 8", the first of
            // those with the fewest.
            PPort* busy = source(other, "In 9", true, "L");
            labelled["role"] = source(other, "In 8", true, "L");
            source(other, "In 7", true, "L");
            tracks->input("User", "audio", nullptr, false)->connect(busy);
        }

        TypedPort* input = tracks->input("Track 1", "audio", nullptr, false);
        // Answers true even when no port is found and the input ends up on an alias port.
        ASSERT_TRUE(registry->connectToRecordedPort(input, PDeviceConnection("Rack\\Card", "Out 3")));
        ASSERT_EQ(input->countConnections(), 1);
        PPort* target = input->getConnection(0);
        if (std::string(c.expected) == "alias") {
            EXPECT_TRUE(target->isSubtype("alias"));
            // The alias port keeps the ID of the stored connection, and it is of type "audio" even
            // in the row that has no descriptor to take a type from.
            EXPECT_EQ(idOf(target), "I|Rack\\Card|Out 3");
            EXPECT_TRUE(target->isType("audio"));
        } else {
            EXPECT_EQ(target, labelled[c.expected]) << idOf(target);
        }
        // The record written back names what the input is connected to now.
        PDeviceConnection written;
        EXPECT_EQ(registry->describeConnection(input, written), true);
        if (target->hasFlag(PPort::kPortRegistered)) {
            String device;
            target->getDeviceName(device);
            EXPECT_STREQ(written.getName().text8(), device.text8());
            EXPECT_STREQ(written.getSecondName().text8(), target->getName().text8());
        }
        tracks->release();
        for (PDevice* made : devices) made->release();
        PPortRegistry::setStudioLookup(nullptr);
    }
}

// Two missing ports of one name on different devices: neither is matched to the other's alias
// port, so each connection keeps its own device and comes back with it.
TEST_F(PortRegistryTest, missingPortsOfOneNameKeepAliasPortsOfTheirOwn) {
    // The two descriptors differ in the device only. As names match across devices, either one
    // would fit the other's alias port if alias ports were candidates.
    FAttributes project;
    for (const char8* id : {"I|Card|Out 3", "I|Card2|Out 3"}) {
        auto* entry = new FAttributes;
        entry->setString8("ID", id);
        entry->setString8("Type", "audio");
        entry->setString8("Subtype", "system");
        project.addToSubList("PortDescriptors", entry);
    }
    ASSERT_TRUE(registry->restorePortDescriptors(project));
    Held<TypedPortDevice> tracks(new TypedPortDevice("Tracks"));
    TypedPort* first = tracks->input("Track 1", "audio", nullptr, false);
    TypedPort* second = tracks->input("Track 2", "audio", nullptr, false);
    ASSERT_TRUE(registry->connectToRecordedPort(first, PDeviceConnection("Card", "Out 3")));
    // At this point the alias port for "Card" already exists and has the same port name and type,
    // so this is the call that could go to the wrong one.
    ASSERT_TRUE(registry->connectToRecordedPort(second, PDeviceConnection("Card2", "Out 3")));
    // The descriptors are needed only while connecting; the alias ports keep their IDs without the
    // project's list.
    registry->releasePortDescriptors();
    EXPECT_EQ(registry->countAliasPorts(), 2);
    EXPECT_EQ(idOf(first->getConnection(0)), "I|Card|Out 3");
    EXPECT_EQ(idOf(second->getConnection(0)), "I|Card2|Out 3");
    PDeviceConnection written;
    // The record names the missing device, so saving the project now would not lose it.
    ASSERT_TRUE(registry->describeConnection(second, written));
    EXPECT_STREQ(written.getName().text8(), "Card2");

    // Registering the port is enough to bring its connection back, with no call to
    // checkMissingPorts. The other input stays on its alias port, because "Card" is still missing.
    Held<TypedPortDevice> card2(new TypedPortDevice("Card2"));
    TypedPort* out = card2->output("Out 3", "audio", "system");
    EXPECT_EQ(second->getConnection(0), out);
    EXPECT_TRUE(first->getConnection(0)->isSubtype("alias"));
}

TEST_F(PortRegistryTest, recordsThatNameNoPortAreIgnored) {
    Held<TypedPortDevice> tracks(new TypedPortDevice("Tracks"));
    TypedPort* input = tracks->input("Track 1", "audio");
    // A record counts only with both a device name and a port name. Nothing at all, a device
    // alone, a number in place of the port name, and an empty name on either side all leave the
    // input unconnected and create no alias port.
    const PDeviceConnection records[] = {PDeviceConnection(), PDeviceConnection("Card"),
                                         PDeviceConnection("Card", 2), PDeviceConnection("", "Out 1"),
                                         PDeviceConnection("Card", "")};
    for (const PDeviceConnection& record : records)
        EXPECT_TRUE(registry->connectToRecordedPort(input, record));
    // True above means that there was nothing to do; a null port is an error and answers false.
    EXPECT_FALSE(registry->connectToRecordedPort(nullptr, PDeviceConnection("Card", "Out 1")));
    EXPECT_EQ(input->countConnections(), 0);
    EXPECT_EQ(registry->countAliasPorts(), 0);
}

// ---- project port descriptors ----

TEST_F(PortRegistryTest, projectStoresDescriptorsOfConnectedPortsExceptMergedAndAlias) {
    Held<FakeAudioDevice> jack(new FakeAudioDevice("JACK"));
    jack->addAudioPorts(2, 1, true);
    jack->capture(0)->setRoleName("L");
    Held<TypedPortDevice> midi(new TypedPortDevice("MIDI"));
    // The merged input is connected below and registered, so its subtype is the only thing that
    // keeps it out of the stored list.
    TypedPort* merged = midi->output("All MIDI Inputs", "midi", "merged");
    Held<TypedPortDevice> tracks(new TypedPortDevice("Tracks"));
    TypedPort* input = tracks->input("In", "audio");
    TypedPort* output = tracks->output("Out", "audio");
    input->connect(jack->playback(0));
    output->connect(jack->capture(0));
    // A port with two connections still gets one descriptor, as the total of 6 shows.
    output->connect(jack->capture(1));
    tracks->input("Midi In", "midi")->connect(merged);
    ASSERT_TRUE(registry->connectToRecordedPort(tracks->input("Other", "audio", nullptr, false),
                                                PDeviceConnection("Gone", "Out 1")));
    ASSERT_EQ(registry->countAliasPorts(), 1);

    FAttributes project;
    ASSERT_TRUE(registry->storePortDescriptors(project));
    // The three connected audio device ports and the three connected track ports; neither the
    // merged input nor the alias port (the unregistered "Other" input is not listed at all).
    ASSERT_EQ(project.getListCount("PortDescriptors"), 6);
    // Reads back the list just stored, so the lookups below check both directions.
    ASSERT_TRUE(registry->restorePortDescriptors(project));
    PPortDescriptorList* list = registry->getProjectDescriptors();
    ASSERT_NE(list, nullptr);
    // A capture port is an input of the mixer's device, so its ID starts with "O".
    PPortDescriptor* capture = list->findByID(String("O|JACK|capture_1"));
    ASSERT_NE(capture, nullptr);
    EXPECT_STREQ(capture->getRole().text8(), "L");
    EXPECT_STREQ(capture->getSubtype().text8(), "system");
    EXPECT_EQ(list->findByID(String("I|MIDI|All MIDI Inputs")), nullptr);
    EXPECT_EQ(list->findByID(String("I|Gone|Out 1")), nullptr);

    // A list that breaks off keeps what came before it and says so.
    FAttributes forged;
    // An ID alone is enough for an entry to be restored.
    auto* good = new FAttributes;
    good->setString8("ID", "I|A|1");
    forged.addToSubList("PortDescriptors", good);
    auto* bad = new FAttributes;
    bad->setString8("Type", "audio");
    forged.addToSubList("PortDescriptors", bad);
    // Valid in itself, but it follows the entry without an ID and is not read any more: the result
    // is 1 descriptor, not 2, and the 6 from before are replaced.
    auto* after = new FAttributes;
    after->setString8("ID", "I|B|1");
    forged.addToSubList("PortDescriptors", after);
    EXPECT_FALSE(registry->restorePortDescriptors(forged));
    ASSERT_NE(registry->getProjectDescriptors(), nullptr);
    EXPECT_EQ(registry->getProjectDescriptors()->count(), 1);
    // After this the registry has no list, which is answered with null and not with an empty list.
    registry->releasePortDescriptors();
    EXPECT_EQ(registry->getProjectDescriptors(), nullptr);
}

} // namespace
