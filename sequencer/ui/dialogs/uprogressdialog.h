// `UProgressDialog`: the window of a long operation that runs on the UI thread: a status line
// ("info"), a progress bar, with flag kShowTimeLeft the estimated time remaining ("time"), and,
// with a cancel flag, an Abort button. The multi-step dialog (umultistepprogressdialog.h) adds a
// step line and a step bar.
//
// The dialog is shown without a modal loop of its own (`open`): the operation goes on running,
// and each change of its progress value lets the UI controller process pending input
// (`UProgressIntValue`), so that the dialog repaints and its Abort button and Escape work. While
// it is open it is a modal section: the program's other windows take no mouse or key input and
// no key command runs, while repaint, timers and posted messages go on. Abort and Escape only
// set the caller's cancel flag (the operation polls it and ends); the window's close button does
// nothing; only the owner closes the dialog (`closeNow`).
//
// Its values live in its controller (`UProgressDialogController`, tags 200 to 206). The layout is
// the skin's template "UProgressDialog" when the skin has one, else the built-in layout.
//
// The cancel flag belongs to the caller and must outlive the dialog. Main thread only.
#pragma once

#include "sequencer/ui/dialogs/umodaldialog.h"
#include "sequencer/ui/values/controllers/uvaluecontainer.h"

#include <atomic>

class UProgressDialog;

// No class name of its own: it answers as the value container it is.
class UProgressDialogController : public UValueContainer {
public:
    enum Tag : int32 {
        kTitleTag = 200,
        kInfoTag = 201,
        kTimeTag = 202,
        kProgressTag = 203,
        kStepProgressTag = 204,
        kStepTag = 205,
        kAbortTag = 206,
    };
    static constexpr const char8* kTitleName = "title";
    static constexpr const char8* kInfoName = "info";
    static constexpr const char8* kTimeName = "time";
    static constexpr const char8* kProgressName = "progress";
    static constexpr const char8* kStepProgressName = "stepprogress";
    static constexpr const char8* kStepName = "step";
    static constexpr const char8* kAbortName = "abort";
    // The condition a template asks to show its Abort control: a cancel flag is installed.
    static constexpr const char8* kCanCancelCondition = "canCancel";

    explicit UProgressDialogController(UProgressDialog* dialog);
    CmObject* clone() const override { return nullptr; }

    int32 handleMessage(FMessage* message) override;
    bool checkCondition(const char8* name) override;
    // "progress" becomes the dialog's bar (with the dialog's flags as its style), "stepprogress"
    // its step bar, "abort" its Abort control (hidden until a cancel flag is installed).
    UView* onViewCreated(UView* view, UIViewElement* element) override;

    void forgetDialog() { dialog = nullptr; }

private:
    UProgressDialog* dialog;
};

class UProgressDialog : public UModalDialog {
public:
    CMOBJECT_CLASS(UProgressDialog, UModalDialog)

    enum Flags : int32 {
        // The bars' busy animation (their style bit 4).
        kBusy = 0x4,
        // The "time" line with the estimated time remaining.
        kShowTimeLeft = 0x10,
    };
    // The skin templates of the two layouts.
    static constexpr const char8* kTemplateName = "UProgressDialog";
    static constexpr const char8* kMultiStepTemplateName = "UMultiStepProgressDialog";
    // The window style without a template style: title, frame and the dialog bit.
    static constexpr uint32 kDefaultStyle = 0x800C0;

    // A null title takes the translated "Progress". With a cancel flag the flag is set to false
    // and the dialog has an Abort button.
    UProgressDialog();
    UProgressDialog(const char16* title, std::atomic<bool>* cancelFlag, int32 flags);
    ~UProgressDialog() override;
    // A copy has the title and flags, no cancel flag and a layout of its own.
    UProgressDialog(const UProgressDialog& other);

    CmObject* clone() const override { return new UProgressDialog(*this); }

    // The "info" line, then the UI breathes.
    void setText(const char16* text);
    // The "progress" value's range.
    void setMin(int32 value);
    void setMax(int32 value);
    // The "progress" value (which lets the UI breathe), then the time remaining.
    void setProgress(int32 value);
    // The bar's style, when there is a bar.
    void setBarStyle(int32 style);
    // Installs the caller's flag; a dialog that had none shows its Abort control, or makes an
    // Abort button at the bottom right as its default button.
    void setCancelFlag(std::atomic<bool>* flag);
    std::atomic<bool>* getCancelFlag() const { return cancelFlag; }
    // Escape with a cancel flag: sets the flag and the dialog's own cancelled state; false
    // (nothing set) without a flag. The Abort value marks the dialog cancelled in either case.
    bool cancel();
    bool hasCancelButton() const { return cancelFlag != nullptr; }
    bool isCancelled() const { return cancelled; }

    // The estimate of the time left at fraction (0 to 1) of the work: false while nothing new is
    // to be shown (the first half second, an unchanged estimate, one that grew by at most
    // max(5, seconds / 100)); true with the text "Estimated Time Remaining: ...". A fraction of
    // exactly 0 restarts the clock (startTick). lastShown -1: nothing shown yet.
    static bool formatTimeLeft(float fraction, uint32& startTick, int32& lastShown, String& text);
    // The seconds left and the text for them (the pure part of formatTimeLeft).
    static uint32 secondsLeft(float fraction, float elapsedSeconds);
    static void timeLeftText(uint32 seconds, String& text);

    // Opens and shows the window without a modal loop (once), starts the modal section and lets
    // the UI breathe. True.
    bool open() override;
    // Ends the modal section and closes the window (the owner's close).
    void closeNow();
    // Ends the modal section first.
    void close() override;
    // The window's close button never closes the dialog.
    bool canClose() override { return false; }
    bool requestClose() override { return false; }
    // Every key is taken; Escape cancels when there is a cancel flag.
    bool onKeyDown(const UKeyCode& key) override;
    // The plain view handling: the window's own (closing, moving) is skipped.
    bool onMouseDown(const UPoint& where) override;
    bool onMouseUp(const UPoint& where) override;
    // The Abort value (tag 206) cancels.
    void notify(CmObject* sender, int32 message) override;

    // The step bar of the multi-step dialog; nothing here.
    virtual void setStepBar(UControl* bar);
    // The "time" line from the progress made so far.
    virtual void updateTimeRemaining();

    UProgressDialogController* getProgressController() const { return controller; }
    UControl* getProgressBar() const { return progressBar; }
    UControl* getAbortControl() const { return abortControl; }
    int32 getFlags() const { return flags; }
    // The controller's texts and the progress value, for the views and tests.
    String getText() const;
    String getTimeText() const;
    UValue* getProgressValue() const;
    int32 getProgress() const;
    int32 getMinimum() const;
    int32 getMaximum() const;

protected:
    friend class UProgressDialogController;
    struct NoLayout {};
    // The window, values and flags without a layout: the subclass lays itself out (`build`).
    UProgressDialog(const char16* title, std::atomic<bool>* cancelFlag, int32 flags, const URect& frame,
                    NoLayout);
    // The template's view when the skin has one, else the built-in layout; multiStep adds the
    // step line and bar.
    void build(const char8* templateName, bool multiStep);
    void setProgressBar(UControl* bar);
    void setAbortControl(UControl* control);
    // The Abort button of the built-in layout, made the default button.
    void addAbortButton();
    uint32 startTick = 0;
    int32 lastShownSeconds = -1;

private:
    void initValues(const char16* title, std::atomic<bool>* flag);
    void builtInLayout(bool multiStep);

    UProgressDialogController* controller = nullptr;
    UControl* progressBar = nullptr;
    UControl* abortControl = nullptr;
    std::atomic<bool>* cancelFlag = nullptr;
    String title;
    int32 flags = 0;
    bool cancelled = false;
    bool modalSection = false;
};
