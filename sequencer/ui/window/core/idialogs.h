// `IDialogs`: the dialogs the layers below the window system (the model, the device core, audio and
// the mixer) run without the dialogs' headers: a dialog of a skin template run modally with its
// controller, the small pop-up that asks for a number, a progress dialog for long work, and the
// common prompt for a text.
//
// The dialogs' side installs it while static data is initialised; without the window side
// (headless) `instance` answers null. Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class FController;
class String;
class IController;
class UProgressNotifier;

class IDialogs {
public:
    // The installed dialogs' side, or null.
    static IDialogs* instance() { return installed; }
    // The dialogs' side installs itself; null takes it away. Not owned.
    static void install(IDialogs* dialogs) { installed = dialogs; }

    // Runs the dialog of the template with the controller; true when confirmed. A null controller
    // or an empty template name gives false. windowFlags are added to the dialog style.
    virtual bool runDialog(const char8* templateName, FController* controller, uint32 windowFlags,
                           const char16* title) = 0;
    // Builds the view of the current skin's template with the controller and runs it modally when
    // it is a modal dialog; nothing without a skin.
    virtual void runTemplateView(const char8* templateName, IController* controller) = 0;
    // Asks for a whole number in the keyboard-driven number pop-up with the prompt (flags 1: zero
    // is no number; the pop-up ends firstTimeoutMs after it opened without a key, keyTimeoutMs
    // after the last digit); true with the number in value when one was confirmed, false (value
    // unchanged) otherwise.
    // The flag and the timeouts (ms) the key commands give the number pop-up.
    static constexpr int32 kZeroIsNoNumber = 0x1;
    static constexpr int32 kFirstTimeout = 2500;
    static constexpr int32 kKeyTimeout = 700;
    virtual bool numberInput(int32& value, const char16* prompt, int32 flags, int32 firstTimeoutMs,
                             int32 keyTimeoutMs) = 0;
    // A new progress dialog with one reference; text may be null (the dialog then starts without
    // one), flags are the dialog's; its Abort button cancels it.
    virtual UProgressNotifier* createProgressDialog(const char16* title, const char16* text, int32 flags) = 0;
    // Asks for a text in the common prompt (title, prompt, the initial text): true when confirmed,
    // with the entry in out; false (out unchanged) when cancelled.
    virtual bool inputText(const char16* title, const char16* prompt, const char16* initial, String& out) = 0;

protected:
    ~IDialogs() = default;

private:
    static inline IDialogs* installed = nullptr;
};
