// The tree viewer painted in a window on a real X server, judged by pixel probes: the built-in
// folder of a closed and of an open folder (only the open one has the front flap), and the
// selection behind a selected title; Copy and Paste of entries through the X clipboard. Skipped
// without a display.
#include "tests/support/ui/treefixture.h"
#include "tests/win/x11/controlwindow.h"
#include "tests/win/x11/typedwindow.h"
#include "tests/win/x11/x11readback.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/trees/window/gtreeview.h"
#include "sequencer/ui/trees/window/gtreeviewer.h"
#include "sequencer/ui/window/dragdrop/idatasource.h"
#include "sequencer/win/urect.h"
#include "sequencer/win/window/qeltclipboard.h"

#include <memory>

namespace {

// Shows a fixture tree in a real window and checks it from two sides: by the colours the server
// shows on screen, and by the entries left in the tree after edit commands. The pixel probes go
// from an entry to its row rectangle and on to a screen point, and compare with colours taken from
// the informer's own appearance. The command test sends messages straight to the viewer and reads
// the tree itself rather than its rows. Both depend on the fixture outliving the window that
// displays it.
class TreeViewerX11 : public seamtest::ControlWindowTest {
protected:
    void addControls() override {
        fixture = std::make_unique<FixtureTree>();
        view = new GTreeView(URect(FRect(0, 0, 300, 200)), fixture->informer, 0, 0x18803, 16);
        window->addSubView(view);
        viewer = view->getTreeViewer();
    }
    // The view was built on the fixture's informer, so the fixture may only go after the base
    // class has taken the window down.
    void TearDown() override {
        seamtest::ControlWindowTest::TearDown();
        fixture.reset();
    }

    // The colour the server shows at a point of the viewer.
    uint32 pixel(int32 x, int32 y) {
        // The pixel is read from the root window, so the viewer's point is first turned into a
        // screen point. A failed read gives 0xFFFFFFFF, which matches no colour from appearance(),
        // as those are cut to 24 bits.
        const UPoint at = screenOf(viewer, UPoint(x, y));
        const std::vector<uint32> pixels =
            seamtest::readPixels(tester, DefaultRootWindow(tester), at.x, at.y, 1, 1);
        return pixels.empty() ? 0xFFFFFFFF : pixels[0];
    }
    uint32 appearance(int32 index) const {
        return fixture->informer->getAppearance().getColour(index) & 0xFFFFFF;
    }
    // The rectangle is in the viewer's coordinates, as pixel() expects them.
    FRect rowOf(GTreeEntry* entry) {
        GTreeRow row;
        row.entry = entry;
        URect rect;
        viewer->locateRect(row, rect);
        return rect.rect;
    }

    std::unique_ptr<FixtureTree> fixture;
    GTreeView* view = nullptr;
    GTreeViewer* viewer = nullptr;
};

TEST_F(TreeViewerX11, foldersAreDrawnBuiltInWithTheOpenOnesFlapAndTheSelectionBehindItsTitle) {
    // Puts the selection on kick, whose title background is probed at the end; the folders probed
    // before it are other rows.
    viewer->setFocusEntry(fixture->kick, false, false, true);
    viewer->redraw();
    settle(120);
    const uint32 folder = appearance(GTreeViewer::kFolderColour);
    struct Probe {
        const char* what;
        GTreeEntry* FixtureTree::*entry;
        int32 dx; // from the row's left edge
        int32 dy; // from the folder's top (the row's top + 2)
        bool filled;
    };
    // The last two columns of numbers are offsets: the first probe reads row.left + 10 and row.top
    // + 2 + 8. The pair at the left edge tells the states apart, since the closed folder must be
    // empty at 1, 8 while the open one is filled at 2, 7.
    const Probe probes[] = {
        {"inside the closed folder's body", &FixtureTree::keys, 10, 8, true},
        {"left of the closed folder's body", &FixtureTree::keys, 1, 8, false},
        {"inside the open folder's body", &FixtureTree::drums, 10, 4, true},
        {"the open folder's flap, left of its body", &FixtureTree::drums, 2, 7, true},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.what);
        // The entry is a pointer to member, and unique_ptr has no ->* operator, hence the explicit
        // dereference.
        const FRect row = rowOf((*fixture).*p.entry);
        EXPECT_EQ(pixel(row.left + p.dx, row.top + 2 + p.dy) == folder, p.filled);
    }
    const FRect kick = rowOf(fixture->kick);
    // For a title 30 pixels wide the probe below reads column kick.left + 53, past the measured
    // text but still inside the fill.
    const int32 titleWidth = viewer->getTitleWidth(fixture->kick);
    // The fill runs 5 pixels past the title's measured width; its last columns hold no text.
    EXPECT_EQ(pixel(kick.left + 20 + titleWidth + 3, kick.top + 1),
              appearance(GTreeViewer::kSelectionColour));
}

TEST_F(TreeViewerX11, copiedEntriesArePastedIntoTheFocusFolderAsOneUndoableStep) {
    GActionProcessor history;
    // The history is a local object, so it must be unset as the default processor before the test
    // ends.
    GActionProcessorBase::setDefaultProcessor(&history);
    fixture->informer->setFlags(GTreeInformer::kHandlesCopy | GTreeInformer::kHandlesPaste);
    // With interpret false the viewer is only asked whether it can run the command, with true it
    // runs it; the answer is 1 for yes or done and 0 for no. Deferred changes are delivered before
    // returning, so that the checks that follow don't depend on an idle step.
    auto send = [&](const char8* name, bool interpret) {
        auto* action = new GAction(GTreeViewer::kEditCategory, name);
        FMessage message(interpret ? GAction::kInterpretMessage : GAction::kCanInterpretMessage);
        message.setObject(GAction::kActionAttribute, action, 0);
        const int32 answer = viewer->handleMessage(&message);
        action->release();
        UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
        return answer;
    };
    // Lists the direct children only, in sibling order, so it also shows that the pasted entry
    // comes last.
    auto titles = [&](GTreeEntry* folder) {
        std::vector<std::u16string> found;
        for (GTreeEntry* sub = folder->getFirstSubEntry(); sub; sub = sub->getNextSibling())
            found.push_back(fixture->tree->getEntryTitle(sub));
        return found;
    };
    viewer->setFocusEntry(fixture->kick, false, false, true);
    ASSERT_EQ(send(GTreeViewer::kCopyCommand, true), 1);
    String copied;
    EXPECT_TRUE(QeltClipboard::instance()->getData()->getText(copied));
    EXPECT_EQ(std::u16string(copied.text16()), u"kick") << "other programs read the titles";
    // The clipboard holds an entry by now, so the refusal comes from the focus entry and not from
    // missing data.
    viewer->setFocusEntry(fixture->readme, false, false, true);
    EXPECT_EQ(send(GTreeViewer::kPasteCommand, false), 0) << "a plain entry takes no drop";
    viewer->setFocusEntry(fixture->keys, false, false, true);
    EXPECT_EQ(send(GTreeViewer::kPasteCommand, false), 1);
    EXPECT_EQ(titles(fixture->keys), std::vector<std::u16string>{u"piano"}) << "asking pastes nothing";
    EXPECT_EQ(send(GTreeViewer::kPasteCommand, true), 1);
    EXPECT_EQ(titles(fixture->keys), (std::vector<std::u16string>{u"piano", u"kick"}));
    EXPECT_EQ(titles(fixture->drums), (std::vector<std::u16string>{u"kick", u"snare"})) << "the copy stays";
    ASSERT_NE(history.getUndoAction(), nullptr);
    // Undo changes the tree outside send(), so the deferred changes have to be delivered by hand
    // here.
    EXPECT_TRUE(history.undo());
    UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
    EXPECT_EQ(titles(fixture->keys), std::vector<std::u16string>{u"piano"});
    EXPECT_EQ(history.getUndoAction(), nullptr) << "one step";
    // The history and the clipboard are emptied while the fixture still exists; the clipboard is a
    // shared instance and would otherwise carry this test's data into later ones.
    history.clear();
    GActionProcessorBase::setDefaultProcessor(nullptr);
    QeltClipboard::instance()->setData(nullptr);
}

} // namespace
