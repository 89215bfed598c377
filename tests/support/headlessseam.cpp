#include "tests/support/headlessseam.h"

#include "sequencer/win/plat/eventloop.h"

void HeadlessSeamTest::SetUp() {
    // A null display name keeps the seam headless even when $DISPLAY is set.
    ASSERT_FALSE(plat::open(nullptr)) << "the seam opened a display it was not asked for";
}

void HeadlessSeamTest::TearDown() {
    plat::close();
}
