// The rack window: up to 16 slots stacked in the window, from 17 on in a column that scrolls by
// one slot's height, the window resizable between one slot and all slots; the template by the
// rack's kind.
#include "sequencer/editors/mixer/aslotfolderwindow.h"
#include "sequencer/editors/mixer/aslotviews.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/views/urowcolumn.h"
#include "sequencer/win/urect.h"
#include "tests/mixer/slots/slottesting.h"
#include "tests/support/ui/scopeddefaultscheme.h"

namespace {

using SlotFolderWindowTest = SlotTest;

// A window is built for racks on both sides of the scrolling limit, and its slot views are walked
// in order to check that each shows the slot of its position, one row below the last. Up to 16
// slots the views are children of the window itself; from kScrollFrom on they sit in the slot
// column.
TEST_F(SlotFolderWindowTest, sixteenSlotsAreStackedAndSeventeenScrollBySlots) {
    const int32 row = ASlotFolderWindow::kPlainSlotHeight;
    for (const int32 count : {1, 16, 17, 24}) {
        SCOPED_TRACE(count);
        ASlotFolder* rack = makeInserts(count);
        auto* window = new ASlotFolderWindow(rack, u"Rack");
        const bool scrolls = count >= ASlotFolderWindow::kScrollFrom;
        EXPECT_EQ(window->getSlotColumn() != nullptr, scrolls);
        UView* parent = scrolls ? static_cast<UView*>(window->getSlotColumn()) : window;
        int32 views = 0;
        int32 expectedTop = 0;
        for (UView* view = parent->getFirstSubView(); view; view = parent->getNextSubView(view)) {
            // Other child views may lie between the slots; they count neither as a slot nor
            // towards the expected top.
            if (!view->isTypeOf("ASlotView")) continue;
            EXPECT_EQ(static_cast<ASlotView*>(view)->getSlot(), rack->getSlot(views));
            EXPECT_EQ(view->getFrameRect().rect.top, expectedTop) << "slot " << views + 1;
            expectedTop += row;
            ++views;
        }
        EXPECT_EQ(views, count);
        if (scrolls) {
            EXPECT_EQ(window->getRowHeight(), row);
            // The limits' rectangle holds a range, not a place: top is the least height and bottom
            // the greatest, so 24 slots allow from row to 24 * row.
            EXPECT_EQ(window->getSizeLimits().rect.top, row) << "the window shrinks to one slot";
            EXPECT_EQ(window->getSizeLimits().rect.bottom, row * count) << "and grows to all slots";
        } else {
            EXPECT_EQ(window->getFrameRect().rect.getHeight(), row * count);
        }
        window->release();
        rack->release();
    }
}

// The window is painted in the skin's "deviceWindowBack" colour.
TEST_F(SlotFolderWindowTest, theWindowTakesTheSkinsDeviceWindowBackground) {
    ScopedDefaultScheme scheme;
    const UColor skinColour(0x20, 0x40, 0x60, 0xff);
    // The colour is set before the window is made, and in a scoped scheme, so it doesn't outlast
    // the test.
    scheme.get().setNamedColor(ASlotFolderWindow::kBackgroundColor, skinColour);
    ASlotFolder* rack = makeInserts(2);
    auto* window = new ASlotFolderWindow(rack, u"Rack");
    const UBrush* brush = window->getBackgroundBrush(nullptr);
    ASSERT_NE(brush, nullptr);
    EXPECT_TRUE(brush->getColor() == skinColour);
    window->release();
    rack->release();
}

TEST(SlotFolderWindowTemplates, theRacksKindNamesTheSlotTemplate) {
    const struct {
        int32 kind;
        const char* name;
    } cases[] = {
        {1, "PLUXSendSlot"}, {8, "PLUXInstrumentSlot"}, {32, "PLUXInstrument2Slot"}, {2, "PLUXInsertSlot"}};
    // The template depends on the kind number alone, so no rack or window is needed.
    for (const auto& c : cases) EXPECT_STREQ(ASlotFolderWindow::templateFor(c.kind), c.name) << c.kind;
}

} // namespace
