// The small native wrappers: stock cursors by kind, the control type tests and interface ids,
// the drop target that refuses what is not text and the clipboard that offers nothing yet.
#include "sequencer/base/objects/fuid.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/window/dragdrop/memorydatasource.h"
#include "sequencer/win/plat/desktop.h"
#include "sequencer/win/plat/dragdrop.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/window/mscontrol.h"
#include "sequencer/win/window/oledroptarget.h"
#include "sequencer/win/window/platformcursor.h"
#include "sequencer/win/window/qeltclipboard.h"

#include <gtest/gtest.h>

namespace {

TEST(PlatformCursor, kindsMapToStockCursors) {
    struct Case {
        int32 kind;
        uint32 stock;
    };
    // The table runs past both ends of the known kinds: -1, 14 and 1000 must all answer the arrow,
    // so the lookup has to check its range before it uses the kind as an index. Kinds 12 and 13
    // share the hand.
    const Case cases[] = {
        {0, plat::IDC_ARROW},    {1, plat::IDC_CROSS},   {2, plat::IDC_NO},     {3, plat::IDC_HELP},
        {4, plat::IDC_IBEAM},    {5, plat::IDC_SIZEWE},  {6, plat::IDC_SIZENS}, {7, plat::IDC_SIZENWSE},
        {8, plat::IDC_SIZENESW}, {9, plat::IDC_SIZEALL}, {10, plat::IDC_WAIT},  {11, plat::IDC_ARROW},
        {12, plat::IDC_HAND},    {13, plat::IDC_HAND},   {14, plat::IDC_ARROW}, {-1, plat::IDC_ARROW},
        {1000, plat::IDC_ARROW},
    };
    for (const Case& c : cases) EXPECT_EQ(PlatformCursor::stockIdOf(c.kind), c.stock) << c.kind;
}

TEST(PlatformCursor, headlessHasNoStockCursor) {
    // The rest holds when no display can be opened, so the test stops here if one does. The close
    // at the end pairs with this call even though it failed.
    ASSERT_FALSE(plat::open(nullptr));
    EXPECT_EQ(PlatformCursor::createStock(0), nullptr);
    plat::close();
}

class TestControl : public MsControl {
public:
    void onCommand() override { ++clicks; }
    int32 clicks = 0;
};

// The parameter type matters: a derived pointer is converted to its FObject base before the
// address becomes a number, and that address may differ from the one of the derived object. Code
// that turns the number back into an FObject pointer relies on this.
int64 userDataOf(FObject* object) {
    return static_cast<int64>(reinterpret_cast<intptr_t>(object));
}

TEST(NativeControls, typeTestsTellControlsFromTextFieldsAndOthers) {
    auto* control = new TestControl;
    auto* edit = new MsTextEdit;
    auto* other = new CmObject;
    struct Case {
        int64 userData;
        bool control;
        bool edit;
    };
    // Both tests run on each row, so a control must be refused as a text field and the reverse.
    // The 0 row stands for a view without user data and must answer null without being followed.
    const Case cases[] = {
        {userDataOf(control), true, false},
        {userDataOf(edit), false, true},
        {userDataOf(other), false, false},
        {0, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MsControl::fromUserData(c.userData) != nullptr, c.control);
        EXPECT_EQ(MsTextEdit::fromUserData(c.userData) != nullptr, c.edit);
    }
    // The static type is FObject here, so the answer has to come from the run-time type of the
    // object.
    EXPECT_EQ(MsControl::cast(static_cast<FObject*>(control)), control);
    EXPECT_EQ(MsControl::cast(static_cast<FObject*>(edit)), nullptr);
    EXPECT_TRUE(control->isTypeOf("CmObject"));
    EXPECT_FALSE(edit->isTypeOf("MsControl"));
    control->release();
    edit->release();
    other->release();
}

// Components reach the platform controls by these ids; they never change.
TEST(NativeControls, theInterfacesKeepTheirPublishedIds) {
    struct Case {
        TUID id;
        const char8* text;
    };
    const Case cases[] = {{IPlatformControl::iid, "630AA2367DDB40BCACF6ABD71A4CCE98"},
                          {IPlatformTextEdit::iid, "1B1205F7071F4FC68A17A52C1CF747A4"}};
    for (const Case& c : cases) {
        // 32 hex digits and the terminating zero; the text form has no braces or dashes.
        char8 text[33] = {};
        FUID(c.id).toString(text);
        EXPECT_STREQ(text, c.text);
    }
}

TEST(OleDropTarget, refusedRegistrationLeavesNoTarget) {
    ASSERT_FALSE(plat::open(nullptr));
    EXPECT_EQ(OleDropTarget::registerFor(42, nullptr), nullptr);
    plat::close();
}

TEST(QeltClipboard, takesOverTheSourceReferenceAndReadsAnEmptyReaderHeadless) {
    QeltClipboard* clipboard = QeltClipboard::instance();
    ASSERT_EQ(clipboard, QeltClipboard::instance());
    IMutableDataSource* source = MemoryDataSource::create();
    source->setText(String("x"));
    // The count goes 1 at create, 2 here, and back to 1 if setData gives up the reference it was
    // handed. The release below then reaches 0.
    source->addRef(); // ours, to watch the count
    clipboard->setData(source);
    // Headless nothing is offered: the clipboard kept no reference.
    EXPECT_EQ(source->release(), 0u);
    // The reader is borrowed: the clipboard keeps it, so the test does not release it.
    IDataSource* read = clipboard->getData();
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(read->hasText());
    EXPECT_FALSE(read->hasObjects());
    EXPECT_EQ(clipboard->getData(), read); // the empty reader is kept
    // The instance is shared by the whole process, so it must also take null, and it is left
    // without a source from this test.
    clipboard->setData(nullptr);
}

} // namespace
