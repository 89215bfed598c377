// The stored MIDI editor association: made by its class name and kept in the process-wide list
// (a clone is not), its path stored and restored exactly (also empty, missing or of another
// type), and what a linked record tells its device's MIDI inputs when it goes: nothing when it
// was never linked or its node went first, one message to each "PMidiInput" of the "midi"
// inputs otherwise.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/devices/pdevice.h"
#include "sequencer/mixer/ports/pport.h"
#include "sequencer/mixer/slots/pmidieditorassociation.h"
#include "tests/mixer/slots/slottesting.h"

#include <cstring>
#include <string>

namespace {

// A "midi" input that counts the association messages; with asMidiInput it answers the type
// test of "PMidiInput".
class AssociationTestInput : public PInput {
public:
    AssociationTestInput(PDeviceNode* owner, const char8* name, const char8* type, bool asMidiInput)
        : PInput(owner, name), type(type), asMidiInput(asMidiInput) {}
    CmObject* clone() const override { return nullptr; }
    const char8* getPortType() override { return type; }
    bool isTypeOf(const char8* name, bool checkBases) const override {
        if (asMidiInput && name && std::strcmp(name, PMidiEditorAssociation::kMidiInputClass) == 0)
            return true;
        return PInput::isTypeOf(name, checkBases);
    }
    int32 handleMessage(FMessage* message) override {
        if (message && message->isMessage(PMidiEditorAssociation::kUpdateMessage)) ++told;
        return 1;
    }
    const char8* type;
    bool asMidiInput;
    int32 told = 0;
};

PMidiEditorAssociation* makeAssociationByName() {
    CmObject* made = castToCmObject(ClassFactory::instance()->createInstance("PMidiEditorAssociation"));
    return made && made->isTypeOf("PMidiEditorAssociation") ? static_cast<PMidiEditorAssociation*>(made)
                                                            : nullptr;
}

class MidiEditorAssociationTest : public SlotTest {};

TEST_F(MidiEditorAssociationTest, isMadeByNameAndListedWhileAClonesIsNot) {
    const int32 before = PMidiEditorAssociation::countRecords();
    PMidiEditorAssociation* record = makeAssociationByName();
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->isTypeOf("CmObject", true));
    EXPECT_TRUE(record->isTypeOf("FObject", true));
    EXPECT_EQ(record->getNode(), nullptr);
    EXPECT_TRUE(record->getNodePath().isEmpty());
    EXPECT_EQ(record->getEditorReference(), 0);
    EXPECT_EQ(PMidiEditorAssociation::countRecords(), before + 1);
    EXPECT_TRUE(PMidiEditorAssociation::isListed(record));

    record->setNodePath(u"MIDI/Keyboard");
    record->setEditorReference(77);
    auto* copy = static_cast<PMidiEditorAssociation*>(record->clone());
    EXPECT_FALSE(PMidiEditorAssociation::isListed(copy)) << "a clone does not join";
    EXPECT_EQ(std::string(copy->getNodePath().text8()), "MIDI/Keyboard");
    EXPECT_EQ(copy->getEditorReference(), 77);
    copy->release();
    EXPECT_TRUE(PMidiEditorAssociation::isListed(record)) << "destroying the clone leaves the original";
    record->release();
    EXPECT_EQ(PMidiEditorAssociation::countRecords(), before);
}

TEST_F(MidiEditorAssociationTest, keepsThePathExactlyThroughItsStoredForm) {
    struct Case {
        const char* what;
        const char16* path;
    };
    const Case cases[] = {{"a path", u"Studio/MIDI In 1"},
                          {"an empty path", u""},
                          {"other scripts", u"Ger\u00e4t/\u9375\u76e4"}};
    for (const Case& c : cases) {
        PMidiEditorAssociation stored;
        stored.setNodePath(c.path);
        FAttributes tree;
        EXPECT_TRUE(stored.storeAttributes(tree));
        String kept;
        EXPECT_TRUE(tree.getString(PMidiEditorAssociation::kNodePathKey, kept)) << c.what;
        PMidiEditorAssociation restored;
        restored.setNodePath(u"left over");
        EXPECT_TRUE(restored.restoreAttributes(tree));
        EXPECT_EQ(restored.getNodePath().compare(String(c.path)), 0) << c.what;
        EXPECT_EQ(restored.getNode(), nullptr) << "restoring links nothing";
    }
    // A record without the key, or with a number under it, restores an empty path.
    FAttributes missing;
    FAttributes number;
    number.setInt(PMidiEditorAssociation::kNodePathKey, 5);
    for (FAttributes* tree : {&missing, &number}) {
        PMidiEditorAssociation restored;
        restored.setNodePath(u"left over");
        EXPECT_TRUE(restored.restoreAttributes(*tree));
        EXPECT_TRUE(restored.getNodePath().isEmpty());
    }
}

TEST_F(MidiEditorAssociationTest, aLinkedRecordThatGoesTellsItsDevicesMidiInputs) {
    auto* device = new PDevice("Synth", u"Synth");
    auto* midi = new AssociationTestInput(device, "In", "midi", true);
    auto* otherMidi = new AssociationTestInput(device, "Plain", "midi", false);
    auto* audio = new AssociationTestInput(device, "Audio", "audio", true);
    ASSERT_TRUE(device->addInput(midi, false));
    ASSERT_TRUE(device->addInput(otherMidi, false));
    ASSERT_TRUE(device->addInput(audio, false));
    auto* part = new PDeviceNode("Part", u"Part", device);
    device->addChild(part);

    // Never linked: nothing is told.
    makeAssociationByName()->release();
    EXPECT_EQ(midi->told, 0);

    // Linked to a part of the device: its "PMidiInput" among the "midi" inputs hears it once.
    PMidiEditorAssociation* record = makeAssociationByName();
    record->setNodePath(u"Synth/Part");
    record->link(part);
    EXPECT_EQ(record->getNode(), part);
    record->release();
    EXPECT_EQ(midi->told, 1);
    EXPECT_EQ(otherMidi->told, 0);
    EXPECT_EQ(audio->told, 0) << "only the \"midi\" inputs";

    // The node going first unlinks the record: its end tells nobody.
    auto* lonely = new PDeviceNode("Lonely", u"Lonely", nullptr);
    PMidiEditorAssociation* orphan = makeAssociationByName();
    orphan->link(lonely);
    lonely->release();
    EXPECT_EQ(orphan->getNode(), nullptr);
    orphan->release();
    device->release();
}

} // namespace
