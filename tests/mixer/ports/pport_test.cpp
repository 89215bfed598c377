// Ports: the connection rules (single, multi, exclusive, prepend, a half-made connect), port IDs
// and their parts, what the registry is told, settings, the binary form and event delivery.
#include "sequencer/base/strings/stringobject.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/devices/pdevice.h"
#include "sequencer/mixer/ports/pport.h"
#include "sequencer/mixer/ports/pportregistry.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Records what the registry tells its listeners.
class PortRecordingListener : public IPortRegistryListener {
public:
    // The pointers are stored without a reference, so they serve for comparing and may outlive
    // their ports.
    void portChanged(IPort* port, int32 code) override { changes.emplace_back(port, code); }

    int32 count(int32 code) const {
        int32 found = 0;
        for (const auto& change : changes)
            if (change.second == code) found++;
        return found;
    }

    std::vector<std::pair<IPort*, int32>> changes;
};

// Each test gets a new fixture, and with it a new device, an empty port list and a listener that
// has heard nothing.
class PortTest : public ::testing::Test {
protected:
    PortTest() { PPortRegistry::instance()->addListener(&listener); }
    ~PortTest() override {
        // Every port lets go of its peers before any of them goes: a case may leave a one-sided
        // connection behind on purpose.
        for (PPort* port : ports) port->disconnectAll();
        for (PPort* port : ports) port->release();
        card->release();
        // The listener is a member and dies after this body, so the registry must forget it first.
        // The registry is looked up with peekInstance(), whose answer may be null.
        if (PPortRegistry* registry = PPortRegistry::peekInstance()) registry->removeListener(&listener);
        PPortRegistry::destroyInstance();
    }

    // The fixture owns the reference and releases it in its destructor, so a test must not release
    // a port made here. The flags are set after construction and come on top of the kind's own.
    template <typename Kind> PPort* make(const char8* name, int32 extraFlags = 0) {
        PPort* port = new Kind(card, name);
        port->setFlag(extraFlags, true);
        ports.push_back(port);
        return port;
    }

    // Keeps the port's own order, which the prepend and take-over tests compare.
    std::vector<PPort*> connectionsOf(PPort* port) {
        std::vector<PPort*> found;
        for (int32 i = 0; i < port->countConnections(); i++) found.push_back(port->getConnection(i));
        return found;
    }

    PDevice* card = new PDevice("Card", u"Card");
    std::vector<PPort*> ports;
    PortRecordingListener listener;
};

enum class Kind { kInput, kMultiInput, kOutput };

// The lists hold indexes, not ports, because the ports are made anew for each row. For A the order
// counts as well; for B and C the length is compared and each entry must be A.
struct ConnectionCase {
    const char* what;
    Kind aKind;
    int32 bFlags;
    int32 cFlags;
    // C already lists A on its own side before connect(A, C).
    bool cListsA;
    bool expectedResult;
    std::vector<int> expectedA; // indexes into {B, C}
    std::vector<int> expectedB; // 0 = A
    std::vector<int> expectedC; // 0 = A
};

// A starts connected to B, then connect(A, C) runs.
const ConnectionCase kConnectionCases[] = {
    {"single input replaces its connection", Kind::kInput, 0, 0, false, true, {1}, {}, {0}},
    {"multi input keeps both in order", Kind::kMultiInput, 0, 0, false, true, {0, 1}, {0}, {0}},
    {"exclusive newcomer clears a multi port",
     Kind::kMultiInput,
     0,
     PPort::kPortExclusive,
     false,
     true,
     {1},
     {},
     {0}},
    {"exclusive first connection is dropped",
     Kind::kMultiInput,
     PPort::kPortExclusive,
     0,
     false,
     true,
     {1},
     {},
     {0}},
    {"prepend goes to the head", Kind::kMultiInput, 0, PPort::kPortPrepend, false, true, {1, 0}, {0}, {0}},
    {"half-made connect is undone", Kind::kInput, 0, 0, true, false, {}, {}, {0}},
    {"half-made connect on a multi port keeps the old one",
     Kind::kMultiInput,
     0,
     0,
     true,
     false,
     {0},
     {0},
     {0}},
};

TEST_F(PortTest, connectFollowsTheConnectionRules) {
    for (const ConnectionCase& c : kConnectionCases) {
        SCOPED_TRACE(c.what);
        PPort* a = c.aKind == Kind::kInput ? make<PInput>("A") : make<PMultiInput>("A");
        PPort* b = make<PMultiOutput>("B", c.bFlags);
        PPort* others[] = {b, make<PMultiOutput>("C", c.cFlags)};
        PPort* cPort = others[1];
        ASSERT_TRUE(a->connect(b));
        if (c.cListsA) {
            // addConnection() enters A on C's side alone. When connect() later tries to enter A
            // there again, that half fails, and the half made on A's side has to be taken back.
            ASSERT_TRUE(cPort->addConnection(a));
        }

        // In the half-made case a single input has already let B go and ends with nothing, while a
        // multi input still has B. The exclusive flag sits on the peers and works both ways: an
        // exclusive C pushes B out, and an exclusive B gives way to C.
        EXPECT_EQ(c.expectedResult, a->connect(cPort));

        std::vector<PPort*> expectedA;
        for (int index : c.expectedA) expectedA.push_back(others[index]);
        EXPECT_EQ(expectedA, connectionsOf(a));
        EXPECT_EQ(c.expectedB.size(), connectionsOf(b).size());
        EXPECT_EQ(c.expectedC.size(), connectionsOf(cPort).size());
        for (PPort* peer : connectionsOf(b)) EXPECT_EQ(a, peer);
        for (PPort* peer : connectionsOf(cPort)) EXPECT_EQ(a, peer);
        // Every connection A keeps is two-sided.
        for (PPort* peer : connectionsOf(a)) EXPECT_TRUE(peer->isConnectedTo(a));
    }
}

TEST_F(PortTest, refusedConnectionsChangeNothing) {
    PPort* a = make<PMultiInput>("A");
    PPort* b = make<POutput>("B");
    ASSERT_TRUE(a->connect(b));
    EXPECT_FALSE(a->connect(nullptr));
    // The repeat has to be refused before anything is dropped, or the existing connection checked
    // below would be lost.
    EXPECT_FALSE(a->connect(b));
    EXPECT_FALSE(a->disconnect(nullptr));
    EXPECT_FALSE(a->disconnect(make<POutput>("Other")));
    EXPECT_EQ(std::vector<PPort*>{b}, connectionsOf(a));
    EXPECT_EQ(std::vector<PPort*>{a}, connectionsOf(b));
    // With one connection, index 1 is just past the end; it and -1 both answer null.
    EXPECT_EQ(nullptr, a->getConnection(1));
    EXPECT_EQ(nullptr, a->getConnection(-1));
}

TEST_F(PortTest, disconnectAllEmptiesBothSides) {
    PPort* hub = make<PMultiOutput>("Hub");
    PPort* one = make<PInput>("One");
    PPort* two = make<PInput>("Two");
    ASSERT_TRUE(hub->connect(one));
    ASSERT_TRUE(hub->connect(two));
    // Each disconnect shortens the hub's own list. A walk by rising index would remove One, find
    // Two moved to index 0 and miss it.
    EXPECT_TRUE(hub->disconnectAll());
    EXPECT_EQ(0, hub->countConnections());
    EXPECT_EQ(0, one->countConnections());
    EXPECT_EQ(0, two->countConnections());
}

TEST_F(PortTest, takeOverConnectionsKeepsTheirOrder) {
    PPort* old = make<PMultiInput>("Old");
    PPort* replacement = make<PMultiInput>("New");
    PPort* first = make<POutput>("First");
    PPort* second = make<POutput>("Second");
    ASSERT_TRUE(old->connect(first));
    ASSERT_TRUE(old->connect(second));
    // The connections are moved, not copied: the old port ends empty and each peer lists the new
    // port in its place.
    replacement->takeOverConnections(old);
    EXPECT_EQ(0, old->countConnections());
    EXPECT_EQ((std::vector<PPort*>{first, second}), connectionsOf(replacement));
    EXPECT_EQ(std::vector<PPort*>{replacement}, connectionsOf(first));
}

// What a port and its device are called, and the ID that should come of it.
struct PortIDCase {
    bool output;
    const char8* device;
    const char8* port;
    const char8* expected; // null: no ID
};

TEST(PortIDTest, buildsTheDirectionLetterOfSourcesAndInputs) {
    // An output gives "I" and an input gives "O", the reverse of what the class names suggest. An
    // empty device or port name gives no ID at all.
    const PortIDCase cases[] = {
        {true, "Card", "Out 1", "I|Card|Out 1"},
        {false, "Card", "Out 1", "O|Card|Out 1"},
        {true, "JACK", "capture_1", "I|JACK|capture_1"},
        {true, "", "Out 1", nullptr},
        {false, "Card", "", nullptr},
    };
    for (const PortIDCase& c : cases) {
        SCOPED_TRACE(std::string(c.device) + "/" + c.port);
        PDevice* device = new PDevice(c.device, u"Device");
        // The cast gives both branches one type; without it the conditional operator would have
        // unrelated pointers to POutput and PInput.
        PPort* port =
            c.output ? static_cast<PPort*>(new POutput(device, c.port)) : new PInput(device, c.port);
        // Starts with old text, because a refused ID must also empty the string and not just
        // answer false.
        String id("stale");
        EXPECT_EQ(c.expected != nullptr, port->getPortID(id));
        EXPECT_EQ(c.expected ? c.expected : "", text8(id));
        StringObject* receiver = new StringObject;
        EXPECT_EQ(c.expected != nullptr, port->getIPort()->getID(receiver));
        if (c.expected) {
            EXPECT_EQ(c.expected, text8(*receiver));
        }
        receiver->release();
        port->release();
        device->release();
    }
}

TEST(PortIDTest, aPortWithoutOwnerHasNoID) {
    PPort* port = new POutput(nullptr, "Out 1");
    String id;
    EXPECT_FALSE(port->getPortID(id));
    EXPECT_FALSE(port->getIPort()->getID(nullptr));
    // A missing owner shows as null here, not as an empty name.
    EXPECT_EQ(nullptr, port->getIPort()->getDeviceName());
    port->release();
}

// The letter and the two parts are judged apart, so an ID can be valid without parts or have parts
// without being valid.
struct PortIDPartsCase {
    const char8* id;
    bool valid;
    bool source;
    const char8* device; // null: no device part
    const char8* port;   // null: no port part
};

TEST(PortIDTest, splitsIntoDeviceAndPortParts) {
    // The device part runs from the first bar to the last one, so "I|A|B|C" gives "A|B" and "C": a
    // bar may stand in a device name but not in a port name. "I|Card" has one bar and therefore
    // neither part. The port part after the last bar may not be empty, as in "I|Card|". Validity
    // looks at the leading letter and its bar, which is why "X|Card|Out" splits well and is still
    // invalid.
    const PortIDPartsCase cases[] = {
        {"I|Card|Out 1", true, true, "Card", "Out 1"}, {"O|Synth|Port 1", true, false, "Synth", "Port 1"},
        {"I|A|B|C", true, true, "A|B", "C"},           {"I|Card", true, true, nullptr, nullptr},
        {"I|Card|", true, true, "Card", nullptr},      {"X|Card|Out", false, false, "Card", "Out"},
        {"I", false, false, nullptr, nullptr},         {"", false, false, nullptr, nullptr},
    };
    for (const PortIDPartsCase& c : cases) {
        SCOPED_TRACE(c.id);
        PortID id(c.id);
        EXPECT_EQ(c.valid, id.isValid());
        EXPECT_EQ(c.source, id.isSourceID());
        // The string is used for both parts, so its text is compared only after a call that
        // answered true.
        String part;
        EXPECT_EQ(c.device != nullptr, id.getDevicePart(part));
        if (c.device) {
            EXPECT_EQ(c.device, text8(part));
        }
        EXPECT_EQ(c.port != nullptr, id.getPortPart(part));
        if (c.port) {
            EXPECT_EQ(c.port, text8(part));
        }
    }
}

TEST_F(PortTest, tellsTheRegistryOnlyOfRealChanges) {
    PPort* port = make<PMultiInput>("In 1");
    PPort* peer = make<POutput>("Out 1");

    port->setUserName(u"Vocal");
    port->setUserName(u"Vocal");
    port->getIPort()->setVisible(false);
    port->getIPort()->setVisible(false);
    port->setVisible(true);
    EXPECT_EQ(1, listener.count(kPortUserNameChanged));
    // Hiding tells once, hiding again tells nothing, showing tells once more: 2 messages from
    // three calls.
    EXPECT_EQ(2, listener.count(kPortVisibilityChanged));

    // Emptied so that front() further down is the first message of the connect, not the renaming.
    listener.changes.clear();
    ASSERT_TRUE(port->connect(peer));
    // Both ends are told, so a connect counts 2 and the disconnect brings the total to 4.
    EXPECT_EQ(2, listener.count(kPortConnectionsChanged));
    ASSERT_TRUE(port->disconnect(peer));
    EXPECT_EQ(4, listener.count(kPortConnectionsChanged));
    // The port on which connect() was called is told before its peer.
    EXPECT_EQ(port->getIPort(), listener.changes.front().first);
}

TEST_F(PortTest, settingsKeepOnlyWhatDiffersFromTheName) {
    PPort* port = make<PInput>("In 1");
    FAttributes* stored = new FAttributes;
    // A user name equal to the port's name adds nothing and must not be written; a visible port
    // likewise leaves out "Hidden".
    port->setUserName(u"In 1");
    port->storeSettings(*stored);
    EXPECT_FALSE(stored->contains("UserName"));
    EXPECT_FALSE(stored->contains("Hidden"));

    port->setUserName(u"Vocal");
    port->setVisible(false);
    port->storeSettings(*stored);
    PPort* restored = make<PInput>("In 1");
    restored->restoreSettings(*stored);
    EXPECT_EQ("Vocal", text8(restored->getUserName()));
    EXPECT_FALSE(restored->isVisible());
    // The display name is the user name when there is one, and otherwise the port's own name, as
    // the check after the empty restore shows.
    EXPECT_EQ(u"Vocal", std::u16string(restored->getIPort()->getDisplayName()));

    // Missing keys clear what the port had.
    FAttributes* empty = new FAttributes;
    // Restoring sets the whole state: a missing key means the default, so the "Vocal" and the
    // hidden state from before may not survive.
    restored->restoreSettings(*empty);
    EXPECT_TRUE(restored->getUserName().isEmpty());
    EXPECT_TRUE(restored->isVisible());
    EXPECT_EQ(u"In 1", std::u16string(restored->getIPort()->getDisplayName()));
    empty->release();
    stored->release();
}

TEST_F(PortTest, binaryFormHoldsTheConnectionCountAndPlaceholders) {
    PPort* port = make<PMultiOutput>("Out 1");
    for (const char8* name : {"A", "B", "C"}) ASSERT_TRUE(port->connect(make<PInput>(name)));

    FMemoryStream* stream = new FMemoryStream;
    {
        CmBinaryArchive writer(stream, true);
        ASSERT_TRUE(port->save(writer));
    }
    stream->rewind();
    String name;
    // Both numbers start at -1, so a value that was not read could not pass for the expected one.
    int32 reserved = -1;
    int32 count = -1;
    ASSERT_TRUE(stream->readStringRecord(name));
    ASSERT_TRUE(stream->readInt32(reserved));
    ASSERT_TRUE(stream->readInt32(count));
    EXPECT_EQ("Out 1", text8(name));
    EXPECT_EQ(0, reserved);
    EXPECT_EQ(3, count);
    // Each connection is stored as a pair of empty strings, so 3 connections make 6.
    for (int i = 0; i < 6; i++) {
        String placeholder("x");
        ASSERT_TRUE(stream->readStringRecord(placeholder));
        EXPECT_TRUE(placeholder.isEmpty());
    }
    EXPECT_EQ(0, stream->remainingBytes());

    stream->rewind();
    PPort* loaded = make<PMultiOutput>("Other");
    {
        CmBinaryArchive reader(stream, false);
        // The pairs are read past but connect nothing: the loaded port takes over the name and
        // stays without connections.
        EXPECT_TRUE(loaded->load(reader));
    }
    EXPECT_EQ("Out 1", text8(loaded->getName()));
    EXPECT_EQ(0, loaded->countConnections());
    stream->release();
}

TEST_F(PortTest, binaryFormRefusesForgedAndCutCounts) {
    // The count claimed in the stream against the pairs that really follow it.
    struct Case {
        const char* what;
        int32 count;
        int32 pairsWritten;
    };
    // Two strings for each connection make 0x7FFFFFFF too large for an int32 when doubled, so the
    // count must be checked before any such sum. The last row promises 6 strings and holds 4, so
    // it fails only while the pairs are being read.
    const Case cases[] = {
        {"count far beyond the stream", 0x7FFFFFFF, 0},
        {"negative count", -1, 0},
        {"one pair missing", 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FMemoryStream* stream = new FMemoryStream;
        {
            CmBinaryArchive writer(stream, true);
            // Written in the order load() expects: name, a reserved 0, the count, then the pairs.
            String("Forged").writeToArchive(writer);
            stream->writeInt32(0);
            stream->writeInt32(c.count);
            for (int32 i = 0; i < 2 * c.pairsWritten; i++) String().writeToArchive(writer);
        }
        stream->rewind();
        PPort* port = make<PInput>("Kept");
        CmBinaryArchive reader(stream, false);
        EXPECT_FALSE(port->load(reader));
        // "Forged" was read without trouble before the count failed, so load() may set the name
        // only once the whole record has been read.
        EXPECT_EQ("Kept", text8(port->getName()));
        stream->release();
    }
}

// Answers each delivered event with a fixed code and counts the deliveries.
class AnsweringInput : public PInput {
public:
    AnsweringInput(PDeviceNode* owner, const char8* name, int32 answer)
        : PInput(owner, name), answer(answer) {}
    // Ignores the event, which lets the test send null.
    int32 receiveEvent(PEvent*) override {
        received++;
        return answer;
    }
    int32 answer;
    int32 received = 0;
};

TEST_F(PortTest, sendEventStopsAtTheFirstPortThatSaysStop) {
    PPort* source = make<PMultiOutput>("MIDI In");
    auto* first = new AnsweringInput(card, "first", 1);
    auto* stopper = new AnsweringInput(card, "stopper", 2);
    auto* last = new AnsweringInput(card, "last", 1);
    for (AnsweringInput* input : {first, stopper, last}) {
        // These inputs do not come from make(), so they are entered by hand for the fixture to
        // disconnect and release.
        ports.push_back(input);
        ASSERT_TRUE(source->connect(input));
    }
    // Delivery follows the order of connecting. Answer 1 lets it go on; answer 2 ends it and
    // becomes the result, so "last" is not reached.
    EXPECT_EQ(2, source->sendEvent(nullptr));
    EXPECT_EQ(1, first->received);
    EXPECT_EQ(1, stopper->received);
    EXPECT_EQ(0, last->received);
    // Without a connection nobody answers, and the result is 0.
    EXPECT_EQ(0, make<POutput>("Unconnected")->sendEvent(nullptr));
}

TEST_F(PortTest, connectionSummaryNamesTheFirstThree) {
    PPort* hub = make<PMultiOutput>("Hub");
    String summary;
    // False here means there is nothing to sum up, not a failure.
    EXPECT_FALSE(hub->getConnectionSummary(summary));
    for (const char8* name : {"A", "B", "C", "D", "E"}) ASSERT_TRUE(hub->connect(make<PInput>(name)));
    ASSERT_TRUE(hub->getConnectionSummary(summary));
    // Five connections, three of them named, leave 5 - 3 = 2 for the number in brackets.
    EXPECT_EQ("[ A ] [ B ] [ C ] (+2)...", text8(summary));
}

TEST_F(PortTest, activityIsToldToEveryPeer) {
    class Watching : public PInput {
    public:
        using PInput::PInput;
        // Receives the port whose state changed, not the one being told.
        void connectionActiveChanged(PPort* peer) override { told.push_back(peer); }
        std::vector<PPort*> told;
    };
    PPort* source = make<PMultiOutput>("Out");
    auto* watcher = new Watching(card, "In");
    ports.push_back(watcher);
    ASSERT_TRUE(source->connect(watcher));
    source->setActive(false);
    EXPECT_FALSE(source->isActive());
    EXPECT_TRUE(source->hasFlag(PPort::kPortInactive));
    source->setActive(true);
    EXPECT_TRUE(source->isActive());
    // One entry for switching off and one for switching on.
    EXPECT_EQ((std::vector<PPort*>{source, source}), watcher->told);
}

TEST_F(PortTest, releaseThroughDevicesEndsWhereConnectionsLoopBack) {
    class Recording : public PInput {
    public:
        using PInput::PInput;
        // Notes the source and does not call the base method, so a release ends here.
        void releaseSource(FObject* source) override { released.push_back(source); }
        std::vector<FObject*> released;
    };
    // A's output feeds B and a recorder, B's output feeds A back: a release entering A goes
    // round once and reaches the recorder once.
    PDevice* a = new PDevice("A", u"A");
    PDevice* b = new PDevice("B", u"B");
    auto* aIn = new PInput(a, "In");
    auto* aOut = new PMultiOutput(a, "Out");
    auto* bIn = new PInput(b, "In");
    auto* bOut = new POutput(b, "Out");
    a->addInput(aIn, false);
    a->addOutput(aOut, false);
    b->addInput(bIn, false);
    b->addOutput(bOut, false);
    auto* recorder = new Recording(nullptr, "Recorder");
    ports.push_back(recorder);
    // The loop is connected before the recorder, so the release comes back round to A before aOut
    // has reached its second peer. Stopping the loop must not cut off the rest of that list.
    ASSERT_TRUE(aOut->connect(bIn));
    ASSERT_TRUE(aOut->connect(recorder));
    ASSERT_TRUE(bOut->connect(aIn));

    FObject* source = new FObject;
    // The way is aIn, device A, aOut, bIn, device B, bOut and aIn again, where it has to stop.
    // Without a mark for a release in progress this would recurse without end.
    aIn->releaseSource(source);
    EXPECT_EQ(std::vector<FObject*>{source}, recorder->released);
    // The way through stays open for the next release.
    bIn->releaseSource(source);
    EXPECT_EQ((std::vector<FObject*>{source, source}), recorder->released);
    source->release();
    a->release();
    b->release();
}

TEST_F(PortTest, numbersAreGivenOnceAndGrow) {
    PPort* a = make<PInput>("A");
    PPort* b = make<PInput>("B");
    // -1 stands for a port that has no number yet.
    EXPECT_EQ(-1, a->getNumber());
    a->assignNumber();
    const int32 first = a->getNumber();
    // A second call must keep the number, as others may already refer to the port by it.
    a->assignNumber();
    EXPECT_EQ(first, a->getNumber());
    b->assignNumber();
    EXPECT_GT(first, 0);
    // Only the order is checked, not a distance of 1, because the counter may have been used by
    // other ports.
    EXPECT_GT(b->getNumber(), first);
}

TEST_F(PortTest, typesCompareIgnoringCaseAndPortsAreFoundBehindInterfaces) {
    class MidiInput : public PInput {
    public:
        using PInput::PInput;
        const char8* getPortType() override { return "midi"; }
        const char8* getPortSubtype() override { return "system"; }
    };
    auto* port = new MidiInput(card, "MIDI Out");
    ports.push_back(port);
    EXPECT_TRUE(port->getIPort()->isType("MIDI"));
    EXPECT_TRUE(port->getIPort()->isSubtype("System"));
    EXPECT_FALSE(port->getIPort()->isType(nullptr));
    // A plain PInput has no matching type, so the comparison fails instead of accepting it as a
    // wildcard.
    EXPECT_FALSE(make<PInput>("Untyped")->isType("midi"));
    EXPECT_FALSE(port->getIPort()->isSource());
    // Gets the port object back from one of its interfaces. With several base classes that pointer
    // may have another address than the port, so a plain cast would not do. An object that is no
    // port, such as the device, answers null, as does null itself.
    EXPECT_EQ(port, PPort::fromUnknown(port->getIPort()));
    EXPECT_EQ(nullptr, PPort::fromUnknown(card));
    EXPECT_EQ(nullptr, PPort::fromUnknown(nullptr));
}

} // namespace
