// The process-wide restore monitor that project loading installs for audio file restores.
#include "sequencer/audio/files/irestoremonitor.h"

#include "sequencer/base/strings/fstring.h"
#include "tests/support/audio/countingrestoremonitor.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RestoreMonitor, noneIsSetUntilProjectLoadingInstallsOneAndClearsIt) {
    EXPECT_EQ(getRestoreMonitor(), nullptr);
    CountingRestoreMonitor loading;
    // The global keeps the address of this stack object, so it has to be replaced or cleared
    // before the object goes out of scope.
    setRestoreMonitor(&loading);
    ASSERT_EQ(getRestoreMonitor(), &loading);

    // What a restoring file does with it.
    IRestoreMonitor* monitor = getRestoreMonitor();
    monitor->advance();
    monitor->advance();
    monitor->setText(ConstString(u"Take 1.wav"));
    EXPECT_FALSE(monitor->isCancelled());
    // Setting the flag on the owner's side shows through the interface pointer at once, as both
    // refer to one object.
    loading.cancelled = true;
    EXPECT_TRUE(monitor->isCancelled());
    EXPECT_EQ(loading.steps, 2);
    EXPECT_EQ(loading.lastText, String(u"Take 1.wav"));

    CountingRestoreMonitor next;
    setRestoreMonitor(&next);
    EXPECT_EQ(getRestoreMonitor(), &next) << "a second load replaces the first's monitor";
    // Clears the pointer while the monitor still exists; otherwise it would dangle after the test.
    setRestoreMonitor(nullptr);
    EXPECT_EQ(getRestoreMonitor(), nullptr);
}

} // namespace
