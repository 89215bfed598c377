// `PPoolConvertOptionsDialog` ("Convert Options"): asks for the target format of a conversion of
// pool media (a `PAudioFormatSelector` over the writable, not encoded file types and "Broadcast
// Wave File") and what becomes of the results (the menu "Options": "New Files", "Replace Files",
// "New + Replace in Pool").
//
// It starts from the choices stored last in the settings group "Audio Convert Dialog" ("Frame
// Format", "Channels", "Sample Rate", "Sample Width", "File Format", "Replace Option"; a missing
// key reads as -1, "Replace Option" as 0). OK (button or Return) stores the choices ("Frame
// Format" always -1), clears `isCancelled` and closes; Cancel closes with it still set.
//
// The file types come from the audio services (none without them). The caller runs it modally and
// reads the choices after; it is registered with no creator. Main thread only.
#pragma once

#include "sequencer/ui/dialogs/umodaldialog.h"

class CmLinkedList;
class PAudioFormatSelector;
class UStringListValue;
struct PConvertOptions;

class PPoolConvertOptionsDialog : public UModalDialog {
public:
    CMOBJECT_CLASS(PPoolConvertOptionsDialog, UModalDialog)

    static constexpr uint32 kWindowFlags = 0x820F0;
    static constexpr const char16* kTitle = u"Convert Options";
    static constexpr const char8* kHelpAnchor = "pool/convert options";
    // The settings group and its keys.
    static constexpr const char8* kSettingsGroup = "Audio Convert Dialog";
    static constexpr const char8* kFrameFormatKey = "Frame Format";
    static constexpr const char8* kChannelsKey = "Channels";
    static constexpr const char8* kSampleRateKey = "Sample Rate";
    static constexpr const char8* kSampleWidthKey = "Sample Width";
    static constexpr const char8* kFileFormatKey = "File Format";
    static constexpr const char8* kReplaceOptionKey = "Replace Option";
    // The texts of the replace options, in the order of PConvertOptions::ReplaceOption.
    static constexpr const char16* kReplaceTexts[] = {u"New Files", u"Replace Files",
                                                      u"New + Replace in Pool"};

    PPoolConvertOptionsDialog();
    // The same choices in a dialog of its own.
    PPoolConvertOptionsDialog(const PPoolConvertOptionsDialog& other);
    PPoolConvertOptionsDialog& operator=(const PPoolConvertOptionsDialog&) = delete;
    ~PPoolConvertOptionsDialog() override;

    CmObject* clone() const override { return new PPoolConvertOptionsDialog(*this); }

    bool isCancelled() const { return cancelled; }
    PAudioFormatSelector* getFormatSelector() const { return selector; }
    UStringListValue* getReplaceValue() const { return replaceValue; }
    int32 getReplaceOption() const;
    // The choices as the pool reads them.
    void fillOptions(PConvertOptions& options) const;

    // Only the standard buttons' values count: OK accepts, Cancel closes.
    void notify(CmObject* sender, int32 message) override;
    // Ending with OK (button or Return) accepts first.
    void endDialog(int32 result) override;

private:
    void buildViews();
    // Stores the choices and clears cancelled.
    void accept();

    bool cancelled = true;
    PAudioFormatSelector* selector = nullptr;
    UStringListValue* replaceValue = nullptr;
    CmLinkedList* fileTypes = nullptr;
};
