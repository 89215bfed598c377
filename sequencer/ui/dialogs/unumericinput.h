// `UPopupInput::numberInput`: the small keyboard-driven pop-up in which the user types a number
// (a marker number, a bar): digits build the number, Backspace and Delete take the last one
// away, Return confirms, Escape cancels, and a pause ends it (the first timeout before any key,
// the key timeout after a digit). `UPopupInput::NumberInput` holds its state and answers the keys
// and the timer. `askInt`: the dialog that asks for a number with a title, a label, a text
// field and OK and Cancel.
//
// Until the pop-up's view exists the pop-up shows nothing. Both are answered by `UNumericInput`'s
// test answer, which by default cancels, as `UAlertController` answers its alerts unattended;
// `askInt` shows its dialog once dialog windows are shown (`UModalDialog::showsWindows`).
// Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/window/controller/iuicontroller.h"
#include "sequencer/ui/window/core/idialogs.h"

class UKeyCode;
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

        NumberInput(int32 flags, int32 firstTimeout, int32 keyTimeout);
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
        UTimer* timer = nullptr;
        int32 number = 0;
        int32 flags;
        int32 firstTimeout;
        int32 keyTimeout;
        bool ended = false;
        bool confirmed = false;
    };

    // Shows the number pop-up with the prompt; true with the number in value when a number was
    // confirmed; false, value unchanged, otherwise. Callers pass kZeroIsNoNumber, kFirstTimeout
    // and kKeyTimeout.
    static bool numberInput(int32& value, const char16* prompt, int32 flags, int32 firstTimeoutMs,
                            int32 keyTimeoutMs);
};

// Asks for a number between minimum and maximum (swapped when given the wrong way round),
// starting from value; the number typed is brought into the range, a text that is no number
// gives value (brought into the range). 0 when the user cancelled.
int32 askInt(const char16* title, const char16* label, int32 value, int32 minimum, int32 maximum);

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
