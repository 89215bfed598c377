// The port table of the port settings: its lists, cells and clicks.

#include "sequencer/app/live/rlportmatrixdef.h"

#include "sequencer/app/live/rlaudioporthandler.h"
#include "sequencer/app/live/rlaudioporthandlerscopes.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/ports/iport.h"
#include "sequencer/mixer/ports/pport.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawdevice.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/win/urect.h"

#include <cstring>

namespace {

// Standard palette colours of the table.
constexpr int32 kBlack = 0;
constexpr int32 kBackground = 4;
constexpr int32 kSelection = 6;
constexpr int32 kCheckFrame = 7;
constexpr int32 kCheckMark = 11;

// The spacer, column 3, falls on the input side of this test, so callers have to rule it out
// first, as getPortAt does.
bool isOutputColumn(int32 column) {
    return column >= RLPortMatrixDef::kOutputNumber;
}

} // namespace

// The entries stand in the order of the Column enum, because drawing, text and clicks all pick a
// column by its index. Moving one here without the enum would put a title over the wrong cells.
// The widths add up to 510.
UColumnList* RLPortMatrixDef::makeColumns() {
    auto* columns = new UColumnList;
    const struct {
        int32 width;
        const char16* title;
        int32 second;
    } table[kColumnCount] = {{30, u"#", 30}, {180, u"Input Ports", 50},  {40, u"Use", 40}, {10, nullptr, 10},
                             {30, u"#", 30}, {180, u"Output Ports", 50}, {40, u"Use", 40}};
    for (const auto& column : table) columns->addColumn(column.width, column.title, column.second);
    return columns;
}

RLPortMatrixDef::RLPortMatrixDef() {
    listen(true);
}

RLPortMatrixDef::RLPortMatrixDef(const RLPortMatrixDef& other)
    : UMatrixDef(other), IPortRegistryListener(other), inputs(other.inputs), outputs(other.outputs) {
    // The vectors were copied as plain pointers, so each port needs a further reference here: both
    // objects release their whole lists in clearLists. The listening flag is not copied and starts
    // as false, which lets listen(true) register this object too.
    for (PPort* port : inputs) port->addRef();
    for (PPort* port : outputs) port->addRef();
    listen(true);
}

RLPortMatrixDef::~RLPortMatrixDef() {
    // Listening ends before the messages are cancelled. In the other order a port change in
    // between could queue a new update for an object that is being destroyed.
    listen(false);
    if (FMessenger* messenger = FMessenger::instance()) messenger->cancelMessages(this);
    clearLists();
}

// Registers or unregisters this object with the port registry. The flag makes a repeated call do
// nothing, so the object is never added twice. Without a registry the flag ends as false, and a
// later listen(true) tries again.
void RLPortMatrixDef::listen(bool on) {
    if (on == listening) return;
    PPortRegistry* registry = on ? PPortRegistry::instance() : PPortRegistry::peekInstance();
    if (!registry) {
        listening = false;
        return;
    }
    if (on)
        registry->addListener(this);
    else
        registry->removeListener(this);
    listening = on;
}

// Gives back the one reference held for each listed port and leaves both lists empty, so a second
// call releases nothing.
void RLPortMatrixDef::clearLists() {
    for (PPort* port : inputs) port->release();
    for (PPort* port : outputs) port->release();
    inputs.clear();
    outputs.clear();
}

// ---- Lists ----

void RLPortMatrixDef::updatePortLists() {
    // The old references are released while the lists still name their ports; once the lists are
    // refilled, those pointers would be lost.
    clearLists();
    RLAudioPortHandler::collectSystemPorts(inputs, outputs, false);
    // Every listed port carries one reference of this object, which clearLists later releases. It
    // also keeps the pointers valid between two updates.
    for (PPort* port : inputs) port->addRef();
    for (PPort* port : outputs) port->addRef();
    // Without a view the lists are filled all the same; the row count follows when setMatrixView
    // binds one and runs this update again.
    if (UMatrixView* view = getMatrixView()) view->setRowCount(countRows());
}

// The longer side decides: with 2 inputs and 8 outputs the table has 8 rows, and getInputPort
// gives null for rows 2 to 7.
int32 RLPortMatrixDef::countRows() const {
    return static_cast<int32>(inputs.size() > outputs.size() ? inputs.size() : outputs.size());
}

PPort* RLPortMatrixDef::getInputPort(int32 row) const {
    return row >= 0 && row < countInputs() ? inputs[size_t(row)] : nullptr;
}

PPort* RLPortMatrixDef::getOutputPort(int32 row) const {
    return row >= 0 && row < countOutputs() ? outputs[size_t(row)] : nullptr;
}

// Picks the side by column and leaves the row check to that side's getter. Column 5, row 1 gives
// outputs[1]; the spacer and columns outside 0 to 6 give null.
PPort* RLPortMatrixDef::getPortAt(int32 column, int32 row) const {
    if (column < 0 || column >= kColumnCount || column == kSpacer) return nullptr;
    return isOutputColumn(column) ? getOutputPort(row) : getInputPort(row);
}

bool RLPortMatrixDef::isUsed(PPort* port) {
    return port && port->countConnections() > 0;
}

// Counts the used ports from the top on each call, so nothing has to be kept up to date when a
// port is switched. With rows used, unused, used, row 0 gives 1, row 1 gives 0 and row 2 gives 2.
int32 RLPortMatrixDef::getPortNumber(int32 column, int32 row) const {
    PPort* port = getPortAt(column, row);
    if (!isUsed(port)) return 0;
    const std::vector<PPort*>& side = isOutputColumn(column) ? outputs : inputs;
    int32 number = 1;
    // A port was found at this row, so the row lies within the side and every index above it does
    // too.
    for (int32 above = 0; above < row; ++above)
        if (isUsed(side[size_t(above)])) ++number;
    return number;
}

// ---- Messages ----

int32 RLPortMatrixDef::handleMessage(FMessage* message) {
    if (message && message->isMessage(kUpdatePortListsMessage)) {
        updatePortLists();
        // The redraw is asked for even if the row count stayed the same, since other ports may now
        // stand in the same rows.
        if (UMatrixView* view = getMatrixView()) view->invalidate();
        return 1;
    }
    return UMatrixDef::handleMessage(message);
}

void RLPortMatrixDef::portChanged(IPort* port, int32 code) {
    if (!RLAudioPortHandler::isSystemAudioPort(port)) return;
    if (code == kPortListChanged) {
        FMessenger* messenger = FMessenger::instance();
        // Changes that come in a burst share one update: while one is queued, further ones are
        // dropped, and the queued one reads the ports as they are when it runs.
        if (messenger && !messenger->isMessagePending(this, kUpdatePortListsMessage))
            messenger->postMessage(this, new FMessage(kUpdatePortListsMessage), true);
        return;
    }
    // Switching one port also shifts the numbers of the used ports below it, so the whole view is
    // redrawn and not just one cell.
    if (UMatrixView* view = getMatrixView()) view->invalidate();
}

// ---- UMatrixDef ----

void RLPortMatrixDef::setMatrixView(UMatrixView* view) {
    // The base class takes the view first, because updatePortLists asks getMatrixView() for the
    // view that gets the row count.
    UMatrixDef::setMatrixView(view);
    if (view) {
        updatePortLists();
        return;
    }
    // A queued list update holds the definition: it goes with its view instead.
    if (FMessenger* messenger = FMessenger::instance()) messenger->cancelMessages(this);
}

void RLPortMatrixDef::updateColors() {
    setCellColor(kSelectColor, UColor(kSelection));
}

bool RLPortMatrixDef::getCellText(int32 column, int32 row, String& out) {
    PPort* port = getPortAt(column, row);
    if (!port) return false;
    switch (column) {
    case kInputName:
    case kOutputName:
        port->getDisplayName(out);
        return true;
    case kInputNumber:
    case kOutputNumber: {
        const int32 number = getPortNumber(column, row);
        // An unused port has number 0 and yields no text, so drawCell leaves its "#" cell blank.
        if (number <= 0) return false;
        out.printf("%d", number);
        return true;
    }
    default:
        return false;
    }
}

bool RLPortMatrixDef::getNameCellColor(int32 column, int32 row, UColor& out) const {
    if (column != kInputName && column != kOutputName) return false;
    UIWizard* wizard = UIWizard::current();
    UIDescription* description = wizard ? wizard->getDescription() : nullptr;
    if (!description ||
        !description->findColor(column == kInputName ? kInputPortColor : kOutputPortColor, out))
        return false;
    UMatrixView* view = getMatrixView();
    // 0x6666 is 40 percent of the 16-bit range. Only the alpha changes, so a selected name cell
    // keeps the colour of its side.
    if (view && view->isRowSelected(row)) out.alpha = kSelectedAlpha;
    return true;
}

bool RLPortMatrixDef::drawCell(UDrawDevice& port, const URect& rect, int32 column, int32 row) {
    if (column == kSpacer) {
        port.setStandardBrush(kBackground);
        port.fillRect(rect);
        return true;
    }
    PPort* shown = getPortAt(column, row);
    // On the shorter side, the rows past its last port end here with nothing drawn, and the cell
    // still counts as handled.
    if (!shown) return true;
    String text;
    switch (column) {
    case kInputName:
    case kOutputName: {
        UColor fill;
        // The fill has to come before the text, or it would cover the name. Without a skin colour
        // the name is drawn straight onto what is there.
        if (getNameCellColor(column, row, fill)) {
            port.setBrush(UBrush(fill));
            port.fillRect(rect);
        }
        if (getCellText(column, row, text)) {
            port.setStandardPen(kBlack);
            port.drawString(text.text16(), rect, UDrawDevice::kLeft, 2);
        }
        break;
    }
    case kInputNumber:
    case kOutputNumber:
        if (getCellText(column, row, text)) {
            port.setStandardPen(kBlack);
            port.drawString(text.text16(), rect, UDrawDevice::kRight, 2);
        }
        break;
    case kInputUse:
    case kOutputUse: {
        UMatrixView* view = getMatrixView();
        UScheme* scheme = view ? view->getScheme() : UScheme::getDefaultScheme();
        if (scheme)
            scheme->drawCheckBox(port, rect, isUsed(shown) ? 1 : 0, UColor(kCheckFrame), UColor(kBackground),
                                 UColor(kCheckMark), kCheckBoxSize);
        break;
    }
    default:
        break;
    }
    return true;
}

// The view reports a click before and after it changes the selection. Switching on both reports
// would turn the port on and straight off again, so the second is only claimed as handled.
bool RLPortMatrixDef::cellClicked(UMatrixView* view, int32 column, int32 row, bool afterSelection) {
    if (column != kInputUse && column != kOutputUse) return false;
    // Handled on the first report, so the selected rows stay as the user chose them.
    if (afterSelection) return true;
    switchPort(view, column == kOutputUse, row);
    return true;
}

// Takes the new state from the clicked port and carries the matching selected rows along. With
// inputs 0, 1 and 3 selected and only 0 and 3 used, a click on row 0 switches 0 and 3 off and
// leaves 1 alone.
void RLPortMatrixDef::switchPort(UMatrixView* view, bool output, int32 row) {
    PPort* clicked = output ? getOutputPort(row) : getInputPort(row);
    if (!clicked) return;
    RLAudioPortHandler* handler = RLAudioPortHandler::instance(true);
    // A take keeps its ports: the handler refuses, and nothing is suspended for it.
    if (!handler || RLAudioPortHandler::isRecording()) return;
    const bool wasUsed = isUsed(clicked);
    const bool use = !wasUsed;
    // The rows that change with the clicked one, read before anything changes.
    std::vector<PPort*> together;
    // Only outputs are bound to the pair in stereo mode; a click on an input still takes the other
    // selected inputs with it.
    const bool pairOnly = output && handler->getMode() == RLAudioPortHandler::kStereoMode;
    if (view && !pairOnly) {
        const std::vector<PPort*>& side = output ? outputs : inputs;
        for (int32 other = 0; other < static_cast<int32>(side.size()); ++other)
            if (other != row && view->isRowSelected(other) && isUsed(side[size_t(other)]) == wasUsed)
                together.push_back(side[size_t(other)]);
    }

    PLUXMixerDevice* mixer = PLUXMixerDevice::instance();
    PluxProcessRoot* root = PluxProcessRoot::instance();
    // Read before the rebuild scope opens, so that a suspension already in force can be told from
    // one that belongs to this switch.
    const bool wasSuspended = root && root->isSuspended();
    {
        // The busy cursor spans the rebuild, the engine restart and the resumes, while the inner
        // block ends the rebuild scope before the engine is restarted.
        RLBusyCursorScope cursor;
        {
            RLRebuildScope rebuilding(mixer, false);
            handler->setPortUsed(clicked, use);
            // The pointers rest on the references held by the lists. portChanged posts the list
            // update instead of running it, so a change reported from here does not empty the
            // lists under this loop.
            for (PPort* port : together) handler->setPortUsed(port, use);
            handler->updateBusses(false);
            if (UController* ui = UController::instance()) ui->flushEvents();
        }
        if (mixer) mixer->restartEngine(false);
        // Pending resumes are applied only if processing was running before the click; otherwise
        // they are left alone and the earlier suspension stays in force.
        if (root && !wasSuspended) root->applyPendingResumes();
    }
    if (view) view->invalidate();
}
