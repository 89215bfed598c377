// The timing record of a MIDI port started afresh by the transport: no start time, and the
// interval only where a real one is given.
#include "sequencer/model/time/transport/tgtransport.h"

#include <gtest/gtest.h>

#include <limits>

TEST(TGTransportTimingTest, initTimingRecordClearsTheStartAndTakesOnlyAPositiveInterval) {
    struct Case {
        const char* name;
        double interval;
        double expected;
    } cases[] = {
        {"a positive interval is taken", 0.02, 0.02},
        {"0 keeps the interval", 0.0, 0.5},
        {"a negative interval keeps it", -1.0, 0.5},
        {"not a number keeps it", std::numeric_limits<double>::quiet_NaN(), 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTimingRecord record;
        record.startTime = 12.0;
        record.interval = 0.5;
        TGTransport::initTimingRecord(record, c.interval);
        EXPECT_EQ(record.startTime, -1.0);
        EXPECT_EQ(record.interval, c.expected);
    }
}
