// `ProgressDialogs`: the window side's dialogs (idialogs.h) for tests of long operations: each
// progress dialog asked for is a notifier that keeps what it was shown, and it is cancelled (its
// Abort button) when it is set to the step cancelAt. The other dialogs answer "cancelled". It
// installs itself while it lives and puts back the dialogs it found. Main thread.
#pragma once

#include "sequencer/foundation/streams/uprogressnotifier.h"
#include "sequencer/ui/window/core/idialogs.h"
#include "tests/support/text.h"

#include <atomic>
#include <string>
#include <vector>

class ProgressDialogs : public IDialogs {
public:
    struct Shown : public UProgressNotifier {
        std::vector<std::string> texts;
        std::vector<int32> steps;
        int32 begun = 0;
        int32 cancelAt = 0;
        std::atomic<bool> cancelled{false};
        void begin() override {
            begun++;
            UProgressNotifier::begin();
        }
        void setText(const ConstString& text) override {
            texts.push_back(utf8(String(text)));
            UProgressNotifier::setText(text);
        }
        void setValue(int32 value) override {
            steps.push_back(value);
            if (value == cancelAt) cancelled = true;
            UProgressNotifier::setValue(value);
        }
    };

    ProgressDialogs() : previous(IDialogs::instance()) { IDialogs::install(this); }
    ~ProgressDialogs() {
        IDialogs::install(previous);
        if (shown) shown->release();
    }
    ProgressDialogs(const ProgressDialogs&) = delete;
    ProgressDialogs& operator=(const ProgressDialogs&) = delete;
    bool runDialog(const char8*, FController*, uint32, const char16*) override { return false; }
    void runTemplateView(const char8*, IController*) override {}
    bool numberInput(int32&, const char16*, int32, int32, int32) override { return false; }
    UProgressNotifier* createProgressDialog(const char16* title, const char16*, int32) override {
        titles.push_back(utf8(String(title)));
        if (shown) shown->release();
        shown = new Shown;
        shown->cancelAt = cancelAt;
        shown->setCancelFlag(&shown->cancelled);
        shown->addRef();
        return shown;
    }
    bool inputText(const char16*, const char16*, const char16*, String&) override { return false; }

    std::vector<std::string> titles;
    Shown* shown = nullptr;
    int32 cancelAt = 0;

private:
    IDialogs* previous;
};
