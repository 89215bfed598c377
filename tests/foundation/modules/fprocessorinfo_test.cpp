#include "sequencer/foundation/modules/fprocessorinfo.h"

#include <gtest/gtest.h>

namespace {

class ProcessorSeam : public ::testing::Test {
protected:
    ~ProcessorSeam() override { clearProcessorInfoForTests(); }
};

TEST_F(ProcessorSeam, seamGivesCountMaskAndUsableProcessors) {
    struct Case {
        int32 count;
        uint64 mask;
        int32 usable;
        int32 missing;
    };
    const Case cases[] = {
        {4, 0xF, 4, 4},
        {4, 0xB, 3, 2},
        {40, ~uint64(0), 40, 40},
        // Bits beyond the count are not processors.
        {2, 0xFF, 2, 2},
    };
    for (const Case& c : cases) {
        setProcessorInfoForTests(c.count, c.mask);
        const FProcessorInfo info = processorInfo();
        EXPECT_EQ(info.processors, c.count);
        EXPECT_EQ(info.usable, c.usable) << c.count;
        EXPECT_FALSE(isProcessorUsable(c.missing)) << c.count;
        EXPECT_TRUE(isProcessorUsable(0));
        EXPECT_FALSE(isProcessorUsable(-1));
    }
}

TEST_F(ProcessorSeam, systemAnswerHasProcessorsInTheMask) {
    const FProcessorInfo info = processorInfo();
    ASSERT_GT(info.processors, 0);
    EXPECT_GT(info.usable, 0);
    EXPECT_LE(info.usable, info.processors);
    EXPECT_NE(info.mask, 0u);
    for (int32 i = 0; i < 64 && i < info.processors; ++i)
        EXPECT_EQ(isProcessorUsable(i), ((info.mask >> i) & 1) != 0) << i;
    EXPECT_FALSE(isProcessorUsable(info.processors));
}

} // namespace
