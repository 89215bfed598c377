// The desktop's side of the command dispatch: a performed command reaches the front floating
// window before the document window, a window that answers ends the walk before the targets, and
// a focus command of the dispatch reaches the document window's focus handling.
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "tests/support/ui/fakecommandwindows.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class DesktopCommands : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        platform.setMonitors({FRect(0, 0, 1920, 1080)});
    }

    // A window of that type whose controller answers "Interpret" with answer.
    JournalWindow* windowAnswering(const char* label, int32 type, int32 answer) {
        JournalWindow* window = openWindow(label, type);
        auto* recorder = new RecordingController(label);
        recorder->answers[GAction::kInterpretMessage] = answer;
        window->setController(recorder);
        recorder->release();
        return window;
    }

    std::vector<std::string> interprets() const {
        std::vector<std::string> seen;
        for (const std::string& line : windowJournal)
            if (line.find(std::string(" ") + GAction::kInterpretMessage) != std::string::npos)
                seen.push_back(line);
        return seen;
    }
};

} // namespace

TEST_F(DesktopCommands, theFloatingWindowIsAskedBeforeTheDocumentWindowAndBeforeTheTargets) {
    struct Case {
        int32 floatingAnswer, documentAnswer;
        std::vector<std::string> asked;
        bool targetAsked;
        int32 answer;
    };
    const Case cases[] = {
        {0, 1, {"float Interpret", "doc Interpret"}, false, 1},
        {-1, 1, {"float Interpret"}, false, -1},
        {0, 0, {"float Interpret", "doc Interpret"}, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        JournalWindow* document = windowAnswering("doc", UWindow::kDocument, c.documentAnswer);
        JournalWindow* floating = windowAnswering("float", UWindow::kFloating, c.floatingAnswer);
        std::vector<std::string> targetJournal;
        FakeCommandWindow target("target", targetJournal, 3);
        GCommandManager::instance()->addCommandTarget(&target);
        windowJournal.clear();

        GCommand command("Desktop Test", "Go");
        EXPECT_EQ(command.perform(0), c.answer);
        EXPECT_EQ(interprets(), c.asked);
        EXPECT_EQ(!targetJournal.empty(), c.targetAsked);

        GCommandManager::instance()->removeCommandTarget(&target);
        floating->close();
        document->close();
        deliverPosted();
    }
}

// The focus commands performed as actions reach the document window: "Focus"/"Hit" without a
// focus view is the Return key, which closes a window that closes on Enter.
TEST_F(DesktopCommands, aFocusCommandReachesTheDocumentWindow) {
    JournalWindow* window = openWindow("w", UWindow::kDocument, UWindow::kCloseOnEnter);
    (void)window;
    windowJournal.clear();
    GCommand hit("Focus", "Hit");
    EXPECT_EQ(hit.perform(0), 1);
    deliverPosted();
    EXPECT_NE(std::find(windowJournal.begin(), windowJournal.end(), "w destroyed"), windowJournal.end());
}
