// The generic editor as it is built, before any window: the rows of the unit tree's values, its
// first height and limits, and a plug-in without an editor of its own getting the generic editor
// with its switch disabled. Needs no display.
#include "tests/support/plugins/treedevice.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/plugins/editor/plugtopbaseview.h"
#include "sequencer/plugins/editor/pluxeditorwindows.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/plugview/uplugview.h"
#include "sequencer/win/urect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// A view without the attribute reads as 0, the same as a stored 0. The checks below expect 1, so a
// missing attribute fails them.
int32 viewAttribute(const UView* view, const char8* name) {
    FStringIDAttribute* cell = findAttributeValue(view->getAttributeList(), name);
    return cell ? static_cast<int32>(cell->getInt()) : 0;
}

// The rows differ only in their first field, which runs from 0 to count - 1. A count of 0 gives an
// empty list.
std::vector<treedevice::ParamRow> continuousRows(int32 count) {
    std::vector<treedevice::ParamRow> rows;
    for (int32 i = 0; i < count; ++i) rows.push_back({i, 0, 1, 0});
    return rows;
}

TEST(PluxGenericEditor, itOpensAtMost400HighAndGrowsToItsFullHeight) {
    UpdateHandler::instance(true);
    struct Case {
        int32 parameters;
        int32 firstHeight;
        int32 fullHeight;
    };
    // The two cases sit on either side of the cap. With 50 rows the first height stops at the cap
    // while the upper limit is still all 50 rows; with 3 rows both are the height of 3 rows.
    const Case cases[] = {
        {50, PluxEditorWindows::kGenericMaxFirstHeight, 50 * PluxEditorWindows::kGenericRowHeight},
        {3, 3 * PluxEditorWindows::kGenericRowHeight, 3 * PluxEditorWindows::kGenericRowHeight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameters);
        treedevice::TreeDevice tree({}, continuousRows(c.parameters));
        ASSERT_EQ(tree.device->buildParameterTree(), c.parameters);
        UBaseView* editor = PluxEditorWindows::instance().createGenericEditorView(tree.device);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->getFrameRect().rect.getHeight(), c.firstHeight);
        const FRect& limits = editor->getSizeLimits().rect;
        // The lower limit gives way to the full height when the list is shorter than the usual
        // minimum; otherwise the minimum would exceed the maximum in limits.bottom.
        EXPECT_EQ(limits.top, std::min(PluxEditorWindows::kGenericMinHeight, c.fullHeight));
        EXPECT_EQ(limits.bottom, c.fullHeight);
        EXPECT_EQ(limits.left, limits.right) << "the width is fixed";
        EXPECT_EQ(limits.left, editor->getFrameRect().rect.getWidth());
        EXPECT_EQ(viewAttribute(editor, UPlugView::kCanResize), 1);
        EXPECT_EQ(viewAttribute(editor, PluxEditorWindows::kGenericAttribute), 1);
        editor->release();
    }
    // The handler is one shared instance, so changes still deferred are delivered here, after the
    // loop's devices and editors have gone, and not left for the next test.
    UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
}

TEST(PluxGenericEditor, aPluginWithoutItsOwnEditorGetsTheGenericOneAndItsSwitchIsDisabled) {
    UpdateHandler::instance(true);
    treedevice::TreeDevice tree({}, continuousRows(2));
    ASSERT_EQ(tree.device->buildParameterTree(), 2);
    // The switch has to start enabled, so that finding it disabled further down shows that
    // createEditorView did it.
    ASSERT_TRUE(tree.device->getGenericEditorValue()->plugIsEnabled());
    PlugTopBaseView* view =
        PluxEditorWindows::instance().createEditorView(tree.device, PluxCtrlEffect::kEditorWindow);
    ASSERT_NE(view, nullptr);
    UView* editor = view->getEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(viewAttribute(editor, PluxEditorWindows::kGenericAttribute), 1);
    EXPECT_FALSE(tree.device->getGenericEditorValue()->plugIsEnabled());
    // The sizable bit is masked out, so the comparison holds whether or not the view adds it to
    // the generic style.
    EXPECT_EQ(view->getWindowStyle() & ~uint32(UWindow::kSizable), PluxEditorWindows::kGenericEditorStyle);
    // Making the view leaves the device's edit value at 1, although nothing here sets that value.
    EXPECT_EQ(tree.device->getEditValue()->getValue(), 1);
    view->release();

    // The plug-in's own editor only: nothing.
    EXPECT_EQ(PluxEditorWindows::instance().createEditorView(tree.device, PluxCtrlEffect::kEditorOwnOnly),
              nullptr);
    UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
}

} // namespace
