#include "sequencer/model/edit/actions/mprojectactioninterpreter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Answers its fixed result and notes each call in a shared log.
class ActionInterpreterProbe : public MProjectActionInterpreter {
public:
    ActionInterpreterProbe(int32 answer, int32 name, std::vector<int32>& log, int32& deleted)
        : answer(answer), name(name), log(log), deleted(deleted) {}
    ~ActionInterpreterProbe() override { deleted++; }
    int32 interpret(FObject*, FObject*, bool) override {
        log.push_back(name);
        return answer;
    }

private:
    int32 answer;
    int32 name;
    std::vector<int32>& log;
    int32& deleted;
};

} // namespace

TEST(ProjectActionInterpreters, anEmptyListAnswersNotHandled) {
    deleteProjectActionInterpreters();
    EXPECT_EQ(interpretProjectAction(nullptr, nullptr, false), 0);
    EXPECT_EQ(interpretProjectAction(nullptr, nullptr, true), 0);
}

// The interpreters are asked in registration order and the first that handles the action ends
// the search; the shut-down deletes each once and leaves an empty list behind.
TEST(ProjectActionInterpreters, theFirstRegisteredThatHandlesTheActionAnswers) {
    struct Row {
        std::vector<int32> answers;
        int32 result;
        std::vector<int32> asked;
    };
    const std::vector<Row> rows = {
        {{0}, 0, {0}},
        {{7, 9}, 7, {0}},
        {{0, 9, 4}, 9, {0, 1}},
        {{0, 0, 0}, 0, {0, 1, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.result);
        deleteProjectActionInterpreters();
        std::vector<int32> log;
        int32 deleted = 0;
        for (size_t i = 0; i < row.answers.size(); i++)
            registerProjectActionInterpreter(
                new ActionInterpreterProbe(row.answers[i], int32(i), log, deleted));
        EXPECT_EQ(interpretProjectAction(nullptr, nullptr, false), row.result);
        EXPECT_EQ(log, row.asked);
        EXPECT_TRUE(deleteProjectActionInterpreters());
        EXPECT_EQ(deleted, int32(row.answers.size()));
        log.clear();
        EXPECT_EQ(interpretProjectAction(nullptr, nullptr, false), 0);
        EXPECT_TRUE(log.empty());
        EXPECT_TRUE(deleteProjectActionInterpreters());
        EXPECT_EQ(deleted, int32(row.answers.size()));
    }
}
