// `UFinderDialog`: the modal finder dialog (`UFinder::runDialog`), a finder panel
// (ufinderview.h) with Accept and Close below it. Accept is enabled while the finder has
// results; it ends the dialog when there are results. Close (or the standard cancel) discards the
// results and ends the dialog, so that `runDialog` answers null.
//
// During a threaded search both first ask the search to stop and wait, processing events, until
// the search thread has told the panel it ended. During a search on the main thread (inside the
// Start handler) they ask it to stop and post themselves again ("MsgAccept", "MsgCancel"), acting
// once the handler has returned. The dialog cannot close while a search runs.
//
// The dialog is a dependent of the finder. Main thread only.
#pragma once

#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/ui/dialogs/umodaldialog.h"

class UFinder;
class UFinderView;
class UValue;

class UFinderDialog : public UModalDialog {
public:
    FOBJECT_TYPE(UFinderDialog, UModalDialog)

    enum Tag : int32 { kConfirmTag = 1, kCancelTag = -1, kAcceptTag = 1000, kCloseTag = 1001 };
    static constexpr const char8* kAcceptMessage = "MsgAccept";
    static constexpr const char8* kCancelMessage = "MsgCancel";
    static FTranslatedString kAcceptText;
    static FTranslatedString& kCloseText; // FStandardTexts::kClose

    UFinderDialog(UFinder* finder, int32 panelFlags, const char16* title);
    UFinderDialog(const UFinderDialog&) = delete;
    UFinderDialog& operator=(const UFinderDialog&) = delete;
    ~UFinderDialog() override;

    CmObject* clone() const override { return nullptr; }

    // The finder's changes, Accept, Close and the table's confirmation.
    void notify(CmObject* sender, int32 message) override;
    // "MsgAccept" and "MsgCancel" press Accept and Close; 0.
    int32 handleMessage(FMessage* message) override;
    // Not while a search runs.
    bool canClose() override;

    UFinderView* getPanel() const;
    UValue* getAcceptValue() const { return acceptValue; }
    UValue* getCloseValue() const { return closeValue; }
    bool isAcceptEnabled() const;

private:
    // Waits for a threaded search, or asks a search on the main thread to stop and posts
    // message; false when the caller must not act now.
    bool settleSearch(const char8* message);

    UFinder* finder;
    UValue* acceptValue = nullptr;
    UValue* closeValue = nullptr;
};
