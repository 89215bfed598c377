// The edit tests' checks on a project's undo history: how many undo steps it holds below its root
// up to the current one (an edit is one step, or none when it was refused), and the rounds of undo
// and redo that must give back a stored form exactly.
#pragma once

#include "sequencer/base/objects/ftypes.h"
#include "sequencer/ui/commands/gactionnode.h"
#include "sequencer/ui/commands/gactionprocessor.h"

#include <gtest/gtest.h>

#include <string>

inline int32 historySteps(GActionProcessor* history) {
    int32 n = 0;
    for (GActionNode* e = history->getCurrent(); e && e != history->getRoot(); e = e->getParent()) ++n;
    return n;
}

// Undoes the last step: form() is before again.
template <class Form>
void expectUndoGivesBack(GActionProcessor* history, const Form& form, const std::string& before) {
    ASSERT_TRUE(history->undo());
    EXPECT_EQ(form(), before);
}

// Undoes the last step and redoes it: form() is before after the undo and after after the redo.
template <class Form>
void expectUndoRedo(GActionProcessor* history, const Form& form, const std::string& before,
                    const std::string& after) {
    expectUndoGivesBack(history, form, before);
    ASSERT_TRUE(history->redo());
    EXPECT_EQ(form(), after);
}
