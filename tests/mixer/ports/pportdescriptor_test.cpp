// Port descriptors and alias ports: the strict and the role matching rule, what a descriptor
// keeps of a port, its attribute form, the stored connection it is made from, and what an alias
// port made from it looks like.
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/mixer/ports/paliasport.h"
#include "sequencer/mixer/ports/pportdescriptor.h"
#include "sequencer/mixer/ports/pportregistry.h"
#include "tests/mixer/ports/fakeaudiodevice.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Differs from its base in nothing but the type string. This gives the matching test a port that
// agrees with a descriptor in direction and name and still has to be refused.
class MidiOutput : public POutput {
public:
    using POutput::POutput;
    const char8* getPortType() override { return "midi"; }
};

// The descriptor comes back with the one reference from `new`, which the caller releases or hands
// to a list. The ID is passed on as given, so a test can also build a malformed one such as
// "Card|Out 3".
PPortDescriptor* descriptorFor(const char8* id, const char8* type, const char8* role = "",
                               const char8* subtype = "") {
    auto* descriptor = new PPortDescriptor;
    descriptor->setID(ConstString(id));
    descriptor->setType(ConstString(type));
    descriptor->setRole(ConstString(role));
    descriptor->setSubtype(ConstString(subtype));
    return descriptor;
}

class DescriptorTest : public ::testing::Test {
protected:
    // The devices, and with them their ports, go before the registry singleton is destroyed, so
    // the next test starts without anything this one left there.
    ~DescriptorTest() override {
        card->release();
        card2->release();
        PPortRegistry::destroyInstance();
    }

    // The false given to addInput and addOutput keeps the port out of the registry, so the tests
    // see the descriptor rules alone. Callers don't release the result; it belongs to the owner
    // and is used only while the owner lives.
    FakeAudioPort* audioPort(FakeAudioDevice* owner, bool input, const char8* name, const char8* role) {
        auto* port = new FakeAudioPort(input, owner, name, 0);
        port->setRoleName(role);
        // The side decides the first letter of the port's ID, and it reads the other way round: an
        // output is a source and gets "I", as in "I|Card|playback_1", while an input gets "O".
        if (input)
            owner->addInput(port, false);
        else
            owner->addOutput(port, false);
        return port;
    }

    // Two devices are needed because the role rule asks whether the port sits on the device that
    // the descriptor recorded. The destructor drops the reference each one starts with.
    FakeAudioDevice* card = new FakeAudioDevice("Card");
    FakeAudioDevice* card2 = new FakeAudioDevice("Card2");
};

TEST_F(DescriptorTest, matchesByNameStrictlyAndByRoleOnOtherDevices) {
    PPort* out3OnCard2 = audioPort(card2, false, "Out 3", "");
    // Shares its name with the source above, so only the direction can tell the two apart.
    PPort* in3OnCard2 = audioPort(card2, true, "Out 3", "");
    auto* midiOut3 = new MidiOutput(card2, "Out 3");
    card2->addOutput(midiOut3, false);
    // The name "In 9" agrees with no descriptor below, which leaves the role "L" as the only
    // possible reason for a match. The twin on Card differs from it in the device alone.
    PPort* in9WithRoleL = audioPort(card2, false, "In 9", "L");
    PPort* in9OnCard = audioPort(card, false, "In 9", "L");
    // Its own name "ch7" fits nothing; a match has to come from the system name set next.
    FakeAudioPort* renamed = audioPort(card2, false, "ch7", "");
    renamed->setSystemName("Out 3");
    FakeAudioPort* byUserName = audioPort(card2, false, "ch8", "");
    byUserName->setUserName(u"Vocal");

    struct Case {
        const char* what;
        PPortDescriptor* descriptor;
        PPort* port;
        bool byRole;
        bool matches;
    };
    // This one records no subtype and is still expected to match, so an empty subtype sets no
    // condition. An empty type, as in `untyped`, refuses the match instead.
    PPortDescriptor* out3 = descriptorFor("I|Card|Out 3", "audio");
    PPortDescriptor* roleL = descriptorFor("I|Card|Out 3", "audio", "L");
    PPortDescriptor* untyped = descriptorFor("I|Card|Out 3", "");
    PPortDescriptor* proxy = descriptorFor("I|Card|Out 3", "audio", "", "proxy");
    // No port is called "Gone", so this descriptor can match only through its user name.
    PPortDescriptor* user = descriptorFor("I|Card|Gone", "audio");
    user->setUserName(ConstString("Vocal"));
    // The leading direction part is missing, which makes the ID invalid although its device and
    // port names look right.
    PPortDescriptor* invalid = descriptorFor("Card|Out 3", "audio");
    const Case cases[] = {
        {"same name on another device", out3, out3OnCard2, false, true},
        {"an input never stands for a source", out3, in3OnCard2, false, false},
        {"another type", out3, midiOut3, false, false},
        {"an empty type never matches", untyped, out3OnCard2, false, false},
        {"the subtype must agree", proxy, out3OnCard2, false, false},
        {"the system name carries the port part", out3, renamed, false, true},
        {"the user name", user, byUserName, false, true},
        {"an invalid ID", invalid, out3OnCard2, false, false},
        {"the role on another device", roleL, in9WithRoleL, true, true},
        {"the role without byRole", roleL, in9WithRoleL, false, false},
        {"the role on the recorded device", roleL, in9OnCard, true, false},
        {"no role recorded: names only", out3, in9WithRoleL, true, false},
    };
    // With `roleL`, "In 9" on Card2 matches only when byRole is true, and the same port on Card
    // doesn't even then: a role stands in for a name on other devices, not on the recorded one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.matches, c.descriptor->matches(c.port, c.byRole));
    }
    for (PPortDescriptor* d : {out3, roleL, untyped, proxy, user, invalid}) d->release();
}

TEST_F(DescriptorTest, assignsFromAPortWhatIdentifiesIt) {
    FakeAudioPort* port = audioPort(card, false, "playback_1", "L");
    port->setSystemName("Speaker Left");
    port->setUserName(u"Main L");
    auto* descriptor = new PPortDescriptor;
    descriptor->assignFromPort(port);
    EXPECT_EQ("I|Card|playback_1", text8(descriptor->getID()));
    EXPECT_EQ("audio", text8(descriptor->getType()));
    EXPECT_EQ("system", text8(descriptor->getSubtype()));
    EXPECT_EQ("Speaker Left", text8(descriptor->getSysName()));
    EXPECT_EQ("Main L", text8(descriptor->getUserName()));
    EXPECT_EQ("L", text8(descriptor->getRole()));

    // A system name equal to the name is not kept.
    descriptor->assignFromPort(audioPort(card, true, "capture_1", ""));
    EXPECT_EQ("O|Card|capture_1", text8(descriptor->getID()));
    // The descriptor is used a second time on purpose: "Speaker Left" and "L" from the first port
    // must be cleared, not left standing beside the new ID.
    EXPECT_TRUE(descriptor->getSysName().isEmpty());
    EXPECT_TRUE(descriptor->getRole().isEmpty());
    descriptor->release();
}

TEST_F(DescriptorTest, attributeFormNeedsAValidID) {
    // An ID with a direction and a device but no port part still counts as valid for storing.
    PPortDescriptor* descriptor = descriptorFor("I|Card", "audio", "L");
    descriptor->setSysName(ConstString("Speaker"));
    auto* stored = new FAttributes;
    ASSERT_TRUE(descriptor->storeAttributes(*stored));
    // Empty fields are left out of the attributes instead of being written as empty strings.
    EXPECT_FALSE(stored->contains("UserName"));
    EXPECT_FALSE(stored->contains("Subtype"));
    auto* restored = new PPortDescriptor;
    ASSERT_TRUE(restored->restoreAttributes(*stored));
    EXPECT_EQ("I|Card", text8(restored->getID()));
    EXPECT_EQ("audio", text8(restored->getType()));
    EXPECT_EQ("Speaker", text8(restored->getSysName()));
    EXPECT_EQ("L", text8(restored->getRole()));

    // Without the direction part the store is refused before anything is written. The set
    // therefore stays empty, and restoring from it fails in turn without touching the ID that
    // `restored` already holds.
    auto* refused = new FAttributes;
    descriptor->setID(ConstString("Card|Out"));
    EXPECT_FALSE(descriptor->storeAttributes(*refused));
    EXPECT_EQ(0, refused->countAttributes());
    EXPECT_FALSE(restored->restoreAttributes(*refused));
    EXPECT_EQ("I|Card", text8(restored->getID()));
    // The casts to the common base give the braced list a single element type, which the range
    // loop needs.
    for (CmObject* o : {static_cast<CmObject*>(descriptor), static_cast<CmObject*>(restored),
                        static_cast<CmObject*>(stored), static_cast<CmObject*>(refused)})
        o->release();
}

TEST_F(DescriptorTest, assignsFromStoredPortConnectionsOnly) {
    auto* descriptor = new PPortDescriptor;
    descriptor->setUserName(ConstString("old"));
    // A connection that names a device but no port is refused before any field changes, so the old
    // user name survives.
    EXPECT_FALSE(descriptor->assignFromConnection(PDeviceConnection("Card"), "audio", true));
    EXPECT_EQ("old", text8(descriptor->getUserName()));
    // The false selects the input side, hence the "O" in the ID. A successful assignment also
    // clears the user name, since the connection brings none.
    EXPECT_TRUE(descriptor->assignFromConnection(PDeviceConnection("Synth", "Port 1"), "midi", false));
    EXPECT_EQ("O|Synth|Port 1", text8(descriptor->getID()));
    EXPECT_EQ("midi", text8(descriptor->getType()));
    EXPECT_TRUE(descriptor->getUserName().isEmpty());
    descriptor->release();
}

TEST_F(DescriptorTest, aliasPortStandsForTheRecordedPort) {
    PPortDescriptor* descriptor = descriptorFor("O|Synth|Port 1", "midi", "", "system");
    auto* alias = new PAliasPort(descriptor);
    // One reference is the test's, the second belongs to the alias port.
    EXPECT_EQ(2, descriptor->getRefCount());
    EXPECT_TRUE(alias->isInput());
    EXPECT_TRUE(alias->hasFlag(PPort::kPortMulti));
    // The alias port has no device behind it; the names below are cut out of the recorded ID
    // "O|Synth|Port 1".
    EXPECT_EQ(nullptr, alias->getOwner());
    EXPECT_EQ("Port 1", text8(alias->getName()));
    String value;
    ASSERT_TRUE(alias->getDeviceName(value));
    EXPECT_EQ("Synth", text8(value));
    alias->getDisplayName(value);
    EXPECT_EQ("Missing: Port 1", text8(value));
    EXPECT_STREQ("alias", alias->getPortSubtype());
    EXPECT_STREQ("midi", alias->getPortType());
    ASSERT_TRUE(alias->getPortID(value));
    EXPECT_EQ("O|Synth|Port 1", text8(value));
    EXPECT_STREQ("Synth", alias->getIPort()->getDeviceName());

    // A descriptor taken from the alias port keeps the subtype it recorded, not "alias".
    auto* again = new PPortDescriptor;
    again->assignFromPort(alias);
    EXPECT_EQ("system", text8(again->getSubtype()));
    // The descriptor asks for "system" while the alias port calls itself "alias", and they still
    // match.
    EXPECT_TRUE(again->matches(alias, false));

    IPortRole* role = nullptr;
    // queryInterface hands out a reference, released below. With no real port behind it, the role
    // interface answers with a null buffer and zero latency, and with a null role name because the
    // descriptor has none.
    ASSERT_EQ(kResultOk, alias->queryInterface(IPortRole::iid, reinterpret_cast<void**>(&role)));
    EXPECT_EQ(nullptr, role->getBuffer());
    EXPECT_EQ(0u, role->getLatency());
    EXPECT_EQ(nullptr, role->getRoleName());
    role->release();

    PAliasPort* copy = static_cast<PAliasPort*>(alias->clone());
    // A clone shares the descriptor instead of copying it: test, alias port and clone make 3, and
    // releasing the two ports leads back to 1. `again` is a separate object and doesn't count
    // here.
    EXPECT_EQ(descriptor, copy->getDescriptor());
    EXPECT_EQ(3, descriptor->getRefCount());
    copy->release();
    alias->release();
    again->release();
    EXPECT_EQ(1, descriptor->getRefCount());
    descriptor->release();
}

TEST_F(DescriptorTest, aliasPortOfAnIDWithOneBarHasNoNames) {
    // Device and port names need both bars of an ID. With one, the letter still gives the
    // direction, and the role comes from its own field, so those two remain available.
    PPortDescriptor* descriptor = descriptorFor("I|Card", "audio", "R");
    auto* stored = new FAttributes;
    EXPECT_TRUE(descriptor->storeAttributes(*stored));
    auto* alias = new PAliasPort(descriptor);
    EXPECT_TRUE(alias->isSource());
    EXPECT_TRUE(alias->getName().isEmpty());
    String device;
    EXPECT_FALSE(alias->getDeviceName(device));
    EXPECT_STREQ("R", alias->getRoleName());
    alias->release();
    stored->release();
    descriptor->release();
}

TEST_F(DescriptorTest, listFindsByExactID) {
    auto* list = new PPortDescriptorList;
    list->add(descriptorFor("I|Card|Out 1", "audio"));
    // Differs from the first entry in the direction letter only, so a search that ignored it would
    // return index 0.
    list->add(descriptorFor("O|Card|Out 1", "audio"));
    EXPECT_EQ(list->at(1), list->findByID(ConstString("O|Card|Out 1")));
    EXPECT_EQ(nullptr, list->findByID(ConstString("i|Card|Out 1")));
    // Cloning a list copies its descriptors too: the entries are different objects with equal IDs,
    // and each list is released on its own.
    auto* copy = static_cast<PPortDescriptorList*>(list->clone());
    ASSERT_EQ(2, copy->count());
    EXPECT_NE(list->at(0), copy->at(0));
    EXPECT_EQ("I|Card|Out 1", text8(copy->at(0)->getID()));
    copy->release();
    list->release();
}

} // namespace
