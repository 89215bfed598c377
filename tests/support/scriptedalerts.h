// `ScriptedAlerts`: answers the questions asked through the alert seam (base/objects/alerthook.h)
// one after another from a script the test gives: the n-th question gets the n-th answer (1, 2
// or 3 for a button), every question past the script gets 0, as a box closed without a choice.
// It keeps each question's text and buttons, for tests of operations that ask several questions
// in turn. A question with the "don't ask again" check box gets the n-th tick of the script too
// (none: the box stays as it was). It installs itself while it lives and puts back the hooks it
// found. Main thread; one at a time.
#pragma once

#include "sequencer/base/objects/alerthook.h"
#include "sequencer/base/objects/ftypes.h"
#include "tests/support/text.h"

#include <string>
#include <utility>
#include <vector>

class ScriptedAlerts {
public:
    struct Question {
        std::string text;
        std::vector<std::string> buttons;
    };

    explicit ScriptedAlerts(std::vector<int32> answers = {}, std::vector<bool> ticks = {})
        : answers(std::move(answers)), ticks(std::move(ticks)) {
        current = this;
        previous = setAlertHook(&ScriptedAlerts::answer);
        previousCheck = setAlertCheckHook(&ScriptedAlerts::answerWithCheck);
    }
    ~ScriptedAlerts() {
        setAlertHook(previous);
        setAlertCheckHook(previousCheck);
        current = nullptr;
    }
    ScriptedAlerts(const ScriptedAlerts&) = delete;
    ScriptedAlerts& operator=(const ScriptedAlerts&) = delete;

    const std::vector<Question>& getQuestions() const { return questions; }
    // The texts asked, in order.
    std::vector<std::string> getTexts() const {
        std::vector<std::string> texts;
        for (const Question& question : questions) texts.push_back(question.text);
        return texts;
    }

private:
    static int32 answer(const char16* text, int32, const char16* button1, const char16* button2,
                        const char16* button3) {
        ScriptedAlerts* self = current;
        if (!self) return 0;
        Question asked;
        asked.text = text ? text8(text) : std::string();
        for (const char16* button : {button1, button2, button3})
            if (button) asked.buttons.push_back(text8(button));
        const size_t index = self->questions.size();
        self->questions.push_back(asked);
        return index < self->answers.size() ? self->answers[index] : 0;
    }

    static int32 answerWithCheck(const char16* text, int32 kind, const char16* button1, const char16* button2,
                                 const char16* button3, bool* notAgain) {
        ScriptedAlerts* self = current;
        const size_t index = self ? self->questions.size() : 0;
        if (self && notAgain && index < self->ticks.size()) *notAgain = self->ticks[index];
        return answer(text, kind, button1, button2, button3);
    }

    static inline ScriptedAlerts* current = nullptr;
    std::vector<int32> answers;
    std::vector<bool> ticks;
    AlertCheckHook previousCheck = nullptr;
    std::vector<Question> questions;
    AlertHook previous = nullptr;
};
