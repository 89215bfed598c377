// The fixture of the cases that run the program on the X display $DISPLAY names: skipped when
// there is none, failed when it cannot be opened or the program's private folders could not be
// made. Base is ::testing::Test or a ::testing::TestWithParam<...>; the case's fixture names the
// program's folder prefix.
#pragma once

#include "tests/app/x11/liveprogram.h"

#include <gtest/gtest.h>

namespace livetest {

template <class Base = ::testing::Test> class LiveProgramTest : public Base {
protected:
    explicit LiveProgramTest(const char* prefix) : program(prefix) {}

    void SetUp() override {
        if (!x.isNamed()) GTEST_SKIP() << "no X display";
        ASSERT_TRUE(x.isOpen()) << "the display $DISPLAY names cannot be opened";
        ASSERT_TRUE(program.ok());
    }

    LiveDisplay x;
    LiveProgram program;
};

} // namespace livetest
