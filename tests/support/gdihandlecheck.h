// Fixture of the tests of the GDI-shaped calls: the headless seam, and after each test the call
// recorder off and empty and no GDI handle left alive that the test made.
#pragma once

#include "sequencer/win/draw/core/callrecorder.h"
#include "sequencer/win/draw/core/gdi.h"
#include "tests/support/headlessseam.h"

#include <cstddef>

class GdiHandleCheckTest : public HeadlessSeamTest {
protected:
    void SetUp() override {
        HeadlessSeamTest::SetUp();
        handlesBefore = win32::core::liveHandleCount();
    }
    void TearDown() override {
        win32::core::setCallRecording(false);
        win32::core::clearRecordedCalls();
        EXPECT_EQ(win32::core::liveHandleCount(), handlesBefore) << "a handle was left alive";
        HeadlessSeamTest::TearDown();
    }
    size_t handlesBefore = 0;
};
