// The string list: its rows and the selection value that mirrors the selected row, the frame cut
// to whole rows and the title column, drawing ("~-~" rows, the highlight row), in-place edits by
// the list flags, the translated and the id-carrying sorted rows, and the context menu entry.
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/controls/lists/ucolumnview.h"
#include "sequencer/ui/controls/lists/umatrixclient.h"
#include "sequencer/ui/controls/lists/ustringlist.h"
#include "sequencer/ui/values/columns/ucolumn.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/views/ucontextmenu.h"
#include "sequencer/ui/views/utextedit.h"
#include "sequencer/ui/window/controller/ucontroller.h"

#include "tests/support/text.h"
#include "tests/support/ui/fakeeventhandler.h"
#include "tests/support/ui/menutitles.h"
#include "tests/support/ui/recordingdrawdevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> stringListRows(const UStringList& list) {
    std::vector<std::string> rows;
    for (int32 i = 0; i < list.getRowCount(); ++i) rows.push_back(utf8(list.getString(i)));
    return rows;
}

// A controller that notes the selection values it hears of.
class SelectionListener : public CmObject {
public:
    void notify(CmObject* sender, int32) override {
        if (auto* value = dynamic_cast<UIntValue*>(sender)) heard.push_back(value->getValue());
    }
    std::vector<int32> heard;
};

// Records the lines and the texts a definition draws.
class LineRecorder : public RecordingDrawDevice {
public:
    void moveTo(const UPoint& p) override { from = p; }
    void lineTo(const UPoint& p) override { lines.push_back({from.x, from.y, p.x, p.y}); }
    UPoint from;
    std::vector<std::vector<int32>> lines;
};

// A fake translator: "key:x" reads as the text after the colon.
const char16* translateAfterColon(const char16* key) {
    static std::u16string text;
    text = key;
    const size_t colon = text.find(u':');
    if (colon != std::u16string::npos) text = text.substr(colon + 1);
    return text.c_str();
}

class ScopedTranslation {
public:
    ScopedTranslation() : saved(FTranslatedString::getTranslateHook()) {
        FTranslatedString::setTranslateHook(&translateAfterColon);
    }
    ~ScopedTranslation() { FTranslatedString::setTranslateHook(saved); }

private:
    FTranslatedString::TranslateHook saved;
};

} // namespace

// Rows come and go by index; out-of-range indexes change nothing, and the selection value's range
// follows the count.
TEST(UStringList, rowsFollowEachOperationAndTheSelectionRangeFollowsTheCount) {
    struct Step {
        const char* what;
        void (*apply)(UStringList&);
        std::vector<std::string> rows;
        int32 selection;
    };
    const Step steps[] = {
        {"added",
         [](UStringList& l) {
             for (auto t : {u"b", u"d"}) l.addString(t);
         },
         {"b", "d"},
         -1},
        {"inserted first", [](UStringList& l) { l.insertString(0, u"a"); }, {"a", "b", "d"}, -1},
        {"inserted at the count", [](UStringList& l) { l.insertString(3, u"e"); }, {"a", "b", "d", "e"}, -1},
        {"inserted out of range", [](UStringList& l) { l.insertString(9, u"x"); }, {"a", "b", "d", "e"}, -1},
        {"sorted in", [](UStringList& l) { l.addStringSorted(u"c"); }, {"a", "b", "c", "d", "e"}, -1},
        {"sorted case-sensitively",
         [](UStringList& l) { l.addStringSorted(u"B"); },
         {"B", "a", "b", "c", "d", "e"},
         -1},
        {"selected", [](UStringList& l) { l.setSelection(3); }, {"B", "a", "b", "c", "d", "e"}, 3},
        {"replaced", [](UStringList& l) { l.setString(0, u"Z"); }, {"Z", "a", "b", "c", "d", "e"}, 3},
        {"replaced out of range",
         [](UStringList& l) { l.setString(6, u"?"); },
         {"Z", "a", "b", "c", "d", "e"},
         3},
        {"another removed", [](UStringList& l) { l.removeString(5); }, {"Z", "a", "b", "c", "d"}, 3},
        {"removed out of range",
         [](UStringList& l) { EXPECT_TRUE(l.removeString(7)); },
         {"Z", "a", "b", "c", "d"},
         3},
        {"the selected removed", [](UStringList& l) { l.removeString(3); }, {"Z", "a", "b", "d"}, -1},
        {"selected again", [](UStringList& l) { l.setSelection(1); }, {"Z", "a", "b", "d"}, 1},
        {"all removed", [](UStringList& l) { EXPECT_TRUE(l.removeAll()); }, {}, -1},
    };
    UController ui;
    auto* list = new UStringList(URect(FRect(0, 0, 200, 160)), UMatrixView::kMatrixSelect);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.apply(*list);
        EXPECT_EQ(stringListRows(*list), step.rows);
        EXPECT_EQ(list->getSelection(), step.selection);
        EXPECT_EQ(list->getSelectionValue()->getMax(), int32(step.rows.size()) - 1);
        EXPECT_EQ(list->getSelectionValue()->getMin(), -1);
        for (int32 r = 0; r < list->getRowCount(); ++r)
            EXPECT_EQ(list->isRowSelected(r), r == step.selection) << "row " << r;
    }
    EXPECT_TRUE(list->getString(0).isEmpty()) << "out of range: the empty text";
    EXPECT_TRUE(list->getString(-1).isEmpty());
    list->release();
}

// The selection value's controller hears every change of the selected row: a row chosen in the
// view, the selection cleared by removing its row or all rows.
TEST(UStringList, theSelectionTargetHearsEachSelectedRow) {
    UController ui;
    auto* listener = new SelectionListener;
    auto* list = new UStringList(URect(FRect(0, 0, 200, 160)), UMatrixView::kMatrixSelect);
    list->setSelectionTarget(listener, 7);
    EXPECT_EQ(list->getSelectionValue()->getTag(), 7);
    for (auto t : {u"a", u"b", u"c"}) list->addString(t);
    list->selectRow(2, true);
    list->removeString(2);
    list->setSelection(0);
    list->removeAll();
    EXPECT_EQ(listener->heard, (std::vector<int32>{2, -1, 0, -1}));
    list->release();
    listener->release();
}

// The frame keeps whole rows of the scheme's row height; a title brings a header with one column
// of 100 pixels, and without one there is no header.
TEST(UStringList, theFrameShowsWholeRowsAndATitleMakesOneHundredPixelColumn) {
    struct Case {
        FRect frame;
        const char16* title;
        int32 height;
    };
    const Case cases[] = {
        {FRect(0, 0, 200, 100), nullptr, 96},
        {FRect(10, 10, 210, 74), nullptr, 64},
        {FRect(0, 0, 200, 15), nullptr, 0},
        {FRect(0, 0, 200, 100), u"Name", -1},
    };
    UController ui;
    for (const Case& c : cases) {
        auto* list = new UStringList(URect(c.frame), 0, 0, c.title);
        const int32 rowHeight = list->getRowHeight();
        EXPECT_EQ(list->getClientHeight() % rowHeight, 0);
        if (c.height >= 0 && rowHeight == 16) {
            EXPECT_EQ(list->getFrameRect().rect.getHeight(), c.height);
        }
        EXPECT_EQ(list->getFrameRect().rect.left, c.frame.left);
        EXPECT_EQ(list->getFrameRect().rect.top, c.frame.top);
        EXPECT_EQ(list->getHeaderView() != nullptr, c.title != nullptr);
        EXPECT_EQ((list->getMatrixStyle() & UMatrixView::kMatrixTitle) != 0, c.title != nullptr);
        if (c.title) {
            ASSERT_EQ(list->getColumns()->getColumnCount(), 1);
            EXPECT_EQ(list->getColumns()->getColumn(0)->getWidth(), UStringList::kTitleColumnWidth);
            ASSERT_TRUE(list->getHeaderView()->isTypeOf("UColumnView"));
            EXPECT_EQ(static_cast<UColumnView*>(list->getHeaderView())->getColumnList(), list->getColumns())
                << "the header shows the title's column";
        }
        list->release();
    }
    auto* plain = new UStringList(URect(FRect(0, 0, 200, 100)),
                                  UMatrixView::kMatrixDefinitionSelection | UMatrixView::kMatrixCellDrop);
    EXPECT_EQ(plain->getMatrixStyle() &
                  (UMatrixView::kMatrixDefinitionSelection | UMatrixView::kMatrixCellDrop),
              0u)
        << "the list keeps its own selection and takes no drops";
    plain->release();
}

// A separator row is a line through the middle of its cell, whether the list translates or not;
// other rows are text three pixels in, bold for the highlight row.
TEST(UStringList, drawsSeparatorRowsAsALineAndOtherRowsAsText) {
    UController ui;
    for (int32 flags : {0, int32(UStringList::kTranslate)}) {
        auto* list = new UStringList(URect(FRect(0, 0, 200, 160)), 0, flags);
        for (auto t : {u"one", u"~-~", u"two"}) list->addString(t);
        list->setHighlightRow(2);
        auto* def = static_cast<UStringListDef*>(list->getDefinition());
        LineRecorder port;
        const URect cell(FRect(0, 16, 100, 32));
        EXPECT_TRUE(def->drawCell(port, cell, 0, 1));
        EXPECT_EQ(port.lines, (std::vector<std::vector<int32>>{{0, 24, 100, 24}})) << flags;
        EXPECT_TRUE(port.strings.empty());
        EXPECT_TRUE(def->drawCell(port, URect(FRect(0, 0, 100, 16)), 0, 0));
        ASSERT_EQ(port.strings.size(), 1u);
        EXPECT_EQ(port.strings[0], u"one");
        EXPECT_EQ(port.stringBoxes[0].left, 3);
        EXPECT_FALSE(port.getFont().getStyle() & UFont::kBold);
        EXPECT_TRUE(def->drawCell(port, URect(FRect(0, 32, 100, 48)), 0, 2));
        EXPECT_TRUE(port.getFont().getStyle() & UFont::kBold) << "the highlight row";
        list->release();
    }
}

// Flag 0x1 edits a row on a double click only, 0x2 alone on a single click, neither never; the
// edited text replaces the selected row and the selection's target hears of it.
TEST(UStringList, editsARowInPlaceAsItsFlagsSay) {
    struct Case {
        int32 flags;
        bool doubleClick;
        bool edits;
    };
    const Case cases[] = {
        {0, false, false},
        {0, true, false},
        {UStringList::kEditOnDoubleClick, false, false},
        {UStringList::kEditOnDoubleClick, true, true},
        {UStringList::kEditOnClick, false, true},
        {UStringList::kEditOnClick, true, true},
        {UStringList::kEditOnDoubleClick | UStringList::kEditOnClick, false, false},
        {UStringList::kEditOnDoubleClick | UStringList::kEditOnClick, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.flags) + (c.doubleClick ? " double" : " single"));
        FakeEventHandler events;
        UController ui;
        events.doubleClick = c.doubleClick;
        auto* listener = new SelectionListener;
        auto* list = new UStringList(URect(FRect(0, 0, 200, 160)),
                                     UMatrixView::kMatrixSelect | UMatrixView::kMatrixClickSelect, c.flags);
        for (auto t : {u"first", u"second"}) list->addString(t);
        list->setSelectionTarget(listener, 1);
        URect cell;
        ASSERT_TRUE(list->getCellRect(0, 1, cell));
        ui.setMouseEvent(UPoint(0, 0), 1);
        list->getGrid()->onMouseDown(UPoint(10, (cell.rect.top + cell.rect.bottom) / 2));
        EXPECT_EQ(list->getSelection(), 1);
        auto* edit = dynamic_cast<UTextEdit*>(list->getEditControl());
        EXPECT_EQ(edit != nullptr, c.edits);
        if (edit) {
            String shown;
            edit->getValue()->toString(shown);
            EXPECT_EQ(utf8(shown), "second");
            listener->heard.clear();
            edit->getValue()->getPlug()->setText(u"renamed");
            EXPECT_EQ(stringListRows(*list), (std::vector<std::string>{"first", "renamed"}));
            EXPECT_EQ(listener->heard, (std::vector<int32>{1}));
        }
        list->release();
        listener->release();
    }
}

// With translation the rows sort by their translated texts and keep their keys.
TEST(UStringList, sortsTranslatedRowsByTheirTranslationsAndKeepsTheKeys) {
    ScopedTranslation translation;
    UController ui;
    for (int32 flags : {0, int32(UStringList::kTranslate)}) {
        auto* list = new UStringList(URect(FRect(0, 0, 200, 160)), 0, flags);
        for (auto t : {u"1:cherry", u"2:apple", u"3:banana"}) list->addStringSorted(t);
        const std::vector<std::string> expected =
            flags ? std::vector<std::string>{"2:apple", "3:banana", "1:cherry"}
                  : std::vector<std::string>{"1:cherry", "2:apple", "3:banana"};
        EXPECT_EQ(stringListRows(*list), expected) << flags;
        RecordingDrawDevice port;
        static_cast<UStringListDef*>(list->getDefinition())
            ->drawCell(port, URect(FRect(0, 0, 100, 16)), 0, 0);
        ASSERT_EQ(port.strings.size(), 1u);
        EXPECT_EQ(port.strings[0], flags ? u"apple" : u"1:cherry") << "drawn translated";
        list->release();
    }
}

// The variant with ids: shown rows sorted, each pointing at its value in insertion order.
TEST(UStringListWithTranslation, keepsRowsSortedAndEachRowsValueByItsId) {
    ScopedTranslation translation;
    UController ui;
    auto* list = new UStringListWithTranslation(URect(FRect(0, 0, 200, 160)), 0);
    list->addString(u"k:zeta", true, nullptr);
    list->addString(u"Beta", false, u"second value");
    list->addString(u"k:alpha", true, u"ignored");
    struct Row {
        const char16* shown;
        const char16* value;
    };
    const Row rows[] = {{u"Beta", u"second value"}, {u"alpha", u"k:alpha"}, {u"zeta", u"k:zeta"}};
    ASSERT_EQ(list->getRowCount(), 3);
    for (int32 i = 0; i < 3; ++i) {
        ASSERT_NE(list->getString(i, true), nullptr);
        EXPECT_EQ(utf8(*list->getString(i, true)), utf8(rows[i].shown)) << i;
        EXPECT_EQ(utf8(*list->getString(i, false)), utf8(rows[i].value)) << i;
    }
    EXPECT_EQ(list->getString(3, true), nullptr);
    EXPECT_EQ(list->getString(-1, false), nullptr);
    EXPECT_EQ(list->getSelectionValue()->getMax(), 2);
    EXPECT_TRUE(list->removeAll());
    EXPECT_EQ(list->getRowCount(), 0);
    list->addString(u"again", false, u"v");
    EXPECT_EQ(utf8(*list->getString(0, false)), "v") << "the values went with the rows";
    list->release();

    CmStringWithId text(u"row", 4);
    auto* copy = static_cast<CmStringWithId*>(text.clone());
    EXPECT_EQ(copy->getId(), 4);
    EXPECT_EQ(utf8(copy->getString()), "row");
    EXPECT_TRUE(copy->isTypeOf("CmString", true));
    copy->release();
}

// Flag 0x8 adds "Copy To Clipboard" (tag 1234, the list its target) and passes the request on;
// without it the list adds nothing and ignores the entry's message.
TEST(UStringList, offersCopyToClipboardOnlyWithItsFlag) {
    UController ui;
    for (int32 flags : {0, int32(UStringList::kCopyToClipboard)}) {
        SCOPED_TRACE(flags);
        auto* list = new UStringList(URect(FRect(0, 0, 200, 160)), 0, flags);
        for (auto t : {u"a", u"b"}) list->addString(t);
        auto* menu = new UMenu;
        auto* ask = new FMessage(kContextMenuMessage);
        ask->setObject(kContextMenuKey, menu, 0);
        EXPECT_EQ(list->handleMessage(ask), flags ? 2 : 0);
        EXPECT_EQ(menuTitles(*menu),
                  flags ? std::vector<std::string>{"Copy To Clipboard"} : std::vector<std::string>{});
        if (flags) {
            EXPECT_EQ(menu->getItem(0)->getTag(), UStringList::kCopyToClipboardTag);
        }
        ask->release();
        menu->release();
        auto* pick = new FMessage(UMenuItem::kSelectMessage);
        pick->setInt(UMenuItem::kTagAttribute, UStringList::kCopyToClipboardTag);
        EXPECT_EQ(list->handleMessage(pick), flags ? 1 : 0);
        pick->release();
        list->release();
    }
}

// Through the context menu routing: the list's entry, then the parents' after a separator.
TEST(UStringList, itsEntryComesFirstInTheContextMenuOfItsRows) {
    UController ui;
    auto* list = new UStringList(URect(FRect(0, 0, 200, 160)), 0, UStringList::kCopyToClipboard);
    list->addString(u"a");
    UMenu* menu = buildContextMenu(list->getGrid(), nullptr, nullptr);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menuTitles(*menu), (std::vector<std::string>{"Copy To Clipboard"}));
    menu->release();
    list->release();
}

TEST(ContextMenu, requestsAreRecordedAndNothingIsShownYet) {
    clearContextMenuRequests();
    UStringList view(URect(FRect(0, 0, 10, 10)), 0);
    EXPECT_FALSE(showContextMenu(&view, true));
    EXPECT_FALSE(showContextMenu(&view, false));
    EXPECT_FALSE(showContextMenu(nullptr, true));
    ASSERT_EQ(getContextMenuRequests().size(), 2u);
    EXPECT_EQ(getContextMenuRequests()[0].view, &view);
    EXPECT_TRUE(getContextMenuRequests()[0].atMouse);
    EXPECT_FALSE(getContextMenuRequests()[1].atMouse);
    clearContextMenuRequests();
}

// A click selects the row it lands on; a click below the last row keeps the selection.
TEST(UStringList, aClickSelectsTheRowUnderIt) {
    UController ui;
    auto* list = new UStringList(URect(FRect(0, 0, 200, 200)),
                                 UMatrixView::kMatrixSelect | UMatrixView::kMatrixClickSelect);
    for (auto t : {u"a", u"b", u"c"}) list->addString(t);
    const int32 h = list->getRowHeight();
    struct Case {
        int32 y;
        int32 row;
    };
    const Case cases[] = {{1, 0}, {h - 1, 0}, {h, 1}, {2 * h + 1, 2}, {3 * h + 1, -1}};
    for (const Case& c : cases) {
        list->setSelection(1);
        list->getGrid()->onMouseDown(UPoint(5, c.y));
        EXPECT_EQ(list->getSelection(), c.row < 0 ? 1 : c.row) << c.y;
    }
    list->release();
}

TEST(UStringList, keepsItsFieldColourAndFontSize) {
    UController ui;
    UStringList list(URect(FRect(0, 0, 100, 100)), 0);
    EXPECT_EQ(list.getBackgroundColor(), 0u) << "the grid's own colour until one is set";
    list.setBackgroundColor(0xFF102030u);
    list.setFontSize(17);
    EXPECT_EQ(list.getBackgroundColor(), 0xFF102030u);
    EXPECT_EQ(list.getDefinition()->getCellColor(UMatrixDef::kBackColor).getARGB(), 0xFF102030u);
    EXPECT_EQ(list.getFontSize(), 17);
}
