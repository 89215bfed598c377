// `UPopupInput::numberInput`: the small keyboard-driven pop-up in which the user types a number
// (a marker number, a bar): digits build the number, Backspace and Delete take the last one
// away, Return confirms, Escape cancels, and a pause ends it (the first timeout before any key,
// the key timeout after a digit). `UPopupInput::NumberInput` holds its state and answers the keys
// and the timer. `askInt`: the dialog that asks for a number with a title, a label, a text
// field and OK and Cancel.
//
// Unattended both are answered by `UNumericInput`'s test answer, which by default cancels, as
// `UAlertController` answers its alerts unattended; they show their windows once dialog windows
// are shown (`UModalDialog::showsWindows`).
// Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/window/controller/iuicontroller.h"
#include "sequencer/ui/window/core/idialogs.h"

class UIntValue;
class UKeyCode;
class UPopupWindow;
class UTimer;

class UPopupInput {
public:
    // The pop-up's flag (zero is no number) and the timeouts the key commands use (ms).
    static constexpr int32 kZeroIsNoNumber = IDialogs::kZeroIsNoNumber;
    static constexpr int32 kFirstTimeout = IDialogs::kFirstTimeout;
    static constexpr int32 kKeyTimeout = IDialogs::kKeyTimeout;

    // The state of one number pop-up: the number typed (0 to 2147483647), whether it counts as a
    // number, and whether it ended and was confirmed. While it lives it takes every key stroke
    // through the UI controller's key hooks, and its timer ends it.
    class NumberInput : public CmObject {
    public:
        FOBJECT_TYPE(NumberInput, CmObject)

        // value and popup (may be null) are the number's value, which follows what is typed, and
        // the popup showing it, which closes when the input ends; both are referenced.
        NumberInput(int32 flags, int32 firstTimeout, int32 keyTimeout, UIntValue* value = nullptr,
                    UPopupWindow* popup = nullptr);
        ~NumberInput() override;
        NumberInput(const NumberInput&) = delete;
        NumberInput& operator=(const NumberInput&) = delete;
        CmObject* clone() const override { return nullptr; }

        // Digits (typed or on the key pad), Backspace/Delete, Return/Enter and Escape; false for
        // any other key.
        bool onKey(const UKeyCode& key);
        // "Timer": the pause ended the input.
        int32 handleMessage(FMessage* message) override;

        int32 getNumber() const { return number; }
        bool hasNumber() const;
        bool hasEnded() const { return ended; }
        bool isConfirmed() const { return confirmed; }
        // The timer's present interval (the first or the key timeout); 0 without a timer.
        int32 getTimerInterval() const;

    private:
        class KeyHook : public IKeyHook {
        public:
            explicit KeyHook(NumberInput* owner) : owner(owner) {}
            tresult queryInterface(const TUID&, void** obj) override {
                *obj = nullptr;
                return kNoInterface;
            }
            uint32 addRef() override { return 1; }
            uint32 release() override { return 1; }
            bool onKeyDown(const UKeyCode& key) override { return owner->onKey(key); }
            bool onKeyUp(const UKeyCode&) override { return false; }

        private:
            NumberInput* owner;
        };

        void restartTimer(int32 intervalMs);
        void end(bool confirm);

        KeyHook keyHook{this};
        UIntValue* value = nullptr;
        UPopupWindow* popup = nullptr;
        UTimer* timer = nullptr;
        int32 number = 0;
        int32 flags;
        int32 firstTimeout;
        int32 keyTimeout;
        bool ended = false;
        bool confirmed = false;
    };

    // The pop-up window of the number: the prompt (when given) and the number's display in a row,
    // built with the dialog scheme; the caller gets the reference.
    static UPopupWindow* makePopup(UIntValue* value, const char16* prompt);
    // Shows the number pop-up with the prompt; true with the number in value when a number was
    // confirmed; false, value unchanged, otherwise (also when another pop-up runs: both close).
    // Callers pass kZeroIsNoNumber, kFirstTimeout and kKeyTimeout. The pop-up is a borderless
    // window of the prompt and the number in large type, centred, that runs its own loop.
    // Unattended (no dialog windows) the test answer answers.
    static bool numberInput(int32& value, const char16* prompt, int32 flags, int32 firstTimeoutMs,
                            int32 keyTimeoutMs);
};

// The one-call prompts, each a `UCommonDialog` (ucommondialog.h) built, run and destroyed within
// the call. Cancel, Escape and the close button answer 0 or false and leave the out texts as they
// were.
//
// Asks for a number between minimum and maximum (swapped when given the wrong way round),
// starting from value; the number typed is brought into the range, a text that is no number
// keeps the number shown. 0 when the user cancelled.
int32 askInt(const char16* title, const char16* label, int32 value, int32 minimum, int32 maximum);
// The same for a decimal number (three decimals).
float askFloat(const char16* title, const char16* label, float value, float minimum, float maximum);
// Asks for a text (with password, a secret shown as "*" only): true when confirmed, with the
// entry in out. Unattended (no dialog windows) it answers false.
bool askText(const char16* title, const char16* prompt, const char16* initial, String& out,
             bool password = false);
bool askPassword(const char16* title, const char16* prompt, const char16* initial, String& out);
// Asks for a user name and a password below an optional message: true when confirmed, with both.
bool askLogin(const char16* title, const char16* message, const char16* initialName,
              const char16* initialPassword, String& name, String& password);

class UNumericInput {
public:
    // The answer of the next pop-ups: confirmed with the number (brought into 0..2147483647), or
    // cancelled (the default).
    static void setAnswer(bool confirmed, int32 number = 0);
    static void setCancel() { setAnswer(false); }

    // The number the dialog's text field holds when it is confirmed: the typed number brought
    // into the range, fallback (brought into the range) when the text is no number.
    static int32 numberOfText(const char16* text, int32 fallback, int32 minimum, int32 maximum);

    // The title of the last pop-up or question and the number asked since the start, for tests.
    static const String& getLastTitle();
    static int32 countAsked();
};
