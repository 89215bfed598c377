// The progress link's operations under the names the long audio operations use: they reach the
// same state (and the same overrides) as the stream operations.
#include "sequencer/foundation/streams/uprogressnotifier.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records what reaches the virtual operations, as a notifier bound to a display does.
class RecordingNotifier : public UProgressNotifier {
public:
    void setPosition(int32 position) override {
        UProgressNotifier::setPosition(position);
        calls.push_back("position");
    }
    void setInfoText(const ConstString& text) override {
        UProgressNotifier::setInfoText(text);
        calls.push_back("text");
    }
    void setRange(int32 minimum, int32 maximum) override {
        UProgressNotifier::setRange(minimum, maximum);
        calls.push_back("range");
    }
    std::vector<const char*> calls;
};

TEST(UProgressNotifier, textRangeAndValueReachTheSameOperationsAsTheStreamNames) {
    RecordingNotifier progress;
    progress.beginProgress();
    progress.setMinimum(0);
    progress.setMaximum(48000);
    progress.setMinimum(10);
    progress.setValue(1200);
    progress.setText(ConstString("Writing file..."));
    EXPECT_EQ(progress.getMinimum(), 10);
    EXPECT_EQ(progress.getMaximum(), 48000) << "setting the minimum keeps the maximum";
    EXPECT_EQ(progress.getValue(), 1200);
    EXPECT_EQ(progress.getPosition(), 1200);
    EXPECT_EQ(progress.getInfoText(), String("Writing file..."));
    EXPECT_EQ(progress.calls, (std::vector<const char*>{"range", "range", "range", "position", "text"}));
    progress.endProgress();
    EXPECT_EQ(progress.getDepth(), 0);
}

TEST(UProgressNotifier, pollsTheCancelFlagItPointsTo) {
    UProgressNotifier progress;
    EXPECT_FALSE(progress.isCancelled()) << "no flag installed";
    std::atomic<bool> cancel{false};
    progress.setCancelFlag(&cancel);
    EXPECT_FALSE(progress.isCancelled());
    cancel = true;
    EXPECT_TRUE(progress.isCancelled());
    progress.setCancelFlag(nullptr);
    EXPECT_FALSE(progress.isCancelled());
}

} // namespace
