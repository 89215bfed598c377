// Nothing the recording road does stalls the audio: while sixteen tracks record and play under
// the whole engine's load (recordworkload.h), the interposed C library functions count every
// allocation, lock, condition wait and file call on a thread with the realtime mark (the dummy's
// audio thread and the realtime slaves). There must be none, and the load must still have done
// its work: the takes aligned, the export written, the freeze file streamed, the report written.
#include "tests/mixer/realtime/realtimeinterpose.h"
#include "tests/mixer/realtime/realtimereport.h"
#include "tests/record/realtime/recordworkload.h"

#include <gtest/gtest.h>

using namespace recordroad;

TEST_F(RecordWorkload, recordingAndPlayingSixteenTracksMakesNoForbiddenCallOnARealtimeThread) {
    prepareWorkload();
    if (HasFatalFailure()) return;
    RealtimeCalls::reset();
    runWorkload();
    if (HasFatalFailure()) return;
    EXPECT_EQ(RealtimeCalls::total(), 0) << describeRealtimeCalls();
    expectWorkloadDone();
    EXPECT_EQ(RealtimeCalls::total(), 0) << describeRealtimeCalls();
}
