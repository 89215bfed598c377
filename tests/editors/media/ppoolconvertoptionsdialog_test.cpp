// The convert options dialog: it starts from the stored choices, OK stores what was chosen (the
// frame format always as -1), Cancel stores nothing, and the choices reach the pool's options.
#include "sequencer/editors/media/ppoolconvertoptionsdialog.h"

#include "sequencer/editors/media/paudioformatselector.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/model/media/ipoolwindows.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "tests/support/model/fakeaudioservices.h"

#include <gtest/gtest.h>

namespace {

using ConvertDialog = PPoolConvertOptionsDialog;

class ConvertOptionsDialogTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(FDefaultPool::instance(), nullptr);
        FDefaultPool::instance()->removeDefaults(ConvertDialog::kSettingsGroup);
    }
    void TearDown() override { FDefaultPool::instance()->removeDefaults(ConvertDialog::kSettingsGroup); }

    int32 storedInt(const char8* key) {
        int32 value = 12345;
        EXPECT_TRUE(FDefaultPool::instance()->getInt(ConvertDialog::kSettingsGroup, key, &value)) << key;
        return value;
    }

    FakeAudioServices services;
};

TEST_F(ConvertOptionsDialogTest, withoutStoredChoicesEverythingIsUnchanged) {
    auto* dialog = new ConvertDialog;
    EXPECT_TRUE(dialog->isCancelled());
    PConvertOptions options;
    options.replaceOption = 2;
    dialog->fillOptions(options);
    EXPECT_EQ(options.fileType, nullptr);
    EXPECT_EQ(options.channels, -1);
    EXPECT_EQ(options.bitDepth, -1);
    EXPECT_EQ(options.sampleRate, -1.0);
    EXPECT_EQ(options.replaceOption, PConvertOptions::kNewFiles);
    EXPECT_TRUE(options.valid);
    // The writable types that are not encoded, then the Broadcast Wave type once.
    UStringListValue* types = dialog->getFormatSelector()->getFileTypeValue();
    ASSERT_EQ(types->countStrings(), 3);
    EXPECT_EQ(String(types->getString(1)), String(u"Wave File"));
    EXPECT_EQ(String(types->getString(2)), String(u"Broadcast Wave File"));
    dialog->release();
}

TEST_F(ConvertOptionsDialogTest, okStoresTheChoicesAndTheNextDialogShowsThem) {
    struct Case {
        const char* name;
        int32 endWith;
        bool stored;
    };
    const Case cases[] = {{"cancel", UModalDialog::kCancelTag, false}, {"ok", UModalDialog::kOkTag, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FDefaultPool::instance()->removeDefaults(ConvertDialog::kSettingsGroup);
        auto* dialog = new ConvertDialog;
        PAudioFormatSelector* selector = dialog->getFormatSelector();
        selector->getChannelValue()->setValue(2);    // Stereo
        selector->getBitDepthValue()->setValue(2);   // 16 Bit
        selector->getSampleRateValue()->setValue(3); // 44100
        selector->getFileTypeValue()->setValue(2);   // Broadcast Wave File
        dialog->getReplaceValue()->setValue(PConvertOptions::kReplaceFiles);
        dialog->endDialog(c.endWith);
        EXPECT_EQ(dialog->isCancelled(), !c.stored);
        dialog->release();

        auto* next = new ConvertDialog;
        PConvertOptions options;
        next->fillOptions(options);
        if (c.stored) {
            EXPECT_EQ(storedInt(ConvertDialog::kFrameFormatKey), -1);
            EXPECT_EQ(storedInt(ConvertDialog::kChannelsKey), 1);
            EXPECT_EQ(storedInt(ConvertDialog::kSampleWidthKey), 16);
            EXPECT_EQ(storedInt(ConvertDialog::kFileFormatKey), 1);
            EXPECT_EQ(storedInt(ConvertDialog::kReplaceOptionKey), 1);
            EXPECT_EQ(options.channels, 2);
            EXPECT_EQ(options.bitDepth, 16);
            EXPECT_EQ(options.sampleFormat, 1);
            EXPECT_EQ(options.sampleRate, 44100.0);
            EXPECT_EQ(options.fileType, services.getBroadcastWaveType());
            EXPECT_EQ(options.replaceOption, PConvertOptions::kReplaceFiles);
        } else {
            EXPECT_EQ(options.channels, -1);
            EXPECT_EQ(options.fileType, nullptr);
            EXPECT_EQ(options.replaceOption, PConvertOptions::kNewFiles);
        }
        next->release();
    }
}

TEST_F(ConvertOptionsDialogTest, aStoredReplaceOptionOutOfRangeReadsAsNewFiles) {
    FDefaultPool::instance()->setInt(ConvertDialog::kSettingsGroup, ConvertDialog::kReplaceOptionKey, 7);
    auto* dialog = new ConvertDialog;
    EXPECT_EQ(dialog->getReplaceOption(), PConvertOptions::kNewFiles);
    dialog->release();
}

} // namespace
