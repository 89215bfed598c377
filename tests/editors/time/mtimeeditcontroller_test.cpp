// The project's time edit controller: what the main window asks of it (its root, its option bits,
// its time scale, its content controller, its part of the title) and its answers to the window's
// messages before opening, before closing and on a close request, which its content hears too
// and may veto. Also the project editor the application gets through the editors' hooks.
#include "sequencer/app/live/ieditorhooks.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/editors/project/parrangecontroller.h"
#include "sequencer/editors/project/ptrackview.h"
#include "sequencer/editors/time/mtimeeditcontroller.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/model/edit/context/meditcontext.h"
#include "sequencer/model/project/iroot.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/ui/values/controllers/icontroller.h"
#include "sequencer/ui/window/core/windowmessages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A content controller that records the messages it hears and answers as told.
class RecordingContent : public FController {
public:
    // The ID is copied into a string, so the record stays readable after the sender has released
    // the message.
    int32 handleMessage(FMessage* message) override {
        heard.emplace_back(message->getID());
        return answer;
    }
    std::vector<std::string> heard;
    int32 answer = 0;
};

// The document a root belongs to: its title names the project while it has no file.
class TitledDocument : public IProjectDocument {
public:
    void rootChanged(IRoot*, int32) override {}
    const char16* getTitle() override { return title.text16(); }
    void setTitle(const char16* text) override { title.assign(text); }
    const FNPath* getFilePath() override { return nullptr; }
    void setChanged() override {}
    void filePathChanged(const FNPath&) override {}
    String title;
};

// Each object is built on the one before it: the root on the document, the context on the root,
// the editor on the context. TearDown releases them in the reverse order, and the document, a
// plain member, outlives them all.
class TimeEditor : public ::testing::Test {
protected:
    void SetUp() override {
        manager = new MProject;
        MProject::setInstance(manager);
        document.setTitle(u"Festival");
        root = new MRoot(&document);
        context = new MEditContext(root);
        editor = new MTimeEditController(context);
    }
    void TearDown() override {
        editor->release();
        context->release();
        root->release();
        // The global pointer is cleared while the manager still exists, since the release that
        // follows may be its last.
        MProject::setInstance(nullptr);
        manager->release();
    }
    // The answer is stored before the message is released, so the message stays valid throughout
    // the editor's handling of it.
    int32 send(const char8* id) {
        auto* message = new FMessage(id);
        const int32 answer = editor->handleMessage(message);
        message->release();
        return answer;
    }

    TitledDocument document;
    MProject* manager = nullptr;
    MRoot* root = nullptr;
    MEditContext* context = nullptr;
    MTimeEditController* editor = nullptr;
};

// One editor goes through all the rows, so its state carries over from row to row. The row that
// leaves it closing has to stay last, because the rows before it expect it to be open still.
TEST_F(TimeEditor, theWindowsMessagesReachTheContentWhichMayVetoTheClose) {
    auto* content = new RecordingContent;
    editor->setContentController(content);
    // The content's 0 lets a close request pass and the editor answers 1, while -1 comes back
    // unchanged as the veto. Before closing, the same -1 is ignored: the answer is 1 and the state
    // moves on. A message the editor does not know returns whatever the content said, here 7.
    struct Case {
        const char8* message;
        int32 contentAnswer;
        int32 answer;
        int32 state;
    } cases[] = {
        {WindowMessage::kBeforeOpen, 0, 1, MTimeEditController::kOpen},
        {WindowMessage::kCloseRequest, 0, 1, MTimeEditController::kOpen},
        {WindowMessage::kCloseRequest, -1, -1, MTimeEditController::kOpen},
        {"Something", 7, 7, MTimeEditController::kOpen},
        {WindowMessage::kBeforeClose, -1, 1, MTimeEditController::kClosing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.message) + " " + std::to_string(c.contentAnswer));
        // Emptying the record for each row lets the size check below prove that the content hears
        // a message exactly once.
        content->heard.clear();
        content->answer = c.contentAnswer;
        EXPECT_EQ(send(c.message), c.answer);
        EXPECT_EQ(editor->getState(), c.state);
        ASSERT_EQ(content->heard.size(), 1u);
        EXPECT_EQ(content->heard[0], c.message);
    }
    // The content is detached before the test drops its own reference, and the editor must then
    // answer the request alone.
    editor->setContentController(nullptr);
    EXPECT_EQ(send(WindowMessage::kCloseRequest), 1) << "without content nothing vetoes";
    content->release();
}

TEST_F(TimeEditor, itKeepsItsRootOptionsTimeScaleAndContent) {
    EXPECT_EQ(editor->getRoot(), root);
    EXPECT_FALSE(editor->hasOption(MTimeEditController::kEmbeddedEditor));
    editor->setOption(0x4, true);
    EXPECT_EQ(editor->getOptions(), 0x4);
    editor->setOption(0x4, false);
    EXPECT_EQ(editor->getOptions(), 0);

    auto* content = new RecordingContent;
    editor->setContentController(content);
    EXPECT_EQ(editor->getContentController(), content);
    EXPECT_EQ(editor->getObject("content"), content->getController());
    // The test gives up its reference here, so the one that remains is the editor's. The pointer
    // stays usable further down only because the editor lives until TearDown.
    content->release();
    EXPECT_EQ(editor->getContentController()->getRefCount(), 1) << "the editor holds its content";

    String title(u"Marrick Live");
    editor->appendTitle(title);
    EXPECT_EQ(std::u16string(title.text16()), u"Marrick Live - Festival");

    // An editor without a context is allowed: it has no root and leaves the title as it was.
    auto* empty = new MTimeEditController(nullptr);
    String plain(u"Marrick Live");
    empty->appendTitle(plain);
    EXPECT_EQ(std::u16string(plain.text16()), u"Marrick Live") << "no project, no title part";
    EXPECT_EQ(empty->getRoot(), nullptr);
    empty->release();

    EXPECT_EQ(MTimeEditController::fromUnknown(editor->getController()), editor);
    EXPECT_EQ(MTimeEditController::fromUnknown(content->getController()), nullptr);
}

// Time 0 lies at the offset; the zoom keeps to its range.
TEST(TimeScale, secondsAndPixelsConvertAroundTheOffset) {
    PTimeScale scale;
    EXPECT_EQ(scale.getOffset(), 6);
    scale.setOffset(10);
    scale.setPixelsPerSecond(20.0);
    // A pixel is the offset plus seconds times 20, so 2.5 s gives 10 + 50 = 60. At 0.04 s the sum
    // is 10.8 and the fraction is dropped, not rounded up. A result too large for 32 bits stops at
    // the largest int32.
    struct Case {
        double seconds;
        int32 pixel;
    } cases[] = {{0.0, 10}, {1.0, 30}, {2.5, 60}, {-0.5, 0}, {0.04, 10}, {1e300, 2147483647}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(scale.secondsToPixel(c.seconds), c.pixel);
    }
    // The way back takes the offset off first: (50 - 10) / 20 = 2 s.
    EXPECT_DOUBLE_EQ(scale.pixelToSeconds(50), 2.0);
    scale.setPixelsPerSecond(0.0);
    EXPECT_DOUBLE_EQ(scale.getPixelsPerSecond(), PTimeScale::kMinPixelsPerSecond);
    // NaN fails every ordered comparison, so a range check that only asks whether the value is
    // below the minimum would let it through.
    scale.setPixelsPerSecond(std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(scale.getPixelsPerSecond(), PTimeScale::kMinPixelsPerSecond);
}

// What the main window makes when a project becomes active: the editor with option 0x4 and the
// skin's offset, and its arrange controller, no longer a listener of the project manager.
TEST_F(TimeEditor, theProjectEditorOfTheHooksIsTheLiveMainWindowsOne) {
    IEditorHooks* hooks = EditorHooks::get();
    ASSERT_NE(hooks, nullptr);
    EXPECT_EQ(hooks->createProjectEditor(nullptr, 6), nullptr);
    // The caller owns the returned editor. The single release near the end must also free what the
    // editor holds.
    FController* made = hooks->createProjectEditor(root, 9);
    ASSERT_NE(made, nullptr);
    MTimeEditController* project = MTimeEditController::fromUnknown(made->getController());
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->getRoot(), root);
    EXPECT_TRUE(project->hasOption(0x4));
    EXPECT_EQ(project->getTimeScale().getOffset(), 9);
    EXPECT_EQ(hooks->getEditorRoot(made), root);

    FController* content = project->getContentController();
    ASSERT_NE(content, nullptr);
    // The type is checked by name before the static cast, which checks nothing itself; the
    // assertion ends the test on a mismatch.
    ASSERT_TRUE(content->isTypeOf("PArrangeController", true));
    auto* arrange = static_cast<PArrangeController*>(content);
    EXPECT_EQ(arrange->getRoot(), root);
    EXPECT_FALSE(arrange->isListening());
    EXPECT_EQ(PArrangeController::findForRoot(root), arrange);
    EXPECT_EQ(PArrangeController::findInController(made->getController()), arrange);

    String title(u"Marrick Live");
    hooks->appendTitle(made, title);
    EXPECT_EQ(std::u16string(title.text16()), u"Marrick Live - Festival");

    // The new view belongs to the caller and is released while the editor it was made for still
    // exists.
    UView* view = hooks->createTrackView(made, URect(FRect(0, 0, 600, 300)));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isTypeOf("PTrackView", true));
    view->release();
    UView* built = project->createView("TrackView", nullptr);
    ASSERT_NE(built, nullptr);
    built->release();
    EXPECT_EQ(project->createView("Other", nullptr), nullptr);

    // The test took no reference of its own to the arrange controller, so this release ends it
    // too. From here on project, content and arrange must not be used; the lookup by root is safe
    // because it needs only the root.
    made->release();
    EXPECT_EQ(PArrangeController::findForRoot(root), nullptr)
        << "the arrange controller went with the editor";
    // A controller that is not a time editor yields a null root, even though it is a valid
    // controller.
    auto* other = new RecordingContent;
    EXPECT_EQ(hooks->getEditorRoot(other), nullptr);
    other->release();
}

} // namespace
