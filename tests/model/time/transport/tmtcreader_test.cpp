// The MIDI Time Code reader: quarter-frame and full-frame timecode at the four rates, with the two
// frames a quarter-frame sequence takes, the reference position it arrived at, and what gives no
// time (pieces out of order, fields out of range, a reader switched off or not active); the
// indicator follows reception and its end.
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/model/time/transport/tmtcreader.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/core/imainloop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// The eight quarter frames of a time (each F1 nn).
std::vector<uint8> quarterFrames(int32 hours, int32 minutes, int32 seconds, int32 frames, int32 rate) {
    const int32 values[8] = {frames & 0xF,  frames >> 4,  seconds & 0xF, seconds >> 4,
                             minutes & 0xF, minutes >> 4, hours & 0xF,   (hours >> 4) | (rate << 1)};
    std::vector<uint8> bytes;
    for (int32 piece = 0; piece < 8; ++piece) {
        bytes.push_back(0xF1);
        bytes.push_back(uint8((piece << 4) | values[piece]));
    }
    return bytes;
}

std::vector<uint8> fullFrame(int32 hours, int32 minutes, int32 seconds, int32 frames, int32 rate) {
    return {0xF0,           0x7F,           0x7F,          0x01, 0x01, uint8((rate << 5) | hours),
            uint8(minutes), uint8(seconds), uint8(frames), 0xF7};
}

class MtcReaderTest : public ::testing::Test {
protected:
    void SetUp() override { reader->activate(); }
    void TearDown() override {
        reader->deactivate();
        reader->release();
    }
    void feed(const std::vector<uint8>& bytes, double at) {
        reader->receiveMidi(bytes.data(), int32(bytes.size()), at);
    }
    void idle() {
        FMessage message(IMainLoop::kIdleMessage);
        reader->handleMessage(&message);
    }

    TMtcReader* reader = new TMtcReader;
};

TEST_F(MtcReaderTest, TimecodeIsReadAtEveryRate) {
    struct Case {
        const char* what;
        std::vector<uint8> bytes;
        double expected;
        int32 rate;
    } cases[] = {
        {"quarter frames at 25, two frames on", quarterFrames(1, 2, 3, 4, TMtcReader::k25),
         3723.0 + 6.0 / 25.0, TMtcReader::k25},
        {"quarter frames at 24", quarterFrames(0, 0, 10, 22, TMtcReader::k24), 11.0, TMtcReader::k24},
        {"quarter frames at 30", quarterFrames(23, 59, 59, 0, TMtcReader::k30), 86399.0 + 2.0 / 30.0,
         TMtcReader::k30},
        {"a full frame at 25", fullFrame(1, 2, 3, 4, TMtcReader::k25), 3723.0 + 4.0 / 25.0, TMtcReader::k25},
        // 00:10:00;00 drop-frame is frame 17982.
        {"a full frame at 29.97 drop-frame", fullFrame(0, 10, 0, 0, TMtcReader::k2997Drop),
         17982.0 * 1001.0 / 30000.0, TMtcReader::k2997Drop},
        // 00:01:00;02 is frame 1800 (frames 0 and 1 of minute 1 are left out).
        {"drop-frame after a dropped pair", fullFrame(0, 1, 0, 2, TMtcReader::k2997Drop),
         1800.0 * 1001.0 / 30000.0, TMtcReader::k2997Drop},
        {"real-time bytes between the pieces",
         {0xF1, 0x04, 0xF8, 0xF1, 0x10, 0xF1, 0x23, 0xFE, 0xF1, 0x30, 0xF1, 0x42, 0xF1, 0x50, 0xF1, 0x61,
          0xF1, 0x72},
         3723.0 + 6.0 / 25.0,
         TMtcReader::k25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        feed(c.bytes, 42.5);
        EXPECT_DOUBLE_EQ(reader->getTime(), c.expected);
        EXPECT_DOUBLE_EQ(reader->getReferencePosition(), 42.5);
        EXPECT_EQ(reader->getFrameRate(), c.rate);
        EXPECT_TRUE(reader->isReceiving());
    }
}

TEST_F(MtcReaderTest, WhatIsNoTimecodeGivesNoTime) {
    std::vector<uint8> outOfOrder = quarterFrames(1, 2, 3, 4, TMtcReader::k25);
    // Pieces 3 and 4 change places.
    std::swap(outOfOrder[7], outOfOrder[9]);
    std::vector<uint8> cut = quarterFrames(1, 2, 3, 4, TMtcReader::k25);
    cut.resize(12);
    std::vector<uint8> longSysex = fullFrame(1, 2, 3, 4, TMtcReader::k25);
    longSysex.insert(longSysex.end() - 1, 30, 0x01);
    struct Case {
        const char* what;
        std::vector<uint8> bytes;
    } cases[] = {
        {"pieces out of order", outOfOrder},
        {"a sequence cut short", cut},
        {"hour 24", quarterFrames(24, 0, 0, 0, TMtcReader::k25)},
        {"minute 60", fullFrame(0, 60, 0, 0, TMtcReader::k25)},
        {"frame 25 at 25", fullFrame(0, 0, 0, 25, TMtcReader::k25)},
        {"a dropped frame number", fullFrame(0, 1, 0, 0, TMtcReader::k2997Drop)},
        {"a full frame of another kind", {0xF0, 0x7F, 0x7F, 0x01, 0x02, 0x01, 0x02, 0x03, 0x04, 0xF7}},
        {"a longer system message", longSysex},
        {"a full frame cut by a status", {0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x01, 0x90, 0x02, 0x03, 0x04, 0xF7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* fresh = new TMtcReader;
        fresh->activate();
        fresh->receiveMidi(c.bytes.data(), int32(c.bytes.size()), 1.0);
        EXPECT_EQ(fresh->getTime(), 0.0);
        EXPECT_FALSE(fresh->isReceiving());
        fresh->deactivate();
        fresh->release();
    }
}

TEST_F(MtcReaderTest, ReceptionRunsOnlyWhileEnabledAndActive) {
    reader->setEnabled(false);
    feed(fullFrame(0, 0, 5, 0, TMtcReader::k25), 1.0);
    EXPECT_EQ(reader->getTime(), 0.0);
    reader->setEnabled(true);
    feed(fullFrame(0, 0, 5, 0, TMtcReader::k25), 1.0);
    EXPECT_EQ(reader->getTime(), 5.0);

    reader->deactivate();
    feed(fullFrame(0, 0, 9, 0, TMtcReader::k25), 2.0);
    EXPECT_EQ(reader->getTime(), 5.0);
    EXPECT_FALSE(reader->isReceiving());
    reader->activate();
    feed(fullFrame(0, 0, 9, 0, TMtcReader::k25), 2.0);
    EXPECT_EQ(reader->getTime(), 9.0);
}

TEST_F(MtcReaderTest, TheIndicatorFollowsReceptionAndItsEnd) {
    UValue* indicator = castToUValue(reader->findObject(TMtcReader::kReceivingName));
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->getValue(), 0);
    feed(quarterFrames(0, 0, 1, 0, TMtcReader::k25), 10.0);
    idle();
    EXPECT_EQ(indicator->getValue(), 1);
    // Bytes that complete no time, within the timeout and after it.
    feed({0xF1, 0x00}, 10.0 + TMtcReader::kTimeoutSeconds / 2);
    EXPECT_TRUE(reader->isReceiving());
    reader->checkTimeout(10.0 + TMtcReader::kTimeoutSeconds * 2);
    idle();
    EXPECT_EQ(indicator->getValue(), 0);
    // Switching off ends it at once.
    feed(quarterFrames(0, 0, 2, 0, TMtcReader::k25), 20.0);
    reader->setEnabled(false);
    EXPECT_EQ(indicator->getValue(), 0);
}

TEST_F(MtcReaderTest, TheIndicatorIsOffOnceReceptionIsSwitchedOffWhileTimecodeArrives) {
    UValue* indicator = castToUValue(reader->findObject(TMtcReader::kReceivingName));
    ASSERT_NE(indicator, nullptr);
    // The input thread feeds full frames without pause, so that switching off meets it at any
    // point of its work, also between reading the switch and publishing a time.
    std::atomic<bool> stop{false};
    std::thread input([&] {
        const std::vector<uint8> frame = fullFrame(1, 0, 0, 0, TMtcReader::k25);
        double at = 0.0;
        while (!stop.load(std::memory_order_acquire)) {
            at += 0.001;
            reader->receiveMidi(frame.data(), int32(frame.size()), at);
        }
    });
    for (int32 round = 0; round < 200; ++round) {
        reader->setEnabled(true);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!reader->isReceiving() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        // A failed round ends the loop (not the test), so that the input thread is joined.
        if (!reader->isReceiving()) {
            ADD_FAILURE() << "no time arrived in round " << round;
            break;
        }
        reader->setEnabled(false);
        idle();
        if (indicator->getValue() != 0) {
            ADD_FAILURE() << "the indicator stayed on in round " << round;
            break;
        }
    }
    stop.store(true, std::memory_order_release);
    input.join();
    idle();
    EXPECT_EQ(indicator->getValue(), 0);
    // Bytes that arrive while reception is off take back whatever was published meanwhile.
    feed(fullFrame(1, 0, 1, 0, TMtcReader::k25), 1000.0);
    EXPECT_FALSE(reader->isReceiving());
}

} // namespace
