// The load of the realtime program (realtime/recordworkload.h) in the end-to-end program, where
// the sanitizer builds watch it: sixteen tracks record and play with monitoring switches, a bus
// recorder's users coming and going, an export bus, a freeze player and a measurement, and all of
// it still does its work.
#include "tests/record/realtime/recordworkload.h"

#include <gtest/gtest.h>

using namespace recordroad;

TEST_F(RecordWorkload, sixteenTracksRecordAndPlayBesideTheExportTheFreezePlayerAndAMeasurement) {
    prepareWorkload();
    if (HasFatalFailure()) return;
    runWorkload();
    if (HasFatalFailure()) return;
    expectWorkloadDone();
}
