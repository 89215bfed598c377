// Fixture of the tests that run the platform seam without a display: SetUp opens the seam
// headless on the test's thread (the queue, timers and watches work; createWindow gives 0),
// TearDown closes it again, dropping every window, timer, watch and queued message, so no
// test sees another's leftovers. Main (test) thread only.
#pragma once

#include <gtest/gtest.h>

class HeadlessSeamTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};
