/*
 * Runs a studio through saving and loading its devices' states, in the attribute record and in the
 * older binary record, and through device detection. A state test usually gives devices a value,
 * takes a record from the studio, changes the value or the set of devices, loads the record and
 * looks at the values and the missing records. A state whose device is absent waits in the studio
 * as a missing record, goes into the next save and is handed over when a device of that name is
 * added to the started studio. The detection tests register a detector that the studio creates by
 * itself, so its calls are counted in one shared static that has to be reset before a measurement.
 */
#include "sequencer/mixer/studio/pdevicestates.h"

#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/modules/ipluginfactory.h"
#include "sequencer/mixer/studio/pdevicedetection.h"
#include "sequencer/mixer/studio/pstudio.h"
#include "tests/mixer/studio/studiotesting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace studiotesting;

namespace {

// The default flag of the devices added here. A device added with 0 instead is passed over by the
// save, the binary load and the reset, which several tests use as their counter-example.
constexpr int32 kProjectState = PDeviceNode::kNodeStateInProject;

// Device states move without the port registry here: its own tests cover its part.
class DeviceStatesTest : public StudioTest {
protected:
    void SetUp() override {
        StudioTest::SetUp();
        studio->setKeepPortRegistry(true);
    }

    // The value is set before addDevice because adding can already apply a state kept under that
    // name: a device added with 0 comes back holding 42 where such a state waits. Set afterwards,
    // the value would overwrite the restored one.
    LoggingDevice* addWithValue(const char8* name, int32 value, int32 flags = kProjectState) {
        LoggingDevice* device = newDevice(name);
        device->value = value;
        EXPECT_TRUE(studio->addDevice(device, flags));
        return device;
    }

    // Stores the studio's record and carries it through its archived form.
    FAttributes* saveProject() {
        // The studio fills a record on the stack; what is returned is the separate object read
        // back from the archive, and the caller has to release it.
        FAttributes record;
        EXPECT_TRUE(studio->storeDeviceStates(record));
        return throughArchive(record);
    }

    // Gives the names in the order of the list, which the tests compare too: devices that are
    // present come before the missing ones.
    std::vector<std::string> storedNames(FAttributes& record) {
        std::vector<std::string> names;
        // Reading moves a position kept in the record, so it is put back to the start first;
        // otherwise names already read would be left out.
        record.rewindList("StoredDevices");
        String name;
        while (record.getNextFromStringList("StoredDevices", name)) {
            name.toMultiByte();
            names.push_back(name.text8());
        }
        return names;
    }

    // Opens the archive for reading (false; writers pass true) at the stream's present position,
    // so a test that cuts or writes a stream by hand rewinds it first.
    bool loadBinary(FMemoryStream& stream) {
        CmBinaryArchive reader(&stream, false);
        return studio->loadDeviceStates(reader);
    }
};

TEST_F(DeviceStatesTest, roundTripsThroughTheAttributeRecord) {
    LoggingDevice* mixer = addWithValue("Mixer", 42);
    addWithValue("Transport", 9, 0); // no project state: not written
    // The release sits in the deleter because a failing ASSERT leaves the test at once and would
    // skip a release at its end.
    std::unique_ptr<FAttributes, void (*)(FAttributes*)> record(saveProject(),
                                                                [](FAttributes* r) { r->release(); });
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(storedNames(*record), std::vector<std::string>{"Mixer"});
    EXPECT_EQ(record->getAttributes("Transport"), nullptr);

    // Cleared between save and restore, so that the 42 can only come from the record.
    mixer->value = 0;
    EXPECT_TRUE(studio->restoreDeviceStates(*record));
    EXPECT_EQ(mixer->value, 42);
    EXPECT_EQ(studio->countMissingDevices(), 0);
}

TEST_F(DeviceStatesTest, restoreGoesOnPastAFailingDevice) {
    LoggingDevice* first = addWithValue("First", 1);
    LoggingDevice* second = addWithValue("Second", 2);
    FAttributes* record = saveProject();
    first->value = second->value = 0;
    first->failRestore = true;
    // The failure shows in the overall result, yet Second has its 2 back: false does not mean that
    // nothing was restored.
    EXPECT_FALSE(studio->restoreDeviceStates(*record));
    EXPECT_EQ(second->value, 2);
    record->release();
}

// A project saved with a device, opened while it is absent and saved again still holds the
// device's section; the device gets it when it arrives.
TEST_F(DeviceStatesTest, absentDeviceKeepsItsAttributeStateAcrossTwoSaves) {
    LoggingDevice* mixer = addWithValue("Mixer", 42);
    FAttributes* saved = saveProject();
    ASSERT_TRUE(studio->removeDevice(mixer));
    addWithValue("Other", 5);

    // Round 0 restores a record written while Mixer was present, round 1 one written from the
    // missing record. The count stays 1 in both, so restoring the same section again replaces the
    // kept state and does not add a second.
    for (int32 round = 0; round < 2; round++) {
        EXPECT_TRUE(studio->restoreDeviceStates(*saved));
        ASSERT_EQ(studio->countMissingDevices(), 1);
        saved->release();
        saved = saveProject();
        EXPECT_EQ(storedNames(*saved), (std::vector<std::string>{"Other", "Mixer"})) << round;
    }
    ASSERT_NE(saved->getAttributes("Mixer"), nullptr);
    EXPECT_EQ(saved->getAttributes("Mixer")->getIntValue("Value"), 42);
    EXPECT_TRUE(studio->restoreDeviceStates(*saved));
    saved->release();

    studio->startDevices();
    // Added with 0 to the started studio, the device holds 42 as soon as it is added, without
    // another restore, and the missing record is used up.
    LoggingDevice* arrived = addWithValue("Mixer", 0);
    EXPECT_EQ(arrived->value, 42);
    EXPECT_EQ(studio->countMissingDevices(), 0);
    // Drops what is still waiting in the messenger for this studio, so that it is not delivered
    // after the test.
    FMessenger::instance()->cancelMessages(studio);
}

TEST_F(DeviceStatesTest, sectionOfAnInactiveDeviceBecomesAMissingRecord) {
    addWithValue("Mixer", 42);
    FAttributes* saved = saveProject();
    auto* inactive = static_cast<LoggingDevice*>(studio->findDevice("Mixer"));
    ASSERT_NE(inactive, nullptr);
    // Set only after the save, so that the record holds the 42 of a working device.
    inactive->setNodeFlag(PDeviceNode::kNodeActivationFailed, true);
    inactive->value = 0;
    // Keeping the section for later counts as success: the result is true although the device
    // stays at 0.
    EXPECT_TRUE(studio->restoreDeviceStates(*saved));
    EXPECT_EQ(inactive->value, 0);
    ASSERT_EQ(studio->countMissingDevices(), 1);
    EXPECT_EQ(studio->getMissingDevice(0)->getName().compare(ConstString("Mixer")), 0);
    saved->release();
}

// The older binary record: a state that arrived in it and is kept for an absent device is
// written by the attribute store, survives a second save in both forms of the project file and is
// applied when the device comes.
TEST_F(DeviceStatesTest, absentDeviceKeepsItsBinaryStateAcrossTwoSaves) {
    std::unique_ptr<FMemoryStream, void (*)(FMemoryStream*)> block(stateBlock(77),
                                                                   [](FMemoryStream* b) { b->release(); });
    struct Form {
        const char* what;
        FAttributes* (*carry)(FAttributes&);
    };
    const Form forms[] = {{"archive", &throughArchive}, {"xml", &throughXml}};
    for (const Form& form : forms) {
        FMemoryStream binary;
        writeBinaryRecord(binary, {{"Mixer", block.get()}});
        ASSERT_TRUE(loadBinary(binary)) << form.what;
        ASSERT_EQ(studio->countMissingDevices(), 1) << form.what;
        EXPECT_TRUE(studio->getMissingDevice(0)->hasBinaryState()) << form.what;

        // Each round goes through a whole save and load, so the second one writes a state that has
        // itself come out of an attribute record.
        for (int32 round = 0; round < 2; round++) {
            FAttributes record;
            EXPECT_TRUE(studio->storeDeviceStates(record)) << form.what;
            FAttributes* saved = form.carry(record);
            ASSERT_NE(saved, nullptr) << form.what;
            EXPECT_EQ(storedNames(*saved), std::vector<std::string>{"Mixer"}) << form.what << round;
            EXPECT_NE(saved->getAttributes("Mixer"), nullptr) << form.what << round;
            EXPECT_TRUE(studio->restoreDeviceStates(*saved)) << form.what << round;
            saved->release();
        }
        ASSERT_EQ(studio->countMissingDevices(), 1) << form.what;
        // Still binary after both rounds: the attribute record carries the block as it is and does
        // not turn it into attributes.
        EXPECT_TRUE(studio->getMissingDevice(0)->hasBinaryState()) << form.what;

        studio->startDevices();
        LoggingDevice* arrived = addWithValue("Mixer", 0);
        EXPECT_EQ(arrived->value, 77) << form.what;
        EXPECT_EQ(studio->countMissingDevices(), 0) << form.what;
        // The next form has to begin without a Mixer; with the device present, its block would go
        // to the device and no missing record would arise.
        studio->stopDevices();
        ASSERT_TRUE(studio->removeDevice(arrived));
        FMessenger::instance()->cancelMessages(studio);
    }
}

// A present device restores from a kept binary state section as from its own block.
TEST_F(DeviceStatesTest, presentDeviceLoadsAKeptBinarySection) {
    std::unique_ptr<FMemoryStream, void (*)(FMemoryStream*)> block(stateBlock(31),
                                                                   [](FMemoryStream* b) { b->release(); });
    FMemoryStream binary;
    writeBinaryRecord(binary, {{"Mixer", block.get()}});
    ASSERT_TRUE(loadBinary(binary));
    // Saved before Mixer is added, so the section holds the kept block and not the state of a live
    // device.
    FAttributes* saved = saveProject();
    LoggingDevice* mixer = addWithValue("Mixer", 0);
    EXPECT_TRUE(studio->restoreDeviceStates(*saved));
    EXPECT_EQ(mixer->value, 31);
    EXPECT_EQ(studio->countMissingDevices(), 0);
    saved->release();
}

// A device that fails on its block does not end the load: the entries after it are used.
TEST_F(DeviceStatesTest, binaryLoadGoesOnPastAFailingDevice) {
    LoggingDevice* bad = addWithValue("Bad", 0);
    bad->failRestore = true;
    LoggingDevice* good = addWithValue("Good", 0);
    LoggingDevice* plain = addWithValue("Plain", 0, 0);
    // One block for each outcome: Bad fails and makes the result false, Good takes its 2, Plain is
    // passed over, Gone is kept as missing, and Empty, with no bytes, is not kept. That leaves a
    // missing count of 1, so the failed state of Bad is not kept either.
    std::vector<FMemoryStream*> blocks = {stateBlock(1), stateBlock(2), stateBlock(3), stateBlock(4),
                                          new FMemoryStream};
    FMemoryStream binary;
    writeBinaryRecord(binary, {{"Bad", blocks[0]},
                               {"Good", blocks[1]},
                               {"Plain", blocks[2]},
                               {"Gone", blocks[3]},
                               {"Empty", blocks[4]}});
    EXPECT_FALSE(loadBinary(binary));
    EXPECT_EQ(good->value, 2);
    EXPECT_EQ(plain->value, 0); // no project state: its block is ignored
    ASSERT_EQ(studio->countMissingDevices(), 1);
    EXPECT_EQ(studio->getMissingDevice(0)->getName().compare(ConstString("Gone")), 0);
    for (FMemoryStream* block : blocks) block->release();
}

// Cut and forged records restore what they hold before the damage and report false.
TEST_F(DeviceStatesTest, damagedBinaryRecordsKeepWhatCameBefore) {
    LoggingDevice* first = addWithValue("First", 0);
    std::vector<FMemoryStream*> blocks = {stateBlock(11), stateBlock(22)};
    FMemoryStream whole;
    writeBinaryRecord(whole, {{"First", blocks[0]}, {"Gone", blocks[1]}});
    // The full length is measured first so that a case can cut relative to the end: size - 2
    // leaves the first entry whole and takes two bytes off the second block.
    const int64 size = whole.getSize();

    struct Case {
        const char* what;
        int64 cutAt; // bytes kept of the whole record, -1 for all
        std::optional<int32> forgedCount;
        bool firstApplied;
        bool expected;
    };
    // Four bytes are just the entry count, so no entry follows. The huge count promises 2147483647
    // entries: the two real ones are read, First gets its 11, and the load fails where the data
    // ends. The negative count is refused before any entry is used.
    const Case cases[] = {
        {"whole", -1, std::nullopt, true, true},
        {"empty", 0, std::nullopt, false, false},
        {"count only", 4, std::nullopt, false, false},
        {"cut in the second block", size - 2, std::nullopt, true, false},
        {"huge count", -1, 0x7FFFFFFF, true, false},
        {"negative count", -1, -5, false, false},
    };
    for (const Case& c : cases) {
        first->value = 0;
        FMemoryStream record;
        // Written anew for each case, since cutting and reading change the stream; the blocks are
        // therefore released only after the last record.
        writeBinaryRecord(record, {{"First", blocks[0]}, {"Gone", blocks[1]}}, c.forgedCount);
        if (c.cutAt >= 0) {
            record.setSize(c.cutAt);
            record.rewind();
        }
        EXPECT_EQ(loadBinary(record), c.expected) << c.what;
        EXPECT_EQ(first->value, c.firstApplied ? 11 : 0) << c.what;
    }
    // A block whose length field claims more than the record holds allocates nothing and fails.
    FMemoryStream forged;
    {
        // A count of 1, the name and a length of 2147483632 with no bytes behind it. The inner
        // scope ends the writer before the stream is rewound and read.
        CmBinaryArchive writer(&forged, true);
        writer.getStream()->writeInt32(1);
        String("First").writeToArchive(writer);
        writer.getStream()->writeInt32(0x7FFFFFF0);
    }
    forged.rewind();
    EXPECT_FALSE(loadBinary(forged));
    for (FMemoryStream* block : blocks) block->release();
}

// A state without a name, or under one of the record's own keys, cannot be written back: it is
// not kept, and the record the studio writes keeps its "StoredDevices" list.
TEST_F(DeviceStatesTest, dropsStatesThatCouldNotBeWrittenBack) {
    std::vector<FMemoryStream*> blocks = {stateBlock(1), stateBlock(2), stateBlock(3), stateBlock(4)};
    FMemoryStream binary;
    writeBinaryRecord(
        binary,
        {{"", blocks[0]}, {"StoredDevices", blocks[1]}, {"PortDescriptors", blocks[2]}, {"Gone", blocks[3]}});
    // Dropping the three unusable names is no error: the load reports true and only Gone is kept.
    EXPECT_TRUE(loadBinary(binary));
    ASSERT_EQ(studio->countMissingDevices(), 1);
    FAttributes* saved = saveProject();
    EXPECT_EQ(storedNames(*saved), std::vector<std::string>{"Gone"});
    saved->release();
    for (FMemoryStream* block : blocks) block->release();
}

TEST_F(DeviceStatesTest, resetRunsTheProjectDevicesAndDropsMissingRecords) {
    LoggingDevice* mixer = addWithValue("Mixer", 1);
    LoggingDevice* other = addWithValue("Other", 1, 0);
    std::unique_ptr<FMemoryStream, void (*)(FMemoryStream*)> block(stateBlock(5),
                                                                   [](FMemoryStream* b) { b->release(); });
    FMemoryStream binary;
    writeBinaryRecord(binary, {{"Gone", block.get()}});
    ASSERT_TRUE(loadBinary(binary));
    studio->resetDeviceStates();
    EXPECT_EQ(mixer->resets, 1);
    EXPECT_EQ(other->resets, 0);
    EXPECT_EQ(studio->countMissingDevices(), 0);
}

//------------------------------------------------------------------------------------------------
// Device detection

struct DetectorCalls {
    // The order of the four counters matters, since the expected values below are written as
    // {initialized, infos, detected, terminated}. The result field keeps its default there and is
    // not compared.
    int32 initialized = 0;
    int32 infos = 0;
    int32 detected = 0;
    int32 terminated = 0;
    tresult initializeResult = kResultOk;
};

// A function static, because the studio makes the detectors through the factory and the test holds
// no pointer to them. It outlives a single test.
DetectorCalls& detectorCalls() {
    static DetectorCalls calls;
    return calls;
}

// Detects only for the name "Remote Devices" and the subtype "Plug and Play".
class TestDetector : public CmObject, public IPluginBase, public IDeviceDetector {
public:
    // Each interface is a base of its own with its own address, so the cast must name it before
    // the pointer goes out as void*. The reference added here belongs to the caller.
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == IPluginBase::iid) {
            addRef();
            *obj = static_cast<IPluginBase*>(this);
            return kResultOk;
        }
        if (iid == IDeviceDetector::iid) {
            addRef();
            *obj = static_cast<IDeviceDetector*>(this);
            return kResultOk;
        }
        return CmObject::queryInterface(iid, obj);
    }
    // The interfaces declare addRef and release as well; forwarding both to CmObject keeps one
    // count for the object, whichever pointer is used.
    uint32 addRef() override { return CmObject::addRef(); }
    uint32 release() override { return CmObject::release(); }
    tresult initialize(FUnknown* context) override {
        detectorCalls().initialized++;
        // Fails without a context, so the cases that get past this step also show that the studio
        // hands one over.
        return context ? detectorCalls().initializeResult : kResultFailed;
    }
    tresult terminate() override {
        detectorCalls().terminated++;
        return kResultOk;
    }
    tresult detect() override {
        detectorCalls().detected++;
        return kResultOk;
    }
    tresult getInfo(PDeviceDetectorInfo* info) override {
        detectorCalls().infos++;
        std::memset(info, 'x', sizeof(*info)); // unterminated texts are cut by the studio
        std::strcpy(info->name, "Remote Devices");
        std::strcpy(info->subtype, "Plug and Play");
        return kResultOk;
    }
};

FUnknown* newDetector(FObject*, FComponentDescription*) {
    // FUnknown is reached through several bases, so the cast picks the CmObject one; a direct
    // conversion would be ambiguous.
    return static_cast<CmObject*>(new TestDetector);
}

// Registered in the same category as the detector, so that every case also has to get past a
// component that is no detector.
FUnknown* newPlainObject(FObject*, FComponentDescription*) {
    return static_cast<FObject*>(new CmObject);
}

class DeviceDetectionTest : public StudioTest {};

TEST_F(DeviceDetectionTest, detectsOnlyForAMatchingNameAndSubtype) {
    studio->detectDevices("Remote Devices", "Plug and Play"); // no detector: nothing happens
    registerComponent(kDeviceDetectionCategory, "Test Detector", &newDetector);
    registerComponent(kDeviceDetectionCategory, "Plain Object", &newPlainObject);

    struct Case {
        const char8* name;
        const char8* subtype;
        tresult initializeResult;
        DetectorCalls expected;
    };
    // A null subtype matches, while the name is compared with its case: "remote devices" finds
    // nothing. A mismatch is known only after getInfo, so initialize and terminate still run in
    // pairs (1, 1, 0, 1). When initialize fails, nothing else is called, terminate included.
    const Case cases[] = {
        {"Remote Devices", "Plug and Play", kResultOk, {1, 1, 1, 1}},
        {"Remote Devices", nullptr, kResultOk, {1, 1, 1, 1}},
        {"Remote Devices", "Other", kResultOk, {1, 1, 0, 1}},
        {"remote devices", "Plug and Play", kResultOk, {1, 1, 0, 1}},
        {"Remote Devices", "Plug and Play", kResultFailed, {1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        detectorCalls() = DetectorCalls{};
        // Set after the counters are reset, since the reset also puts the result back to
        // kResultOk.
        detectorCalls().initializeResult = c.initializeResult;
        studio->detectDevices(c.name, c.subtype);
        const DetectorCalls& calls = detectorCalls();
        EXPECT_EQ(calls.initialized, c.expected.initialized) << c.name;
        EXPECT_EQ(calls.infos, c.expected.infos) << c.name;
        EXPECT_EQ(calls.detected, c.expected.detected) << c.name;
        EXPECT_EQ(calls.terminated, c.expected.terminated) << c.name;
    }

    // The posted "DetectDevices" looks for remote plug-and-play devices.
    detectorCalls() = DetectorCalls{};
    FMessage message("DetectDevices");
    // Handed straight to the studio, without the messenger; 1 says it was handled. The reset above
    // also undid the failing result of the last case, without which detect would not be reached.
    EXPECT_EQ(studio->handleMessage(&message), 1);
    EXPECT_EQ(detectorCalls().detected, 1);
}

} // namespace
