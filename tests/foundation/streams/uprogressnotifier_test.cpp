// The progress protocol of long operations: the numbers it keeps, what reaches a sink, the
// nesting, the scale of 64-bit totals and the cancel flag.
#include "sequencer/foundation/streams/uprogressnotifier.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records what reaches it, as the UI's progress values do.
class RecordingSink : public IProgressSink {
public:
    void setProgressMin(int32 value) override { calls.push_back("min " + std::to_string(value)); }
    void setProgressMax(int32 value) override { calls.push_back("max " + std::to_string(value)); }
    void setProgressValue(int32 value) override { calls.push_back("value " + std::to_string(value)); }
    void setProgressText(const ConstString& text) override {
        calls.push_back("text " + std::string(String(text).text8()));
    }
    std::vector<std::string> calls;
};

TEST(UProgressNotifier, keepsItsNumbersAndPassesEachChangeToItsSink) {
    UProgressNotifier progress;
    RecordingSink sink;
    progress.setProgressSink(&sink);
    progress.begin();
    progress.setRange(0, 48000);
    progress.setMin(10);
    progress.setValue(1200);
    progress.advance(300);
    progress.setText(ConstString("Writing file..."));
    EXPECT_EQ(progress.getMinimum(), 10);
    EXPECT_EQ(progress.getMaximum(), 48000) << "setting the minimum keeps the maximum";
    EXPECT_EQ(progress.getValue(), 1500);
    EXPECT_EQ(progress.getText(), String("Writing file..."));
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"min 0", "max 48000", "min 10", "value 1200",
                                                    "value 1500", "text Writing file..."}));
    progress.setProgressSink(nullptr);
    progress.setValue(7);
    EXPECT_EQ(sink.calls.size(), 6u) << "a removed sink hears nothing more";
    EXPECT_EQ(progress.getValue(), 7) << "a notifier without a sink is a silent one that still counts";
    progress.end();
}

TEST(UProgressNotifier, nestedPairsCountAndAnUnmatchedEndIsIgnored) {
    struct Case {
        const char* name;
        std::vector<int> steps; // +1 begin, -1 end
        bool active;
        int32 nesting;
    };
    const Case cases[] = {
        {"begin, begin, end stays active", {1, 1, -1}, true, 1},
        {"the last end ends it", {1, 1, -1, -1}, false, 0},
        {"an end without a begin stays at 0", {-1}, false, 0},
        {"a begin after an unmatched end is active again", {-1, -1, 1}, true, 1},
        {"one end too many after a pair", {1, -1, -1, 1}, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UProgressNotifier progress;
        for (int step : c.steps) step > 0 ? progress.begin() : progress.end();
        EXPECT_EQ(progress.isActive(), c.active);
        EXPECT_EQ(progress.getNesting(), c.nesting);
    }
}

TEST(UProgressNotifier, aTotalBeyondInt32IsScaledByTheSmallestPowerOfTen) {
    struct Case {
        int64 total;
        int64 scale;
    };
    const Case cases[] = {
        {0, 1},
        {2147483647, 1},
        {2147483648LL, 10},
        {5000000000LL, 10},
        {21474836479LL, 10},
        {21474836480LL, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        EXPECT_EQ(progressScale(c.total), c.scale);
    }

    UProgressNotifier progress;
    std::atomic<bool>* previous = nullptr;
    std::atomic<bool> fallback{false};
    EXPECT_EQ(beginScaledProgress(progress, 5000000000LL, &fallback, previous), 10);
    EXPECT_EQ(progress.getScale(), 10);
    EXPECT_EQ(progress.getMaximum(), 500000000);
    EXPECT_EQ(progress.getCancelFlag(), &fallback) << "a notifier without a flag gets the fallback";
    endScaledProgress(progress, previous);
    EXPECT_EQ(progress.getCancelFlag(), nullptr);
    EXPECT_FALSE(progress.isActive());
    progress.setScale(0);
    EXPECT_EQ(progress.getScale(), 1) << "a scale below 1 counts as 1";
}

TEST(UProgressNotifier, pollsAndSetsTheCancelFlagItPointsTo) {
    UProgressNotifier progress;
    EXPECT_FALSE(progress.isCancelled()) << "no flag installed";
    progress.cancel();
    EXPECT_FALSE(progress.isCancelled()) << "cancel without a flag sets nothing";
    std::atomic<bool> cancel{false};
    progress.setCancelFlag(&cancel);
    EXPECT_FALSE(progress.isCancelled());
    cancel = true;
    EXPECT_TRUE(progress.isCancelled());
    cancel = false;
    progress.cancel();
    EXPECT_TRUE(cancel.load()) << "cancel sets the caller's flag";
    progress.setCancelFlag(nullptr);
    EXPECT_FALSE(progress.isCancelled());
}

} // namespace
