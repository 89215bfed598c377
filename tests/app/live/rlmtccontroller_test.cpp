// The MIDI Time Code controller over the studio's "MTC Reader": the value starts as the reader's
// flag and a user edit switches the reader; without a reader (or with a device of that name that
// is no reader) the value switches nothing and there is no indicator.
#include "sequencer/app/live/rlmtccontroller.h"
#include "sequencer/mixer/studio/pstudio.h"
#include "sequencer/model/time/transport/tmtcreader.h"
#include "sequencer/ui/values/uvalue.h"

#include <gtest/gtest.h>

namespace {

class MtcControllerTest : public ::testing::Test {
protected:
    void SetUp() override { studio = new PStudio; }
    void TearDown() override {
        studio->removeAllDevices();
        studio->release();
        PStudio::clearInstance();
    }
    TMtcReader* addReader(bool enabled) {
        auto* reader = new TMtcReader;
        reader->setEnabled(enabled);
        EXPECT_TRUE(studio->addDevice(reader, 0));
        reader->activate();
        return reader;
    }
    static void edit(UValue* value, int32 to) { value->setValueWith(to, true); }

    PStudio* studio = nullptr;
};

const uint8 kFullFrame[] = {0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x20, 0x00, 0x05, 0x00, 0xF7};

TEST_F(MtcControllerTest, TheValueSwitchesTheReader) {
    TMtcReader* reader = addReader(true);
    auto* controller = new RLMtcController;
    ASSERT_EQ(controller->getReader(), reader);
    UValue* enable = controller->findValue(RLMtcController::kEnableName);
    ASSERT_NE(enable, nullptr);
    EXPECT_EQ(enable->getTag(), RLMtcController::kEnableTag);
    EXPECT_EQ(enable->getValue(), 1);
    EXPECT_EQ(controller->getObject(TMtcReader::kReceivingName),
              reader->findObject(TMtcReader::kReceivingName));

    edit(enable, 0);
    EXPECT_FALSE(reader->isEnabled());
    reader->receiveMidi(kFullFrame, int32(sizeof(kFullFrame)), 1.0);
    EXPECT_FALSE(reader->isReceiving());
    edit(enable, 1);
    EXPECT_TRUE(reader->isEnabled());
    reader->receiveMidi(kFullFrame, int32(sizeof(kFullFrame)), 1.0);
    EXPECT_TRUE(reader->isReceiving());

    // A change by the program is no user edit: the reader keeps its flag.
    enable->setValue(0);
    EXPECT_TRUE(reader->isEnabled());
    reader->deactivate();
    controller->release();
}

TEST_F(MtcControllerTest, ADisabledReaderShowsOff) {
    addReader(false)->deactivate();
    auto* controller = new RLMtcController;
    EXPECT_EQ(controller->findValue(RLMtcController::kEnableName)->getValue(), 0);
    controller->release();
}

TEST_F(MtcControllerTest, WithoutAReaderTheValueSwitchesNothing) {
    // A device of that name that is no reader counts as none.
    EXPECT_TRUE(studio->addDevice(new PDevice(TMtcReader::kDeviceName, u"Other"), 0));
    for (bool withDevice : {true, false}) {
        SCOPED_TRACE(withDevice);
        if (!withDevice) studio->removeAllDevices();
        auto* controller = new RLMtcController;
        EXPECT_EQ(controller->getReader(), nullptr);
        UValue* enable = controller->findValue(RLMtcController::kEnableName);
        ASSERT_NE(enable, nullptr);
        edit(enable, 1);
        edit(enable, 0);
        EXPECT_EQ(castToUValue(controller->getObject(TMtcReader::kReceivingName)), nullptr);
        controller->release();
    }
}

// The value interface the transport device is given finds the controller's own values, a copy's
// those of the copy; a press through it switches the reader as the controller's value does.
TEST_F(MtcControllerTest, TheValueInterfaceFindsTheControllersOwnValues) {
    TMtcReader* reader = addReader(true);
    auto* controller = new RLMtcController;
    ITransportValueLookup* lookup = controller->getValueLookup();
    ASSERT_NE(lookup, nullptr);
    UValue* enable = lookup->findValue(RLMtcController::kEnableName);
    EXPECT_EQ(enable, controller->findValue(RLMtcController::kEnableName));
    EXPECT_EQ(lookup->findValue("time"), nullptr);
    EXPECT_EQ(lookup->findValue(nullptr), nullptr);
    ASSERT_NE(enable, nullptr);
    edit(enable, 0);
    EXPECT_FALSE(reader->isEnabled());

    auto* copy = static_cast<RLMtcController*>(controller->clone());
    UValue* copied = copy->getValueLookup()->findValue(RLMtcController::kEnableName);
    EXPECT_NE(copied, nullptr);
    EXPECT_NE(copied, enable);
    EXPECT_EQ(copied, copy->findValue(RLMtcController::kEnableName));
    copy->release();
    reader->deactivate();
    controller->release();
}

TEST_F(MtcControllerTest, TimecodeSettlesBeforeItMovesTheProjectStart) {
    TMtcReader* reader = addReader(true);
    auto frameAt = [&](int32 seconds, int32 frames, double at) {
        const uint8 bytes[] = {0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x20, 0x00, uint8(seconds), uint8(frames), 0xF7};
        reader->receiveMidi(bytes, int32(sizeof(bytes)), at);
    };
    struct Case {
        const char* what;
        // The frame (at 25) that arrives during the first and the second wait, -1 for none.
        int32 duringFirst;
        int32 duringSecond;
        int32 waits;
        double time;
    } cases[] = {
        {"two reads that agree", -1, -1, 1, 10.0},
        {"the second read differs: a third one is used", 5, 6, 2, 10.0 + 6.0 / 25.0},
        {"the third read is used as it is", 5, -1, 2, 10.0 + 5.0 / 25.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frameAt(10, 0, 4.0);
        int32 waits = 0;
        double time = 0.0, reference = 0.0;
        RLMtcController::readSettledTimecode(
            *reader,
            [&](int32 ms) {
                EXPECT_EQ(ms, RLMtcController::kSettleMs);
                const int32 frame = waits == 0 ? c.duringFirst : c.duringSecond;
                if (frame >= 0) frameAt(10, frame, 4.0 + 0.04 * frame);
                ++waits;
            },
            time, reference);
        EXPECT_EQ(waits, c.waits);
        EXPECT_DOUBLE_EQ(time, c.time);
        EXPECT_DOUBLE_EQ(time - reference, 6.0);
    }
    reader->deactivate();

    const struct Shift {
        double current;
        bool moves;
    } shifts[] = {{6.0, false}, {6.19, false}, {5.81, false}, {6.2, true}, {5.8, true}, {0.0, true}};
    for (const Shift& shift : shifts) {
        SCOPED_TRACE(shift.current);
        double start = -1.0;
        EXPECT_EQ(RLMtcController::projectStartFor(10.0, 4.0, shift.current, start), shift.moves);
        EXPECT_EQ(start, shift.moves ? 6.0 : -1.0);
    }
}

} // namespace
