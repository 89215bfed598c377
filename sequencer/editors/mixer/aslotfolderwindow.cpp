/*
 * Fills a window with one ASlotView per slot of a rack and keeps them stacked. The constructor
 * runs build(), which creates the views, registers the window as a dependent of each slot it shows
 * and calls layoutSlots(); later device messages arrive in update(), which only stacks the views
 * again. Short racks put their views straight into the window, long ones into a column inside a
 * scroll view, and slotParent() hides that difference. The destructor walks the rack to undo the
 * registrations, so the rack has to outlive the window.
 */
#include "sequencer/editors/mixer/aslotfolderwindow.h"

#include "sequencer/editors/mixer/aslotviews.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/slots/apluginslot.h"
#include "sequencer/mixer/slots/aslot.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/menus/contextmenumessage.h"
#include "sequencer/ui/views/urowcolumn.h"
#include "sequencer/ui/window/scroll/uscrollview.h"
#include "sequencer/win/urect.h"

#include <algorithm>

CMOBJECT_REGISTER_ABSTRACT(ASlotFolderWindow, UBaseView, 0)

namespace {

constexpr int32 kSlotKindSend = 1;
constexpr int32 kSlotKindInstrumentRack = 8;
constexpr int32 kSlotKindInstrumentTrack = 32;
constexpr int32 kRackDeviceChanged = 1000;
constexpr int32 kRackColumnStyle = 2;
constexpr UScrollView::StyleBits kRackScrollStyle = 130;
constexpr int32 kRackScrollBarWidth = 16;
constexpr uint32 kRackAttachAll = 3840;
constexpr int32 kScrollBarMetric = 6;

} // namespace

const char8* ASlotFolderWindow::templateFor(int32 slotKind) {
    switch (slotKind) {
    case kSlotKindSend:
        return "PLUXSendSlot";
    case kSlotKindInstrumentRack:
        return "PLUXInstrumentSlot";
    case kSlotKindInstrumentTrack:
        return "PLUXInstrument2Slot";
    default:
        return "PLUXInsertSlot";
    }
}

ASlotFolderWindow::ASlotFolderWindow(ASlotFolder* shown, const char16* title)
    : UBaseView(URect(FRect(0, 0, 150, 150)), kWindowStyle, title), rack(shown) {
    build();
}

ASlotFolderWindow::~ASlotFolderWindow() {
    // Null slots are skipped here just as in build(), where they were never registered; a null
    // rack ends the loop at once.
    for (int32 i = 0; rack && i < rack->countSlots(); ++i)
        if (ASlot* slot = rack->getSlot(i)) slot->removeDependent(this);
}

UView* ASlotFolderWindow::slotParent() const {
    return column ? static_cast<UView*>(column) : const_cast<ASlotFolderWindow*>(this);
}

void ASlotFolderWindow::build() {
    if (!rack || rack->countSlots() == 0) return;
    // The first slot decides the template for the whole rack. If it is null, kind 0 falls through
    // to the insert template.
    const char8* name = templateFor(rack->getSlot(0) ? rack->getSlot(0)->getSlotKind() : 0);
    const int32 count = rack->countSlots();
    // The skin's window background (the default scheme's colour of that name).
    UColor background;
    UIWizard* wizard = UIWizard::instance();
    if (wizard && wizard->resolveColor(kBackgroundColor, background)) setBackground(UBrush(background));
    // Must exist before the loop, because slotParent() picks the column only once it is set. 16
    // slots go into the window itself, 17 into a column; its 10 x 10 size is provisional until
    // layoutSlots().
    if (count >= kScrollFrom) column = new URowColumn(URect(FRect(0, 0, 10, 10)), kRackColumnStyle);
    // Start value of a minimum search: views 24 and 20 high give a scroll step of 20.
    rowHeight = 1000;
    for (int32 i = 0; i < count; ++i) {
        ASlot* slot = rack->getSlot(i);
        if (!slot) continue;
        // The view's constructor already builds the content and adopts its size, so the height
        // read next is the template's; the plain size remains when no content could be created.
        auto* view = new ASlotView(URect(FRect(0, 0, kPlainSlotWidth, kPlainSlotHeight)), slot, name);
        rowHeight = std::min(rowHeight, view->getFrameRect().rect.getHeight());
        slotParent()->addSubView(view);
        slot->addDependent(this);
    }
    layoutSlots();
    if (!column) return;
    setViewFlags(kScrollingFlags, true);
    UScheme* scheme = UScheme::getDefaultScheme();
    const int32 bar = scheme ? scheme->getMetric(kScrollBarMetric) : kRackScrollBarWidth;
    const int32 width = column->getFrameRect().rect.getWidth() + bar;
    // With a column, layoutSlots() sized only the column, so this is still the window's own
    // height, which started at 150.
    const int32 height = getFrameRect().rect.getHeight();
    setSize(UPoint(width, height));
    auto* scroller =
        new UScrollView(URect(FRect(0, 0, width, height)), kRackScrollStyle, column, -1, kRackScrollBarWidth);
    scroller->setScrollSteps(0, rowHeight);
    scroller->setAttach(kRackAttachAll);
    addSubView(scroller);
    // Equal width limits allow only the height to change: 20 slots with rows of 20 give 20 to 400.
    setSizeLimits(URect(FRect(width, rowHeight, width, rowHeight * count)));
}

void ASlotFolderWindow::layoutSlots() {
    UView* parent = slotParent();
    int32 top = 0;
    int32 width = 0;
    for (UView* view = parent->getFirstSubView(); view; view = parent->getNextSubView(view)) {
        // Other subviews are neither moved nor counted. Heights 20 and 30 put the views at 0 and
        // 20 and make the total 50.
        if (!view->isTypeOf("ASlotView")) continue;
        const FRect& frame = view->getFrameRect().rect;
        const int32 w = frame.getWidth();
        const int32 h = frame.getHeight();
        view->setSize(URect(FRect(0, top, w, top + h)), true);
        top += h;
        width = std::max(width, w);
    }
    if (column)
        column->setSize(URect(FRect(0, 0, width, top)), true);
    else
        setSize(UPoint(width, top));
}

void ASlotFolderWindow::update(FUnknown* changed, int32 message) {
    // The sender is not examined: a new height in one slot moves every view below it, so the whole
    // stack is laid out.
    if (message == kRackDeviceChanged || message == APluginSlot::kPluginLoaded ||
        message == APluginSlot::kBeforeDeviceRemoved) {
        layoutSlots();
        return;
    }
    UBaseView::update(changed, message);
}

int32 ASlotFolderWindow::handleMessage(FMessage* message) {
    if (message && message->isMessage(kContextMenuMessage)) {
        // The base class sees the message, but its answer is dropped and 1 is returned whatever it
        // was.
        UBaseView::handleMessage(message);
        return 1;
    }
    return UBaseView::handleMessage(message);
}
