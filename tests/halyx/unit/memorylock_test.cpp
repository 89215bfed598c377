// Starting processing locks the process's memory where that is safe, and runs on where not.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "components/halyx/core/scheduling.h"
#include "components/halyx/dummy/dummydriver.h"
#include "sequencer/base/objects/sanitizer.h"
#include "tests/halyx/halyxcontract.h"

using namespace halyx;

namespace {

// VmLck of /proc/self/status in kB; -1 when it cannot be read.
int64 lockedKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The label is six characters long, so substr(6) leaves the padded number and its unit.
        // For "VmLck:  132 kB" stoll skips the blanks, reads 132 and stops before the unit.
        if (line.rfind("VmLck:", 0) == 0) return std::stoll(line.substr(6));
    }
    // With -1 both kinds of expectation below fail, equal to 0 and greater than 0, so an
    // unreadable status cannot pass as "nothing locked".
    return -1;
}

} // namespace

TEST(HalyxMemoryLock, locksMemoryOnStartWhereNoAllocationCanFailForIt) {
    auto* manager = new HalyxManager;
    ASSERT_EQ(manager->initialize(nullptr), kResultOk);
    std::string error;
    ASSERT_TRUE(manager->getDummyDriver()->control().configure("in=2,out=2,block=64,speed=0", error));
    String text;
    IHalyxDevice* device = manager->openDevice("Halyx Dummy", &text);
    ASSERT_NE(device, nullptr) << utf8(text);
    ASSERT_EQ(manager->start(), 0) << "a refused lock is no reason not to run";
    // The locked amount is read after ten cycles and before stop, so it is that of a process whose
    // audio is running.
    EXPECT_TRUE(manager->getDummyDriver()->control().waitForCycles(10, 5000));
#if SEQ_SANITIZED
    // A sanitized build must lock nothing, whatever mayLockAllMemory would answer.
    EXPECT_EQ(lockedKilobytes(), 0);
#else
    if (mayLockAllMemory()) {
        EXPECT_GT(lockedKilobytes(), 0);
    } else {
        EXPECT_EQ(lockedKilobytes(), 0) << "a finite RLIMIT_MEMLOCK must not be put at stake";
    }
#endif
    manager->stop(false);
    manager->closeDevice(device);
    manager->terminate();
    manager->release();
}
