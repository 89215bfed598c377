// `ScriptedNames`: answers the text prompts of the dialogs seam (ui/window/core/idialogs.h) from
// a script, one name per prompt (null, or a prompt past the script: cancelled), and records each
// prompt's title and initial text; the other dialogs do nothing. It installs itself while it
// lives and puts back the dialogs it found. Main thread; one at a time.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/window/core/idialogs.h"
#include "tests/support/text.h"

#include <string>
#include <utility>
#include <vector>

class ScriptedNames : public IDialogs {
public:
    explicit ScriptedNames(std::vector<const char16*> names) : names(std::move(names)) {
        previous = IDialogs::instance();
        IDialogs::install(this);
    }
    ~ScriptedNames() { IDialogs::install(previous); }
    ScriptedNames(const ScriptedNames&) = delete;
    ScriptedNames& operator=(const ScriptedNames&) = delete;

    bool runDialog(const char8*, FController*, uint32, const char16*) override { return false; }
    void runTemplateView(const char8*, IController*) override {}
    bool numberInput(int32&, const char16*, int32, int32, int32) override { return false; }
    UProgressNotifier* createProgressDialog(const char16*, const char16*, int32) override { return nullptr; }
    bool inputText(const char16* title, const char16*, const char16* initial, String& out) override {
        titles.push_back(text8(title));
        initials.push_back(text8(initial));
        if (asked >= names.size()) return false;
        const char16* name = names[asked++];
        if (!name) return false;
        out = name;
        return true;
    }

    std::vector<std::string> titles;
    std::vector<std::string> initials;

private:
    std::vector<const char16*> names;
    size_t asked = 0;
    IDialogs* previous = nullptr;
};
