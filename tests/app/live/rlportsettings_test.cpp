// The port settings page on the dummy device: the three mode values follow the port handler and
// switch it, the port table lists the system ports side by side with their numbers among the used
// ports, its "Use" clicks switch ports (every selected row of that side in the same state too) or
// move the stereo pair, and during a take neither a mode edit nor a click changes anything.
#include "tests/app/live/rlaudioporthandlertesting.h"

#include "sequencer/app/live/rlportmatrixdef.h"
#include "sequencer/app/live/rlportsettingscontroller.h"
#include "sequencer/app/project/parrangement.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/ports/pport.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/udrawdevice.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/win/urect.h"
#include "tests/support/stubdrawdevice.h"

#include <memory>
#include <string>
#include <vector>

using namespace porthandlertest;

namespace {

// Runs the settings page and its port table against a real port handler on dummy devices. Tests of
// the page call startDevices alone; tests of the table call startTable, which also puts the ports
// in use and creates the view with its definition. An edit or a click goes through the page or the
// definition to the handler, and the outcome is read back from the handler, the ports or the
// cells. Port changes need settle() before their final state is checked. The flag takeRunning,
// shared with the base fixture, decides whether the handler accepts changes.
class PortSettings : public PortHandlerTest {
protected:
    void TearDown() override {
        // The table goes before the base fixture is torn down, because its definition works on
        // that fixture's ports. The pointer is null in tests that never made a table or have
        // already released it.
        if (view) view->release();
        view = nullptr;
        PortHandlerTest::TearDown();
    }
    // Devices with every port in use, and the table over them.
    void startTable(int32 inputs, int32 outputs) {
        startDevices(inputs, outputs);
        // A failed ASSERT in a helper leaves just that helper, so callers have to ask for a fatal
        // failure themselves before they go on.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(handler->updateBusses(true));
        ASSERT_TRUE(settle());
        view = RLPortSettingsController::makePortMatrix(URect(FRect{0, 0, 100, 200}));
        // The definition belongs to the view: this pointer is borrowed, never released here, and
        // ends with the view.
        def = static_cast<RLPortMatrixDef*>(view->getDefinition());
        ASSERT_NE(def, nullptr);
    }
    // Marking the port is not enough; the busses have to be updated and the change has to settle
    // before the numbers or the use states are read.
    void switchOff(PPort* port) {
        ASSERT_TRUE(handler->setPortUsed(port, false));
        ASSERT_TRUE(handler->updateBusses(false));
        ASSERT_TRUE(settle());
    }
    // A dash stands for a cell that reports no text, which keeps it apart from a cell whose text
    // is empty.
    std::vector<std::string> numbers(int32 column) {
        std::vector<std::string> shown;
        for (int32 row = 0; row < def->countRows(); ++row) {
            String text;
            shown.push_back(def->getCellText(column, row, text) ? String(text).text8() : "-");
        }
        return shown;
    }
    // Reads the ports themselves in device order, independent of what the table shows, so a click
    // is judged by its effect.
    static std::vector<bool> used(const std::vector<PPort*>& ports) {
        std::vector<bool> state;
        for (PPort* port : ports) state.push_back(RLPortMatrixDef::isUsed(port));
        return state;
    }

    UMatrixView* view = nullptr;
    RLPortMatrixDef* def = nullptr;
};

TEST_F(PortSettings, theModeValuesFollowTheHandlerAndTheirEditsSwitchIt) {
    startDevices(2, 4);
    if (HasFatalFailure()) return;
    auto* page = new RLPortSettingsController;
    EXPECT_TRUE(page->isTypeOf("RLPortSettingsController") && page->isTypeOf("FController"));
    // Reads the values anew on each call, in the order output, multitrack, stereo: {0, 1, 0} is
    // multitrack mode and {1, 0, 1} is stereo mode.
    auto modes = [&] {
        return std::vector<int32>{page->findValue("outputMode")->getValue(),
                                  page->findValue("multiTrackMode")->getValue(),
                                  page->findValue("stereoMode")->getValue()};
    };
    EXPECT_EQ(modes(), (std::vector<int32>{0, 1, 0}));

    struct Case {
        const char8* value;
        int32 edit;
        int32 mode;
    };
    // The order matters, as each case starts in the mode the one before it left. The handler goes
    // 1, 0, 1, 0, 1, 0, so every edit is a real switch. The multitrack value runs opposite to the
    // other two: editing it to 1 gives mode 0.
    for (const Case& c :
         {Case{"stereoMode", 1, 1}, Case{"stereoMode", 0, 0}, Case{"outputMode", 1, 1},
          Case{"multiTrackMode", 1, 0}, Case{"multiTrackMode", 0, 1}, Case{"outputMode", 0, 0}}) {
        SCOPED_TRACE(std::string(c.value) + " " + std::to_string(c.edit));
        page->findValue(c.value)->plugSetValueEdited(c.edit);
        // The handler has the new mode as soon as the edit returns; only the ports still have to
        // settle.
        EXPECT_EQ(handler->getMode(), c.mode);
        ASSERT_TRUE(settle());
        EXPECT_EQ(modes(), (std::vector<int32>{c.mode, c.mode == 0 ? 1 : 0, c.mode}));
    }

    // A mode set elsewhere reaches the page too.
    ASSERT_TRUE(handler->setMode(RLAudioPortHandler::kStereoMode));
    // Checked before settling on purpose: the values follow the mode change itself, not the end of
    // the port work.
    EXPECT_EQ(modes(), (std::vector<int32>{1, 0, 1}));
    ASSERT_TRUE(settle());
    page->release();
}

// During a take the handler keeps its mode; the page must not show the refused one.
TEST_F(PortSettings, duringATakeModeEditsAreRefusedAndTheValuesKeepTheModeInForce) {
    startDevices(2, 4);
    if (HasFatalFailure()) return;
    auto* page = new RLPortSettingsController;
    takeRunning = true;
    // The multitrack value is left out because its mode is already in force, so editing it to 1
    // would ask for no change.
    for (const char8* name : {"stereoMode", "outputMode"}) {
        SCOPED_TRACE(name);
        page->findValue(name)->plugSetValueEdited(1);
        EXPECT_EQ(handler->getMode(), RLAudioPortHandler::kMultiTrackMode);
        // The edit wrote 1, so the refusal has to bring the value back to 0, or the page would
        // disagree with the handler.
        EXPECT_EQ(page->findValue(name)->getValue(), 0);
        EXPECT_EQ(page->findValue("multiTrackMode")->getValue(), 1);
    }
    takeRunning = false;
    page->release();
}

TEST_F(PortSettings, onlyThePortMatrixViewIsMadeAsWideAsItsColumnsAndTheScrollBar) {
    startDevices(1, 1);
    if (HasFatalFailure()) return;
    auto* page = new RLPortSettingsController;
    auto* element = new UIViewElement("UMatrixView", "portMatrix", FRect{20, 10, 40, 300});
    // The view does not take over its element, so the test keeps ownership and can pass the same
    // element to createView twice.
    std::unique_ptr<UIViewElement> owner(element);
    UView* made = page->createView("portMatrix", element);
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->isTypeOf("UMatrixView"));
    auto* matrix = static_cast<UMatrixView*>(made);
    UScheme* scheme = UScheme::getDefaultScheme();
    // Without a default scheme the scroll bar counts as 0 wide, and the expected right edge is
    // 530.
    const int32 metric = scheme ? scheme->getMetric(RLPortSettingsController::kScrollBarMetric) : 0;
    // The width comes from the columns, 510 in all, plus the scroll bar. From the element only the
    // left edge of 20 survives; its own right edge of 40 is ignored.
    EXPECT_EQ(matrix->getFrameRect().rect.right, 20 + metric + 510);
    EXPECT_EQ(matrix->getColumnCount(), 7);
    EXPECT_TRUE(matrix->getStyle() & UMatrixView::kMatrixTitle);
    EXPECT_TRUE(matrix->getDefinition()->isTypeOf("RLPortMatrixDef"));
    EXPECT_EQ(matrix->getVerticalUnit(), matrix->getRowHeight());
    made->release();
    // The name decides, not the element: the same matrix element under another name makes no view.
    EXPECT_EQ(page->createView("other", element), nullptr);
    page->release();
}

// The longer side sets the row count: 3 inputs and 5 outputs give 5 rows, the last two without an
// input.
TEST_F(PortSettings, rowsShowBothSidesAndTheNumbersCountOnlyUsedPorts) {
    startTable(3, 5);
    if (HasFatalFailure()) return;
    EXPECT_EQ(view->getRowCount(), 5);
    EXPECT_EQ(def->getInputPort(3), nullptr);
    EXPECT_EQ(def->getInputPort(4), nullptr);
    EXPECT_EQ(def->getOutputPort(4), playback[4]);
    EXPECT_EQ(numbers(RLPortMatrixDef::kInputNumber), (std::vector<std::string>{"1", "2", "3", "-", "-"}));

    switchOff(capture[1]);
    if (HasFatalFailure()) return;
    // The unused port loses its number and the ports behind it move up: the third input changes
    // from 3 to 2, while the outputs keep theirs.
    EXPECT_EQ(numbers(RLPortMatrixDef::kInputNumber), (std::vector<std::string>{"1", "-", "2", "-", "-"}));
    EXPECT_EQ(numbers(RLPortMatrixDef::kOutputNumber), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    String name;
    EXPECT_FALSE(def->getCellText(RLPortMatrixDef::kInputName, 4, name)) << "no input in row 4";
    EXPECT_TRUE(def->getCellText(RLPortMatrixDef::kOutputName, 4, name));
}

// Clicking "Use" of one of several selected rows in the same state switches them all; a selected
// row in the other state and the rows not selected stay.
TEST_F(PortSettings, aUseClickSwitchesEverySelectedRowOfThatSideInTheSameState) {
    startTable(4, 2);
    if (HasFatalFailure()) return;
    switchOff(capture[3]);
    if (HasFatalFailure()) return;
    // Passing false adds to the selection, so rows 0, 1 and 3 end up selected together.
    view->selectRow(0, true);
    view->selectRow(1, false);
    view->selectRow(3, false);
    // Row 1 is in use, so the click means off. Row 0 follows it, row 3 is already off and must not
    // be flipped on, and row 2 is not selected.
    EXPECT_TRUE(def->cellClicked(view, RLPortMatrixDef::kInputUse, 1, false));
    ASSERT_TRUE(settle());
    EXPECT_EQ(used(capture), (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(used(playback), (std::vector<bool>{true, true}));
    EXPECT_EQ(view->countSelectedRows(), 3) << "the selection stays";

    // Switched on again, one row at a time.
    view->deselectAll();
    // Rows 0, 1 and 3 are all off by now, so with the old selection in place this click would have
    // switched on all three.
    EXPECT_TRUE(def->cellClicked(view, RLPortMatrixDef::kInputUse, 0, false));
    ASSERT_TRUE(settle());
    EXPECT_EQ(used(capture), (std::vector<bool>{true, false, true, false}));
    EXPECT_FALSE(mixer->isBusy());
}

TEST_F(PortSettings, onlyTheUseColumnsReactAndARowWithoutAPortDoesNothing) {
    startTable(1, 3);
    if (HasFatalFailure()) return;
    // A click that did start a port change would raise this count, so an equal count afterwards
    // shows that none was begun.
    const int32 before = ui.busyShown;
    // Of the seven columns, 2 and 6 are left out. False means the click was not handled, unlike a
    // click on "Use" in a row without a port, which is handled and has no effect.
    for (int32 column : {0, 1, 3, 4, 5}) EXPECT_FALSE(def->cellClicked(view, column, 0, false)) << column;
    EXPECT_TRUE(def->cellClicked(view, RLPortMatrixDef::kInputUse, 2, false)) << "handled, no port";
    EXPECT_EQ(ui.busyShown, before);
    EXPECT_EQ(used(capture), (std::vector<bool>{true}));
}

TEST_F(PortSettings, inStereoModeAnOutputClickMovesThePairToTheLastTwoPorts) {
    startTable(2, 4);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(handler->setMode(RLAudioPortHandler::kStereoMode));
    ASSERT_TRUE(settle());
    view->selectRow(0, true);
    view->selectRow(3, false);
    // Row 3 is the last of four outputs, so a pair starting there would need a fifth port. It
    // starts at index 2 instead and covers ports 2 and 3.
    EXPECT_TRUE(def->cellClicked(view, RLPortMatrixDef::kOutputUse, 3, false));
    ASSERT_TRUE(settle());
    EXPECT_EQ(handler->getStereoOutStartIndex(), 2);
    EXPECT_EQ(used(playback), (std::vector<bool>{false, false, true, true}));
}

TEST_F(PortSettings, duringATakeAUseClickChangesNoPortAndSuspendsNothing) {
    startTable(3, 2);
    if (HasFatalFailure()) return;
    takeRunning = true;
    const int32 before = ui.busyShown;
    view->selectRow(0, true);
    view->selectRow(1, false);
    // Even a refused click reports true, so the return value says that the column was handled, not
    // that a port changed.
    EXPECT_TRUE(def->cellClicked(view, RLPortMatrixDef::kInputUse, 0, false));
    EXPECT_TRUE(def->cellClicked(view, RLPortMatrixDef::kOutputUse, 1, false));
    EXPECT_EQ(ui.busyShown, before);
    EXPECT_EQ(used(capture), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(used(playback), (std::vector<bool>{true, true}));
    EXPECT_FALSE(PluxProcessRoot::instance()->isSuspended());
    takeRunning = false;
}

TEST_F(PortSettings, aChangedSetOfSystemPortsPostsOneListUpdateThatGoesWithTheView) {
    startTable(2, 2);
    if (HasFatalFailure()) return;
    FMessenger* messenger = FMessenger::instance();
    messenger->cancelMessages(handler);
    // The same change is reported repeatedly, then a change of connections and one without a port,
    // all before any message is handled.
    for (int32 i = 0; i < 3; ++i) def->portChanged(capture[0]->getIPort(), kPortListChanged);
    def->portChanged(capture[0]->getIPort(), kPortConnectionsChanged);
    def->portChanged(nullptr, kPortListChanged);
    EXPECT_TRUE(messenger->isMessagePending(def, RLPortMatrixDef::kUpdatePortListsMessage));

    // Handling it reads the ports again.
    FMessage update(RLPortMatrixDef::kUpdatePortListsMessage);
    // Delivered by hand, so the test needs no running message loop.
    EXPECT_EQ(def->handleMessage(&update), 1);
    EXPECT_EQ(def->countInputs(), 2);

    // After the release this pointer serves purely as a key for the messenger's lookup and must
    // not be dereferenced.
    RLPortMatrixDef* watched = def;
    view->release();
    view = nullptr;
    def = nullptr;
    EXPECT_FALSE(messenger->isMessagePending(watched, nullptr)) << "cancelled when its view let it go";
    messenger->cancelMessages(handler);
}

TEST_F(PortSettings, nameCellsTakeTheSkinsPortColoursOnlyWhenTheSkinHasThem) {
    startTable(2, 2);
    if (HasFatalFailure()) return;
    UColor colour;
    EXPECT_FALSE(def->getNameCellColor(RLPortMatrixDef::kInputName, 0, colour)) << "no skin";

    // The extra reference keeps the present wizard alive while another one is installed, so that
    // it can be put back at the end. A wizard must already exist here, as the pointer is used
    // without a check.
    UIWizard* previous = UIWizard::instance();
    previous->addRef();
    auto* wizard = new UIWizard;
    UIWizard::setInstance(wizard);
    auto* description = new UIDescription;
    // Only the output colour is set, which shows that each side is looked up by itself: input
    // names stay unfilled although a skin is now present.
    description->setColor("outputPortColor", UColor(0xFF102030u));
    wizard->setDescription(description);
    view->selectRow(1, true);
    struct Case {
        int32 column, row;
        bool filled;
        uint16 alpha;
    };
    // Output row 0 keeps the skin's own alpha, the selected row 1 takes the fixed one instead, and
    // the number column is never coloured. Alpha is compared only where a colour is expected.
    for (const Case& c : {Case{RLPortMatrixDef::kInputName, 0, false, 0},
                          Case{RLPortMatrixDef::kOutputName, 0, true, UColor(0xFF102030u).alpha},
                          Case{RLPortMatrixDef::kOutputName, 1, true, RLPortMatrixDef::kSelectedAlpha},
                          Case{RLPortMatrixDef::kOutputNumber, 0, false, 0}}) {
        SCOPED_TRACE(std::to_string(c.column) + "," + std::to_string(c.row));
        UColor found;
        EXPECT_EQ(def->getNameCellColor(c.column, c.row, found), c.filled);
        if (c.filled) {
            EXPECT_EQ(found.alpha, c.alpha);
        }
    }
    description->release();
    UIWizard::setInstance(previous);
    // Runs after the earlier wizard is back, so the selection colour checked next doesn't come
    // from the description made above.
    def->updateColors(); // what the grid asks each time it is attached
    EXPECT_EQ(def->getCellColor(UMatrixDef::kSelectColor), UColor(6));
}

} // namespace

namespace {

TEST_F(PortSettings, theSettingsChildMakerMakesThePortAndProjectSetupPages) {
    startDevices(1, 1);
    if (HasFatalFailure()) return;
    PArrangement* document = new PArrangement(nullptr);
    struct Case {
        const char8* name;
        PArrangement* document;
        const char8* made; // null: nothing
    };
    // The port page needs no document, the project page does, and a name the maker doesn't know
    // gives null even with a document.
    for (const Case& c : {Case{"portSetup", nullptr, "RLPortSettingsController"},
                          Case{"arrangeSetup", document, "UValueContainer"},
                          Case{"arrangeSetup", nullptr, nullptr}, Case{"audioSystem", document, nullptr}}) {
        SCOPED_TRACE(c.name);
        FController* child = makeLiveSettingsChild(c.name, c.document);
        if (!c.made) {
            EXPECT_EQ(child, nullptr);
            continue;
        }
        ASSERT_NE(child, nullptr);
        EXPECT_STREQ(child->getClassName(), c.made);
        // The caller owns the page it gets and has to release it.
        child->release();
    }
    document->release();
}

} // namespace

namespace {

// A back end that notes each filled rectangle with the fill colour in force.
class FillJournal : public CountedWindowDrawDevice {
public:
    // The colour is state set ahead of the drawing call, so it is stored here and copied into each
    // fill; a later change leaves recorded fills alone.
    void setFillColor(uint32 colour) override { fill = colour; }
    tresult drawRect(const Graphics::Rect* rect, int32 mode) override {
        // Calls in another mode or without a rectangle still return 0 but leave no entry, so the
        // journal holds fills alone.
        if (mode == 2 && rect) fills.push_back({fill, int32(rect->x), int32(rect->width)});
        return 0;
    }
    void beginDraw() override {}
    tresult endDraw() override { return 0; }
    tresult resize(const Graphics::Point*) override { return 0; }
    tresult scroll(const Graphics::Rect*, int32, int32) override { return 0; }

    struct Fill {
        uint32 colour;
        int32 left, width;
        // Lets a whole vector of fills be compared at once, which also catches a surplus or
        // missing fill and a wrong order.
        bool operator==(const Fill&) const = default;
    };
    uint32 fill = 0;
    std::vector<Fill> fills;
};

// The spacer column is filled with palette colour 4; a name cell only with the skin's port colour
// (its alpha lowered in a selected row); a side without a port in the row draws nothing.
TEST_F(PortSettings, cellsAreFilledWithTheSpacerAndTheSkinsPortColoursOnly) {
    startTable(1, 2);
    if (HasFatalFailure()) return;
    auto* journal = new FillJournal;
    UPhysicalDrawDevice port(journal);
    // The left edge of 0 and the width of 50 are what each expected fill below has to show.
    const URect cell(FRect{0, 0, 50, 16});
    def->drawCell(port, cell, RLPortMatrixDef::kSpacer, 0);
    def->drawCell(port, cell, RLPortMatrixDef::kInputName, 0);
    // Two cells were drawn but one fill is expected, so the comparison also proves that the name
    // cell added nothing.
    EXPECT_EQ(journal->fills, (std::vector<FillJournal::Fill>{{UColor(4).getDeviceARGB(), 0, 50}}))
        << "no skin colour: the name cell stays unfilled";

    UIWizard* previous = UIWizard::instance();
    previous->addRef();
    auto* wizard = new UIWizard;
    UIWizard::setInstance(wizard);
    auto* description = new UIDescription;
    description->setColor("inputPortColor", UColor(0xFF102030u));
    wizard->setDescription(description);
    // Drops the spacer's entry, so that the next comparison sees just the two name cells.
    journal->fills.clear();
    view->selectRow(0, true);
    def->drawCell(port, cell, RLPortMatrixDef::kInputName, 0);
    // With one input and two outputs, row 1 exists but has no input, and the skin's colour alone
    // must not cause a fill there.
    def->drawCell(port, cell, RLPortMatrixDef::kInputName, 1);
    // The expected colour keeps the skin's red, green and blue and replaces the alpha before the
    // conversion to the device format, because row 0 is selected.
    UColor selected(0xFF102030u);
    selected.alpha = RLPortMatrixDef::kSelectedAlpha;
    EXPECT_EQ(journal->fills, (std::vector<FillJournal::Fill>{{selected.getDeviceARGB(), 0, 50}}))
        << "row 1 has no input port";
    description->release();
    UIWizard::setInstance(previous);
    journal->release();
}

} // namespace
